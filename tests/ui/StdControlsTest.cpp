// The class library's standard controls from a test layout, clicked and dragged through the
// event stand-in.
#include <cstring>
#include <string>

#include "LListener.h"
#include "LPopupButton.h"
#include "LStdControls.h"
#include "UReanimator.h"
#include "UITestSupport.h"

namespace {

// Each test gets a fresh window from layout 1020, so a value changed in one test does not reach
// the next.
class StdControls : public UIFixture {
 protected:
  void SetUp() override {
    UIFixture::SetUp();
    mWindow = LWindow::CreateWindow(1020, &mTop);
    // A failure here ends SetUp before the null window is used, and the test body is then skipped.
    ASSERT_NE(mWindow, nullptr);
    mWindow->Show();
    mWindow->Select();
  }
  void TearDown() override {
    // The window goes before the base fixture is torn down. After a failed SetUp the pointer is
    // still null, and deleting it does nothing.
    delete mWindow;
    UIFixture::TearDown();
  }
  // The array of five is four characters and the closing zero, so a literal of another length does
  // not compile. The pane must exist when this is called, as its pointer is used unchecked.
  SInt32 ValueOf(const char (&id)[5]) { return mWindow->FindPaneByID(FOUR_CHAR(id))->GetValue(); }

  TopCommander mTop;
  LWindow* mWindow = nullptr;
};

TEST_F(StdControls, ARadioGroupKeepsOneButtonOn) {
  auto* group = static_cast<LRadioGroupView*>(mWindow->FindPaneByID(FOUR_CHAR("Rgrp")));
  Heard heard;
  group->AddListener(&heard);
  EXPECT_EQ(group->GetCurrentRadioID(), FOUR_CHAR("Rad1"));
  ClickPane(mWindow, FOUR_CHAR("Rad2"));
  EXPECT_EQ(ValueOf("Rad2"), 1);
  EXPECT_EQ(ValueOf("Rad1"), 0);
  // Two buttons changed value, but the group sends one message: the ID of the button that came on.
  EXPECT_EQ(heard.messages, std::vector<MessageT>{FOUR_CHAR("Rad2")});
  ClickPane(mWindow, FOUR_CHAR("Rad2"));  // on already: nothing new
  EXPECT_EQ(heard.messages.size(), 1u);
}

TEST_F(StdControls, LittleArrowsStepWithinTheLimitsAndASliderFollowsTheMouse) {
  ClickPane(mWindow, FOUR_CHAR("Arro"), 8, 3);  // the upper arrow: 5 to 6, the maximum
  EXPECT_EQ(ValueOf("Arro"), 6);
  // The arrow is already at its maximum of 6, so a second click leaves it there. The click further
  // down then brings it back to 5.
  ClickPane(mWindow, FOUR_CHAR("Arro"), 8, 3);
  EXPECT_EQ(ValueOf("Arro"), 6);
  ClickPane(mWindow, FOUR_CHAR("Arro"), 8, 20);
  EXPECT_EQ(ValueOf("Arro"), 5);

  LPane* slider = mWindow->FindPaneByID(FOUR_CHAR("Slid"));
  Rect f;
  slider->CalcPortFrameRect(f);
  // Both points are {v, h} at one height, so only the horizontal changes. They start in port
  // coordinates and must be made global for DragGlobal. Half the thumb is 7 pixels, so ending at
  // 50 puts its left edge at 43, the middle of the 86 it can travel.
  Point from = {SInt16(f.top + 10), SInt16(f.left + 10)}, to = {SInt16(f.top + 10), SInt16(f.left + 50)};
  slider->PortToGlobalPoint(from);
  slider->PortToGlobalPoint(to);
  DragGlobal(from, to);
  // The 15-pixel thumb travels 86 pixels: its centre at 50 stands 43 of them in.
  EXPECT_EQ(ValueOf("Slid"), 50);
}

TEST_F(StdControls, PanelsAreMadeWhenFirstShown) {
  auto* panels = static_cast<LMultiPanelView*>(mWindow->FindPaneByID(FOUR_CHAR("Pnls")));
  EXPECT_EQ(panels->GetPanelCount(), 2);
  EXPECT_EQ(panels->GetCurrentIndex(), 1);
  EXPECT_NE(mWindow->FindPaneByID(FOUR_CHAR("Pnl1")), nullptr);
  EXPECT_EQ(mWindow->FindPaneByID(FOUR_CHAR("Chek")), nullptr);
  // The switch is what creates the second panel, so the box inside it can be looked up only
  // afterwards. The first panel stays in the window, merely hidden.
  EXPECT_TRUE(panels->SwitchToPanel(2));
  LPane* box = mWindow->FindPaneByID(FOUR_CHAR("Chek"));
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->IsVisible());
  EXPECT_FALSE(mWindow->FindPaneByID(FOUR_CHAR("Pnl1"))->IsVisible());
  EXPECT_FALSE(panels->SwitchToPanel(3));
  SInt32 one = 1;
  // The message carries a pointer to the value, which is taken as the panel index. Panel 2 was
  // current, so index 1 proves the message made the switch.
  panels->ListenToMessage(FOUR_CHAR("Tabs"), &one);  // linked to a control's value
  EXPECT_EQ(panels->GetCurrentIndex(), 1);
}

TEST_F(StdControls, AListenerIsLinkedToTheControlsOfItsList) {
  Heard heard;
  UReanimator::LinkListenerToControls(&heard, mWindow, 1020);
  // The arrows start at 5, so 2 is a real change.
  static_cast<LControl*>(mWindow->FindPaneByID(FOUR_CHAR("Arro")))->SetValue(2);
  static_cast<LControl*>(mWindow->FindPaneByID(FOUR_CHAR("Slid")))->SetValue(9);
  static_cast<LControl*>(mWindow->FindPaneByID(FOUR_CHAR("Rad2")))->SetValue(1);  // not in the list
  EXPECT_EQ(heard.messages, (std::vector<MessageT>{FOUR_CHAR("Arro"), FOUR_CHAR("Slid")}));
}

TEST_F(StdControls, AMalformedLayoutMakesNoWindow) {
  // The fixture's own window is already open, so the count is compared with this starting number
  // rather than with zero. An equal count at the end shows that neither failed call left a window
  // behind.
  const long windows = KoraWindowCount();
  EXPECT_EQ(LWindow::CreateWindow(1030, nullptr), nullptr);
  EXPECT_EQ(LWindow::CreateWindow(1999, nullptr), nullptr);  // no such layout
  EXPECT_EQ(KoraWindowCount(), windows);
}

TEST_F(StdControls, APopupTakesTheItemChosenInItsMenu) {
  auto* popup = dynamic_cast<LPopupButton*>(mWindow->FindPaneByID(FOUR_CHAR("Popu")));
  ASSERT_NE(popup, nullptr);
  Heard heard;
  popup->AddListener(&heard);
  EXPECT_EQ(popup->GetMinValue(), 1);
  EXPECT_EQ(popup->GetMaxValue(), 3);
  // The cases run in order on one popup, so each expected value depends on the rows before it. The
  // first row sets 2, "nothing chosen" leaves it, "Alpha" sets 1, and the last three leave 1.
  struct {
    const char* what;
    UInt16 item;
    const char* text;
    SInt32 value;
  } cases[] = {
      {"by number", 2, nullptr, 2},
      {"nothing chosen", 0, nullptr, 2},
      {"by text", 0, "Alpha", 1},
      {"a disabled item", 3, nullptr, 1},
      {"a text no item has", 0, "Delta", 1},
      {"past the last item", 4, nullptr, 1},
  };
  for (const auto& c : cases) {
    // A row with a text ignores its item number. The choice must be set before the click, since
    // the click is what opens the menu and uses it.
    if (c.text) {
      Str255 text;
      text[0] = UInt8(std::strlen(c.text));
      std::memcpy(text + 1, c.text, text[0]);
      KoraMenuChooseNextText(text);
    } else {
      KoraMenuChooseNext(c.item);
    }
    ClickPane(mWindow, FOUR_CHAR("Popu"));
    EXPECT_EQ(popup->GetValue(), c.value) << c.what;
  }
  // Six clicks give two messages, because only the first and third rows changed the value.
  EXPECT_EQ(heard.messages, (std::vector<MessageT>{FOUR_CHAR("Popu"), FOUR_CHAR("Popu")}));
  KoraMenuChooseNext(1);
  ClickPane(mWindow, FOUR_CHAR("Popu"));
  EXPECT_EQ(popup->GetValue(), 1);
  EXPECT_EQ(heard.messages.size(), 2u) << "the same item again changes nothing";

  // A menu of its own replaces the resource's; the limits follow it.
  MenuRef own = NewMenu(1200, reinterpret_cast<ConstStr255Param>("\0"));
  // The first byte is the length, 14, and must follow any change to the text. A semicolon
  // separates items and an opening parenthesis disables the one it precedes, which gives three
  // items with the second disabled.
  AppendMenu(own, reinterpret_cast<ConstStr255Param>("\x0e" "One;(Two;Three"));
  popup->SetMacMenuH(own, true);
  EXPECT_EQ(popup->GetMacMenuH(), own);
  EXPECT_EQ(popup->GetMaxValue(), 3);
  EXPECT_FALSE(IsMenuItemEnabled(own, 2));
  // 0x8001 has the top bit of 16 set, so the check would catch a value cut to 16 bits and
  // sign-extended on the way back.
  EXPECT_EQ(SetMenuItemRefCon(own, 3, 0x8001), noErr);
  URefCon ref = 0;
  EXPECT_EQ(GetMenuItemRefCon(own, 3, &ref), noErr);
  EXPECT_EQ(ref, 0x8001u);
  EXPECT_EQ(GetMenuItemRefCon(own, 4, &ref), menuItemNotFoundErr);
  // Deleting the first item moves "Three" from place 3 to 2, so this has to follow the checks that
  // address it as 3.
  DeleteMenuItem(own, 1);
  Str255 text;
  GetMenuItemText(own, 2, text);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(text + 1), text[0]), "Three");

  // No menu resource: the empty menu, nothing to choose.
  auto* empty = dynamic_cast<LPopupButton*>(mWindow->FindPaneByID(FOUR_CHAR("Empt")));
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(CountMenuItems(empty->GetMacMenuH()), 0);
  EXPECT_EQ(GetMenuID(empty->GetMacMenuH()), MENU_Unspecified);
  // Item 1 is asked for though the menu has none, so the value must stay 0.
  KoraMenuChooseNext(1);
  ClickPane(mWindow, FOUR_CHAR("Empt"));
  EXPECT_EQ(empty->GetValue(), 0);
}

}  // namespace
