// The preferences window and the end-of-scan sound dialog as the correction page opens them,
// driven through their own operations inside a session with the user interface shown: the
// mending of a stored record, the enabling rules, the profile menus over profiles the test
// makes, the lamp-off arrows on the virtual clock, and the sound dialog's chooser. Expected
// values are the records and files the tests make and the layouts' texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "CBalloon.h"
#include "CCapMgr.h"
#include "CIop.h"
#include "CLumiformUI.h"
#include "CMessageSender.h"
#include "ColorMatching.h"
#include "CPageDev.h"
#include "CPrefsWindow.h"
#include "CScanner.h"
#include "CSoundSelectionWindow.h"
#include "Dialogs.h"
#include "Events.h"
#include "KoraClock.h"
#include "LPopupButton.h"
#include "LWindow.h"
#include "MoreFilesExtras.h"
#include "Navigation.h"
#include "PrivateCaps.h"
#include "Sound.h"
#include "StCurResAndSetLFResFile.h"
#include "TestRoot.h"
#include "TwainSession.h"

namespace {

std::string Text(const unsigned char* p) { return std::string(reinterpret_cast<const char*>(p + 1), p[0]); }

// Takes what the windows broadcast.
class Catcher : public LListener {
 public:
  void ListenToMessage(MessageT message, void* param) override {
    if (message == CPrefsWindow::msg_ApplyPrefs) prefs.push_back(*static_cast<const SPrefsData*>(param));
    if (message == CSoundSelectionWindow::msg_Result) sounds.push_back(*static_cast<const SSoundData*>(param));
  }
  std::vector<SPrefsData> prefs;
  std::vector<SSoundData> sounds;
};

class PrefsWindow : public Session {
 protected:
  void SetUp() override {
    Session::SetUp();
    Start();
    ASSERT_EQ(Open(), S);
    ASSERT_EQ(Enable(true), S);
    ASSERT_NE(CLumiformUI::sMainUI, nullptr);
    KoraAlertClearLog();
  }
  void TearDown() override {
    KoraNavSetResponder(nullptr, nullptr);
    Session::TearDown();
  }
  // The record the correction page would hand over, changed by the test.
  static SPrefsData Record() {
    SPrefsData r;
    CLumiformUI::sMainUI->GetPageDev()->GetPrefsData(r);
    return r;
  }
  CPrefsWindow* OpenPrefs(const SPrefsData& r) {
    StCurResAndSetLFResFile resources;
    auto* w = CLFWindow::CreateDriverWindow<CPrefsWindow>(CPageDev::kPrefsLayout);
    if (!w) return nullptr;
    w->AddListener(&mCatcher);
    w->Setup(r);
    w->Show();
    return w;
  }
  CSoundSelectionWindow* OpenSound(const SSoundData& d) {
    StCurResAndSetLFResFile resources;
    auto* w = CLFWindow::CreateDriverWindow<CSoundSelectionWindow>(CSoundSelectionWindow::kLayoutID);
    if (!w) return nullptr;
    w->AddListener(&mCatcher);
    w->Setup(d);
    w->Show();
    return w;
  }
  // The idle passes after a close: the window goes.
  static void Idle() {
    EventRecord event = {};
    for (int i = 0; i < 3; ++i) LPeriodical::DevoteTimeToRepeaters(event);
  }
  static long Value(LView* w, PaneIDT id) {
    auto* c = dynamic_cast<LControl*>(w->FindPaneByID(id));
    return c ? c->GetValue() : -1;
  }
  static bool Enabled(LView* w, PaneIDT id) {
    LPane* p = w->FindPaneByID(id);
    return p && p->IsEnabled();
  }
  static std::string Descriptor(LView* w, PaneIDT id) {
    Str255 s = {0};
    if (LPane* p = w->FindPaneByID(id)) p->GetDescriptor(s);
    return Text(s);
  }
  static void SetText(LView* w, PaneIDT id, const std::string& text) {
    Str255 s;
    s[0] = UInt8(text.size());
    std::memcpy(s + 1, text.data(), text.size());
    w->FindPaneByID(id)->SetDescriptor(s);
  }
  static FSSpec Spec(const std::string& path) {
    FSSpec spec = {};
    EXPECT_EQ(KoraSpecOfPath(path.c_str(), &spec), noErr) << path;
    return spec;
  }
  // The next file dialogs answer with the path.
  void Answer(const std::string& path) {
    mAnswer = path;
    KoraNavSetResponder(
        [](const KoraNavRecord*, KoraNavAnswer* a, void* answer) {
          a->cancel = false;
          std::snprintf(a->path, sizeof a->path, "%s", static_cast<const std::string*>(answer)->c_str());
        },
        &mAnswer);
  }
  void InstallSounds() {
    std::filesystem::create_directories(mRoot.Path("System/Library"));
    std::filesystem::copy(KoraTestRoot::BuildRoot() + "/System/Library/Sounds", mRoot.Path("System/Library/Sounds"));
  }

  Catcher mCatcher;
  std::string mAnswer;
};

// A stored record the window cannot show is mended; the colour mode and the model decide
// which controls can be used.
TEST_F(PrefsWindow, SetupMendsTheRecordAndEnablesByColourModeAndModel) {
  struct Row {
    EColorMode mode;
    UInt32 colorSetting;
    SInt32 preview;
    bool colorSync, profiles, noMatching, autoTone;
  };
  const PaneIDT kProfilePanes[] = {FOUR_CHAR("SouT"), FOUR_CHAR("TarT"), FOUR_CHAR("aMni")};
  const Row rows[] = {
      {kColorModeColor, 7, 9, true, false, true, true},  // mended to 0 and 1
      {kColorModeColor, 1, 0, true, true, true, false},
      {kColorModeGray, 1, 2, false, false, true, false},
      {kColorModeBW, 0, 1, false, false, false, false},
  };
  const ArrayIndexT balloons = CBalloon::sTargetWindows.GetCount();
  for (const Row& row : rows) {
    SPrefsData r = Record();
    r.colorMode = row.mode;
    r.colorSetting = EColorSetting(row.colorSetting);
    r.previewAtStart = row.preview;
    r.vexaCInUse = 0;
    CPrefsWindow* w = OpenPrefs(r);
    ASSERT_NE(w, nullptr);
    const SInt32 preview = row.preview > 2 ? 1 : row.preview;
    const UInt32 setting = row.colorSetting > 2 ? 0 : row.colorSetting;
    EXPECT_EQ(w->GetRecord().previewAtStart, preview);
    EXPECT_EQ(UInt32(w->GetRecord().colorSetting), setting);
    EXPECT_EQ(Value(w, FOUR_CHAR("aPTA")), preview == 0);
    EXPECT_EQ(Value(w, FOUR_CHAR("aPTC")), preview == 1);
    EXPECT_EQ(Value(w, FOUR_CHAR("aPTN")), preview == 2);
    EXPECT_EQ(Value(w, FOUR_CHAR("aCSR")), setting == 0);
    EXPECT_EQ(Value(w, FOUR_CHAR("aCSC")), setting == 1);
    EXPECT_TRUE(Enabled(w, FOUR_CHAR("aCSR")));
    EXPECT_EQ(Enabled(w, FOUR_CHAR("aCSC")), row.colorSync) << row.mode;
    for (PaneIDT pane : kProfilePanes) EXPECT_EQ(Enabled(w, pane), row.profiles) << row.mode;
    EXPECT_EQ(Enabled(w, FOUR_CHAR("NoCl")), row.noMatching) << row.mode;
    EXPECT_EQ(Enabled(w, FOUR_CHAR("aATA")), row.autoTone) << row.mode;
    // The shipped model offers 16-bit output but no silent mode; the lamp-off pane is never
    // enabled.
    EXPECT_TRUE(Enabled(w, FOUR_CHAR("pBit")));
    EXPECT_FALSE(Enabled(w, FOUR_CHAR("SiCk")));
    EXPECT_EQ(Value(w, FOUR_CHAR("SiCk")), 0);
    EXPECT_FALSE(Enabled(w, FOUR_CHAR("vaOf")));
    // Taken down without closing, as when the driver goes: its balloon goes with it.
    EXPECT_GT(CBalloon::sTargetWindows.FetchIndexOf(w), 0);
    delete w;
    EXPECT_EQ(CBalloon::sTargetWindows.GetCount(), balloons);
  }
  CSoundSelectionWindow* sound = OpenSound(SSoundData{0, {}});
  ASSERT_NE(sound, nullptr);
  EXPECT_GT(CBalloon::sTargetWindows.FetchIndexOf(sound), 0);
  delete sound;
  EXPECT_EQ(CBalloon::sTargetWindows.GetCount(), balloons);
}

// Each arrow step waits 20 ticks and keeps the minutes on a step of four within 4 to 56.
TEST_F(PrefsWindow, LampOffArrowsKeepTheMinutesOnStepsOfFour) {
  struct Row {
    const char* before;
    long direction;
    const char* after;
    long alerts;
  };
  const Row rows[] = {{"4", -1, "4", 0},  {"57", 1, "56", 1}, {"57", -1, "56", 0}, {"10", 1, "12", 0},
                      {"10", -1, "8", 0}, {"2", 1, "4", 0},   {"56", 1, "56", 0},  {"x", 1, "4", 0},
                      {"20", 1, "24", 0}};
  CPrefsWindow* w = OpenPrefs(Record());
  ASSERT_NE(w, nullptr);
  for (const Row& row : rows) {
    KoraAlertClearLog();
    SetText(w, FOUR_CHAR("OfEd"), row.before);
    const UInt32 before = TickCount();
    {
      StCurResAndSetLFResFile resources;
      w->OnLampOffSpin(row.direction);
    }
    EXPECT_GE(TickCount() - before, 20u) << row.before;
    EXPECT_EQ(Descriptor(w, FOUR_CHAR("OfEd")), row.after) << row.before << " " << row.direction;
    EXPECT_EQ(KoraAlertCount(), row.alerts) << row.before;
    EXPECT_EQ(Value(w, FOUR_CHAR("OfSp")), 0);
  }
  delete w;
}

// The close paths: OK reads the controls, Cancel hands over only a sound chosen meanwhile,
// and a close with nothing changed says nothing.
TEST_F(PrefsWindow, ClosingBroadcastsTheRecordOnlyWhenSomethingIsToBeHandedOver) {
  SPrefsData r = Record();
  r.colorSetting = kColorSettingColorSync;
  r.colorMode = kColorModeColor;
  std::strcpy(reinterpret_cast<char*>(r.target.description), "\005Kept!");
  // Nothing changed: the close box says nothing.
  CPrefsWindow* w = OpenPrefs(r);
  ASSERT_NE(w, nullptr);
  w->AttemptClose();
  Idle();
  EXPECT_TRUE(mCatcher.prefs.empty());
  EXPECT_EQ(LWindow::FindWindowByID(CPageDev::kPrefsLayout), nullptr);
  // A sound chosen, then Cancel: only the sound's bit, and the controls are not read.
  w = OpenPrefs(r);
  SSoundData sound = {1, Spec(mRoot.Path("User/Library"))};
  w->OnApplySoundSelection(sound);
  w->FindPaneByID(FOUR_CHAR("aPTN"))->SetValue(1);
  w->OnClosePrefsWindow(false);
  Idle();
  ASSERT_EQ(mCatcher.prefs.size(), 1u);
  EXPECT_EQ(mCatcher.prefs[0].changeFlags, kPrefsSoundChosen);
  EXPECT_EQ(mCatcher.prefs[0].previewAtStart, r.previewAtStart);
  EXPECT_EQ(mCatcher.prefs[0].sound.play, 1);
  // OK while the profile lists were never filled keeps the record's profiles.
  w = OpenPrefs(r);
  w->FindPaneByID(FOUR_CHAR("aPTN"))->SetValue(1);
  w->OnClosePrefsWindow(true);
  Idle();
  ASSERT_EQ(mCatcher.prefs.size(), 2u);
  EXPECT_EQ(mCatcher.prefs[1].changeFlags, kPrefsConfirmed);
  EXPECT_EQ(mCatcher.prefs[1].previewAtStart, 2);
  EXPECT_EQ(Text(mCatcher.prefs[1].target.description), "Kept!");
}

// The sound dialog: the check box follows the play flag and a chosen file shows even while
// the box is off; OK hands over the working state, Cancel nothing.
TEST_F(PrefsWindow, TheSoundDialogHandsOverItsStateOnOKOnly) {
  InstallSounds();
  const FSSpec chime = Spec(mRoot.Path("System/Library/Sounds/Chime.wav"));
  SSoundData d = {0, chime};
  CSoundSelectionWindow* w = OpenSound(d);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(Value(w, FOUR_CHAR("FinS")), 0);
  EXPECT_FALSE(Enabled(w, FOUR_CHAR("FinB")));
  EXPECT_FALSE(Enabled(w, FOUR_CHAR("FinE")));
  EXPECT_NE(Descriptor(w, FOUR_CHAR("FinE")).find("Chime.wav"), std::string::npos);
  // A file chosen, then Cancel.
  Answer(mRoot.Path("System/Library/Sounds/Bell.aiff"));
  w->OnCheckplayfinishScan(1);
  w->OnPlayMusicAtfinishScan();
  EXPECT_EQ(Text(w->GetWorkingFile().name), "Bell.aiff");
  w->OnCloseSoundWindow(false);
  Idle();
  EXPECT_TRUE(mCatcher.sounds.empty());
  // OK after unchecking: play flag 0, the file kept.
  SSoundData on = {1, chime};
  w = OpenSound(on);
  w->OnCheckplayfinishScan(0);
  w->OnCloseSoundWindow(true);
  Idle();
  ASSERT_EQ(mCatcher.sounds.size(), 1u);
  EXPECT_EQ(mCatcher.sounds[0].play, 0);
  EXPECT_EQ(Text(mCatcher.sounds[0].file.name), "Chime.wav");
}

// The chooser offers the files of the kind chosen in its popup, by Finder type or by an
// extension in any case; folders always.
TEST_F(PrefsWindow, TheSoundChooserOffersTheKindsOfItsPopupChoice) {
  struct Row {
    const char* name;
    OSType type;
    bool folder;
    bool shown[4];  // all media, MIDI, audio, MP3
  };
  const Row rows[] = {
      {"X.WAV", FOUR_CHAR("TEXT"), false, {true, false, true, false}},
      {"Tune", FOUR_CHAR("AIFF"), false, {true, false, true, false}},
      {"song.Mid", 0, false, {true, true, false, false}},
      {"track.mp3", 0, false, {true, false, false, true}},
      {"notes.txt", FOUR_CHAR("TEXT"), false, {false, false, false, false}},
      {"Sounds", 0, true, {true, true, true, true}},
  };
  StCurResAndSetLFResFile resources;
  for (short list = 1; list <= 4; ++list) {
    NavMenuItemSpec item = {};
    GetIndString(item.menuItemName, 16027, list);
    NavCBRec cb = {};
    cb.eventData.eventDataParms.param = &item;
    CSoundSelectionWindow::NavEventProc(kNavCBPopupMenuSelect, &cb, nullptr);
    for (const Row& row : rows) {
      FSSpec spec = {};
      spec.name[0] = UInt8(std::strlen(row.name));
      std::memcpy(spec.name + 1, row.name, spec.name[0]);
      AEDesc desc;
      AECreateDesc(typeFSS, &spec, sizeof spec, &desc);
      NavFileOrFolderInfo info = {};
      info.isFolder = row.folder;
      info.fileAndFolder.fileInfo.finderInfo.fdType = row.type;
      EXPECT_EQ(bool(CSoundSelectionWindow::SoundFilter(&desc, &info, nullptr, kNavFilteringBrowserList)),
                row.shown[list - 1])
          << row.name << " in list " << list;
      // The shortcut lists are not filtered.
      EXPECT_TRUE(CSoundSelectionWindow::SoundFilter(&desc, &info, nullptr, kNavFilteringShortCutVolumes));
      AEDisposeDesc(&desc);
    }
  }
}

// Without a chosen file the chooser opens in the system's sounds folder, else on the
// desktop, unselected, with the popup of the four kinds and no multiple selection.
TEST_F(PrefsWindow, TheSoundChooserOpensInTheSoundsFolderElseOnTheDesktop) {
  CSoundSelectionWindow* w = OpenSound(SSoundData{1, {}});
  ASSERT_NE(w, nullptr);
  const std::string sounds = mRoot.Path("System/Library/Sounds");
  for (const std::string& expected : {sounds, mRoot.Path("User/Desktop")}) {
    if (expected == sounds) InstallSounds();
    else std::filesystem::remove_all(sounds);
    std::filesystem::create_directories(mRoot.Path("User/Desktop"));
    KoraNavClearLog();
    KoraNavSetResponder(nullptr, nullptr);
    StCurResAndSetLFResFile resources;
    w->OnPlayMusicAtfinishScan();
    KoraNavRecord dialog;
    ASSERT_TRUE(KoraNavGet(0, &dialog));
    EXPECT_EQ(dialog.kind, kKoraNavOpen);
    EXPECT_EQ(std::string(dialog.folderShown), expected);
    EXPECT_EQ(std::string(dialog.title), "");
    EXPECT_EQ(dialog.flags & (kNavSelectDefaultLocation | kNavAllowStationery | kNavAllowPreviews | kNavAllowMultipleFiles),
              0u);
    ASSERT_EQ(dialog.popupCount, 4);
    EXPECT_EQ(std::string(dialog.popupItems[2]), "Audio files");
    EXPECT_EQ(w->GetWorkingFile().name[0], 0) << "a cancelled dialog changes nothing";
  }
  delete w;
}

// A path longer than the field is shortened in its middle; one that cannot be formed beeps
// once and leaves the text.
TEST_F(PrefsWindow, TheSoundPathIsShortenedOrBeeps) {
  std::string folder = mRoot.Root().Path();
  for (int level = 0; level < 4; ++level) folder += "/a folder with a rather long name " + std::to_string(level);
  std::filesystem::create_directories(folder);
  KoraWriteSilentSound(folder + "/tune.wav", 0.1);
  CSoundSelectionWindow* w = OpenSound(SSoundData{1, Spec(folder + "/tune.wav")});
  ASSERT_NE(w, nullptr);
  const std::string shown = Descriptor(w, FOUR_CHAR("FinE"));
  EXPECT_LT(shown.size(), folder.size());
  EXPECT_EQ(shown.compare(0, 5, "Kora:"), 0) << shown;
  EXPECT_EQ(shown.substr(shown.size() - 8), "tune.wav") << shown;
  EXPECT_NE(shown.find('\xC9'), std::string::npos) << "an ellipsis in the middle";
  KoraSysBeepReset();
  FSSpec gone = {};
  gone.vRefNum = -1;
  gone.parID = 0x7FFFFF00;
  gone.name[0] = 1;
  gone.name[1] = 'x';
  w->DrowFullPathName(gone);
  EXPECT_EQ(KoraSysBeepCount(), 1);
  EXPECT_EQ(Descriptor(w, FOUR_CHAR("FinE")), shown);
  delete w;
}

// The profile menus: scanner profiles for the source, version 2 RGB display and printer
// profiles for the target; the record's profile is chosen by description and header, else by
// file name, else the first. They are built once, swapped out while ColorSync is not chosen,
// and what OK hands over reaches the capabilities and the scanner.
TEST_F(PrefsWindow, TheProfileMenusOfferWhatColourMatchingCanUse) {
  const std::string profiles = mRoot.Path("Library/ColorSync/Profiles");
  const std::string tool = KORA_ICCMAKE;
  const std::string make[] = {
      "mntr \"Test Monitor\" \"" + profiles + "/Test Monitor.icc\" 0.64 0.33 0.30 0.60 0.15 0.06 0.3127 0.329 2.2",
      "prtr \"Test Printer\" \"" + profiles + "/Test Printer.icc\" srgb",
      "mntr \"Test Version 4\" \"" + profiles + "/Test Version 4.icc\" srgb v4",
      "prtr \"Test CMYK\" \"" + profiles + "/Test CMYK.icc\" cmyk",
      "scnr \"Second Scanner\" \"" + profiles + "/Second Scanner.icc\" srgb",
  };
  for (const std::string& args : make) ASSERT_EQ(std::system(("\"" + tool + "\" " + args).c_str()), 0) << args;
  auto Named = [](const char* file) {
    SCMMProfInfo p = {};
    p.fileName[0] = UInt8(std::strlen(file));
    std::memcpy(p.fileName + 1, file, p.fileName[0]);
    EXPECT_EQ(GetProfileNameAndHeader(&p, 0), noErr) << file;
    return p;
  };
  auto Descriptions = [](const TArray<SCMMProfInfo>& list) {
    std::vector<std::string> out;
    for (ArrayIndexT i = 1; i <= list.GetCount(); ++i) out.push_back(Text(list[i].description));
    std::sort(out.begin(), out.end());
    return out;
  };
  auto IndexOf = [](const TArray<SCMMProfInfo>& list, const std::string& description) {
    for (ArrayIndexT i = 1; i <= list.GetCount(); ++i)
      if (Text(list[i].description) == description) return long(i);
    return 0L;
  };
  SPrefsData r = Record();
  r.colorMode = kColorModeColor;
  r.colorSetting = kColorSettingColorSync;
  r.target = Named("Test Printer.icc");
  // The scanner's file under a description it no longer has.
  r.source = Named("Kora 60 Scanner.icc");
  r.source.description[1] = 'X';
  CPrefsWindow* w = OpenPrefs(r);
  ASSERT_NE(w, nullptr);
  EXPECT_FALSE(w->AreMenusBuilt());
  // Opening the last tab with ColorSync on builds them one idle pass later.
  w->CheckColorSync(4);
  unsigned long p1 = 0;
  ASSERT_TRUE(CMessageSender::GetCurrentSender()->ContainsMessage(CPrefsWindow::kMsgColorSync, &p1, nullptr));
  EXPECT_EQ(p1, 1u);
  EXPECT_FALSE(w->AreMenusBuilt());
  const EventRecord idle = {};
  for (int pass = 0; pass < 50 && !w->AreMenusBuilt(); ++pass) CMessageSender::GetCurrentSender()->SpendTime(idle);
  ASSERT_TRUE(w->AreMenusBuilt());
  EXPECT_EQ(Descriptions(w->GetSourceProfiles()),
            (std::vector<std::string>{"Kora 60 scanner profile", "Second Scanner"}));
  EXPECT_EQ(Descriptions(w->GetTargetProfiles()),
            (std::vector<std::string>{"Test Monitor", "Test Printer", "sRGB display profile"}));
  const long printer = IndexOf(w->GetTargetProfiles(), "Test Printer");
  const long scanner = IndexOf(w->GetSourceProfiles(), "Kora 60 scanner profile");
  EXPECT_EQ(Value(w, FOUR_CHAR("aTar")), printer) << "by description and header";
  EXPECT_EQ(Value(w, FOUR_CHAR("aSou")), scanner) << "by file name";
  auto* target = dynamic_cast<LPopupButton*>(w->FindPaneByID(FOUR_CHAR("aTar")));
  ASSERT_NE(target, nullptr);
  EXPECT_EQ(CountMenuItems(target->GetMacMenuH()), 3);
  // No matching empties both menus; ColorSync again brings the items back as they were.
  const long monitor = IndexOf(w->GetTargetProfiles(), "Test Monitor");
  target->SetValue(monitor);
  {
    StCurResAndSetLFResFile resources;
    w->OnColorSetting(kColorSettingNone, true);
  }
  EXPECT_EQ(target->GetMacMenuH(), LPopupButton::GetEmptyMenuH());
  EXPECT_EQ(Value(w, FOUR_CHAR("aSou")), 0);
  {
    StCurResAndSetLFResFile resources;
    w->OnColorSetting(kColorSettingColorSync, true);
  }
  EXPECT_EQ(CountMenuItems(target->GetMacMenuH()), 3);
  EXPECT_EQ(Value(w, FOUR_CHAR("aTar")), monitor);
  EXPECT_EQ(Value(w, FOUR_CHAR("aSou")), scanner);
  EXPECT_EQ(w->GetTargetProfiles().GetCount(), 3) << "built once";
  // OK hands the chosen profiles over; the page writes them and gives them to the scanner.
  w->OnClosePrefsWindow(true);
  Idle();
  ASSERT_EQ(mCatcher.prefs.size(), 1u);
  const SPrefsData& answer = mCatcher.prefs[0];
  EXPECT_EQ(Text(answer.target.description), "Test Monitor");
  EXPECT_EQ(Text(answer.source.description), "Kora 60 scanner profile");
  EXPECT_TRUE(CLumiformUI::sMainUI->GetPageDev()->OnApplyPreferences(answer));
  const auto* written = reinterpret_cast<const SCMMProfInfo*>(Cap(kCapOutputProfile));
  ASSERT_NE(written, nullptr);
  EXPECT_EQ(Text(written->description), "Test Monitor");
  EXPECT_EQ(Text(reinterpret_cast<const SCMMProfInfo*>(Cap(kCapInputProfile))->description), "Kora 60 scanner profile");
  CScanner* device = CIop::GetIop()->GetScanner();
  ASSERT_NE(device, nullptr);
  ASSERT_NE(device->GetCMProf(kProfileOutput, 0), nullptr);
  EXPECT_EQ(Text(device->GetCMProf(kProfileOutput, 0)->description), "Test Monitor");
}

}  // namespace
