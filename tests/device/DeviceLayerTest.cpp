// The device layer end to end, through the plug-in's slots: it calibrates the simulated scanner
// by itself, keeps its calibration cache and uses it again, its scans come out flat-field
// corrected, and its self checks tell a healthy scanner from a faulty one.
#include <sys/stat.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "PlugInFixture.h"

namespace {

using namespace glass;

constexpr UInt8 kWhite = 230;  // a white below the strip's, so no channel runs into the top

// A uniform glass, a little wider than the sensor and three inches long.
void UniformGlass(UInt8 reflectance) {
  const UInt32 dpi = 100, width = 860, height = 300;
  KoraSim::SetGlassImage(width, height, dpi, std::vector<UInt8>(size_t(width) * height * 3, reflectance));
}

// One channel of a scan: its mean and its extremes.
struct Channel {
  double mean = 0, low = 0, high = 0;
};

Channel Measure(const std::vector<UInt8>& data, UInt32 pixels, UInt32 channels, UInt32 c, bool wide) {
  Channel s;
  s.low = 1e9;
  double sum = 0;
  for (UInt32 p = 0; p < pixels; ++p) {
    size_t k = size_t(p) * channels + c;
    double v = wide ? double(data[2 * k] | data[2 * k + 1] << 8) : double(data[k]);
    sum += v;
    s.low = std::min(s.low, v);
    s.high = std::max(s.high, v);
  }
  s.mean = sum / pixels;
  return s;
}

class DeviceLayer : public PlugInScan {
 protected:
  void SetUp() override {
    PlugInScan::SetUp();
    Open();
    Calibrate();
    UInt8 state = 9;
    ASSERT_EQ(api().GetCalibrationStatus(&state), 1);
    ASSERT_EQ(state, 0) << "a valid cache after the calibration";
  }
  std::vector<UInt8> Scan(const Request& r, tagDataStatus* d) {
    *d = Start(r);
    std::vector<UInt8> data = Read(*d, d->dwTotalBytes);
    EXPECT_EQ(api().StopScan(), 1) << int(Status());
    return data;
  }
  // The full width of the sensor, a twelfth of an inch down the glass.
  static Request FullWidth(const char* what, UInt16 dpi, UInt8 type, UInt8 bits) {
    return {what, dpi, dpi, 0, 1200, 10208, 100, type, bits};
  }
  std::string CachePath() const {
    return mRoot.Path() + "/User/Library/Preferences/Vistrana Kora 60/TRVX7741_2.shd";
  }
  std::vector<UInt8> CacheBytes() const {
    std::ifstream f(CachePath(), std::ios::binary);
    return std::vector<UInt8>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  }
};

// A white glass scans flat across the whole width at every resolution and every grey and
// colour depth: the sensor's pixels differ by several per cent, the shading takes that out.
TEST_F(DeviceLayer, AWhiteGlassScansFlatAtEveryResolutionAndDepth) {
  UniformGlass(kWhite);
  struct Depth {
    const char* what;
    UInt8 type, bits;
  };
  const Depth depths[] = {{"grey 8", 2, 8}, {"grey 16", 2, 16}, {"colour 24", 4, 24}, {"colour 48", 4, 48}};
  for (UInt16 dpi : {75, 150, 300, 600, 1200}) {
    for (const Depth& depth : depths) {
      SCOPED_TRACE(std::string(depth.what) + " at " + std::to_string(dpi));
      tagDataStatus d{};
      std::vector<UInt8> data = Scan(FullWidth(depth.what, dpi, depth.type, depth.bits), &d);
      const UInt32 channels = depth.type == 4 ? 3 : 1;
      const bool wide = depth.bits == 16 || depth.bits == 48;
      const UInt32 pixels = UInt32(data.size()) / channels / (wide ? 2 : 1);
      ASSERT_GE(pixels / d.dwLines, 10208u * dpi / 1200 - 1) << "the whole width";
      for (UInt32 c = 0; c < channels; ++c) {
        Channel s = Measure(data, pixels, channels, c, wide);
        EXPECT_GE(s.low, s.mean * 0.99) << "channel " << c;
        EXPECT_LE(s.high, s.mean * 1.01) << "channel " << c;
        // The strip maps to 68735 of 65535 in green (the light offset), red and blue 2.5 % apart.
        const double top = wide ? 65535.0 : 255.0, ratio = channels == 1 || c == 1 ? 1.0 : c == 0 ? 1.025 : 0.975;
        EXPECT_NEAR(s.mean / top, kWhite / 255.0 * 68735 / 65535 * ratio, 0.01) << "channel " << c;
      }
    }
  }
}

// Black comes out near 0, and as dark at a line period other than the calibration's: the dark
// levels follow the line period through the second dark measurement.
TEST_F(DeviceLayer, BlackIsNearZeroAtAnyLinePeriod) {
  UniformGlass(0);
  tagDataStatus d{};
  // 600 dpi colour scans at the calibration's own line period, 300 dpi at a far shorter one.
  std::vector<UInt8> same = Scan(FullWidth("black 600", 600, 4, 48), &d);
  std::vector<UInt8> other = Scan(FullWidth("black 300", 300, 4, 48), &d);
  for (UInt32 c = 0; c < 3; ++c) {
    Channel a = Measure(same, UInt32(same.size() / 6), 3, c, true);
    Channel b = Measure(other, UInt32(other.size() / 6), 3, c, true);
    EXPECT_LT(a.mean, 65535 * 0.005) << "channel " << c;
    EXPECT_NEAR(b.mean, a.mean, 5.0) << "channel " << c;
  }
  std::vector<UInt8> eight = Scan(FullWidth("black 8-bit 300", 300, 4, 24), &d);
  EXPECT_EQ(*std::max_element(eight.begin(), eight.end()), 0);
}

// A second scan of a mode finds everything in the cache files: the controller runs no scan but
// the image's. Counting the scans expires the cache after 99; the framework then calibrates.
TEST_F(DeviceLayer, TheCacheServesLaterScansUntilItExpires) {
  UniformGlass(kWhite);
  const Request r = FullWidth("colour 300", 300, 4, 24);
  tagDataStatus d{};
  Scan(r, &d);  // may measure the dark levels at this line period once
  KoraSim::ClearLog();
  std::vector<UInt8> again = Scan(r, &d);
  EXPECT_EQ(KoraSim::Scans().size(), 1u) << "no calibration scans";
  Channel s = Measure(again, UInt32(again.size() / 3), 3, 1, false);
  EXPECT_GE(s.low, s.mean * 0.99);

  // Scans after the calibration so far: 2. Small ones up to 100 in all.
  const Request small{"small", 75, 75, 1200, 1200, 1200, 24, 2, 8};
  for (int i = 2; i < 100; ++i) {
    Scan(small, &d);
    if (HasFailure()) return;
  }
  std::vector<UInt8> bytes = CacheBytes();
  ASSERT_GE(bytes.size(), 40u);
  EXPECT_EQ(bytes[38], 100) << "the scan count";
  UInt8 state = 9;
  ASSERT_EQ(api().GetCalibrationStatus(&state), 1);
  EXPECT_EQ(state, 1) << "expired";
  EXPECT_EQ(CacheBytes()[38], 0) << "the count written back as 0";
  ASSERT_EQ(api().GetCalibrationStatus(&state), 1);
  EXPECT_EQ(state, 0) << "a reset count reads as valid again";
  ASSERT_EQ(api().DoCalibration(0, 0, 0), 1) << int(Status());
  ASSERT_EQ(api().GetCalibrationStatus(&state), 1);
  EXPECT_EQ(state, 0);
  EXPECT_EQ(CacheBytes()[38], 0);
}

// The framework's self checks (gamma, shading and motor memory, then the diagnostic run) and
// the sensor check pass on a healthy scanner and name the faulty part otherwise.
TEST_F(DeviceLayer, SelfChecksPassOnAHealthyScannerAndNameTheFault) {
  EXPECT_EQ(api().TestScanner(4, 0, 0, 0), 1) << int(Status()) << KoraSim::FormatLog(20);
  EXPECT_LT(KoraSim::CarriagePosition(), 0) << "home after the diagnostic run";
  EXPECT_EQ(api().TestScanner(5, 0, 0, 0), 1) << int(Status());
  struct Fault {
    const char* what;
    bool sram;
    UInt32 address;
    UInt8 status;
  };
  const Fault faults[] = {{"a gamma cell", true, 600, 175},
                          {"a shading cell", false, 0x550 * 32 + 1001, 4},
                          {"a motor table cell", false, 0x1000 * 32 + 7, 4}};
  for (const Fault& f : faults) {
    SCOPED_TRACE(f.what);
    KoraSim::StickMemoryBits(f.sram, f.address, 0x10);
    EXPECT_EQ(api().TestScanner(4, 0, 0, 0), 0);
    EXPECT_EQ(Status(), f.status);
    KoraSim::ClearFaults();
  }
  KoraSim::SensorOutOfRange(true);
  EXPECT_EQ(api().TestScanner(5, 0, 0, 0), 0);
  EXPECT_EQ(Status(), 10) << "the dark level out of range";
  KoraSim::ClearFaults();
  KoraSim::SetStrip(KoraSim::Strip::Stained);
  EXPECT_EQ(api().TestScanner(5, 0, 0, 0), 0);
  EXPECT_EQ(Status(), 10) << "a white sheet with a stain";
  KoraSim::ClearFaults();
  EXPECT_EQ(api().TestScanner(4, 0, 0, 0), 1) << "repaired";
}

// A calibration on a strip it cannot use fails with the code that names why, and a repaired
// strip calibrates again.
TEST_F(DeviceLayer, ABadStripFailsTheCalibration) {
  const struct {
    KoraSim::Strip strip;
    UInt8 status;
  } cases[] = {{KoraSim::Strip::Missing, 177}, {KoraSim::Strip::Stained, 178}};
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.status));
    KoraSim::SetStrip(c.strip);
    EXPECT_EQ(api().DoCalibration(0, 0, 0), 0);
    EXPECT_EQ(Status(), c.status) << KoraSim::FormatLog(10);
    KoraSim::ClearFaults();
  }
  EXPECT_EQ(api().DoCalibration(0, 0, 0), 1) << int(Status());
}

}  // namespace
