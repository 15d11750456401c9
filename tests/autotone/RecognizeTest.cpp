/*
 * Checks how a document is labelled as text, illustration or photo, first through the public call
 * and then stage by stage: log-scaled heap statistics, the range and slope helpers, and the
 * decision rules. The stages share module state such as IPPforSTAD.RatioParam and the Kx and Ky
 * values. The stage tests set what they need there before calling, and a value stays until
 * something overwrites it. The type sits in the upper four bits of the code: 1 for text, 2 for
 * illustration, 3 for photo, and 0xF when the heap cannot be judged.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "STADHeap.h"
#include "STADRecognize.h"
#include "STADState.h"
#include "StadTestSupport.h"
#include "SyntheticImages.h"

namespace {

TEST(Recognition, LabelsSyntheticDocumentsWithTheShippedThresholds) {
  const Bytes& file = ShippedParamFile();
  struct Layout {
    uint16_t samples, bits, order;
  };
  const Layout layouts[] = {{1, 8, 1}, {3, 8, 1}, {1, 16, 1}, {3, 16, 2}};
  const struct {
    Kind kind;
    uint16_t type;
  } kinds[] = {{Kind::kText, 0x1000}, {Kind::kPhoto, 0x3000}, {Kind::kIllustration, 0x2000}};
  for (const auto& k : kinds)
    for (const Layout& l : layouts)
      for (uint32_t width : {64u, 180u, 420u})
        for (uint32_t seed : {1u, 2u, 3u}) {
          SCOPED_TRACE(testing::Message() << "kind " << int(k.kind) << ", " << l.samples << " x " << l.bits
                                          << " bits, width " << width << ", seed " << seed);
          const uint32_t height = width * 4 / 3;
          const SyntheticImage image(k.kind, width, height, seed);
          // The two padding bytes on each line make BytesPerLine differ from the pixel width: 66
          // bytes for 64 grey 8-bit pixels. Code that stepped by width would drift along the rows.
          const tagSTAD_IMAGE_INFO info = Describe(width, height, l.samples, l.bits, l.order, 2);
          const Bytes px = image.Pixels(l.samples, l.bits, l.order, info.BytesPerLine);
          uint16_t type = 0;
          ASSERT_EQ(DocumentTypeRecognize(0, kModel, &info, px.data(), &type, uint32_t(file.size()), file.data()), 0);
          // The mask drops the low bit that marks pure text or pure photo, so 0x3001 passes as a
          // photo here.
          EXPECT_EQ(type & 0xF000, k.type);
        }
}

TEST(Recognition, AHeapOfOneLevelCannotBeJudged) {
  const Bytes& file = ShippedParamFile();
  for (uint16_t samples : {1, 3}) {
    const tagSTAD_IMAGE_INFO info = Describe(80, 60, samples, 8);
    const Bytes px(size_t(info.BytesPerLine) * info.ImageLength, 0x80);
    uint16_t type = 0;
    // The call itself succeeds; only the type tells the caller that no judgement was possible.
    EXPECT_EQ(DocumentTypeRecognize(0, kModel, &info, px.data(), &type, uint32_t(file.size()), file.data()), 0);
    EXPECT_EQ(type, 0xF000);
  }
  tagHEAP_LOG_INFO info{};
  std::vector<uint32_t> heap(256, 0);
  EXPECT_EQ(CharacterizeHeapOnLog(heap.data(), 0, &info), 1);  // empty
  heap[40] = 1000;
  EXPECT_EQ(CharacterizeHeapOnLog(heap.data(), 1000, &info), 1);
  EXPECT_EQ(info.LogSumCount, 1u);
}

TEST(Recognition, LogCharacterisationCutsTheLogMassIntoSegments) {
  IPPforSTAD.RatioParam[0] = 10;  // no clipping for these counts
  tagHEAP_LOG_INFO info{};
  // Ten bins of log height 1: every border falls exactly on a bin's right edge.
  std::vector<uint32_t> heap(256, 0);
  for (int b = 10; b < 20; ++b) heap[b] = 10;
  ASSERT_EQ(CharacterizeHeapOnLog(heap.data(), 100, &info), 0);
  // Bin edges are scaled from 256 bins to the range 0 to 255, so the right edge of bin 10 lies at
  // 11 * 255 / 256.
  const double s = 255.0 / 256;
  EXPECT_EQ(info.Seg000_009.Start, 10);  // the ends stay bin indexes
  EXPECT_EQ(info.Seg090_100.End, 19);
  EXPECT_DOUBLE_EQ(info.Seg000_009.End, 11 * s);
  EXPECT_DOUBLE_EQ(info.Seg010_019.End, 12 * s);
  EXPECT_DOUBLE_EQ(info.Seg020_039.End, 14 * s);
  // The ten heights of 1 add up to 10, so half the mass is reached after five bins, at edge 15.
  EXPECT_DOUBLE_EQ(info.MedianPosition, 15 * s);
  EXPECT_DOUBLE_EQ(info.Seg040_059.End, 16 * s);
  EXPECT_DOUBLE_EQ(info.Seg080_089.Start, 18 * s);
  EXPECT_DOUBLE_EQ(info.Seg080_089.Width, 1 * s);
  // Mass over width, less log10 of the sample count: the segment holds two bins of height 1, and
  // log10(100) is 2.
  EXPECT_DOUBLE_EQ(info.Seg020_039.LogDensity, 2 / (2 * s) - 2);
  EXPECT_DOUBLE_EQ(info.Seg000_009.LogDensity, 1 / (11 * s - 10) - 2);
  EXPECT_DOUBLE_EQ(info.MedianHeight, 1 - 2);
  EXPECT_DOUBLE_EQ(info.LogLevel, 1);
  EXPECT_EQ(info.LogSumCount, 10u);

  // Heights 3 and 1: the 10 % border lies inside the first bin, the 90 % border on the last.
  std::fill(heap.begin(), heap.end(), 0);
  // The heights are log10 of the counts, 3 and 1, with a mass of 4. The 10 % border at 0.4 lies
  // 0.4 / 3 into bin 0; the 90 % border at 3.6 lies 0.6 into bin 1.
  heap[0] = 1000, heap[1] = 10;
  ASSERT_EQ(CharacterizeHeapOnLog(heap.data(), 1010, &info), 0);
  EXPECT_DOUBLE_EQ(info.Seg000_009.End, (0.4 / 3) * s);
  EXPECT_DOUBLE_EQ(info.MedianPosition, (2.0 / 3) * s);
  EXPECT_DOUBLE_EQ(info.MedianHeight, 2.0 - std::log(1010.0) / std::log(10.0));
  EXPECT_DOUBLE_EQ(info.Seg080_089.End, (1 + (3.6 - 3) / 1) * s);

  // A clip depth that leaves every height at 0: all borders at the first bin's right edge.
  IPPforSTAD.RatioParam[0] = 0;
  ASSERT_EQ(CharacterizeHeapOnLog(heap.data(), 1010, &info), 0);
  EXPECT_DOUBLE_EQ(info.Seg040_059.End, 1 * s);
  EXPECT_EQ(info.Seg040_059.Width, 0);
  // No mass over no width is 0 / 0. The NaN is passed on, and the rules further down have to cope
  // with it.
  EXPECT_TRUE(std::isnan(info.Seg040_059.LogDensity));
}

TEST(Recognition, RangeAndSlope) {
  std::vector<uint32_t> heap(256, 0);
  heap[3] = 30, heap[5] = 31, heap[9] = 100, heap[200] = 40, heap[210] = 3;
  tagHEAP_LOG_INFO info{};
  SeekRangeOverHeap(heap.data(), 1.5, &info);  // 10^1.5 = 31.6
  // 31.6 is cut to 31 and a count equal to the threshold is inside the range, so bin 5 with 31 is
  // the first and bin 3 with 30 is left out.
  EXPECT_EQ(info.RangeThreshold, 31u);
  EXPECT_EQ(info.RangeFirst, 5);
  EXPECT_EQ(info.RangeLast, 200);
  EXPECT_EQ(info.LogLevel, 1.5);
  SeekRangeOverHeap(heap.data(), 3.0, &info);
  // No bin reaches 1000, and -1 at both ends marks the empty range.
  EXPECT_EQ(info.RangeFirst, -1);
  EXPECT_EQ(info.RangeLast, -1);
  SeekRangeOverHeap(heap.data(), 12.0, &info);
  // 10^12 does not fit 32 bits; the threshold stops at the largest value instead of wrapping
  // round.
  EXPECT_EQ(info.RangeThreshold, 4294967295u);

  // Points (1, 1), (3, 2), (5, 6) on the central segments, (0, 0) and (7, 0) on the outer ones.
  auto seg = [](double start, double end, double y) { return tagHEAP_LOG_SEGMENT{start, end, end - start, y}; };
  // The x of each point is the middle of its segment and the y is its LogDensity, so this one
  // gives (0, 0).
  info.Seg010_019 = seg(-1, 1, 0);
  info.Seg020_039 = seg(0, 2, 1);
  info.Seg040_059 = seg(2, 4, 2);
  info.Seg060_079 = seg(4, 6, 6);
  info.Seg080_089 = seg(6, 8, 0);
  // Least squares over the three central points: (3 * 37 - 9 * 9) / (3 * 35 - 9 * 9) = 30 / 24. A
  // fourth point adds (7, 0) and a fifth (0, 0); fewer than three give slope 0.
  EXPECT_DOUBLE_EQ(EstimeteLine_K(&info, 3), 1.25);
  EXPECT_DOUBLE_EQ(EstimeteLine_K(&info, 4), (4 * 37.0 - 16 * 9) / (4 * 84.0 - 256));
  EXPECT_DOUBLE_EQ(EstimeteLine_K(&info, 5), (5 * 37.0 - 16 * 9) / (5 * 84.0 - 256));
  EXPECT_EQ(EstimeteLine_K(&info, 2), 0);
}

TEST(Recognition, TheRulesInTheirOrder) {
  IPPforSTAD.RatioParam[1] = 1;    // pure text
  IPPforSTAD.RatioParam[2] = 0;    // text
  IPPforSTAD.RatioParam[3] = -1;   // photo, all
  IPPforSTAD.RatioParam[4] = -2;   // photo, one
  IPPforSTAD.RatioParam[5] = -3;   // pure photo
  const double nan = std::nan("");
  struct Mono {
    double kx, ky;
    uint16_t type;
  };
  // Both values must pass a text threshold: (0.5, 2) is text but not pure text, as 0.5 is below 1.
  // An x of -1.5 gives a photo with y at -0.5 but an illustration with y at 0.5. NaN fails the
  // comparisons and ends as an illustration.
  const Mono mono[] = {
      {2, 2, 0x1001},   {0.5, 2, 0x1000},   {0.5, -0.5, 0x2000}, {-4, -3.5, 0x3001},
      {-1.5, -0.5, 0x3000}, {-0.5, -2.5, 0x3000}, {-1.5, 0.5, 0x2000}, {nan, nan, 0x2000},
      {0.5, nan, 0x2000},
  };
  for (const Mono& m : mono) {
    KxM = Kx = m.kx, KyM = Ky = m.ky;
    EXPECT_EQ(ConclusionOfCriteria_MONO(), m.type) << m.kx << ", " << m.ky;
  }
  EXPECT_FLOAT_EQ(paraSTAD_PurePhoto_ALL, -3);

  struct Rgb {
    const char* what;
    double kx[3], ky[3];
    uint16_t type;
  };
  const Rgb rgb[] = {
      {"all above text", {0.5, 0.5, 0.5}, {0.5, 0.5, 0.5}, 0x1000},
      {"means above, each channel one above", {0.5, 0.5, 0.5}, {0.5, 0.5, -0.2}, 0x1000},
      {"means above, one channel both above", {0.6, -0.1, -0.1}, {0.6, -0.1, -0.1}, 0x1000},
      {"one channel below photo", {0.6, -0.1, -1.1}, {0.6, -0.1, -0.1}, 0x2000},
      {"one x below photo", {-1.5, -0.5, -0.5}, {-0.5, -0.5, -0.5}, 0x2000},
      {"all x below photo", {-1.5, -1.5, -1.5}, {-0.5, -0.5, -0.5}, 0x3000},
      {"all below pure photo", {-4, -4, -4}, {-3.5, -4, -5}, 0x3001},
      {"one above text", {0.5, -0.5, -0.5}, {-1.5, -1.5, -1.5}, 0x2000},
  };
  for (const Rgb& c : rgb) {
    KxR = c.kx[0], KxG = c.kx[1], KxB = c.kx[2], KyR = c.ky[0], KyG = c.ky[1], KyB = c.ky[2];
    // The rules use the means as well as the channels. In the second case the y mean is 0.27,
    // above the text threshold of 0 although blue is at -0.2.
    Kx = (KxR + KxG + KxB) / 3, Ky = (KyR + KyG + KyB) / 3;
    EXPECT_EQ(ConclusionOfCriteria_RGB(), c.type) << c.what;
  }
}

TEST(Recognition, HeightsClippedToNothingMakeAnIllustration) {
  // With a clip depth of 0 every bin below the sample count has no height: the edge segments
  // have no width, the line constants are NaN and every comparison with them fails.
  StWorkBuffers buffers;
  ASSERT_TRUE(buffers.Ok());
  const SyntheticImage image(Kind::kPhoto, 120, 100);
  const tagSTAD_IMAGE_INFO info = Describe(120, 100, 1, 8);
  const Bytes px = image.Pixels(1, 8, 1, info.BytesPerLine);
  // Counting fills the module's heaps that the recognition below reads, so the buffers must exist
  // before it.
  AdaptiveGammaCountHeap_MONO_8bit(&info, px.data());
  IPPforSTAD.RatioParam[0] = 0;
  uint16_t type = 0;
  EXPECT_EQ(AdaptiveGammaDocumentRecognize_MONO(&info, &type), 0);
  EXPECT_TRUE(std::isnan(KxM));
  EXPECT_EQ(type, 0x2000);
}

}  // namespace
