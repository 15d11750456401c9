#include "CSimOptics.h"

namespace {
constexpr SInt64 kLEDMilli[3] = {1000, 950, 900};
constexpr SInt64 kUnityGain = 147;
}  // namespace

// All in units of 1 / (255 x 1000 x 16) counts, so the result is exact and deterministic.
UInt16 CSimOptics::Sample(UInt8 channel, UInt8 reflectance) const {
  if (channel > 2) return 0;
  const SInt64 unit = 255 * 1000 * 16;
  SInt64 signal = lampOn ? SInt64(reflectance) * kLEDMilli[channel] * onTime[channel] * 16 : 0;
  SInt64 dark = (6 + SInt64(period) / 1500) * unit;
  SInt64 offset = SInt64(offset16[channel]) * 255 * 1000;
  SInt64 total = signal + dark + offset;
  if (total <= 0) return 0;
  // 16-bit full scale is 4096 counts of a 12-bit converter.
  SInt64 v16 = total * SInt64(gain[channel]) * 16 / (kUnityGain * unit);
  if (v16 > 65535) v16 = 65535;
  UInt32 drop = adcBits < 16 ? 16 - adcBits : 0;
  return UInt16(UInt32(v16) >> drop << drop);
}
