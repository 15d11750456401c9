#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "STADPhotoAnalysis.h"

namespace {

using Heap = std::vector<uint32_t>;

uint32_t Total(const Heap& heap) {
  uint32_t n = 0;
  for (uint32_t c : heap) n += c;
  return n;
}

struct SVer10 {
  uint16_t code, highlight, shadow;
  double gamma;
};

SVer10 Ver10(const Heap& heap, uint16_t mode = 0, uint16_t highlightClip = 10, uint16_t shadowClip = 10,
             uint16_t effectBelow1 = 100, uint16_t effectFrom1 = 100) {
  SVer10 r{};
  r.code = AnalyzeGammaPhoto_ver10(heap.data(), Total(heap), effectBelow1, effectFrom1, 280, mode, highlightClip,
                                   shadowClip, 1.0f / 10000, &r.gamma, &r.highlight, &r.shadow);
  return r;
}

Heap Levels(std::initializer_list<std::pair<int, uint32_t>> counts, uint32_t bins = 256) {
  Heap h(bins, 0);
  for (const auto& c : counts) h[c.first] = c.second;
  return h;
}

TEST(PhotoAnalysisVer10, TheCasesThatShapeTheRange) {
  struct Case {
    const char* what;
    Heap heap;
    uint16_t mode, highlightClip, shadowClip;
    uint16_t code, shadow, highlight;
  };
  const Case cases[] = {
      // The median 99.0 in the widened range 99..101, KD = sqrt 2: the dark side; the change
      // limit then opens the top to 226.
      {"one level", Levels({{100, 10000}}), 0, 10, 10, 0x3048, 99, 226},
      // The median sits just below the range (LL = -1, KD infinite): the dark-side rule pulls
      // the top below the bottom and the range is reset.
      {"median below the range", Levels({{106, 2736}, {137, 614}}), 0, 168, 94, 0x3040, 0, 255},
      // 0..2 after widening, median 0.001: the shortening rule opens the top to 255.
      {"all on level 0", Levels({{0, 5000}}), 0, 10, 10, 0x3020, 0, 255},
      {"exposure mode 1", Levels({{100, 10000}}), 1, 10, 10, 0x3018, 97, 224},
      {"exposure mode 7 fits over the whole range", Levels({{100, 10000}}), 7, 10, 10, 0x3090, 0, 255},
      {"exposure mode 6 leaves the range", Levels({{100, 10000}}), 6, 10, 10, 0x3088, 99, 226},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const SVer10 r = Ver10(c.heap, c.mode, c.highlightClip, c.shadowClip);
    EXPECT_EQ(r.code, c.code);
    EXPECT_EQ(r.shadow, c.shadow);
    EXPECT_EQ(r.highlight, c.highlight);
  }
  // Every sampled count equal: slope 0, and the gamma ends at its lower limit.
  EXPECT_DOUBLE_EQ(Ver10(Levels({{0, 5000}})).gamma, 1 / 2.8);
}

TEST(PhotoAnalysisVer10, AnEvenHeapKeepsItsRangeAndFitsGammaNearOne) {
  const Heap even(256, 100);
  const SVer10 r = Ver10(even);
  EXPECT_EQ(r.code, 0x3000);
  EXPECT_EQ(r.shadow, 0);
  EXPECT_EQ(r.highlight, 255);
  EXPECT_NEAR(r.gamma, 0.9993, 0.00005);
  // Exposure modes above 7 classify as mode 0 does.
  const SVer10 nine = Ver10(even, 9);
  EXPECT_EQ(nine.code, r.code);
  EXPECT_EQ(nine.gamma, r.gamma);
}

TEST(PhotoAnalysisVer10, TheGammaIsLimitedTo2Point8EachWay) {
  // A rising heap measures a gamma below 1 (a steep cumulative count), a falling one above 1;
  // the effect percentages raise them to a power and the limit holds the result.
  Heap rising(256), falling(256);
  for (uint32_t i = 0; i < 256; ++i) rising[i] = 10 + 4 * i, falling[i] = 10 + 4 * (255 - i);
  EXPECT_GT(Ver10(rising).gamma, 1.2);
  EXPECT_LT(Ver10(falling).gamma, 0.95);
  EXPECT_DOUBLE_EQ(Ver10(rising, 0, 10, 10, 2000, 2000).gamma, 2.8);
  EXPECT_DOUBLE_EQ(Ver10(falling, 0, 10, 10, 2000, 2000).gamma, 1 / 2.8);
  EXPECT_DOUBLE_EQ(Ver10(rising, 0, 10, 10, 0, 0).gamma, 1.0);
}

// The parameters of the eight-point example: effects 100 %, limit 280, change limit 30000,
// volumes 10 100 1000 1000 100 10, thresholds 10 50 100 with width 10 at both ends, factors
// 1000 3000 3000 1000.
std::vector<int32_t> Ver11Params(int32_t changeLimit = 30000) {
  return {100, 100, 280, changeLimit, 10, 100, 1000, 1000, 100, 10, 10,
          50,  100, 10,  10,          50, 100, 10,   1000, 3000, 3000, 1000};
}

struct SVer11 {
  uint16_t code;
  double gamma;
  STonePoints p;
};

SVer11 Ver11(const Heap& heap, const std::vector<int32_t>& params) {
  SVer11 r{};
  r.code = AnalyzeGammaPhoto_ver11(heap.data(), Total(heap), 1.0 / 10000, params.data(), &r.gamma, &r.p);
  return r;
}

Heap OnePerLevel(uint32_t from, uint32_t to) {
  Heap h(65536, 0);
  for (uint32_t i = from; i <= to; ++i) h[i] = 1;
  return h;
}

TEST(PhotoAnalysisVer11, EightPointsFromTheVolumesAndFactors) {
  const SVer11 r = Ver11(OnePerLevel(1024, 64511), Ver11Params());
  EXPECT_EQ(r.code, 0x3080);
  EXPECT_EQ(r.p.catchlight, 64448);
  EXPECT_EQ(r.p.highlightMax, 64448);
  EXPECT_EQ(r.p.highlightMin, 58111);
  EXPECT_EQ(r.p.midtoneMax, 45439);
  EXPECT_EQ(r.p.midtoneMin, 20095);
  EXPECT_EQ(r.p.shadowMax, 7423);
  EXPECT_EQ(r.p.shadowMin, 1086);
  EXPECT_EQ(r.p.solid, 1086);
  // The fit over 7372..58162 has a slope of about 0.185: the gamma is raised to 1 / 2.8.
  EXPECT_DOUBLE_EQ(r.gamma, 1 / 2.8);
}

TEST(PhotoAnalysisVer11, TheChangeLimitTakesTheExcessOffBothEnds) {
  // On the midtone pair: the thresholds move with it, so catchlight and solid reach the ends.
  SVer11 r = Ver11(OnePerLevel(1024, 64511), Ver11Params(10000));
  EXPECT_EQ(r.code, 0x3088);
  EXPECT_EQ(r.p.catchlight, 65535);
  EXPECT_EQ(r.p.solid, 0);
  EXPECT_EQ(r.p.highlightMax, 64448);
  EXPECT_EQ(r.p.shadowMin, 1086);
  EXPECT_EQ(r.p.midtoneMax, 45439);
  // On the outer pair as well: the two ends then cut exactly the limit.
  r = Ver11(OnePerLevel(1024, 64511), Ver11Params(1000));
  EXPECT_EQ(r.code, 0x3088);
  EXPECT_EQ(r.p.highlightMax, 65035);
  EXPECT_EQ(r.p.shadowMin, 500);
}

TEST(PhotoAnalysisVer11, ASpanOfOneLevelOrTwoCollapsesThePointsAndFitsNoGamma) {
  // Everything on one level with a change limit that never fires: the midtone pair is one
  // level, which has no slope.
  SVer11 r = Ver11(Levels({{30000, 5000}}, 65536), Ver11Params(70000));
  EXPECT_EQ(r.code, 0x3080);
  EXPECT_EQ(r.gamma, 1.0);
  for (uint16_t v : {r.p.catchlight, r.p.highlightMax, r.p.highlightMin, r.p.midtoneMax, r.p.midtoneMin,
                     r.p.shadowMax, r.p.shadowMin, r.p.solid})
    EXPECT_EQ(v, 30000);
  // Two neighbouring levels: the second set lies on the outer points.
  r = Ver11(Levels({{30000, 2500}, {30001, 2500}}, 65536), Ver11Params(70000));
  EXPECT_EQ(r.p.highlightMax, 30001);
  EXPECT_EQ(r.p.highlightMin, 30001);
  EXPECT_EQ(r.p.midtoneMax, 30001);
  EXPECT_EQ(r.p.midtoneMin, 30000);
  EXPECT_EQ(r.p.shadowMax, 30000);
  EXPECT_EQ(r.p.shadowMin, 30000);
  EXPECT_TRUE(std::isfinite(r.gamma));
  // An empty heap finds no levels and still gives finite points and gamma 1.
  r = Ver11(Heap(65536, 0), Ver11Params());
  EXPECT_EQ(r.gamma, 1.0);
}

}  // namespace
