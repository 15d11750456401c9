// The simulated scanner's glass: what lies where under the sensor, and documents read from PNG
// files as the reflectance their encoding states, files that are not such documents refused.
#include <gtest/gtest.h>
#include <lcms2.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "KoraSim.h"
#include "PngFile.h"
#include "TestChart.h"

namespace {

using Encoding = GlassFile::Encoding;

std::string TempPath(const char* name) { return testing::TempDir() + "/" + name; }

// IEC 61966-2-1's decoding.
double FromSRGB(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }

// An ICC profile with the sRGB primaries and white and a plain gamma curve.
std::vector<UInt8> GammaProfile(double gamma) {
  cmsCIExyY white;
  cmsWhitePointFromTemp(&white, 6504);
  const cmsCIExyYTRIPLE primaries = {{0.64, 0.33, 1.0}, {0.30, 0.60, 1.0}, {0.15, 0.06, 1.0}};
  cmsToneCurve* curve = cmsBuildGamma(nullptr, gamma);
  cmsToneCurve* curves[3] = {curve, curve, curve};
  cmsHPROFILE p = cmsCreateRGBProfile(&white, &primaries, curves);
  cmsFreeToneCurve(curve);
  cmsUInt32Number n = 0;
  cmsSaveProfileToMem(p, nullptr, &n);
  std::vector<UInt8> bytes(n);
  cmsSaveProfileToMem(p, bytes.data(), &n);
  cmsCloseProfile(p);
  return bytes;
}

// A 300-dpi row of samples: pixel i lies under sensor pixels 4i to 4i + 3 at the glass origin.
GlassFile Row(UInt8 channels, UInt8 bits, const std::vector<UInt16>& levels) {
  GlassFile f;
  f.width = UInt32(levels.size());
  f.height = 1;
  f.dpi = 300;
  f.channels = channels;
  f.bits = bits;
  for (UInt16 v : levels)
    for (UInt8 c = 0; c < channels; ++c) f.samples.push_back(UInt16(v + (channels == 3 ? c : 0)));
  return f;
}

TEST(Glass, WhatLiesUnderTheSensorAndTheShippedChart) {
  KoraSim::Reset();
  using KoraSim::GlassValue;
  EXPECT_EQ(GlassValue(1, 500, 0), KoraSim::kFrameValue);
  EXPECT_EQ(GlassValue(1, 500, KoraSim::kStripStart), KoraSim::kStripValue);
  EXPECT_EQ(GlassValue(1, 500, KoraSim::kGlassOrigin - 1), KoraSim::kFrameValue);
  // The default chart: white paper, a black line on every inch.
  EXPECT_EQ(GlassValue(0, 3040, KoraSim::kGlassOrigin + 1000), 255);
  EXPECT_EQ(GlassValue(0, 1200, KoraSim::kGlassOrigin + 1000), 0) << "the 1-inch line, 1200 pixels in";
  EXPECT_EQ(GlassValue(0, 3040, KoraSim::kGlassOrigin + 2400), 0) << "and 2400 steps down";
  EXPECT_EQ(GlassValue(0, 20000, KoraSim::kGlassOrigin + 1000), KoraSim::kLidValue) << "past the page";

  // A PNG states its resolution.
  const std::string path = TempPath("glass150.png");
  GlassFile small;
  small.width = 4, small.height = 2, small.dpi = 150, small.encoding = Encoding::Gamma;
  small.samples = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13};
  ASSERT_TRUE(WriteGlassPNG(small, path.c_str()));
  ASSERT_TRUE(KoraSim::SetGlass(path));
  EXPECT_EQ(GlassValue(2, 0, KoraSim::kGlassOrigin), 30);
  EXPECT_EQ(GlassValue(0, 8, KoraSim::kGlassOrigin), 40) << "a 150-dpi pixel spans 8 sensor pixels";
  EXPECT_EQ(GlassValue(1, 31, KoraSim::kGlassOrigin + 16), 12) << "and 16 steps";
  EXPECT_EQ(GlassValue(1, 32, KoraSim::kGlassOrigin), KoraSim::kLidValue);
  std::remove(path.c_str());

  // The chart in data/ is what the generator draws.
  TestChart chart = MakeTestChart(300);
  KoraPngPixels image;
  ASSERT_TRUE(KoraReadPng(KORA_TEST_CHART, 3, &image));
  EXPECT_EQ(image.width, chart.width);
  EXPECT_EQ(image.height, chart.height);
  EXPECT_TRUE(image.samples == chart.rgb) << "regenerate with make-test-chart data/TestChart.png";
}

// Every kind of file decodes its samples to the reflectance its encoding gives them; a file
// that states no encoding is sRGB. A linear file (gamma 1) reaches the sensor unchanged.
TEST(Glass, AFileIsReadAsTheReflectanceItsEncodingStates) {
  KoraSim::Reset();
  const std::vector<UInt16> levels8 = {0, 17, 64, 128, 200, 252};
  const std::vector<UInt16> levels16 = {0, 1000, 16384, 32768, 50000, 65532};
  const std::vector<UInt8> profile18 = GammaProfile(1.8);
  struct Case {
    const char* what;
    UInt8 channels, bits;
    Encoding encoding;
    double fileGamma;    // of the gAMA chunk
    double (*decode)(double);
    double tolerance;    // of full scale
    bool interlaced;
  };
  auto linear = [](double c) { return c; };
  auto srgb = [](double c) { return FromSRGB(c); };
  auto gamma22 = [](double c) { return std::pow(c, 2.2); };
  auto gamma18 = [](double c) { return std::pow(c, 1.8); };
  const double exact = 0.5 / 65535, rounded = 1.0 / 65535, matched = 40.0 / 65535;  // Little CMS's own tables, in the deepest shadows
  const Case cases[] = {
      {"8-bit RGB stating nothing", 3, 8, Encoding::Unstated, 0, srgb, rounded, false},
      {"8-bit RGB, sRGB chunk", 3, 8, Encoding::SRGB, 0, srgb, rounded, false},
      {"8-bit RGB, gamma 1", 3, 8, Encoding::Gamma, 1.0, linear, exact, false},
      {"8-bit RGB, gamma 1/2.2", 3, 8, Encoding::Gamma, 1 / 2.2, gamma22, rounded, false},
      {"8-bit RGB, a gamma-1.8 profile", 3, 8, Encoding::Profile, 0, gamma18, matched, false},
      {"8-bit grey stating nothing", 1, 8, Encoding::Unstated, 0, srgb, rounded, false},
      {"8-bit grey, gamma 1", 1, 8, Encoding::Gamma, 1.0, linear, exact, false},
      {"16-bit RGB stating nothing", 3, 16, Encoding::Unstated, 0, srgb, rounded, false},
      {"16-bit RGB, gamma 1", 3, 16, Encoding::Gamma, 1.0, linear, exact, false},
      {"16-bit RGB, gamma 1, interlaced", 3, 16, Encoding::Gamma, 1.0, linear, exact, true},
      {"16-bit grey, sRGB chunk", 1, 16, Encoding::SRGB, 0, srgb, rounded, false},
      {"16-bit RGB, a gamma-1.8 profile", 3, 16, Encoding::Profile, 0, gamma18, matched, false},
  };
  const std::string path = TempPath("decoded.png");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GlassFile f = Row(c.channels, c.bits, c.bits == 8 ? levels8 : levels16);
    f.encoding = c.encoding;
    f.gamma = c.fileGamma;
    f.interlaced = c.interlaced;
    if (c.encoding == Encoding::Profile) f.profile = profile18;
    ASSERT_TRUE(WriteGlassPNG(f, path.c_str()));
    std::string why;
    ASSERT_TRUE(KoraSim::SetGlass(path, &why)) << why;
    const double full = c.bits == 8 ? 255.0 : 65535.0;
    for (UInt32 i = 0; i < f.width; ++i)
      for (UInt8 ch = 0; ch < 3; ++ch) {
        const UInt16 sample = f.samples[size_t(i) * c.channels + (c.channels == 3 ? ch : 0)];
        const double seen = KoraSim::GlassReflectance(ch, SInt32(4 * i + 1), KoraSim::kGlassOrigin) / 65535.0;
        EXPECT_NEAR(seen, c.decode(sample / full), c.tolerance) << "sample " << sample << ", channel " << int(ch);
      }
  }
  std::remove(path.c_str());
}

// A file that is not a document the glass can take is refused with the reason, before any
// image memory is taken for what its header claims, and the glass keeps what it had.
TEST(Glass, FilesItCannotTakeAreRefusedWithTheReason) {
  KoraSim::Reset();
  const UInt8 before = KoraSim::GlassValue(0, 1200, KoraSim::kGlassOrigin + 1000);
  auto header = [](UInt32 w, UInt32 h) {
    std::string s("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    for (UInt32 v : {w, h})
      for (int shift = 24; shift >= 0; shift -= 8) s.push_back(char(v >> shift));
    s += std::string("\x08\x02\0\0\0\0\0\0\0", 9);  // 8-bit RGB, a CRC nobody reaches
    return s + std::string("\0\0\0\0IEND\xae\x42\x60\x82", 12);
  };
  GlassFile real = Row(3, 8, std::vector<UInt16>(64, 100));
  real.height = 64;
  real.samples.resize(size_t(64) * 64 * 3);
  for (size_t i = 0; i < real.samples.size(); ++i) real.samples[i] = UInt16(i * 7919 % 256);
  const std::string realPath = TempPath("real.png");
  ASSERT_TRUE(WriteGlassPNG(real, realPath.c_str()));
  std::ifstream in(realPath, std::ios::binary);
  const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

  struct Case {
    const char* what;
    std::string bytes;
    const char* reason;
  };
  const Case cases[] = {
      {"text", "not a png", "not a PNG file"},
      {"a header alone, of 20000 x 30000 pixels", header(20000, 30000),
       "the image is 20000 x 30000 pixels, larger than the glass at 1200 dpi (10208 x 14032 pixels)"},
      {"one pixel wider than the glass", header(10209, 100), "larger than the glass"},
      {"the whole glass in a few bytes", header(10208, 14032), "the file is too short for an image of 10208 x 14032"},
      {"no pixels", header(0, 10), "the image is empty"},
      {"cut short in its image data", whole.substr(0, whole.size() / 2), ""},
  };
  const std::string path = TempPath("refused.png");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream(path, std::ios::binary) << c.bytes;
    std::string why;
    EXPECT_FALSE(KoraSim::SetGlass(path, &why));
    EXPECT_FALSE(why.empty());
    EXPECT_NE(why.find(c.reason), std::string::npos) << why;
    EXPECT_EQ(KoraSim::GlassValue(0, 1200, KoraSim::kGlassOrigin + 1000), before) << "the glass as it was";
  }
  std::string why;
  EXPECT_FALSE(KoraSim::SetGlass(TempPath("missing.png"), &why));
  EXPECT_NE(why.find("cannot be opened"), std::string::npos) << why;
  std::remove(path.c_str());
  std::remove(realPath.c_str());
}

}  // namespace
