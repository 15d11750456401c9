/*
 * Checks the tone curve for text pages in two stages: the analysis, which reduces a 256-bin
 * histogram to a shadow, middle and highlight level plus a gamma, and the table built from the
 * same histogram. Settings travel through globals: SetTextParameters fills IPPforSTAD and
 * SetOutput the table's shape, so both must be current before the call they are meant for. Analyze
 * supplies the expected points, which the curve test then looks up in tables of 8-bit and 16-bit
 * entries. A last test covers copying the first table to two others.
 */
#include <gtest/gtest.h>

#include <vector>

#include "STADState.h"
#include "STADText.h"
#include "STADToneMap.h"
#include "StadTestSupport.h"
#include "ToneTables.h"

namespace {

// The text parameters: clip fraction, effect of the measured gamma (%), second gamma setting,
// highlight and shadow clip factors.
void SetTextParameters(float fraction = 1.0f / 10000, uint32_t effect = 100, uint32_t secondGamma = 100,
                       uint32_t highlightClip = 50, uint32_t shadowClip = 50) {
  IPPforSTAD.RatioParam[7] = fraction;
  IPPforSTAD.Ver10Param[7] = effect;
  IPPforSTAD.Ver10Param[8] = secondGamma;
  IPPforSTAD.Ver10Param[9] = highlightClip;
  IPPforSTAD.Ver10Param[10] = shadowClip;
}

// AdaptiveGammaText gets only a bare output pointer, so the size of what it writes comes from
// these globals. The buffer must be allocated from the same shape, or the two disagree about where
// the table ends.
void SetOutput(const SToneTableShape& s) {
  GenerateGammaUnitSize = s.unitSize;
  GenerateGammaUnitRange = s.unitRange;
  GenerateGammaTableSize = s.tableSize;
  GenerateNumberOfGammaTable = 1;
}

struct SText {
  uint16_t code, highlight, middle, shadow;
  double gamma;
};

SText Analyze(const std::vector<uint32_t>& heap) {
  uint32_t n = 0;
  // The analysis takes the sample count as a separate argument; summing the bins keeps it in step
  // with the histogram.
  for (uint32_t c : heap) n += c;
  SText r{};
  r.code = AnalyzeGammaText(heap.data(), n, &r.gamma, &r.highlight, &r.middle, &r.shadow);
  return r;
}

TEST(TextCurve, TheAnalysisFindsTheWindowTheMiddleAndTheGamma) {
  StWorkBuffers buffers;
  ASSERT_TRUE(buffers.Ok());
  SetTextParameters();

  // Every sample in bin 100: the window 99..100 widened to 98..101, then opened on the light
  // side until 128 levels are cut; all log mass in zone 2, so the gamma is at its limit.
  std::vector<uint32_t> heap(256, 0);
  heap[100] = 10000;
  SText r = Analyze(heap);
  EXPECT_EQ(r.shadow, 98);
  EXPECT_EQ(r.middle, 100);
  // 98 levels below the shadow and 255 - 225 = 30 above the highlight make up the 128 cut levels.
  EXPECT_EQ(r.highlight, 225);
  EXPECT_EQ(r.code, 0x1008);
  EXPECT_DOUBLE_EQ(r.gamma, 2.80);

  // An even spread over 20..235 cuts less than 128 levels.
  heap.assign(256, 0);
  for (int i = 20; i <= 235; ++i) heap[i] = 100;
  r = Analyze(heap);
  // Here 20 + (255 - 234) = 41 levels are cut, so the 128-level limit does not come into play and
  // the code lacks the 8 seen above.
  EXPECT_EQ(r.code, 0x1000);
  EXPECT_EQ(r.shadow, 20);
  EXPECT_EQ(r.highlight, 234);
  EXPECT_NEAR(r.middle, 127, 1);
  EXPECT_GT(r.gamma, 1.0);
  EXPECT_LT(r.gamma, 2.80);

  // With no effect of the measured gamma the gamma is 1.
  SetTextParameters(1.0f / 10000, 0);
  EXPECT_DOUBLE_EQ(Analyze(heap).gamma, 1.0);
}

TEST(TextCurve, AWindowWithoutLogMassGetsGammaOneAndTheMiddleBetweenItsEnds) {
  StWorkBuffers buffers;
  ASSERT_TRUE(buffers.Ok());
  struct Case {
    const char* what;
    uint32_t clip;
    std::vector<uint32_t> heap;
  };
  std::vector<uint32_t> ones(256, 1), single(256, 0);
  single[100] = 10000;
  const Case cases[] = {
      {"no bin holds two samples", 50, ones},
      {"the clip volumes exceed the sample count", 60000, single},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetTextParameters(1.0f / 10000, 100, 100, c.clip, c.clip);
    const SText r = Analyze(c.heap);
    // Both cases end in the same window: 128..255 cuts exactly 128 levels, all on the dark side,
    // and integer halving of 383 puts the middle at 191.
    EXPECT_EQ(r.shadow, 128);
    EXPECT_EQ(r.highlight, 255);
    EXPECT_EQ(r.middle, (128 + 255) / 2);
    EXPECT_EQ(r.gamma, 1.0);
    EXPECT_EQ(r.code, 0x1008);
  }
}

TEST(TextCurve, TheCurveRunsFromTheShadowToTheHighlightPoint) {
  StWorkBuffers buffers;
  ASSERT_TRUE(buffers.Ok());
  std::vector<uint32_t> heap(256, 0);
  for (int i = 40; i <= 200; ++i) heap[i] = 40 + uint32_t(i % 7) * 30;
  heap[60] = heap[180] = 20000;
  uint32_t n = 0;
  for (uint32_t c : heap) n += c;
  SetTextParameters();
  const SText r = Analyze(heap);
  ASSERT_EQ(r.code, 0x1000);

  const SToneTableShape words = {2, 65535, 65536}, bytes = {1, 255, 256};
  for (const SToneTableShape& s : {words, bytes}) {
    SCOPED_TRACE(s.unitSize);
    SetOutput(s);
    GuardedTable t(s);
    EXPECT_EQ(AdaptiveGammaText(heap.data(), n, nullptr, nullptr, t.Data()), 0x1000u);
    EXPECT_TRUE(t.GuardsIntact());
    EXPECT_TRUE(t.Rising());
    // A histogram level is its own index in the 256-entry byte table but sits at level * 256 in
    // the 65536-entry word table, so level 100 is entry 25600.
    const uint32_t unit = s.Bytes() ? 1 : 256;
    EXPECT_EQ(t[r.shadow * unit], 0u);
    EXPECT_EQ(t[r.highlight * unit], s.unitRange);
    EXPECT_GT(t[r.middle * unit], 0u);
    EXPECT_LT(t[r.middle * unit], s.unitRange);

    // The second gamma: 50 darkens the span (1.5), 150 lightens it (100/150).
    GuardedTable darker(s), lighter(s);
    SetTextParameters(1.0f / 10000, 100, 50);
    AdaptiveGammaText(heap.data(), n, nullptr, nullptr, darker.Data());
    SetTextParameters(1.0f / 10000, 100, 150);
    AdaptiveGammaText(heap.data(), n, nullptr, nullptr, lighter.Data());
    // Back to the defaults, so that the next shape's plain table, and the size comparison below,
    // are not built with the lightening gamma.
    SetTextParameters();
    const uint32_t mid = r.middle * unit;
    EXPECT_LT(darker[mid], t[mid]);
    EXPECT_GT(lighter[mid], t[mid]);
    for (uint32_t i = 0; i < s.tableSize; ++i) {
      // Equality is allowed because the curves share their end points, 0 and the full range; only
      // the middle above has to differ strictly.
      ASSERT_LE(darker[i], t[i]) << i;
      ASSERT_GE(lighter[i], t[i]) << i;
    }
  }

  // Tables of other sizes hold the same curve at their entries' levels: 16-bit entries of a
  // 256-entry table at 0, 256, ..., 65280; byte entries of a deeper table rise over all of it.
  for (const SToneTableShape& full : {words, bytes}) {
    // The full-size table has one entry per level, so its index is the level itself and it can
    // serve as the lookup for the other sizes.
    SetOutput(full);
    GuardedTable reference(full);
    AdaptiveGammaText(heap.data(), n, nullptr, nullptr, reference.Data());
    for (uint32_t entries : {256u, 4096u, 16384u, 65536u}) {
      if (entries == full.tableSize) continue;
      SCOPED_TRACE(testing::Message() << full.unitSize << " bytes x " << entries);
      const SToneTableShape s = {full.unitSize, full.unitRange, entries};
      SetOutput(s);
      GuardedTable t(s);
      AdaptiveGammaText(heap.data(), n, nullptr, nullptr, t.Data());
      EXPECT_TRUE(t.GuardsIntact());
      EXPECT_TRUE(t.Rising());
      for (uint32_t i = 0; i < entries; ++i) {
        const double level = s.Level(i);
        // An entry that falls between two whole levels has no counterpart in the reference and is
        // skipped.
        if (level != uint32_t(level)) continue;
        ASSERT_EQ(t[i], reference[uint32_t(level)]) << i;
      }
    }
  }
}

TEST(TextCurve, TriplexToneMapCopiesTheFirstTableByItsEntrySize) {
  // The count is in entries, and the trailing 9 shows that the third copy stops at its end.
  std::vector<uint8_t> bytes = {1, 2, 3, 4, 0, 0, 0, 0, 0, 0, 0, 0, 9};
  TriplexToneMap(1, 4, bytes.data(), bytes.data() + 4, bytes.data() + 8);
  EXPECT_EQ(bytes, (std::vector<uint8_t>{1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4, 9}));
  // Size 0 is handled like 2: two entries mean four bytes per copy, and the 7 must survive.
  for (int size : {2, 0}) {
    std::vector<uint16_t> words = {0x1234, 0xFFFF, 0, 0, 0, 0, 7};
    TriplexToneMap(size, 2, words.data(), words.data() + 2, words.data() + 4);
    EXPECT_EQ(words, (std::vector<uint16_t>{0x1234, 0xFFFF, 0x1234, 0xFFFF, 0x1234, 0xFFFF, 7}));
  }
}

}  // namespace
