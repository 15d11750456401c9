// The histogram level control in a window: the mapping of levels and pixels, the setters
// carrying the midtone, drags through the mouse path with their broadcasts, and creation.
#include <memory>
#include <utility>
#include <vector>

#include "CHistControl.h"
#include "CIconDB.h"
#include "FrameworkResources.h"
#include "UITestSupport.h"

namespace {

// What a drag says, in order, with the level each message carried.
class Levels : public LListener {
 public:
  void ListenToMessage(MessageT message, void* param) override {
    heard.emplace_back(message, param ? int(*static_cast<UInt8*>(param)) : -1);
  }
  std::vector<std::pair<MessageT, int>> heard;
};

constexpr MessageT Shch = CHistControl::msg_ShadowChanged, Mich = CHistControl::msg_MidtoneChanged,
                   Hich = CHistControl::msg_HighlightChanged, Hsch = CHistControl::msg_TrackEnded;

class HistControls : public WidgetFixture {
 protected:
  void SetUp() override {
    WidgetFixture::SetUp();
    URegistrar::RegisterClass(CHistControl::class_ID, &CHistControl::Create);
    mFramework = std::make_unique<FrameworkResources>();
    ASSERT_TRUE(mFramework->Open());
    mIcons = new CIconDB(FOUR_CHAR("Kora"), -1);  // the framework's file is the current one
    const long ids[] = {CHistControl::kShadowIcon, CHistControl::kMidtoneIcon, CHistControl::kHighlightIcon};
    mIcons->RegisterIcons(3, ids);
    Open(5010);
    mWide = Find<CHistControl>(FOUR_CHAR("Hst1"));
    ASSERT_NE(mWide, nullptr);
    mWide->AddListener(&mLevels);
    mWindow->UpdatePort();
  }
  void TearDown() override {
    WidgetFixture::TearDown();
    delete mIcons;
    mFramework.reset();
  }
  // The pixel of a level inside its marker's icon, as a global point.
  Point AtLevel(int level, SInt16 dv = 8) const { return Global(SInt16(10 + level + 7), SInt16(20 + dv)); }
  void Drag(const std::vector<Point>& path) { DragPath(path); }
  std::vector<std::pair<MessageT, int>>& Heard() { return mLevels.heard; }

  std::unique_ptr<FrameworkResources> mFramework;  // opened last: the current resource file
  CIconDB* mIcons = nullptr;
  CHistControl* mWide = nullptr;  // 270 wide: level v at pixel v + 7
  Levels mLevels;
};

TEST_F(HistControls, LevelsAndPixelsMapOverTheWidthLessFourteen) {
  EXPECT_EQ(mWide->GetShadow(), 0);
  EXPECT_EQ(mWide->GetMidtone(), 128);
  EXPECT_EQ(mWide->GetHighlight(), 255);
  EXPECT_EQ(mWide->GetMidtoneRatio(), 256.0 / 129.0);
  for (int v : {0, 1, 128, 255}) EXPECT_EQ(mWide->DPtoLP(UInt8(v)), v + 7);
  for (auto [x, level] : {std::pair{0, 0}, {7, 0}, {8, 1}, {262, 255}, {270, 255}, {-20, 0}})
    EXPECT_EQ(mWide->DPtoLP(short(x)), level) << "pixel " << x;
  // 128 pixels for 256 levels: two levels a pixel, both ways rounding toward zero.
  CHistControl* narrow = Find<CHistControl>(FOUR_CHAR("Hst2"));
  for (auto [v, x] : {std::pair{0, 7}, {1, 7}, {2, 8}, {255, 134}}) EXPECT_EQ(narrow->DPtoLP(UInt8(v)), x);
  for (auto [x, v] : {std::pair{8, 2}, {9, 4}, {134, 254}, {135, 255}}) EXPECT_EQ(narrow->DPtoLP(short(x)), v);
  Rect r;
  mWide->GetHandleRect(r, 100);
  EXPECT_EQ((std::vector<int>{r.top, r.left, r.bottom, r.right}), (std::vector<int>{0, 100, 24, 115}));
}

TEST_F(HistControls, TheEndsCarryTheMidtoneAtItsPlaceInTheSpan) {
  // Before any update the ratio is 256 / 129: 200 / that is 100.8, where 255 / 128 gives 100.4.
  mWide->SetHighlight(200, true);
  EXPECT_EQ(mWide->GetMidtone(), 101);
  EXPECT_EQ(Heard(), (std::vector<std::pair<MessageT, int>>{{Mich, 101}}));

  mWide->SetHighlight(255, false);
  mWide->SetMidtone(128, true);
  mWide->SetHighlight(155, true);
  EXPECT_EQ(mWide->GetMidtone(), 78);
  // The midtone stays 5 inside the ends, the shadow's side first where they cross.
  mWide->SetShadow(150, true);
  EXPECT_EQ(mWide->GetMidtone(), 155);
  mWide->SetShadow(152, true);
  EXPECT_EQ(mWide->GetMidtone(), 157);
  // Without update nothing follows and nothing is said.
  Heard().clear();
  mWide->SetShadow(0, false);
  mWide->SetHighlight(255, false);
  EXPECT_EQ(mWide->GetMidtone(), 157);
  EXPECT_TRUE(Heard().empty());
  // A midtone at or below the shadow keeps the last ratio.
  const double ratio = mWide->GetMidtoneRatio();
  mWide->SetShadow(160, false);
  mWide->SetMidtone(160, true);
  mWide->SetMidtone(100, true);
  EXPECT_EQ(mWide->GetMidtoneRatio(), ratio);
  // So does one in a span of no width, and the ends carry the midtone by it once they part.
  mWide->SetShadow(100, false);
  mWide->SetHighlight(100, false);
  mWide->SetMidtone(150, true);
  EXPECT_EQ(mWide->GetMidtoneRatio(), ratio);
  mWide->SetHighlight(255, false);
  mWide->SetMidtone(150, true);
  mWide->SetShadow(100, false);
  mWide->SetHighlight(100, false);
  mWide->SetMidtone(200, true);
  mWide->SetShadow(0, true);  // 100 / (155 / 50) + 0.5 = 32.76
  EXPECT_EQ(mWide->GetMidtone(), 32);
}

TEST_F(HistControls, DragsKeepTheMarkersApartAndSayEachStepInOrder) {
  Drag({AtLevel(0), AtLevel(40), AtLevel(250)});
  EXPECT_EQ(mWide->GetShadow(), 245);
  EXPECT_EQ(mWide->GetMidtone(), 250);
  using H = std::vector<std::pair<MessageT, int>>;
  // 40 / (256 / 129) + 0.5 from 40 on: 40 + 108.
  EXPECT_EQ(Heard(), (H{{Mich, 148}, {Shch, 40}, {Mich, 250}, {Shch, 245}, {Hsch, -1}}));
  EXPECT_EQ(mWide->GetTrackedMarker(), CHistControl::kNone);

  Heard().clear();
  Drag({AtLevel(255), AtLevel(3)});
  EXPECT_EQ(mWide->GetHighlight(), 255);  // the shadow at 245 holds it
  mWide->SetShadow(0, false);
  Heard().clear();
  Drag({AtLevel(255), AtLevel(3)});
  EXPECT_EQ(mWide->GetHighlight(), 10);
  EXPECT_EQ(mWide->GetMidtone(), 5);
  EXPECT_EQ(Heard(), (H{{Mich, 5}, {Hich, 10}, {Hsch, -1}}));

  mWide->SetHighlight(255, false);
  mWide->SetMidtone(128, false);
  Heard().clear();
  Drag({AtLevel(128), AtLevel(2), AtLevel(255)});
  EXPECT_EQ(mWide->GetMidtone(), 250);
  EXPECT_EQ(Heard(), (H{{Mich, 5}, {Mich, 250}, {Hsch, -1}}));
  // The midtone's drag took its place in the span anew.
  EXPECT_EQ(mWide->GetMidtoneRatio(), 255.0 / 250.0);
}

TEST_F(HistControls, APressWithoutHorizontalMovementSaysNoEnd) {
  Drag({AtLevel(0, 4), AtLevel(0, 12), AtLevel(0, 6)});
  for (const auto& h : Heard()) EXPECT_NE(h.first, Hsch);
  EXPECT_EQ(mWide->GetShadow(), 0);
  // A press beside every marker moves nothing and says nothing.
  Heard().clear();
  Drag({AtLevel(60), AtLevel(90)});
  EXPECT_TRUE(Heard().empty());
  EXPECT_EQ(mWide->GetShadow(), 0);
}

TEST_F(HistControls, OnOverlappingMarkersThePressTakesTheHighlightThenTheMidtoneThenTheShadow) {
  mWide->SetShadow(100, false);
  mWide->SetMidtone(100, false);
  mWide->SetHighlight(100, false);
  const Point centre = {8, 100 + 7 + 1};
  mWide->StartTrack(centre);
  EXPECT_EQ(mWide->GetTrackedMarker(), CHistControl::kHighlight);
  mWide->SetHighlight(200, false);
  mWide->StartTrack(centre);
  EXPECT_EQ(mWide->GetTrackedMarker(), CHistControl::kMidtone);
  mWide->SetMidtone(150, false);
  mWide->StartTrack(centre);
  EXPECT_EQ(mWide->GetTrackedMarker(), CHistControl::kShadow);
  // The icon's shape decides: the corner of the square lies outside the disc.
  mWide->StartTrack(Point{0, 100});
  EXPECT_EQ(mWide->GetTrackedMarker(), CHistControl::kNone);
}

TEST_F(HistControls, TheMarkersAreDrawnFromTheirIcons) {
  mWide->SetShadow(30, false);
  mWide->SetMidtone(120, false);
  mWide->SetHighlight(220, false);
  Shot(mWide, "hist-control", 4);
  // Each icon's pointer at its marker (the middle of the triangle's base, 8 pixels into the
  // 16-pixel square that starts 7 left of the level), the background between them.
  const UInt32 background = Drawn(10 + 75, 20 + 8);
  std::vector<UInt32> pointers;
  for (int level : {30, 120, 220}) {
    pointers.push_back(Drawn(SInt16(10 + level + 1), 20 + 13));
    EXPECT_NE(pointers.back(), background) << "marker at " << level;
  }
  EXPECT_EQ(Drawn(10 + 30 + 7 + 1, 20 + 20), background);  // below the 16-pixel square
  // Disabled, the same shapes in the lighter look.
  mWide->Disable();
  Shot(mWide, "hist-control-disabled", 4);
  EXPECT_NE(Drawn(10 + 120 + 1, 20 + 13), pointers[1]);
  EXPECT_NE(Drawn(10 + 120 + 1, 20 + 13), background);
}

TEST_F(HistControls, AMissingMarkerIconFailsCreationWithOutOfMemory) {
  delete mWindow;
  mWindow = nullptr;
  delete mIcons;
  mIcons = new CIconDB(FOUR_CHAR("Kora"), -1);
  const long some[] = {CHistControl::kShadowIcon, CHistControl::kHighlightIcon};
  mIcons->RegisterIcons(2, some);
  try {
    LWindow::CreateWindow(5010, &mTop);
    FAIL() << "the window was made";
  } catch (const LException& e) {
    EXPECT_EQ(e.GetErrorCode(), -108);
  }
}

}  // namespace
