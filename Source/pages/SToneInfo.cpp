// SToneInfo: the tone record, its defaults, the rule for applying one, its big-endian form and
// the tone files.
//
// The record in memory has the stored offsets, so both forms are one byte image: converting
// is reversing each field's bytes in place, run by run, through the byte-order helper.
#include "SToneInfo.h"

#include <cstring>

#include "CCommonRoutine.h"
#include "UByteOrder.h"

namespace {

constexpr OSType kUnknownType = FOUR_CHAR("????");

// kind, version, tone mode; brightness, contrast, gamma, black, middle, white; the point
// slots (output, input); counts, special curves, reciprocal gammas.
constexpr UByteOrder::SFieldRun kFields[] = {{3, 4}, {4, 4}, {4, 4}, {4, 8}, {4, 4}, {4, 4},
                                             {4, 4}, {2 * kToneChannels * kTonePointSlots, 2},
                                             {4, 2}, {4, 2}, {4, 8}};
static_assert(UByteOrder::RunBytes(kFields) == kToneInfoSize, "tone record fields");

}  // namespace

namespace UToneInfo {

OSType KindOfColorMode(uint32_t colorMode) {
  return colorMode >= 3 && colorMode <= 5 ? kToneKindColor : kToneKindGray;
}

void Default(SToneInfo& info, uint32_t colorMode) {
  std::memset(&info, 0, sizeof info);
  info.kind = KindOfColorMode(colorMode);
  info.version = kToneInfoVersion;
  info.toneMode = kToneModeNone;
  for (int c = 0; c < kToneChannels; ++c) {
    info.brightness[c] = 128;
    info.contrast[c] = 128;
    info.gamma[c] = c == 0 ? 1.8 : 1.0;
    info.blackPoint[c] = 0;
    info.middlePoint[c] = 128;
    info.whitePoint[c] = 255;
    info.points[c][0] = SToneInfoPoint{0, 0};
    info.points[c][1] = SToneInfoPoint{255, 255};
    info.pointCount[c] = 2;
    info.specialCurve[c] = 1;
    info.reciprocalGamma[c] = 1.0 / info.gamma[c];
  }
}

bool Acceptable(const SToneInfo& info, uint32_t colorMode) {
  if (info.version != kToneInfoVersion || info.kind != KindOfColorMode(colorMode)) return false;
  // The curve editor and the spline hold at most 15 points; a count beyond would read past
  // the slots.
  for (int16_t count : info.pointCount)
    if (count < 2 || count > kTonePointSlots) return false;
  return true;
}

void SwapHostToBig(SToneInfo* info) {
  UByteOrder::SwapRuns(reinterpret_cast<uint8_t*>(info), kFields, true);
}

void SwapBigToHost(SToneInfo* info) {
  UByteOrder::SwapRuns(reinterpret_cast<uint8_t*>(info), kFields, false);
}

void ToBigEndian(const SToneInfo& info, uint8_t out[kToneInfoSize]) {
  std::memcpy(out, &info, kToneInfoSize);
  UByteOrder::SwapRuns(out, kFields, true);
}

SToneInfo FromBigEndian(const uint8_t in[kToneInfoSize]) {
  uint8_t bytes[kToneInfoSize];
  std::memcpy(bytes, in, kToneInfoSize);
  UByteOrder::SwapRuns(bytes, kFields, false);
  SToneInfo info;
  std::memcpy(&info, bytes, kToneInfoSize);
  return info;
}

OSErr WriteFile(const FSSpec& spec, const SToneInfo& info) {
  uint8_t bytes[kToneInfoSize];
  ToBigEndian(info, bytes);
  FInfo finder;
  const bool existed = FSpGetFInfo(&spec, &finder) == noErr;
  if (!existed) {
    if (OSErr err = FSpCreate(&spec, kUnknownType, info.kind, smSystemScript)) return err;
  }
  OSErr err = WriteDataForkBeside(spec, bytes, SInt32(sizeof bytes));
  if (err == noErr && FSpGetFInfo(&spec, &finder) == noErr) {
    // A file of the other kind takes the new kind's type and icon.
    finder.fdType = info.kind;
    finder.fdCreator = kUnknownType;
    err = FSpSetFInfo(&spec, &finder);
  }
  if (err == noErr && !SetCustomIcon(spec, info.kind == kToneKindColor ? kToneIconColor : kToneIconGray))
    err = resNotFound;
  if (err != noErr && !existed) FSpDelete(&spec);
  return err;
}

OSErr ReadFile(const FSSpec& spec, SToneInfo& info) {
  SInt16 ref = 0;
  if (OSErr err = FSpOpenDF(&spec, fsRdPerm, &ref)) return err;
  uint8_t bytes[kToneInfoSize];
  SInt32 count = SInt32(sizeof bytes);
  OSErr err = FSRead(ref, &count, bytes);
  OSErr closed = FSClose(ref);
  if (err == eofErr || (err == noErr && count != SInt32(sizeof bytes))) return eofErr;
  if (err == noErr) err = closed;
  if (err == noErr) info = FromBigEndian(bytes);
  return err;
}

}  // namespace UToneInfo
