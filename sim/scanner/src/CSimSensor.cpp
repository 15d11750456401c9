#include "CSimSensor.h"

#include <algorithm>

namespace {

// A small deterministic generator: the same seed gives the same sensor everywhere.
class CSplitMix {
 public:
  explicit CSplitMix(UInt64 seed) : mState(seed) {}
  UInt64 Next() {
    UInt64 z = (mState += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Uniform in [-range, range].
  SInt64 Spread(SInt64 range) { return SInt64(Next() % UInt64(2 * range + 1)) - range; }

 private:
  UInt64 mState;
};

// Each LED lights the middle of the sensor best: its illumination falls off towards the ends by
// this many 1/4096 (red, green, blue).
constexpr SInt64 kFallOff[3] = {160, 120, 200};
constexpr SInt64 kResponseSpread = 120;  // about 3 %
constexpr SInt64 kDarkASpread = 2458;    // 10 % of 6 counts
constexpr SInt64 kDarkBSpread = 205;     // 5 % of the period's share

}  // namespace

void CSimSensor::Seed(UInt32 seed) {
  CSplitMix random(UInt64(seed) * 0x2545F4914F6CDD1Dull + 1);
  for (auto& v : mSensitivity) v.assign(kPixels + 1, 0);
  mDarkA.assign(kPixels + 1, 0);
  mDarkB.assign(kPixels + 1, 0);
  const SInt64 half = kPixels / 2;
  for (SInt32 x = 0; x < kPixels; ++x) {
    const SInt64 response = kUnit + random.Spread(kResponseSpread);
    const SInt64 d = x - half;
    for (int c = 0; c < 3; ++c) {
      SInt64 light = kUnit - kFallOff[c] * d * d / (half * half);
      mSensitivity[c][size_t(x) + 1] = mSensitivity[c][size_t(x)] + response * light / kUnit;
    }
    mDarkA[size_t(x) + 1] = mDarkA[size_t(x)] + 6 * kUnit + random.Spread(kDarkASpread);
    mDarkB[size_t(x) + 1] = mDarkB[size_t(x)] + kUnit + random.Spread(kDarkBSpread);
  }
}

SInt64 CSimSensor::Mean(const std::vector<SInt64>& sums, SInt32 x, UInt32 width) {
  SInt32 from = std::clamp<SInt32>(x, 0, kPixels - 1);
  SInt32 to = std::clamp<SInt32>(SInt32(SInt64(x) + std::max<UInt32>(width, 1)), from + 1, kPixels);
  return (sums[size_t(to)] - sums[size_t(from)]) / (to - from);
}

SInt64 CSimSensor::Sensitivity(UInt8 channel, SInt32 x, UInt32 width) const {
  if (x == kNominal || channel > 2) return kUnit;
  return Mean(mSensitivity[channel], x, width);
}

SInt64 CSimSensor::Dark(SInt32 x, UInt32 width, UInt32 period) const {
  const SInt64 extra = SInt64(extraDarkCounts) * kUnit;
  if (x == kNominal) return NominalDark(period) + extra;
  return Mean(mDarkA, x, width) + SInt64(period) * Mean(mDarkB, x, width) / 1500 + extra;
}
