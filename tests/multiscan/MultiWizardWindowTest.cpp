// The multiple-photo wizard in a session with the user interface shown, opened by the main
// window and driven by scripted clicks and keys: what it shows for the settings it finds, the
// rules between its controls, its keys, and how a run it starts ends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CLumiformUI.h"
#include "CMultiWizardWindow.h"
#include "Dialogs.h"
#include "LListener.h"
#include "MultiRun.h"
#include "PhotoChecks.h"
#include "PngFile.h"
#include "UISession.h"

namespace {

// The tests write these two settings with Set before the wizard opens and read them back with Cap,
// so a click is checked in the driver's settings as well as in the panes.
constexpr UInt32 kCapWizardResolution = 0x8021, kCapWizardDescreen = 0x8022;
// The order is that of the strings Controls returns; a change here shifts every expected string in
// the tests.
constexpr PaneIDT kPanes[] = {FOUR_CHAR("Mudb"), FOUR_CHAR("mRs1"), FOUR_CHAR("mRs2"), FOUR_CHAR("mRs3"),
                              FOUR_CHAR("mMag")};

// What the main window is told when the wizard hides.
struct Heard : LListener {
  // One entry for each msg_Choice, in order. Tests that expect a single entry clear the list
  // before the step they check.
  std::vector<SMultiWizardData> answers;
  void ListenToMessage(MessageT message, void* param) override {
    // The message is tested before the cast because param is taken as SMultiWizardData without any
    // check. The entry is a copy, so it can still be read once the wizard is gone.
    if (message == CMultiWizardWindow::msg_Choice) answers.push_back(*static_cast<SMultiWizardData*>(param));
  }
};

class Wizard : public MultiRun {
 protected:
  // A failed ASSERT inside Up returns only from Up, so the wrapper is needed to stop SetUp as
  // well. Every test then starts at 150 dpi with descreen off.
  void SetUp() override {
    MultiRun::SetUp();
    ASSERT_NO_FATAL_FAILURE(Up());
    Set(kCapWizardResolution, 150);
    Set(kCapWizardDescreen, 0);
    // Cleared last, so alerts raised while the session came up are not counted by the tests.
    KoraAlertClearLog();
  }

  // Looked up afresh on each call because a run or a key may have closed the wizard; null then,
  // and also if window 201 is of another class.
  CMultiWizardWindow* Window() { return dynamic_cast<CMultiWizardWindow*>(LWindow::FindWindowByID(201)); }
  LWindow* Main() { return LWindow::FindWindowByID(128); }
  // Opens the wizard by the main window's own route. The listener is added after DoMultiplePhoto
  // returns, so mHeard misses anything sent during the opening.
  CMultiWizardWindow* Open() {
    CLumiformUI::sMainUI->DoMultiplePhoto();
    CMultiWizardWindow* w = Window();
    if (w) w->AddListener(&mHeard);
    return w;
  }

  // The script gets this fixture's Call as its way into the driver, so its steps act on the
  // session the test has set up.
  bool Play(const std::string& script, const std::string& shots = std::string()) {
    return PlayUIScript([this](TW_UINT32 g, TW_UINT16 d, TW_UINT16 m, TW_MEMREF p) { return Call(g, d, m, p); },
                        script, SUITransfer(), shots);
  }

  LPane* Pane(PaneIDT id) {
    LWindow* w = Window();
    return w ? w->FindPaneByID(id) : nullptr;
  }
  // The descriptor is a Pascal string: the length is in s[0] and the text starts at s + 1. The
  // zeroed buffer makes a missing pane give an empty title.
  std::string Title(PaneIDT id) {
    Str255 s = {0};
    if (LPane* p = Pane(id)) p->GetDescriptor(s);
    return std::string(reinterpret_cast<const char*>(s + 1), s[0]);
  }
  // "value V enabled E" of each of the source popup, the three resolutions and descreen.
  std::string Controls() {
    // Gives the values in kPanes order, parted by commas, with " off" after a disabled pane and
    // "?" for a missing one. "1, 0, 1, 0 off, 1" is item 1, 150 dpi chosen, 300 dpi disabled and
    // descreen on.
    std::string out;
    for (PaneIDT id : kPanes) {
      LPane* p = Pane(id);
      if (!out.empty()) out += ", ";
      out += p ? std::to_string(p->GetValue()) + (p->IsEnabled() ? "" : " off") : "?";
    }
    return out;
  }

  // One listener serves every wizard a test opens, so answers pile up until they are cleared.
  Heard mHeard;
};

TEST_F(Wizard, OpensInPlaceOfTheMainWindowWithTheResolutionsAndTheReflectivePanel) {
  Set(kCapColorMode, kColorModeGray);
  CMultiWizardWindow* w = Open();
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->IsVisible());
  EXPECT_FALSE(Main()->IsVisible());
  EXPECT_EQ(GetWindowKind(w->GetMacWindow()), 19999);
  EXPECT_EQ(w->GetSuperCommander(), mMode) << "its commands reach the multiple-document mode";
  EXPECT_EQ(Title(FOUR_CHAR("mRs1")), "75 dpi");
  EXPECT_EQ(Title(FOUR_CHAR("mRs2")), "150 dpi");
  EXPECT_EQ(Title(FOUR_CHAR("mRs3")), "300 dpi");
  EXPECT_EQ(Controls(), "2, 0, 1, 0, 0") << "grey photos at 150 dpi";
  EXPECT_EQ(Title(FOUR_CHAR("MuTx")), ItemText(17071, 1));
  EXPECT_TRUE(Pane(FOUR_CHAR("Mulw"))->IsVisible());
  EXPECT_FALSE(Pane(FOUR_CHAR("Mufw"))->IsVisible());
  EXPECT_EQ(KoraAlertCount(), 0);

  const std::string shots = mRoot.Path("shots");
  // A shot is saved under its label and the window's ID, hence opened-201.png.
  ASSERT_TRUE(Play("shot opened\n", shots));
  KoraPngPixels image;
  ASSERT_TRUE(KoraReadPng(shots + "/opened-201.png", 1, &image));
  EXPECT_EQ(image.width, 400u);
  EXPECT_EQ(image.height, 260u);
}

// The popup has an item for colour, grey and black and white on the glass; every other setting
// shows the nearest of them.
TEST_F(Wizard, EachColourModeAndLightPathShowsAnItem) {
  struct Case {
    UInt32 mode, lightPath;
    long item;
  } cases[] = {{kColorModeColor, TWLP_REFLECTIVE, 1},   {kColorModeGray, TWLP_REFLECTIVE, 2},
               {kColorModeBW, TWLP_REFLECTIVE, 3},      {kColorModeGray16, TWLP_REFLECTIVE, 2},
               {kColorModeColor48, TWLP_REFLECTIVE, 1}, {kColorModeColorDoc, TWLP_REFLECTIVE, 1},
               {kColorModeGray, TWLP_TRANSMISSIVE, 2}};
  // In the order of the popup's items, which count from 1. 16-bit grey shows item 2, so the choice
  // must hold modes[1], plain grey.
  const UInt32 modes[] = {kColorModeColor, kColorModeGray, kColorModeBW};
  for (const Case& c : cases) {
    SCOPED_TRACE("colour mode " + std::to_string(c.mode) + ", light path " + std::to_string(c.lightPath));
    Set(kCapColorMode, c.mode);
    Set(ICAP_LIGHTPATH, c.lightPath);
    CMultiWizardWindow* w = Open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(Pane(FOUR_CHAR("Mudb"))->GetValue(), c.item);
    // Holds for the transmissive case too: the wizard's choice is always the glass.
    EXPECT_EQ(w->GetChoice().choice.sourceKind, UInt32(TWLP_REFLECTIVE));
    EXPECT_EQ(w->GetChoice().choice.colorMode, modes[c.item - 1]);
    EXPECT_TRUE(Pane(FOUR_CHAR("Mulw"))->IsVisible());
    // The next case needs a new wizard that reads the settings made for it.
    delete w;
    // The next case sets its colour mode before its light path, so the reflective path has to be
    // back by then.
    Set(ICAP_LIGHTPATH, TWLP_REFLECTIVE);
  }
}

// Each case makes three settings, opens the wizard, plays a script and compares both panes and
// settings. From 300 dpi, one click on descreen moves the choice to 150 and disables 300; a second
// click enables 300 again but leaves 150 chosen.
TEST_F(Wizard, ControlRules) {
  struct Case {
    const char* what;
    UInt32 resolution, descreen, mode;
    const char* script;
    const char* controls;  // source, 75, 150, 300, descreen: value, " off" when disabled
    // Checked apart from the panes because they can differ: in black and white the descreen pane
    // shows 0 and is disabled while the setting stays 1, and choosing grey shows the 1 again.
    unsigned long resolutionAfter, descreenAfter;
  } cases[] = {
      {"300 dpi, then descreen on", 300, 0, kColorModeColor, "click 201 mMag\n", "1, 0, 1, 0 off, 1", 150, 1},
      {"descreen on and off", 300, 0, kColorModeColor, "click 201 mMag\nclick 201 mMag\n", "1, 0, 1, 0, 0", 150, 0},
      {"descreen on opens without 300", 300, 1, kColorModeColor, "", "1, 0, 1, 0 off, 1", 150, 1},
      {"300 again once descreen is off", 150, 1, kColorModeColor, "click 201 mMag\nclick 201 mRs3\n", "1, 0, 0, 1, 0",
       300, 0},
      {"black and white", 150, 1, kColorModeColor, "menu 201 Mudb 3\n", "3, 0, 1, 0, 0 off", 150, 1},
      {"black and white, then grey", 75, 1, kColorModeBW, "menu 201 Mudb 2\n", "2, 1, 0, 0 off, 1", 75, 1},
      {"a resolution no button has", 200, 0, kColorModeGray, "", "2, 0, 1, 0, 0", 150, 0},
      {"75 dpi", 150, 0, kColorModeGray, "click 201 mRs1\n", "2, 1, 0, 0, 0", 75, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Set(kCapWizardResolution, c.resolution);
    Set(kCapWizardDescreen, c.descreen);
    Set(kCapColorMode, c.mode);
    CMultiWizardWindow* w = Open();
    ASSERT_NE(w, nullptr);
    // With an empty script only the opening has acted: 200 dpi, or 300 dpi with descreen on, has
    // already become 150.
    ASSERT_TRUE(Play(c.script));
    EXPECT_EQ(Controls(), c.controls);
    EXPECT_EQ(Cap(kCapWizardResolution), c.resolutionAfter);
    EXPECT_EQ(Cap(kCapWizardDescreen), c.descreenAfter);
    delete w;
  }
}

// Without the multi-crop parameter file the wizard cannot run: the error comes before the
// wizard shows, and the driver asks to be closed.
TEST_F(Wizard, AMissingRequiredFileIsShownBeforeTheWizardAndClosesTheDriver) {
  const std::string file = mRoot.Path("Library/Preferences/Kora 60/" + ItemText(16200, 6));
  // Makes sure that the unlink removes a real file; with a wrong path the wizard would simply
  // open.
  ASSERT_TRUE(FileExists(file));
  ::unlink(file.c_str());
  // wizardShown starts as true, so the check below passes only if the responder ran and found the
  // wizard hidden.
  struct Seen {
    int alerts = 0;
    bool wizardShown = true;
    std::string message;
  } seen;
  // The responder runs while Open is still at work, the one moment that shows whether the error
  // came before the wizard. It captures nothing and reaches seen through ctx.
  KoraAlertSetResponder(
      [](const KoraAlertRecord* alert, void* ctx) -> DialogItemIndex {
        auto* s = static_cast<Seen*>(ctx);
        ++s->alerts;
        s->message = alert->message;
        LWindow* wizard = LWindow::FindWindowByID(201);
        s->wizardShown = wizard && wizard->IsVisible();
        return kAlertStdAlertOKButton;
      },
      &seen);
  ASSERT_NE(Open(), nullptr);
  // Taken out here because the responder holds a pointer to the local seen.
  KoraAlertSetResponder(nullptr, nullptr);
  EXPECT_EQ(seen.alerts, 1);
  EXPECT_EQ(seen.message, ItemText(16021, 8)) << "a file the driver needs";
  EXPECT_FALSE(seen.wizardShown);
  EXPECT_NE(CIop::GetExitDriverFlag(), 0);
  // Emptied so that a close request found below can only come from this Idle, which acts on the
  // exit flag.
  KoraDSMClearMessages();
  mIop->Idle(nullptr);
  bool closeRequested = false;
  for (long i = 0; i < KoraDSMMessageCount(); ++i) closeRequested |= KoraDSMMessageAt(i) == MSG_CLOSEDSREQ;
  EXPECT_TRUE(closeRequested);
}

// Escape and Command-period leave as the Cancel button does: the main window is back and
// nothing is scanned. Return and Enter start as the Start button does.
TEST_F(Wizard, KeysActAsTheButtons) {
  for (const char* key : {"escape", "cmd-period"}) {
    SCOPED_TRACE(key);
    // Both keys share one listener and one simulator log; without clearing, the second key would
    // find two answers.
    mHeard.answers.clear();
    KoraSim::ClearLog();
    ASSERT_NE(Open(), nullptr);
    ASSERT_TRUE(Play(std::string("key ") + key + "\nwait 5\n"));
    EXPECT_EQ(Window(), nullptr) << "closed";
    EXPECT_TRUE(Main()->IsVisible());
    ASSERT_EQ(mHeard.answers.size(), 1u);
    EXPECT_EQ(mHeard.answers[0].showMainWindow, 1);
    EXPECT_EQ(mHeard.answers[0].apply, 1);
    EXPECT_EQ(ImageScans(), 0u);
  }
  for (const char* key : {"return", "enter"}) {
    SCOPED_TRACE(key);
    mHeard.answers.clear();
    // The scan cancelled under Return leaves its error in the scanner, and Enter must start
    // without it.
    mScanner->ClearScanError();
    KoraSim::ClearLog();
    CMultiWizardWindow* w = Open();
    ASSERT_NE(w, nullptr);
    // Answers every query with a cancel, so the run stops in the glass scan: enough to prove that
    // the key started it, with no photos to take.
    tpm::sCheckCancelProc = [](unsigned char* flag) { *flag = 1; };
    ASSERT_TRUE(Play(std::string("key ") + key + "\nwait 5\n"));
    tpm::sCheckCancelProc = nullptr;
    ASSERT_EQ(mHeard.answers.size(), 1u);
    EXPECT_EQ(mHeard.answers[0].showMainWindow, 0);
    EXPECT_EQ(ImageScans(), 1u) << "the glass scan began";
    // The same object as before, so the wizard was hidden and shown again rather than built anew.
    EXPECT_EQ(Window(), w) << "cancelled: the wizard is offered again";
    EXPECT_TRUE(w->IsVisible());
    delete w;
  }
}

// Start hides the wizard and tells the main window; the run that follows decides what comes
// back: the wizard after a cancel or an empty glass, and the main window once the photos the
// run found are taken.
TEST_F(Wizard, TheRunDecidesWhetherTheWizardComesBack) {
  // One wizard serves three runs in turn: cancelled, empty glass, photos. Each of the first two
  // must leave it visible and enabled for the next click on Start.
  ASSERT_NE(Open(), nullptr);
  tpm::sCheckCancelProc = [](unsigned char* flag) { *flag = 1; };
  ASSERT_TRUE(Play("click 201 MuSt\nwait 5\n"));
  tpm::sCheckCancelProc = nullptr;
  EXPECT_EQ(mScanner->GetScanError(), -128);
  ASSERT_NE(Window(), nullptr);
  EXPECT_TRUE(Window()->IsVisible());
  // After a cancel the mode is off, no image is announced and no exit is asked for, so the session
  // can go on.
  EXPECT_EQ(Cap(kCapMultiScan), 0u);
  EXPECT_EQ(Announcements(), 0);
  EXPECT_EQ(CIop::GetExitDriverFlag(), 0);

  // Only the resolution is set, which leaves the generated glass without photos.
  PhotoGlassSpec empty;
  empty.dpi = 75;
  const PhotoGlass g = MakePhotoGlass(empty);
  KoraSim::SetGlassImage(g.width, g.height, g.dpi, g.rgb);
  KoraAlertClearLog();
  ASSERT_TRUE(Play("click 201 MuSt\nwait 5\n"));
  EXPECT_EQ(KoraAlertCount(), 1) << "nothing found, once";
  ASSERT_NE(Window(), nullptr);
  EXPECT_TRUE(Window()->IsVisible());
  EXPECT_EQ(CIop::GetExitDriverFlag(), 0);

  ASSERT_TRUE(KoraSim::SetGlass(std::string(KORA_DATA_DIR "/PhotoGlass.png")));
  // Drops the answers of the two earlier Starts, since each Start sends one.
  mHeard.answers.clear();
  ASSERT_TRUE(Play("menu 201 Mudb 1\nclick 201 mRs2\nclick 201 MuSt\n"));
  EXPECT_EQ(Window(), nullptr) << "closed after the run went through";
  ASSERT_EQ(mHeard.answers.size(), 1u);
  EXPECT_EQ(mHeard.answers[0].showMainWindow, 0);
  EXPECT_EQ(mHeard.answers[0].choice.colorMode, UInt32(kColorModeColor));
  EXPECT_EQ(Announcements(), 1);
  const std::vector<Taken> taken = TakeAll();
  ASSERT_EQ(taken.size(), 3u);
  for (size_t i = 0; i < taken.size(); ++i) {
    SCOPED_TRACE("photo " + std::to_string(i + 1));
    EXPECT_NEAR(Value(taken[i].info.XResolution), 150, 0.01);
    // Pending counts the photos still to come: 2, 1, 0.
    EXPECT_EQ(taken[i].pending, int(2 - i));
  }
  // The last transfer alone does not bring the main window back; the Idle that follows does.
  EXPECT_FALSE(Main()->IsVisible());
  mIop->Idle(nullptr);
  EXPECT_TRUE(Main()->IsVisible()) << "back after the last transfer";
}

}  // namespace
