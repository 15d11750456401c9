// Deskew and trimming end to end: a photo found on a 75-dpi prescan is cut out of the same glass
// drawn at 150 or 300 dpi and resampled to 600 x 300 dpi, as a descreened scan comes. The
// result must be upright (the marker top-left, the photo's inner dark line straight along each
// side), the photo's size at 600 x 300 dpi, and close to the photo as the generator drew it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>


#include "CropFixture.h"
#include "PngFile.h"
#include "kNewPtr.h"

namespace {

using mc::Bind;
using mc::CropRoot;
using mc::Image;

constexpr uint32_t kXRes = 600, kYRes = 300;

// Bilinear resampling of packed RGB from one size to another, pixel centres aligned.
std::vector<uint8_t> Resample(const std::vector<uint8_t>& rgb, int w, int h, int nw, int nh) {
  std::vector<uint8_t> out(size_t(nw) * nh * 3);
  for (int y = 0; y < nh; ++y) {
    const double fy = std::clamp((y + 0.5) * h / nh - 0.5, 0.0, h - 1.0);
    const int y0 = int(fy), y1 = std::min(y0 + 1, h - 1);
    const double ay = fy - y0;
    for (int x = 0; x < nw; ++x) {
      const double fx = std::clamp((x + 0.5) * w / nw - 0.5, 0.0, w - 1.0);
      const int x0 = int(fx), x1 = std::min(x0 + 1, w - 1);
      const double ax = fx - x0;
      for (int c = 0; c < 3; ++c) {
        auto at = [&](int xx, int yy) { return double(rgb[(size_t(yy) * w + xx) * 3 + c]); };
        const double v = (at(x0, y0) * (1 - ax) + at(x1, y0) * ax) * (1 - ay) + (at(x0, y1) * (1 - ax) + at(x1, y1) * ax) * ay;
        out[(size_t(y) * nw + x) * 3 + c] = uint8_t(std::lround(v));
      }
    }
  }
  return out;
}

int Luminance(const uint8_t* p) { return (3 * p[0] + 6 * p[1] + p[2]) / 10; }

// Where the inner dark line lies along one side: per row (or column) of the middle half, the
// darkest position within the given depth from that side.
std::vector<int> LineAlong(const SMCImageInfo& r, char side, int depth) {
  std::vector<int> at;
  const bool rows = side == 'l' || side == 'r';
  const int n = rows ? int(r.height) : int(r.width);
  for (int i = n / 4; i < 3 * n / 4; ++i) {
    int darkest = 0, value = 256;
    for (int d = 0; d < depth; ++d) {
      const int x = side == 'l' ? d : side == 'r' ? int(r.width) - 1 - d : i;
      const int y = side == 't' ? d : side == 'b' ? int(r.height) - 1 - d : i;
      const int v = Luminance(r.pixels + size_t(y) * r.rowBytes + size_t(x) * 3);
      if (v < value) value = v, darkest = d;
    }
    at.push_back(darkest);
  }
  return at;
}

TEST(Deskew, PhotosFoundAt75DpiComeOutUprightAndTrimmedAt600By300Dpi) {
  CropRoot root;
  ASSERT_TRUE(root.ResourcesOpen());
  for (double angle : {0.0, 7.0, -12.0})
    for (uint32_t dpi : {150u, 300u}) {
      SCOPED_TRACE("angle " + std::to_string(angle) + ", drawn at " + std::to_string(dpi) + " dpi");
      auto spec = [&](uint32_t at) {
        PhotoGlassSpec s;
        s.dpi = at, s.width = 5, s.height = 6;
        GlassPhoto p;
        p.centreX = 2.5, p.centreY = 3.0, p.angle = angle, p.seed = 23;
        s.photos = {p};
        return s;
      };
      Image prescan = mc::AsImage(mc::AsScanned(MakePhotoGlass(spec(75)), 24), 75, 75);
      TArray<SPoly> polygons;
      ASSERT_EQ(CMultiCropThread::DoSearchOnImage(Bind(prescan), kCropEach, &polygons, nullptr), 0);
      ASSERT_EQ(polygons.GetCount(), 1);
      SPoly poly;
      polygons.FetchItemAt(1, poly);

      const PhotoGlass drawn = MakePhotoGlass(spec(dpi));
      const int w = int(5 * kXRes), h = int(6 * kYRes);
      Image source;
      source.pixels = Resample(ThroughGamma(drawn.rgb, mc::kScannerGamma), int(drawn.width), int(drawn.height), w, h);
      source.info = SMCImageInfo{3, uint32_t(w), uint32_t(h), uint32_t(w * 3), kXRes, kYRes, 0, 0, nullptr};
      SMCImageInfo r{};
      ASSERT_EQ(CMultiCropThread::DoAdjustImage(poly, Bind(source), r, 1), 0);
      ASSERT_NE(r.pixels, nullptr);

      // The polygon's corners are whole work pixels (8 x 4 pixels here): each side of the
      // result may lie one of them off the photo's edge, and a corner off by one turns the
      // photo by up to a fifth of a degree.
      const int rx = int(kXRes / 75), ry = int(kYRes / 75);
      EXPECT_NEAR(double(r.width), 3.0 * kXRes, 2 * rx);
      EXPECT_NEAR(double(r.height), 4.0 * kYRes, 2 * ry);

      // The marker's magenta ring lies 0.15 inch into the top-left corner and nowhere else.
      auto magenta = [&](double fx, double fy) {
        const uint8_t* p = r.pixels + size_t(fy * r.height) * r.rowBytes + size_t(fx * r.width) * 3;
        return p[0] > p[1] + 80 && p[2] > p[1] + 60;
      };
      EXPECT_TRUE(magenta(0.15 / 3, 0.15 / 4)) << "top-left";
      EXPECT_FALSE(magenta(1 - 0.15 / 3, 0.15 / 4)) << "top-right";
      EXPECT_FALSE(magenta(0.15 / 3, 1 - 0.15 / 4)) << "bottom-left";
      EXPECT_FALSE(magenta(1 - 0.15 / 3, 1 - 0.15 / 4)) << "bottom-right";

      // The line lies within a pixel and the turn of one work pixel of its middle. Where the
      // trimming's strongest step is the line itself the side may cut through it, as it does
      // along part of one side of the photo turned by 7 degrees: at least half of the rows
      // (columns) keep it.
      for (char side : {'l', 'r', 't', 'b'}) {
        const bool across = side == 'l' || side == 'r';
        std::vector<int> at = LineAlong(r, side, across ? 3 * rx : 3 * ry);
        ASSERT_FALSE(at.empty());
        std::vector<int> sorted = at;
        std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
        const int median = sorted[sorted.size() / 2], tolerance = 1 + (across ? rx : ry) / 2;
        const size_t near = size_t(std::count_if(at.begin(), at.end(), [&](int d) { return std::abs(d - median) <= tolerance; }));
        EXPECT_GE(near * 2, at.size()) << "the dark line straight along side " << side << " at " << median;
      }

      // Against the upright photo as drawn, brought to the result's grid.
      const PhotoTruth& t = drawn.photos[0];
      const std::vector<uint8_t> upright =
          Resample(ThroughGamma(t.rgb, mc::kScannerGamma), int(t.width), int(t.height), int(r.width), int(r.height));
      double diff = 0;
      for (uint32_t y = 0; y < r.height; ++y)
        for (uint32_t x = 0; x < r.width * 3; ++x)
          diff += std::abs(int(r.pixels[y * r.rowBytes + x]) - int(upright[(size_t(y) * r.width) * 3 + x]));
      EXPECT_LT(diff / (double(r.width) * r.height * 3), 12.0);
      kDisposePtr(reinterpret_cast<char*>(r.pixels));
    }
  param = MC_PARAM{};
}

// The shipped glass: its three photos, found at 75 dpi, cut from the 300-dpi image.
TEST(Deskew, TheThreePhotosOfTheShippedGlassComeOutUprightAndTrimmed) {
  CropRoot root;
  ASSERT_TRUE(root.ResourcesOpen());
  KoraPngPixels png;
  const std::string path = std::string(KORA_DATA_DIR "/PhotoGlass.png");
  ASSERT_TRUE(KoraReadPng(path, 3, &png)) << path;
  Image source;
  source.pixels = ThroughGamma(png.samples, mc::kScannerGamma);
  source.info = SMCImageInfo{3, png.width, png.height, png.width * 3, 300, 300, 0, 0, nullptr};

  Image prescan = mc::AsImage(mc::AsScanned(MakePhotoGlass(ShippedPhotoGlass(75)), 24), 75, 75);
  TArray<SPoly> polygons;
  ASSERT_EQ(CMultiCropThread::DoSearchOnImage(Bind(prescan), kCropEach, &polygons, nullptr), 0);
  ASSERT_EQ(polygons.GetCount(), 3);
  // In the raster order of their first pixels: the upright photo, the one at +7 degrees, the
  // one at -12 degrees lying on its long side.
  const uint32_t sizes[3][2] = {{900, 1200}, {900, 1200}, {1200, 900}};
  for (ArrayIndexT k = 1; k <= 3; ++k) {
    SCOPED_TRACE("photo " + std::to_string(k));
    SPoly poly;
    polygons.FetchItemAt(k, poly);
    SMCImageInfo r{};
    ASSERT_EQ(CMultiCropThread::DoAdjustImage(poly, Bind(source), r, 1), 0);
    // Within three work pixels (4 pixels each here): the search's corners on this glass lie up
    // to a work pixel and a half off the photos' at each end of a side.
    EXPECT_NEAR(double(r.width), sizes[k - 1][0], 12);
    EXPECT_NEAR(double(r.height), sizes[k - 1][1], 12);
    const uint8_t* ring = r.pixels + size_t(0.15 * 300) * r.rowBytes + size_t(0.15 * 300) * 3;
    EXPECT_TRUE(ring[0] > ring[1] + 80 && ring[2] > ring[1] + 60) << "the marker top-left";
    kDisposePtr(reinterpret_cast<char*>(r.pixels));
  }
  param = MC_PARAM{};
}

}  // namespace
