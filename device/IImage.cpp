/*
 * Programs the controller for an image and moves its data: pixel format and scan window go into
 * registers, shading and gamma tables into scanner memory or SRAM, and image lines come back.
 * Words travel little-endian, and memory reads bring kMemoryLeadingBytes ahead of the data, which
 * has to be skipped. Shading sources are handed over first by SetShaddingBuffPtr and read later,
 * when a channel is written. SetWordPerLine must run before CreateLineBuffer, which sizes its
 * buffer from that line length. The backup methods return 0 for success where the other transfers
 * return 1.
 */
#include "IImage.h"

#include <cstring>
#include <utility>
#include <vector>

#include "DriverRecords.h"
#include "PlugInUtilities.h"
#include "UByteOrder.h"

SInt32 ShadingPixelShift = 4;
// Up to 20 characters and a terminating zero. It heads the backup record, so a record written
// under another name is refused with status 101.
char bModelName[21] = "";

namespace {

constexpr UInt8 kRegScanControl = 0x01;
constexpr UInt8 kShadingEnable = 0x20;
constexpr UInt8 kRegResolution = 0x05;
constexpr UInt8 kGammaEnable = 0x08;
constexpr UInt8 kRegGammaControl = 0x08;
// The neutral shading gain; ShadingUnity picks the doubled one when bit 3 of register 06h is set.
constexpr UInt16 kUnity = 0x2000;
constexpr UInt16 kDoubledUnity = 0x4000;

float BytesPerPixelOf(SInt32 depth) {
  switch (depth) {
    case 1: return 0.125f;
    case 8:
    case 9:
    case 10: return 1.0f;
    case 16: return 2.0f;
    case 24: return 3.0f;
    case 48: return 6.0f;
    // An unknown depth has no size, so lengths computed from it come out as 0.
    default: return 0.0f;
  }
}

std::vector<UInt8> WordBytes(const UInt16* words, UInt32 n) {
  std::vector<UInt8> bytes(size_t(n) * 2);
  for (UInt32 i = 0; i < n; ++i) UByteOrder::PutU16LE(&bytes[size_t(i) * 2], words[i]);
  return bytes;
}

}  // namespace

extern UInt8 api_GmmDecFlag, api_GmmZR, api_GmmZG, api_GmmZB, api_GmmFFR, api_GmmFFG, api_GmmFFB;

// Depth and bytes per pixel start as a matching pair, 24 bits and 3 bytes. With mBytesLeft at 0,
// ReadImageLine refuses to read until a length has been set.
IImage::IImage()
    : mStaggered(0),
      mLineDifference(0),
      mColorDepth(24),
      mDummyPixels(0),
      mLineBuffer(nullptr),
      mBytesPerPixel(3.0f),
      mMaxWidth(0),
      mMaxLength(0),
      mBeginPixelOffset(0),
      mBytesPerLine(0),
      mBytesLeft(0) {}

IImage::~IImage() { HeapFreeMemory(reinterpret_cast<void**>(&mLineBuffer), 0); }

// An unlisted depth rewrites both registers with their cached values, leaves the depth as it was
// and still returns 1.
int IImage::SetColorDepth(SInt32 depth) {
  UInt8 r06 = CachedRegister(0x06), r04 = CachedRegister(0x04);
  float bpp = BytesPerPixelOf(depth);
  bool known = depth == 1 || depth == 8 || depth == 9 || depth == 10 || depth == 16 || depth == 24 || depth == 48;
  if (known) {
    // Clears the top three bits only; bit 3, which ShadingUnity reads, must survive a change of
    // depth.
    r06 = UInt8(r06 & 0x1F);
    // In register 04h bit 3 marks one channel, bit 6 16-bit samples and bit 7 line art. From FFh,
    // depth 16 gives 33h | 48h = 7Bh; depth 24 sets none of the three.
    switch (depth) {
      case 1: r04 = UInt8((r04 & 0x73) | 0x88); break;
      case 16: r04 = UInt8((r04 & 0x33) | 0x48); break;
      case 24: r04 = UInt8(r04 & 0x33); break;
      case 48: r04 = UInt8((r04 & 0x73) | 0x40); break;
      default: r04 = UInt8((r04 & 0x33) | 0x08); break;
    }
  }
  if (!WriteRegister(0x06, r06) || !WriteRegister(0x04, r04)) return 0;
  // The members follow only after both registers took their values, so a failed call keeps the old
  // depth and pixel size together.
  if (known) {
    mColorDepth = UInt8(depth);
    mBytesPerPixel = bpp;
  }
  return 1;
}

UInt32 IImage::CalcImageRawDataLen(UInt32 pixels, SInt32 depth) const {
  // The product is taken in double because a float would lose the low digits of large pixel
  // counts. The fraction is dropped: 1001 pixels of line art give 125 bytes.
  return UInt32(double(pixels) * BytesPerPixelOf(depth));
}

// n is in bytes, but for line art the register takes pixels: 638 bytes are written as 5104.
int IImage::SetWordPerLine(UInt32 n, UInt8 depth) {
  mBytesPerLine = n;
  return WriteTriRegister(0x35, depth == 1 ? n * 8 : n);
}

int IImage::GetAvailableDataLen(UInt32* bytes) { return ReadTriRegister(0x42, bytes); }

int IImage::SetScanMargin(UInt16 start, UInt16 end) {
  // Margins count from the first real pixel, and the controller's positions from 1 with the dummy
  // pixels ahead. With 48 dummy pixels, 0 to 5100 becomes 49 to 5149.
  if (!WriteTwiRegister(0x30, UInt16(mDummyPixels + start + 1))) return 0;
  return WriteTwiRegister(0x32, UInt16(mDummyPixels + end + 1));
}

int IImage::SetScanLength(UInt32 lines) { return WriteTriRegister(0x25, lines); }

int IImage::SetScanResolution(UInt16 dpi) { return WriteTwiRegister(0x2C, dpi); }

SInt32 IImage::GetLineDifference(SInt32 yResolution) const {
  if (mColorDepth != 24 || mLineDifference == 0 || yResolution <= 0) return 0;
  // mLineDifference is in lines at the optical resolution. At 1200 dpi optical and 300 dpi
  // vertical the ratio is 4, so 24 lines become 6; above the optical resolution the ratio is 0 and
  // so is the result.
  SInt32 ratio = mOpticalResolution / yResolution;
  return ratio > 0 ? mLineDifference / ratio : 0;
}

int IImage::EnableShading(SInt32 on) { return WriteRegisterBit(kRegScanControl, kShadingEnable, on != 0); }

int IImage::EnableGamma(SInt32 on) { return WriteRegisterBit(kRegResolution, kGammaEnable, on != 0); }

int IImage::GammaOpe(SInt32 on) {
  if (!on) return WriteRegister(kRegGammaControl, 0);
  // Each flag must be 0 or 1 to stay in its own bit. A decreasing curve set with all three Z flags
  // and no FF flag gives 64 + 4 + 2 + 1 = 71. Convert the curves first, since this reads the flags
  // they leave.
  UInt8 v = UInt8(api_GmmDecFlag * 64 + api_GmmFFR * 32 + api_GmmFFG * 16 + api_GmmFFB * 8 + api_GmmZR * 4 +
                  api_GmmZG * 2 + api_GmmZB);
  return WriteRegister(kRegGammaControl, v);
}

UInt16 IImage::ShadingUnity() const { return CachedRegister(0x06) & 0x08 ? kDoubledUnity : kUnity; }

// Only the pointers are kept, so the arrays must stay valid until the last channel is written. The
// first count serves all three channels, and the one dark array is shared by them and must be as
// long.
int IImage::SetShaddingBuffPtr(const UInt16* whiteRed, UInt32 count, const UInt16* whiteGreen, UInt32,
                               const UInt16* whiteBlue, UInt32, const UInt16* dark, UInt32 count4) {
  mWhiteSource[0] = whiteRed;
  mWhiteSource[1] = whiteGreen;
  mWhiteSource[2] = whiteBlue;
  mDarkSource = dark;
  for (UInt32& c : mShadingCount) c = count;
  mShadingCount4 = count4;
  return 1;
}

// P = count + dummy entries of {dark, gain}, neutral where no source pixel falls: the sources
// land ShadingPixelShift entries in (or start that many pixels late when it is negative).
int IImage::WriteShading(UInt8 channel, ShadingPart part) {
  if (channel < 1 || channel > 3) return 0;
  int c = channel - 1;
  const UInt16* white = mWhiteSource[c];
  // Only the sources of the requested part are needed.
  if ((part != ShadingPart::Dark && !white) || (part != ShadingPart::Gain && !mDarkSource)) return 0;
  UInt32 entries = mShadingCount[c] + mDummyPixels;
  UInt16 unity = ShadingUnity();
  std::vector<UInt8> bytes(size_t(entries) * 4);
  for (UInt32 i = 0; i < entries; ++i) {
    UByteOrder::PutU16LE(&bytes[size_t(i) * 4], 0);
    UByteOrder::PutU16LE(&bytes[size_t(i) * 4 + 2], unity);
  }
  SInt32 shift = ShadingPixelShift;
  // With 5100 pixels, 48 dummy entries and a shift of 4, pixel 0 lands in entry 4 and pixel 5099
  // in entry 5103. With a shift of -4, pixel 4 lands in entry 0 and the last pixel in entry 5095.
  UInt32 first = shift >= 0 ? UInt32(shift) : 0;
  UInt32 source = shift >= 0 ? 0 : UInt32(-shift);
  UInt32 last = shift >= 0 ? entries : (entries > source ? entries - source : 0);
  // The sources hold the channel's count of pixels; entries past them stay neutral.
  for (UInt32 i = first, k = source; i < last && k < mShadingCount[c]; ++i, ++k) {
    if (part != ShadingPart::Gain) UByteOrder::PutU16LE(&bytes[size_t(i) * 4], mDarkSource[k]);
    if (part != ShadingPart::Dark) UByteOrder::PutU16LE(&bytes[size_t(i) * 4 + 2], white[k]);
  }
  return WriteBuffer(mShadingAddress[c], bytes.data(), UInt32(bytes.size()));
}

int IImage::SetShaddingData(UInt8 channel) { return WriteShading(channel, ShadingPart::Both); }
// The whole block is sent each time, with dark 0 here and unity gain in the dark-only variant.
// Calling one after the other therefore keeps only the second part; SetShaddingData writes both.
int IImage::SetWhiteShaddingData(UInt8 channel) { return WriteShading(channel, ShadingPart::Gain); }
int IImage::SetBlackShaddingData(UInt8 channel) { return WriteShading(channel, ShadingPart::Dark); }

// Whole multiples of 600 dpi count: 1200 dpi gives 2 x 5400 x 3 = 32400 entries, or 129600 bytes.
UInt32 IImage::DefaultShadingEntries() const { return UInt32(mOpticalResolution / 600) * 5400 * 3; }

// Calls entry for each index in turn, packs the returned dark and gain pair into four bytes and
// sends everything in one transfer from address 0.
template <class Entry>
int IImage::WriteShadingSpan(Entry entry) {
  const UInt32 entries = DefaultShadingEntries();
  std::vector<UInt8> bytes(size_t(entries) * 4);
  for (UInt32 i = 0; i < entries; ++i) {
    const auto [dark, gain] = entry(i);
    UByteOrder::PutU16LE(&bytes[size_t(i) * 4], dark);
    UByteOrder::PutU16LE(&bytes[size_t(i) * 4 + 2], gain);
  }
  return WriteBuffer(0, bytes.data(), UInt32(bytes.size()));
}

int IImage::SetDefaultShadding() {
  // Uses the plain unity whatever register 06h says; CreateDefaultShadding follows the register
  // instead.
  return WriteShadingSpan([](UInt32) { return std::pair<UInt16, UInt16>(0, kUnity); });
}

int IImage::SetShaddingDummyData() {
  const UInt16 unity = ShadingUnity();
  // The dark word carries the low 16 bits of the entry's index, so a misplaced entry shows when
  // read back.
  return WriteShadingSpan([unity](UInt32 i) { return std::pair<UInt16, UInt16>(UInt16(i), unity); });
}

int IImage::SetShaddingDummy2Data() {
  return WriteShadingSpan([](UInt32 i) {
    // Both words swap patterns from one entry to the next, so each bit of dark and gain takes both
    // values.
    return i % 2 ? std::pair<UInt16, UInt16>(0xAAAA, 0x5555) : std::pair<UInt16, UInt16>(0x5555, 0xAAAA);
  });
}

int IImage::CreateDefaultShadding() {
  const UInt16 unity = ShadingUnity();
  return WriteShadingSpan([unity](UInt32) { return std::pair<UInt16, UInt16>(0, unity); });
}

int IImage::GetShaddingData(UInt16* darks, UInt16* gains, UInt32 n) {
  if (!darks || !gains) return 0;
  std::vector<UInt8> bytes(size_t(n) * 4 + kMemoryLeadingBytes);
  if (!ReadBuffer(0, bytes.data(), UInt32(bytes.size()))) return 0;
  for (UInt32 i = 0; i < n; ++i) {
    darks[i] = UByteOrder::GetU16LE(&bytes[kMemoryLeadingBytes + size_t(i) * 4]);
    gains[i] = UByteOrder::GetU16LE(&bytes[kMemoryLeadingBytes + size_t(i) * 4 + 2]);
  }
  return 1;
}

// Memory is addressed in units of 32 bytes, eight entries each, so one gain is changed by reading
// its unit, patching it and writing it back. Entry 13 lies in unit 1, its gain at byte 5 x 4 + 2 =
// 22.
int IImage::SetPixelGain(UInt32 entry, UInt16 gain) {
  constexpr UInt32 kUnitBytes = 32, kEntriesPerUnit = kUnitBytes / 4;
  // The unit number must fit the 16-bit address, which makes 524287 the highest entry.
  if (entry / kEntriesPerUnit > 0xFFFF) return 0;
  const UInt16 unit = UInt16(entry / kEntriesPerUnit);
  UInt8 block[kMemoryLeadingBytes + kUnitBytes];
  if (!ReadBuffer(unit, block, sizeof block)) return 0;
  // The patch is placed behind the leading bytes, and the write below leaves those out.
  UByteOrder::PutU16LE(&block[kMemoryLeadingBytes + (entry % kEntriesPerUnit) * 4 + 2], gain);
  return WriteBuffer(unit, block + kMemoryLeadingBytes, kUnitBytes);
}

int IImage::SetDebugDummyData(UInt16 address, const UInt8* data, UInt32 n) {
  if (!data || !n) return 0;
  return WriteBuffer(address, data, n);
}

int IImage::GetDebugDummyData(UInt16 address, UInt8* data, UInt32 n) {
  if (!data || !n) return 0;
  std::vector<UInt8> bytes(size_t(n) + kMemoryLeadingBytes);
  if (!ReadBuffer(address, bytes.data(), UInt32(bytes.size()))) return 0;
  std::memcpy(data, bytes.data() + kMemoryLeadingBytes, n);
  return 1;
}

int IImage::SetShaddingDummy3Data(const UInt16* gains, const UInt16* darks, UInt16 n) {
  if (!gains || !darks) return 0;
  std::vector<UInt8> bytes(size_t(n) * 4);
  for (UInt32 i = 0; i < n; ++i) {
    UByteOrder::PutU16LE(&bytes[size_t(i) * 4], darks[i]);
    UByteOrder::PutU16LE(&bytes[size_t(i) * 4 + 2], gains[i]);
  }
  // This is the block SetShaddingData(1) writes, so either call replaces the other's entries.
  return WriteBuffer(mShadingAddress[0], bytes.data(), UInt32(bytes.size()));
}

int IImage::GetShaddingDummy3Data(UInt16* gains, UInt16* darks, UInt16 n) {
  if (!gains || !darks) return 0;
  std::vector<UInt8> bytes(size_t(n) * 4 + kMemoryLeadingBytes);
  if (!ReadBuffer(mShadingAddress[0], bytes.data(), UInt32(bytes.size()))) return 0;
  for (UInt32 i = 0; i < n; ++i) {
    darks[i] = UByteOrder::GetU16LE(&bytes[kMemoryLeadingBytes + size_t(i) * 4]);
    gains[i] = UByteOrder::GetU16LE(&bytes[kMemoryLeadingBytes + size_t(i) * 4 + 2]);
  }
  return 1;
}

int IImage::WriteGammaSRAM(SInt32 channel, const UInt8* bytes, UInt32 n) {
  if (channel < 1 || channel > 3 || !bytes) return 0;
  // The channel sits in the address's high byte: 0, 100h and 200h for channels 1 to 3. n counts
  // bytes.
  return WriteSRAM(UInt16((channel - 1) << 8), bytes, n);
}

// The pointer type picks the destination: a byte table goes to SRAM with n in bytes, a 16-bit
// table to scanner memory at mGammaAddress with n in words.
int IImage::SetGammaTable(SInt32 channel, const UInt8* table, UInt16 n) { return WriteGammaSRAM(channel, table, n); }

int IImage::GetGammaTable(SInt32 channel, UInt8* table, UInt16 n) {
  if (channel < 1 || channel > 3 || !table) return 0;
  // The SRAM read lands in the caller's table as it comes; no leading bytes are taken off here,
  // unlike in the 16-bit overload.
  return ReadSRAM(UInt16((channel - 1) << 8), table, n);
}

int IImage::SetGammaTable(SInt32 channel, const UInt16* table, UInt32 n) {
  if (channel < 1 || channel > 3 || !table) return 0;
  std::vector<UInt8> bytes = WordBytes(table, n);
  return WriteBuffer(mGammaAddress[channel - 1], bytes.data(), UInt32(bytes.size()));
}

int IImage::GetGammaTable(SInt32 channel, UInt16* table, UInt32 n) {
  if (channel < 1 || channel > 3 || !table) return 0;
  std::vector<UInt8> bytes(size_t(n) * 2 + kMemoryLeadingBytes);
  if (!ReadBuffer(mGammaAddress[channel - 1], bytes.data(), UInt32(bytes.size()))) return 0;
  for (UInt32 i = 0; i < n; ++i) table[i] = UByteOrder::GetU16LE(&bytes[kMemoryLeadingBytes + size_t(i) * 2]);
  return 1;
}

int IImage::SetDefaultGamma() {
  UInt16 linear[kGammaEntries];
  // A straight line: entry 3 holds 768 and goes out as bytes 00h 03h.
  for (UInt32 i = 0; i < kGammaEntries; ++i) linear[i] = UInt16(i * 256);
  std::vector<UInt8> bytes = WordBytes(linear, kGammaEntries);
  int ok = 0;
  for (SInt32 c = 1; c <= 3; ++c) ok = WriteGammaSRAM(c, bytes.data(), UInt32(bytes.size()));
  return ok;
}

int IImage::GetDefaultGamma() {
  // The tables are read into scratch memory and dropped; the caller gets no data.
  std::vector<UInt8> scratch(kGammaEntries * 2 + kMemoryLeadingBytes);
  int ok = 0;
  for (SInt32 c = 1; c <= 3; ++c) ok = GetGammaTable(c, scratch.data(), UInt16(scratch.size()));
  return ok;
}

int IImage::SetDummyGamma() {
  UInt16 dummy[kGammaEntries];
  for (UInt32 i = 0; i < kGammaEntries; ++i) dummy[i] = UInt16(i);
  std::vector<UInt8> bytes = WordBytes(dummy, kGammaEntries);
  int ok = 0;
  for (SInt32 c = 1; c <= 3; ++c) ok = WriteGammaSRAM(c, bytes.data(), UInt32(bytes.size()));
  return ok;
}

int IImage::ClearScannerBackupData() {
  // The zeros wipe the model name too, so with a non-empty bModelName a later GetScannerBackupData
  // returns 101.
  UInt8 zeros[kBackupBytes] = {};
  return WriteBuffer(kBackupAddress, zeros, kBackupBytes) ? 0 : kStatusIOFailed;
}

int IImage::SetScannerBackupData(const UInt8* data, UInt16 n) {
  if (!data && n) return kStatusBadParameter;
  size_t name = strnlen(bModelName, 20);
  // The record is the name, a zero, the data and zero fill. At least one byte stays free at the
  // end: a nine-character name leaves room for 501 data bytes.
  if (name + 1 + n >= kBackupBytes) return kStatusNoBackup;
  UInt8 block[kBackupBytes] = {};
  std::memcpy(block, bModelName, name);
  if (n) std::memcpy(block + name + 1, data, n);
  return WriteBuffer(kBackupAddress, block, kBackupBytes) ? 0 : kStatusIOFailed;
}

int IImage::GetScannerBackupData(UInt8* data, UInt16 n) {
  if (!data && n) return kStatusBadParameter;
  UInt32 unit = PacketSize();
  // Rounds the request up to whole USB packets. With 512-byte packets, a record plus a few leading
  // bytes asks for 1024. PacketSize must not be 0, as it is the divisor.
  UInt32 asked = (kBackupBytes + kMemoryLeadingBytes + unit - 1) / unit * unit;
  std::vector<UInt8> block(asked);
  if (!ReadBuffer(kBackupAddress, block.data(), asked)) return kStatusIOFailed;
  // The record is 512 bytes; what the rounded-up read brings beyond it is not the record's.
  const UInt8* record = block.data() + kMemoryLeadingBytes;
  size_t limit = kBackupBytes;
  size_t name = 0;
  while (name < limit && record[name] != 0) ++name;
  size_t ours = strnlen(bModelName, 20);
  // Lengths are compared first, so a stored name that merely begins like ours does not match. A
  // record without a zero gives length 512, which can't match either.
  if (name != ours || std::memcmp(record, bModelName, name) != 0) return kStatusNoBackup;
  size_t from = name + 1;
  // The caller's buffer is filled only after all checks, so it is untouched on failure.
  if (from + n > limit) return kStatusNoBackup;
  if (n) std::memcpy(data, record + from, n);
  return 0;
}

int IImage::CreateLineBuffer(SInt32 lines) {
  // At least three line differences and one line are held: a difference of 24 gives 73 lines, so a
  // request for 40 is raised to 73 and one for 100 stays.
  SInt32 n = 3 * mLineDifference + 1;
  if (lines > n) n = lines;
  // The old buffer goes first, so pointers into it are dead even if the new allocation fails.
  HeapFreeMemory(reinterpret_cast<void**>(&mLineBuffer), 0);
  mLineBuffer = static_cast<UInt8*>(HeapAllocate(UInt32(n) * mBytesPerLine, 0));
  return mLineBuffer ? 1 : 0;
}

int IImage::ReadImageLine(UInt8* buffer, UInt32 n) {
  if (mBytesLeft == 0 || !buffer) return 0;
  if (!ReadRawData(buffer, n)) return 0;
  // The last read may ask for more than is left; the count then stops at 0 instead of wrapping,
  // and the next call returns 0. A failed read leaves the count unchanged.
  mBytesLeft = n < mBytesLeft ? mBytesLeft - n : 0;
  return 1;
}
