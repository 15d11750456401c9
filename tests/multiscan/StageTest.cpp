// Stages of the photo search where the whole search would hide a fault: the dark-edge walks,
// block sums of many pixels, the in-place smoothing of the mask, the corner completion on a
// tiny image and of labels that do or do not lie in a corner, the anchor corner's tie, the
// collision test's boundary and the measures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "MC_AfterLabeling.h"
#include "MC_Measure.h"
#include "MC_Preprocess.h"
#include "MC_Selection.h"
#include "MC_WhiteBlack.h"
#include "kNewPtr.h"

namespace {

MC_IMAGE_INFO Grey(int w, int h, int dpi) {
  MC_IMAGE_INFO i{};
  i.width = uint16_t(w), i.height = uint16_t(h), i.xResolution = i.yResolution = uint16_t(dpi);
  i.rowBytes = uint16_t(w), i.bitsPerPixel = 8;
  return i;
}

// The work image of an 8-bit image at one work pixel a pixel, with the given edge repair.
std::vector<Pixel48> Reduced(std::vector<uint8_t> grey, int w, int h, const MC_PARAM& p) {
  MC_IMAGE_INFO in = Grey(w, h, p.BasisResolution), work{};
  MC_PARAM q = p;
  Pixel48* out = ImagePreprocessing(&in, grey.data(), &work, &q);
  if (!out) return {};
  std::vector<Pixel48> v(out, out + size_t(work.width) * work.height);
  kDisposePtr(reinterpret_cast<char*>(out));
  return v;
}

MC_PARAM EdgeRepair(int len, int edge) {
  MC_PARAM p{};
  p.BasisResolution = 75;
  p.ImagePreprocessing_len = len, p.ImagePreprocessing_edge = edge;
  p.ImagePreprocessing_bkth = 20000, p.ImagePreprocessing_defth = 10000;
  return p;
}

bool SameGreys(const std::vector<Pixel48>& a, const std::vector<Pixel48>& b) {
  if (a.size() != b.size() || a.empty()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].r != b[i].r || a[i].g != b[i].g || a[i].b != b[i].b) return false;
  return true;
}

// D is dark (20), L the lid (240); linear values about 680 and 58800.
constexpr uint8_t D = 20, L = 240;

TEST(SearchStages, TheDarkEdgeWalksStopAtTheirStepsAndCopyFromJustInside) {
  struct Strip {
    const char* what;
    bool row;  // a row strip (row-wise walk) or a column strip (column-wise walk)
    std::vector<uint8_t> in, out;
  };
  // Row-wise, len 5: the walk goes left while steps are small and stops at the first large one.
  // Column-wise, len 4: it goes up while steps are large and stops at the first small one.
  const Strip strips[] = {
      {"a row: a dark edge ended by a step", true, {D, D, D, L, L, L, L, L, L, L}, {L, L, L, L, L, L, L, L, L, L}},
      {"a row: smooth all the way, left alone", true, {D, D, D, D, D, D, D, D, D, D}, {D, D, D, D, D, D, D, D, D, D}},
      {"a row: no dark pixel in the edge strip", true, {L, L, L, D, L, L, L, L, L, L}, {L, L, L, D, L, L, L, L, L, L}},
      {"a column: steps up to row 2, smooth above", false, {D, L, L, D, L, D, L, L, L, L},
       {L, L, L, D, L, D, L, L, L, L}},
      {"a column: smooth at row len, rows 0 to len replaced", false, {D, L, D, L, L, L, L, L, L, L},
       {L, L, L, L, L, L, L, L, L, L}},
      {"a column: steps all the way, left alone", false, {D, L, D, L, D, L, L, L, L, L},
       {D, L, D, L, D, L, L, L, L, L}},
  };
  for (const Strip& s : strips) {
    SCOPED_TRACE(s.what);
    // The strip lies along one side of a lid image, so only its own walk applies: a row strip
    // below the strip the column test looks at, a column strip right of the one the row test
    // looks at.
    const int w = 10, h = 10;
    std::vector<uint8_t> in(w * h, L), out(w * h, L);
    for (int i = 0; i < 10; ++i) {
      const size_t at = s.row ? size_t(6) * w + i : size_t(i) * w + 9;
      in[at] = s.in[i], out[at] = s.out[i];
    }
    const MC_PARAM p = s.row ? EdgeRepair(5, 3) : EdgeRepair(4, 2);
    const MC_PARAM none = EdgeRepair(5, 0);  // nothing counts as dark
    EXPECT_TRUE(SameGreys(Reduced(in, w, h, p), Reduced(out, w, h, none)));
  }
}

TEST(SearchStages, BlockSumsOfMoreThan257PixelsDoNotWrap) {
  // 17 x 17 pixels a work pixel: 289 x 255 does not fit 16 bits.
  MC_PARAM p = EdgeRepair(0, 0);
  MC_IMAGE_INFO in = Grey(34, 34, 17 * 75), work{};
  std::vector<uint8_t> grey(34 * 34, 255);
  Pixel48* out = ImagePreprocessing(&in, grey.data(), &work, &p);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(work.width, 2);
  EXPECT_EQ(work.height, 2);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(out[i].g, 65535) << "white stays white";
  kDisposePtr(reinterpret_cast<char*>(out));
}

TEST(SearchStages, AColourBlockIsTheTruncatedMeanOfItsPixelsThroughTheLinearTable) {
  // Two 2 x 2 blocks of a 150 dpi colour image; the expected values are 65535 (m / 255)^1.8
  // truncated, m the block's truncated mean, worked out apart.
  MC_PARAM p = EdgeRepair(0, 0);
  MC_IMAGE_INFO in = Grey(4, 2, 150), work{};
  in.bitsPerPixel = 24, in.rowBytes = 12;
  const std::vector<uint8_t> rgb = {10, 200, 255, 11, 201, 254, 0, 1, 2, 3, 4, 5,
                                    12, 202, 253, 14, 203, 250, 6, 7, 8, 9, 10, 12};
  Pixel48* out = ImagePreprocessing(&in, const_cast<uint8_t*>(rgb.data()), &work, &p);
  ASSERT_NE(out, nullptr);
  ASSERT_EQ(work.width, 2);
  ASSERT_EQ(work.height, 1);
  EXPECT_EQ(out[0].r, 228);  // means 11, 201, 253
  EXPECT_EQ(out[0].g, 42702);
  EXPECT_EQ(out[0].b, 64612);
  EXPECT_EQ(out[1].r, 37);  // means 4, 5, 6
  EXPECT_EQ(out[1].g, 55);
  EXPECT_EQ(out[1].b, 76);
  kDisposePtr(reinterpret_cast<char*>(out));
}

TEST(SearchStages, TheMaskIsSmoothedInPlaceWithTheNewValuesOfTheLeftAndUpperNeighbours) {
  // One inner row of lid between object borders. Copying the votes from the mask before
  // smoothing would keep its middle (each inner pixel has three lid votes of five); smoothing in
  // place lets the first pixel's loss (its left neighbour is the border) run along the row.
  // The edge test is off: the mask is the luminance and saturation test alone.
  const int w = 7, h = 3;
  std::vector<Pixel48> px(w * h, Pixel48{60000, 60000, 60000});
  MC_IMAGE_INFO work{};
  work.width = w, work.height = h, work.xResolution = work.yResolution = 75, work.bitsPerPixel = 48;
  MC_PARAM p{};
  p.WhiteBlack_eth = 1 << 30, p.WhiteBlack_sth = 1000, p.WhiteBlack_vth = 50000;
  Pixel8* mask = WhiteBlack4Book(&work, px.data(), &p);
  ASSERT_NE(mask, nullptr);
  for (int x = 1; x < w - 1; ++x) EXPECT_EQ(mask[w + x].v, 0) << "x " << x;
  kDisposePtr(reinterpret_cast<char*>(mask));
}

TEST(SearchStages, EqualSideSumsAtCornersOneAndTwoMakeCornerOneTheAnchor) {
  // A trapezoid symmetric about y = 50: corners 1 and 2 have the longest and equal side sums
  // (100 + |(90, 5)|), every angle lies between 85 and 95 degrees.
  const MC_POINT q[4] = {{10, 5}, {100, 0}, {100, 100}, {10, 95}};
  MC_POINT out[4];
  ASSERT_EQ(NomalizeRect(out, q, q, 85, 95), 0);
  // Anchor 1 moves corner 3 to P0 + P2 - P1; anchor 2 would have moved corner 0.
  EXPECT_EQ(out[0].x, 10);
  EXPECT_EQ(out[0].y, 5);
  EXPECT_EQ(out[3].x, 10);
  EXPECT_EQ(out[3].y, 105);
}

TEST(SearchStages, ACornerOnAnAcceptedPhotosEdgeCountsAsInside) {
  MC_PICTURE_INFO accepted{};
  const MC_POINT square[4] = {{10, 10}, {50, 10}, {50, 50}, {10, 50}};
  std::copy(square, square + 4, accepted.corner);
  auto candidate = [](int x, int y) {
    MC_PICTURE_INFO c{};
    const MC_POINT corners[4] = {{x, y}, {x + 30, y}, {x + 30, y + 30}, {x, y + 30}};
    std::copy(corners, corners + 4, c.corner);
    return c;
  };
  EXPECT_EQ(ColigionDetect(candidate(50, 30), accepted), 1) << "on the right edge";
  EXPECT_EQ(ColigionDetect(candidate(50, 50), accepted), 1) << "on a corner";
  EXPECT_EQ(ColigionDetect(candidate(51, 30), accepted), 0) << "one pixel off";
  EXPECT_EQ(ColigionDetect(candidate(20, 20), accepted), 1) << "inside";
}

TEST(SearchStages, CornerCompletionOnAnImageUnderElevenPixelsStaysInside) {
  // The walks start 10 pixels in from the corners; here they start at the far side instead.
  MC_IMAGE_INFO work{};
  work.width = 6, work.height = 5, work.bitsPerPixel = 48;
  auto* labels = reinterpret_cast<int*>(kNewPtr(6 * 5 * sizeof(int)));
  ASSERT_NE(labels, nullptr);
  for (int i = 0; i < 30; ++i) labels[i] = (i % 6 >= 2) ? 1 : 0;  // a block against the right side
  int count = 2;
  ASSERT_EQ(AfterLabelingProcess(&work, labels, count, 1), 0);
  EXPECT_EQ(count, 2);
  // Walks from the left corners see nothing (their starts are clamped to the image), so the
  // corner completions do nothing; the block runs from the top row to the bottom one at the
  // last column, a band down the glass, and is filled out to the left edge.
  for (int i = 0; i < 30; ++i) EXPECT_EQ(labels[i], 1) << i;
  kDisposePtr(reinterpret_cast<char*>(labels));
}

// In every corner of a 50 x 50 image, the same label seen from that corner: a block with a
// 3-pixel notch at the corner lies in it and is filled out into it; a diamond that touches both
// edges 20 pixels from the corner, as a turned photo does, is left as it is.
TEST(SearchStages, CornerCompletionFillsOnlyALabelLyingInTheCorner) {
  const int n = 50;
  auto notched = [](int x, int y) { return x <= 20 && y <= 20 && (x >= 3 || y >= 3); };
  auto diamond = [](int x, int y) { return std::abs(x - 20) + std::abs(y - 20) <= 20; };
  struct Case {
    const char* what;
    bool (*inside)(int, int);
    bool cornerFilled;
  };
  const Case cases[] = {{"a notched block", notched, true}, {"a diamond", diamond, false}};
  for (const Case& c : cases)
    for (int corner = 0; corner < 4; ++corner) {
      SCOPED_TRACE(std::string(c.what) + " in corner " + std::to_string(corner));
      const bool mirrorX = corner & 1, mirrorY = corner & 2;
      MC_IMAGE_INFO work{};
      work.width = work.height = n, work.bitsPerPixel = 48;
      auto* labels = reinterpret_cast<int*>(kNewPtr(n * n * sizeof(int)));
      ASSERT_NE(labels, nullptr);
      std::vector<int> want(n * n);
      for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
          const int u = mirrorX ? n - 1 - x : x, v = mirrorY ? n - 1 - y : y;
          labels[y * n + x] = c.inside(u, v) ? 1 : 0;
          want[size_t(y) * n + x] = c.inside(u, v) || (c.cornerFilled && u <= 20 && v <= 20) ? 1 : 0;
        }
      int count = 2;
      ASSERT_EQ(AfterLabelingProcess(&work, labels, count, 1), 0);
      EXPECT_EQ(count, 2);
      EXPECT_TRUE(std::equal(want.begin(), want.end(), labels));
      kDisposePtr(reinterpret_cast<char*>(labels));
    }
}

TEST(SearchStages, Measures) {
  EXPECT_EQ(CalcLuminance(Pixel48{65535, 0, 0}), 19660);  // 3 x 65535 / 10
  EXPECT_EQ(CalcLuminance(Pixel24{10, 20, 30}), 18);      // (30 + 120 + 30) / 10
  EXPECT_EQ(CalcLuminance(Pixel8{77}), 77);
  EXPECT_EQ(calcSaturation(Pixel48{100, 4000, 250}), 3900);
  EXPECT_DOUBLE_EQ(CalcLength(1, 2, 4, 6), 5.0);
  EXPECT_DOUBLE_EQ(CalcAngle(0, 5, 3, 0), M_PI / 2);
  EXPECT_DOUBLE_EQ(CalcAngle(0, 0, 3, 0), 2 * M_PI) << "a zero vector";
  // Collinear sides whose cosine rounds past 1 or -1 give 0 and pi, never not-a-number.
  for (int k = 1; k < 200; ++k) {
    const double same = CalcAngle(3 * k, 7 * k, 3, 7), opposite = CalcAngle(3 * k, 7 * k, -3, -7);
    ASSERT_FALSE(std::isnan(same) || std::isnan(opposite)) << k;
    EXPECT_NEAR(same, 0, 1e-7);
    EXPECT_NEAR(opposite, M_PI, 1e-7);
  }
}

}  // namespace
