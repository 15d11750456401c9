#include <gtest/gtest.h>

#include <cstring>

#include "UTwHelper.h"

namespace {

TW_UINT32 Word(float x) { return UTwHelper::Fix32ToWord(UTwHelper::FloatToFix32(x)); }

TEST(Fix32, WholeSitsInTheLowHalfOfTheHeldWord) {
  TW_FIX32 f = UTwHelper::FloatToFix32(1.5f);
  EXPECT_EQ(f.Whole, 1);
  EXPECT_EQ(f.Frac, 0x8000);
  EXPECT_EQ(Word(1.5f), 0x80000001u);
  EXPECT_EQ(Word(75), 75u);
  EXPECT_NEAR(UTwHelper::Fix32ToFloat(UTwHelper::WordToFix32(Word(1.8f))), 1.8, 1e-4);
  // Rounded by adding half before truncation, so negatives land just above.
  TW_FIX32 n = UTwHelper::FloatToFix32(-2.5f);
  EXPECT_EQ(n.Whole, -3);
  EXPECT_EQ(n.Frac, 0x8001);
  // Beyond the FIX32 range the value is held at its end instead of wrapping.
  TW_FIX32 big = UTwHelper::FloatToFix32(40000.0f);
  EXPECT_EQ(big.Whole, 32767);
  EXPECT_EQ(big.Frac, 0xFFFF);
  EXPECT_EQ(UTwHelper::FloatToFix32(-1e9f).Whole, -32768);
}

TEST(Fix32, UnitConversionsTruncateAndHoldTheirRange) {
  EXPECT_NEAR(UTwHelper::Fix32ToFloat(UTwHelper::PixelToInch(2552, 300)), 8.5067, 1e-4);
  EXPECT_NEAR(UTwHelper::Fix32ToFloat(UTwHelper::PixelToCm(300, 300)), 2.54, 1e-4);
  EXPECT_EQ(UTwHelper::InchToPixel(UTwHelper::FloatToFix32(1.0f), 300), 300u);
  EXPECT_EQ(UTwHelper::InchToPixel(UTwHelper::FloatToFix32(8.5f), 9600), 81600u);
  // Edges on a pixel that no FIX32 holds exactly keep that pixel: the FIX32 below them is
  // not taken for the pixel before.
  EXPECT_EQ(UTwHelper::CmToPixel(UTwHelper::FloatToFix32(2.54f), 600), 600u);
  EXPECT_EQ(UTwHelper::InchToPixel(UTwHelper::FloatToFix32(4.7f), 150), 705u);
  EXPECT_EQ(UTwHelper::InchToPixel(UTwHelper::FloatToFix32(0.2f), 150), 30u);
  EXPECT_EQ(UTwHelper::InchToPixel(UTwHelper::PixelToInch(7016, 600), 600), 7016u) << "the bed's length at 600 dpi";
  EXPECT_EQ(UTwHelper::InchToPixel(UTwHelper::FloatToFix32(4.69f), 150), 703u) << "703.5: a real fraction is cut";
  EXPECT_EQ(UTwHelper::InchToPixel(UTwHelper::FloatToFix32(-1.0f), 300), 0u);
  EXPECT_EQ(UTwHelper::InchToPixel(UTwHelper::FloatToFix32(30000.0f), 200000), 0xFFFFFFFFul);
  // Resolution 0 stands for 3200/48 dpi.
  EXPECT_EQ(UTwHelper::InchToPixel(UTwHelper::FloatToFix32(3.0f), 0), 200u);
  EXPECT_NEAR(UTwHelper::Fix32ToFloat(UTwHelper::PixelToInch(200, 0)), 3.0, 1e-4);
}

TEST(Fix32, FramesKeepEdgesBeyondSixteenBits) {
  TW_FRAME frame = {UTwHelper::FloatToFix32(1.9f), UTwHelper::FloatToFix32(-2.5f), UTwHelper::FloatToFix32(32767.5f),
                    UTwHelper::FloatToFix32(300.0f)};
  TRect<long> r;
  UTwHelper::TwFrameToRect(frame, r);
  EXPECT_EQ(r.left, 1);
  EXPECT_EQ(r.top, -2);
  EXPECT_EQ(r.right, 32767);
  EXPECT_EQ(r.bottom, 300);
  TW_FRAME back;
  UTwHelper::RectToTwFrame(TRect<long>(10, 20, 40000, 30), back);
  EXPECT_EQ(back.Left.Whole, 10);
  EXPECT_EQ(back.Top.Whole, 20);
  EXPECT_EQ(back.Right.Whole, 32767);  // held, not wrapped to a negative edge
  EXPECT_EQ(back.Bottom.Whole, 30);
}

}  // namespace
