// The contact image sensor's pixels: each has its own dark level, linear in the line period,
// and its own sensitivity to each LED (the pixel's response times the LED's illumination along
// the sensor), all drawn from the seed. A sample looks at a footprint of optical pixels (the
// sample spacing of the scan) and sees their mean, so a shading made on a finer grid and
// reduced by averaging corrects it.
//
// Units: sensitivity in 1/4096 of nominal; dark levels in 1/4096 of a 12-bit count, a pixel's
// level being a + b x period / 1500 with a about 6 counts and b about 1 count. The nominal
// pixel (no position) has exactly 6 + period / 1500.
#pragma once
#include <vector>

#include "MacTypes.h"

class CSimSensor {
 public:
  static constexpr SInt32 kPixels = 10208;
  static constexpr SInt64 kUnit = 4096;
  static constexpr SInt32 kNominal = -1;

  explicit CSimSensor(UInt32 seed = 1) { Seed(seed); }
  void Seed(UInt32 seed);

  // Means over optical pixels [x, x + width), clamped to the sensor; kNominal: the nominal pixel.
  SInt64 Sensitivity(UInt8 channel, SInt32 x, UInt32 width) const;
  SInt64 Dark(SInt32 x, UInt32 width, UInt32 period) const;
  static SInt64 NominalDark(UInt32 period) { return 6 * kUnit + SInt64(period) * kUnit / 1500; }

  // Added to every pixel's dark level, in 12-bit counts: a sensor out of range.
  UInt32 extraDarkCounts = 0;

 private:
  // Sums of the first i pixels, so a footprint's mean is two look-ups.
  static SInt64 Mean(const std::vector<SInt64>& sums, SInt32 x, UInt32 width);
  std::vector<SInt64> mSensitivity[3];
  std::vector<SInt64> mDarkA, mDarkB;
};
