// A drawn page through the library with the framework's parameters, a document type (0 for
// the framework's) and a variant word; the result buffer cut to its records.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "PageRecords.h"
#include "QBX4b.h"
#include "TestPage.h"

inline std::vector<uint8_t> AnalysedWith(const TestPage& page, uint32_t documentType, uint32_t variants) {
  QBX4b_setParameter(kBSParamReset, 1);
  QBX4b_setParameter(kBSParamWorkUnits, 128);
  if (documentType) QBX4b_setParameter(kBSParamDocumentType, documentType);
  QBX4b_setParameter(kBSParamVariants, variants);
  BSImage image{page.bits.data(), page.rowBytes, page.width, page.height, page.dpi, 1};
  std::vector<uint8_t> out(1 << 20);
  EXPECT_EQ(QBX4b_doBlockSelection(&image, nullptr, out.data(), int32_t(out.size()), 0), kBSOk);
  QBX4b_setParameter(kBSParamReset, 1);
  out.resize(kBSHeaderBytes + kBSEntryBytes * U16(out, kBSHeaderCount));
  return out;
}
