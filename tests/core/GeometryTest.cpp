/*
 * Pins down the arithmetic of rectangles, one-based tables, unit conversions and image values with
 * small worked numbers. The tests share no state and need no session. Most cases sit where a
 * careless change would show: crossed edges, values too wide for 16 or 32 bits, a resolution of 0,
 * and digits that are cut instead of rounded.
 */
#include <gtest/gtest.h>

#include "CImageValue.h"
#include "SPoly.h"
#include "TItem.h"
#include "TRect.h"
#include "ValueHelpers.h"

namespace {

TEST(Rect, EdgesAreStoredQuickDrawWiseAndCrossedEdgesAreEmpty) {
  TRect<double> r(10, 20, 110, 70);
  EXPECT_EQ(r.left, 10);
  EXPECT_EQ(r.top, 20);
  EXPECT_EQ(r.right, 110);
  EXPECT_EQ(r.bottom, 70);
  EXPECT_EQ(r.Width(), 100);
  EXPECT_EQ(r.Height(), 50);
  EXPECT_FALSE(r.IsEmpty());
  // The constructor takes left, top, right, bottom, while a Rect is laid out top first, so the
  // edges have to be carried over by name.
  const Rect qd = r;
  EXPECT_EQ(qd.top, 20);
  EXPECT_EQ(qd.left, 10);

  // Right minus left is 10 - 50 = -40, which counts as a width of 0.
  TRect<long> crossed(50, 0, 10, 10);
  EXPECT_EQ(crossed.Width(), 0);
  TRect<unsigned long> crossedU(50, 0, 10, 10);
  EXPECT_EQ(crossedU.Width(), 0u);  // no wrap to a huge width
  EXPECT_TRUE(crossedU.IsEmpty());
  TRect<short> flat;
  flat.SetRect(0, 0, 10, 0);
  EXPECT_TRUE(flat.IsEmpty());
}

TEST(Rect, SectRectOfRectanglesThatDoNotMeetIsEmpty) {
  TRect<double> a(0, 0, 100, 100), b(50, 60, 200, 80), far(300, 300, 400, 400);
  // The larger left and top and the smaller right and bottom win: 50, 60, 100, 80. Against the far
  // rectangle this gives left 300 and right 100, which is crossed and so empty.
  TRect<double> s = a.SectRect(b);
  EXPECT_TRUE(s.EqualRect(TRect<double>(50, 60, 100, 80)));
  EXPECT_TRUE(a.SectRect(far).IsEmpty());
  EXPECT_TRUE(TRect<double>().SectRect(a).IsEmpty());
  TRect<long> u = TRect<long>(0, 0, 10, 10).UnionRect(TRect<long>(-5, 5, 8, 20));
  EXPECT_EQ(u.left, -5);
  EXPECT_EQ(u.bottom, 20);
  EXPECT_EQ(u.right, 10);
}

TEST(Rect, PointsOnTheEdgesAreInsideAndHIsTestedAgainstLeftAndRight) {
  TRect<double> r(10, 20, 110, 70);
  EXPECT_TRUE(r.PtInRect(TPoint<double>(10, 20)));
  EXPECT_TRUE(r.PtInRect(TPoint<double>(110, 70)));
  EXPECT_TRUE(r.PtInRect(TPoint<double>(100, 25)));  // h 100 is inside 10..110, though outside 20..70
  // With the axes mixed up this point would pass and the one above would fail.
  EXPECT_FALSE(r.PtInRect(TPoint<double>(25, 100)));
}

TEST(Rect, ExpandRectFitsTheProportionsIntoTheBounds) {
  TRect<double> r(0, 0, 100, 50), bounds(0, 0, 300, 300);
  // The smaller scale of 300/100 and 300/50 is 3, giving 300 by 150. True centres that with 75
  // left above and below; false keeps it at the top.
  EXPECT_TRUE(r.ExpandRect(bounds, true).EqualRect(TRect<double>(0, 75, 300, 225)));
  EXPECT_TRUE(r.ExpandRect(bounds, false).EqualRect(TRect<double>(0, 0, 300, 150)));
  EXPECT_TRUE(TRect<double>(0, 0, 50, 100).ExpandRect(bounds, true).EqualRect(TRect<double>(75, 0, 225, 300)));
  EXPECT_TRUE(TRect<double>().ExpandRect(bounds, true).IsEmpty());
}

TEST(Rect, ConversionsTruncateTowardZero) {
  TRect<long> l(TRect<double>(-1.7, 2.9, 3.5, -0.5));
  EXPECT_EQ(l.left, -1);
  EXPECT_EQ(l.top, 2);
  EXPECT_EQ(l.right, 3);
  EXPECT_EQ(l.bottom, 0);
  Rect big = TRect<double>(0, 0, 81600.0, -40000.0);
  EXPECT_EQ(big.right, 32767);  // held, not wrapped
  EXPECT_EQ(big.bottom, -32768);
  // From whole numbers the low 16 bits are kept instead: 70000 becomes 4464.
  Rect low = TRect<long>(0, 0, 70000, 10);
  EXPECT_EQ(low.right, SInt16(70000 & 0xFFFF));
  Point p = TPoint<double>(-2.9, 7.9);
  EXPECT_EQ(p.h, -2);
  EXPECT_EQ(p.v, 7);
  TRect<double> n(-5, 3, -1, 9);
  // Negative edges are raised to 0 and the others stay, so -5 and -1 both end at 0 and the width
  // is lost.
  n.NormalRect();
  EXPECT_TRUE(n.EqualRect(TRect<double>(0, 3, 0, 9)));
  SPoly poly;
  EXPECT_TRUE(poly.bounds.IsEmpty());
  EXPECT_EQ(poly.corners[3].h, 0);
}

TEST(Item, LooksUpOneBasedBothWays) {
  const unsigned long table[] = {75, 150, 300};
  TItem<unsigned long> items(table, 3);
  EXPECT_EQ(items.GetIndex(75), 1);
  EXPECT_EQ(items.GetIndex(300), 3);
  // Indexes run from 1 to 3, and a value not in the table gives -1, not 0.
  EXPECT_EQ(items.GetIndex(600), -1);
  ASSERT_NE(items.GetValue(2), nullptr);
  EXPECT_EQ(*items.GetValue(2), 150u);
  EXPECT_EQ(items.GetValue(0), nullptr);
  EXPECT_EQ(items.GetValue(4), nullptr);
}

TEST(Units, ResolutionChangesAndResolutionZero) {
  // Resolution 0 works as 200/3 dots an inch: 100 * 300 / 66.667 = 450. The rounded 67 that Reso_
  // gives would make it about 448.
  EXPECT_DOUBLE_EQ(ConvertRes_<double>(100, 0, 300), 450);
  EXPECT_NEAR(ConvertRes_<double>(150, 300, 0), 33.3333, 1e-4);
  EXPECT_EQ(ConvertRes_<double>(123.4, 600, 600), 123.4);
  EXPECT_EQ(ConvertRes_<unsigned long>(100000, 300, 9600), 3200000ul);
  // A product beyond 32 bits neither wraps nor stops at 32 bits in the middle.
  EXPECT_EQ(ConvertRes_<unsigned long>(20000000, 300, 9600), 640000000ul);
  EXPECT_EQ(ConvertRes_<unsigned long>(200000000, 9600, 300), 6250000ul);
  // The true result, 3000000000 * 32, does not fit in 32 bits and is held at the largest value.
  EXPECT_EQ(ConvertRes_<unsigned long>(3000000000ul, 300, 9600), 0xFFFFFFFFul);
  EXPECT_EQ(ConvertRes_<unsigned long>(3000000000ul, 0, 9600), 0xFFFFFFFFul);
  EXPECT_EQ(ConvertRes_<unsigned long>(100, 0, 300), 450ul);
  EXPECT_EQ(Reso_(0), 67ul);
  EXPECT_EQ(Reso_(300), 300ul);

  CImageValue v;
  CImageValue::MakeValue_(3, 0, kUnitInches, v);
  EXPECT_NEAR(v.GetPx(-1, 0), 200, 1e-9);
  CImageValue::MakeValue_(200, 0, kUnitPixels, v);
  EXPECT_NEAR(v.GetIn(-1, 0), 3, 1e-9);
  EXPECT_NEAR(v.GetCm(-1, 0), 7.62, 1e-9);
}

TEST(Units, NumberHelpers) {
  EXPECT_DOUBLE_EQ(Round_(2.346), 2.35);
  EXPECT_DOUBLE_EQ(Round_(2.344), 2.34);
  EXPECT_EQ(HiWord_(MakeUInt32_(0x1234, 0xABCD)), 0x1234);
  EXPECT_EQ(LoWord_(MakeUInt32_(0x1234, 0xABCD)), 0xABCD);
  EXPECT_DOUBLE_EQ(CmToInch_(2.54), 1);
  EXPECT_DOUBLE_EQ(CmToPixel_(300, 2.54), 300);
  EXPECT_EQ(Max_(3L, -4L), 3L);
  EXPECT_EQ(Min_(short(3), short(-4)), -4);
}

TEST(ImageValue, HoldsThreeUnitsAndCutsTowardZero) {
  CImageValue v(2, 300, kUnitInches);
  EXPECT_DOUBLE_EQ(v.GetPx(-1, 0), 600);
  EXPECT_DOUBLE_EQ(v.GetCm(-1, 0), 5.08);
  CImageValue::MakeValue(2.54, 600, kUnitCentimetres, v);
  EXPECT_DOUBLE_EQ(v.GetIn(-1, 0), 1);
  EXPECT_DOUBLE_EQ(v.GetPx(-1, 0), 600);
  // The resolution comes as a quotient, 2400 / 4 = 600, so 1200 pixels are 2 inches.
  CImageValue::MakeValue(1200, 2400, 4, kUnitPixels, v);  // 600 dpi
  EXPECT_DOUBLE_EQ(v.GetIn(-1, 0), 2);
  CImageValue::MakeValue(5, 300, 2, v);  // unknown unit: unchanged
  EXPECT_DOUBLE_EQ(v.GetIn(-1, 0), 2);

  // A digit count of -1 keeps the value whole, so 2.5399 is stored as it is and cut to 2.53 only
  // when read with two digits. The setters below cut on storing.
  v.SetCm(2.5399, -1);
  EXPECT_DOUBLE_EQ(v.GetCm(2, 0), 2.53);
  v.SetPx(7.9, 0);
  EXPECT_DOUBLE_EQ(v.GetPx(-1, 0), 7);
  v.SetIn(-1.999, 2);
  EXPECT_DOUBLE_EQ(v.GetIn(-1, 0), -1.99);
  EXPECT_DOUBLE_EQ(v.GetValue(kUnitInches, -2, 0), -1.99);
  // Each setter changes its own unit alone: the pixels are still 7 after the inches were set.
  EXPECT_DOUBLE_EQ(v.GetValue(kUnitPixels, -2, 0), 7);
  EXPECT_EQ(v.GetValue(3, 2, 0), 0);

  double x = 1.999;
  CImageValue::OmitValue(x, 2);
  EXPECT_DOUBLE_EQ(x, 1.99);
  x = 12.345;
  CImageValue::OmitValue(x, 0);
  EXPECT_DOUBLE_EQ(x, 12);

  CImageValue a(1.004, 300, kUnitInches), b(1.009, 300, kUnitInches);
  // Both values are cut to 1.00 before they are compared; rounding would give 1.00 and 1.01. With
  // three digits they differ.
  EXPECT_TRUE(CImageValue::Compare(a, b, kUnitInches, 2, 0));
  EXPECT_FALSE(CImageValue::Compare(a, b, kUnitInches, 3, 0));
  // An unknown unit never compares equal, not even a value with itself.
  EXPECT_FALSE(CImageValue::Compare(a, a, 3, 2, 0));
  Swap_(a, b);
  EXPECT_DOUBLE_EQ(a.GetIn(-1, 0), 1.009);
}

}  // namespace
