// Scans end to end: a host drives the built data source bundle through the data source
// manager stand-in, without the user interface, by memory transfer; the simulated scanner
// reads the glass. The test chart keeps its geometry at every resolution and pixel type, a
// white glass scans flat after calibration, the capabilities a host sees follow each SET, and
// the close request comes after the transfer announcement and does not stop the transfer.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "FrameworkResources.h"
#include "KoraSim.h"
#include "ScanHost.h"
#include "TestChart.h"
#include "TestRoot.h"

namespace {

using e2e::Host;
using e2e::Image;
using e2e::S;
using e2e::Value;
constexpr UInt16 kCapUnsharpMask = 0x8418;
constexpr UInt16 kCapColorMode = 0x8001;
constexpr UInt16 kCapRemoveDustOnPaper = 0x8416;

// The centre of the dark line nearest to `expected` along x (or y), from the mean brightness
// of each column (row) in a window around it, as far as it lies below the paper; -1 when the
// window holds no light paper. A line thinner than a pixel shows as a grey dip. The mean is
// taken over the middle half of the rows (columns), or over the band [from, to) of them.
double LineCentre(const Image& im, bool alongX, double expected, int reach, int from = -1, int to = -1) {
  const int n = int(alongX ? im.Width() : im.Height()), across = int(alongX ? im.Height() : im.Width());
  if (from < 0) from = across / 4, to = 3 * across / 4;
  std::vector<double> mean(size_t(n), 1.0);
  for (int i = 0; i < n; ++i) {
    double s = 0;
    for (int j = from; j < to; ++j) s += alongX ? im.Value(i, j) : im.Value(j, i);
    mean[size_t(i)] = s / (to - from);
  }
  double weight = 0, sum = 0, lightest = 0;
  const int first = std::max(0, int(expected) - reach), last = std::min(n - 1, int(expected) + reach);
  for (int i = first; i <= last; ++i) lightest = std::max(lightest, mean[size_t(i)]);
  if (lightest < 0.7) return -1;  // no paper around a line: nothing to measure
  for (int i = first; i <= last; ++i) {
    const double darkness = std::max(0.0, 0.85 * lightest - mean[size_t(i)]);
    weight += darkness;
    sum += darkness * (i + 0.5);
  }
  return weight > 0 ? sum / weight : -1;
}

// Where the brightness along a row (or down a column) crosses halfway between paper and ink
// within 4 pixels of `expected`, going into the ink or out of it; the boundary between pixels
// i - 1 and i lies at i. -1 when it does not cross there.
double Edge(const Image& im, bool alongX, uint32_t at, double expected, bool intoInk) {
  auto v = [&](int i) { return alongX ? im.Value(uint32_t(i), at) : im.Value(at, uint32_t(i)); };
  const int n = int(alongX ? im.Width() : im.Height());
  const int from = std::max(1, int(expected) - 4), to = std::min(n - 1, int(expected) + 4);
  double paper = 0, ink = 1;
  for (int i = from - 1; i <= to; ++i) paper = std::max(paper, v(i)), ink = std::min(ink, v(i));
  const double half = (paper + ink) / 2;
  for (int i = from; i <= to; ++i) {
    const double a = v(i - 1), b = v(i);
    if (intoInk ? a >= half && b < half : a < half && b >= half) return i - 0.5 + (a - half) / (a - b);
  }
  return -1;
}

// IEC 61966-2-1's decoding.
double FromSRGB(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }

class EndToEnd : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(KoraSim::UseDefaultGlass()); }
  // The image written as a PNG file in the test's root and put on the glass.
  void PutOnGlass(const GlassFile& file, const char* name) {
    const std::string path = mRoot.Path() + "/" + name;
    ASSERT_TRUE(WriteGlassPNG(file, path.c_str()));
    std::string why;
    ASSERT_TRUE(KoraSim::SetGlass(path, &why)) << why;
  }
  // One image of a frame in inches, without the sharpening that would move the edges measured.
  void ScanUnsharpened(TW_UINT16 pixelType, TW_UINT16 bitDepth, int dpi, const double frame[4], Image& im) {
    Host host;
    ASSERT_TRUE(host.IsOpen());
    ASSERT_EQ(host.Set(ICAP_PIXELTYPE, TWTY_UINT16, pixelType), S);
    ASSERT_EQ(host.Set(ICAP_BITDEPTH, TWTY_UINT16, bitDepth), S);
    ASSERT_EQ(host.SetFix32(ICAP_XRESOLUTION, dpi), S);
    ASSERT_EQ(host.SetFix32(ICAP_YRESOLUTION, dpi), S);
    ASSERT_EQ(host.Set(kCapUnsharpMask, TWTY_BOOL, 0), S);
    ASSERT_EQ(host.SetFrame(frame[0], frame[1], frame[2], frame[3]), S);
    TW_UINT16 rc = 0;
    host.Enable(&rc);
    ASSERT_EQ(rc, S);
    ASSERT_TRUE(host.Transfer(im));
  }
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
      // An inch square around the inch lines at 1 inch.
      const double frame[4] = {0.5, 0.5, 1.5, 1.5};
      Image im;
      ASSERT_NO_FATAL_FAILURE(ScanUnsharpened(m.pixelType, m.bitDepth, dpi, frame, im));
      EXPECT_EQ(im.info.BitsPerPixel, m.bitsPerPixel);
      EXPECT_EQ(im.Width(), uint32_t(dpi));
      EXPECT_EQ(im.Height(), uint32_t(dpi));
      // The line is 3/300 inch wide, centred 1/600 inch after the inch, from the frame's corner.
      const double across = (0.5 + 1.0 / 600) * dpi, down = across;
      // At 75 dpi the line is 3/4 of a pixel: a grey dip, which line art's threshold leaves white.
      if (dpi == 75 && m.pixelType == TWPT_BW) continue;
      EXPECT_NEAR(LineCentre(im, true, across, dpi / 20 + 2), across, 1.0) << "the inch line across";
      EXPECT_NEAR(LineCentre(im, false, down, dpi / 20 + 2), down, 1.0) << "the inch line down";
    }
  }
}

// Black squares drawn at 600 dpi at known millimetre positions come back where they are drawn
// and as large, counted from the frame's top-left corner, at every resolution in grey and
// colour, after a first start (the device just powered up, the strip searched) as after a
// cached one.
TEST_F(EndToEnd, SquaresComeBackWhereTheyAreDrawnAtEveryResolution) {
  struct Square {
    double left, top, size;  // millimetres
  };
  const Square squares[] = {{3.0, 4.0, 6.0}, {17.5, 6.3, 9.1}, {8.2, 21.0, 12.7}, {29.0, 27.5, 15.0}};
  constexpr UInt32 kGlassDPI = 600, kSide = 2 * kGlassDPI;
  auto pixel = [](double mm) { return UInt32(std::lround(mm / 25.4 * kGlassDPI)); };
  GlassFile glass;
  glass.width = glass.height = kSide;
  glass.dpi = kGlassDPI;
  glass.samples.assign(size_t(kSide) * kSide * 3, 255);
  for (const Square& q : squares)
    for (UInt32 y = pixel(q.top); y < pixel(q.top) + pixel(q.size); ++y)
      for (UInt32 x = pixel(q.left); x < pixel(q.left) + pixel(q.size); ++x)
        for (UInt32 c = 0; c < 3; ++c) glass.samples[(size_t(y) * kSide + x) * 3 + c] = 0;
  KoraSim::Reset();
  PutOnGlass(glass, "squares.png");
  for (int dpi : {75, 150, 300, 600}) {
    for (TW_UINT16 type : {TW_UINT16(TWPT_GRAY), TW_UINT16(TWPT_RGB)}) {
      SCOPED_TRACE(std::string(type == TWPT_GRAY ? "grey" : "colour") + " at " + std::to_string(dpi) + " dpi");
      if (dpi == 300 && type == TWPT_GRAY) KoraSim::PowerCycle();  // another first start
      const double frame[4] = {0, 0, 2, 2};
      Image im;
      ASSERT_NO_FATAL_FAILURE(ScanUnsharpened(type, 8, dpi, frame, im));
      ASSERT_EQ(im.Width(), uint32_t(2 * dpi));
      ASSERT_EQ(im.Height(), uint32_t(2 * dpi));
      const double scale = double(dpi) / kGlassDPI;
      for (const Square& q : squares) {
        const double left = pixel(q.left) * scale, top = pixel(q.top) * scale, size = pixel(q.size) * scale;
        const uint32_t middleX = uint32_t(left + size / 2), middleY = uint32_t(top + size / 2);
        const double l = Edge(im, true, middleY, left, true), r = Edge(im, true, middleY, left + size, false);
        const double t = Edge(im, false, middleX, top, true), b = Edge(im, false, middleX, top + size, false);
        SCOPED_TRACE("the square at " + std::to_string(q.left) + ", " + std::to_string(q.top) + " mm");
        EXPECT_NEAR(l, left, 1.0) << "left edge";
        EXPECT_NEAR(t, top, 1.0) << "top edge";
        EXPECT_NEAR(r - l, size, 1.0) << "width";
        EXPECT_NEAR(b - t, size, 1.0) << "height";
      }
    }
  }
}

// The driver's default tone without the user interface, as its definition gives it: a gamma
// of 1.8, whose dark end below the tone record's bending limit (4096 of 65535) follows the
// natural cubic spline through the record's points (0, 0), (1024, 2048), (4096, 4096) and
// (65535, 65535), each point's level taken to the power 2.2222 / 1.8 but the one at the limit
// put on the gamma curve. Input and output of 1.
double DefaultTone(double r) {
  constexpr double kGamma = 1.8, kLimit = 4096;
  const double x = r * 65535;
  if (x >= kLimit) return std::pow(r, 1 / kGamma);
  const double px[4] = {0, 1024, kLimit, 65535};
  double py[4];
  const double levels[4] = {0, 2048, 4096, 65535};
  for (int i = 0; i < 4; ++i) py[i] = 65536 * std::pow(levels[i] / 65536, 2.2222 / kGamma);
  py[2] = 65536 * std::pow(kLimit / 65536, 1 / kGamma);
  // Second derivatives m1, m2 of the natural spline (m0 = m3 = 0), from its two inner equations.
  double h[3], slope[3];
  for (int i = 0; i < 3; ++i) h[i] = px[i + 1] - px[i], slope[i] = (py[i + 1] - py[i]) / h[i];
  const double a = 2 * (h[0] + h[1]), b = h[1], d = 2 * (h[1] + h[2]);
  const double e = 6 * (slope[1] - slope[0]), f = 6 * (slope[2] - slope[1]);
  const double m[4] = {0, (e * d - b * f) / (a * d - b * b), (a * f - b * e) / (a * d - b * b), 0};
  const int i = x < px[1] ? 0 : 1;
  const double t0 = px[i + 1] - x, t1 = x - px[i];
  const double y = (m[i] * t0 * t0 * t0 + m[i + 1] * t1 * t1 * t1) / (6 * h[i]) + (py[i] / h[i] - m[i] * h[i] / 6) * t0 +
                   (py[i + 1] / h[i] - m[i + 1] * h[i] / 6) * t1;
  return y / 65536;
}

// A grey wedge drawn in sRGB, from white to black in 16 steps, scanned with the defaults of a
// host without the user interface, comes back as the file encodes it, within what the driver's
// default tone curve and sRGB's differ by at each step (and 3 levels for the sensor, its
// shading and rounding). The same reflectances in a linear 16-bit file (gamma 1) scan alike.
TEST_F(EndToEnd, AGreyWedgeComesBackAsItsFileEncodesIt) {
  constexpr UInt32 kSteps = 16, kStepWidth = 90, kHeight = 180;  // 300-dpi pixels
  GlassFile srgb, linear;
  for (GlassFile* f : {&srgb, &linear}) {
    f->width = kSteps * kStepWidth;
    f->height = kHeight;
    f->dpi = 300;
    f->channels = 1;
  }
  srgb.encoding = GlassFile::Encoding::Unstated;
  linear.encoding = GlassFile::Encoding::Gamma;
  linear.gamma = 1.0;
  linear.bits = 16;
  for (UInt32 y = 0; y < kHeight; ++y)
    for (UInt32 x = 0; x < srgb.width; ++x) {
      const UInt32 level = 255 - 17 * (x / kStepWidth);
      srgb.samples.push_back(UInt16(level));
      linear.samples.push_back(UInt16(std::lround(FromSRGB(level / 255.0) * 65535)));
    }
  std::vector<double> first;
  for (const GlassFile* f : {&srgb, &linear}) {
    SCOPED_TRACE(f == &srgb ? "sRGB" : "linear");
    PutOnGlass(*f, f == &srgb ? "wedge.png" : "wedge-linear.png");
    Host host;
    ASSERT_EQ(host.Set(ICAP_PIXELTYPE, TWTY_UINT16, TWPT_GRAY), S);
    ASSERT_EQ(host.SetFix32(ICAP_XRESOLUTION, 300), S);
    ASSERT_EQ(host.SetFix32(ICAP_YRESOLUTION, 300), S);
    ASSERT_EQ(host.SetFrame(0, 0, kSteps * kStepWidth / 300.0, kHeight / 300.0), S);
    TW_UINT16 rc = 0;
    host.Enable(&rc);
    ASSERT_EQ(rc, S);
    Image im;
    ASSERT_TRUE(host.Transfer(im));
    ASSERT_EQ(im.Width(), kSteps * kStepWidth);
    for (UInt32 k = 0; k < kSteps; ++k) {
      double sum = 0;
      UInt32 n = 0;
      for (UInt32 y = kHeight / 4; y < 3 * kHeight / 4; ++y)
        for (UInt32 x = k * kStepWidth + kStepWidth / 4; x < (k + 1) * kStepWidth - kStepWidth / 4; ++x, ++n)
          sum += im.Value(x, y) * 255;
      const double scanned = sum / n, drawn = 255 - 17.0 * k;
      const double bound = std::fabs(255 * DefaultTone(FromSRGB(drawn / 255)) - drawn) + 3;
      if (f == &srgb) {
        first.push_back(scanned);
        EXPECT_NEAR(scanned, drawn, bound) << "step " << k << ", drawn at " << drawn;
      } else {
        EXPECT_NEAR(scanned, first[k], 1.0) << "step " << k;
      }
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

// The scan's stages cut their rows among a team of threads (KORA_THREADS, else the machine's
// cores); the host gets the same bytes as from the scan thread alone, with and without filters.
TEST_F(EndToEnd, AScanOnATeamOfThreadsIsTheOneThreadScan) {
  struct Case {
    const char* name;
    TW_UINT16 bitDepth;
    bool filters;  // dust removal and the unsharp mask
  };
  const Case cases[] = {{"24-bit", 8, false}, {"24-bit, dust and unsharp mask", 8, true},
                        {"48-bit, dust and unsharp mask", 16, true}};
  const char* was = std::getenv("KORA_THREADS");
  const std::string kept = was ? was : "";
  {
    Host host;  // the calibration, which only the first scan of a root makes
    Image warm;
    ASSERT_EQ(host.SetFrame(1, 1, 1.2, 1.2), S);
    TW_UINT16 rc = 0;
    host.Enable(&rc);
    ASSERT_TRUE(host.Transfer(warm));
  }
  for (const Case& c : cases) {
    Image images[2];
    for (int i = 0; i < 2; ++i) {
      setenv("KORA_THREADS", i == 0 ? "1" : "4", 1);
      Host host;
      ASSERT_TRUE(host.IsOpen());
      ASSERT_EQ(host.Set(ICAP_BITDEPTH, TWTY_UINT16, c.bitDepth), S);
      ASSERT_EQ(host.SetFix32(ICAP_XRESOLUTION, 300), S);
      ASSERT_EQ(host.SetFix32(ICAP_YRESOLUTION, 300), S);
      ASSERT_EQ(host.Set(kCapUnsharpMask, TWTY_BOOL, c.filters ? 1 : 0), S);
      if (c.filters) {
        ASSERT_EQ(host.Set(kCapRemoveDustOnPaper, TWTY_UINT16, 2), S);
      }
      ASSERT_EQ(host.SetFrame(0.5, 0.5, 2.5, 1.2), S);
      TW_UINT16 rc = 0;
      host.Enable(&rc);
      ASSERT_EQ(rc, S);
      ASSERT_TRUE(host.Transfer(images[i])) << c.name;
    }
    EXPECT_EQ(images[1].Width(), images[0].Width()) << c.name;
    EXPECT_EQ(images[1].Height(), images[0].Height()) << c.name;
    EXPECT_TRUE(images[1].pixels == images[0].pixels) << c.name;
  }
  if (was)
    setenv("KORA_THREADS", kept.c_str(), 1);
  else
    unsetenv("KORA_THREADS");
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

// A host without the user interface that turns the multiple-document mode on gets the chart's
// page, which covers the glass, as its one document found: scanned raw into the glass file at the resolutions the output
// needs, copied on the multi-crop thread into the document file and handed over from there.
// Afterwards the files are gone and the host's settings are its own again.
TEST_F(EndToEnd, TheMultipleDocumentModeHandsAHostWithoutUserInterfaceTheWholeGlass) {
  constexpr UInt16 kCapMultiScan = 0x8414, kCapMirror = 0x8002;
  struct Case {
    const char* what;
    TW_UINT16 pixelType;
    int dpi;
    TW_INT16 bitsPerPixel;
  };
  const Case cases[] = {{"colour at 150 dpi", TWPT_RGB, 150, 24}, {"grey at 75 dpi", TWPT_GRAY, 75, 8}};
  std::string names[2];
  {
    FrameworkResources resources;
    ASSERT_TRUE(resources.Open());
    for (int i = 0; i < 2; ++i) {
      Str255 name{};
      GetIndString(name, 16062, short(6 + i));
      names[i].assign(reinterpret_cast<const char*>(name + 1), name[0]);
      ASSERT_FALSE(names[i].empty());
    }
  }
  // The glass the simulator shows is the chart's page.
  const TestChart page = MakeTestChart(300);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KoraSim::Reset();
    ASSERT_TRUE(KoraSim::UseDefaultGlass());
    const double width = double(page.width) / page.dpi * c.dpi, height = double(page.height) / page.dpi * c.dpi;
    Image im;
    std::vector<Image> images;
    std::vector<int> pending;
    {
      Host host;
      ASSERT_TRUE(host.IsOpen());
      ASSERT_EQ(host.Set(ICAP_PIXELTYPE, TWTY_UINT16, c.pixelType), S);
      ASSERT_EQ(host.Set(ICAP_BITDEPTH, TWTY_UINT16, 8), S);
      ASSERT_EQ(host.SetFix32(ICAP_XRESOLUTION, c.dpi), S);
      ASSERT_EQ(host.SetFix32(ICAP_YRESOLUTION, c.dpi), S);
      ASSERT_EQ(host.Set(kCapUnsharpMask, TWTY_BOOL, 0), S);
      ASSERT_EQ(host.Set(ICAP_ORIENTATION, TWTY_UINT16, TWOR_ROT90), S);
      ASSERT_EQ(host.Set(CAP_INDICATORS, TWTY_BOOL, 0), S);
      ASSERT_EQ(host.SetFrame(1, 1, 2, 3), S);
      ASSERT_EQ(host.Set(kCapMultiScan, TWTY_BOOL, 1), S);
      TW_UINT16 rc = 0;
      const std::vector<TW_UINT16> messages = host.Enable(&rc);
      ASSERT_EQ(rc, S);
      ASSERT_EQ(messages.size(), 2u);
      EXPECT_EQ(messages[0], MSG_XFERREADY);
      EXPECT_EQ(messages[1], MSG_CLOSEDSREQ) << "the close request as after an ordinary scan";
      ASSERT_TRUE(host.TransferAll(images, pending));
      ASSERT_EQ(images.size(), 1u);
      EXPECT_EQ(pending, std::vector<int>{0});

      // The host's own settings again.
      EXPECT_EQ(host.CurrentFix32(ICAP_XRESOLUTION), c.dpi);
      EXPECT_EQ(host.Current(ICAP_PIXELTYPE) & 0xFFFF, c.pixelType);
      EXPECT_EQ(host.Current(ICAP_ORIENTATION) & 0xFFFF, TWOR_ROT90);
      EXPECT_EQ(host.Current(kCapMirror) & 0xFF, 0u);
      EXPECT_EQ(host.Current(CAP_INDICATORS) & 0xFF, 0u);
      TW_IMAGELAYOUT layout{};
      ASSERT_EQ(host.Image(DAT_IMAGELAYOUT, MSG_GET, &layout), S);
      EXPECT_NEAR(Value(layout.Frame.Left), 1, 0.01);
      EXPECT_NEAR(Value(layout.Frame.Bottom), 3, 0.01);
      EXPECT_EQ(host.Current(kCapMultiScan) & 0xFF, 0u) << "the run is over";
    }
    im = images.front();
    EXPECT_EQ(im.info.BitsPerPixel, c.bitsPerPixel);
    // Found and trimmed, the page loses at most a pixel or two of its edges.
    EXPECT_NEAR(im.Width(), width, 2.0) << "the bed at the output resolution";
    EXPECT_NEAR(im.Height(), height, 2.0);
    EXPECT_NEAR(e2e::Value(im.info.XResolution), c.dpi, 0.01);
    // The chart's inch lines, counted from the glass's corner, where only paper lies around
    // them: across near the glass's foot, down near its left edge.
    for (int inch : {1, 4, 7}) {
      const double at = (inch + 1.0 / 600) * c.dpi;
      EXPECT_NEAR(LineCentre(im, true, at, c.dpi / 20 + 2, int(10.2 * c.dpi), int(10.8 * c.dpi)), at, 1.0)
          << "the line " << inch << " inches across";
      EXPECT_NEAR(LineCentre(im, false, at, c.dpi / 20 + 2, int(0.2 * c.dpi), int(0.8 * c.dpi)), at, 1.0)
          << "the line " << inch << " inches down";
    }
    // One scan of the glass, at the resolutions the scanner's table gives the output.
    const std::vector<KoraSim::ScanRecord> scans = KoraSim::Scans();
    ASSERT_FALSE(scans.empty());
    const KoraSim::ScanRecord& glass = scans.back();
    ASSERT_GT(glass.stepOptical, 0u);
    ASSERT_GT(glass.stepsPerLine, 0u);
    EXPECT_EQ(KoraSim::kOpticalDPI / glass.stepOptical, UInt32(c.dpi));
    EXPECT_EQ(KoraSim::kStepsPerInch / glass.stepsPerLine, UInt32(c.dpi));
    for (const std::string& name : names)
      for (const auto& f : std::filesystem::recursive_directory_iterator(mRoot.Path()))
        EXPECT_NE(f.path().filename().string(), name) << "left behind: " << f.path();
  }
}

}  // namespace
