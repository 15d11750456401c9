// The image utilities. Band operations read every sample before writing the pixel that holds
// it and walk rows forward, so a narrowing conversion may write over its own source.
#include "UImage.h"

#include <cmath>
#include <cstring>

#include "CParamDB.h"
#include "GammaTable.h"
#include "Gestalt.h"
#include "LGWorld.h"
#include "MacMemory.h"
#include "MaskingRows.h"
#include "UException.h"
#include "ValueHelpers.h"
#include "kImg_Zoom.h"
#include "kNewPtr.h"

namespace {

// The bending points last translated; the tone-curve engine reads them.
KunekuneData sBendingPoints;

// The engine takes no longer curve, and it is one entry for each value of a 16-bit sample.
constexpr long kMaxCurveEntries = 65536;

// A block from kNewPtr freed at the end of its scope.
class StCurveBlock {
 public:
  // An entry is four 32-bit words, so a 65536-entry curve takes 1 MB, too much for the stack.
  // Get() is null when the allocation failed, and the user of the block has to test for that.
  explicit StCurveBlock(long entries)
      : mBlock(reinterpret_cast<tagMRGBSETD*>(kNewPtr(entries * long(sizeof(tagMRGBSETD))))) {}
  // Runs on a thrown error too, so MakeToneCurve can throw between its two allocations without
  // losing the first.
  ~StCurveBlock() { kDisposePtr(reinterpret_cast<char*>(mBlock)); }
  // A copy would own the same pointer and free it a second time.
  StCurveBlock(const StCurveBlock&) = delete;
  StCurveBlock& operator=(const StCurveBlock&) = delete;
  tagMRGBSETD* Get() const { return mBlock; }

 private:
  tagMRGBSETD* mBlock;
};

// The Memory Manager's error, -108 when it reports none.
OSErr MemErrorOr108() {
  // Initialize returns this value as its result, so a failed allocation must not come back as
  // noErr even if the Memory Manager recorded nothing.
  const OSErr err = MemError();
  return err != noErr ? err : memFullErr;
}

void ThrowMemError() { Throw_(MemErrorOr108()); }

// The master entry is filled as well, because the engine looks a value up in the channel's curve
// and then in the master's; both must be the identity to change nothing.
void FillIdentity(tagMRGBSETD* curve, unsigned long n) {
  for (unsigned long i = 0; i < n; ++i)
    for (auto& v : curve[i].value) v = uint32_t(i);
}

// A neutral 256-entry engine record: every channel's settings leave the curve as it is.
tagMAKETONEPARAM NeutralParam256() {
  // The braces also clear reverse, so curves are written in rising order.
  tagMAKETONEPARAM p{};
  p.entries = 256;
  // Equal to entries, so the engine's final scale is 1.
  p.outputRange = 256;
  for (int ch = 0; ch < 4; ++ch) {
    p.black[ch] = 0;
    // The engine counts the points as neutral only if middle is (white + 1) / 2, here (255 + 1) /
    // 2 = 128. With 127 it would run its gamma step.
    p.middle[ch] = 128;
    p.white[ch] = 255;
    p.brightness[ch] = 128;
    p.contrast[ch] = 128;
    p.balance[ch] = 128;
    p.gamma[ch] = 1.0f;
  }
  return p;
}

// Reads back only the red result. That is enough because the callers change master settings alone,
// and with neutral channels these act alike on red, green and blue.
void MakeByteCurve(const tagMAKETONEPARAM& p, void* points, unsigned char* curve) {
  tagMRGBSETD input[256];
  tagMRGBSETD output[256];
  FillIdentity(input, 256);
  // The result code needs no test: the engine refuses only null records and entry counts outside 2
  // to 65536, and neither can occur here.
  MakeToneCurve(nullptr, &p, input, output, UImage::TranslateWDParam(points));
  for (int i = 0; i < 256; ++i) curve[i] = static_cast<unsigned char>(output[i].value[kToneRed]);
}

}  // namespace

void UImage::GetDefaultParam(SToneParam* param) {
  if (!param) return;
  for (int ch = 0; ch < 4; ++ch) {
    param->brightness[ch] = 128;
    param->contrast[ch] = 128;
    // The engine applies the master gamma after the channel's own, so 1.0 in the colours leaves a
    // total of 1.8 for each of them. Setting 1.8 in both places would apply it twice.
    param->gamma[ch] = ch == kToneMaster ? 1.8 : 1.0;
    param->black[ch] = 0;
    param->middle[ch] = 128;
    param->white[ch] = 255;
    // Null stands for no custom curve; MakeToneCurve then fills in the identity.
    param->curve[ch] = nullptr;
  }
}

// The three arrays are input and output at once: their contents on entry are the custom curves,
// and the finished curves replace them. A non-null array must therefore hold 65536 filled entries
// before the call.
void UImage::GetDefaultToneCurve(unsigned short* red, unsigned short* green,
                                 unsigned short* blue, void* points) {
  SToneParam param;
  GetDefaultParam(&param);
  // Green also serves as the master curve, so each colour goes through its own curve and then
  // through green's.
  param.curve[kToneMaster] = green;
  param.curve[kToneRed] = red;
  param.curve[kToneGreen] = green;
  param.curve[kToneBlue] = blue;
  MakeToneCurve(param, red, green, blue, kMaxCurveEntries, points);
}

void UImage::MakeToneCurve(SToneParam& param, unsigned short* red, unsigned short* green,
                           unsigned short* blue, long entries, void* points) {
  // These are the limits the engine itself checks, so its result code is not looked at further
  // down.
  if (entries < 2 || entries > kMaxCurveEntries) Throw_(paramErr);
  // The custom curves are copied here before anything is written, which lets an output array be
  // the same memory as an input curve, as GetDefaultToneCurve needs.
  StCurveBlock input(entries);
  StCurveBlock output(entries);
  if (!input.Get() || !output.Get()) ThrowMemError();

  // The entry count alone decides how the custom curves are read. A 16-bit array passed with 256
  // entries would be taken as bytes.
  const bool bytes = entries <= 256;
  for (int ch = 0; ch < 4; ++ch) {
    const void* curve = param.curve[ch];
    tagMRGBSETD* in = input.Get();
    // A channel without a custom curve keeps its values.
    for (long i = 0; i < entries; ++i) {
      uint32_t v = uint32_t(i);
      if (curve)
        v = bytes ? static_cast<const uint8_t*>(curve)[i] : static_cast<const uint16_t*>(curve)[i];
      in[i].value[ch] = v;
    }
  }

  tagMAKETONEPARAM p{};
  p.entries = uint32_t(entries);
  p.outputRange = uint32_t(entries);
  p.reverse = 0;
  for (int ch = 0; ch < 4; ++ch) {
    if (bytes) {
      // Maps 0..255 onto 0..entries - 1, rounded to nearest. With 16 entries, white 255 becomes 15
      // and middle 128 becomes 7.53 + 0.5, cut to 8, which is (15 + 1) / 2 and so still neutral.
      auto scaled = [entries](uint32_t v) { return uint32_t(v * double(entries - 1) / 255.0 + 0.5); };
      p.black[ch] = scaled(param.black[ch]);
      p.middle[ch] = scaled(param.middle[ch]);
      p.white[ch] = scaled(param.white[ch]);
    } else {
      // The middle point is scaled by 256 so that 128 lands exactly on the neutral 32768.
      p.black[ch] = param.black[ch] * 257;
      p.middle[ch] = param.middle[ch] * 256;
      // 255 * 257 is exactly 65535, the last entry. A factor of 256 would stop at 65280, and a
      // default white point would no longer count as neutral.
      p.white[ch] = param.white[ch] * 257;
    }
    // Keeps the low byte only, so a setting of 300 acts as 44.
    p.brightness[ch] = static_cast<uint8_t>(param.brightness[ch]);
    p.contrast[ch] = static_cast<uint8_t>(param.contrast[ch]);
    // SToneParam has no balance, and at 128 the engine skips that step.
    p.balance[ch] = 128;
    p.gamma[ch] = float(param.gamma[ch]);
  }

  ::MakeToneCurve(nullptr, &p, input.Get(), output.Get(), TranslateWDParam(points));

  const tagMRGBSETD* out = output.Get();
  unsigned short* outputs[3] = {red, green, blue};
  for (int ch = 0; ch < 3; ++ch) {
    // A null array means that the caller does not want this channel.
    if (!outputs[ch]) continue;
    for (long i = 0; i < entries; ++i)
      outputs[ch][i] = static_cast<unsigned short>(out[i].value[ch + 1]);
  }
}

void UImage::MakeToneCurve(SToneParam& param, unsigned char* red, unsigned char* green,
                           unsigned char* blue, void* points) {
  // The 16-bit version does the work into these. With 256 entries it reads the custom curves of
  // param as bytes, so they must be byte arrays here.
  unsigned short curves[3][256];
  MakeToneCurve(param, red ? curves[0] : nullptr, green ? curves[1] : nullptr,
                blue ? curves[2] : nullptr, 256, points);
  unsigned char* outputs[3] = {red, green, blue};
  for (int ch = 0; ch < 3; ++ch) {
    if (!outputs[ch]) continue;
    for (int i = 0; i < 256; ++i) outputs[ch][i] = static_cast<unsigned char>(curves[ch][i]);
  }
}

// Works through the master entry only. Without bending points, neutral brightness and contrast
// with gamma 1.8 take entry 128 to 255 * (128 / 255)^(1 / 1.8), about 173.9, stored as 173.
void UImage::CurveFromBCG(unsigned char* curve, unsigned char brightness,
                          unsigned char contrast, double gamma, void* points) {
  if (!curve) return;
  tagMAKETONEPARAM p = NeutralParam256();
  p.brightness[kToneMaster] = brightness;
  p.contrast[kToneMaster] = contrast;
  p.gamma[kToneMaster] = float(gamma);
  MakeByteCurve(p, points, curve);
}

// The points are in 0..255, and a middle point not strictly between black and white adds no gamma.
// Without bending points, 0, 64 and 255 give a gamma of about 1.99, which lifts entry 64 to 127.
void UImage::CurveFromBlackMiddleWhite(unsigned char* curve, unsigned long black,
                                       unsigned long middle, unsigned long white,
                                       void* points) {
  if (!curve) return;
  tagMAKETONEPARAM p = NeutralParam256();
  p.black[kToneMaster] = uint32_t(black);
  p.middle[kToneMaster] = uint32_t(middle);
  p.white[kToneMaster] = uint32_t(white);
  MakeByteCurve(p, points, curve);
}

// Returns a reference to the one shared record, which the next call overwrites. Use the result
// before translating another table, and do not call this from two threads at once.
KunekuneData& UImage::TranslateWDParam(void* points) {
  // Clears points left from an earlier, longer table.
  std::memset(&sBendingPoints, 0, sizeof sBendingPoints);
  if (!points) {
    // Two points that are both zero bend nothing: Calc_Tone_Table_Gamma refuses them because x
    // does not rise, the bending limit stays 0, and the plain gamma curve is used throughout.
    sBendingPoints.count = 2;
    return sBendingPoints;
  }
  // Word 0 is the count, word 1 is skipped, and the pairs start at word 2: point 0 is in words 2
  // and 3, point 14 in words 30 and 31.
  const uint32_t* words = static_cast<const uint32_t*>(points);
  // The table holds at most 15 points; more would run past it.
  const uint32_t count = words[0] < kMaxBendingPoints ? words[0] : kMaxBendingPoints;
  sBendingPoints.count = count;
  for (uint32_t i = 0; i < count; ++i) {
    sBendingPoints.x[i] = words[2 + 2 * i];
    sBendingPoints.y[i] = words[3 + 2 * i];
  }
  return sBendingPoints;
}

// ---- module statics ------------------------------------------------------------------------

namespace {

// These blocks are owned by the module: Initialize makes the three tables, GetSoftMaskingData the
// matrix and its key, and Terminate frees them. Nothing locks them.
unsigned char* sDegamma8 = nullptr;
unsigned short* sDegamma16 = nullptr;
unsigned short* sGamma18 = nullptr;
bool sColorSync48 = false;
SMasking* sSoftMasking = nullptr;
// Says which database record sSoftMasking was made from; the matrix counts as cached only while
// both blocks exist.
SPDBHeader* sSoftMaskingKey = nullptr;

constexpr SInt32 kColorSync16bitVersion = 0x25F;  // later versions match 16-bit samples
constexpr double kDegamma = 1 / 1.8;
// The matrix value that stands for a factor of 1.
constexpr unsigned long kMaskingUnit = 8192;

// No constructor runs on the block, so T has to be plain data.
template <class T>
T* NewBlock(unsigned long count) {
  return reinterpret_cast<T*>(kNewPtr(long(count * sizeof(T))));
}

// Takes the pointer by reference so that it can be nulled. A second Terminate then does not free
// the block again, and the tests for a cached matrix see that it is gone.
template <class T>
void FreeBlock(T*& p) {
  kDisposePtr(reinterpret_cast<char*>(p));
  p = nullptr;
}

// 16-bit samples may sit at any address.
inline uint16_t Get16(const unsigned char* p) {
  // Copying the bytes avoids reading through a misaligned uint16_t pointer and keeps the
  // processor's own byte order.
  uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}
inline void Put16(unsigned char* p, uint16_t v) { std::memcpy(p, &v, 2); }

// Compared field by field, so that any padding bytes in the record cannot make equal keys differ.
bool SameKey(const SPDBHeader& a, const SPDBHeader& b) {
  return a.kind == b.kind && a.id == b.id && a.resolution == b.resolution && a.mode == b.mode && a.flags == b.flags;
}

// The id is cut to 16 bits, so ids that differ by 65536 give the same key.
SPDBHeader MaskingKey(long id, unsigned char mode, long resolution, uint32_t flags) {
  return SPDBHeader{kPDBKindIdModeResolution, uint16_t(id), uint32_t(resolution), mode, flags};
}

// Samples of a band layout: 0 for a layout the operation does not take.
int ColourSamples(uint32_t bitsPerPixel) {
  switch (bitsPerPixel) {
    case 8: return 1;
    case 24:
    // Four bytes a pixel but three samples: the first byte holds no colour, and FirstSample steps
    // over it.
    case 32: return 3;
    default: return 0;
  }
}

// The first sample of a pixel of an 8, 24 or 32-bit band.
inline int FirstSample(uint32_t bitsPerPixel) { return bitsPerPixel == 32 ? 1 : 0; }

// Bytes a pixel for the byte-aligned layouts.
int BytesPerPixel(uint32_t bitsPerPixel) {
  switch (bitsPerPixel) {
    case 8: return 1;
    case 16: return 2;
    case 24: return 3;
    case 48: return 6;
    // 32 bits also ends up here, which is how DoRotate comes to refuse that layout.
    default: return 0;
  }
}

// The leftmost pixel is the top bit of its byte. Pixel 10 lies in byte 1, shifted right by 7 - 2 =
// 5.
inline bool GetBit(const unsigned char* row, unsigned long x) { return (row[x >> 3] >> (7 - (x & 7))) & 1; }
// Changes one bit and keeps its neighbours, so unused bits at the end of a row stay as they were
// in the buffer.
inline void SetBit(unsigned char* row, unsigned long x, bool on) {
  const unsigned char mask = static_cast<unsigned char>(0x80 >> (x & 7));
  if (on)
    row[x >> 3] = static_cast<unsigned char>(row[x >> 3] | mask);
  else
    row[x >> 3] = static_cast<unsigned char>(row[x >> 3] & ~mask);
}

}  // namespace

// Can be called again, since it frees the old tables first. If an allocation fails, the tables
// made so far remain until Terminate and the later ones stay null.
OSErr UImage::Initialize() {
  sColorSync48 = false;
  SInt32 version = 0;
  // If the query fails, 48-bit matching stays off.
  if (Gestalt(gestaltColorMatchingVersion, &version) == noErr) sColorSync48 = version > kColorSync16bitVersion;
  Terminate();

  if (!(sDegamma16 = NewBlock<unsigned short>(256))) return MemErrorOr108();
  // The 16-bit block first serves as scratch for the 8-bit table: it is filled for a range of 256,
  // copied to bytes below, then refilled for 65536. Copying after the second fill would store the
  // low bytes of 16-bit values.
  Create_GammaTable(sDegamma16, 256, 256, kDegamma);
  if (!(sDegamma8 = NewBlock<unsigned char>(256))) return MemErrorOr108();
  for (int i = 0; i < 256; ++i) sDegamma8[i] = static_cast<unsigned char>(sDegamma16[i]);
  Create_GammaTable(sDegamma16, 256, 65536, kDegamma);
  if (!(sGamma18 = NewBlock<unsigned short>(65536))) return MemErrorOr108();
  Create_GammaTable(sGamma18, 65536, 65536, 1.8);
  return noErr;
}

// Pointers handed out by the curve getters and by GetSoftMaskingData dangle after this. Dropping
// the cached matrix also makes the next request read the database again.
void UImage::Terminate() {
  FreeBlock(sDegamma8);
  FreeBlock(sDegamma16);
  FreeBlock(sGamma18);
  FreeBlock(sSoftMasking);
  FreeBlock(sSoftMaskingKey);
}

bool UImage::IsColorSync48bit() { return sColorSync48; }
// The curve getters return null until Initialize has made the tables. The module keeps ownership,
// so callers must not free them.
unsigned char* UImage::GetDefDegammaCurve8() { return sDegamma8; }
unsigned short* UImage::GetDefDegammaCurve16() { return sDegamma16; }
unsigned short* UImage::GetSoftGamma18Curve() { return sGamma18; }

// ---- offscreens and colour tables ------------------------------------------------------------

void UImage::XRGBToRawData(unsigned long width, unsigned long height, unsigned long rowBytes, unsigned char* xrgb,
                           unsigned char* raw) {
  if (!xrgb || !raw) return;
  for (unsigned long y = 0; y < height; ++y) {
    // Only the XRGB side has row padding. The raw pointer simply runs on, so raw needs width *
    // height * 3 bytes.
    const unsigned char* s = xrgb + y * rowBytes;
    // Copying from s + 1 leaves out the unused first byte.
    for (unsigned long x = 0; x < width; ++x, s += 4, raw += 3) std::memcpy(raw, s + 1, 3);
  }
}

void UImage::XRGBToRawData(PixMap** pixMap, unsigned char* raw) {
  if (!pixMap || !*pixMap) return;
  // Refers into the handle's block, so that block must not move while the rows are copied, and the
  // caller must have the pixels locked.
  const PixMap& m = **pixMap;
  // The top two bits of a PixMap's rowBytes are flags and not part of the length; left in, they
  // would throw off each row after the first.
  XRGBToRawData(unsigned(m.bounds.right - m.bounds.left), unsigned(m.bounds.bottom - m.bounds.top),
                unsigned(m.rowBytes & 0x3FFF), reinterpret_cast<unsigned char*>(m.baseAddr), raw);
}

void UImage::RawDataToXRGB(unsigned long width, unsigned long height, unsigned long rowBytes, unsigned char* raw,
                           unsigned char* xrgb) {
  if (!xrgb || !raw) return;
  for (unsigned long y = 0; y < height; ++y) {
    // Steps by rowBytes, so padding at the end of a destination row is not written.
    unsigned char* d = xrgb + y * rowBytes;
    for (unsigned long x = 0; x < width; ++x, d += 4, raw += 3) {
      d[0] = 0;
      std::memcpy(d + 1, raw, 3);
    }
  }
}

void UImage::RawDataToXRGB(unsigned char* raw, PixMap** pixMap) {
  if (!pixMap || !*pixMap) return;
  const PixMap& m = **pixMap;
  RawDataToXRGB(unsigned(m.bounds.right - m.bounds.left), unsigned(m.bounds.bottom - m.bounds.top),
                unsigned(m.rowBytes & 0x3FFF), raw, reinterpret_cast<unsigned char*>(m.baseAddr));
}

// Tries temporary memory first and falls back only on an LException. If the second attempt fails
// too, its exception goes to the caller, who otherwise owns the new world.
LGWorld* UImage::CreateOffscreen(const Rect& bounds, short depth, CTabHandle table, RGBColor* background) {
  try {
    return new LGWorld(bounds, depth, useTempMem, table, nullptr, background);
  } catch (const LException&) {
    return new LGWorld(bounds, depth, 0, table, nullptr, background);  // the application heap
  }
}

LGWorld* UImage::CreateOffscreen(const LGWorld& world) {
  Rect bounds;
  world.GetBounds(bounds);
  PixMapHandle pm = GetGWorldPixMap(world.GetMacGWorld());
  // Taking the depth and colour table of the source lets the pixels be copied without a change of
  // colours.
  LGWorld* copy = CreateOffscreen(bounds, world.GetPixelDepth(), (**pm).pmTable, nullptr);
  // The same rectangle on both sides, so nothing is scaled.
  CopyBits(GetPortBitMapForCopyBits(world.GetMacGWorld()), GetPortBitMapForCopyBits(copy->GetMacGWorld()), &bounds,
           &bounds, srcCopy, nullptr);
  return copy;
}

// The caller must replace its pointer with the result, as the old world may have been deleted. The
// pixels are not carried over to a new world, and an unchanged world comes back without being
// filled with the background again.
LGWorld* UImage::UpdateOffscreen(LGWorld* world, const Rect& bounds, RGBColor* background) {
  if (world) {
    Rect old;
    world->GetBounds(old);
    // Position counts as well as size: bounds of the same size moved by one pixel get a new world.
    if (old.top == bounds.top && old.left == bounds.left && old.bottom == bounds.bottom && old.right == bounds.right)
      return world;
  }
  // Made before the old one goes, so a failure leaves the caller's world as it was.
  LGWorld* fresh = CreateOffscreen(bounds, 32, nullptr, background);
  delete world;
  return fresh;
}

// Makes a grey ramp of 2 or 256 entries that the caller has to dispose of. Null means another
// depth or no memory.
CTabHandle UImage::CreateCTabHandle(short depth, short mode) {
  if (depth != 1 && depth != 8) return nullptr;
  const int entries = 1 << depth;
  // ColorTable already contains the first ColorSpec, hence entries - 1 more.
  Handle h = NewHandleClear(Size(sizeof(ColorTable) + sizeof(ColorSpec) * (entries - 1)));
  if (!h) return nullptr;
  CTabHandle table = reinterpret_cast<CTabHandle>(h);
  ColorTable& t = **table;
  // A fresh seed tells the Color Manager that this 8-bit table differs from those it has seen.
  t.ctSeed = depth == 1 ? 1 : GetCTSeed();
  t.ctFlags = SInt16(0x8000);
  // ctSize holds the index of the last entry, not the count.
  t.ctSize = SInt16(entries - 1);
  for (int i = 0; i < entries; ++i) {
    // Mode 1 puts white at index 0.
    const int level = depth == 1 ? (i == (mode == 1 ? 0 : 1) ? 255 : 0) : (mode == 1 ? 255 - i : i);
    // Spreads a byte over 16 bits exactly: 255 * 257 = 65535, full white.
    const UInt16 v = UInt16(level * 257);
    t.ctTable[i].value = SInt16(i);
    t.ctTable[i].rgb = {v, v, v};
  }
  return table;
}

// ---- colour masking -------------------------------------------------------------------------

unsigned short* UImage::GetDownloadMaskingData(long id, unsigned char mode, long resolution, unsigned char sixteenBit,
                                               unsigned short* table) {
  // The table is returned whether or not a record was found, and without one it keeps its
  // contents. A caller can therefore put in a default first, but cannot learn from the result
  // which one it got.
  CParamDB* db = CParamDB::GetDB();
  if (!db || !table) return table;
  const SPDBHeader key = MaskingKey(id, mode, resolution, sixteenBit ? kPDBDownloadMasking16 : kPDBDownloadMasking8);
  if (const void* words = db->GetData(key)) std::memcpy(table, words, sizeof(MaskingTable));
  return table;
}

// Keeps one matrix, the last one asked for. The result is shared: a call with another key
// overwrites it in place, so it must be neither freed nor held across such a call.
SMasking* UImage::GetSoftMaskingData(long id, unsigned char mode, long resolution, unsigned char sixteenBit) {
  const SPDBHeader key = MaskingKey(id, mode, resolution, sixteenBit ? kPDBSoftMasking16 : kPDBSoftMasking8);
  if (sSoftMasking && sSoftMaskingKey && SameKey(key, *sSoftMaskingKey)) return sSoftMasking;
  CParamDB* db = CParamDB::GetDB();
  if (!db) return nullptr;
  const void* record = db->GetData(key);
  if (!record) return nullptr;
  // The record is copied out first, so its address need not be aligned for 16-bit reads.
  int16_t words[kPDBMaskingWords];
  std::memcpy(words, record, sizeof words);
  // The last word is the common divisor of the 27 matrix words.
  const int32_t divisor = words[kPDBMaskingWords - 1];
  if (divisor == 0) return nullptr;  // no matrix can come of it
  if (!sSoftMasking) sSoftMasking = NewBlock<SMasking>(1);
  if (!sSoftMaskingKey) sSoftMaskingKey = NewBlock<SPDBHeader>(1);
  // If only one block could be made it is kept, and a later call tries again for the other.
  if (!sSoftMasking || !sSoftMaskingKey) return nullptr;
  sSoftMasking->termCount = 9;
  // Brings the words to units of 1/8192, truncated toward zero: 1500 with divisor 1000 gives
  // 12288, a factor of 1.5. The product is at most 32768 * 8192 = 2^28 in size, so it fits 32
  // bits.
  for (int c = 0; c < 3; ++c)
    for (int k = 0; k < 9; ++k) sSoftMasking->coefficient[c][k] = int32_t(words[9 * c + k]) * 8192 / divisor;
  *sSoftMaskingKey = key;
  return sSoftMasking;
}

unsigned short* UImage::MakeLinearMasking(unsigned short* table) {
  if (!table) return table;
  std::memset(table, 0, sizeof(MaskingTable));
  // The diagonal of three rows of nine, at 9 * c + c: each output takes its own colour with factor
  // 1 and nothing else.
  table[0] = table[10] = table[20] = static_cast<unsigned short>(kMaskingUnit);
  return table;
}

// Works in place on the colour samples. A layout other than 24, 32 or 48 bits is left as it is,
// without an error.
void UImage::DoMaskingImage(SImageParam* band, const SMasking* masking) {
  if (!band || !band->data || !masking) return;
  const uint32_t bpp = band->bitsPerPixel;
  if (bpp != 24 && bpp != 32 && bpp != 48) return;
  const int step = int(bpp / 8), first = FirstSample(bpp);
  // Converted once for the whole band, because the kernels form their sums in doubles.
  double coefficient[3][9];
  for (int c = 0; c < 3; ++c)
    for (int k = 0; k < 9; ++k) coefficient[c][k] = masking->coefficient[c][k];
  // Any count other than 3 selects the nine-term sum.
  const bool nine = masking->termCount != 3;
  const MaskingRowKernels& rows = MaskingRows();
  for (uint32_t y = 0; y < band->height; ++y) {
    // Widened before multiplying, since the offset in a large band can pass 32 bits.
    unsigned char* p = band->data + size_t(y) * band->rowBytes + first;
    (bpp == 48 ? rows.row16 : rows.row8)(p, band->width, step, coefficient, nine);
  }
}

// ---- gamma, tone tables and bit depth ---------------------------------------------------------

unsigned char* UImage::DoApplyGammaAnd8bitTo16bit(SImageParam* band, const unsigned short* red,
                                                  const unsigned short* green, const unsigned short* blue,
                                                  unsigned char* output) {
  // Null is returned for a missing table, an unsuitable layout or a failed allocation. A buffer
  // made here belongs to the caller.
  if (!band || !band->data || !red || !green || !blue) return nullptr;
  const int samples = ColourSamples(band->bitsPerPixel);
  if (!samples) return nullptr;
  // Output rows are packed and wider than the source's, 6 bytes for a 24 or 32-bit pixel, so
  // output must not overlap the band.
  const size_t outRowBytes = size_t(band->width) * 2 * samples;
  if (!output && !(output = reinterpret_cast<unsigned char*>(kNewPtr(long((band->height + 4) * outRowBytes)))))
    return nullptr;
  const unsigned short* tables[3] = {red, green, blue};
  const int step = int(band->bitsPerPixel / 8), first = FirstSample(band->bitsPerPixel);
  for (uint32_t y = 0; y < band->height; ++y) {
    const unsigned char* s = band->data + size_t(y) * band->rowBytes + first;
    unsigned char* d = output + y * outRowBytes;
    for (uint32_t x = 0; x < band->width; ++x, s += step) {
      if (samples == 1) {
        // Grey takes the green table, as in the other table functions here.
        Put16(d, green[s[0]]);
        d += 2;
        continue;
      }
      for (int c = 0; c < 3; ++c, d += 2) Put16(d, tables[c][s[c]]);
    }
  }
  return output;
}

void UImage::DoApplyGammaRGB48(SImageParam* band, const unsigned short* red, const unsigned short* green,
                               const unsigned short* blue) {
  // A sample is used directly as the index, so each table needs 65536 entries.
  if (!band || !band->data || band->bitsPerPixel != 48 || !red || !green || !blue) return;
  const unsigned short* tables[3] = {red, green, blue};
  for (uint32_t y = 0; y < band->height; ++y) {
    unsigned char* p = band->data + size_t(y) * band->rowBytes;
    for (uint32_t x = 0; x < band->width; ++x)
      for (int c = 0; c < 3; ++c, p += 2) Put16(p, tables[c][Get16(p)]);
  }
}

// Without a new buffer the result lies packed over the band's own data. The band record is not
// updated, so the caller has to set the new depth and row length.
unsigned char* UImage::Do16bitTo8bit(SImageParam* band, bool newBuffer) {
  if (!band || !band->data) return nullptr;
  const int samples = band->bitsPerPixel == 16 ? 1 : band->bitsPerPixel == 48 ? 3 : 0;
  if (!samples) return nullptr;
  const size_t outRowBytes = size_t(band->width) * samples;
  // A failed allocation is passed on as null, and Do16bitTo8bitInto returns null for it.
  unsigned char* out = newBuffer ? reinterpret_cast<unsigned char*>(kNewPtr(long((band->height + 4) * outRowBytes)))
                                 : band->data;
  return Do16bitTo8bitInto(band, out);
}

unsigned char* UImage::Do16bitTo8bitInto(const SImageParam* band, unsigned char* out) {
  if (!band || !band->data || !out) return nullptr;
  const int samples = band->bitsPerPixel == 16 ? 1 : band->bitsPerPixel == 48 ? 3 : 0;
  if (!samples) return nullptr;
  const size_t outRowBytes = size_t(band->width) * samples;
  for (uint32_t y = 0; y < band->height; ++y) {
    const unsigned char* s = band->data + size_t(y) * band->rowBytes;
    unsigned char* d = out + y * outRowBytes;
    // Keeps the high byte without rounding, so 0x12FF becomes 0x12. That undoes Do8bitTo16bit
    // exactly, because v * 257 has v in both bytes.
    for (size_t i = 0; i < outRowBytes; ++i, s += 2) d[i] = static_cast<unsigned char>(Get16(s) >> 8);
  }
  return out;
}

unsigned char* UImage::Do8bitTo16bit(SImageParam* band, unsigned char* output) {
  if (!band || !band->data) return nullptr;
  const int samples = ColourSamples(band->bitsPerPixel);
  if (!samples) return nullptr;
  // As the rows grow, output must not be the band's own memory.
  const size_t outRowBytes = size_t(band->width) * 2 * samples;
  if (!output && !(output = reinterpret_cast<unsigned char*>(kNewPtr(long((band->height + 4) * outRowBytes)))))
    return nullptr;
  const int step = int(band->bitsPerPixel / 8), first = FirstSample(band->bitsPerPixel);
  for (uint32_t y = 0; y < band->height; ++y) {
    const unsigned char* s = band->data + size_t(y) * band->rowBytes + first;
    unsigned char* d = output + y * outRowBytes;
    // The factor 257 takes 0 to 0 and 255 to 65535; a plain shift by 8 would leave white at 65280.
    for (uint32_t x = 0; x < band->width; ++x, s += step)
      for (int c = 0; c < samples; ++c, d += 2) Put16(d, uint16_t(s[c] * 257));
  }
  return output;
}

void UImage::DoApply8bitUserGamma(SImageParam* band, const unsigned char* red, const unsigned char* green,
                                  const unsigned char* blue, unsigned char* output) {
  if (!band || !band->data || !red || !green || !blue) return;
  const int samples = ColourSamples(band->bitsPerPixel);
  if (!samples) return;
  // A separate output has the layout and row length of the band. In 32-bit pixels the first byte
  // is not written there, nor is row padding.
  unsigned char* out = output ? output : band->data;
  const unsigned char* tables[3] = {red, green, blue};
  const int step = int(band->bitsPerPixel / 8), first = FirstSample(band->bitsPerPixel);
  for (uint32_t y = 0; y < band->height; ++y) {
    const unsigned char* s = band->data + size_t(y) * band->rowBytes + first;
    unsigned char* d = out + size_t(y) * band->rowBytes + first;
    for (uint32_t x = 0; x < band->width; ++x, s += step, d += step) {
      if (samples == 1) {
        d[0] = green[s[0]];
        continue;
      }
      for (int c = 0; c < 3; ++c) d[c] = tables[c][s[c]];
    }
  }
}

void UImage::DoApply16bitUserGamma(SImageParam* band, const unsigned short* red, const unsigned short* green,
                                   const unsigned short* blue) {
  if (!band || !band->data || !red || !green || !blue) return;
  if (band->bitsPerPixel == 48) {
    DoApplyGammaRGB48(band, red, green, blue);
    return;
  }
  if (band->bitsPerPixel != 16) return;
  // What remains is 16-bit grey, which uses the green table only.
  for (uint32_t y = 0; y < band->height; ++y) {
    unsigned char* p = band->data + size_t(y) * band->rowBytes;
    for (uint32_t x = 0; x < band->width; ++x, p += 2) Put16(p, green[Get16(p)]);
  }
}

void UImage::DoApply16bitUserGamma(SImageParam* band, const unsigned short* red, const unsigned short* green,
                                   const unsigned short* blue, const unsigned short* red2,
                                   const unsigned short* green2, const unsigned short* blue2) {
  // The second set of tables is applied first and its result indexes the first set, so swapping
  // the sets changes the outcome.
  if (!band || !band->data || !red || !green || !blue || !red2 || !green2 || !blue2) return;
  const uint32_t bpp = band->bitsPerPixel;
  if (bpp != 16 && bpp != 48 && bpp != kGray48Layout) return;
  const unsigned short* first[3] = {red, green, blue};
  const unsigned short* second[3] = {red2, green2, blue2};
  for (uint32_t y = 0; y < band->height; ++y) {
    unsigned char* p = band->data + size_t(y) * band->rowBytes;
    for (uint32_t x = 0; x < band->width; ++x) {
      if (bpp == 16) {
        Put16(p, green[green2[Get16(p)]]);
        p += 2;
      } else if (bpp == 48) {
        for (int c = 0; c < 3; ++c, p += 2) Put16(p, first[c][second[c][Get16(p)]]);
      } else {
        // This layout has six bytes a pixel, but only the first sample is read; its result goes to
        // all three.
        const uint16_t v = green[green2[Get16(p)]];
        for (int c = 0; c < 3; ++c, p += 2) Put16(p, v);
      }
    }
  }
}

// ---- grey, black and white, negative, mirror and turns ------------------------------------------

void UImage::DoColorToGray(const SImageParam& source, const SImageParam& destination, bool greenOnly) {
  if (!source.data || !destination.data) return;
  const bool wideSource = source.bitsPerPixel == 48;
  if (source.bitsPerPixel != 24 && !wideSource) return;
  const uint32_t dbpp = destination.bitsPerPixel;
  if (dbpp != 8 && dbpp != 16 && dbpp != 24 && dbpp != 48) return;
  // The size comes from the destination, so the source must have at least as many rows and
  // columns.
  for (uint32_t y = 0; y < destination.height; ++y) {
    const unsigned char* s = source.data + size_t(y) * source.rowBytes;
    unsigned char* d = destination.data + size_t(y) * destination.rowBytes;
    for (uint32_t x = 0; x < destination.width; ++x) {
      const uint32_t R = wideSource ? Get16(s) : s[0], G = wideSource ? Get16(s + 2) : s[1],
                     B = wideSource ? Get16(s + 4) : s[2];
      s += wideSource ? 6 : 3;
      // The weights 3, 6 and 1 add up to 10, so white stays white: 100, 200, 50 gives 1550 / 10 =
      // 155. With 16-bit samples the sum is at most 655350, well within 32 bits.
      const uint32_t value = greenOnly ? G : (3 * R + 6 * G + B) / 10;
      const unsigned char v8 = static_cast<unsigned char>(wideSource ? value >> 8 : value);
      const uint16_t v16 = uint16_t(wideSource ? value : value * 257);
      switch (dbpp) {
        case 8: *d++ = v8; break;
        case 16: Put16(d, v16), d += 2; break;
        case 24: d[0] = d[1] = d[2] = v8, d += 3; break;
        default:
          for (int c = 0; c < 3; ++c, d += 2) Put16(d, v16);
      }
    }
  }
}

void UImage::ChangeGammaOfThreshold(unsigned long& threshold, double gamma) {
  // Written this way round so that a NaN is refused as well as zero and negative values.
  if (!(gamma > 0)) return;
  // Moves the threshold as the gamma would move a sample: 128 with gamma 1.8 gives 173.9, cut to
  // 173.
  const double t = 255.0 * std::pow(double(threshold) / 255.0, 1.0 / gamma);
  threshold = t >= 255.0 ? 255 : static_cast<unsigned long>(t);
}

void UImage::DoConvertToBW(const SImageParam& source, SImageParam& destination, unsigned long threshold,
                           ESFConvertBW mode, unsigned char) {
  const uint32_t sbpp = source.bitsPerPixel, dbpp = destination.bitsPerPixel;
  if ((dbpp != 1 && dbpp != 8) || sbpp == 1 || mode == kSFConvertBWNone) return;
  if (sbpp != 8 && sbpp != 16 && sbpp != 24 && sbpp != 48) return;
  if (!source.data || !destination.data) return;

  unsigned long t = threshold;
  // Two straight pieces in integer arithmetic raise the threshold in the middle and keep its ends:
  // 0 stays 0, 127 becomes 140, 128 becomes 142 and 255 stays 255.
  if (mode == kSFConvertBWCurve)
    t = t > 127 ? t * 113 / 127 + 29 : t * 142 / 128;
  else if (mode == kSFConvertBWGamma)
    ChangeGammaOfThreshold(t, 1.8);
  // The row length is set here for packed rows, 2 bytes for 10 one-bit pixels, whatever the caller
  // had put in. A refused call returns earlier and leaves it alone.
  destination.rowBytes = dbpp == 8 ? destination.width : (destination.width + 7) / 8;

  const int step = BytesPerPixel(sbpp);
  for (uint32_t y = 0; y < destination.height; ++y) {
    const unsigned char* s = source.data + size_t(y) * source.rowBytes;
    unsigned char* d = destination.data + size_t(y) * destination.rowBytes;
    unsigned char bits = 0;
    for (uint32_t x = 0; x < destination.width; ++x, s += step) {
      unsigned long sample;
      // Colour is judged by its green sample alone, and 16-bit samples by their high byte, so the
      // threshold is in 0..255 for each layout.
      switch (sbpp) {
        case 24: sample = s[1]; break;
        case 48: sample = Get16(s + 2) >> 8; break;
        case 16: sample = Get16(s) >> 8; break;
        default: sample = s[0];
      }
      // A sample equal to the threshold is white, so a threshold of 0 makes the whole image white.
      const bool white = sample >= t;
      if (dbpp == 8) {
        d[x] = white ? 255 : 0;
        continue;
      }
      // In one-bit output a set bit is black, the reverse of the 8-bit case where white is 255.
      if (!white) bits = static_cast<unsigned char>(bits | (0x80 >> (x & 7)));
      // A byte is written once its eight source pixels have been read.
      if ((x & 7) == 7 || x + 1 == destination.width) {
        // In a last byte that is not full, the remaining bits are 0, which is white.
        d[x >> 3] = bits;
        bits = 0;
      }
    }
  }
}

void UImage::DoNegaPosi(SImageParam* band) {
  if (!band || !band->data) return;
  size_t bytes;
  switch (band->bitsPerPixel) {
    // One-bit rows are inverted over their full length, padding included; the other layouts stop
    // at the last pixel.
    case 1: bytes = band->rowBytes; break;
    case 8:
    case 16:
    case 24:
    case 48: bytes = size_t(band->width) * (band->bitsPerPixel / 8); break;
    default: return;
  }
  for (uint32_t y = 0; y < band->height; ++y) {
    unsigned char* p = band->data + size_t(y) * band->rowBytes;
    // Inverting byte by byte suits 16-bit samples of either byte order: 0x1234 becomes 0xEDCB,
    // which is 65535 - 0x1234.
    for (size_t i = 0; i < bytes; ++i) p[i] = static_cast<unsigned char>(~p[i]);
  }
}

void UImage::DoInversion(SImageParam* band) {
  if (!band || !band->data || band->width < 2) return;
  const uint32_t bpp = band->bitsPerPixel, w = band->width;
  // Pixels are found from the width, so rows with padding mirror correctly too.
  if (bpp == 1) {
    for (uint32_t y = 0; y < band->height; ++y) {
      unsigned char* row = band->data + size_t(y) * band->rowBytes;
      // Stops at half the width. A second half would swap the pixels back, and the middle pixel of
      // an odd row stays where it is.
      for (uint32_t i = 0; i < w / 2; ++i) {
        // Both bits are read before either is set, as the two may share a byte.
        const bool a = GetBit(row, i), b = GetBit(row, w - 1 - i);
        SetBit(row, i, b);
        SetBit(row, w - 1 - i, a);
      }
    }
    return;
  }
  // The limit of 48 bits keeps a pixel within the six bytes of tmp.
  if (bpp % 8 != 0 || bpp > 48) return;
  const size_t n = bpp / 8;
  unsigned char tmp[6];
  for (uint32_t y = 0; y < band->height; ++y) {
    unsigned char* row = band->data + size_t(y) * band->rowBytes;
    for (uint32_t i = 0; i < w / 2; ++i) {
      unsigned char* a = row + i * n;
      unsigned char* b = row + (w - 1 - i) * n;
      std::memcpy(tmp, a, n);
      std::memcpy(a, b, n);
      std::memcpy(b, tmp, n);
    }
  }
}

// Direction 1 is a quarter turn clockwise, 2 a half turn and 3 a quarter turn anticlockwise.
// Output must be a separate buffer, because pixels are read from places that would already be
// overwritten.
void UImage::DoRotate(SImageParam* band, unsigned char direction, unsigned char* output) {
  if (!band || !band->data || !output) return;
  if (band->bitsPerPixel == 1) {
    DoRotateBW(band, direction, output);
    return;
  }
  const size_t n = size_t(BytesPerPixel(band->bitsPerPixel));
  if (!n || direction < 1 || direction > 3) return;
  const uint32_t W = band->width, H = band->height;
  const size_t srb = band->rowBytes;
  auto src = [&](uint32_t x, uint32_t y) { return band->data + y * srb + x * n; };
  // A half turn keeps the size and row length of the band, so output needs height * rowBytes
  // bytes.
  if (direction == 2) {
    for (uint32_t r = 0; r < H; ++r)
      for (uint32_t c = 0; c < W; ++c) std::memcpy(output + r * srb + c * n, src(W - 1 - c, H - 1 - r), n);
    return;
  }
  // After a quarter turn there are W packed rows of H pixels. For a band 3 wide and 2 high,
  // direction 1 fills the first output row from column 0, bottom pixel first.
  const size_t orb = size_t(H) * n;
  for (uint32_t r = 0; r < W; ++r)
    for (uint32_t c = 0; c < H; ++c)
      std::memcpy(output + r * orb + c * n, direction == 1 ? src(r, H - 1 - c) : src(W - 1 - r, c), n);
}

void UImage::DoRotateBW(SImageParam* band, unsigned char direction, unsigned char* output) {
  // Checked again here because this can also be called directly.
  if (!band || !band->data || !output || band->bitsPerPixel != 1 || direction < 1 || direction > 3) return;
  const uint32_t W = band->width, H = band->height;
  const size_t srb = band->rowBytes;
  auto bit = [&](uint32_t x, uint32_t y) { return GetBit(band->data + y * srb, x); };
  if (direction == 2) {
    for (uint32_t r = 0; r < H; ++r)
      for (uint32_t c = 0; c < W; ++c) SetBit(output + r * srb, c, bit(W - 1 - c, H - 1 - r));
    return;
  }
  // Quarter turns give rows rounded up to whole bytes, so a height of 10 takes 2 bytes. Spare bits
  // keep what the buffer held; clear it beforehand if they matter.
  const size_t orb = (size_t(H) + 7) / 8;
  for (uint32_t r = 0; r < W; ++r)
    for (uint32_t c = 0; c < H; ++c)
      SetBit(output + r * orb, c, direction == 1 ? bit(r, H - 1 - c) : bit(W - 1 - r, c));
}

long UImage::DoScale75DPI(unsigned long resolution, const SImageParam& source, unsigned long* newResolution,
                          SImageParam* destination) {
  constexpr unsigned long kPreviewDPI = 75;
  if (!destination || !newResolution || !source.data) return kZoomErrParam;
  // At 75 dpi nothing is copied: the destination shares the source's data. Otherwise it gets a new
  // block that the caller must free, so compare the data pointers before disposing of either.
  if (resolution == kPreviewDPI) {
    *destination = source;
    *newResolution = kPreviewDPI;
    return 0;
  }
  if (resolution == 0) return kZoomErrParam;
  const uint32_t bpp = BytesPerPixel(source.bitsPerPixel) ? source.bitsPerPixel : 24;
  // Rounded down: 1001 pixels at 300 dpi become 250.
  const unsigned long dw = source.width * kPreviewDPI / resolution, dh = source.height * kPreviewDPI / resolution;
  kZoomInfo* zoom = nullptr;
  if (long err = kImg_ZoomOpen(&zoom, long(dw), long(dh), long(source.width), long(source.height), long(bpp)))
    return err;
  const size_t rowBytes = dw * (bpp / 8);
  unsigned char* buffer = reinterpret_cast<unsigned char*>(kNewPtr(long(rowBytes * dh)));
  if (!buffer) {
    kImg_ZoomClose(&zoom);
    return memFullErr;
  }
  long err = 0;
  unsigned long rowsOut = 0;
  for (uint32_t y = 0; y < source.height && !err; ++y) {
    // One source row may complete no output row or several, so finished rows are drained after
    // each one sent. The test of rowsOut against dh keeps the reads inside the buffer.
    long ready = 0;
    err = kImg_ZoomSend(zoom, source.data + size_t(y) * source.rowBytes, &ready);
    while (!err && ready > 0 && rowsOut < dh) err = kImg_ZoomRead(zoom, buffer + rowsOut++ * rowBytes, &ready);
  }
  // Closed before the error is examined, so both outcomes release it.
  kImg_ZoomClose(&zoom);
  if (err) {
    // On failure the buffer goes and neither the destination nor the new resolution has been
    // touched.
    kDisposePtr(reinterpret_cast<char*>(buffer));
    return err;
  }
  *destination = SImageParam{bpp, uint32_t(dw), uint32_t(dh), uint32_t(rowBytes), buffer};
  *newResolution = kPreviewDPI;
  return 0;
}

// ---- free helpers -------------------------------------------------------------------------------

void CopyPixel_(unsigned char* destination, const unsigned char* source, unsigned char samples) {
  if (!destination || !source) return;
  // The destination is a four-byte XRGB pixel, with its unused first byte cleared.
  destination[0] = 0;
  int i = 0;
  for (; i < samples && i < 3; ++i) destination[1 + i] = source[i];
  // Missing samples are filled from the first, so a single grey sample becomes R = G = B.
  for (; i < 3; ++i) destination[1 + i] = source[0];
}

namespace {

// Two overloads let GetContrastBounds treat both kinds of rectangle alike; each converts in
// doubles and leaves the fitting to T to Cast.
double Edge(double v, long from, long to) { return ConvertRes_<double>(v, double(from), double(to)); }
double Edge(unsigned long v, long from, long to) { return ConvertRes_<double>(double(v), double(from), double(to)); }

// Declared without a body, so only the two types specialised below can be used.
template <class T>
T Cast(double v);
template <>
double Cast<double>(double v) {
  return v;
}
template <>
unsigned long Cast<unsigned long>(double v) {
  // Negative values and NaN become 0, since converting them to an unsigned type is undefined.
  if (!(v > 0)) return 0;
  // Held to the 32-bit maximum even where unsigned long is wider, so the result is the same on
  // either.
  return v >= 4294967295.0 ? 4294967295ul : static_cast<unsigned long>(v);
}

}  // namespace

template <class T>
void GetContrastBounds(long fromX, long fromY, const TRect<T>& source, long toX, long toY, TRect<T>& result) {
  // The four edges are worked out before result is set, so result may be the source itself. Left
  // and right use the X resolutions, top and bottom the Y ones.
  const T left = Cast<T>(Edge(source.left, fromX, toX)), right = Cast<T>(Edge(source.right, fromX, toX));
  const T top = Cast<T>(Edge(source.top, fromY, toY)), bottom = Cast<T>(Edge(source.bottom, fromY, toY));
  result.SetRect(left, top, right, bottom);
}

// The template's body exists only in this file, so other files link to these two instances.
// Another type needs its own line here and its own Cast.
template void GetContrastBounds<double>(long, long, const TRect<double>&, long, long, TRect<double>&);
template void GetContrastBounds<unsigned long>(long, long, const TRect<unsigned long>&, long, long,
                                               TRect<unsigned long>&);
