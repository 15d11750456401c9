// The deskew and trimming of one photo on small hand-made images: the upright quadrilateral
// copied exactly with its margin, the bilinear sample and its edge, the side searches of the
// trimming on profiles whose steps are known, the white-frame pass with and without its flag,
// the halving, and the empty results of a degenerate quadrilateral or an inverted rectangle.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <vector>

#include "MC_AdjustImage.h"
#include "MacMemory.h"
#include "kNewPtr.h"

namespace {

MC_IMAGE_INFO Info(int w, int h, int bits, int res = 75) {
  MC_IMAGE_INFO i{};
  i.width = uint16_t(w), i.height = uint16_t(h), i.bitsPerPixel = uint16_t(bits);
  i.rowBytes = uint16_t(w * bits / 8), i.xResolution = i.yResolution = uint16_t(res);
  return i;
}

MC_PICTURE_INFO Upright(int x0, int y0, int x1, int y1) {
  MC_PICTURE_INFO p{};
  p.x0 = x0, p.y0 = y0, p.x1 = x1, p.y1 = y1;
  p.corner[0] = {x0, y0}, p.corner[1] = {x1, y0}, p.corner[2] = {x1, y1}, p.corner[3] = {x0, y1};
  return p;
}

// The trimming distances in work pixels; at 75 dpi one work pixel is one image pixel.
void TrimmingParam() {
  param = MC_PARAM{};
  param.BasisResolution = 75;
  param.MaxDiff = 40, param.WhiteTh = 200;
  param.Trimming_adjust = 1, param.Trimming_range = 10;
  param.Trimming_white_range = 2, param.Trimming_outer_th = 220, param.Trimming_inner_th = 200;
  param.Trimming_inner_range = 6;
  param.Trimming_wf_adjust = 1, param.Trimming_wf_range = 16, param.Trimming_wf_start = 2;
}

// A grey image whose value depends only on the distance to the nearest edge.
std::vector<Pixel8> Framed(int size, const std::function<uint8_t(int)>& profile) {
  std::vector<Pixel8> px(size_t(size) * size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const int d = std::min(std::min(x, size - 1 - x), std::min(y, size - 1 - y));
      px[size_t(y) * size + x].v = profile(d);
    }
  return px;
}

TEST(Rotate, AnUprightQuadrilateralIsCopiedExactlyWithAMarginOf128Outside) {
  param = MC_PARAM{};
  param.BasisResolution = 75;
  const int w = 40, h = 30;
  std::vector<Pixel24> src(size_t(w) * h);
  for (size_t i = 0; i < src.size(); ++i) src[i] = {uint8_t(i * 7), uint8_t(i * 13 + 1), uint8_t(i * 29 + 2)};
  MC_IMAGE_INFO info = Info(w, h, 24);
  // Corners (2, 2) .. (35, 27): the copy starts 5 pixels before them; its last column and row
  // sample at the source's last column and row, where the 2 x 2 block leaves the image.
  MC_PICTURE_INFO photo = Upright(2, 2, 35, 27);
  MC_IMAGE_INFO dst{};
  Pixel24* out = nullptr;
  const long live = KoraMemLiveHandles();
  ASSERT_EQ(Rotate<Pixel24>(&info, src.data(), &dst, &out, &photo, MC_POINT{5, 5}), 0);
  ASSERT_NE(out, nullptr);
  ASSERT_EQ(dst.width, 43);
  ASSERT_EQ(dst.height, 35);
  EXPECT_EQ(dst.rowBytes, 43 * 3);
  EXPECT_EQ(dst.bitsPerPixel, 24);
  int mismatches = 0;
  for (int y = 0; y < dst.height; ++y)
    for (int x = 0; x < dst.width; ++x) {
      const int sx = x - 3, sy = y - 3;
      const bool inside = sx >= 0 && sx <= w - 2 && sy >= 0 && sy <= h - 2;
      const Pixel24 want = inside ? src[size_t(sy) * w + sx] : Pixel24{128, 128, 128};
      const Pixel24 got = out[size_t(y) * dst.width + x];
      if (got.r != want.r || got.g != want.g || got.b != want.b) ++mismatches;
    }
  EXPECT_EQ(mismatches, 0);
  kDisposePtr(reinterpret_cast<char*>(out));
  EXPECT_EQ(KoraMemLiveHandles(), live);
}

TEST(Rotate, ASideShorterThanOnePixelGivesAnEmptyImageAndNoBlock) {
  param = MC_PARAM{};
  param.BasisResolution = 75;
  std::vector<Pixel8> src(100, Pixel8{50});
  MC_IMAGE_INFO info = Info(10, 10, 8);
  for (MC_PICTURE_INFO photo : {Upright(3, 3, 3, 8), Upright(3, 3, 8, 3)}) {
    MC_IMAGE_INFO dst{};
    Pixel8* out = reinterpret_cast<Pixel8*>(&info);
    EXPECT_EQ(Rotate<Pixel8>(&info, src.data(), &dst, &out, &photo, MC_POINT{5, 5}), 0);
    EXPECT_EQ(out, nullptr);
    EXPECT_TRUE(dst.width == 0 || dst.height == 0);
    void* block = &info;
    EXPECT_EQ(MC_AdjustImage(&info, src.data(), &photo, &dst, &block, 1), 0);
    EXPECT_EQ(block, nullptr);
    EXPECT_TRUE(dst.width == 0 || dst.height == 0);
  }
}

TEST(GetPixelColor, SamplesBilinearlyAndGives128WhereTheBlockLeavesTheImage) {
  // p00 0, p10 100, p01 200, p11 40: halfway in both directions the mean of the four, 85.
  std::vector<Pixel8> px = {{0}, {100}, {7}, {200}, {40}, {7}, {7}, {7}, {7}};
  MC_IMAGE_INFO info = Info(3, 3, 8);
  EXPECT_EQ(GetPixelColor<Pixel8>(&info, px.data(), 0, 0, 2048, 2048).v, 85);
  EXPECT_EQ(GetPixelColor<Pixel8>(&info, px.data(), 0, 0, 0, 0).v, 0);
  EXPECT_EQ(GetPixelColor<Pixel8>(&info, px.data(), 0, 0, 4096, 0).v, 100);
  EXPECT_EQ(GetPixelColor<Pixel8>(&info, px.data(), 0, 0, 2 * 4096, 0).v, 128) << "the last column";
  EXPECT_EQ(GetPixelColor<Pixel8>(&info, px.data(), 0, 0, 0, 2 * 4096).v, 128) << "the last row";
  EXPECT_EQ(GetPixelColor<Pixel8>(&info, px.data(), 0, 0, -1, 0).v, 128) << "left of the first column";
  std::vector<Pixel24> rgb = {{10, 20, 30}, {30, 40, 50}, {10, 20, 30}, {30, 40, 50}};
  MC_IMAGE_INFO info24 = Info(2, 2, 24);
  // Only (0, 0) has its whole block inside a 2 x 2 image.
  const Pixel24 mid = GetPixelColor<Pixel24>(&info24, rgb.data(), 0, 0, 2048, 0);
  EXPECT_EQ(mid.r, 20);
  EXPECT_EQ(mid.g, 30);
  EXPECT_EQ(mid.b, 40);
  const Pixel24 out = GetPixelColor<Pixel24>(&info24, rgb.data(), 0, 0, 4096, 0);
  EXPECT_EQ(out.r + out.g + out.b, 3 * 128);
}

TEST(Trimming, EachSideMovesToTheStepTheBandCallsFor) {
  struct Case {
    const char* name;
    std::function<uint8_t(int)> profile;
    int32_t range;
    int flags;
    int x0, y0, width, height;  // of the cropped image on a 200-pixel square
  };
  // With adjust 1 a side found at distance d from the edge keeps d + 1 .. 198 - d: the
  // exclusive right and bottom sides are the found position less the adjustment.
  auto kept = [](int d) { return 197 - 2 * d; };
  const Case cases[] = {
      // Mean below WhiteTh: the walk runs to the band's end and takes the strongest step
      // (160 at 7), passing the first one above MaxDiff (52 at 3).
      {"a band darker than WhiteTh", [](int d) { return uint8_t(d < 3 ? 128 : d < 7 ? 180 : 20); }, 10, 0, 8, 8,
       kept(7), kept(7)},
      // Mean above WhiteTh: the first step above MaxDiff (43 at 3) ends the walk before the
      // stronger ones at 7 and 8.
      {"a brighter band, a step above MaxDiff",
       [](int d) { return uint8_t(d < 3 ? 255 : d < 7 ? 212 : d < 8 ? 150 : 255); }, 10, 0, 4, 4, kept(3), kept(3)},
      // ... and with no step above it, the strongest (35 at 7 over 30 at 3).
      {"a brighter band, no step above MaxDiff", [](int d) { return uint8_t(d < 3 ? 255 : d < 7 ? 225 : 190); }, 10,
       0, 8, 8, kept(7), kept(7)},
      // No band: every side moves by the adjustment alone.
      {"a band of zero width", [](int d) { return uint8_t(d < 3 ? 128 : d < 7 ? 180 : 20); }, 0, 0, 1, 1, 197, 197},
      // A white frame from 3 to 9 around a dark picture: the first pass stops at the frame's
      // outer edge; the frame pass, allowed, moves on to the picture at 10.
      {"a white frame kept with flags 0", [](int d) { return uint8_t(d < 3 ? 150 : d < 10 ? 250 : 60); }, 10, 0, 4, 4,
       kept(3), kept(3)},
      {"a white frame removed with flags 1", [](int d) { return uint8_t(d < 3 ? 150 : d < 10 ? 250 : 60); }, 10, 1,
       11, 11, kept(10), kept(10)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TrimmingParam();
    param.Trimming_range = c.range;
    std::vector<Pixel8> src = Framed(200, c.profile);
    MC_IMAGE_INFO info = Info(200, 200, 8);
    Pixel8* block = reinterpret_cast<Pixel8*>(kNewPtr(long(src.size())));
    ASSERT_NE(block, nullptr);
    std::copy(src.begin(), src.end(), block);
    ASSERT_EQ(Trimming<Pixel8>(&info, &block, &param, c.flags), 0);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(info.width, c.width);
    EXPECT_EQ(info.height, c.height);
    EXPECT_EQ(info.rowBytes, c.width);
    EXPECT_EQ(block[0].v, src[size_t(c.y0) * 200 + c.x0].v) << "the crop starts at the found sides";
    EXPECT_EQ(block[size_t(c.height - 1) * c.width + c.width - 1].v,
              src[size_t(c.y0 + c.height - 1) * 200 + c.x0 + c.width - 1].v);
    kDisposePtr(reinterpret_cast<char*>(block));
  }
}

TEST(Trimming, AnInvertedRectangleLeavesAnEmptyImageAndNoBlock) {
  TrimmingParam();
  param.Trimming_wf_adjust = 150;  // the frame pass pushes each side past the opposite one
  std::vector<Pixel8> src = Framed(200, [](int d) { return uint8_t(d < 3 ? 150 : d < 10 ? 250 : 60); });
  MC_IMAGE_INFO info = Info(200, 200, 8);
  Pixel8* block = reinterpret_cast<Pixel8*>(kNewPtr(long(src.size())));
  std::copy(src.begin(), src.end(), block);
  const long live = KoraMemLiveHandles();
  ASSERT_EQ(Trimming<Pixel8>(&info, &block, &param, 1), 0);
  EXPECT_EQ(block, nullptr);
  EXPECT_TRUE(info.width == 0 || info.height == 0);
  EXPECT_EQ(KoraMemLiveHandles(), live - 1) << "the old block is released, no new one made";
}

TEST(Trimming, DistancesFromTheFileBeyondAnyImageStayInsideIt) {
  TrimmingParam();
  param.BasisResolution = 1;  // every distance times 75
  param.Trimming_range = INT32_MAX, param.Trimming_adjust = INT32_MIN;
  param.Trimming_white_range = INT32_MAX, param.Trimming_inner_range = INT32_MIN;
  std::vector<Pixel8> src = Framed(200, [](int d) { return uint8_t(d < 3 ? 150 : d < 10 ? 250 : 60); });
  MC_IMAGE_INFO info = Info(200, 200, 8);
  Pixel8* block = reinterpret_cast<Pixel8*>(kNewPtr(long(src.size())));
  std::copy(src.begin(), src.end(), block);
  ASSERT_EQ(Trimming<Pixel8>(&info, &block, &param, 1), 0);
  EXPECT_LE(info.width, 200);
  EXPECT_LE(info.height, 200);
  kDisposePtr(reinterpret_cast<char*>(block));
}

TEST(Trimming, AZeroWidthFrameStripGivesNoFrame) {
  TrimmingParam();
  std::vector<Pixel8> src = Framed(200, [](int d) { return uint8_t(d < 3 ? 150 : d < 10 ? 250 : 60); });
  MC_IMAGE_INFO info = Info(200, 200, 8);
  MC_RECT r{4, 4, 195, 195};
  EXPECT_EQ(CheckWhiteFrame<Pixel8>(&info, src.data(), &r, MC_POINT{2, 2}, MC_POINT{6, 6}, 220, 200), 1);
  EXPECT_EQ(CheckWhiteFrame<Pixel8>(&info, src.data(), &r, MC_POINT{0, 0}, MC_POINT{6, 6}, 220, 200), 0);
  EXPECT_TRUE(std::isnan(CalcMean<Pixel8>(&info, src.data(), 5, 0, 5, 200)));
  EXPECT_DOUBLE_EQ(CalcMean<Pixel8>(&info, src.data(), 0, 0, 2, 1), 150.0);
}

TEST(MC_AdjustImage, FlagTwoHalvesTheTrimmedPhotoByTwoByTwoMeans) {
  TrimmingParam();
  const int w = 120, h = 100;
  std::vector<Pixel24> src(size_t(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) src[size_t(y) * w + x] = {uint8_t(x * 2), uint8_t(y * 2), uint8_t((x + y) % 256)};
  MC_IMAGE_INFO info = Info(w, h, 24, 150);
  param.BasisResolution = 150;
  MC_PICTURE_INFO photo = Upright(20, 20, 100, 80);
  MC_IMAGE_INFO full{}, half{};
  void* a = nullptr;
  void* b = nullptr;
  ASSERT_EQ(MC_AdjustImage(&info, src.data(), &photo, &full, &a, 0), 0);
  ASSERT_EQ(MC_AdjustImage(&info, src.data(), &photo, &half, &b, 2), 0);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(half.width, full.width / 2);
  EXPECT_EQ(half.height, full.height / 2);
  EXPECT_EQ(half.xResolution, 75);
  EXPECT_EQ(half.yResolution, 75);
  EXPECT_EQ(half.rowBytes, half.width * 3);
  const auto* f = static_cast<const uint8_t*>(a);
  const auto* g = static_cast<const uint8_t*>(b);
  int mismatches = 0;
  for (int y = 0; y < half.height; ++y)
    for (int x = 0; x < half.width; ++x)
      for (int c = 0; c < 3; ++c) {
        auto at = [&](int xx, int yy) { return int(f[size_t(yy) * full.rowBytes + xx * 3 + c]); };
        const int mean = (at(2 * x, 2 * y) + at(2 * x + 1, 2 * y) + at(2 * x, 2 * y + 1) + at(2 * x + 1, 2 * y + 1)) / 4;
        if (g[size_t(y) * half.rowBytes + x * 3 + c] != mean) ++mismatches;
      }
  EXPECT_EQ(mismatches, 0);
  kDisposePtr(static_cast<char*>(a));
  kDisposePtr(static_cast<char*>(b));
}

TEST(MC_AdjustImage, ADepthOtherThan8Or24BitsIsRefusedBeforeAnythingIsAllocated) {
  TrimmingParam();
  std::vector<uint8_t> src(64 * 64 * 6);
  MC_PICTURE_INFO photo = Upright(5, 5, 50, 50);
  const long live = KoraMemLiveHandles();
  for (int bits : {1, 16, 48}) {
    MC_IMAGE_INFO info = Info(64, 64, bits), dst{};
    void* block = nullptr;
    EXPECT_EQ(MC_AdjustImage(&info, src.data(), &photo, &dst, &block, 1), 3) << bits;
    EXPECT_EQ(block, nullptr);
  }
  EXPECT_EQ(KoraMemLiveHandles(), live);
}

TEST(MC_AdjustImage, AFailedAllocationGives224AndLeavesOnlyTheBlockOfTheStepBefore) {
  TrimmingParam();
  std::vector<Pixel8> src = Framed(200, [](int d) { return uint8_t(d < 3 ? 150 : d < 10 ? 250 : 60); });
  MC_IMAGE_INFO info = Info(200, 200, 8);
  MC_PICTURE_INFO photo = Upright(10, 10, 190, 190);
  const long live = KoraMemLiveHandles();
  // Allocations: the rotated image, the trimmed one, the halved one.
  for (long n = 0; n < 3; ++n) {
    SCOPED_TRACE(n);
    MC_IMAGE_INFO dst{};
    void* block = nullptr;
    KoraMemSetFailAfter(n);
    EXPECT_EQ(MC_AdjustImage(&info, src.data(), &photo, &dst, &block, 3), 224);
    KoraMemSetFailAfter(-1);
    EXPECT_EQ(block != nullptr, n > 0) << "Rotate leaves none; Trimming and Resampling the one before";
    kDisposePtr(static_cast<char*>(block));
    EXPECT_EQ(KoraMemLiveHandles(), live);
  }
}

}  // namespace
