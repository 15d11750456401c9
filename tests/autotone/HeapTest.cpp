/*
 * Tests the check of an image description, the counting of density and edge heaps from pixels, and
 * the widening of a 256-bin heap to 65536 bins. The description tests edit a valid description
 * with small lambdas and compare the returned code. For the counting, MakePixels paints an image
 * from SampleValue, a counting routine fills the global heaps and counters, and the test calls
 * SampleValue again to build the expected heaps on its own. Those results are globals shared by
 * all layouts, so each layout is compared before the next one is counted.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <numeric>

#include "STADHeap.h"
#include "STADState.h"
#include "StadTestSupport.h"

namespace {

// Holds everything the tests vary, by value, so a plain copy is a full snapshot that can be
// restored later.
struct SCheckState {
  tagSTAD_IMAGE_INFO info;
  uint8_t request;
};

// Runs the check with the model fixed. The bit depth and byte order it reports are dropped; the
// sample count is handed on when the caller asks for it.
uint8_t Check(const SCheckState& s, uint16_t* samples = nullptr) {
  uint16_t sp = 0, bits = 0, order = 0;
  uint8_t err = AdaptiveGammaParamCheck1(&s.request, kModel, &s.info, &sp, &bits, &order);
  if (samples) *samples = sp;
  return err;
}

TEST(InputCheck, FieldsAreCheckedInOrderAndTheFirstFailureWins) {
  // Every field broken at once; mending them one by one in the order of the checks must bring
  // each check's own code to the front in turn.
  struct Breaker {
    uint8_t code;
    std::function<void(SCheckState&)> breakIt;
  };
  // The position in this list is the order of the checks, not the code: 34 comes first and 33
  // follows 27. A check that moves in the engine has to move here as well.
  const std::vector<Breaker> breakers = {
      {34, [](SCheckState& s) { s.info.DevTypeOption = 0x1234; }},
      {16, [](SCheckState& s) { s.info.SamplesPerPixel = 2; }},
      {17, [](SCheckState& s) { s.info.BitsPerSample = 12; }},
      {35, [](SCheckState& s) { s.info.SampleByteOrder = 0; }},  // also for 8-bit samples
      {31, [](SCheckState& s) { s.info.ColorOrder = 7; }},
      {18, [](SCheckState& s) { s.info.ImageWidth = 10201; }},
      {19, [](SCheckState& s) { s.info.BytesPerLine += 4; }},
      {20, [](SCheckState& s) { s.info.ImageLength = 16801; }},
      {21, [](SCheckState& s) { s.info.XResolution = 49; }},
      {22, [](SCheckState& s) { s.info.YResolution = 9601; }},
      {24, [](SCheckState& s) { s.info.AreaLeft = s.info.ImageWidth; }},
      {25, [](SCheckState& s) { s.info.AreaTop = s.info.ImageLength; }},
      {26, [](SCheckState& s) { s.info.AreaWidth = 49; }},
      {27, [](SCheckState& s) { s.info.AreaLength = 16801; }},
      {33, [](SCheckState& s) { s.info.AreaLeft = 10; }},  // with the area as wide as the image
      {30, [](SCheckState& s) { s.request = 5; }},
      {28, [](SCheckState& s) { s.info.GammaInputBits = 10; }},
      {29, [](SCheckState& s) { s.info.GammaOutputBits = 0; }},
  };
  SCheckState s{Describe(300, 200, 1, 8), 0};
  std::vector<SCheckState> before(breakers.size());
  // Breaks from the last check to the first, so before[k] still holds the faults k + 1 and later.
  // The direction matters where two breakers share a field: AreaLeft becomes 10 for code 33 and is
  // then overwritten with 300 for code 24. Mending 24 brings back the 10, and once the area is 300
  // wide again, 10 + 300 > 300 gives 33.
  for (size_t k = breakers.size(); k-- > 0;) {
    before[k] = s;
    breakers[k].breakIt(s);
  }
  for (size_t k = 0; k < breakers.size(); ++k) {
    EXPECT_EQ(Check(s), breakers[k].code) << "check " << k;
    s = before[k];
  }
  // By now the last snapshot is back, which is the untouched description, so the check passes and
  // reports its one sample per pixel.
  uint16_t samples = 0;
  EXPECT_EQ(Check(s, &samples), 0);
  EXPECT_EQ(samples, 1);
}

TEST(InputCheck, LimitsOfTheAreaThePaddingAndTheRequest) {
  struct Case {
    const char* what;
    std::function<void(SCheckState&)> edit;
    uint8_t code;
  };
  // The cases sit on both sides of a limit where they can: 50 passes and 49 fails, 3 bytes of
  // padding pass and 4 fail, and an area from row 100 with 101 rows ends at 201 of 200. The valid
  // requests are not one unbroken range, as 12 passes here while 5 is refused in the test above.
  const Case cases[] = {
      {"area 50 x 50", [](SCheckState& s) { s.info.AreaWidth = s.info.AreaLength = 50; }, 0},
      {"area 50 x 49", [](SCheckState& s) { s.info.AreaWidth = 50, s.info.AreaLength = 49; }, 27},
      {"area reaching past the bottom",
       [](SCheckState& s) { s.info.AreaTop = 100, s.info.AreaLength = 101; }, 33},
      {"padding 3", [](SCheckState& s) { s.info.BytesPerLine += 3; }, 0},
      {"padding 4", [](SCheckState& s) { s.info.BytesPerLine += 4; }, 19},
      {"line shorter than its pixels", [](SCheckState& s) { s.info.BytesPerLine -= 1; }, 19},
      {"16-bit byte order 2", [](SCheckState& s) { s.info.SampleByteOrder = 2; }, 0},
      {"request 12", [](SCheckState& s) { s.request = 12; }, 0},
      {"request 13", [](SCheckState& s) { s.request = 13; }, 30},
      {"request 255", [](SCheckState& s) { s.request = 255; }, 30},
      {"12 output bits", [](SCheckState& s) { s.info.GammaOutputBits = 12; }, 0},
      {"option 0x3200", [](SCheckState& s) { s.info.DevTypeOption = 0x3200; }, 0},
      {"option 0x1081", [](SCheckState& s) { s.info.DevTypeOption = 0x1081; }, 34},
  };
  for (const Case& c : cases) {
    // A fresh description for each case keeps the edits from adding up.
    SCheckState s{Describe(300, 200, 3, 16), 0};
    c.edit(s);
    EXPECT_EQ(Check(s), c.code) << c.what;
  }
}

// A 16-bit value per sample and position, for images whose heaps are known.
uint16_t SampleValue(uint32_t x, uint32_t y, int c) {
  // The products wrap modulo 2^32, which is well defined for unsigned values. The value depends on
  // nothing but position and channel, so the writer and the expected heaps agree without storing
  // the samples.
  uint32_t h = x * 2654435761u ^ (y + 17) * 40503u ^ uint32_t(c + 1) * 97u;
  h ^= h >> 15;
  return uint16_t(h * 2246822519u >> 16);
}

// Writes every sample of the image: inside the area by SampleValue, outside it and in the
// padding values that would show up in the heaps if they were counted.
Bytes MakePixels(const tagSTAD_IMAGE_INFO& info) {
  // Filling with 0xFF first gives the padding bytes their value, since the loops below write just
  // the samples.
  Bytes px(size_t(info.BytesPerLine) * info.ImageLength, 0xFF);
  const int bytes = info.BitsPerSample / 8;
  for (uint32_t y = 0; y < info.ImageLength; ++y)
    for (uint32_t x = 0; x < info.ImageWidth; ++x)
      for (int c = 0; c < info.SamplesPerPixel; ++c) {
        const bool inside = x >= info.AreaLeft && x < info.AreaLeft + info.AreaWidth && y >= info.AreaTop &&
                            y < info.AreaTop + info.AreaLength;
        const uint16_t v = inside ? SampleValue(x, y, c) : 0xFFFF;
        // Rows are BytesPerLine apart, padding included, while samples are packed within a row.
        // With 3 samples of 16 bits, channel 1 of pixel 2 starts (2 x 3 + 1) x 2 = 14 bytes into
        // its row.
        uint8_t* p = &px[size_t(y) * info.BytesPerLine + (size_t(x) * info.SamplesPerPixel + c) * bytes];
        if (bytes == 1) {
          // Keeping the upper byte means the expected 8-bit heaps are v >> 8 for both sample
          // depths.
          p[0] = uint8_t(v >> 8);
        } else if (info.SampleByteOrder == 1) {
          // Order 1 stores the low byte first, any other order the high byte first. This must
          // match the counting routine that the layout table pairs with the order.
          p[0] = uint8_t(v), p[1] = uint8_t(v >> 8);
        } else {
          p[0] = uint8_t(v >> 8), p[1] = uint8_t(v);
        }
      }
  return px;
}

TEST(Heaps, EverySampleLayoutCountsItsAreaOnly) {
  struct Layout {
    uint16_t samples, bits, order;
    void (*count)(const tagSTAD_IMAGE_INFO*, const void*);
  };
  const Layout layouts[] = {
      {1, 8, 1, AdaptiveGammaCountHeap_MONO_8bit},      {1, 16, 1, AdaptiveGammaCountHeap_MONO_Upper16bit},
      {1, 16, 2, AdaptiveGammaCountHeap_MONO_Lower16bit}, {3, 8, 2, AdaptiveGammaCountHeap_RGB_24bit},
      {3, 16, 1, AdaptiveGammaCountHeap_RGB_Upper48bit},  {3, 16, 2, AdaptiveGammaCountHeap_RGB_Lower48bit},
  };
  StWorkBuffers buffers;
  ASSERT_TRUE(buffers.Ok());
  for (const Layout& l : layouts) {
    SCOPED_TRACE(testing::Message() << l.samples << " x " << l.bits << " bits, order " << l.order);
    tagSTAD_IMAGE_INFO info = Describe(90, 80, l.samples, l.bits, l.order, 3);
    // The area leaves a margin on each side: 7 columns left, 22 right, 5 rows above, 23 below. The
    // four numbers differ, so a mixed-up offset or size changes the heaps.
    info.AreaLeft = 7, info.AreaTop = 5, info.AreaWidth = 61, info.AreaLength = 52;
    const Bytes px = MakePixels(info);
    l.count(&info, px.data());

    uint32_t* density8[3] = {HeapDensityR, HeapDensityG, HeapDensityB};
    uint32_t* density16[3] = {HeapDensityR2, HeapDensityG2, HeapDensityB2};
    uint32_t* edgeX[3] = {HeapEdgeRx, HeapEdgeGx, HeapEdgeBx};
    uint32_t* edgeY[3] = {HeapEdgeRy, HeapEdgeGy, HeapEdgeBy};
    // These arrays copy the counters, so they have to be filled after the count has run.
    uint32_t edgeXCount[3] = {SampleOfEdgeRx, SampleOfEdgeGx, SampleOfEdgeBx};
    uint32_t edgeYCount[3] = {SampleOfEdgeRy, SampleOfEdgeGy, SampleOfEdgeBy};
    uint32_t densityCount = SampleOfDensityRGB;
    // One-sample images have heaps and counters of their own. Places 1 and 2 keep the colour
    // pointers, but the loop below stops at l.samples and does not reach them.
    if (l.samples == 1) {
      density8[0] = HeapDensityM, density16[0] = HeapDensityM2, edgeX[0] = HeapEdgeMx, edgeY[0] = HeapEdgeMy;
      edgeXCount[0] = SampleOfEdgeMx, edgeYCount[0] = SampleOfEdgeMy, densityCount = SampleOfDensityMONO;
    }
    const uint32_t w = info.AreaWidth, h = info.AreaLength;
    // The density count is in pixels, not samples: 61 x 52 = 3172 for one channel as for three.
    EXPECT_EQ(densityCount, w * h);
    for (int c = 0; c < l.samples; ++c) {
      std::vector<uint32_t> d8(256), d16(65536), ex(256), ey(256);
      for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
          const uint16_t v = SampleValue(info.AreaLeft + x, info.AreaTop + y, c);
          const int v8 = v >> 8;
          ++d8[v8];
          // For 8-bit samples this puts everything in bin 0, and the 16-bit comparison is skipped.
          ++d16[l.bits == 16 ? v : 0];
          // Edges are differences of the upper bytes even for 16-bit samples, so 0x12FF beside
          // 0x1300 counts as 1. The first column and the first row of the area have no partner,
          // because pixels outside the area must not take part.
          if (x > 0) ++ex[std::abs(v8 - (SampleValue(info.AreaLeft + x - 1, info.AreaTop + y, c) >> 8))];
          if (y > 0) ++ey[std::abs(v8 - (SampleValue(info.AreaLeft + x, info.AreaTop + y - 1, c) >> 8))];
        }
      // The engine counts equal neighbours twice, so bin 0 is doubled before the comparison.
      ex[0] *= 2, ey[0] *= 2;
      EXPECT_EQ(std::vector<uint32_t>(density8[c], density8[c] + 256), d8) << "channel " << c;
      if (l.bits == 16) {
        EXPECT_EQ(std::vector<uint32_t>(density16[c], density16[c] + 65536), d16) << "channel " << c;
      }
      EXPECT_EQ(std::vector<uint32_t>(edgeX[c], edgeX[c] + 256), ex) << "channel " << c;
      EXPECT_EQ(std::vector<uint32_t>(edgeY[c], edgeY[c] + 256), ey) << "channel " << c;
      // Each edge count is its heap's total after bin 0 was doubled.
      EXPECT_EQ(edgeXCount[c], std::accumulate(ex.begin(), ex.end(), 0u));
      EXPECT_EQ(edgeYCount[c], std::accumulate(ey.begin(), ey.end(), 0u));
    }
  }
}

TEST(Heaps, AFlatAreaAndTheByteOrderOf16BitSamples) {
  StWorkBuffers buffers;
  ASSERT_TRUE(buffers.Ok());
  for (uint16_t order : {1, 2}) {
    tagSTAD_IMAGE_INFO info = Describe(60, 55, 1, 16, order);
    Bytes px(size_t(info.BytesPerLine) * info.ImageLength);
    for (size_t i = 0; i < px.size(); i += 2) px[i] = 0x12, px[i + 1] = 0x34;
    (order == 1 ? AdaptiveGammaCountHeap_MONO_Upper16bit : AdaptiveGammaCountHeap_MONO_Lower16bit)(&info, px.data());
    const uint32_t n = 60 * 55;
    // The bytes 0x12, 0x34 read as 0x3412 with the low byte first and as 0x1234 with the high byte
    // first, so the occupied bin shows which order was used.
    EXPECT_EQ(HeapDensityM2[order == 1 ? 0x3412 : 0x1234], n);
    EXPECT_EQ(HeapDensityM[order == 1 ? 0x34 : 0x12], n);
    // A flat area has just zero differences: 55 rows of 59 pairs, doubled, make 6490. Downwards it
    // is 54 x 60 pairs, doubled to 6480.
    EXPECT_EQ(HeapEdgeMx[0], 2u * 55 * 59);
    EXPECT_EQ(SampleOfEdgeMx, 2u * 55 * 59);
    EXPECT_EQ(HeapEdgeMy[0], 2u * 54 * 60);
  }
}

TEST(Heaps, WideningSpreadsEachBinFromTheMiddleOfItsSpan) {
  // The 7s stand for old contents; any bin that is added to or skipped instead of overwritten
  // spoils the totals below.
  std::vector<uint32_t> narrow(256, 0), wide(65536, 7);
  // Each narrow bin is shared out as n / 256 per wide bin, and the remainder goes out one by one
  // from position 127. So 257 gives 1 everywhere and 2 at 127, while 0xFFFFFFFF gives at least
  // 16777215 everywhere with 255 spares, which tests the arithmetic near the 32-bit limit.
  narrow[0] = 1;
  narrow[1] = 257;
  narrow[2] = 255;
  narrow[3] = 0xFFFFFFFF;
  narrow[4] = 2;
  for (int i = 5; i < 256; ++i) narrow[i] = uint32_t(i * 1013);
  ExpandHeap256_to_65536(narrow.data(), wide.data());
  EXPECT_EQ(wide[1024 + 127] + wide[1024 + 128], 2u);  // the second spare goes up, not down
  EXPECT_EQ(wide[1024 + 126], 0u);
  EXPECT_EQ(wide[127], 1u);
  EXPECT_EQ(std::accumulate(wide.begin(), wide.begin() + 256, 0u), 1u);
  EXPECT_EQ(wide[256 + 127], 2u);
  EXPECT_EQ(wide[256 + 128], 1u);
  EXPECT_EQ(wide[256 + 0], 1u);
  EXPECT_EQ(wide[512 + 255], 0u);  // 255 spares reach every bin of the span but the last
  EXPECT_EQ(wide[512 + 0], 1u);
  for (int i = 0; i < 256; ++i) {
    // A 64-bit sum keeps one count too many in the 0xFFFFFFFF bin from wrapping to 0.
    uint64_t total = 0;
    uint32_t lo = ~0u, hi = 0;
    for (int k = 0; k < 256; ++k) {
      const uint32_t v = wide[256 * i + k];
      total += v, lo = std::min(lo, v), hi = std::max(hi, v);
    }
    EXPECT_EQ(total, narrow[i]) << "bin " << i;
    // Together with the exact total, this proves an even spread, wherever the spares land.
    EXPECT_LE(hi - lo, 1u) << "bin " << i;
  }
}

}  // namespace
