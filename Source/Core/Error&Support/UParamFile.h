// The container of the image-processing parameter file, as every reader of its blocks sees it.
//
//   UParamFile::CheckHeader        signature, version and file size of the image
//   UParamFile::FindBlock          a block by id, with its header checked
//   UParamFile::FindProduct        a product's sub-block within a block
//   UParamFile::LocateSubBlock     the three steps together
//   UParamFile::CheckFramedSubBlock  a filter module's frame and trailer
//   UParamFile::ReadTable          one counted table of a framed sub-block
//
// The file is little-endian: a 32-byte header ("LFIPPDEF", version, file size, block count),
// a directory of 16-byte block entries, and per block a 32-byte header ("IPPB    ") and a
// directory of 32-byte product entries pointing at the products' sub-blocks. The image comes
// from a file and is not trusted: every count and offset is checked against the image before
// anything is read through it, and a directory or header that does not fit counts as missing.
// Codes: 208 no image, 209 signature or version, 210 file size, 211 block missing,
// 213 bad block entry or header, 214 product missing, 215 sub-block size or range,
// 216 product flagged or bad frame.
#pragma once
#include <cstdint>

struct SParamBlock {
  uint32_t offset;  // from the start of the file
  uint32_t size;
};

struct SParamSubBlock {
  uint32_t offset;  // from the start of the file
  uint32_t size;
  uint32_t stampOffset;  // of the product entry's time stamp, from the start of the file
  uint32_t stamp;
};

struct SParamTable {
  uint32_t count;
  uint32_t entries;  // offset of the first entry, from the start of the file
  uint32_t next;     // offset of the next table's header, from the start of the file
};

class UParamFile {
 public:
  static constexpr uint32_t kVersion = 0x00010000;
  static constexpr uint32_t kHeaderSize = 32;
  static constexpr uint32_t kBlockEntrySize = 16;
  static constexpr uint32_t kBlockHeaderSize = 32;
  static constexpr uint32_t kProductEntrySize = 32;
  static constexpr uint32_t kFrameHeaderSize = 32;
  static constexpr uint32_t kFrameTrailerSize = 16;
  static constexpr uint32_t kTableHeaderSize = 16;

  enum : uint8_t {
    kNoImage = 208,
    kBadSignature = 209,
    kBadFileSize = 210,
    kNoBlock = 211,
    kBadBlock = 213,
    kNoProduct = 214,
    kBadRange = 215,
    kBadSubBlock = 216,
  };

  static uint8_t CheckHeader(const void* image, uint32_t size);
  static uint8_t FindBlock(const void* image, uint32_t size, uint32_t blockId, SParamBlock* block);
  // The first product entry with these 16 bytes of id and, when asked, this device-type option.
  static uint8_t FindProduct(const void* image, uint32_t size, const SParamBlock& block, const char* productId,
                             bool matchOption, uint16_t option, SParamSubBlock* sub);
  static uint8_t LocateSubBlock(const void* image, uint32_t size, uint32_t blockId, const char* productId,
                                bool matchOption, uint16_t option, SParamSubBlock* sub);
  // The 8-byte signature and the version of a filter module, and the intact trailer.
  static uint8_t CheckFramedSubBlock(const void* image, uint32_t size, const SParamSubBlock& sub,
                                     const char* signature, uint32_t version);
  // The table whose header lies at offset (from the start of the file), inside the sub-block's
  // tables area; its count is a 16-bit field when asked.
  static uint8_t ReadTable(const void* image, uint32_t size, const SParamSubBlock& sub, uint32_t offset,
                           uint32_t entrySize, bool count16, SParamTable* table);
};
