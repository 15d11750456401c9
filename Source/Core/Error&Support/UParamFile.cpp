/*
 * Walks a parameter image from its file header through the block directory to a product's
 * sub-block, then checks that sub-block's frame and reads its counted tables. FindBlock fills the
 * SParamBlock that FindProduct starts from, and the SParamSubBlock from FindProduct is what
 * CheckFramedSubBlock and ReadTable work on. Results are offsets from the start of the image, not
 * pointers, and they are written only when the call returns 0. No state is kept between calls, so
 * image and size are passed again at each step and the ranges are tested again.
 */
#include "UParamFile.h"

#include <cstring>

#include "UByteOrder.h"

namespace {

const uint8_t* Bytes(const void* image) { return static_cast<const uint8_t*>(image); }

// Whether [offset, offset + length) lies inside an image of the given size.
bool Inside(uint64_t offset, uint64_t length, uint64_t size) { return offset <= size && length <= size - offset; }

const char kFileSignature[8] = {'L', 'F', 'I', 'P', 'P', 'D', 'E', 'F'};
const char kBlockSignature[8] = {'I', 'P', 'P', 'B', ' ', ' ', ' ', ' '};
const uint32_t kTrailerMark = 0xFFFFFFFF;
const char kTrailerEnd[4] = {'/', 'e', 'n', 'd'};

}  // namespace

uint8_t UParamFile::CheckHeader(const void* image, uint32_t size) {
  if (!image || size == 0) return kNoImage;
  const uint8_t* p = Bytes(image);
  // The size test stands first so that the comparison and the fixed reads at offsets 8, 12 and 16
  // stay inside the image.
  if (size < kHeaderSize || std::memcmp(p, kFileSignature, 8) != 0) return kBadSignature;
  if (UByteOrder::GetU32LE(p + 8) != kVersion) return kBadSignature;
  // The sizes must be equal, so an image with extra bytes at its end is refused as well as a
  // truncated one.
  if (UByteOrder::GetU32LE(p + 12) != size) return kBadFileSize;
  return 0;
}

uint8_t UParamFile::FindBlock(const void* image, uint32_t size, uint32_t blockId, SParamBlock* block) {
  if (uint8_t err = CheckHeader(image, size)) return err;
  const uint8_t* p = Bytes(image);
  uint32_t count = UByteOrder::GetU32LE(p + 16);
  // The index is 64 bits wide so that i * kBlockEntrySize cannot wrap, even for a count of
  // 4294967295.
  for (uint64_t i = 0; i < count; ++i) {
    uint64_t at = kHeaderSize + i * kBlockEntrySize;
    if (!Inside(at, kBlockEntrySize, size)) break;  // the rest of the directory is not in the file
    const uint8_t* e = p + at;
    if (UByteOrder::GetU32LE(e) != blockId) continue;
    uint32_t blockSize = UByteOrder::GetU32LE(e + 8), blockOffset = UByteOrder::GetU32LE(e + 12);
    // A set flag on the matching entry ends the search; a later entry with the same id is not
    // tried.
    if (UByteOrder::GetU16LE(e + 4) != 0) return kBadBlock;
    if (!Inside(blockOffset, kBlockHeaderSize, size)) return kBadBlock;
    const uint8_t* h = p + blockOffset;
    // The block header repeats the id and size of its directory entry, and both copies must agree.
    if (std::memcmp(h, kBlockSignature, 8) != 0 || UByteOrder::GetU32LE(h + 8) != blockId ||
        UByteOrder::GetU32LE(h + 12) != blockSize)
      return kBadBlock;
    block->offset = blockOffset;
    block->size = blockSize;
    return 0;
  }
  return kNoBlock;
}

uint8_t UParamFile::FindProduct(const void* image, uint32_t size, const SParamBlock& block, const char* productId,
                                bool matchOption, uint16_t option, SParamSubBlock* sub) {
  if (!image || !productId) return kNoImage;
  // The block may come straight from a caller, so its header is checked again before the product
  // count at offset 16 is read.
  if (!Inside(block.offset, kBlockHeaderSize, size)) return kBadBlock;
  const uint8_t* p = Bytes(image);
  uint32_t count = UByteOrder::GetU32LE(p + block.offset + 16);
  for (uint64_t i = 0; i < count; ++i) {
    // With a block at 64, entry 2 lies at 64 + 32 + 2 * 32 = 160.
    uint64_t at = uint64_t(block.offset) + kBlockHeaderSize + i * kProductEntrySize;
    if (!Inside(at, kProductEntrySize, size)) break;
    const uint8_t* e = p + at;
    if (std::memcmp(e, productId, 16) != 0) continue;
    // One product id may stand in several entries with different options, so a mismatch here moves
    // on instead of failing.
    if (matchOption && UByteOrder::GetU16LE(e + 22) != option) continue;
    if (UByteOrder::GetU16LE(e + 20) != 0) return kBadSubBlock;
    uint32_t subSize = UByteOrder::GetU32LE(e + 24);
    // The entry's offset counts from the block, not from the file: 200 in a block at 64 becomes
    // 264. The sum is 64 bits wide, and the range check below makes the later cast to 32 bits
    // lossless.
    uint64_t subOffset = uint64_t(block.offset) + UByteOrder::GetU32LE(e + 28);
    if (!Inside(subOffset, subSize, size)) return kBadRange;
    sub->offset = uint32_t(subOffset);
    sub->size = subSize;
    sub->stampOffset = uint32_t(at + 16);
    sub->stamp = UByteOrder::GetU32LE(e + 16);
    return 0;
  }
  return kNoProduct;
}

uint8_t UParamFile::LocateSubBlock(const void* image, uint32_t size, uint32_t blockId, const char* productId,
                                   bool matchOption, uint16_t option, SParamSubBlock* sub) {
  SParamBlock block;
  if (uint8_t err = FindBlock(image, size, blockId, &block)) return err;
  return FindProduct(image, size, block, productId, matchOption, option, sub);
}

uint8_t UParamFile::CheckFramedSubBlock(const void* image, uint32_t size, const SParamSubBlock& sub,
                                        const char* signature, uint32_t version) {
  if (!image || !signature) return kNoImage;
  if (!Inside(sub.offset, sub.size, size)) return kBadRange;
  // Below 48 bytes the header and trailer would overlap or reach outside the sub-block.
  if (sub.size < kFrameHeaderSize + kFrameTrailerSize) return kBadSubBlock;
  const uint8_t* s = Bytes(image) + sub.offset;
  if (std::memcmp(s, signature, 8) != 0 || UByteOrder::GetU32LE(s + 8) != version) return kBadSubBlock;
  // The trailer is the last 16 bytes: the signature again, the mark, then the end text.
  const uint8_t* t = s + sub.size - kFrameTrailerSize;
  if (std::memcmp(t, signature, 8) != 0 || UByteOrder::GetU32LE(t + 8) != kTrailerMark ||
      std::memcmp(t + 12, kTrailerEnd, 4) != 0)
    return kBadSubBlock;
  if (UByteOrder::GetU32LE(s + 12) != sub.size) return kBadRange;
  return 0;
}

uint8_t UParamFile::ReadTable(const void* image, uint32_t size, const SParamSubBlock& sub, uint32_t offset,
                              uint32_t entrySize, bool count16, SParamTable* table) {
  if (!image || !table) return kNoImage;
  if (!Inside(sub.offset, sub.size, size) || sub.size < kFrameHeaderSize + kFrameTrailerSize) return kBadRange;
  // The tables lie between the frame's header and its trailer.
  uint64_t first = uint64_t(sub.offset) + kFrameHeaderSize;
  // The subtraction cannot go below zero because the sub-block was just found to hold both header
  // and trailer.
  uint64_t end = uint64_t(sub.offset) + sub.size - kFrameTrailerSize;
  if (offset < first || !Inside(offset, kTableHeaderSize, end)) return kBadRange;
  const uint8_t* h = Bytes(image) + offset;
  uint32_t count = count16 ? UByteOrder::GetU16LE(h) : UByteOrder::GetU32LE(h);
  uint64_t entries = uint64_t(offset) + kTableHeaderSize;
  // For a table at 96 with 5 entries of 8 bytes, entries is 112 and next is 112 + 40 = 152.
  uint64_t length = uint64_t(count) * entrySize;
  if (!Inside(entries, length, end)) return kBadRange;
  table->count = count;
  table->entries = uint32_t(entries);
  // After the last table next may equal the end of the area; reading on from there returns
  // kBadRange, as no table header fits.
  table->next = uint32_t(entries + length);
  return 0;
}
