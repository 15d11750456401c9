// The driver's tab control from test layouts: tabs from the tab list, what a click on a tab
// broadcasts, the selection set by the window, the number of tabs, the data tags, pane ids
// over many tabs, and the drawing of the panel and the tabs.
#include <png.h>

#include <cstdlib>
#include <cstring>

#include "CLFTabsButton.h"
#include "CLFTabsButtonView.h"
#include "CLFTabsControl.h"
#include "CLFTabsControlImp.h"
#include "UGAColorRamp.h"
#include "UITestSupport.h"
#include "UIWindows.h"
#include "ULFDrawingUtils.h"

namespace {

// A listener that keeps what it hears with the value it came with.
class HeardValues : public LListener {
 public:
  void ListenToMessage(MessageT message, void* ioParam) override {
    heard.push_back({message, ioParam ? *static_cast<SInt32*>(ioParam) : -1});
  }
  std::vector<std::pair<MessageT, SInt32>> heard;
};

class TabsControls : public WidgetFixture {
 protected:
  void SetUp() override {
    WidgetFixture::SetUp();
    OpenFrameworkResources(mFramework);
    URegistrar::RegisterClass(CLFTabsControl::class_ID, &CLFTabsControl::Create);
    URegistrar::RegisterClass(CLFTabsControl::kImpClassID, &CLFTabsControlImp::Create);
  }
  void TearDown() override {
    delete mWindow;
    mWindow = nullptr;
    ULFDrawingUtils::Terminate();
    if (mFramework != -1) CloseResFile(mFramework);
    WidgetFixture::TearDown();
  }

  void Open(ResIDT layout) {
    WidgetFixture::Open(layout);
    if (HasFatalFailure()) return;
    mTabs = dynamic_cast<CLFTabsControl*>(mWindow->FindPaneByID(FOUR_CHAR("Tabs")));
    ASSERT_NE(mTabs, nullptr);
    mImp = dynamic_cast<CLFTabsControlImp*>(mTabs->GetControlSubPane()->GetControlImp());
    ASSERT_NE(mImp, nullptr);
  }
  CLFTabsButton* Tab(SInt16 index) const { return mImp->GetTabButtonByIndex(index); }

  // A click at the middle of a tab's body, as the user makes it.
  void ClickTab(SInt16 index) {
    Rect body;
    Tab(index)->CalcTabButtonRect(body);
    Point p = {SInt16((body.top + body.bottom) / 2), SInt16((body.left + body.right) / 2)};
    mTabs->PortToGlobalPoint(p);
    KoraPostMouseClick(p);
    RunCurrentEventLoop(0);
  }

  CLFTabsControl* mTabs = nullptr;
  CLFTabsControlImp* mImp = nullptr;
  ResFileRefNum mFramework = -1;
};

TEST_F(TabsControls, TheTabListGivesThreeTabsWithTheFirstSelected) {
  Open(1100);
  ASSERT_EQ(mImp->GetTabButtonCount(), 3);
  EXPECT_EQ(mTabs->GetValue(), 1);
  EXPECT_EQ(mTabs->GetMinValue(), 1);
  EXPECT_EQ(mTabs->GetMaxValue(), 3);
  const PaneIDT ids[] = {FOUR_CHAR("tb1 "), FOUR_CHAR("tb2 "), FOUR_CHAR("tb3 ")};
  const char* titles[] = {"Simple", "Advanced", "Tools"};
  SInt16 left = 0;
  for (SInt16 i = 1; i <= 3; ++i) {
    EXPECT_EQ(Tab(i)->GetPaneID(), ids[i - 1]);
    EXPECT_EQ(Tab(i)->GetValueMessage(), ids[i - 1]);
    EXPECT_EQ(Tab(i)->GetValue(), i == 1 ? 1 : 0);
    Str255 t;
    Tab(i)->GetDescriptor(t);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(t + 1), t[0]), titles[i - 1]);
    // 6 pixels a character, 24 for the ends; one after the other along the strip.
    const Rect& f = Tab(i)->GetFrame();
    EXPECT_EQ(f.left, left);
    EXPECT_EQ(f.right - f.left, SInt16(6 * std::strlen(titles[i - 1]) + 24));
    EXPECT_EQ(f.bottom - f.top, 20);
    left = f.right;
  }
  EXPECT_NE(mWindow->FindPaneByID(CLFTabsButtonView::kPaneID), nullptr);
}

TEST_F(TabsControls, APickedTabBroadcastsOnceAndTheControlOnceWithItsIndex) {
  Open(1100);
  HeardValues control, tab2, tab3;
  mTabs->AddListener(&control);
  Tab(2)->AddListener(&tab2);
  Tab(3)->AddListener(&tab3);
  ClickTab(2);
  ASSERT_EQ(tab2.heard.size(), 1u);
  EXPECT_EQ(tab2.heard[0], std::make_pair(MessageT(FOUR_CHAR("tb2 ")), SInt32(1)));
  ASSERT_EQ(control.heard.size(), 1u);
  EXPECT_EQ(control.heard[0], std::make_pair(MessageT(FOUR_CHAR("Tabs")), SInt32(2)));
  EXPECT_EQ(mTabs->GetValue(), 2);
  EXPECT_EQ(Tab(1)->GetValue(), 0);
  EXPECT_TRUE(Tab(2)->IsSelected());

  // The selected tab again: nothing.
  ClickTab(2);
  EXPECT_EQ(tab2.heard.size(), 1u);
  EXPECT_EQ(control.heard.size(), 1u);

  // A press on tab 3 let go below the tabs: nothing, and tab 3 is not left pushed.
  Rect body;
  Tab(3)->CalcTabButtonRect(body);
  Point from = {SInt16(body.top + 10), SInt16(body.left + 4)};
  Point to = {SInt16(body.bottom + 40), SInt16(body.left + 4)};
  mTabs->PortToGlobalPoint(from);
  mTabs->PortToGlobalPoint(to);
  DragGlobal(from, to);
  EXPECT_TRUE(tab3.heard.empty());
  EXPECT_EQ(control.heard.size(), 1u);
  EXPECT_FALSE(Tab(3)->IsPushed());
  EXPECT_EQ(mTabs->GetValue(), 2);
}

TEST_F(TabsControls, ClicksBesideARoundedEndMissTheTab) {
  Open(1100);
  // The top-left pixel of tab 2's frame lies outside its rounded left end.
  Rect f;
  Tab(2)->CalcPortFrameRect(f);
  EXPECT_FALSE(Tab(2)->PointIsInFrame(f.left, f.top));
  EXPECT_TRUE(Tab(2)->PointIsInFrame(f.left + 1, f.bottom - 1));
  EXPECT_TRUE(Tab(2)->PointIsInFrame((f.left + f.right) / 2, f.top));
}

TEST_F(TabsControls, TheWindowSetsTheSelectionWithoutTabsBroadcasting) {
  Open(1100);
  HeardValues tabs;
  for (SInt16 i = 1; i <= 3; ++i) Tab(i)->AddListener(&tabs);
  mTabs->SetValue(2);
  EXPECT_EQ(mImp->GetCurrentTabIndex(), 2);
  EXPECT_EQ(Tab(1)->GetValue(), 0);
  EXPECT_EQ(Tab(2)->GetValue(), 1);
  mTabs->SetValue(7);  // no such tab
  EXPECT_EQ(mImp->GetCurrentTabIndex(), 2);
  EXPECT_EQ(mTabs->GetValue(), 2);
  EXPECT_TRUE(tabs.heard.empty());
}

TEST_F(TabsControls, TheMaximumAddsAndRemovesTabsAtTheEnd) {
  Open(1100);
  mTabs->SetMaxValue(4);
  ASSERT_EQ(mImp->GetTabButtonCount(), 4);
  Str255 t;
  Tab(4)->GetDescriptor(t);
  EXPECT_EQ(t[0], 0);
  EXPECT_EQ(Tab(4)->GetFrame().left, Tab(3)->GetFrame().right);
  EXPECT_EQ(Tab(4)->GetFrame().right - Tab(4)->GetFrame().left, 24);
  EXPECT_FALSE(Tab(4)->IsSelected());
  mTabs->SetMaxValue(1);
  EXPECT_EQ(mImp->GetTabButtonCount(), 1);
  EXPECT_TRUE(Tab(1)->IsSelected());

  // Pane ids of the first ten tabs.
  mImp->DeleteAllTabButtons();
  mTabs->SetMaxValue(10);
  EXPECT_EQ(Tab(1)->GetPaneID(), FOUR_CHAR("tb1 "));
  EXPECT_EQ(Tab(9)->GetPaneID(), FOUR_CHAR("tb9 "));
  EXPECT_EQ(Tab(10)->GetPaneID(), FOUR_CHAR("tb10"));
}

TEST_F(TabsControls, RemovingTheSelectedLastTabSelectsTheOneBeforeAndBroadcasts) {
  Open(1100);
  mTabs->SetValue(3);
  HeardValues control;
  mTabs->AddListener(&control);
  mImp->RemoveTabButtonAt(3);
  EXPECT_EQ(mImp->GetTabButtonCount(), 2);
  EXPECT_EQ(mImp->GetCurrentTabIndex(), 2);
  ASSERT_EQ(control.heard.size(), 1u);
  EXPECT_EQ(control.heard[0], std::make_pair(MessageT(FOUR_CHAR("Tabs")), SInt32(2)));
  mImp->RemoveTabButtonAt(5);  // none there
  EXPECT_EQ(mImp->GetTabButtonCount(), 2);
}

TEST_F(TabsControls, DataTagsGiveTitlesEnabledStatesAndTheContent) {
  Open(1100);
  // Two characters more: 12 pixels wider; the tabs after it move along.
  const SInt16 right1 = Tab(1)->GetFrame().right, left2 = Tab(2)->GetFrame().left, left3 = Tab(3)->GetFrame().left;
  ControlTabInfoRec info = {};
  info.version = 0;
  info.iconSuiteID = 0;
  std::memcpy(info.name, "\x08Simple++", 9);
  static_assert(sizeof info == 260, "a tab info record is 260 bytes");
  mTabs->SetDataTag(1, LTabsControl::kTabInfoTag, sizeof info, &info);
  EXPECT_EQ(Tab(1)->GetFrame().right, right1 + 12);
  EXPECT_EQ(Tab(2)->GetFrame().left, left2 + 12);
  EXPECT_EQ(Tab(3)->GetFrame().left, left3 + 12);
  ControlTabInfoRec back = {};
  Size size = 0;
  mTabs->GetDataTag(1, LTabsControl::kTabInfoTag, sizeof back, &back, &size);
  EXPECT_EQ(size, 260);
  EXPECT_EQ(std::memcmp(back.name, "\x08Simple++", 9), 0);
  try {
    mTabs->GetDataTag(4, LTabsControl::kTabInfoTag, sizeof back, &back, &size);
    ADD_FAILURE() << "no tab 4";
  } catch (const LException& e) {
    EXPECT_EQ(e.GetErrorCode(), -30588);
  }

  UInt8 on = 0;
  mTabs->SetDataTag(2, LTabsControl::kEnabledTag, 1, &on);
  UInt8 state = 9;
  mTabs->GetDataTag(2, LTabsControl::kEnabledTag, 1, &state, &size);
  EXPECT_EQ(state, 0);
  on = 1;
  mTabs->SetDataTag(2, LTabsControl::kEnabledTag, 1, &on);
  mTabs->GetDataTag(2, LTabsControl::kEnabledTag, 1, &state, &size);
  EXPECT_EQ(state, 2);
  mTabs->Disable();
  mTabs->GetDataTag(2, LTabsControl::kEnabledTag, 1, &state, &size);
  EXPECT_EQ(state, 1);
  mTabs->Enable();

  // A 200 x 300 control at (10, 10): {26, 0, 192, 298} from its corner.
  Rect content = {};
  mTabs->GetDataTag(0, LTabsControl::kContentRectTag, sizeof content, &content, &size);
  EXPECT_EQ(size, 8);
  EXPECT_EQ(content.top, 36);
  EXPECT_EQ(content.left, 10);
  EXPECT_EQ(content.bottom, 202);
  EXPECT_EQ(content.right, 308);
}

TEST_F(TabsControls, EveryTabCanBePickedAfterManyWereMade) {
  Open(1100);
  for (int cycle = 0; cycle < 3; ++cycle) {
    mTabs->SetMaxValue(50);
    mTabs->SetMaxValue(1);
  }
  mTabs->SetMaxValue(5);
  ASSERT_GE(mImp->GetCurrentIndex(), 3);  // renumbered on the way
  for (SInt16 i = 1; i <= 5; ++i)
    for (SInt16 j = SInt16(i + 1); j <= 5; ++j) EXPECT_NE(Tab(i)->GetPaneID(), Tab(j)->GetPaneID());
  for (SInt16 i = 5; i >= 1; --i) {
    if (i == mImp->GetCurrentTabIndex()) continue;
    ClickTab(i);
    EXPECT_EQ(mTabs->GetValue(), i) << "tab " << i;
  }
}

TEST_F(TabsControls, SmallTabsAreFlatRectanglesThatCanBeHit) {
  Open(1103);
  Rect f;
  Tab(2)->CalcPortFrameRect(f);
  EXPECT_EQ(f.bottom - f.top, 19);
  EXPECT_TRUE(Tab(2)->PointIsInFrame(f.left, f.top));
  ClickTab(2);
  EXPECT_EQ(mTabs->GetValue(), 2);
}

TEST_F(TabsControls, AControlWithoutATabListHasNoTabs) {
  Open(1102);
  EXPECT_EQ(mImp->GetTabButtonCount(), 0);
  EXPECT_EQ(mImp->GetCurrentTabIndex(), 0);
  mTabs->SetMaxValue(2);
  EXPECT_EQ(mImp->GetTabButtonCount(), 2);
}

// A title margin widens a tab by twice itself; one too large for a 16-bit width (2^30 and up)
// is held to what fits.
TEST_F(TabsControls, ATitleMarginTooLargeForATabIsHeldToWhatFits) {
  Open(1100);
  Str255 title;
  ASSERT_TRUE(mImp->FindTabTitleByIndex(title, 1));
  const RGBColor grey = {0x8000, 0x8000, 0x8000};
  mImp->InitializeTab(0, grey, grey, grey, 0);
  const SInt32 plain = mImp->CalcTabButtonWidth(title, false);
  ASSERT_GT(plain, 24);
  const SInt32 most = 0x7FFF;
  struct Case {
    UInt32 margin;
    SInt32 width;
  } cases[] = {{10, plain + 20}, {1000, plain + 2000}, {16361, std::min(most, plain + 32722)},
               {1u << 30, std::min(most, plain + 32722)}, {1u << 31, std::min(most, plain + 32722)},
               {0xFFFFFFFF, std::min(most, plain + 32722)}};
  for (const Case& c : cases) {
    mImp->InitializeTab(0, grey, grey, grey, c.margin);
    EXPECT_EQ(mImp->CalcTabButtonWidth(title, false), c.width) << c.margin;
    EXPECT_EQ(mImp->CalcTabButtonWidth(title, true), std::min(most, c.width + 20)) << c.margin;
  }
}

// A damaged resource file whose preferences layout gives its tab control a margin of 2^31:
// the window opens, each tab at most as wide as 16 bits hold.
TEST_F(TabsControls, ALayoutWithAHugeTitleMarginOpens) {
  FSRef ref;
  ResFileRefNum damaged = -1;
  ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(KORA_UI_FIXTURES "/layouts-tab-margin-overflow.rsrc"), &ref,
                          nullptr),
            noErr);
  ASSERT_EQ(FSOpenResourceFile(&ref, 0, nullptr, fsRdPerm, &damaged), noErr);
  URegistrar::RegisterClass(FOUR_CHAR("preW"), CLFWindow::Create);  // the layout's window as a plain one
  WidgetFixture::Open(133);
  auto* tabs = dynamic_cast<CLFTabsControl*>(mWindow->FindPaneByID(4000));
  ASSERT_NE(tabs, nullptr);
  auto* imp = dynamic_cast<CLFTabsControlImp*>(tabs->GetControlSubPane()->GetControlImp());
  ASSERT_NE(imp, nullptr);
  ASSERT_GT(imp->GetTabButtonCount(), 0);
  for (SInt16 i = 1; i <= imp->GetTabButtonCount(); ++i) {
    Str255 title;
    ASSERT_TRUE(imp->FindTabTitleByIndex(title, i));
    EXPECT_GT(imp->CalcTabButtonWidth(title, false), 16361 * 2) << i;
  }
  mWindow->UpdatePort();
  CloseResFile(damaged);
}

// What the host program finds of the tabs through the published panes, and its click on one.
TEST_F(TabsControls, TheHostFindsATabByItsPlaceAndPicksIt) {
  Open(1100);
  mWindow->UpdatePort();
  WindowRef mac = FindDriverWindow(1100);
  ASSERT_EQ(mac, mWindow->GetMacWindow());
  Rect f, expected;
  ASSERT_TRUE(TabGlobalFrame(mac, FOUR_CHAR("Tabs"), 3, f));
  Tab(3)->CalcPortFrameRect(expected);
  Point corner = {expected.top, expected.left};
  Tab(3)->PortToGlobalPoint(corner);
  EXPECT_EQ(f.top, corner.v);
  EXPECT_EQ(f.left, corner.h);
  EXPECT_FALSE(TabGlobalFrame(mac, FOUR_CHAR("Tabs"), 4, f));
  EXPECT_FALSE(TabGlobalFrame(mac, FOUR_CHAR("Tabs"), 0, f));
  ASSERT_TRUE(TabGlobalFrame(mac, FOUR_CHAR("Tabs"), 2, f));
  KoraPostMouseClick({SInt16((f.top + f.bottom) / 2), SInt16((f.left + f.right) / 2)});
  RunCurrentEventLoop(0);
  EXPECT_EQ(mTabs->GetValue(), 2);
}

// ---- drawing

// What the window's offscreen holds at a port point, as 16-bit components.
RGBColor PixelAt(LWindow* window, int x, int y) {
  std::vector<UInt8> p = CropRGB(window->GetOffscreen(), Rect{SInt16(y), SInt16(x), SInt16(y + 1), SInt16(x + 1)});
  return {UInt16(p[0] * 257), UInt16(p[1] * 257), UInt16(p[2] * 257)};
}

// The control's frame and 4 pixels around it.
Rect AroundControl(LPane* control) {
  Rect f;
  control->CalcPortFrameRect(f);
  return {SInt16(f.top - 4), SInt16(f.left - 4), SInt16(f.bottom + 4), SInt16(f.right + 4)};
}

struct SDrawnCase {
  const char* name;
  ResIDT layout;
  int state;  // 0 as made, 1 disabled, 2 inactive, 3 the selected tab pushed
};

TEST_F(TabsControls, DrawingsMatchTheirReviewedPictures) {
  const SDrawnCase cases[] = {
      {"tabs-north", 1100, 0}, {"tabs-north-disabled", 1100, 1}, {"tabs-north-inactive", 1100, 2},
      {"tabs-north-pushed", 1100, 3}, {"tabs-east", 1101, 0}, {"tabs-east-disabled", 1101, 1},
      {"tabs-east-inactive", 1101, 2}, {"tabs-none-no-line", 1102, 0},
  };
  for (const SDrawnCase& c : cases) {
    SCOPED_TRACE(c.name);
    Open(c.layout);
    if (c.state == 1) mTabs->Disable();
    if (c.state == 2) mTabs->Deactivate();
    if (c.state == 3) Tab(1)->SetPushedState(true);
    mWindow->UpdatePort();
    ASSERT_NE(mWindow->GetOffscreen(), nullptr);
    ExpectGolden(mWindow->GetOffscreen(), AroundControl(mTabs), c.name);
    delete mWindow;
    mWindow = nullptr;
  }
}

bool Dark(const RGBColor& c) { return c.red < 0x8000 && c.green < 0x8000 && c.blue < 0x8000; }

TEST_F(TabsControls, ColoursAndShadowsFollowTheControlsState) {
  Open(1100);
  Rect p;
  mImp->CalcLocalTabPanelRect(p);
  const int midX = (p.left + p.right) / 2, midY = (p.top + p.bottom) / 2;
  mWindow->UpdatePort();
  // With tabs the top band reaches the panel's left edge; the shadow lines are white
  // darkened by ramp 11 (0x4444: to 0xBBBB) and beside them by ramp 12 (to 0xDDDD).
  EXPECT_EQ(PixelAt(mWindow, p.left, p.top).blue, 0xFFFF);
  EXPECT_EQ(PixelAt(mWindow, p.left, p.top).red, 0xCCCC);
  EXPECT_EQ(PixelAt(mWindow, midX, p.bottom).red, 0xBBBB);
  EXPECT_EQ(PixelAt(mWindow, midX, p.bottom + 1).red, 0xDDDD);
  EXPECT_EQ(PixelAt(mWindow, p.right, midY).red, 0xBBBB);
  EXPECT_EQ(PixelAt(mWindow, p.right + 1, midY).red, 0xDDDD);

  // Disabled: halfway to ramp 1 (0xEEEE), and no shadow.
  mTabs->Disable();
  mWindow->UpdatePort();
  const RGBColor band = PixelAt(mWindow, midX, p.top + 2);
  EXPECT_EQ(band.red, 0xDDDD);
  EXPECT_EQ(band.green, 0xE6E6);  // (0xDDDD + 0xEEEE) / 2 = 0xE665, to 8 bits
  EXPECT_EQ(band.blue, 0xF7F7);
  EXPECT_EQ(PixelAt(mWindow, midX, p.bottom).red, 0xFFFF);
  EXPECT_EQ(PixelAt(mWindow, p.right, midY).red, 0xFFFF);
  mTabs->Enable();

  // Pushed: the unselected colour less 0x1111, even for the selected tab.
  Tab(1)->SetPushedState(true);
  mWindow->UpdatePort();
  Rect body;
  Tab(1)->CalcTabButtonRect(body);
  const RGBColor pushed = PixelAt(mWindow, body.left + 1, body.top + 1);
  EXPECT_EQ(pushed.red, 0x8888);
  EXPECT_EQ(pushed.green, 0x9999);
  EXPECT_EQ(pushed.blue, 0xBBBB);
  // A colour darker than 0x1111 stays dark.
  Tab(1)->SetTabsColor(RGBColor{0xFFFF, 0xFFFF, 0xFFFF}, RGBColor{0x0800, 0x2000, 0x1111});
  const RGBColor floor = Tab(1)->CalcFillColor();
  EXPECT_EQ(floor.red, 0);
  EXPECT_EQ(floor.green, 0x0EEF);
  EXPECT_EQ(floor.blue, 0);
}

TEST_F(TabsControls, WithoutTabsTheCornerShowsAndBitOneDropsOnlyTheLine) {
  Open(1102);
  Rect p;
  mImp->CalcLocalTabPanelRect(p);
  mWindow->UpdatePort();
  EXPECT_EQ(PixelAt(mWindow, p.left, p.top).red, 0xFFFF);  // outside the round corner
  EXPECT_EQ(PixelAt(mWindow, p.left + 5, p.top + 5).red, 0xCCCC);
  EXPECT_EQ(PixelAt(mWindow, (p.left + p.right) / 2, p.bottom).red, 0xFFFF);  // no line under the panel
  EXPECT_LT(PixelAt(mWindow, p.right, p.bottom).red, 0xFFFF);  // the corner's shadow stays
}

TEST_F(TabsControls, EastShadowStartsBelowTheLastTabAndTitlesReadDownwards) {
  Open(1101);
  mTabs->SetMaxValue(1);
  ControlTabInfoRec info = {};
  std::memcpy(info.name, "\x06WW....", 7);
  mTabs->SetDataTag(1, LTabsControl::kTabInfoTag, sizeof info, &info);
  mWindow->UpdatePort();
  Rect p, f;
  mImp->CalcLocalTabPanelRect(p);
  Tab(1)->CalcPortFrameRect(f);
  EXPECT_EQ(f.left, p.right);
  EXPECT_EQ(PixelAt(mWindow, p.right, f.bottom + 1).red, 0xBBBB);
  EXPECT_EQ(PixelAt(mWindow, p.right + 1, f.bottom + 1).red, 0xDDDD);
  EXPECT_EQ(PixelAt(mWindow, p.right, f.bottom - 1).red, 0xCCCC);  // the tab itself
  // The title's heavy first characters lie towards the tab's top, its baseline (the dots)
  // towards the panel.
  Rect body;
  Tab(1)->CalcTabButtonRect(body);
  long inkRows = 0, inkCount = 0, inkColumns = 0;
  for (int y = body.top; y < body.bottom; ++y)
    for (int x = body.left; x < body.right; ++x)
      if (Dark(PixelAt(mWindow, x, y))) {
        inkRows += y - body.top;
        inkColumns += x - body.left;
        ++inkCount;
      }
  ASSERT_GT(inkCount, 0);
  EXPECT_LT(inkRows / inkCount, (body.bottom - body.top) / 2);
  EXPECT_LT(inkColumns / inkCount, (body.right - body.left) / 2);
}

}  // namespace

// Memory running out part-way through a drawing must leave the port's clip as it was and keep
// nothing allocated; the next drawing is the ordinary one.
TEST_F(TabsControls, ADrawingCutShortByMemoryLeavesTheClipAndTheNextDrawingWhole) {
  Open(1100);
  GrafPtr port = nullptr;
  GetPort(&port);
  int failed = 0;
  for (long n = 0; n < 64; ++n) {
    Rect before;
    GetClipRect(&before);
    KoraMemSetFailAfter(n);
    try {
      mWindow->UpdatePort();
    } catch (...) {
      ++failed;
    }
    KoraMemSetFailAfter(-1);
    SetPort(port);
    Rect after;
    GetClipRect(&after);
    EXPECT_TRUE(EqualRect(&before, &after)) << "after failing at allocation " << n;
  }
  EXPECT_GT(failed, 0);
  mWindow->UpdatePort();
  ExpectGolden(mWindow->GetOffscreen(), AroundControl(mTabs), "tabs-north");
}
