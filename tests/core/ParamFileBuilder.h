// Builds image-processing parameter file images for tests, valid or broken on purpose: the
// file is laid out valid by the container writer, which tells where each field lies, so a
// test can break one.
#pragma once
#include <vector>

#include "ParamFileWriter.h"
#include "UByteOrder.h"

class ParamFileBuilder {
 public:
  std::vector<SParamBlockDesc> blocks;

  std::vector<uint8_t> Build() { return WriteParamFile(0x00010000, blocks, &mLayout); }

  // Where the fields of the last build lie; products are numbered across all blocks.
  size_t BlockEntry(size_t i) const { return mLayout.blockEntry[i]; }
  size_t BlockHeader(size_t i) const { return mLayout.blockHeader[i]; }
  size_t ProductEntry(size_t k) const { return mLayout.productEntry[k]; }
  size_t SubBlock(size_t k) const { return mLayout.subBlock[k]; }

  static void Put32(std::vector<uint8_t>& f, size_t at, uint32_t v) { UByteOrder::PutU32LE(f.data() + at, v); }
  static void Put16(std::vector<uint8_t>& f, size_t at, uint16_t v) { UByteOrder::PutU16LE(f.data() + at, v); }

  // A filter module's sub-block around the given contents.
  static std::vector<uint8_t> Framed(const char* signature, uint32_t version, const std::vector<uint8_t>& contents) {
    return FrameSubBlock(signature, version, contents);
  }
  // A counted table of count zero entries of the given size.
  static std::vector<uint8_t> Table(uint32_t count, size_t entrySize) {
    return CountedTable(count, std::vector<uint8_t>(count * entrySize, 0));
  }

 private:
  SParamLayout mLayout;
};
