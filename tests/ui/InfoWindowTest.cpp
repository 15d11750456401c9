// The information window: the rows the main window chooses for a scan, their texts, the
// window's layout of them, and the tool that opens it modal until Command-W.
#include <cstdlib>
#include <cstring>
#include <string>

#include "CImageView.h"
#include "CInfoWindow.h"
#include "Events.h"
#include "LStaticText.h"
#include "MacWindows.h"
#include "MainWindowFixture.h"
#include "LControl.h"
#include "LMenuController.h"
#include "Menus.h"
#include "PrivateCaps.h"
#include "UUI.h"

namespace {

// The length byte gives the size, so the text may hold zero bytes and needs no terminator.
std::string Str(const unsigned char* p) { return std::string(reinterpret_cast<const char*>(p + 1), p[0]); }
// GetIndString numbers its strings from 1 and gives an empty string for one it cannot find.
std::string ListText(SInt16 list, SInt16 index) {
  Str255 s;
  GetIndString(s, list, index);
  return Str(s);
}

// The rows as their labels' numbers in list 17060 ("F7": item 7 of 17061, "-": a separator).
std::string Labels(const TArray<SItemInfo>& items) {
  // The result is compared whole with a string such as "1 2 3 - 4", so a missing, extra or
  // misplaced row shows up in the failure message.
  std::string out;
  for (ArrayIndexT i = 1; i <= items.GetCount(); ++i) {
    SItemInfo row{};
    items.FetchItemAt(i, row);
    // A label found in neither list stays "?", which no expected string contains.
    std::string label = Str(row.label), name = "?";
    if (label == "(-") name = "-";
    if (label == ListText(17061, 7)) name = "F7";
    // The search stops at the first match. A label already named "-" or "F7" skips it, so item 7
    // of 17061 keeps its own name even if 17060 holds the same text.
    for (SInt16 n = 1; n <= 22 && name == "?"; ++n)
      if (label == ListText(17060, n)) name = std::to_string(n);
    out += (out.empty() ? "" : " ") + name;
  }
  return out;
}

// A length-prefixed copy of the text.
struct P {
  // The text must be at most 255 characters, the room a Str255 has after its length byte. A
  // temporary P lives until the end of the statement, long enough for the call that is given its
  // text.
  explicit P(const std::string& s) {
    text[0] = UInt8(s.size());
    std::memcpy(text + 1, s.data(), s.size());
  }
  Str255 text;
};

// The first row with the label decides. "(none)" tells a missing row from one that is there with
// an empty value.
std::string Value(const TArray<SItemInfo>& items, SInt16 label) {
  for (ArrayIndexT i = 1; i <= items.GetCount(); ++i) {
    SItemInfo row{};
    items.FetchItemAt(i, row);
    if (Str(row.label) == ListText(17060, label)) return Str(row.value);
  }
  return "(none)";
}

class InfoWindow : public MainWindowFixture {
 protected:
  // Each test starts from colour on light path 0 with these settings fixed; the tests then change
  // only what they are about.
  void SetUp() override {
    MainWindowFixture::SetUp();
    ASSERT_NE(Open(), nullptr);
    SetCap(ICAP_LIGHTPATH, 0);
    SetCap(kCapColorMode, kColorModeColor);
    SetCap(kCapDescreen, 0);
    SetCap(kCapRemoveDust, 1);
  }
  void TearDown() override {
    // The next window is fetched before the current one is deleted, since a deleted window can no
    // longer be asked for it. This also clears information windows left by a test that stopped at
    // a failed assertion; mWindow is left to the fixture.
    for (WindowRef w = GetWindowList(); w;) {
      WindowRef next = GetNextWindow(w);
      if (LWindow* window = LWindow::FetchWindowObject(w); window && window != mWindow) delete window;
      w = next;
    }
    MainWindowFixture::TearDown();
  }
  // The cast gives null both when no window was made and when it is of another class. The caller
  // deletes the window.
  CInfoWindow* Made() { return dynamic_cast<CInfoWindow*>(LWindow::CreateWindow(141, nullptr)); }
  // The content region leaves out the title bar, so the height can be compared directly with sums
  // of rows and margins.
  static SInt16 ContentHeight(LWindow* w) {
    Rect b;
    GetWindowBounds(w->GetMacWindow(), kWindowContentRgn, &b);
    return SInt16(b.bottom - b.top);
  }
};

TEST_F(InfoWindow, TheRowsOfThreeKindsOfScan) {
  struct Case {
    const char* what;
    UInt32 lightPath, mode;
    bool preview, multiple;
    const char* rows;
  } cases[] = {
      {"black and white on paper", 0, kColorModeBW, true, false, "1 2 3 - 4 - 5 6 - 7 8 9 - 11 12 13 14 10 - 20"},
      {"film without a preview", 1, kColorModeColor, false, false, "1 2 3 - 4 - 5 6 - F7 -"},
      {"multiple crop on paper", 0, kColorModeColor, true, true, "1 2 3 - 4 - 5 6 - 7 - 15 16 17 19 - 20"},
      {"colour on paper", 0, kColorModeColor, true, false,
       "1 2 3 - 4 - 5 6 - 7 8 9 - 11 12 13 14 10 - 15 16 17 18 19 - 20"},
  };
  SetCap(0x806D, 0);  // no thumbnails
  for (const Case& c : cases) {
    SetCap(ICAP_LIGHTPATH, c.lightPath);
    SetCap(kCapColorMode, c.mode);
    // Without a preview the expected rows end after F7 and its separator, so the film case passes
    // null here.
    mWindow->SetPreview(c.preview ? Preview(20, 20, 0x808080, {}) : nullptr);
    mWindow->GetImageView(false)->SetMultiCropMode(c.multiple, false);
    // A new list for each case keeps the rows of one case out of the next.
    TArray<SItemInfo> items;
    mWindow->GetInfoData(items);
    EXPECT_EQ(Labels(items), c.rows) << c.what;
  }
}

TEST_F(InfoWindow, TheTextsOfTheRows) {
  mWindow->AdvancedMode();
  // The texts are put straight into the panes, so the rows below can be compared with known words.
  UUI::SetDescriptor(mWindow, FOUR_CHAR("aWid"), P("5.25").text, false);
  UUI::SetDescriptor(mWindow, FOUR_CHAR("aSca"), P("120").text, false);
  UUI::SetDescriptor(mWindow, FOUR_CHAR("stIS"), P("1.2 MB").text, false);
  SetCap(kCapColorSetting, 2);
  SetCap(kCapUnsharpMask, 1);
  TArray<SItemInfo> items;
  mWindow->GetInfoData(items);
  // The unit is read from the window's own menu, so the test holds whichever unit is current.
  const std::string unit = [this] {
    Str255 s;
    UUI::GetMenuInfoText(mWindow, FOUR_CHAR("aUnt"), s, 0);
    return Str(s);
  }();
  EXPECT_EQ(Value(items, 1), "7.7.2");
  EXPECT_EQ(Value(items, 8), "5.25 " + unit);
  EXPECT_EQ(Value(items, 14), "120 %");
  EXPECT_EQ(Value(items, 10), "1.2 MB");
  // The row is present but empty; a missing row would give "(none)".
  EXPECT_EQ(Value(items, 11), "");
  // Comparing with the string lists instead of literal words keeps the test independent of their
  // wording.
  EXPECT_EQ(Value(items, 16), ListText(17012, 1));
  EXPECT_EQ(Value(items, 15), ListText(17012, 2));
  EXPECT_EQ(Value(items, 20), ListText(17011, 3));

  // A menu item of 70 characters fills the row's 63.
  mWindow->SimpleMode();
  auto* source = dynamic_cast<LMenuController*>(mWindow->FindPaneByID(FOUR_CHAR("sIms")));
  ASSERT_NE(source, nullptr);
  // The same pane seen through its other base class: the menu comes from the controller, the value
  // from the control.
  auto* popup = dynamic_cast<LControl*>(source);
  ASSERT_TRUE(source->GetMacMenuH() && popup);
  AppendMenuItemText(source->GetMacMenuH(), P(std::string(70, 'x')).text);
  // The new item was appended, so the count is also its number.
  const SInt32 item = CountMenuItems(source->GetMacMenuH());
  // The maximum goes up first, because a control holds its value within its limits and would not
  // reach the new item.
  popup->SetMaxValue(item);
  popup->SetValue(item);
  ASSERT_EQ(source->GetCurrentMenuItem(), item);
  // The list is filled a second time. Value takes the first match, so the check below also needs
  // the earlier row 4 to be gone.
  mWindow->GetInfoData(items);
  EXPECT_EQ(Value(items, 4), std::string(63, 'x'));
}

TEST_F(InfoWindow, RowsAreLaidOutAndTheWindowGrowsToThem) {
  CInfoWindow* empty = Made();
  ASSERT_NE(empty, nullptr);
  // With no rows only the top and bottom margins remain, 12 pixels each.
  empty->SetupInfo(TArray<SItemInfo>());
  EXPECT_EQ(ContentHeight(empty), 24) << "the two margins";
  delete empty;

  // The label column is 150 pixels of 6-pixel characters: 25 fit on a line.
  auto row = [](const std::string& label, const std::string& value) {
    // Zeroed first, so the bytes after each text are defined. The lengths are not checked here;
    // callers pass short texts.
    SItemInfo r{};
    r.label[0] = UInt8(label.size());
    std::memcpy(r.label + 1, label.data(), label.size());
    r.value[0] = UInt8(value.size());
    std::memcpy(r.value + 1, value.data(), value.size());
    return r;
  };
  // A label line is 16 pixels high and a row adds 2 below its label. One line moves the next top
  // from 12 to 30, two lines to 46. The third label has 28 characters, 168 pixels, and wraps; 60
  // characters would need three lines but get two.
  struct Case {
    const char* what;
    std::string label;
    SInt16 labelHeight, nextTop;
  } cases[] = {
      {"one line", "Resolution:", 16, 12 + 18},
      {"exactly the width", std::string(25, 'a'), 16, 12 + 18},
      {"two lines", "A label that is far too wide", 32, 12 + 34},
      {"three lines are cut to two", std::string(60, 'b'), 32, 12 + 34},
  };
  for (const Case& c : cases) {
    CInfoWindow* w = Made();
    ASSERT_NE(w, nullptr);
    TArray<SItemInfo> items;
    items.AddItem(row(c.label, "300 dpi"));
    w->SetupInfo(items);
    EXPECT_EQ(w->GetNextTop(), c.nextTop) << c.what;
    EXPECT_EQ(ContentHeight(w), c.nextTop + 12) << c.what;
    LStaticText* label = nullptr;
    // Only the first static text is kept, which is taken to be the row's label and not its value.
    for (LPane* p : w->GetSubPanes())
      if (auto* t = dynamic_cast<LStaticText*>(p); t && !label) label = t;
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetFrame().bottom - label->GetFrame().top, c.labelHeight) << c.what;
    delete w;
  }

  // A separator takes 13 pixels; rows and separators follow one another.
  CInfoWindow* w = Made();
  TArray<SItemInfo> items;
  items.AddItem(row("Version:", "7.7.2"));
  items.AddItem(row("(-", ""));
  items.AddItem(row("Mode:", "Colour"));
  w->SetupInfo(items);
  // 12 for the margin, 18 for a row, 13 for the separator and 18 for the last row make 61; the
  // bottom margin brings the content to 73.
  EXPECT_EQ(w->GetNextTop(), 12 + 18 + 13 + 18);
  EXPECT_EQ(ContentHeight(w), 12 + 18 + 13 + 18 + 12);
  delete w;
}

TEST_F(InfoWindow, TheToolOpensItModalAndCommandWClosesIt) {
  TopCommander top;
  mWindow->SetPreview(Preview(20, 20, 0x808080, {}));
  // The tool's message is sent directly, without a click on its button.
  mWindow->ListenToMessage(FOUR_CHAR("tIfo"), nullptr);
  auto* info = dynamic_cast<CInfoWindow*>(LWindow::FetchWindowObject(FrontWindow()));
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(GetWindowKind(info->GetMacWindow()), CLFWindow::kWindowKind);
  // Starting from none, the check cannot pass on a value that was never filled in.
  WindowModality modality = kWindowModalityNone;
  GetWindowModality(info->GetMacWindow(), &modality, nullptr);
  EXPECT_EQ(modality, kWindowModalityAppModal);
  // In the middle of the main screen below the menu bar.
  Rect screen, bounds;
  GetAvailableWindowPositioningBounds(GetMainDevice(), &screen);
  GetWindowBounds(info->GetMacWindow(), kWindowContentRgn, &bounds);
  // The sum of two opposite edges is twice the centre, so this compares centres without halving; a
  // difference of 1 is half a pixel of rounding.
  EXPECT_LE(std::abs((bounds.left + bounds.right) - (screen.left + screen.right)), 1);
  EXPECT_LE(std::abs((bounds.top + bounds.bottom) - (screen.top + screen.bottom)), 1);

  EventRecord key = {};
  key.what = keyDown;
  key.message = 'w';
  key.modifiers = cmdKey;
  // Kept apart from info, which is not used again once the command has closed the window.
  const WindowRef mac = info->GetMacWindow();
  info->ExecuteAttachments(814, &key);
  EXPECT_FALSE(IsWindowVisible(mac));
  EXPECT_EQ(LWindow::FetchWindowObject(FrontWindow()), static_cast<LWindow*>(mWindow));
  // The closed window is hidden but still counted here; the idle pass below removes it, and the
  // count falls by exactly one.
  const long windows = KoraWindowCount();
  EventRecord idle = {};
  LPeriodical::DevoteTimeToIdlers(idle);
  EXPECT_EQ(KoraWindowCount(), windows - 1) << "gone at the next idle pass";
}

}  // namespace
