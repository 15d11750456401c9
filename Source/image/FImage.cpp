/*
 * Holds one band of an image in a heap block and runs the pixel operations, turns and filters on
 * it, either in place or by building a new block and swapping it in. Many of the operations share
 * their rows out among threads through ForRowParts. The line stages work across bands and need an
 * order: BeginImageProcessing, the Init calls, ImageProcessing for each band in sequence, then
 * EndImageProcessing. Within a band each row is pushed into the first stage of a chain, and each
 * stage writes into the next one's input buffer until the row is collected or gathered for the
 * unsharp mask. Whether a stage is running is kept in static flags shared by all FImage objects.
 */
#include "FImage.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "COrvinParam.h"
#include "ColorMatching.h"
#include "FilterTeam.h"
#include "Gestalt.h"
#include "MacMemory.h"
#include "Moire.h"
#include "Prim2.h"
#include "ShowMessage.h"
#include "UException.h"
#include "ValueHelpers.h"
#include "kNewPtr.h"

CRefCount FImage::sReference;
// These belong to the class while the stages' buffers and counters belong to the object, so a
// stage started through one band object counts as running for every other.
bool FImage::sVexaGInitialized = false;
bool FImage::sVexaCInitialized = false;
bool FImage::sAdvUSMInitialized = false;

namespace {

constexpr int16_t kOutOfMemory = -108;
constexpr int16_t kColorSyncFailed = 2306;
constexpr uint8_t kFilterNoMemory = 224;
constexpr SInt32 kColorSyncInPlaceVersion = 0x25F;  // later versions match 24 and 48-bit rows
constexpr uint32_t kMoireMarginRows = 20;

// A 1-bit band also gets 1, which is not its real packing, so code that multiplies the width by
// this value needs another path for such bands.
uint32_t BytesPerPixelOf(uint32_t bitsPerPixel) {
  switch (bitsPerPixel) {
    case 16: return 2;
    case 24: return 3;
    case 48: return 6;
    default: return 1;
  }
}

// The code a block that could not be had is reported with.
int16_t MemoryCode() {
  // NewBlock can refuse a size without asking the Memory Manager, and MemError may then read
  // noErr; the fallback keeps such a failure from being reported as success.
  const OSErr err = MemError();
  return err != noErr ? err : kOutOfMemory;
}

// A filter's answer as the band reports it: its low byte, out of memory as -108.
int16_t FilterCode(uint32_t result) {
  // 0x01E0 keeps 0xE0, which is 224, and becomes -108. A low byte of 0 means success.
  const uint8_t code = uint8_t(result & 0xFF);
  return code == kFilterNoMemory ? kOutOfMemory : code;
}

// The size comes in as 64 bits so that products of rows and row bytes can be checked before they
// are cut down to a long.
unsigned char* NewBlock(uint64_t size) {
  if (size > uint64_t(0x7FFFFFFF)) return nullptr;
  return reinterpret_cast<unsigned char*>(kNewPtr(long(size)));
}
void FreeBlock(unsigned char*& block) {
  kDisposePtr(reinterpret_cast<char*>(block));
  block = nullptr;
}

// Runs rows(first, end) over parts of a band's rows, on the team of threads the scan lends
// (FilterTeam.h) when there is one, and returns once all are done. Every row is worked on its
// own, so the band comes out the same whoever does which part.
template <typename Rows>
void ForRowParts(uint32_t width, uint32_t height, const Rows& rows) {
  // A part below some ten thousand pixels costs more to hand over than to do.
  constexpr uint64_t kPartPixels = 12288;
  const unsigned threads = StFilterTeam::Size();
  // Parts are limited by the rows, by twice the threads and by the work. A band of 2400 x 300 has
  // 720000 pixels, or 58 parts by work, so 4 threads get 8 parts. A band with no rows comes to 0
  // parts and runs as one empty call.
  const uint64_t byWork = std::max<uint64_t>(1, uint64_t(width) * height / kPartPixels);
  const unsigned parts = threads == 1 ? 1u : unsigned(std::min<uint64_t>({height, 2ull * threads, byWork}));
  if (parts <= 1) {
    rows(0u, height);
    return;
  }
  StFilterTeam::Run(parts, [&](unsigned i) {
    // Each part ends where the next begins, so no row is missed or done twice: 10 rows in 4 parts
    // are cut at 0, 2, 5, 7 and 10. The 64-bit product keeps height * i from wrapping.
    rows(uint32_t(uint64_t(height) * i / parts), uint32_t(uint64_t(height) * (i + 1) / parts));
  });
}

// Rows first..end - 1 of a band, as a band of their own.
SImageParam RowsOf(const SImageParam& band, uint32_t first, uint32_t end) {
  // The result points into the same pixels and owns nothing, so it must not outlive the band's
  // block.
  SImageParam rows = band;
  rows.height = end - first;
  rows.data = band.data ? band.data + size_t(first) * band.rowBytes : nullptr;
  return rows;
}

void SamplesOf(uint32_t bitsPerPixel, uint16_t* samples, uint16_t* bits) {
  *samples = bitsPerPixel == 24 || bitsPerPixel == 48 ? 3 : 1;
  *bits = bitsPerPixel == 16 || bitsPerPixel == 48 ? 16 : 8;
}

}  // namespace

// ---- the chain's cursor ------------------------------------------------------------------------

const SLPRec* StCurFunc::Current() const {
  // The list counts from 1 and mCurrent from 0. An index of 0 gives record 1, and a stage that has
  // moved the index to 1 gets record 2, the one after it.
  if (mChain->mCurrent < 0 || mChain->mCurrent >= mChain->GetCount()) return nullptr;
  return &(*mChain)[mChain->mCurrent + 1];
}

// Null means either that no record is left or that the next one is the collector, which has no
// function of its own; NextCall_ treats both as the end of the chain.
void (FImage::*StCurFunc::GetFunc() const)(StCurFunc*) {
  const SLPRec* r = Current();
  return r ? r->func : nullptr;
}

// A record holds the address of a buffer pointer, not the pointer itself, so this reads where the
// buffer is now, even after mWritePosition or mAusmLine has moved.
unsigned char* StCurFunc::GetBuff() const {
  const SLPRec* r = Current();
  return r && r->buffer ? *r->buffer : nullptr;
}

void StCurFunc::IncBuff(uint32_t bytes) {
  const SLPRec* r = Current();
  if (r && r->buffer && *r->buffer) *r->buffer += bytes;
}

// ---- construction and band -----------------------------------------------------------------------

FImage::FImage() {
  sReference.AddRef();
  mParam = new COrvinParam;
  if (!COrvinParam::GetData()) {
    // The destructor does not run for an object whose constructor throws, so the parameters and
    // the reference count are put back by hand first.
    delete mParam;
    mParam = nullptr;
    sReference.Release();
    ShowMessage(kOutOfMemory, nullptr, false);
    Throw_(kOutOfMemory);
  }
  mParamData = COrvinParam::GetData();
  mParamSize = COrvinParam::GetDataSize();
}

// When no block can be had for the pixels, the constructor does not throw: the alert has been
// shown and the object exists with its dimensions set and no pixels.
FImage::FImage(uint32_t width, uint32_t height, uint32_t rowBytes, uint32_t bitsPerPixel,
               const unsigned char* pixels, uint32_t xres, uint32_t yres)
    : FImage() {
  SetFImage(width, height, rowBytes, bitsPerPixel, pixels, xres, yres);
}

FImage::~FImage() {
  // The filters keep state between bands, so they are shut down only when the last band object
  // goes.
  if (sReference.Release() <= 0) {
    sReference.Clear();
    // No band object is left to go on with the image the filters carry.
    EndImageProcessing();
    Prim2Cancel();
    MoireCancel();
  }
  FreeBlock(mVexaCLine);
  FreeBlock(mAusmRows);
  FreeBlock(mPixels);
  delete mParam;
}

int16_t FImage::SetImage(const unsigned char* bytes, uint32_t size) {
  // The new block is filled before the old one is freed, so bytes may point into the band's own
  // pixels. When the allocation fails the old pixels are dropped too, since SetFImage has by then
  // changed the dimensions they belonged to.
  unsigned char* block = NewBlock(size);
  if (!block) {
    FreeBlock(mPixels);
    ShowMessage(kOutOfMemory, nullptr, false);
    return kOutOfMemory;
  }
  if (bytes && size) std::memcpy(block, bytes, size);
  FreeBlock(mPixels);
  mPixels = block;
  return 0;
}

int16_t FImage::SetFImage(uint32_t width, uint32_t height, uint32_t rowBytes, uint32_t bitsPerPixel,
                          const unsigned char* pixels, uint32_t xres, uint32_t yres) {
  mWidth = width;
  mHeight = height;
  mRowBytes = rowBytes;
  mBitsPerPixel = bitsPerPixel;
  mBytesPerPixel = BytesPerPixelOf(bitsPerPixel);
  mXResolution = xres;
  mYResolution = yres;
  const uint64_t size = uint64_t(height) * rowBytes;
  // SetImage takes a 32-bit size, and a larger product would be cut to a small block that the
  // dimensions overrun.
  if (size > 0xFFFFFFFFu) {
    FreeBlock(mPixels);
    ShowMessage(kOutOfMemory, nullptr, false);
    return kOutOfMemory;
  }
  return SetImage(pixels, uint32_t(size));
}

SImageParam FImage::MakeImageParam() const { return {mBitsPerPixel, mWidth, mHeight, mRowBytes, mPixels}; }

// Takes ownership of block. Width and height are not touched, so the block has to hold the band at
// its present size.
void FImage::ReplacePixels(unsigned char* block, uint32_t bitsPerPixel, uint32_t rowBytes) {
  FreeBlock(mPixels);
  mPixels = block;
  mBitsPerPixel = bitsPerPixel;
  mBytesPerPixel = BytesPerPixelOf(bitsPerPixel);
  mRowBytes = rowBytes;
}

// ---- whole-band operations -----------------------------------------------------------------------

void FImage::DoNegaPosi() {
  // The parts edit the band's pixels in place. Each works on its own view with its own row range,
  // so no two parts write the same row.
  const SImageParam band = MakeImageParam();
  ForRowParts(mWidth, mHeight, [&](uint32_t a, uint32_t b) {
    SImageParam p = RowsOf(band, a, b);
    UImage::DoNegaPosi(&p);
  });
}

void FImage::DoMirror() {
  const SImageParam band = MakeImageParam();
  ForRowParts(mWidth, mHeight, [&](uint32_t a, uint32_t b) {
    SImageParam p = RowsOf(band, a, b);
    UImage::DoInversion(&p);
  });
}

void FImage::DoMaskingImage(SMasking* masking) {
  const SImageParam band = MakeImageParam();
  ForRowParts(mWidth, mHeight, [&](uint32_t a, uint32_t b) {
    SImageParam p = RowsOf(band, a, b);
    UImage::DoMaskingImage(&p, masking);
  });
}

// The band takes a converted block of the new depth, or keeps its pixels after the alert.
int16_t FImage::TakeConverted(unsigned char* block, uint32_t bitsPerPixel) {
  if (!block) {
    ShowMessage(kOutOfMemory, nullptr, false);
    return kOutOfMemory;
  }
  ReplacePixels(block, bitsPerPixel, mWidth * BytesPerPixelOf(bitsPerPixel));
  return 0;
}

// A block for the band at another depth, made as the image utilities make theirs (with room
// for four more rows), and its rows filled by convert(rows, into) part by part.
template <typename Convert>
unsigned char* FImage::ConvertedRows(uint32_t bitsPerPixel, const Convert& convert) const {
  const size_t rowBytes = size_t(mWidth) * BytesPerPixelOf(bitsPerPixel);
  unsigned char* block = NewBlock((uint64_t(mHeight) + 4) * rowBytes);
  if (!block) return nullptr;
  const SImageParam band = MakeImageParam();
  ForRowParts(mWidth, mHeight, [&](uint32_t a, uint32_t b) {
    SImageParam rows = RowsOf(band, a, b);
    convert(&rows, block + a * rowBytes);
  });
  return block;
}

int16_t FImage::DoApplyGammaAnd8bitTo16bit(const unsigned short* r, const unsigned short* g,
                                           const unsigned short* b) {
  // A band of another depth is left alone and answered with 0, so callers may ask for the
  // conversion without checking the depth first. The same holds for the other depth conversions.
  if ((mBitsPerPixel != 8 && mBitsPerPixel != 24) || !mPixels || !r || !g || !b) return 0;
  return TakeConverted(ConvertedRows(mBitsPerPixel * 2,
                                     [&](SImageParam* rows, unsigned char* into) {
                                       UImage::DoApplyGammaAnd8bitTo16bit(rows, r, g, b, into);
                                     }),
                       mBitsPerPixel * 2);
}

int16_t FImage::Do8bitTo16bit() {
  if ((mBitsPerPixel != 8 && mBitsPerPixel != 24) || !mPixels) return 0;
  return TakeConverted(
      ConvertedRows(mBitsPerPixel * 2, [](SImageParam* rows, unsigned char* into) { UImage::Do8bitTo16bit(rows, into); }),
      mBitsPerPixel * 2);
}

int16_t FImage::Do16bitTo8bit() {
  if ((mBitsPerPixel != 16 && mBitsPerPixel != 48) || !mPixels) return 0;
  return TakeConverted(ConvertedRows(mBitsPerPixel / 2,
                                     [](SImageParam* rows, unsigned char* into) {
                                       UImage::Do16bitTo8bitInto(rows, into);
                                     }),
                       mBitsPerPixel / 2);
}

void FImage::DoApply16bitUserGamma(const unsigned short* r, const unsigned short* g, const unsigned short* b) {
  const SImageParam band = MakeImageParam();
  ForRowParts(mWidth, mHeight, [&](uint32_t first, uint32_t end) {
    SImageParam p = RowsOf(band, first, end);
    UImage::DoApply16bitUserGamma(&p, r, g, b);
  });
}

void FImage::DoApply16bitUserGamma(const unsigned short* r1, const unsigned short* g1, const unsigned short* b1,
                                   const unsigned short* r2, const unsigned short* g2, const unsigned short* b2) {
  const SImageParam band = MakeImageParam();
  ForRowParts(mWidth, mHeight, [&](uint32_t first, uint32_t end) {
    SImageParam p = RowsOf(band, first, end);
    UImage::DoApply16bitUserGamma(&p, r1, g1, b1, r2, g2, b2);
  });
}

int16_t FImage::DoColorToGray(bool greenOnly) {
  if ((mBitsPerPixel != 24 && mBitsPerPixel != 48) || !mPixels) return 0;
  const uint32_t bits = mBitsPerPixel == 48 ? 16 : 8;
  const uint32_t rowBytes = mWidth * BytesPerPixelOf(bits);
  unsigned char* block = NewBlock(uint64_t(mHeight) * rowBytes);
  // Unlike the other conversions this one fails without an alert, so telling the user is left to
  // the caller. The band keeps its colour pixels.
  if (!block) return kOutOfMemory;
  const SImageParam source = MakeImageParam();
  const SImageParam destination{bits, mWidth, mHeight, rowBytes, block};
  ForRowParts(mWidth, mHeight, [&](uint32_t a, uint32_t b) {
    UImage::DoColorToGray(RowsOf(source, a, b), RowsOf(destination, a, b), greenOnly);
  });
  ReplacePixels(block, bits, rowBytes);
  return 0;
}

namespace {

bool Wide(uint32_t bitsPerPixel) { return bitsPerPixel == 16 || bitsPerPixel == 48; }
bool Colour(uint32_t bitsPerPixel) { return bitsPerPixel == 24 || bitsPerPixel == 48; }

// The depth the steps leave a band of the given depth at, as the single operations do, and
// whether any of them makes a new block on the way.
uint32_t DepthAfter(const SRowSteps& steps, uint32_t bits, bool* reshaped) {
  // These conditions have to stay in step with those in RowStepsOn, because the size of the output
  // block comes from here. A 24-bit band with all the steps goes 24, 48, 16 and 8; the tone step
  // adds no widening, as the grey is already 16 bits. With tone and narrow alone it goes 24, 48,
  // 24, which still counts as reshaped although the depth ends where it began.
  const bool degamma = steps.degamma[0] && (bits == 8 || bits == 24);
  if (degamma) bits *= 2;
  const bool grey = steps.colorToGray && Colour(bits);
  if (grey) bits = bits == 48 ? 16 : 8;
  const bool widen = steps.tone && (bits == 8 || bits == 24);
  if (widen) bits *= 2;
  const bool narrow = steps.narrow && Wide(bits);
  if (narrow) bits /= 2;
  *reshaped = degamma || grey || widen || narrow;
  return bits;
}

// The steps on rows of a band into `into` (rows of the final depth, packed), through scratch
// rows of the part's own.
void RowStepsOn(const SRowSteps& steps, SImageParam rows, unsigned char* into, std::vector<unsigned char>* scratch) {
  const uint32_t width = rows.width, height = rows.height;
  auto next = [&](uint32_t bits, int k) {
    const uint32_t rowBytes = width * BytesPerPixelOf(bits);
    // Each conversion has a slot of its own because its source may be the slot filled just before.
    // The extra byte keeps the buffer from being empty when the part has no pixels.
    scratch[k].resize(size_t(rowBytes) * height + 1);
    return SImageParam{bits, width, height, rowBytes, scratch[k].data()};
  };
  if (steps.degamma[0] && (rows.bitsPerPixel == 8 || rows.bitsPerPixel == 24)) {
    const SImageParam wide = next(rows.bitsPerPixel * 2, 0);
    UImage::DoApplyGammaAnd8bitTo16bit(&rows, steps.degamma[0], steps.degamma[1], steps.degamma[2], wide.data);
    rows = wide;
  }
  // Without the degamma step this masks the band's own rows. That does no harm, since DoRowSteps
  // replaces them with the new block afterwards.
  if (steps.masking && Colour(rows.bitsPerPixel)) UImage::DoMaskingImage(&rows, steps.masking);
  if (steps.colorToGray && Colour(rows.bitsPerPixel)) {
    const SImageParam grey = next(rows.bitsPerPixel == 48 ? 16 : 8, 1);
    // A colorToGray value of 2 asks for the green channel alone; other non-zero values use the
    // ordinary conversion.
    UImage::DoColorToGray(rows, grey, steps.colorToGray == 2);
    rows = grey;
  }
  if (steps.tone) {
    if (rows.bitsPerPixel == 8 || rows.bitsPerPixel == 24) {
      const SImageParam wide = next(rows.bitsPerPixel * 2, 2);
      UImage::Do8bitTo16bit(&rows, wide.data);
      rows = wide;
    }
    if (steps.first[0])
      UImage::DoApply16bitUserGamma(&rows, steps.curves[0], steps.curves[1], steps.curves[2], steps.first[0],
                                    steps.first[1], steps.first[2]);
    else
      UImage::DoApply16bitUserGamma(&rows, steps.curves[0], steps.curves[1], steps.curves[2]);
  }
  // Narrowing is the last step, so it writes straight into the output and needs no scratch slot.
  // Without it the finished rows are copied one at a time, because a source row may be padded
  // while the output is packed.
  if (steps.narrow && Wide(rows.bitsPerPixel)) {
    UImage::Do16bitTo8bitInto(&rows, into);
    return;
  }
  const size_t rowBytes = size_t(width) * BytesPerPixelOf(rows.bitsPerPixel);
  for (uint32_t y = 0; y < height; ++y) std::memcpy(into + y * rowBytes, rows.data + size_t(y) * rows.rowBytes, rowBytes);
}

}  // namespace

int16_t FImage::DoRowSteps(const SRowSteps& steps) {
  if (!mPixels) return 0;
  bool reshaped = false;
  // The final depth is worked out before any pixel is touched, so a block that cannot be had
  // leaves the band as it was.
  const uint32_t bits = DepthAfter(steps, mBitsPerPixel, &reshaped);
  const SImageParam band = MakeImageParam();
  if (!reshaped) {
    // No step changes the depth: the masking and the curves work in place.
    ForRowParts(mWidth, mHeight, [&](uint32_t a, uint32_t b) {
      SImageParam rows = RowsOf(band, a, b);
      if (steps.masking && Colour(rows.bitsPerPixel)) UImage::DoMaskingImage(&rows, steps.masking);
      if (!steps.tone) return;
      if (steps.first[0])
        UImage::DoApply16bitUserGamma(&rows, steps.curves[0], steps.curves[1], steps.curves[2], steps.first[0],
                                      steps.first[1], steps.first[2]);
      else
        UImage::DoApply16bitUserGamma(&rows, steps.curves[0], steps.curves[1], steps.curves[2]);
    });
    return 0;
  }
  const size_t rowBytes = size_t(mWidth) * BytesPerPixelOf(bits);
  unsigned char* block = NewBlock((uint64_t(mHeight) + 4) * rowBytes);
  if (!block) {
    ShowMessage(kOutOfMemory, nullptr, false);
    return kOutOfMemory;
  }
  ForRowParts(mWidth, mHeight, [&](uint32_t a, uint32_t b) {
    // The scratch rows belong to one part, so parts on different threads share only the source
    // band and the output block, where their row ranges do not overlap.
    std::vector<unsigned char> scratch[3];
    RowStepsOn(steps, RowsOf(band, a, b), block + a * rowBytes, scratch);
  });
  ReplacePixels(block, bits, uint32_t(rowBytes));
  return 0;
}

void FImage::DoGray2BW(uint32_t threshold, ESFConvertBW mode) {
  const uint32_t bpp = mBitsPerPixel;
  if (mode == kSFConvertBWNone || !mPixels) return;
  if (bpp != 8 && bpp != 16 && bpp != 24 && bpp != 48) return;
  // In place: a packed row never reaches past the source row it is read from.
  const SImageParam source = MakeImageParam();
  SImageParam destination{1, mWidth, mHeight, mRowBytes, mPixels};
  UImage::DoConvertToBW(source, destination, threshold, mode, 0);
  // The conversion has written 1-bit rows over the old pixels. Their row size is read back from
  // destination, and the block keeps its old, larger size.
  mBitsPerPixel = 1;
  mBytesPerPixel = 1;
  mRowBytes = destination.rowBytes;
}

int16_t FImage::DoColorSync(CMWorldRef world) {
  if (mBitsPerPixel != 24 && mBitsPerPixel != 48) return 0;
  if (!world) return kColorSyncFailed;
  SInt32 version = 0;
  // If the version cannot be read it counts as 0, which selects the slower path through 32-bit
  // pixels.
  if (Gestalt(gestaltColorMatchingVersion, &version) != noErr) version = 0;
  const bool wide = mBitsPerPixel == 48;

  if (version > kColorSyncInPlaceVersion) {
    return cmm_MatchRows(world, mPixels, mWidth, mHeight, mRowBytes, mBitsPerPixel) ? kColorSyncFailed : 0;
  }

  // Older matching takes 32-bit pixels only: each row goes through a row of them.
  unsigned char* xrgb = NewBlock(uint64_t(mWidth) * 8);
  if (!xrgb) {
    ShowMessage(kOutOfMemory, nullptr, false);
    return kOutOfMemory;
  }
  int16_t result = 0;
  for (uint32_t y = 0; y < mHeight && result == 0; ++y) {
    unsigned char* row = mPixels + size_t(y) * mRowBytes;
    for (uint32_t x = 0; x < mWidth; ++x) {
      unsigned char* d = xrgb + 4 * size_t(x);
      d[0] = 0;
      // A 48-bit pixel gives the second byte of each 16-bit sample, which is the high one on a
      // little-endian machine, so matching on this path works with 8 bits a channel.
      for (int c = 0; c < 3; ++c) d[1 + c] = wide ? row[6 * size_t(x) + 2 * c + 1] : row[3 * size_t(x) + c];
    }
    for (long x = 0; x < long(mWidth) && result == 0; x += kCMMMatchChunk) {
      const long n = std::min<long>(kCMMMatchChunk, long(mWidth) - x);
      CMBitmap bitmap{reinterpret_cast<char*>(xrgb + 4 * x), n, 1, n * 4, 32, cmRGB32Space, 0, 0};
      if (CWMatchBitmap(world, &bitmap, nullptr, nullptr, nullptr) != noErr) result = kColorSyncFailed;
    }
    // A failure leaves before the row is written back, so the failing row keeps its old pixels
    // while the rows above it are already matched.
    if (result) break;
    for (uint32_t x = 0; x < mWidth; ++x) {
      const unsigned char* s = xrgb + 4 * size_t(x);
      for (int c = 0; c < 3; ++c) {
        if (wide) {
          // The matched byte becomes the sample's high byte (samples in the machine's order).
          const uint16_t v = uint16_t(s[1 + c] << 8);
          // A matched byte of 0xAB is stored as 0xAB00; the low byte the sample had before is
          // lost.
          std::memcpy(row + 6 * size_t(x) + 2 * c, &v, 2);
        } else {
          row[3 * size_t(x) + c] = s[1 + c];
        }
      }
    }
  }
  FreeBlock(xrgb);
  return result;
}

void FImage::DoApplyGamma(const unsigned short* curve) {
  if (!curve || !mPixels) return;
  if (mBitsPerPixel == 24) {
    for (uint32_t y = 0; y < mHeight; ++y) {
      unsigned char* p = mPixels + size_t(y) * mRowBytes;
      // The curve is indexed by 16-bit values, so the byte is scaled up first and the high byte of
      // the answer kept: 128 reads curve[32768]. The table must reach at least index 65280.
      for (size_t i = 0; i < size_t(mWidth) * 3; ++i) p[i] = static_cast<unsigned char>(curve[p[i] * 256] >> 8);
    }
    return;
  }
  if (mBitsPerPixel == 48) DoApplyGammaRGB48(curve, curve, curve);
}

void FImage::DoApplyGammaRGB48(const unsigned short* r, const unsigned short* g, const unsigned short* b) {
  SImageParam p = MakeImageParam();
  UImage::DoApplyGammaRGB48(&p, r, g, b);
}

void FImage::DoApply8bitUserGamma(const unsigned char* r, const unsigned char* g, const unsigned char* b) {
  SImageParam p = MakeImageParam();
  UImage::DoApply8bitUserGamma(&p, r, g, b, nullptr);
}

// ---- quarter turns -----------------------------------------------------------------------------

int16_t FImage::pRotate(long mode) {
  if (mode == 0) return 0;
  // An unknown mode leaves a band without size and still answers 0, so the caller sees an empty
  // image and not an error code.
  if (mode < 1 || mode > 3) {
    mWidth = mHeight = mRowBytes = 0;
    return 0;
  }
  const uint32_t W = mWidth, H = mHeight, n = mBytesPerPixel;
  const uint32_t newWidth = mode == 2 ? W : H, newHeight = mode == 2 ? H : W;
  const uint32_t newRowBytes = newWidth * n;
  unsigned char* block = NewBlock((uint64_t(newHeight) + 65) * newRowBytes);
  if (!block) {
    ShowMessage(kOutOfMemory, nullptr, false);
    return kOutOfMemory;
  }
  for (uint32_t y = 0; y < H; ++y) {
    const unsigned char* s = mPixels + size_t(y) * mRowBytes;
    for (uint32_t x = 0; x < W; ++x, s += n) {
      uint32_t row, column;
      // Mode 1 turns clockwise, mode 2 by half a turn and mode 3 anticlockwise. In a band 3 wide
      // and 2 high, the top left pixel goes to row 0, column 1 in mode 1, to row 1, column 2 in
      // mode 2 and to row 2, column 0 in mode 3.
      if (mode == 1) {
        row = x, column = H - 1 - y;
      } else if (mode == 2) {
        row = H - 1 - y, column = W - 1 - x;
      } else {
        row = W - 1 - x, column = y;
      }
      std::memcpy(block + size_t(row) * newRowBytes + size_t(column) * n, s, n);
    }
  }
  FreeBlock(mPixels);
  mPixels = block;
  mWidth = newWidth;
  mHeight = newHeight;
  mRowBytes = newRowBytes;
  return 0;
}

int16_t FImage::Rotate(long mode) {
  if (mBitsPerPixel != 1 || !mPixels) return pRotate(mode);
  // One byte a pixel for the turn, then packed again.
  const uint32_t W = mWidth, H = mHeight;
  unsigned char* bytes = NewBlock(uint64_t(W) * H + 1);
  if (!bytes) {
    ShowMessage(kOutOfMemory, nullptr, false);
    return kOutOfMemory;
  }
  for (uint32_t y = 0; y < H; ++y)
    for (uint32_t x = 0; x < W; ++x)
      bytes[size_t(y) * W + x] = (mPixels[size_t(y) * mRowBytes + x / 8] & (0x80 >> (x & 7))) ? 255 : 0;
  FreeBlock(mPixels);
  mPixels = bytes;
  // With one byte a pixel the row size equals the width, and mBytesPerPixel is already 1 for a
  // 1-bit band, so pRotate can move the pixels as it stands. mBitsPerPixel stays 1 throughout.
  mRowBytes = W;
  const int16_t err = pRotate(mode);
  if (err) return err;
  // Taken after the turn, when mWidth may be the old height. 10 pixels need 17 / 8 = 2 bytes.
  const uint32_t packedRowBytes = (mWidth + 7) / 8;
  unsigned char* packed = NewBlock(uint64_t(mHeight) * packedRowBytes + 1);
  if (!packed) {
    ShowMessage(kOutOfMemory, nullptr, false);
    return kOutOfMemory;
  }
  for (uint32_t y = 0; y < mHeight; ++y)
    for (uint32_t x = 0; x < mWidth; ++x)
      if (mPixels[size_t(y) * mRowBytes + x])
        packed[size_t(y) * packedRowBytes + x / 8] |= static_cast<unsigned char>(0x80 >> (x & 7));
  FreeBlock(mPixels);
  mPixels = packed;
  mRowBytes = packedRowBytes;
  return 0;
}

// ---- band filters --------------------------------------------------------------------------------

int16_t FImage::DoMoire(const char* productName, uint32_t bandCount, uint32_t bandIndex, uint16_t xRatio,
                        uint16_t yRatio) {
  if (mBitsPerPixel == 1) return 0;
  tagMOIRE_IMAGE_INFO source{};
  SamplesOf(mBitsPerPixel, &source.samplesPerPixel, &source.bitsPerSample);
  source.width = mWidth;
  source.rowBytes = mRowBytes;
  source.lines = mHeight;
  source.xResolution = uint32_t(Reso_(mXResolution));
  source.yResolution = uint32_t(Reso_(mYResolution));
  source.alignment = 1;
  // The destination starts as a copy of the source, and MoireCalcDestImage then adjusts it for the
  // two ratios and answers the size of the block.
  tagMOIRE_IMAGE_INFO destination = source;
  const uint32_t size = MoireCalcDestImage(&destination, &source, xRatio, yRatio);
  // The carried rows make an output band a few rows longer than the estimate.
  unsigned char* block = NewBlock(uint64_t(size) + uint64_t(kMoireMarginRows) * destination.rowBytes);
  if (!block) return MemoryCode();
  // The filter carries rows from band to band, so it has to be told which band is the first and
  // which the last; bands must arrive in order.
  const int16_t err = FilterCode(MoireExecute(&destination, block, &source, mPixels, xRatio, yRatio,
                                              bandIndex == 0, bandIndex + 1 == bandCount, productName));
  if (err) {
    FreeBlock(block);
    return err;
  }
  // The filter may change the size and the resolution, so the band takes both from the
  // destination.
  mWidth = destination.width;
  mHeight = destination.lines;
  mXResolution = destination.xResolution;
  mYResolution = destination.yResolution;
  const uint32_t rowBytes = mWidth * mBytesPerPixel;
  // Rows are closed up from the top within the same block. A packed row lands at or before its old
  // place, so rows still to be moved are not overwritten; memmove is needed because the two places
  // of one row can overlap.
  for (uint32_t y = 0; y < mHeight; ++y)
    std::memmove(block + size_t(y) * rowBytes, block + size_t(y) * destination.rowBytes, rowBytes);
  ReplacePixels(block, mBitsPerPixel, rowBytes);
  return 0;
}

int16_t FImage::DoPrim2(const char* productName, uint32_t bandCount, uint32_t bandIndex, uint16_t level,
                        uint16_t documentType) {
  const uint32_t xres = uint32_t(Reso_(mXResolution)), yres = uint32_t(Reso_(mYResolution));
  // The filter says how many rows beyond its input a band may come out with, and the block is made
  // that much longer.
  uint32_t extra = 0;
  int16_t err = FilterCode(
      Prim2BandHeight(&extra, xres, yres, level, documentType, productName, mParamData, mParamSize));
  if (err) return err;
  unsigned char* block = NewBlock((uint64_t(mHeight) + extra) * mRowBytes);
  if (!block) return MemoryCode();
  tagPRIM2_IMAGE_INFO input{mWidth, mRowBytes, mHeight, 0, kPrim2NoOrigin, xres, yres,
                            uint16_t(mBytesPerPixel * 8), 0};
  // The two tests are separate so that an image of a single band carries both flags.
  if (bandIndex == 0) input.flags |= kPrim2FirstBand;
  if (bandIndex + 1 == bandCount) input.flags |= kPrim2LastBand;
  tagPRIM2_IMAGE_INFO output{};
  StFilterTeam team;  // worker threads for the band's lines, for this call only
  err = FilterCode(Prim2Execute(&output, block, &input, mPixels, level, documentType, productName, mParamData,
                                mParamSize));
  if (err) {
    FreeBlock(block);
    return err;
  }
  // The height follows what the filter put out, which may differ from the input, and is held to
  // the rows the block has room for.
  mHeight = std::min<uint32_t>(output.lines, mHeight + extra);
  FreeBlock(mPixels);
  mPixels = block;
  return 0;
}

// ---- line stages: set-up ------------------------------------------------------------------------

void FImage::ClearLineStages() {
  // This resets fields and frees no block, so it has to follow EndImageProcessing, which releases
  // the buffers of the running stages.
  mVexaGLine = {};
  mVexaGLinesToGive = 0;
  mVexaCInfo = {};
  std::memset(mVexaCBlock, 0, sizeof mVexaCBlock);
  mVexaCLinesToGive = 0;
  mAusmInfo = {};
  mAusmLinesToTake = mAusmLinesToGive = 0;
  mAusmGathered = 0;
  mLineFunc.RemoveAllItemsAfter(0);
  mLineFunc.mCurrent = 0;
  mWritePosition = nullptr;
  mStageError = 0;
  mStageRowBytes = 0;
}

// The stages' input lines hold one row of width x bytes per pixel, and each band's rows are
// copied into them whole: a padded band, or one wider than at set-up, would overrun them.
int16_t FImage::StageRowsRefused(uint32_t code) const {
  // A row of 1001 pixels at 3 bytes has 3003 bytes, so a band with 3004 bytes a row is refused.
  // mStageRowBytes is 0 until a stage has started, and then only the packing is checked.
  const bool packed = uint64_t(mRowBytes) == uint64_t(mWidth) * mBytesPerPixel;
  const bool asSetUp = mStageRowBytes == 0 || mRowBytes == mStageRowBytes;
  return packed && asSetUp ? 0 : int16_t(code);
}

void FImage::BeginImageProcessing(const char* productName, uint8_t film, uint8_t option, uint16_t documentType,
                                  uint32_t totalLines) {
  // Stages left from an earlier image are ended first; otherwise their flags would make the Init
  // calls return without setting anything up.
  EndImageProcessing();
  ClearLineStages();
  std::memset(mProductName, 0, sizeof mProductName);
  // The field was zeroed and one byte is held back, so a name that is too long is cut but still
  // ends in a zero.
  if (productName) std::strncpy(mProductName, productName, sizeof mProductName - 1);
  mFilm = film;
  mOption = option;
  mDocumentType = documentType;
  // This counts the lines of the whole image, not of this band. The stages' counters start from it
  // and run down over the bands.
  mTotalLines = totalLines;
  mLinesFinished = 0;
}

int16_t FImage::InitVexaG(EVexaG level) {
  // A stage that is off or already running answers -1 here, where the other two Init calls answer
  // 0 when they have nothing to do.
  if (sVexaGInitialized || level == kVexaGOff) return -1;
  if (const int16_t err = StageRowsRefused(kVexaGBadWidth)) return err;
  tagVEXAG_IMAGE_INFO image{mWidth, mTotalLines, uint32_t(Reso_(mXResolution)), uint32_t(Reso_(mYResolution)), 1,
                            8};
  SamplesOf(mBitsPerPixel, &image.samplesPerPixel, &image.bitsPerSample);
  const uint16_t selector[3] = {uint16_t(mFilm ? 1 : 0), uint16_t(mOption ? 1 : 0), mDocumentType};
  mVexaGLinesToGive = mTotalLines;
  const uint32_t result = VexaGInit(mParamData, mParamSize, mProductName, selector, &image, uint16_t(level - 1),
                                    &mVexaGLine);
  if (result != 0) return FilterCode(result);
  // Set only after the filter has accepted the set-up, so EndImageProcessing does not end a stage
  // that never started.
  sVexaGInitialized = true;
  mStageRowBytes = mRowBytes;
  return 0;
}

int16_t FImage::InitVexaC(const void* block) {
  if (sVexaCInitialized || !block) return 0;
  if (const int16_t err = StageRowsRefused(kVEXACShortRows)) return err;
  mVexaCInfo = {mWidth, mRowBytes, 3, uint8_t(Is16bitMode() ? 16 : 8)};
  // The block is copied, so the caller's need not outlive this call, but it must hold at least the
  // size of mVexaCBlock.
  std::memcpy(mVexaCBlock, block, sizeof mVexaCBlock);
  mVexaCLinesToGive = mTotalLines;
  FreeBlock(mVexaCLine);
  mVexaCLine = NewBlock(mRowBytes);
  if (!mVexaCLine) return kOutOfMemory;
  sVexaCInitialized = true;
  mStageRowBytes = mRowBytes;
  return 0;
}

int16_t FImage::InitAdvUSM(uint8_t option) {
  if (sAdvUSMInitialized) return 0;
  if (const int16_t err = StageRowsRefused(kAusmShortRows)) return err;
  uint16_t samples, bits;
  SamplesOf(mBitsPerPixel, &samples, &bits);
  const tagAUSM_PARAM param{uint8_t(mFilm ? 1 : 0), 0, uint8_t(mOption ? 1 : 0), mDocumentType,
                            uint16_t(option ? 1 : 0), 1};
  mAusmInfo = {mWidth, mRowBytes, mTotalLines, uint32_t(Reso_(mXResolution)), uint32_t(Reso_(mYResolution)),
               uint8_t(samples), uint8_t(bits)};
  mAusmLinesToTake = mAusmLinesToGive = mTotalLines;
  FreeBlock(mAusmRows);
  mAusmRoom = 0;
  // One row is enough for the set-up; ImageProcessing makes room for a whole band before any row
  // is gathered.
  if (const int16_t err = MakeAusmRoom(1)) return err;
  const uint16_t result = AusmInit(mParamData, mParamSize, mProductName, &param, &mAusmInfo, &mAusmInfo);
  if (result != 0) {
    // The flag is not set yet, so EndImageProcessing would pass this stage by; the rows are freed
    // here and the room set to 0 to match.
    FreeBlock(mAusmRows);
    mAusmRoom = 0;
    return FilterCode(result);
  }
  sAdvUSMInitialized = true;
  mStageRowBytes = mRowBytes;
  return 0;
}

// Each stage is checked by its flag, so a repeated call does nothing. BeginImageProcessing and the
// destructor both rely on that.
void FImage::EndImageProcessing() {
  if (sVexaGInitialized) {
    VexaGEnd();
    sVexaGInitialized = false;
  }
  if (sVexaCInitialized) {
    sVexaCInitialized = false;
    FreeBlock(mVexaCLine);
  }
  if (sAdvUSMInitialized) {
    AusmEnd();
    FreeBlock(mAusmRows);
    mAusmRoom = 0;
    mAusmLine = nullptr;
    sAdvUSMInitialized = false;
  }
}

// ---- line stages: per band ----------------------------------------------------------------------

void FImage::BuildChain() {
  mLineFunc.RemoveAllItemsAfter(0);
  // Each record pairs a stage with the address of its input pointer, and a stage writes its output
  // to the input of the record after it. With only the VEXAC stage on, the chain is that stage and
  // the collector, so its output goes straight to mWritePosition.
  unsigned char** grainInput = &mVexaGLine.inputLine;
  if (sVexaGInitialized) mLineFunc.AddItem({&FImage::ExecVEXAGLine, grainInput});
  if (sVexaCInitialized) mLineFunc.AddItem({&FImage::ExecVEXACLine, &mVexaCLine});
  if (sAdvUSMInitialized) mLineFunc.AddItem({&FImage::ExecAdvUSMLine, &mAusmLine});
  mLineFunc.AddItem({nullptr, &mWritePosition});
}

// Index 0 is the first stage; each stage moves the index on while it runs.
void FImage::CallFirst() {
  mLineFunc.mCurrent = 0;
  SLPRec first{};
  if (!mLineFunc.FetchItemAt(1, first) || !first.func) return;
  (this->*first.func)(nullptr);
}

void FImage::NextCall_(StCurFunc* cur) {
  // After an error nothing more is passed on, so the failed row is neither counted nor followed by
  // others in this band.
  if (mStageError) return;
  if (auto func = cur->GetFunc()) {
    (this->*func)(cur);
    return;
  }
  // The collector: the stage before wrote the row at the write position.
  if (mLinesFinished >= mTotalLines) return;
  cur->IncBuff(mRowBytes);
  ++mLinesFinished;
}

void FImage::ExecVEXAGLine(StCurFunc*) {
  StCurFunc cur(&mLineFunc);
  // Once this stage has given its lines it still calls on, so that later stages holding rows get
  // their turn.
  if (mVexaGLinesToGive == 0) {
    NextCall_(&cur);
    return;
  }
  mVexaGLine.outputLine = cur.GetBuff();
  if (const int16_t err = FilterCode(VexaGLine(&mVexaGLine))) {
    mStageError = err;
    return;
  }
  // The filter is holding rows back and has written nothing, so the later stages are not run for
  // this input line.
  if (mVexaGLine.outputReady != 1) return;
  NextCall_(&cur);
  --mVexaGLinesToGive;
}

void FImage::ExecVEXACLine(StCurFunc*) {
  StCurFunc cur(&mLineFunc);
  if (mVexaCLinesToGive == 0) {
    NextCall_(&cur);
    return;
  }
  // This stage answers a line for each line it takes, so unlike the grain stage it has no ready
  // flag to check.
  if (const int16_t err = FilterCode(VEXACExecute(mVexaCBlock, &mVexaCInfo, mVexaCLine, cur.GetBuff()))) {
    mStageError = err;
    return;
  }
  NextCall_(&cur);
  --mVexaCLinesToGive;
}

// The rows that reach the unsharp mask are gathered; ExecAdvUSMBand filters them.
void FImage::ExecAdvUSMLine(StCurFunc*) {
  // This stage does not call NextCall_, so with the unsharp mask running the collector is not
  // reached and mLinesFinished moves only in ExecAdvUSMBand.
  if (mAusmLinesToTake == 0 || mAusmGathered >= mAusmRoom) return;
  --mAusmLinesToTake;
  ++mAusmGathered;
  // The stage before, or ImageProcessing itself, writes through this pointer, so it has to move to
  // the next free row after each one gathered.
  mAusmLine = mAusmRows + size_t(mAusmGathered) * mRowBytes;
}

// Room for rows gathered rows; the rows gathered so far stay.
int16_t FImage::MakeAusmRoom(uint32_t rows) {
  if (rows <= mAusmRoom) return 0;
  unsigned char* block = NewBlock(uint64_t(rows) * mRowBytes);
  if (!block) return kOutOfMemory;
  if (mAusmRows) std::memcpy(block, mAusmRows, size_t(mAusmGathered) * mRowBytes);
  FreeBlock(mAusmRows);
  mAusmRows = block;
  mAusmRoom = rows;
  // mAusmLine pointed into the freed block, so it is set again to the first row not yet gathered.
  mAusmLine = mAusmRows + size_t(mAusmGathered) * mRowBytes;
  return 0;
}

// The gathered rows through the unsharp mask as one band into the collector's next rows, of
// which room are left in the band's block; on the last band 0-line bands then draw out the rows
// it holds.
int16_t FImage::ExecAdvUSMBand(bool lastBand, uint32_t room) {
  tagAUSM_IMAGE_INFO band = mAusmInfo;
  // The count goes to the filter and is cleared for the next band. The rows themselves stay in
  // mAusmRows until AusmExec has read them.
  band.lines = mAusmGathered;
  mAusmGathered = 0;
  mAusmLine = mAusmRows;
  // An empty band means "draw out what you hold" to the filter, which is right only at the end of
  // the image.
  if (band.lines == 0 && !lastBand) return 0;
  while (mAusmLinesToGive > 0 && room >= std::max(band.lines, 1u)) {
    tagAUSM_IMAGE_INFO out = mAusmInfo;
    // A band of 0 lines still passes the size of one row, so the filter is not given an empty
    // buffer.
    const uint32_t rows = std::max(band.lines, 1u);
    if (const int16_t err =
            FilterCode(AusmExec(mAusmRows, rows * mRowBytes, &band, mWritePosition, room * mRowBytes, &out)))
      return err;
    // The filter's count is capped by the lines still owed and by the room left, so neither
    // subtraction below can wrap.
    const uint32_t given = std::min({out.lines, mAusmLinesToGive, room});
    mWritePosition += size_t(given) * mRowBytes;
    mLinesFinished += given;
    mAusmLinesToGive -= given;
    room -= given;
    // An ordinary band makes one pass. If the last band gathers 100 rows with 104 owed and the
    // first pass gives 98, band.lines becomes 0 and the following passes draw out the other 6. A
    // pass that was already drawing out and gives nothing ends the loop.
    const bool flushing = band.lines == 0;
    band.lines = 0;
    if (!lastBand || (flushing && given == 0)) break;
  }
  return 0;
}

int16_t FImage::ImageProcessing(uint32_t bandCount, uint32_t bandIndex) {
  if (!sVexaGInitialized && !sVexaCInitialized && !sAdvUSMInitialized) return 0;
  // A band that does not fit is reported with the code of the first stage running, since that
  // stage's buffer takes the rows.
  uint32_t firstStage = kAusmShortRows;
  if (sVexaCInitialized) firstStage = kVEXACShortRows;
  if (sVexaGInitialized) firstStage = kVexaGBadWidth;
  if (const int16_t err = StageRowsRefused(firstStage)) return err;
  // The chain is kept from band to band; its records hold addresses of members, so they stay right
  // when the buffers are replaced.
  if (bandIndex == 0 || mLineFunc.GetCount() == 0) BuildChain();
  mStageError = 0;
  const bool lastBand = bandIndex + 1 == bandCount;
  // The stages before the unsharp mask give it at most a row for each row in, and on the last
  // band the rows they hold.
  const uint32_t held = lastBand ? mTotalLines - mLinesFinished : 0;
  if (sAdvUSMInitialized) {
    // Cleared before room is made, so that growing the buffer has no old rows to copy and
    // mAusmLine starts at the first row.
    mAusmGathered = 0;
    if (const int16_t err = MakeAusmRoom(std::max(1u, mHeight + held))) return err;
  }
  // Worker threads for the grain stage's lines and the unsharp mask's band, for this band only.
  std::unique_ptr<StFilterTeam> team;
  if (sVexaGInitialized || sAdvUSMInitialized) team = std::make_unique<StFilterTeam>();
  const uint32_t before = mLinesFinished;
  uint32_t blockRows = mHeight;  // of the block the finished rows go to
  // Finished rows go back over the band's own pixels. A row is copied into the first stage before
  // it runs, and a call finishes at most one row, so the write position cannot pass a row still to
  // be read.
  mWritePosition = mPixels;
  SLPRec first{};
  mLineFunc.FetchItemAt(1, first);
  for (uint32_t y = 0; y < mHeight; ++y) {
    if (unsigned char* input = first.buffer ? *first.buffer : nullptr)
      std::memcpy(input, mPixels + size_t(y) * mRowBytes, mRowBytes);
    CallFirst();
    if (mStageError) return mStageError;
  }
  // Stages that hold rows back leave the image short after its last input row, and the band is
  // then lengthened to take what is owed.
  if (lastBand && mLinesFinished < mTotalLines) {
    // Room for the rows the stages still hold, right after this band's finished rows.
    const uint32_t missing = mTotalLines - mLinesFinished;
    unsigned char* block = NewBlock((uint64_t(mHeight) + missing) * mRowBytes);
    if (!block) return MemoryCode();
    if (mPixels) std::memcpy(block, mPixels, size_t(mHeight) * mRowBytes);
    // The rows finished in this band were copied with the others, so writing goes on right behind
    // them in the new block, before the old one is freed.
    mWritePosition = block + size_t(mLinesFinished - before) * mRowBytes;
    FreeBlock(mPixels);
    mPixels = block;
    blockRows = mHeight + missing;
    // One row a call out of the stages before the unsharp mask, whose own rows follow below.
    for (uint32_t i = 0; i < missing && !mStageError && (!sAdvUSMInitialized || GrainStillGives()); ++i) CallFirst();
    if (mStageError) return mStageError;
  }
  // Runs after the rows held by the earlier stages have been drawn out, so the mask sees them as
  // part of the same band.
  if (sAdvUSMInitialized)
    if (const int16_t err = ExecAdvUSMBand(lastBand, blockRows - (mLinesFinished - before))) return err;
  // The band's height becomes the number of rows finished in this call. If 64 rows go in and the
  // stages hold 4, the band comes out with 60, and the last band comes out longer by what was
  // held.
  mHeight = mLinesFinished - before;
  return 0;
}
