// Polygon crops on a preview view with a picture: where the dashed outline lies, how its
// dashes move, the cursor over it, and how clicks and drags give and take its focus.
#include <memory>
#include <string>
#include <vector>

#include "Appearance.h"
#include "CImage.h"
#include "CImageScroller.h"
#include "CImageView.h"
#include "CMultiPolyTracker.h"
#include "KoraClock.h"
#include "UImage.h"
#include "UITestSupport.h"

namespace {

// The view of layout 1300 without scroll bars is 300 by 200 pixels; its image frame is made
// the same, so frame units are view pixels.
constexpr SInt16 kWidth = 300, kHeight = 200;

SPoly Poly(std::initializer_list<std::pair<double, double>> corners) {
  SPoly p = {};
  int i = 0;
  double left = 1e9, top = 1e9, right = -1e9, bottom = -1e9;
  for (auto [h, v] : corners) {
    p.corners[i++] = {h, v};
    left = std::min(left, h), right = std::max(right, h), top = std::min(top, v), bottom = std::max(bottom, v);
  }
  p.bounds.SetRect(left, top, right, bottom);
  return p;
}

class PolyTracker : public UIFixture {
 protected:
  void SetUp() override {
    UIFixture::SetUp();
    URegistrar::RegisterClass(CImageScroller::class_ID, &CImageScroller::Create);
    URegistrar::RegisterClass(CImageView::class_ID, &CImageView::Create);
    KoraClockUseVirtual(true);
    KoraClockSetTicks(1000);
    KoraSetModifiers(0);
  }
  void TearDown() override {
    delete mWindow;
    mImage.reset();
    if (mFramework != -1) CloseResFile(mFramework);
    KoraSetModifiers(0);
    KoraClockUseVirtual(false);
    UIFixture::TearDown();
  }
  // The driver's patterns come from the framework's resources, unless the test leaves them out.
  void Build(bool patterns, const std::vector<SPoly>& polys) {
    if (patterns) {
      OpenFrameworkResources(mFramework);
    }
    mWindow = LWindow::CreateWindow(1300, &mTop);
    ASSERT_NE(mWindow, nullptr);
    mView = dynamic_cast<CImageView*>(mWindow->FindPaneByID(CImageView::class_ID));
    ASSERT_NE(mView, nullptr);
    SDimension32 size;
    mView->GetImageSize(size);
    ASSERT_EQ(size.width, kWidth);
    ASSERT_EQ(size.height, kHeight);
    // A mid-grey picture, so black and white dashes both show on it.
    mImage.reset(new CImage(Rect{0, 0, kHeight, kWidth}, 75, 8, 3, 0, 0, 0));
    std::vector<UInt8> rows(size_t(kWidth) * kHeight * 3, 0x80);
    SImageParam band = {24, UInt32(kWidth), UInt32(kHeight), UInt32(kWidth * 3), rows.data()};
    mImage->Rotate(&band, 0, kHeight);
    ASSERT_NE(mImage->GetImage(), nullptr);
    mView->SetImage(mImage.get());
    TRect<double> frame;
    frame.SetRect(0, 0, kWidth, kHeight);
    mView->SetImageFrame(frame);
    mView->SetMultiCropMode(true, false);
    TArray<SPoly> list;
    for (const SPoly& p : polys) list.AddItem(p);
    mView->SetPolyCrop(list, false);
    mWindow->Show();
    mWindow->UpdatePort();
  }
  CMultiPolyTracker* Tracker(int index) const {
    return dynamic_cast<CMultiPolyTracker*>(mView->GetCrops()[index + 1]->tracker);
  }
  // The colour of a view pixel in the window as last drawn: 'b' black, 'w' white, 'g' grey.
  char At(SInt16 h, SInt16 v) const {
    Point origin;
    mView->ImageToPortPoint(0, 0, origin);
    const std::vector<UInt8> p = CropRGB(
        mWindow->GetOffscreen(), {SInt16(origin.v + v), SInt16(origin.h + h), SInt16(origin.v + v + 1), SInt16(origin.h + h + 1)});
    if (p[0] == 0 && p[1] == 0 && p[2] == 0) return 'b';
    if (p[0] == 255 && p[1] == 255 && p[2] == 255) return 'w';
    return 'g';
  }
  // What a column (or a row) of view pixels between two others shows, as a set of letters.
  std::string Column(SInt16 h, SInt16 top, SInt16 bottom) const {
    std::string seen;
    for (SInt16 v = top; v < bottom; ++v)
      if (seen.find(At(h, v)) == std::string::npos) seen += At(h, v);
    return seen;
  }
  std::string Row(SInt16 v, SInt16 left, SInt16 right) const {
    std::string seen;
    for (SInt16 h = left; h < right; ++h)
      if (seen.find(At(h, v)) == std::string::npos) seen += At(h, v);
    return seen;
  }
  Point Global(SInt16 h, SInt16 v) const {
    Point p;
    mView->ImageToPortPoint(h, v, p);
    mView->PortToGlobalPoint(p);
    return p;
  }
  void ClickAt(SInt16 h, SInt16 v, EventModifiers modifiers = 0) {
    KoraSetModifiers(modifiers);
    const Point p = Global(h, v);
    const Point path[] = {p, p};
    const Boolean down[] = {true, false};
    KoraSetMousePath(path, down, 2);
    KoraSetMouse(p, true);
    KoraPostMouseButton(kEventMouseDown, p, modifiers);
    RunCurrentEventLoop(0);
    KoraSetMouse(p, false);
    KoraSetModifiers(0);
  }
  void Hover(SInt16 h, SInt16 v) {
    Point port;
    mView->ImageToPortPoint(h, v, port);
    EventRecord moved = {nullEvent, 0, TickCount(), Global(h, v), 0};
    mView->AdjustMouse(port, moved, nullptr);
  }

  TopCommander mTop;
  LWindow* mWindow = nullptr;
  CImageView* mView = nullptr;
  std::unique_ptr<CImage> mImage;
  ResFileRefNum mFramework = -1;
};

// Which pattern table an edge takes: the rising ones (slope below 0 on the screen, whose y
// grows downwards) take the other stripes.
TEST(PolyDirection, RisingEdgesAreTheNegativeSlopes) {
  const struct {
    TPoint<double> from, to;
    bool rising;
  } edges[] = {
      {{0, 10}, {10, 0}, true},   {{0, 0}, {10, 10}, false}, {{10, 0}, {0, 10}, true},
      {{10, 10}, {0, 0}, false},  {{5, 10}, {5, 0}, true},   {{5, 0}, {5, 10}, false},
      {{0, 5}, {10, 5}, false},   {{3, 3}, {3, 3}, false},
  };
  for (const auto& e : edges)
    EXPECT_EQ(CMultiPolyTracker::GetPatDirection(e.from, e.to), e.rising)
        << e.from.h << "," << e.from.v << " to " << e.to.h << "," << e.to.v;
}

// A corner on the picture's right or bottom edge is drawn two pixels inside, so the 2-pixel
// pen stays on the picture; one a pixel short of the edge is drawn where it is.
TEST_F(PolyTracker, CornersOnTheFarEdgesArePulledInside) {
  Build(true, {Poly({{40, 30}, {kWidth, 30}, {kWidth, kHeight}, {40, kHeight}}),
               Poly({{10, 10}, {kWidth - 1, 10}, {kWidth - 1, 20}, {10, 20}})});
  EXPECT_EQ(Tracker(0)->GetCorner(1).h, kWidth);  // the polygon itself is unchanged
  // The right edge of the first polygon covers columns 283 and 284, the picture left of them.
  EXPECT_NE(Column(kWidth - 2, 60, 160).find('b'), std::string::npos);
  EXPECT_NE(Column(kWidth - 1, 60, 160).find('b'), std::string::npos);
  EXPECT_EQ(Column(kWidth - 3, 60, 160), "g");
  // Its bottom edge covers rows 183 and 184.
  EXPECT_NE(Row(kHeight - 2, 60, 260).find('b'), std::string::npos);
  EXPECT_EQ(Row(kHeight - 3, 60, 260), "g");
  // The second polygon's right edge stands at 284 and is cut by the picture's edge.
  EXPECT_NE(Column(kWidth - 1, 12, 19).find('b'), std::string::npos);
  EXPECT_EQ(Column(kWidth - 2, 13, 18), "g");
}

// A square turned by 30 degrees, its dashes at rest and one phase on.
TEST_F(PolyTracker, ATurnedSquareIsDashedAcrossEveryEdge) {
  Build(true, {Poly({{142, 12}, {220, 57}, {175, 135}, {97, 90}})});
  Rect all;
  mView->CalcPortFrameRect(all);
  ExpectGolden(mWindow->GetOffscreen(), all, "poly-turned-phase0");
  LCommander::SwitchTarget(mView);
  Tracker(0)->SetFocus(true);
  Tracker(0)->SpendTime(EventRecord{});
  ASSERT_EQ(Tracker(0)->GetPhase(), 1);
  mWindow->UpdatePort();
  ExpectGolden(mWindow->GetOffscreen(), all, "poly-turned-phase1");
}

// Without the pattern resources the outline keeps the normal pen's solid black.
TEST_F(PolyTracker, WithoutPatternsTheOutlineIsSolid) {
  Build(false, {Poly({{40, 30}, {240, 30}, {240, 150}, {40, 150}})});
  EXPECT_EQ(Row(30, 44, 236), "b");
  EXPECT_EQ(Column(40, 34, 146), "b");
}

TEST_F(PolyTracker, TheDashesAreDrawnInBothColours) {
  Build(true, {Poly({{40, 30}, {240, 30}, {240, 150}, {40, 150}})});
  EXPECT_EQ(Row(30, 44, 236).size(), 2u) << Row(30, 44, 236);
}

// Over the polygon the pointing hand, and the tracker counts as hit; nowhere over it or
// around it a resize cursor.
TEST_F(PolyTracker, HoveringShowsThePointingHandAndNoResizeCursor) {
  Build(true, {Poly({{142, 12}, {220, 57}, {175, 135}, {97, 90}})});
  CMultiPolyTracker* tracker = Tracker(0);
  for (SInt16 v = 0; v < kHeight; v += 2)
    for (SInt16 h = 80; h < 240; h += 2) {
      Hover(h, v);
      const SInt16 cursor = KoraCursorID();
      EXPECT_FALSE(cursor >= 16005 && cursor <= 16008) << h << "," << v;
    }
  // Inside, near each corner and in the middle.
  for (auto [h, v] : {std::pair<SInt16, SInt16>{142, 18}, {212, 58}, {174, 128}, {104, 89}, {158, 74}}) {
    SetThemeCursor(kThemeArrowCursor);
    Hover(h, v);
    EXPECT_TRUE(tracker->IsSelected()) << h << "," << v;
    EXPECT_EQ(KoraThemeCursor(), kThemePointingHandCursor) << h << "," << v;
    EXPECT_EQ(KoraCursorID(), 0);
  }
  // Outside, beside a corner: the arrow.
  Hover(100, 20);
  EXPECT_TRUE(KoraCursorIsArrow());
}

// A drag that starts inside and ends far away moves nothing and gives the focus.
TEST_F(PolyTracker, ADragLeavesThePolygonAndGivesItTheFocus) {
  Build(true, {Poly({{142, 12}, {220, 57}, {175, 135}, {97, 90}})});
  CMultiPolyTracker* tracker = Tracker(0);
  TPoint<double> before[4];
  for (int i = 0; i < 4; ++i) before[i] = tracker->GetCorner(i);
  Hover(158, 70);
  DragGlobal(Global(158, 70), Global(20, 170));
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(tracker->GetCorner(i).h, before[i].h);
    EXPECT_EQ(tracker->GetCorner(i).v, before[i].v);
  }
  EXPECT_TRUE(tracker->IsFocus());
  EXPECT_TRUE(mView->IsOnDuty());
}

// Shift-click takes a focused polygon out of the focus and adds an unfocused one; a plain
// click inside one takes the focus from every other.
TEST_F(PolyTracker, ClicksAndShiftClicksSetTheFocus) {
  Build(true, {Poly({{10, 10}, {80, 10}, {80, 80}, {10, 80}}), Poly({{100, 10}, {170, 10}, {170, 80}, {100, 80}}),
               Poly({{190, 10}, {260, 10}, {260, 80}, {190, 80}})});
  auto focus = [&]() {
    std::string s;
    for (int i = 0; i < 3; ++i) s += Tracker(i)->IsFocus() ? '1' : '0';
    return s;
  };
  Hover(45, 45);
  ClickAt(45, 45);
  EXPECT_EQ(focus(), "100");
  Hover(135, 45);
  ClickAt(135, 45, shiftKey);
  EXPECT_EQ(focus(), "110");
  Hover(225, 45);
  ClickAt(225, 45, shiftKey);
  EXPECT_EQ(focus(), "111");
  Hover(135, 45);
  ClickAt(135, 45, shiftKey);
  EXPECT_EQ(focus(), "101");
  Hover(225, 45);
  ClickAt(225, 45);
  EXPECT_EQ(focus(), "001");
}

// The dashes step every 6 ticks while the polygon has the focus and its view is the target,
// and stand still otherwise.
TEST_F(PolyTracker, TheDashesMoveOnlyWithTheFocus) {
  Build(true, {Poly({{142, 12}, {220, 57}, {175, 135}, {97, 90}})});
  CMultiPolyTracker* tracker = Tracker(0);
  LCommander::SwitchTarget(mView);
  auto idle = [&](UInt32 ticks) {
    for (UInt32 t = 0; t < ticks; ++t) {
      KoraClockAdvanceTicks(1);
      LPeriodical::DevoteTimeToIdlers(EventRecord{});
    }
  };
  idle(12);
  EXPECT_EQ(tracker->GetPhase(), 0);
  tracker->SetFocus(true);
  idle(1);
  EXPECT_EQ(tracker->GetPhase(), 1);
  idle(5);
  EXPECT_EQ(tracker->GetPhase(), 1);
  idle(1);
  EXPECT_EQ(tracker->GetPhase(), 2);
  idle(12);
  EXPECT_EQ(tracker->GetPhase(), 0);  // past 3 it starts again
  tracker->SetFocus(false);
  idle(30);
  EXPECT_EQ(tracker->GetPhase(), 0);
}

}  // namespace
