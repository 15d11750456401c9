// Pages from outside the project that once ended the analysis with a memory fault, read as
// kora-layout reads them: three small one-bit pages found by fuzzing (a text list out of y0
// order under the gap histograms, a picture without outline rows under the column profile, a
// title candidate giving back the pieces of a merged member) and a real slide rendered at
// 75 dpi. Each analyses to the end, every record on the page.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "PageImage.h"
#include "PageRecords.h"
#include "QBX4b.h"

namespace {

struct Analysed {
  int32_t result = -1;
  std::vector<uint8_t> out;
  PageImage page;
};

Analysed Analyse(const char* name) {
  Analysed a;
  std::string error;
  const std::string path = std::string(KORA_LAYOUT_FIXTURES) + "/" + name;
  EXPECT_TRUE(ReadPageImage(path.c_str(), &a.page, &error)) << error;
  if (!a.page.dpi) a.page.dpi = 300;
  QBX4b_setParameter(kBSParamReset, 1);
  QBX4b_setParameter(kBSParamWorkUnits, 128);
  BSImage image{a.page.bits.data(), a.page.rowBytes, a.page.width, a.page.height, a.page.dpi, 1};
  a.out.assign(1 << 20, 0);
  a.result = QBX4b_doBlockSelection(&image, nullptr, a.out.data(), int32_t(a.out.size()), 0);
  QBX4b_setParameter(kBSParamReset, 1);
  return a;
}

TEST(OutsidePages, EachAnalysesToTheEndWithItsRecordsOnThePage) {
  for (const char* name : {"layout-gap-page.png", "layout-null-rows.png", "layout-compact-null.png",
                           "layout-real-slide-75dpi.png"}) {
    SCOPED_TRACE(name);
    const Analysed a = Analyse(name);
    ASSERT_EQ(a.result, kBSOk);
    const unsigned records = U16(a.out, kBSHeaderCount);
    EXPECT_GT(records, 1u);
    for (unsigned i = 0; i < records; ++i) {
      const size_t r = kBSHeaderBytes + size_t(i) * kBSEntryBytes;
      EXPECT_LE(U16(a.out, r + kBSEntryX) + U16(a.out, r + kBSEntryWidth), unsigned(a.page.width)) << i;
      EXPECT_LE(U16(a.out, r + kBSEntryY) + U16(a.out, r + kBSEntryHeight), unsigned(a.page.height)) << i;
    }
  }
}

// The slide's heading, the first thing read on it, is where its ink is: measured from the
// page over the heading's band of rows.
TEST(OutsidePages, TheSlideIsReadFromItsHeading) {
  const Analysed a = Analyse("layout-real-slide-75dpi.png");
  ASSERT_EQ(a.result, kBSOk);
  int x0 = a.page.width, x1 = -1, y0 = a.page.height, y1 = -1;
  for (int y = 90; y < 140; ++y)
    for (int x = 0; x < a.page.width; ++x)
      if (a.page.bits[size_t(y) * size_t(a.page.rowBytes) + size_t(x) / 8] & (0x80 >> (x % 8))) {
        x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
      }
  ASSERT_GT(x1, x0);
  bool found = false;
  for (unsigned i = 0; i < U16(a.out, kBSHeaderCount); ++i) {
    const size_t r = kBSHeaderBytes + size_t(i) * kBSEntryBytes;
    if (U16(a.out, r + kBSEntryOrder) != 1) continue;
    found = true;
    EXPECT_NEAR(int(U16(a.out, r + kBSEntryX)), x0, 2);
    EXPECT_NEAR(int(U16(a.out, r + kBSEntryY)), y0, 2);
    EXPECT_NEAR(int(U16(a.out, r + kBSEntryX) + U16(a.out, r + kBSEntryWidth)) - 1, x1, 2);
    EXPECT_NEAR(int(U16(a.out, r + kBSEntryY) + U16(a.out, r + kBSEntryHeight)) - 1, y1, 2);
  }
  EXPECT_TRUE(found);
}

}  // namespace
