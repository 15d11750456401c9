// Scans end to end: a host drives the built data source bundle through the data source
// manager stand-in, without the user interface, by memory transfer; the simulated scanner
// reads the glass. The test chart keeps its geometry at every resolution and pixel type, a
// white glass scans flat after calibration, the capabilities a host sees follow each SET, and
// the close request comes after the transfer announcement and does not stop the transfer.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "KoraSim.h"
#include "ScanHost.h"
#include "TestRoot.h"

namespace {

using e2e::Host;
using e2e::Image;
using e2e::S;
using e2e::Value;
constexpr UInt16 kCapUnsharpMask = 0x8418;
constexpr UInt16 kCapColorMode = 0x8001;

// The centre of the dark line nearest to `expected` along x (or y), from the mean brightness
// of each column (row) in a window around it; -1 when the window holds no light paper.
double LineCentre(const Image& im, bool alongX, double expected, int reach) {
  const int n = int(alongX ? im.Width() : im.Height()), across = int(alongX ? im.Height() : im.Width());
  std::vector<double> mean(size_t(n), 1.0);
  for (int i = 0; i < n; ++i) {
    double s = 0;
    for (int j = across / 4; j < 3 * across / 4; ++j) s += alongX ? im.Value(i, j) : im.Value(j, i);
    mean[size_t(i)] = s / (across / 2);
  }
  double weight = 0, sum = 0, lightest = 0;
  const int from = std::max(0, int(expected) - reach), to = std::min(n - 1, int(expected) + reach);
  for (int i = from; i <= to; ++i) lightest = std::max(lightest, mean[size_t(i)]);
  if (lightest < 0.7) return -1;  // no paper around a line: nothing to measure
  for (int i = from; i <= to; ++i) {
    const double darkness = std::max(0.0, 0.6 - mean[size_t(i)]);
    weight += darkness;
    sum += darkness * (i + 0.5);
  }
  return weight > 0 ? sum / weight : -1;
}

class EndToEnd : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(KoraSim::UseDefaultGlass()); }
  KoraTestRoot mRoot;
};

TEST_F(EndToEnd, TheTestChartKeepsItsGeometryAtEveryResolutionAndPixelType) {
  struct Mode {
    const char* what;
    TW_UINT16 pixelType, bitDepth, bitsPerPixel;
  };
  const Mode modes[] = {{"grey", TWPT_GRAY, 8, 8},
                        {"colour 24-bit", TWPT_RGB, 8, 24},
                        {"colour 48-bit", TWPT_RGB, 16, 48},
                        {"line art", TWPT_BW, 1, 1}};
  for (int dpi : {75, 150, 300, 600}) {
    for (const Mode& m : modes) {
      SCOPED_TRACE(std::string(m.what) + " at " + std::to_string(dpi) + " dpi");
      Host host;
      ASSERT_TRUE(host.IsOpen());
      ASSERT_EQ(host.Set(ICAP_PIXELTYPE, TWTY_UINT16, m.pixelType), S);
      ASSERT_EQ(host.Set(ICAP_BITDEPTH, TWTY_UINT16, m.bitDepth), S);
      ASSERT_EQ(host.SetFix32(ICAP_XRESOLUTION, dpi), S);
      ASSERT_EQ(host.SetFix32(ICAP_YRESOLUTION, dpi), S);
      // Sharpening would move the edges the test measures.
      ASSERT_EQ(host.Set(kCapUnsharpMask, TWTY_BOOL, 0), S);
      // An inch square around the inch lines at 1 inch.
      ASSERT_EQ(host.SetFrame(0.5, 0.5, 1.5, 1.5), S);
      TW_UINT16 rc = 0;
      host.Enable(&rc);
      ASSERT_EQ(rc, S);
      Image im;
      ASSERT_TRUE(host.Transfer(im));
      EXPECT_EQ(im.info.BitsPerPixel, m.bitsPerPixel);
      EXPECT_EQ(im.Width(), uint32_t(dpi));
      EXPECT_EQ(im.Height(), uint32_t(dpi));
      // The line is 3/300 inch wide, centred 1/600 inch after the inch. Down the glass the
      // image starts where the device began reading, which the simulator reports.
      const double across = (0.5 + 1.0 / 600) * dpi;
      const double lineSteps = KoraSim::kGlassOrigin + (1.0 + 1.0 / 600) * KoraSim::kStepsPerInch;
      const double down = (lineSteps - KoraSim::Scans().back().firstLineY) / KoraSim::kStepsPerInch * dpi;
      EXPECT_NEAR(LineCentre(im, true, across, dpi / 10 + 2), across, 1.0) << "the inch line across";
      EXPECT_NEAR(LineCentre(im, false, down, dpi / 10 + 2), down, 1.0) << "the inch line down";
    }
  }
}

TEST_F(EndToEnd, AWhiteGlassScansFlatAfterCalibration) {
  const UInt32 dpi = 150, w = 3 * dpi, h = 2 * dpi;
  KoraSim::SetGlassImage(w, h, dpi, std::vector<UInt8>(size_t(w) * h * 3, 255));
  Host host;
  ASSERT_EQ(host.Set(ICAP_PIXELTYPE, TWTY_UINT16, TWPT_RGB), S);
  ASSERT_EQ(host.SetFix32(ICAP_XRESOLUTION, dpi), S);
  ASSERT_EQ(host.SetFix32(ICAP_YRESOLUTION, dpi), S);
  ASSERT_EQ(host.SetFrame(0.2, 0.2, 2.8, 1.8), S);
  TW_UINT16 rc = 0;
  host.Enable(&rc);
  ASSERT_EQ(rc, S);
  Image im;
  ASSERT_TRUE(host.Transfer(im));
  double lo = 1, hi = 0, sum = 0;
  for (uint32_t y = 0; y < im.Height(); ++y)
    for (uint32_t x = 0; x < im.Width(); ++x) {
      const double v = im.Value(x, y);
      lo = std::min(lo, v), hi = std::max(hi, v), sum += v;
    }
  EXPECT_GT(sum / (double(im.Width()) * im.Height()), 0.9) << "white";
  EXPECT_LT(hi - lo, 0.04) << "every pixel of the sensor corrected alike";
}

TEST_F(EndToEnd, AHostWithoutUserInterfaceIsToldReadyThenAskedToCloseAndStillGetsItsImage) {
  Host host;
  ASSERT_EQ(host.SetFrame(1, 1, 2, 2), S);
  TW_UINT16 rc = 0;
  const std::vector<TW_UINT16> messages = host.Enable(&rc);
  ASSERT_EQ(rc, S);
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0], MSG_XFERREADY);
  EXPECT_EQ(messages[1], MSG_CLOSEDSREQ);
  Image im;
  ASSERT_TRUE(host.Transfer(im));
  EXPECT_EQ(im.info.PixelType, TWPT_RGB) << "the default of a host that sets nothing";
  EXPECT_EQ(im.Width(), 75u);
  EXPECT_EQ(im.Height(), 75u);
}

TEST_F(EndToEnd, TheCapabilitiesAHostSeesFollowEachSet) {
  Host host;
  struct Case {
    TW_UINT16 pixelType, bitDepth;
    TW_UINT32 colourMode;
  };
  for (const Case& c : {Case{TWPT_GRAY, 16, 2}, Case{TWPT_RGB, 8, 3}, Case{TWPT_BW, 1, 0}, Case{TWPT_RGB, 16, 5},
                        Case{TWPT_GRAY, 8, 1}}) {
    SCOPED_TRACE(std::to_string(c.pixelType) + "/" + std::to_string(c.bitDepth));
    ASSERT_EQ(host.Set(ICAP_PIXELTYPE, TWTY_UINT16, c.pixelType), S);
    ASSERT_EQ(host.Set(ICAP_BITDEPTH, TWTY_UINT16, c.bitDepth), S);
    EXPECT_EQ(host.Current(ICAP_PIXELTYPE) & 0xFFFF, c.pixelType);
    EXPECT_EQ(host.Current(ICAP_BITDEPTH) & 0xFFFF, c.bitDepth);
    EXPECT_EQ(host.Current(kCapColorMode), c.colourMode);
  }

  // The frame in the host's units, and the image it makes at the resolution.
  ASSERT_EQ(host.SetFix32(ICAP_XRESOLUTION, 100), S);
  ASSERT_EQ(host.SetFix32(ICAP_YRESOLUTION, 100), S);
  ASSERT_EQ(host.SetFrame(1, 2, 3.5, 3), S);
  ASSERT_EQ(host.Set(ICAP_UNITS, TWTY_UINT16, TWUN_CENTIMETERS), S);
  TW_IMAGELAYOUT layout{};
  ASSERT_EQ(host.Image(DAT_IMAGELAYOUT, MSG_GET, &layout), S);
  EXPECT_NEAR(Value(layout.Frame.Left), 2.54, 0.01);
  EXPECT_NEAR(Value(layout.Frame.Right), 8.89, 0.01);
  EXPECT_NEAR(Value(layout.Frame.Bottom), 7.62, 0.01);
  TW_UINT16 rc = 0;
  host.Enable(&rc);
  ASSERT_EQ(rc, S);
  TW_IMAGEINFO info{};
  ASSERT_EQ(host.Image(DAT_IMAGEINFO, MSG_GET, &info), S);
  EXPECT_EQ(info.ImageWidth, 250);
  EXPECT_EQ(info.ImageLength, 100);
  EXPECT_EQ(info.PixelType, TWPT_GRAY);
  EXPECT_EQ(info.BitsPerPixel, 8);
  EXPECT_EQ(info.SamplesPerPixel, 1);
}

}  // namespace
