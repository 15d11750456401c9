// The custom output-size dialog in a session with the user interface shown: the simple page
// opens it for a purpose, and scripted clicks, keys and typing drive it as a user would. The
// expected texts and numbers are the dialog's messages and the limits of the scanner's crop
// sizes at 300 dpi (12 to 10000 pixels; a long side at most 2552/48 or 3508/48 times the short).
#include <cstring>
#include <string>
#include <vector>

#include "CCustomItemWindow.h"
#include "CLFEditText.h"
#include "CLumiformUI.h"
#include "COutputSizeItem.h"
#include "CPageSimple.h"
#include "CPurposeItem.h"
#include "CSimpleList.h"
#include "LControl.h"
#include "LListener.h"
#include "LPopupButton.h"
#include "Menus.h"
#include "UUI.h"
#include "LWindow.h"
#include "PngFile.h"
#include "StBundleRes.h"
#include "TwainSession.h"
#include "UISession.h"

namespace {

constexpr UInt32 kPrint = 0xA0000002;
constexpr UInt32 kScreen = 0xA3000001;
constexpr UInt32 kCustomIDs[10] = {0x47002000, 0x47004000, 0x47008000, 0x47010000, 0x47020000,
                                   0x47040000, 0x47080000, 0x47100000, 0x47200000, 0x47400000};

std::string Text(const unsigned char* p) { return std::string(reinterpret_cast<const char*>(p + 1), p[0]); }

// What the dialog's listeners hear with 'ROsm'.
struct Result : LListener {
  int heard = 0;
  int saved = -1;
  UInt32 lastID = 0;
  std::vector<std::string> names;
  std::vector<UInt32> ids;
  std::vector<double> widths;
  void ListenToMessage(MessageT message, void* param) override {
    if (message != CCustomItemWindow::msg_Result) return;
    ++heard;
    auto* data = static_cast<SCustomItemData*>(param);
    saved = data->saved;
    lastID = data->lastID;
    names.clear();
    ids.clear();
    widths.clear();
    Str255 name;
    for (ArrayIndexT i = 1; i <= data->items->GetCount(); ++i) {
      names.push_back(Text((*data->items)[i]->GetItemName(name)));
      ids.push_back((*data->items)[i]->GetItemID());
      widths.push_back((*data->items)[i]->GetWidth());
    }
  }
};

class CustomSizes : public Session {
 protected:
  void TearDown() override {
    RestoreLanguage();
    Session::TearDown();
  }

  // The session with its user interface shown, under the language string given (the
  // framework's own list, changed in memory for the test).
  void Show(const char* language = nullptr) {
    Start();
    if (language) SetLanguage(language);
    ASSERT_EQ(Open(), S);
    ASSERT_EQ(Enable(true), S);
    ASSERT_NE(CLumiformUI::sMainUI, nullptr);
  }

  void SetLanguage(const char* language) {
    const ResFileRefNum saved = CurResFile();
    UseResFile(StBundleRes::GetBundleRes());
    mLanguage = Get1Resource(FOUR_CHAR("STR#"), 17000);
    UseResFile(saved);
    ASSERT_NE(mLanguage, nullptr);
    mSavedLanguage.assign(*mLanguage, *mLanguage + GetHandleSize(mLanguage));
    const size_t n = std::strlen(language);
    SetHandleSize(mLanguage, Size(3 + n));
    (*mLanguage)[0] = 0;
    (*mLanguage)[1] = 1;
    (*mLanguage)[2] = char(n);
    std::memcpy(*mLanguage + 3, language, n);
  }
  void RestoreLanguage() {
    if (!mLanguage) return;
    SetHandleSize(mLanguage, Size(mSavedLanguage.size()));
    std::memcpy(*mLanguage, mSavedLanguage.data(), mSavedLanguage.size());
    mLanguage = nullptr;
  }

  CPageSimple* Page() { return CLumiformUI::sMainUI->GetPageSimple(); }
  CPurposeItem* Purpose(UInt32 id) { return dynamic_cast<CPurposeItem*>(CSimItem::FindItem(id)); }

  // A custom size of the purpose, as the settings file would have given it.
  void AddCustom(CPurposeItem* purpose, UInt32 id, const char* name, double w, double h, UInt32 unit) {
    StSimItemRegistry scope(purpose->GetRegistry());
    purpose->AddSubItem(new COutputSizeItem(SSimItemDesc(id, 0, KoraPString(name), w, h, unit, 0)));
  }

  CCustomItemWindow* OpenFor(UInt32 purposeID) {
    CPurposeItem* purpose = Purpose(purposeID);
    if (!purpose) return nullptr;
    CCustomItemWindow* window = Page()->OpenCustomItemWindow(purpose);
    if (window) window->AddListener(&mResult);
    KoraAlertClearLog();
    return window;
  }
  LWindow* Dialog() { return LWindow::FindWindowByID(CCustomItemWindow::kLayoutID); }

  bool Play(const std::string& script, const std::string& shots = std::string()) {
    return PlayUIScript([this](TW_UINT32 g, TW_UINT16 d, TW_UINT16 m, TW_MEMREF p) { return Call(g, d, m, p); },
                        script, SUITransfer(), shots);
  }

  std::string PaneText(PaneIDT id) {
    LWindow* w = Dialog();
    LPane* pane = w ? w->FindPaneByID(id) : nullptr;
    if (!pane) return "(none)";
    Str255 s;
    pane->GetDescriptor(s);
    return Text(s);
  }
  bool Enabled(PaneIDT id) {
    LWindow* w = Dialog();
    LPane* pane = w ? w->FindPaneByID(id) : nullptr;
    return pane && pane->IsEnabled();
  }
  long Value(PaneIDT id) {
    LWindow* w = Dialog();
    LPane* pane = w ? w->FindPaneByID(id) : nullptr;
    return pane ? long(pane->GetValue()) : -1;
  }
  CSimpleList* List() {
    LWindow* w = Dialog();
    return w ? dynamic_cast<CSimpleList*>(w->FindPaneByID(FOUR_CHAR("Seru"))) : nullptr;
  }
  UInt32 Rows() {
    UInt32 rows = 0, cols = 0;
    if (CSimpleList* list = List()) list->GetTableSize(rows, cols);
    return rows;
  }
  UInt32 SelectedRow() { return List() ? List()->GetFirstSelectedCell().row : 0; }
  std::vector<std::string> Alerts() {
    std::vector<std::string> out;
    KoraAlertRecord r;
    for (long i = 0; i < KoraAlertCount(); ++i)
      if (KoraAlertGet(i, &r)) out.push_back(r.message);
    return out;
  }

  // A field's text replaced by the user: a click, the old text deleted, the new typed.
  static std::string Retype(const char* pane, const std::string& text) {
    std::string s = std::string("click 138 ") + pane + "\nkey";
    for (int i = 0; i < 12; ++i) s += " delete";
    s += "\n";
    if (!text.empty()) s += "type \"" + text + "\"\n";
    return s;
  }

  Result mResult;
  Handle mLanguage = nullptr;
  std::vector<char> mSavedLanguage;
};

TEST_F(CustomSizes, OpensWithoutSizesOnTheBaseNameAndTheFirstFixedSize) {
  Show();
  CCustomItemWindow* window = OpenFor(kPrint);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(Dialog(), window);
  EXPECT_TRUE(window->IsVisible());
  EXPECT_EQ(GetWindowKind(window->GetMacWindow()), 19999);
  EXPECT_EQ(Rows(), 0u);
  EXPECT_EQ(PaneText(FOUR_CHAR("Taru")), "Custom");
  // "English": the first fixed print size is 4 x 6 inches, shown in inches (entry 2)
  EXPECT_EQ(PaneText(FOUR_CHAR("Haba")), "4.00");
  EXPECT_EQ(PaneText(FOUR_CHAR("Taka")), "6.00");
  EXPECT_EQ(Value(FOUR_CHAR("Cont")), 2);
  EXPECT_TRUE(Enabled(FOUR_CHAR("Tuka")));
  EXPECT_FALSE(Enabled(FOUR_CHAR("Saku")));
  EXPECT_FALSE(Enabled(FOUR_CHAR("Hozo")));
  EXPECT_TRUE(Enabled(FOUR_CHAR("Toji")));

  const std::string shots = mRoot.Path("shots");
  ASSERT_TRUE(Play("shot opened\n", shots));
  KoraPngPixels image;
  ASSERT_TRUE(KoraReadPng(shots + "/opened-138.png", 1, &image));
  EXPECT_EQ(image.width, 420u);
  EXPECT_EQ(image.height, 292u);
}

TEST_F(CustomSizes, SuggestsTheFirstFreeNameAndAddsDeletesAndClosesWithoutSaving) {
  Show();
  ASSERT_NE(OpenFor(kPrint), nullptr);
  ASSERT_TRUE(Play("click 138 Tuka\nclick 138 Tuka\n"));
  EXPECT_EQ(Rows(), 2u);
  EXPECT_EQ(PaneText(FOUR_CHAR("Taru")), "Custom-3");
  EXPECT_TRUE(Enabled(FOUR_CHAR("Hozo")));
  // Deleting the first asks first; Cancel keeps it, OK deletes it and frees its name.
  ASSERT_TRUE(Play("click 138 Seru 20 8\nalert 2\nclick 138 Saku\n"));
  EXPECT_EQ(Rows(), 2u);
  ASSERT_TRUE(Play("click 138 Seru 20 8\n"));
  EXPECT_EQ(PaneText(FOUR_CHAR("Taru")), "Custom");
  EXPECT_TRUE(Enabled(FOUR_CHAR("Saku")));
  EXPECT_FALSE(Enabled(FOUR_CHAR("Tuka")));
  ASSERT_TRUE(Play("alert 1\nclick 138 Saku\n"));
  EXPECT_EQ(Rows(), 1u);
  EXPECT_EQ(PaneText(FOUR_CHAR("Taru")), "Custom");
  EXPECT_EQ(Alerts(), (std::vector<std::string>{"Delete the output size \"Custom\"?", "Delete the output size \"Custom\"?"}));

  ASSERT_TRUE(Play("click 138 Toji\n"));
  EXPECT_EQ(Dialog(), nullptr);
  EXPECT_EQ(mResult.heard, 1);
  EXPECT_EQ(mResult.saved, 0);
  EXPECT_EQ(mResult.names, (std::vector<std::string>{"Custom-2"}));
  EXPECT_EQ(mResult.lastID, kCustomIDs[1]) << "a deletion leaves the last id";
  // the purpose itself is unchanged
  EXPECT_EQ(Purpose(kPrint)->FindSubItem(kCustomIDs[0]), nullptr);
}

TEST_F(CustomSizes, WithTenSizesTheTenthRowIsShownAndANewNameIsRefused) {
  Show();
  CPurposeItem* print = Purpose(kPrint);
  ASSERT_NE(print, nullptr);
  for (int i = 0; i < 10; ++i)
    AddCustom(print, kCustomIDs[i], ("Size " + std::to_string(i + 1)).c_str(), 1200.0 * (i + 1), 2400.0, 0);
  ASSERT_NE(OpenFor(kPrint), nullptr);
  EXPECT_EQ(Rows(), 10u);
  EXPECT_EQ(SelectedRow(), 10u);
  EXPECT_EQ(PaneText(FOUR_CHAR("Taru")), "Size 10");
  EXPECT_EQ(PaneText(FOUR_CHAR("Haba")), "10.00");
  EXPECT_FALSE(Enabled(FOUR_CHAR("Tuka")));
  EXPECT_TRUE(Enabled(FOUR_CHAR("Saku")));
  ASSERT_TRUE(Play(Retype("Taru", "Eleventh")));
  EXPECT_TRUE(Enabled(FOUR_CHAR("Tuka")));
  ASSERT_TRUE(Play("click 138 Tuka\n"));
  EXPECT_EQ(Alerts(), (std::vector<std::string>{"No more output sizes can be added. Delete one first."}));
  EXPECT_EQ(Rows(), 10u);
  EXPECT_EQ(SelectedRow(), 10u);
  // Save is offered even so; saving hands back the ten copies, none of them the purpose's own
  ASSERT_TRUE(Play("click 138 Hozo\n"));
  EXPECT_EQ(Dialog(), nullptr);
  EXPECT_EQ(mResult.saved, 1);
  EXPECT_EQ(mResult.lastID, 0u);
  ASSERT_EQ(mResult.ids.size(), 10u);
  EXPECT_EQ(mResult.ids[9], kCustomIDs[9]);
}

// Each row: the purpose, the unit entry of the pop-up, the typed width, the alert (empty for
// none) and what the field then shows.
TEST_F(CustomSizes, ConfirmedWidthsKeepTheCropSizeLimits) {
  struct Row {
    UInt32 purpose;
    long unitEntry;
    const char* typed;
    const char* alert;
    const char* shown;
  };
  const Row rows[] = {
      {kScreen, 1, "11", "Enter a size between 12 and 10000 pixels.", "12"},
      {kScreen, 1, "10001", "Enter a size between 12 and 10000 pixels.", "10000"},
      {kPrint, 1, "0.10", "", "0.10"},  // the smallest width, as cut to two decimals
      {kPrint, 2, "0.03", "Enter a size between 0.04 and 33.33 inches.", "0.04"},
      {kPrint, 1, "0.09", "Enter a size between 0.10 and 84.66 cm.", "0.10"},
      {kPrint, 1, "2.999", "", "2.99"},  // cut, not rounded
  };
  Show();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.typed);
    ASSERT_NE(OpenFor(row.purpose), nullptr);
    ASSERT_TRUE(Play("menu 138 Cont " + std::to_string(row.unitEntry) + "\n" + Retype("Haba", row.typed) +
                     "key tab\n"));
    const std::vector<std::string> alerts = Alerts();
    if (row.alert[0])
      EXPECT_EQ(alerts, (std::vector<std::string>{row.alert}));
    else
      EXPECT_TRUE(alerts.empty()) << alerts[0];
    EXPECT_EQ(PaneText(FOUR_CHAR("Haba")), row.shown);
    ASSERT_TRUE(Play("click 138 Toji\n"));
    ASSERT_EQ(Dialog(), nullptr);
  }
}

TEST_F(CustomSizes, TheRatioOfTheSidesIsLimitedByWhichSideIsLonger) {
  Show();
  ASSERT_NE(OpenFor(kScreen), nullptr);
  ASSERT_TRUE(Play(Retype("Haba", "3000") + "key tab\n" + Retype("Taka", "50") + "key tab\nclick 138 Tuka\n"));
  EXPECT_EQ(Alerts(), (std::vector<std::string>{"The width and height of this size are too far apart."}));
  EXPECT_EQ(Rows(), 0u);
  EXPECT_FALSE(Enabled(FOUR_CHAR("Hozo")));
  KoraAlertClearLog();
  ASSERT_TRUE(Play(Retype("Haba", "50") + "key tab\n" + Retype("Taka", "3000") + "key tab\nclick 138 Tuka\n"));
  EXPECT_TRUE(Alerts().empty());
  ASSERT_EQ(Rows(), 1u);
  ASSERT_TRUE(Play("click 138 Hozo\n"));
  ASSERT_EQ(mResult.ids, (std::vector<UInt32>{kCustomIDs[0]}));
  EXPECT_EQ(mResult.saved, 1);
  EXPECT_EQ(mResult.lastID, kCustomIDs[0]);
}

TEST_F(CustomSizes, NamesOfFixedSizesAreRefusedAndAnExistingCustomNameIsReplaced) {
  Show();
  CPurposeItem* print = Purpose(kPrint);
  AddCustom(print, kCustomIDs[0], "Mine", 2400.0, 3600.0, 0);
  ASSERT_NE(OpenFor(kPrint), nullptr);
  ASSERT_TRUE(Play(Retype("Taru", "A4") + "click 138 Tuka\n"));
  EXPECT_EQ(Alerts(), (std::vector<std::string>{"\"A4\" is the name of a fixed output size. Choose another name."}));
  EXPECT_EQ(Rows(), 1u);
  KoraAlertClearLog();
  // the comparison is exact: another letter case is a new name
  ASSERT_TRUE(Play(Retype("Taru", "a4") + "click 138 Tuka\n"));
  EXPECT_TRUE(Alerts().empty());
  EXPECT_EQ(Rows(), 2u);
  // the same name as a custom size: Cancel leaves it and gives the list the keys; OK keeps
  // its id and row with the new size
  KoraAlertClearLog();
  ASSERT_TRUE(Play(Retype("Taru", "Mine") + Retype("Haba", "5") + "key tab\nalert 2\nclick 138 Tuka\n"));
  EXPECT_EQ(LCommander::GetTarget(), List());
  EXPECT_EQ(Rows(), 2u);
  ASSERT_TRUE(Play("alert 1\nclick 138 Tuka\n"));
  const std::string replace = "An output size named \"Mine\" exists already. Replace it?";
  EXPECT_EQ(Alerts(), (std::vector<std::string>{replace, replace}));
  EXPECT_EQ(Rows(), 2u);
  // the purpose's own size is untouched until the dialog saves: it works on copies
  EXPECT_EQ(static_cast<COutputSizeItem*>(print->FindSubItem(kCustomIDs[0]))->GetWidth(), 2400.0);
  ASSERT_TRUE(Play("click 138 Hozo\n"));
  EXPECT_EQ(mResult.names, (std::vector<std::string>{"Mine", "a4"}));
  EXPECT_EQ(mResult.ids, (std::vector<UInt32>{kCustomIDs[0], kCustomIDs[1]}));
  EXPECT_EQ(mResult.lastID, kCustomIDs[0]);
  ASSERT_EQ(mResult.widths.size(), 2u);
  EXPECT_DOUBLE_EQ(mResult.widths[0], 5 * 1200.0) << "five inches in 1/1200 inch";
  // the simple page then gives the purpose the saved sizes
  auto* mine = static_cast<COutputSizeItem*>(print->FindSubItem(kCustomIDs[0]));
  ASSERT_NE(mine, nullptr);
  EXPECT_EQ(mine->GetWidth(), 5 * 1200.0);
}

TEST_F(CustomSizes, ReturnWithARefusedWidthDoesNotSaveAndEscapeCloses) {
  Show();
  ASSERT_NE(OpenFor(kScreen), nullptr);
  ASSERT_TRUE(Play("click 138 Tuka\n"));
  ASSERT_TRUE(Enabled(FOUR_CHAR("Hozo")));
  ASSERT_TRUE(Play(Retype("Haba", "5") + "key return\n"));
  EXPECT_EQ(Alerts(), (std::vector<std::string>{"Enter a size between 12 and 10000 pixels."}));
  EXPECT_NE(Dialog(), nullptr);
  EXPECT_EQ(mResult.heard, 0);
  // an accepted Return presses Save; the dialog goes at the next idle pass
  ASSERT_TRUE(Play("key return\nwait 10\n"));
  EXPECT_EQ(Dialog(), nullptr);
  EXPECT_EQ(mResult.saved, 1);
  for (const char* key : {"escape", "cmd-period"}) {
    ASSERT_NE(OpenFor(kScreen), nullptr);
    ASSERT_TRUE(Play(std::string("key ") + key + "\nwait 10\n"));
    EXPECT_EQ(Dialog(), nullptr) << key;
    EXPECT_EQ(mResult.saved, 0) << key;
    // the main window has the keys again
    EXPECT_TRUE(CLumiformUI::sMainUI->IsActive()) << key;
  }
}

// Spaces around a name go before it is stored; under "Japanese" the full-width space too.
TEST_F(CustomSizes, NamesAreTrimmedByTheLanguage) {
  struct Row {
    const char* language;
    const char* stored;
  };
  const Row rows[] = {{"Japanese", "My size"}, {"English", "\x81\x40 \x81\x40My size\x81\x40  \x81\x40"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.language);
    Show(row.language);
    CCustomItemWindow* window = OpenFor(kScreen);
    ASSERT_NE(window, nullptr);
    const char typed[] = "  \x81\x40 \x81\x40My size\x81\x40  \x81\x40";
    UUI::SetDescriptor(window, FOUR_CHAR("Taru"), KoraPString(typed), false);
    ASSERT_TRUE(Play("click 138 Tuka\nclick 138 Hozo\n"));
    EXPECT_EQ(mResult.names, (std::vector<std::string>{row.stored}));
    RestoreLanguage();
    End();
  }
}

// A name longer than a descriptor holds is cut to 63 bytes; under "Japanese" never after the
// first byte of a two-byte character.
TEST_F(CustomSizes, LongNamesAreCutToTheDescriptor) {
  Show("Japanese");
  CCustomItemWindow* window = OpenFor(kScreen);
  ASSERT_NE(window, nullptr);
  std::string typed(62, 'a');
  typed += "\x88\x9f\x88\x9f";
  UUI::SetDescriptor(window, FOUR_CHAR("Taru"), KoraPString(typed.c_str()), false);
  ASSERT_TRUE(Play("click 138 Tuka\nclick 138 Hozo\n"));
  ASSERT_EQ(mResult.names.size(), 1u);
  EXPECT_EQ(mResult.names[0], std::string(62, 'a'));
}

// The page's tree goes with the main window; a dialog still open on one of its purposes goes
// first, so that nothing is left working on released items.
TEST_F(CustomSizes, ClosingTheUserInterfaceTakesAnOpenDialogWithIt) {
  Show();
  ASSERT_NE(OpenFor(kPrint), nullptr);
  ASSERT_TRUE(Play("click 138 Tuka\n"));
  ASSERT_EQ(Disable(), S);
  EXPECT_EQ(Dialog(), nullptr);
  EXPECT_EQ(mResult.heard, 0);
}

using SimplePage = CustomSizes;

// The image-source menu shows every image source of the page's tree, each entry holding its
// item; the page hears its own popups.
TEST_F(SimplePage, FillsTheImageSourceMenuFromItsTree) {
  Show();
  auto* popup = dynamic_cast<LPopupButton*>(Page()->FindPaneByID(FOUR_CHAR("sIms")));
  ASSERT_NE(popup, nullptr);
  const UInt32 sources[] = {0x11000001, 0x11000002, 0x11000004, 0x11000008};
  ASSERT_EQ(CountMenuItems(popup->GetMacMenuH()), 4);
  EXPECT_EQ(popup->GetMaxValue(), 4);
  const char* names[] = {"Color Photo", "Color Document", "Black & White Document", "Grayscale Photo"};
  for (short i = 1; i <= 4; ++i) {
    EXPECT_EQ(reinterpret_cast<CSimItem*>(UUI::GetMenuItemRefCon(popup, i)), CSimItem::FindItem(sources[i - 1])) << i;
    Str255 text;
    GetMenuItemText(popup->GetMacMenuH(), UInt16(i), text);
    EXPECT_EQ(Text(text), names[i - 1]);
  }
  for (PaneIDT id : {FOUR_CHAR("sIms"), FOUR_CHAR("sPps"), FOUR_CHAR("sOsz"), FOUR_CHAR("sAsp"), FOUR_CHAR("MuPh")}) {
    auto* control = dynamic_cast<LControl*>(Page()->FindPaneByID(id));
    ASSERT_NE(control, nullptr) << id;
    EXPECT_TRUE(control->HasListener(Page())) << id;
  }
}

}  // namespace
