// The block selection of a document page: binarisation, the layout analysis and the choice of
// its picture blocks.
//
// The border strips are cleaned because the lid's shadow along the glass's left and top edges
// binarises black; a strip is kept only where something reaches into a window just inside it.
// The analysis answers little-endian records; they are read field by field, and only as far as
// the buffer reaches whatever its header claims.
#include "CBlockSelection.h"

#include <algorithm>
#include <cstring>

#include "CMultiCropThread.h"
#include "CMultiCropThreadSupport.h"
#include "QBX4b.h"
#include "Quickdraw.h"
#include "UByteOrder.h"
#include "kNewPtr.h"

namespace {

constexpr short kErrNoMemory = -20013;
constexpr int32_t kResultBytes = 1048576;
constexpr int32_t kWorkUnits = 128;  // of 64 KB
constexpr uint32_t kMarkResolution = 75;  // of the binarisation file's sizes and margins
constexpr double kMinCentimetres = 1.0;
constexpr double kMinAspect = 0.25, kMaxAspect = 4.0;

}  // namespace

CBlockSelection::CBlockSelection(unsigned long stripFlags, bool unify)
    : mUnify(unify ? 1 : 0), mStripFlags(uint32_t(stripFlags)) {}

CBlockSelection::~CBlockSelection() { kDisposePtr(reinterpret_cast<char*>(mBits)); }

short CBlockSelection::ExecuteBlockSelection(const SBlockSelectionParam& p) {
  mColorMode = p.colorMode;
  mWidth = p.width;
  mHeight = p.height;
  mResolution = p.resolution;
  mThreshold = p.threshold;
  kDisposePtr(reinterpret_cast<char*>(mBits));
  mBits = nullptr;
  short err = noErr;
  if (!p.pixels || mWidth == 0 || mHeight == 0 || mResolution == 0) {
    err = paramErr;
  } else {
    mBits = reinterpret_cast<unsigned char*>(kNewPtr(long(size_t(mHeight) * ((mWidth + 7) / 8))));
    if (!mBits) err = multicrop::MemoryError();
  }
  if (err == noErr) err = GetBinalizeImage(p.pixels, p.bytesPerSample, p.distinction, p.gammaApplied);
  if (err == memFullErr) err = kErrNoMemory;
  if (err == noErr) err = Execute();
  kDisposePtr(reinterpret_cast<char*>(mBits));
  mBits = nullptr;
  return err;
}

void CBlockSelection::GetBlockArea(TArray<Rect>* blocks) {
  if (!blocks) return;
  for (ArrayIndexT i = 1; i <= mBlocks.GetCount(); ++i) blocks->AddItem(mBlocks[i]);
}

void CBlockSelection::GetBlockArea(Rect* block) {
  if (block) mBlocks.FetchItemAt(1, *block);
}

short CBlockSelection::GetBinalizeImage(unsigned char* pixels, unsigned short bytesPerSample, unsigned char,
                                        unsigned char secondEdge) {
  Pixel24* copy = MakePix24(pixels, bytesPerSample);
  if (!copy) return multicrop::MemoryError();
  SBinalizeThrData data{};
  short err = GetBinalizeData(data);
  if (err == noErr) {
    const int edge = secondEdge ? data.gammaEdgeThreshold : data.edgeThreshold;
    auto scaled = [this](int32_t v) { return int(int64_t(v) * mResolution / kMarkResolution); };
    const int minSize = scaled(data.minComponentSize);
    if (WhiteBlack(copy, mWidth, mHeight, edge, data.saturationThreshold, data.luminanceThreshold) ||
        Labeling(copy, mWidth, mHeight, minSize, scaled(data.topMargin), scaled(data.leftMargin),
                 scaled(data.bottomMargin), scaled(data.rightMargin)) ||
        Labeling(copy, mWidth, mHeight, minSize, 0, 0, 0, 0))
      err = memFullErr;
    else
      Binalize(copy);
  }
  kDisposePtr(reinterpret_cast<char*>(copy));
  return err;
}

Pixel24* CBlockSelection::MakePix24(const unsigned char* pixels, unsigned short bytesPerSample) {
  const size_t n = size_t(mWidth) * mHeight;
  Pixel24* copy = reinterpret_cast<Pixel24*>(kNewPtr(long(n * sizeof(Pixel24))));
  if (!copy) return nullptr;
  const size_t samples = multicrop::SamplesPerPixel(mColorMode), bytes = bytesPerSample == 2 ? 2 : 1;
  // A 16-bit sample lies in this machine's order: its high byte is the second in memory.
  const size_t high = bytes == 2 ? 1 : 0;
  for (size_t i = 0; i < n; ++i) {
    const unsigned char* px = pixels + i * samples * bytes;
    if (samples == 3) copy[i] = {px[high], px[bytes + high], px[2 * bytes + high]};
    else copy[i] = {px[high], px[high], px[high]};
  }
  return copy;
}

void CBlockSelection::Binalize(const Pixel24* marks) {
  const size_t rowBytes = (mWidth + 7) / 8;
  for (uint32_t y = 0; y < mHeight; ++y) {
    unsigned char* row = mBits + y * rowBytes;
    std::memset(row, 0, rowBytes);
    const Pixel24* m = marks + size_t(y) * mWidth;
    for (uint32_t x = 0; x < mWidth; ++x)
      if (m[x].g <= mThreshold) row[x >> 3] |= uint8_t(0x80 >> (x & 7));
    if (mStripFlags & kBlockStripLeft) DoRemoveBits(1, row);
  }
  if (mStripFlags & kBlockStripTop) DoRemoveBits(2, mBits);
}

// Strips and windows are held to the row and to the image: a small image is never written
// outside, and a window with no pixel in the image counts as white.
void CBlockSelection::DoRemoveBits(int mode, unsigned char* bits) {
  const size_t rowBytes = (mWidth + 7) / 8;
  if (mode == 1) {
    const uint32_t n = (mResolution * 3 / 75) % 256;
    const uint32_t from = std::min(n * 152 / 24, mWidth), to = std::min(n * 184 / 24, mWidth);
    for (uint32_t x = from; x < to; ++x)
      if (bits[x >> 3] & (0x80 >> (x & 7))) return;
    std::memset(bits, 0, std::min<size_t>(n, rowBytes));
  } else if (mode == 2) {
    const uint32_t m = (mResolution * 24 / 75) % 256;
    const uint32_t from = std::min(m * 19 / 24, mHeight), to = std::min(23 * m / 24, mHeight);
    const uint32_t strip = std::min(m, mHeight);
    for (size_t col = 0; col < rowBytes; ++col) {
      uint8_t acc = 0;
      for (uint32_t y = from; y < to; ++y) acc |= bits[y * rowBytes + col];
      for (uint32_t y = 0; y < strip; ++y) bits[y * rowBytes + col] &= acc;
    }
  }
}

short CBlockSelection::Execute() {
  const BSImage image{mBits, int32_t((mWidth + 7) / 8), int32_t(mWidth), int32_t(mHeight), int32_t(mResolution), 1};
  const BSRect rect{0, 0, int32_t(mWidth) - 1, int32_t(mHeight) - 1};
  QBX4b_setParameter(kBSParamReset, 1);
  QBX4b_setParameter(kBSParamWorkUnits, kWorkUnits);
  uint8_t* buffer = reinterpret_cast<uint8_t*>(kNewPtr(kResultBytes));
  if (!buffer) return multicrop::MemoryError();
  const int32_t result = QBX4b_doBlockSelection(&image, &rect, buffer, kResultBytes, 0);
  short err = noErr;
  // 7 is no answer of this library; it is taken as no memory, as 4 is.
  if (result == kBSNoWorkMemory || result == 7) err = memFullErr;
  else if (result != kBSOk) err = kErrNothingFound;
  else err = TakeBlocks(buffer, size_t(kResultBytes));
  kDisposePtr(reinterpret_cast<char*>(buffer));
  return err;
}

short CBlockSelection::TakeBlocks(const uint8_t* buffer, size_t size) {
  mBlocks.RemoveAllItemsAfter(0);
  mBlockCount = 0;
  if (!buffer || size < kBSHeaderBytes) return kErrNothingFound;
  const size_t used = UByteOrder::GetU32LE(buffer + kBSHeaderTotalBytes);
  const size_t count = UByteOrder::GetU16LE(buffer + kBSHeaderCount);
  if (used > size || kBSHeaderBytes + count * kBSEntryBytes > used) return kErrNothingFound;
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* r = buffer + kBSHeaderBytes + i * kBSEntryBytes;
    const uint16_t type = UByteOrder::GetU16LE(r + kBSEntryType);
    if (type != kBSTypeHalftone && type != kBSTypePicture) continue;
    const int x = UByteOrder::GetU16LE(r + kBSEntryX), y = UByteOrder::GetU16LE(r + kBSEntryY);
    const int w = UByteOrder::GetU16LE(r + kBSEntryWidth), h = UByteOrder::GetU16LE(r + kBSEntryHeight);
    mBlocks.AddItem(Rect{SInt16(y), SInt16(x), SInt16(y + h - 1), SInt16(x + w - 1)});
  }
  ExamineBlock();
  mBlockCount = uint32_t(mBlocks.GetCount());
  if (mBlockCount == 0) return kErrNothingFound;
  if (mBlockCount > 1 && mUnify) {
    Rect all = mBlocks[1];
    for (ArrayIndexT i = 2; i <= mBlocks.GetCount(); ++i) UnionRect(&all, &mBlocks[i], &all);
    mBlocks.RemoveAllItemsAfter(0);
    mBlocks.AddItem(all);
  }
  return noErr;
}

// Sizes are right - left and bottom - top of the inclusive corners. The size test comes first,
// so a block without width is never divided by.
void CBlockSelection::ExamineBlock() {
  const double perCm = mResolution ? 2.54 / mResolution : 0;
  for (ArrayIndexT i = 1; i <= mBlocks.GetCount();) {
    const Rect& b = mBlocks[i];
    const double w = b.right - b.left, h = b.bottom - b.top;
    const bool small = w * perCm < kMinCentimetres || h * perCm < kMinCentimetres;
    if (small || h / w < kMinAspect || h / w > kMaxAspect) {
      mBlocks.RemoveItemsAt(1, i);
      i = 1;
    } else {
      ++i;
    }
  }
}
