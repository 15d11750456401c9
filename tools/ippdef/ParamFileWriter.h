// Writes the image-processing parameter file container ("LFIPPDEF", little-endian): the header,
// the block directory, and per block its header, product directory and sub-blocks. Shared by
// the ippdef tool and the tests that build files, broken ones among them, from the layout.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "UByteOrder.h"

struct SParamProductDesc {
  std::string id;  // the model code; padded with blanks to 16
  uint32_t stamp;
  uint16_t option;
  std::vector<uint8_t> data;
};

struct SParamBlockDesc {
  uint32_t id;
  std::vector<SParamProductDesc> products;
};

// Where the fields of a written file lie; products are numbered across all blocks.
struct SParamLayout {
  std::vector<size_t> blockEntry, blockHeader, productEntry, subBlock;
};

inline std::vector<uint8_t> WriteParamFile(uint32_t version, const std::vector<SParamBlockDesc>& blocks,
                                           SParamLayout* layout = nullptr) {
  SParamLayout l;
  CByteWriter w(false);
  w.Bytes("LFIPPDEF", 8);
  w.U32(version);
  size_t total = 32 + 16 * blocks.size();
  std::vector<size_t> blockSize;
  for (const SParamBlockDesc& b : blocks) {
    size_t size = 32 + 32 * b.products.size();
    for (const SParamProductDesc& p : b.products) size += p.data.size();
    blockSize.push_back(size);
    total += size;
  }
  w.U32(uint32_t(total));
  w.U32(uint32_t(blocks.size()));
  w.Zeros(12);
  size_t at = 32 + 16 * blocks.size();
  for (size_t i = 0; i < blocks.size(); ++i) {
    l.blockEntry.push_back(w.Size());
    w.U32(blocks[i].id);
    w.U32(0);  // flag and reserved
    w.U32(uint32_t(blockSize[i]));
    w.U32(uint32_t(at));
    at += blockSize[i];
  }
  for (size_t i = 0; i < blocks.size(); ++i) {
    const SParamBlockDesc& b = blocks[i];
    size_t start = w.Size();
    l.blockHeader.push_back(start);
    w.Bytes("IPPB    ", 8);
    w.U32(b.id);
    w.U32(uint32_t(blockSize[i]));
    w.U32(uint32_t(b.products.size()));
    w.Zeros(12);
    size_t sub = 32 + 32 * b.products.size();
    for (const SParamProductDesc& p : b.products) {
      l.productEntry.push_back(w.Size());
      l.subBlock.push_back(start + sub);
      std::string id = p.id;
      id.resize(16, ' ');
      w.Bytes(id.data(), 16);
      w.U32(p.stamp);
      w.U16(0);
      w.U16(p.option);
      w.U32(uint32_t(p.data.size()));
      w.U32(uint32_t(sub));
      sub += p.data.size();
    }
    for (const SParamProductDesc& p : b.products) w.Bytes(p.data.data(), p.data.size());
  }
  if (layout) *layout = l;
  return w.Bytes();
}

// A filter module's sub-block: its frame around the contents, then the trailer.
inline std::vector<uint8_t> FrameSubBlock(std::string signature, uint32_t version, const std::vector<uint8_t>& contents) {
  signature.resize(8, ' ');
  CByteWriter w(false);
  w.Bytes(signature.data(), 8);
  w.U32(version);
  w.U32(uint32_t(32 + contents.size() + 16));
  w.Zeros(16);
  w.Bytes(contents.data(), contents.size());
  w.Bytes(signature.data(), 8);
  w.U32(0xFFFFFFFF);
  w.Bytes("/end", 4);
  return w.Bytes();
}

// A counted table: its 16-byte header (the count in 32 or 16 bits) and the entries.
inline std::vector<uint8_t> CountedTable(uint32_t count, const std::vector<uint8_t>& entries, bool count16 = false) {
  CByteWriter w(false);
  if (count16) {
    w.U16(uint16_t(count));
    w.Zeros(14);
  } else {
    w.U32(count);
    w.Zeros(12);
  }
  w.Bytes(entries.data(), entries.size());
  return w.Bytes();
}
