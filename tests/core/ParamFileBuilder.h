// Builds image-processing parameter file images for tests, valid or broken on purpose: the
// builder lays out a valid file and tells where each field lies, so a test can break one.
#pragma once
#include <cstring>
#include <string>
#include <vector>

#include "UByteOrder.h"

class ParamFileBuilder {
 public:
  struct Product {
    std::string id;  // padded with blanks to 16
    uint16_t option;
    std::vector<uint8_t> data;
  };
  struct Block {
    uint32_t id;
    std::vector<Product> products;
  };

  std::vector<Block> blocks;

  std::vector<uint8_t> Build() {
    mBlockEntry.clear();
    mBlockHeader.clear();
    mProductEntry.clear();
    mSubBlock.clear();
    CByteWriter w(false);
    w.Bytes("LFIPPDEF", 8);
    w.U32(0x00010000);
    w.U32(0);  // the size, patched below
    w.U32(uint32_t(blocks.size()));
    w.Zeros(12);
    std::vector<std::vector<uint8_t>> images;
    for (const Block& b : blocks) images.push_back(BlockImage(b));
    uint32_t at = uint32_t(32 + 16 * blocks.size());
    for (size_t i = 0; i < blocks.size(); ++i) {
      mBlockEntry.push_back(w.Size());
      w.U32(blocks[i].id);
      w.U32(0);
      w.U32(uint32_t(images[i].size()));
      w.U32(at);
      mBlockHeader.push_back(at);
      for (size_t j = 0; j < blocks[i].products.size(); ++j) {
        mProductEntry.push_back(at + 32 + 32 * j);
        mSubBlock.push_back(at + UByteOrder::GetU32LE(images[i].data() + 32 + 32 * j + 28));
      }
      at += uint32_t(images[i].size());
    }
    for (auto& i : images) w.Bytes(i.data(), i.size());
    std::vector<uint8_t> out = w.Bytes();
    Put32(out, 12, uint32_t(out.size()));
    return out;
  }

  // Where the fields of the last build lie; products are numbered across all blocks.
  size_t BlockEntry(size_t i) const { return mBlockEntry[i]; }
  size_t BlockHeader(size_t i) const { return mBlockHeader[i]; }
  size_t ProductEntry(size_t k) const { return mProductEntry[k]; }
  size_t SubBlock(size_t k) const { return mSubBlock[k]; }

  static void Put32(std::vector<uint8_t>& f, size_t at, uint32_t v) { UByteOrder::PutU32LE(f.data() + at, v); }
  static void Put16(std::vector<uint8_t>& f, size_t at, uint16_t v) { UByteOrder::PutU16LE(f.data() + at, v); }

  // A filter module's sub-block: frame, the given contents, trailer.
  static std::vector<uint8_t> Framed(const char* signature, uint32_t version, const std::vector<uint8_t>& contents) {
    std::string sig(signature);
    sig.resize(8, ' ');
    CByteWriter w(false);
    w.Bytes(sig.data(), 8);
    w.U32(version);
    w.U32(uint32_t(32 + contents.size() + 16));
    w.Zeros(16);
    w.Bytes(contents.data(), contents.size());
    w.Bytes(sig.data(), 8);
    w.U32(0xFFFFFFFF);
    w.Bytes("/end", 4);
    return w.Bytes();
  }

  // A counted table of count entries of the given size.
  static std::vector<uint8_t> Table(uint32_t count, size_t entrySize) {
    CByteWriter w(false);
    w.U32(count);
    w.Zeros(12);
    w.Zeros(count * entrySize);
    return w.Bytes();
  }

 private:
  std::vector<uint8_t> BlockImage(const Block& b) {
    CByteWriter w(false);
    size_t total = 32 + 32 * b.products.size();
    for (const Product& p : b.products) total += p.data.size();
    w.Bytes("IPPB    ", 8);
    w.U32(b.id);
    w.U32(uint32_t(total));
    w.U32(uint32_t(b.products.size()));
    w.Zeros(12);
    uint32_t at = uint32_t(32 + 32 * b.products.size());
    for (const Product& p : b.products) {
      std::string id = p.id;
      id.resize(16, ' ');
      w.Bytes(id.data(), 16);
      w.U32(0x20250601);
      w.U16(0);
      w.U16(p.option);
      w.U32(uint32_t(p.data.size()));
      w.U32(at);
      at += uint32_t(p.data.size());
    }
    for (const Product& p : b.products) w.Bytes(p.data.data(), p.data.size());
    return w.Bytes();
  }

  std::vector<size_t> mBlockEntry, mBlockHeader, mProductEntry, mSubBlock;
};
