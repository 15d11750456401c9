// The colour restoration stand-in: what the pipeline relies on of it.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "VEXAC.h"

namespace {

// A faded area: red in 90..150, green in 70..200, blue flat at 128.
std::vector<uint8_t> Faded(uint32_t width, uint32_t height) {
  std::vector<uint8_t> px(size_t(width) * height * 3);
  for (size_t i = 0; i < px.size() / 3; ++i) {
    // Red runs through its 61 values in order and green through its 131 in steps of 7, so 131
    // pixels are enough to reach both ends of each range.
    px[3 * i] = uint8_t(90 + i % 61);
    px[3 * i + 1] = uint8_t(70 + (i * 7) % 131);
    px[3 * i + 2] = 128;
  }
  return px;
}

TEST(VEXAC, StretchesEachFadedChannelByTheLevelAndLeavesAFlatOne) {
  const uint32_t w = 61, h = 10;
  const std::vector<uint8_t> px = Faded(w, h);
  const tagVEXAC_AREA_INFO area{w, h, w * 3, 0, 3, 8};
  const tagVEXAC_LINE_INFO line{w, w * 3, 3, 8};
  // Highest minus lowest output value, by level and channel.
  int spans[3][3];
  for (uint16_t level = 0; level < 3; ++level) {
    std::vector<uint8_t> block(kVEXACBlockSize);
    // VEXACInciry measures the whole area and leaves the correction for this level in the block;
    // VEXACExecute then applies it line by line. Each level gets a new block.
    ASSERT_EQ(VEXACInciry(nullptr, 0, "RT-51300K       ", nullptr, block.data(), level, &area, px.data()), 0u);
    std::vector<uint8_t> out(px.size());
    for (uint32_t y = 0; y < h; ++y)
      ASSERT_EQ(VEXACExecute(block.data(), &line, px.data() + y * w * 3, out.data() + y * w * 3), 0u);
    for (int c = 0; c < 3; ++c) {
      int lo = 255, hi = 0;
      for (size_t i = size_t(c); i < out.size(); i += 3) lo = std::min<int>(lo, out[i]), hi = std::max<int>(hi, out[i]);
      spans[level][c] = hi - lo;
    }
  }
  // Red comes in with a span of 60 and green with 130. Each level must widen both further, and the
  // strongest to nearly the full range.
  for (int c = 0; c < 2; ++c) {
    EXPECT_LT(spans[0][c], spans[1][c]) << "channel " << c;
    EXPECT_LT(spans[1][c], spans[2][c]) << "channel " << c;
    EXPECT_GE(spans[2][c], 250) << "the strongest level reaches black and white";
  }
  // Blue is 128 throughout, so it has no span to stretch.
  EXPECT_EQ(spans[2][2], 0) << "a flat channel stays as it is";
}

TEST(VEXAC, SixteenBitLinesFollowTheEightBitCorrection) {
  const uint32_t w = 61, h = 4;
  const std::vector<uint8_t> px = Faded(w, h);
  std::vector<uint8_t> block(kVEXACBlockSize);
  const tagVEXAC_AREA_INFO area{w, h, w * 3, 0, 3, 8};
  // Measured once from the 8-bit area; the same block then corrects lines of both depths.
  ASSERT_EQ(VEXACInciry(nullptr, 0, nullptr, nullptr, block.data(), 2, &area, px.data()), 0u);
  std::vector<uint16_t> wide(size_t(w) * 3), wideOut(wide.size());
  // 257 maps 0..255 exactly onto 0..65535: 90 becomes 23130 and 255 becomes 65535.
  for (size_t i = 0; i < wide.size(); ++i) wide[i] = uint16_t(px[i] * 257);
  std::vector<uint8_t> narrowOut(size_t(w) * 3);
  const tagVEXAC_LINE_INFO narrow{w, w * 3, 3, 8}, sixteen{w, w * 6, 3, 16};
  ASSERT_EQ(VEXACExecute(block.data(), &narrow, px.data(), narrowOut.data()), 0u);
  ASSERT_EQ(VEXACExecute(block.data(), &sixteen, wide.data(), wideOut.data()), 0u);
  // Scaled back to 8 bits for the comparison; the margin of 1.5 allows for the coarser rounding of
  // the narrow line.
  for (size_t i = 0; i < wide.size(); ++i) EXPECT_NEAR(wideOut[i] / 257.0, narrowOut[i], 1.5) << i;
}

TEST(VEXAC, RefusesWhatItCannotCorrect) {
  std::vector<uint8_t> block(kVEXACBlockSize), px(64 * 3);
  // Eight RGB pixels need 24 bytes a row, the least that is accepted.
  const tagVEXAC_AREA_INFO good{8, 8, 24, 0, 3, 8};
  struct Case {
    tagVEXAC_AREA_INFO area;
    uint16_t level;
    uint32_t code;
  };
  // Each case spoils one value of a valid call, so the code returned belongs to that value alone;
  // 23 bytes a row, for example, is one short.
  const Case cases[] = {
      {{8, 8, 24, 0, 1, 8}, 0, kVEXACBadSamples}, {{8, 8, 24, 0, 3, 12}, 0, kVEXACBadBits},
      {{0, 8, 24, 0, 3, 8}, 0, kVEXACNoWidth},    {{8, 0, 24, 0, 3, 8}, 0, kVEXACNoHeight},
      {{8, 8, 23, 0, 3, 8}, 0, kVEXACShortRows},  {good, 3, kVEXACBadLevel},
  };
  for (const Case& c : cases) EXPECT_EQ(VEXACInciry(nullptr, 0, nullptr, nullptr, block.data(), c.level, &c.area, px.data()), c.code);
  EXPECT_EQ(VEXACInciry(nullptr, 0, nullptr, nullptr, nullptr, 0, &good, px.data()), kVEXACNullArgument);

  const tagVEXAC_LINE_INFO line{8, 24, 3, 8};
  std::vector<uint8_t> out(24);
  // Must come before the successful measurement below: the calls so far were all refused, so the
  // block is still unmeasured.
  EXPECT_EQ(VEXACExecute(block.data(), &line, px.data(), out.data()), kVEXACBadBlock) << "a block never measured";
  ASSERT_EQ(VEXACInciry(nullptr, 0, nullptr, nullptr, block.data(), 0, &good, px.data()), 0u);
  // The block is valid by now, so these refusals come from the line's own description.
  const tagVEXAC_LINE_INFO shortRow{8, 20, 3, 8}, grey{8, 24, 1, 8};
  EXPECT_EQ(VEXACExecute(block.data(), &shortRow, px.data(), out.data()), kVEXACShortRows);
  EXPECT_EQ(VEXACExecute(block.data(), &grey, px.data(), out.data()), kVEXACBadSamples);
  EXPECT_EQ(VEXACExecute(block.data(), &line, nullptr, out.data()), kVEXACNullArgument);
}

}  // namespace
