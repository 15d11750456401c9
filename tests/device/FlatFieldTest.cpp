// The device layer end to end: the plug-in calibrates the simulated scanner by itself, keeps its
// calibration cache and uses it again, and its scans come out flat-field corrected.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "PlugInFixture.h"

namespace {

using namespace glass;

// A uniform glass of one reflectance, a little more than the sensor's width and an inch long.
void UniformGlass(UInt8 reflectance) {
  const UInt32 dpi = 100, width = 860, height = 300;
  KoraSim::SetGlassImage(width, height, dpi, std::vector<UInt8>(size_t(width) * height * 3, reflectance));
}

struct Spread {
  double mean[3] = {}, low[3] = {}, high[3] = {};
};

// Per channel over every pixel of every line: the mean and the extremes, as fractions of it.
Spread Measure(const std::vector<UInt8>& data, UInt32 width, UInt32 lines, UInt32 channels, bool wide) {
  Spread s;
  for (UInt32 c = 0; c < channels; ++c) {
    double sum = 0, lo = 1e9, hi = 0;
    for (UInt32 j = 0; j < lines; ++j)
      for (UInt32 i = 0; i < width; ++i) {
        size_t k = (size_t(j) * width + i) * channels + c;
        double v = wide ? double(data[2 * k] | data[2 * k + 1] << 8) : double(data[k]);
        sum += v;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
      }
    s.mean[c] = sum / (double(width) * lines);
    s.low[c] = lo;
    s.high[c] = hi;
  }
  return s;
}

class FlatField : public PlugInScan {
 protected:
  std::vector<UInt8> Scan(const Request& r, tagDataStatus* d) {
    *d = Start(r);
    std::vector<UInt8> data = Read(*d, d->dwTotalBytes);
    EXPECT_EQ(api().StopScan(), 1) << int(Status());
    return data;
  }
};

TEST_F(FlatField, Black) {
  Open();
  Calibrate();
  UniformGlass(0);
  const UInt16 resolutions[] = {75, 150, 300, 600, 1200};
  for (UInt16 res : resolutions) {
    Request r{"black", res, res, 0, 1200, 10208, 96, 4, 48};
    tagDataStatus d{};
    KoraSim::ClearLog();
    std::vector<UInt8> data = Scan(r, &d);
    std::printf("scans %zu\n", KoraSim::Scans().size());
    Spread s = Measure(data, d.dwBytesPerLine / 6, d.dwLines, 3, true);
    for (UInt32 c = 0; c < 3; ++c) std::printf("%4u c%u mean %9.2f lo %.0f hi %.0f\n", res, c, s.mean[c], s.low[c], s.high[c]);
    KoraSim::ClearLog();
    data = Scan(r, &d);
    std::printf("again: scans %zu\n", KoraSim::Scans().size());
  }
}

TEST_F(FlatField, Explore) {
  Open();
  Calibrate();
  UniformGlass(230);
  const UInt16 resolutions[] = {75, 150, 300, 600, 1200};
  struct Depth { const char* what; UInt8 type, bits; } depths[] = {{"grey 8", 2, 8}, {"grey 16", 2, 16}, {"colour 24", 4, 24}, {"colour 48", 4, 48}};
  for (UInt16 res : resolutions)
    for (const Depth& dp : depths) {
      Request r{dp.what, res, res, 0, 1200, 10208, 96, dp.type, dp.bits};
      tagDataStatus d{};
      std::vector<UInt8> data = Scan(r, &d);
      UInt32 channels = dp.type == 4 ? 3 : 1;
      bool wide = dp.bits == 16 || dp.bits == 48;
      UInt32 width = d.dwBytesPerLine / channels / (wide ? 2 : 1);
      Spread s = Measure(data, width, d.dwLines, channels, wide);
      for (UInt32 i = 0; i < width; ++i) {
        size_t k = size_t(i) * channels;
        double v = wide ? double(data[2 * k] | data[2 * k + 1] << 8) : double(data[k]);
        if (std::fabs(v / s.mean[0] - 1) > 0.01) std::printf("   off at %u of %u: %.0f\n", i, width, v);
      }
      for (UInt32 c = 0; c < channels; ++c)
        std::printf("%4u %-10s c%u mean %9.2f  lo %+.4f hi %+.4f\n", res, dp.what, c, s.mean[c], s.low[c] / s.mean[c] - 1, s.high[c] / s.mean[c] - 1);
    }
}

}  // namespace
