// The flattened image record 'Imge': a big-endian header of 124 bytes, the automatic-tone and
// first-gamma curves, the tone record, the colour-restoration records, the raw rows and the
// picture of the offscreen. The record is written in host order and turned big-endian in place
// field by field from the width lists below; a reader turns it back the same way.
#include <algorithm>
#include <cstring>

#include "CImage.h"
#include "LGWorld.h"
#include "UByteOrder.h"
#include "UException.h"
#include "kNewPtr.h"

namespace {

// Header offsets.
constexpr size_t kOffType = 0x00, kOffVersion = 0x04, kOffBounds = 0x08, kOffBitsPerSample = 0x10,
                 kOffSamplesPerPixel = 0x14, kOffResolution = 0x18, kOffImageClass = 0x1C, kOffHasRaw = 0x20,
                 kOffHasPicture = 0x21, kOffRowsFilled = 0x24, kOffColorMode = 0x28, kOffThreshold = 0x2C,
                 kOffRotation = 0x30, kOffDefaultRotation = 0x34, kOffColorSetting = 0x38, kOffUnsharp = 0x3C,
                 kOffNegaPosi = 0x3D, kOffMirror = 0x3E, kOffStadAvailable = 0x3F, kOffStadMode = 0x40,
                 kOffDocumentType = 0x42, kOffStadArea = 0x44, kOffVexaC = 0x4C, kOffSpareRect = 0x50,
                 kOffToneSize = 0x58, kOffSelection = 0x5C, kHeaderSize = 124;
static_assert(kOffDocumentType == 0x42 && kOffSelection == 0x5C && kOffSelection + 32 == kHeaderSize,
              "the record's header is 124 bytes, the selection last");
// The header and both curve tables have fixed places, whether or not the image has curves. From
// the tone record on, positions depend on the sizes stored in the header, so the writer and the
// reader walk a pointer instead. With no tone record, raw rows or picture, a record takes 786556 +
// 6720 = 793276 bytes.
constexpr size_t kOffSTADCurves = kHeaderSize;
constexpr size_t kOffFirstGammaCurves = kOffSTADCurves + kToneTableBytes;
constexpr size_t kOffToneInfo = kOffFirstGammaCurves + kToneTableBytes;
static_assert(kOffFirstGammaCurves == 0x6007C && kOffToneInfo == 0xC007C, "curve blocks of the record");
constexpr size_t kVexaCRecordBytes = kColourRestorationBytes / 2;  // 3288
constexpr size_t kVexaCSlotBytes = 0xD20;                          // a record and 72 reserved bytes
constexpr size_t kVexaCAreaBytes = 2 * kVexaCSlotBytes;
static_assert(kVexaCAreaBytes == 0x1A40, "the colour-restoration area is 6720 bytes");

using UByteOrder::RunBytes;
using UByteOrder::SFieldRun;
using UByteOrder::SwapField;
using UByteOrder::SwapRuns;
using UByteOrder::GetHost;
using UByteOrder::PutHost;

// Each pair is a number of fields and their width in bytes, in the order of the offsets above. The
// first three runs cover 8 + 8 + 16 = 32 bytes, so the single-byte flags begin at 0x20. A field
// added to the header needs its place both here and among the offsets.
constexpr SFieldRun kHeaderFields[] = {
    {2, 4},  // type, version
    {4, 2},  // bounds
    {4, 4},  // bits, samples, resolution, class
    {4, 1},  // raw and picture flags, reserved
    {6, 4},  // rows filled, mode, threshold, rotation, default rotation, colour setting
    {6, 1},  // unsharp, negative, mirror, tone available, tone on, reserved
    {1, 2},  // document type
    {4, 2},  // last adaptive-tone area
    {1, 4},  // colour-restoration level
    {4, 2},  // spare rectangle
    {1, 4},  // tone record size
    {4, 8},  // selection
};
constexpr SFieldRun kToneInfoFields[] = {{3, 4}, {4, 4}, {4, 4}, {4, 8}, {4, 4}, {4, 4},
                                         {4, 4}, {120, 2}, {4, 2}, {4, 2}, {4, 8}};
constexpr SFieldRun kVexaCFields[] = {{3, 8}, {3, 4}, {768, 4}, {3, 4}, {6, 8}, {3, 4},
                                      {2, 8}, {7, 4}, {3, 8}, {4, 4}, {3, 8}};

// These checks compare totals only: a list with two runs exchanged still adds up, yet would swap
// the wrong bytes.
static_assert(RunBytes(kHeaderFields) == kHeaderSize, "header width list");
static_assert(RunBytes(kToneInfoFields) == kToneInfoBytes, "tone record width list");
static_assert(RunBytes(kVexaCFields) == kVexaCRecordBytes, "colour-restoration record width list");

void SwapWords(uint8_t* p, size_t bytes, bool toBig) {
  for (size_t i = 0; i + 1 < bytes; i += 2) SwapField(p + i, 2, toBig);
}

// Turns only the header and the two adjacent curve tables. The tone record, the colour-restoration
// records and 16-bit rows are optional or vary in size, so Flatten and CreateImageSelf swap those
// themselves.
void FlattenSwap(uint8_t* record, bool toBig) {
  SwapRuns(record, kHeaderFields, toBig);
  SwapWords(record + kOffSTADCurves, 2 * size_t(kToneTableBytes), toBig);
}

// Copies bytes instead of storing through a Rect pointer, so the offset needs no alignment. The
// edges are in host order, like the other fields, until FlattenSwap runs.
void PutRect(uint8_t* record, size_t offset, const Rect& r) {
  const int16_t edges[4] = {r.top, r.left, r.bottom, r.right};
  std::memcpy(record + offset, edges, sizeof edges);
}
Rect GetRect(const uint8_t* record, size_t offset) {
  int16_t e[4];
  std::memcpy(e, record + offset, sizeof e);
  return Rect{e[0], e[1], e[2], e[3]};
}

// What the header says follows the tone record; false for a header no image comes of.
bool BodySizes(const uint8_t* bigEndianRecord, size_t& raw, size_t& picture) {
  using namespace UByteOrder;
  // Works on the big-endian bytes, before anything is swapped, so a refused record is left as it
  // came.
  const uint8_t* h = bigEndianRecord;
  // The cast to a signed 16-bit value keeps negative coordinates: 0xFFF6 is read as -10, not
  // 65526.
  const long top = int16_t(GetU16BE(h + kOffBounds)), left = int16_t(GetU16BE(h + kOffBounds + 2));
  const long bottom = int16_t(GetU16BE(h + kOffBounds + 4)), right = int16_t(GetU16BE(h + kOffBounds + 6));
  const uint32_t bits = GetU32BE(h + kOffBitsPerSample), samples = GetU32BE(h + kOffSamplesPerPixel);
  if ((bits != 8 && bits != 16) || (samples != 1 && samples != 3)) return false;
  // Bounds turned inside out count as an empty image instead of wrapping to a huge size.
  const size_t width = size_t(std::max<long>(right - left, 0)), height = size_t(std::max<long>(bottom - top, 0));
  // For 100 by 50 pixels with three 16-bit samples this gives 2 * 3 * 5000 = 30000 bytes of rows,
  // and 15000 for the picture, which has three bytes per pixel whatever the sample depth.
  raw = h[kOffHasRaw] ? bits / 8 * samples * width * height : 0;
  picture = h[kOffHasPicture] ? width * height * 3 : 0;
  return true;
}

}  // namespace

// With a null buffer it only answers the size, which Flatten uses to measure the record before
// writing it. Without an offscreen the size is 0.
unsigned long CImage::GetOffscreenImage(unsigned char* buffer) {
  if (!mOffscreen) return 0;
  Rect r;
  mOffscreen->GetBounds(r);
  const unsigned long size = static_cast<unsigned long>(r.right - r.left) * static_cast<unsigned long>(r.bottom - r.top) * 3;
  if (buffer) UImage::XRGBToRawData(GetGWorldPixMap(mOffscreen->GetMacGWorld()), buffer);
  return size;
}

// Called twice: with null it returns the bytes needed, then with a buffer of at least that size it
// fills it and returns 0 or an error code. The image must not change between the calls, or the
// measured size no longer fits.
long CImage::Flatten(unsigned char* record) {
  // Rows purged to the temporary file count as present, although no pointer to them exists at the
  // moment.
  const bool hasRaw = GetRawImage() != nullptr || mRawInFile;
  const bool hasPicture = mOffscreen != nullptr;
  const uint32_t toneSize = mToneInfo ? std::min(mToneInfoSize, kToneInfoBytes) : 0;
  const size_t rawBytes = hasRaw ? size_t(mRawRowBytes) * size_t(std::max<long>(GetHeight(), 0)) : 0;
  const size_t pictureBytes = hasPicture ? GetOffscreenImage(nullptr) : 0;
  // The colour-restoration area is counted even when the image has no such records, because the
  // reader steps over it in every case.
  if (!record) return long(kOffToneInfo + toneSize + kVexaCAreaBytes + rawBytes + pictureBytes);

  PutHost<uint32_t>(record, kOffType, kFlattenType);
  PutHost<uint32_t>(record, kOffVersion, kFlattenVersion);
  PutRect(record, kOffBounds, mBounds);
  PutHost<uint32_t>(record, kOffBitsPerSample, mBitsPerSample);
  PutHost<uint32_t>(record, kOffSamplesPerPixel, mSamplesPerPixel);
  PutHost<uint32_t>(record, kOffResolution, mResolution);
  PutHost<uint32_t>(record, kOffImageClass, mImageClass);
  record[kOffHasRaw] = hasRaw;
  record[kOffHasPicture] = hasPicture;
  PutHost<uint32_t>(record, kOffRowsFilled, mRowsFilled);
  PutHost<uint32_t>(record, kOffColorMode, mColorMode);
  PutHost<uint32_t>(record, kOffThreshold, mThreshold);
  PutHost<uint32_t>(record, kOffRotation, mRotation);
  PutHost<uint32_t>(record, kOffDefaultRotation, mDefaultRotation);
  PutHost<uint32_t>(record, kOffColorSetting, mColorSetting);
  record[kOffUnsharp] = mUnsharp;
  record[kOffNegaPosi] = mNegaPosi;
  record[kOffMirror] = mMirror;
  record[kOffStadAvailable] = mStadAvailable;
  record[kOffStadMode] = mStadMode;
  PutHost<uint16_t>(record, kOffDocumentType, mDocumentType);
  PutRect(record, kOffStadArea, mLastStadArea);
  PutHost<uint32_t>(record, kOffVexaC, mVexaC);
  PutRect(record, kOffSpareRect, mSpareRect);
  PutHost<uint32_t>(record, kOffToneSize, toneSize);
  const double selection[4] = {mSelection.top, mSelection.left, mSelection.bottom, mSelection.right};
  std::memcpy(record + kOffSelection, selection, sizeof selection);

  if (!mVisible) SetVisible(true);
  // The shared table may hold another image's curves, so it has to be borrowed and loaded before
  // it is copied. An error here or at the next table leaves the record partly filled and in host
  // order; the caller must discard it.
  if (const OSErr err = UseSTADGamma(true)) return err;
  if (sSTADGamma) std::memcpy(record + kOffSTADCurves, sSTADGamma, kToneTableBytes);
  if (const OSErr err = Use1stGamma(true)) return err;
  if (s1stGamma) std::memcpy(record + kOffFirstGammaCurves, s1stGamma, kToneTableBytes);

  unsigned char* p = record + kOffToneInfo;
  if (toneSize) {
    // The width list describes a full tone record, but the stored one may be shorter. Swapping in
    // a zeroed buffer of full size keeps the swap from running into the area that follows; only
    // the stored length is copied back.
    uint8_t scratch[kToneInfoBytes] = {};
    std::memcpy(scratch, mToneInfo, toneSize);
    SwapRuns(scratch, kToneInfoFields, true);
    std::memcpy(p, scratch, toneSize);
    p += toneSize;
  }
  if (mVexaC != kVexaCOff && mVexaCInfo) {
    for (int i = 0; i < 2; ++i) {
      // The slots lie 3360 bytes apart in the record, but the image's own records are packed 3288
      // bytes apart, so the two sides step differently.
      uint8_t* slot = p + i * kVexaCSlotBytes;
      std::memcpy(slot, mVexaCInfo + i * kVexaCRecordBytes, kVexaCRecordBytes);
      SwapRuns(slot, kVexaCFields, true);
    }
  }
  p += kVexaCAreaBytes;
  if (hasRaw) {
    GetRawData(p, 0, 0, 0, 0);
    // Single-byte samples have no byte order, so only 16-bit rows are turned.
    if (mBitsPerSample == 16) SwapWords(p, rawBytes, true);
    p += rawBytes;
  }
  if (hasPicture) GetOffscreenImage(p);
  // Must come last: the header fields and curves above were stored in host order, and a field
  // written after this would be stored the wrong way round.
  FlattenSwap(record, true);
  return 0;
}

// Checks the sizes and finds a creator by type before touching the record. Once a type matches,
// the record is swapped in place and cannot be passed in again; after any earlier refusal it is
// unchanged. Bytes beyond the computed size are tolerated.
CImage* CImage::UnflattenImage(unsigned char* record, unsigned long size) {
  if (!record || size < kHeaderSize) return nullptr;
  const uint32_t toneSize = UByteOrder::GetU32BE(record + kOffToneSize);
  // CreateImageSelf copies this many bytes into a buffer of kToneInfoBytes, so a larger size has
  // to be refused here.
  if (toneSize > kToneInfoBytes) return nullptr;
  size_t raw = 0, picture = 0;
  if (!BodySizes(record, raw, picture)) return nullptr;
  if (size < kOffToneInfo + toneSize + kVexaCAreaBytes + raw + picture) return nullptr;
  const uint32_t type = UByteOrder::GetU32BE(record + kOffType);
  for (ArrayIndexT i = 1; i <= sCleators.GetCount(); ++i) {
    SImageCreator entry{};
    if (!sCleators.FetchItemAt(i, entry) || entry.type != type) continue;
    // Creators read the header in host order, so the swap comes before the call.
    FlattenSwap(record, false);
    return entry.creator ? entry.creator(record) : nullptr;
  }
  return nullptr;
}

// Expects the header and curves already in host order, as UnflattenImage leaves them. The
// constructor takes the geometry, CreateImageSelf restores the rest from the same record, and the
// caller owns the result.
CImage* CImage::CreateImage(unsigned char* record) {
  if (!record || GetHost<uint32_t>(record, kOffVersion) != kFlattenVersion) return nullptr;
  CImage* image = new CImage(GetRect(record, kOffBounds), long(GetHost<uint32_t>(record, kOffResolution)),
                             long(GetHost<uint32_t>(record, kOffBitsPerSample)),
                             long(GetHost<uint32_t>(record, kOffSamplesPerPixel)), long(GetHost<uint32_t>(record, kOffRotation)),
                             GetHost<uint32_t>(record, kOffImageClass), 0);
  image->CreateImageSelf(record);
  return image;
}

void CImage::CreateImageSelf(unsigned char* record) {
  mRowsFilled = GetHost<uint32_t>(record, kOffRowsFilled);
  mColorMode = EColorMode(GetHost<uint32_t>(record, kOffColorMode));
  mThreshold = GetHost<uint32_t>(record, kOffThreshold);
  mRotation = GetHost<uint32_t>(record, kOffRotation);
  mDefaultRotation = GetHost<uint32_t>(record, kOffDefaultRotation);
  mColorSetting = EColorSetting(GetHost<uint32_t>(record, kOffColorSetting));
  mUnsharp = record[kOffUnsharp] != 0;
  mNegaPosi = record[kOffNegaPosi] != 0;
  mMirror = record[kOffMirror] != 0;
  mStadAvailable = record[kOffStadAvailable] != 0;
  mStadMode = record[kOffStadMode] != 0;
  mDocumentType = GetHost<uint16_t>(record, kOffDocumentType);
  mLastStadArea = GetRect(record, kOffStadArea);
  double selection[4];
  std::memcpy(selection, record + kOffSelection, sizeof selection);
  // The four doubles carry no tags, so this order has to match the array Flatten writes: top,
  // left, bottom, right.
  mSelection.top = selection[0];
  mSelection.left = selection[1];
  mSelection.bottom = selection[2];
  mSelection.right = selection[3];
  mVexaC = EVexaC(GetHost<uint32_t>(record, kOffVexaC));
  mSpareRect = GetRect(record, kOffSpareRect);

  // Curves the file cannot take stay with the image, to be tried again at its next save.
  const struct {
    EImageDataType type;
    size_t offset;
  } curves[2] = {{kSTADGamma, kOffSTADCurves}, {kFirstGamma, kOffFirstGammaCurves}};
  for (const auto& c : curves) {
    if (SetImageData(mFile, c.type, record + c.offset, kToneTableBytes)) continue;
    KeepBlock(c.type, record + c.offset);
    // The mark is set only if a copy was really kept; it makes the next image that borrows the
    // table save these curves first, once this one has loaded them.
    mTableDirty[c.type] = mHeldBlock[c.type] != nullptr;
  }

  const uint32_t toneSize = GetHost<uint32_t>(record, kOffToneSize);
  unsigned char* p = record + kOffToneInfo;
  if (toneSize) {
    uint8_t scratch[kToneInfoBytes] = {};
    std::memcpy(scratch, p, toneSize);
    SwapRuns(scratch, kToneInfoFields, false);
    SetToneInfo(scratch, long(toneSize));
    p += toneSize;
  }
  // If the allocation fails the loop is skipped, but the pointer still moves past the whole area
  // below, so the rows are found at the right place.
  if (mVexaC != kVexaCOff) {
    if (!mVexaCInfo) mVexaCInfo = reinterpret_cast<unsigned char*>(kNewPtr(kColourRestorationBytes));
    for (int i = 0; i < 2 && mVexaCInfo; ++i) {
      uint8_t* slot = p + i * kVexaCSlotBytes;
      SwapRuns(slot, kVexaCFields, false);
      std::memcpy(mVexaCInfo + i * kVexaCRecordBytes, slot, kVexaCRecordBytes);
    }
  }
  p += kVexaCAreaBytes;
  const size_t rawBytes = size_t(mRawRowBytes) * size_t(std::max<long>(GetHeight(), 0));
  if (rawBytes) {
    if (record[kOffHasRaw]) {
      if (mBitsPerSample == 16) SwapWords(p, rawBytes, false);
      // The rows go to the temporary file first and take no memory until LoadRawImage fetches
      // them. Only when the write fails are they copied to memory.
      if (SetImageData(mFile, kRawImage, p, long(rawBytes))) {
        mRawInFile = true;
      } else if ((mRaw = reinterpret_cast<unsigned char*>(kNewPtr(long(rawBytes))))) {
        std::memcpy(mRaw, p, rawBytes);
      }
      // Advances even if the rows could be kept nowhere, since the picture's position depends on
      // their size alone.
      p += rawBytes;
    }
    if (record[kOffHasPicture]) {
      // A quarter turn exchanges the sides of the offscreen: an image 100 wide and 50 high at
      // rotation 1 gets a bottom of 100 and a right of 50.
      const bool turned = mRotation == 1 || mRotation == 3;
      const short w = short(GetWidth()), h = short(GetHeight());
      const Rect r{0, 0, turned ? w : h, turned ? h : w};
      // A failed offscreen does not fail the image; the stored picture is dropped and the rest of
      // the record stays restored.
      try {
        mOffscreen = UImage::UpdateOffscreen(mOffscreen, r, nullptr);
      } catch (const LException&) {
        mOffscreen = nullptr;  // shown once it is processed
      }
      if (mOffscreen) UImage::RawDataToXRGB(p, GetGWorldPixMap(mOffscreen->GetMacGWorld()));
    }
    SetScanFlow(nullptr);
  }
  // Cleared after all the restoring steps, so none of them can leave the flag set on a freshly
  // read image.
  mDirty = false;
}
