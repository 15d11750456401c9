// What the preview's classes rely on of the stand-ins: rectangle arithmetic and empty
// regions, cursors and patterns by resource id, and views that keep their image over their
// frame.
#include <gtest/gtest.h>

#include <string>

#include "LView.h"
#include "Quickdraw.h"
#include "Resources.h"
#include "TestRoot.h"

namespace {

TEST(Rectangles, EdgesIntersectionsAndEmptyRegions) {
  const Rect r = {10, 20, 30, 60};
  EXPECT_TRUE(PtInRect({10, 20}, &r));
  EXPECT_FALSE(PtInRect({30, 20}, &r));  // the bottom and right edges lie outside
  EXPECT_FALSE(PtInRect({10, 60}, &r));
  const Rect beside = {10, 60, 30, 90};
  Rect common = {1, 1, 2, 2};
  EXPECT_FALSE(SectRect(&r, &beside, &common));
  const Rect none = {0, 0, 0, 0};
  EXPECT_TRUE(EqualRect(&common, &none));
  const Rect crossed = {30, 60, 10, 20};
  RgnHandle region = NewRgn();
  RectRgn(region, &crossed);
  EXPECT_TRUE(EmptyRgn(region));
  RectRgn(region, &r);
  EXPECT_TRUE(PtInRgn({29, 59}, region));
  DisposeRgn(region);
}

TEST(Resources, CursorsAndPatternsByTheirIds) {
  const std::string path = KoraTestRoot::BuildRoot() + "/Library/Frameworks/Telvane.framework/Contents/Resources/Telvane.rsrc";
  FSRef ref;
  ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr), noErr);
  ResFileRefNum res = -1;
  ASSERT_EQ(FSOpenResourceFile(&ref, 0, nullptr, fsRdPerm, &res), noErr);
  CursHandle cursor = GetCursor(16005);
  ASSERT_NE(cursor, nullptr);
  SetCursor(*cursor);
  EXPECT_EQ(KoraCursorID(), 16005);
  EXPECT_FALSE(KoraCursorIsArrow());
  Cursor arrow;
  SetCursor(GetQDGlobalsArrow(&arrow));
  EXPECT_EQ(KoraCursorID(), 0);
  EXPECT_TRUE(KoraCursorIsArrow());
  EXPECT_EQ(GetCursor(12345), nullptr);
  PatHandle pattern = GetPattern(16001);
  ASSERT_NE(pattern, nullptr);
  EXPECT_EQ((*pattern)->pat[0], 0xC3);  // the dash of phase 0 two pixels on
  EXPECT_EQ(GetPattern(12345), nullptr);
  CloseResFile(res);
}

TEST(Views, ReconcilingScrollsBackWhatWouldShowBeyondTheImage) {
  LView view(SPaneInfo{1, {0, 0, 50, 100}}, SViewInfo{{300, 200}, {0, 0}, {1, 1}, 0});
  view.ScrollImageTo(250, 180, false);
  view.ResizeImageTo(300, 200, false);
  SPoint32 at;
  view.GetScrollPosition(at);
  EXPECT_EQ(at.h, 250);  // off: the image may end inside the frame
  view.SetReconcileOverhang(true);
  view.ResizeImageTo(300, 200, false);
  view.GetScrollPosition(at);
  EXPECT_EQ(at.h, 200);
  EXPECT_EQ(at.v, 150);
  view.ResizeFrameBy(50, 0, false);
  view.GetScrollPosition(at);
  EXPECT_EQ(at.h, 150);
  view.ResizeImageTo(120, 40, false);  // smaller than the frame: back to the top left
  view.GetScrollPosition(at);
  EXPECT_EQ(at.h, 0);
  EXPECT_EQ(at.v, 0);
}

}  // namespace
