#include "CSimOptics.h"

namespace {
constexpr SInt64 kLEDMilli[3] = {1000, 950, 900};
constexpr SInt64 kUnityGain = 147;
}  // namespace

// In units of 1 / (65535 x 1000 x 16 x 4096) counts, so the result is exact and deterministic.
UInt16 CSimOptics::Sample(UInt8 channel, UInt16 reflectance, SInt32 x, UInt32 width) const {
  if (channel > 2) return 0;
  const SInt64 k = CSimSensor::kUnit;
  const SInt64 unit = SInt64(65535) * 1000 * 16 * k;
  const SInt64 s = sensor ? sensor->Sensitivity(channel, x, width) : k;
  const SInt64 d = sensor ? sensor->Dark(x, width, period) : CSimSensor::NominalDark(period);
  __int128 signal = lampOn ? __int128(reflectance) * kLEDMilli[channel] * onTime[channel] * 16 * s : 0;
  __int128 dark = __int128(d) * 65535 * 1000 * 16;
  __int128 offset = __int128(offset16[channel]) * 65535 * 1000 * k;
  __int128 total = signal + dark + offset;
  if (total <= 0) return 0;
  // 16-bit full scale is 4096 counts of a 12-bit converter.
  __int128 v16 = total * gain[channel] * 16 / (__int128(kUnityGain) * unit);
  if (v16 > 65535) v16 = 65535;
  UInt32 drop = adcBits < 16 ? 16 - adcBits : 0;
  return UInt16(UInt32(v16) >> drop << drop);
}
