// The correction page, the preferences record, the self-test dialog and the temporary folder,
// in sessions with the user interface shown: scripted clicks and menus, alerts answered, and
// the capabilities checked as the host sees them. Expected values come from the capability
// tables (0x8416 is 3 less the dust level), the simulated scanner's fault codes (a missing
// white strip 177) and the layouts' texts.
#include <sys/stat.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "AppleEvents.h"
#include "CCapMgr.h"
#include "CImageView.h"
#include "CIop.h"
#include "CLumiformUI.h"
#include "CMessageSender.h"
#include "CPageDev.h"
#include "CPrefsWindow.h"
#include "CScanFlow.h"
#include "CScanner.h"
#include "CTestScanDlog.h"
#include "FSSpecItem.h"
#include "LPopupButton.h"
#include "LWindow.h"
#include "Menus.h"
#include "MoreFilesExtras.h"
#include "Navigation.h"
#include "PngFile.h"
#include "PrivateCaps.h"
#include "Resources.h"
#include "TwainSession.h"
#include "UISession.h"
#include "URegistrar.h"
#include "UReanimator.h"
#include "ShowMessage.h"
#include "StCurResAndSetLFResFile.h"
#include "LGWorld.h"
#include "TestRoot.h"
#include "Events.h"

namespace {

// Turns a Pascal string, whose first byte is its length, into a std::string: the bytes 5, O, t, h,
// e, r give "Other".
std::string Text(const unsigned char* p) { return std::string(reinterpret_cast<const char*>(p + 1), p[0]); }

// A file that cannot be opened also reads as an empty string, so a caller that must tell a missing
// file from an empty one needs stat as well.
std::string Read(const std::string& path) {
  std::ifstream in(path);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class Correction : public Session {
 protected:
  // Volumes that a test has added, such as a read-only one, are reset before the session itself is
  // taken down.
  void TearDown() override {
    KoraFilesResetVolumes();
    Session::TearDown();
  }
  // Brings a session up to the shown window. The alert log is cleared last, so the alerts a test
  // counts are those of its own steps and not of the start.
  void Show(const char* product = "Vistrana Kora 60") {
    Start(product);
    ASSERT_EQ(Open(), S);
    ASSERT_EQ(Enable(true), S);
    ASSERT_NE(CLumiformUI::sMainUI, nullptr);
    KoraAlertClearLog();
  }
  // Runs a script against the open session, with Call as the way into the source. The driver stays
  // as the script leaves it, so a test can play several scripts one after another and look at the
  // objects in between.
  bool Play(const std::string& script, const std::string& shots = std::string()) {
    return PlayUIScript([this](TW_UINT32 g, TW_UINT16 d, TW_UINT16 m, TW_MEMREF p) { return Call(g, d, m, p); },
                        script, SUITransfer(), shots);
  }
  CPageDev* Page() { return CLumiformUI::sMainUI->GetPageDev(); }
  // Only looks: a message that is found stays in the queue, unlike with CountQueued.
  static bool Queued(long message) {
    CMessageSender* queue = CMessageSender::GetCurrentSender();
    return queue && queue->ContainsMessage(message, nullptr, nullptr);
  }
  // Counts by removing: each match is taken out until none is left. Tests also call it and drop
  // the result, to empty the queue before the step they measure. Without a current queue the count
  // is 0.
  static int CountQueued(long message) {
    CMessageSender* queue = CMessageSender::GetCurrentSender();
    int n = 0;
    while (queue && queue->ContainsMessage(message, nullptr, nullptr)) {
      queue->RemoveMessage(message, 0);
      ++n;
    }
    return n;
  }
  static std::vector<std::string> Alerts() {
    std::vector<std::string> out;
    KoraAlertRecord r;
    for (long i = 0; i < KoraAlertCount(); ++i)
      if (KoraAlertGet(i, &r)) out.push_back(r.message);
    return out;
  }
  // Whether the host has been asked to close the source, by a callback or in the answer to
  // the events it hands the source.
  bool CloseAsked() {
    // Each pass first looks through the messages sent to the host, then hands the source one
    // zeroed event, which is a null event, and reads the answer. The bound of twenty ends the
    // search when no request comes, so a false result has used up twenty events.
    for (int pass = 0; pass < 20; ++pass) {
      for (long i = 0; i < KoraDSMMessageCount(); ++i)
        if (KoraDSMMessageAt(i) == MSG_CLOSEDSREQ) return true;
      EventRecord event = {};
      TW_EVENT twEvent = {reinterpret_cast<TW_MEMREF>(&event), MSG_NULL};
      Call(DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &twEvent);
      if (twEvent.TWMessage == MSG_CLOSEDSREQ) return true;
    }
    return false;
  }
  // The text "(none)" keeps a missing window or pane apart from a pane whose text is empty.
  static std::string Pane(LWindow* window, PaneIDT id) {
    LPane* pane = window ? window->FindPaneByID(id) : nullptr;
    if (!pane) return "(none)";
    Str255 s;
    pane->GetDescriptor(s);
    return Text(s);
  }
  static bool Enabled(LWindow* window, PaneIDT id) {
    LPane* pane = window ? window->FindPaneByID(id) : nullptr;
    return pane && pane->IsEnabled();
  }
  // The path must exist when this is called. Tests that need the spec of a vanished folder
  // therefore create it, take the spec and remove it afterwards. EXPECT is used because ASSERT
  // cannot stand in a function that returns a value.
  static FSSpec Folder(const std::string& path) {
    FSSpec spec = {};
    EXPECT_EQ(KoraSpecOfPath(path.c_str(), &spec), noErr) << path;
    return spec;
  }
  // The capability's value is the address of a packed item and not of an FSSpec, hence the
  // conversion here and the reverse one in FolderCap.
  static void SetFolderCap(const FSSpec& folder) {
    unsigned char item[kFSSpecItemSize] = {};
    PutFSSpecItem(folder, item);
    CCapMgr::SetCapValue(kCapTempFolder, reinterpret_cast<unsigned long>(item), -1);
  }
  static FSSpec FolderCap() {
    FSSpec spec = {};
    GetFSSpecItem(reinterpret_cast<const unsigned char*>(Cap(kCapTempFolder)), spec);
    return spec;
  }
  // A spec that has no path gives an empty string, so a comparison with a real path fails instead
  // of reading a buffer that was not filled.
  static std::string PathOf(const FSSpec& spec) {
    char path[1024];
    return KoraPathOfSpec(&spec, path, sizeof path) == noErr ? path : "";
  }
  // The host's retouching level as its MSG_GET reports it.
  static TW_UINT32 Retouching() {
    HostCap cap(0x8416);
    if (cap.Send(MSG_GET) != S || cap.Size() < 16) return 0xFFFF;
    // The answer is an enumeration with aligned fields: the current index lies at offset 8 and the
    // 16-bit items begin at 16. Index 1 therefore reads the item at 18. A failed or short answer
    // gives 0xFFFF, which no test expects.
    const TW_UINT32 current = cap.At<TW_UINT32>(8);
    return cap.At<TW_UINT16>(16 + 2 * current);
  }
  static const char* kToCorrection;
};
// The opening steps that bring up the correction page. Only the first script of a test needs them,
// because the page stays up for the scripts that follow.
const char* Correction::kToCorrection = "click 128 Mode\ntab 128 0x7D0 2\n";

// Each control lands in its capability; descreen over unsharp mask warns once, and only once
// the window shows.
TEST_F(Correction, ControlsLandInTheirCapabilities) {
  Show();
  std::string s = kToCorrection;
  // Unsharp mask is on by default.
  s += "preview\nexpect 0x8418 1\n";
  // The answer to an alert is scripted before the click that raises it. Answer 1 lets descreen
  // come on.
  s += "alert 1\nclick 128 aFDe\nexpect 0x8417 1\n";
  s += "click 128 aFDe\nexpect 0x8417 0\n";
  s += "click 128 aFUn\nexpect 0x8418 0\n";
  // Menu rows count from 1 and the dust levels from 0, so row 2 stores 1 and the host reads 3 - 1
  // = 2.
  s += "menu 128 aReD 2\nexpect 0x8012 1\n";
  ASSERT_TRUE(Play(s));
  EXPECT_EQ(Retouching(), 2u) << "3 less the dust level";
  // Each item of the dust menu by its text: the host's level 3 is the strongest, 0 off.
  const struct {
    const char* item;
    unsigned value, host;
  } dust[] = {{"High", 0, 3}, {"Medium", 1, 2}, {"Low", 2, 1}, {"Off", 3, 0}};
  for (const auto& d : dust) {
    ASSERT_TRUE(Play(std::string("menu 128 aReD ") + d.item + "\nexpect 0x8012 " + std::to_string(d.value) + "\n"));
    EXPECT_EQ(Retouching(), d.host) << d.item;
  }
  s.clear();
  // These two menus run against their values, unlike the dust menu: row 1 stores 3 and row 3
  // stores 1.
  s += "menu 128 aFaC 1\nexpect 0x841D 3\n";
  s += "menu 128 aGrC 3\nexpect 0x841E 1\n";
  // Unsharp mask was turned off further up, so descreen meets no conflict here and the log still
  // holds one alert at the end.
  s += "click 128 aFDe\nexpect 0x8417 1\n";
  // The button opens the preferences window, a driver window; it stays open as the driver
  // closes.
  s += "click 128 Pref\n";
  ASSERT_TRUE(Play(s));
  LWindow* prefs = LWindow::FindWindowByID(CPageDev::kPrefsLayout);
  ASSERT_NE(dynamic_cast<CPrefsWindow*>(prefs), nullptr);
  EXPECT_EQ(GetWindowKind(prefs->GetMacWindow()), 19999);
  const std::vector<std::string> alerts = Alerts();
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0], "Descreening and unsharp masking cannot be used together.");
}

// On paper descreen and dust removal exclude each other: once descreen is on, the dust menu
// shows its off row, and the host and the scan read off too; turning descreen off again leaves
// the three agreeing.
TEST_F(Correction, DescreenTurnsDustRemovalOffForThePageTheHostAndTheScan) {
  Show();
  std::string s = kToCorrection;
  s += "menu 128 aReD High\nexpect 0x8012 0\n";
  // Unsharp mask is on by default, so this click raises the alert. The dust level goes from 0, the
  // strongest, to 3, which is off.
  s += "alert 1\nclick 128 aFDe\nexpect 0x8417 1\nexpect 0x8012 3\n";
  ASSERT_TRUE(Play(s));
  LPane* dust = CLumiformUI::sMainUI->FindPaneByID(FOUR_CHAR("aReD"));
  ASSERT_NE(dust, nullptr);
  EXPECT_EQ(dust->GetValue(), 4) << "the off row";
  EXPECT_EQ(Retouching(), 0u) << "3 less the dust level";
  // The flow has to be switched to the scan before the parameters are read, so that the record
  // checked is the one for the final scan.
  ASSERT_TRUE(CScanFlow::GetScanFlow()->Change({kFlowScan, 0, FlowMaskOfColorMode(Cap(kCapColorMode))}));
  SScanParam scan = {};
  ASSERT_EQ(CIop::GetIop()->GetScanParam(&scan), 0);
  EXPECT_EQ(scan.removeDust, 3u);
  // Turning descreen off does not bring back the High chosen earlier: the level stays 3 until the
  // user picks another row.
  ASSERT_TRUE(Play("click 128 aFDe\nexpect 0x8417 0\nexpect 0x8012 3\n"));
  EXPECT_EQ(dust->GetValue(), 4);
  EXPECT_TRUE(dust->IsEnabled()) << "dust removal can be chosen again";
}

TEST_F(Correction, StartingWithBothFiltersOnShowsAndPostsNothing) {
  Start();
  ASSERT_EQ(Open(), S);
  // Both are set between opening and enabling, so the window is built with the conflict already
  // there and no click has caused it.
  CCapMgr::SetCapValue(kCapDescreen, 1, -1);
  CCapMgr::SetCapValue(kCapUnsharpMask, 1, -1);
  KoraAlertClearLog();
  ASSERT_EQ(Enable(true), S);
  EXPECT_TRUE(Alerts().empty());
  EXPECT_FALSE(Queued(1103));
  EXPECT_EQ(Cap(kCapUnsharpMask), 1u);
}

TEST_F(Correction, CalibrateEveryScanIsOfferedOnlyByAModelWithProperty1) {
  Show();
  ASSERT_TRUE(Play(std::string(kToCorrection)));
  EXPECT_FALSE(Enabled(CLumiformUI::sMainUI, FOUR_CHAR("CaES")));
  FSRef ref;
  ResFileRefNum types = -1;
  ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(KORA_UI_DEVICE_TYPES_RSRC), &ref, nullptr), noErr);
  // The resource file opened last is searched first, so its device types are found ahead of those
  // already open, and the model then has the property. The controls are brought up to date by the
  // call that follows.
  ASSERT_EQ(FSOpenResourceFile(&ref, 0, nullptr, fsRdPerm, &types), noErr);
  CLumiformUI::sMainUI->UpdateControls();
  EXPECT_TRUE(Enabled(CLumiformUI::sMainUI, FOUR_CHAR("CaES")));
  // The outcome is kept and checked after the file is closed, so the replaced device types are
  // gone whether or not the script succeeds.
  const bool played = Play("click 128 CaES\nexpect 0x801B 1\n");
  CloseResFile(types);
  EXPECT_TRUE(played);
}

// A position that is no row of its table is never looked up: the menu shows the off row and
// the capability keeps its value.
TEST_F(Correction, APositionOutsideItsTableShowsOffAndLeavesTheCapability) {
  Show();
  CCapMgr::SetCapValue(kCapRemoveDust, 1, -1);
  CCapMgr::SetCapValue(kCapVexaG, 2, -1);
  // Both starting values differ from off, so a write made for the bad position would show. One
  // position lies beyond the end of its table, the other before its start.
  Page()->OnRemoveDust(9);
  EXPECT_EQ(Cap(kCapRemoveDust), 1u);
  EXPECT_EQ(CLumiformUI::sMainUI->FindPaneByID(FOUR_CHAR("aReD"))->GetValue(), 4);
  Page()->OnVexaG(-1);
  EXPECT_EQ(Cap(kCapVexaG), 2u);
  EXPECT_EQ(CLumiformUI::sMainUI->FindPaneByID(FOUR_CHAR("aGrC"))->GetValue(), 4);
}

// Unsharp mask: nothing posted without a preview; one 1103 with one, the image changed; force
// posts even when no image changed. The same colour-restoration level again changes no image
// but switches automatic tone off.
TEST_F(Correction, FilterChangesReprocessOnlyWhatChanged) {
  Show();
  ASSERT_TRUE(Play(std::string(kToCorrection)));
  Page()->OnFilterUnSharp(1, false, false);
  EXPECT_EQ(CountQueued(1103), 0);
  Page()->OnFilterUnSharp(0, false, false);
  ASSERT_TRUE(Play("preview\n"));
  CImage* image = CLumiformUI::sMainUI->GetImage(false);
  ASSERT_NE(image, nullptr);
  // Drops whatever the preview itself has posted, so that the counts below belong to the calls
  // made here.
  CountQueued(1103);
  // The opposite of the image's present state, so the first call is a real change and the second,
  // with the same value, is not.
  const long other = image->GetUnsharp() ? 0 : 1;
  Page()->OnFilterUnSharp(other, false, false);
  EXPECT_EQ(image->GetUnsharp(), other == 1);
  EXPECT_EQ(CountQueued(1103), 1);
  Page()->OnFilterUnSharp(other, false, false);
  EXPECT_EQ(CountQueued(1103), 0);
  // The third argument is the force flag: the value is the same as before, yet one message is
  // expected.
  Page()->OnFilterUnSharp(other, false, true);
  EXPECT_EQ(CountQueued(1103), 1);

  if (CLumiformUI::sMainUI->IsAvailableVexaC()) {
    // The first call brings the image to the level of row 3, whatever it was before. Automatic
    // tone is then switched on by hand, so that the repeated call can be seen to switch it off
    // although the level stays.
    Page()->OnVexaC(3);  // row 3: low
    CountQueued(1000);
    const EVexaC level = image->GetVEXAC();
    CCapMgr::SetCapValue(kCapStadProcessing, 1, -1);
    Page()->OnVexaC(3);
    EXPECT_EQ(image->GetVEXAC(), level);
    EXPECT_EQ(CountQueued(1000), 0);
    EXPECT_EQ(Cap(kCapStadProcessing), 0u);
  } else {
    ADD_FAILURE() << "colour restoration not offered for the preview";
  }
}

// The unsharp mask runs over the preview: the chart's edges change, flat areas hardly.
TEST_F(Correction, UnsharpMaskChangesTheEdgesOfThePreview) {
  Show();
  ASSERT_TRUE(Play(std::string(kToCorrection) + "preview\n"));
  CImage* image = CLumiformUI::sMainUI->GetImage(false);
  ASSERT_NE(image, nullptr);
  LGWorld* before = image->GetImage();
  ASSERT_NE(before, nullptr);
  const PixMapHandle pm = GetGWorldPixMap(before->GetMacGWorld());
  const size_t bytes = size_t(GetPixRowBytes(pm)) * size_t(image->GetHeight());
  // A copy of the pixels, padding at the row ends included, because the image is processed again
  // before the two are compared.
  const std::vector<uint8_t> plain(reinterpret_cast<uint8_t*>(GetPixBaseAddr(pm)),
                                   reinterpret_cast<uint8_t*>(GetPixBaseAddr(pm)) + bytes);
  // Both branches end in the opposite of the image's first state. A sharpened preview loses the
  // mask with one click. An unsharpened one needs two, the first turning the capability off and
  // the second turning it on again.
  ASSERT_TRUE(Play(std::string(image->GetUnsharp() ? "click 128 aFUn\nexpect 0x8418 0\n" : "click 128 aFUn\nexpect 0x8418 0\nclick 128 aFUn\nexpect 0x8418 1\n") + "wait 20\n"));
  LGWorld* after = image->GetImage();
  ASSERT_NE(after, nullptr);
  const PixMapHandle pm2 = GetGWorldPixMap(after->GetMacGWorld());
  const uint8_t* sharp = reinterpret_cast<uint8_t*>(GetPixBaseAddr(pm2));
  size_t differ = 0;
  // Compares byte for byte over the size of the first image, which relies on both having the same
  // row bytes and height. More than half a percent of the bytes must differ, and at least one must
  // be equal.
  for (size_t i = 0; i < bytes; ++i) differ += plain[i] != sharp[i];
  EXPECT_GT(differ, bytes / 200) << "the filter ran over the edges";
  EXPECT_LT(differ, bytes) << "and not over everything";
}

TEST_F(Correction, CalibrationAsksWithAPreviewAndClosesTheDriverWhenItFails) {
  Show();
  ASSERT_TRUE(Play(std::string(kToCorrection) + "preview\n"));
  ASSERT_NE(CLumiformUI::sMainUI->GetImage(false), nullptr);
  // The preview was a scan too. With the log cleared, the scans found below can only come from the
  // calibration.
  KoraSim::ClearLog();
  // Answer 2 declines: the preview stays and nothing is scanned. Answer 1 below goes ahead, and
  // the preview is gone afterwards.
  ASSERT_TRUE(Play("alert 2\nclick 128 Calb\n"));
  EXPECT_NE(CLumiformUI::sMainUI->GetImage(false), nullptr);
  EXPECT_TRUE(KoraSim::Scans().empty()) << "no calibration scan";
  ASSERT_TRUE(Play("alert 1\nclick 128 Calb\n"));
  EXPECT_EQ(CLumiformUI::sMainUI->GetImage(false), nullptr);
  EXPECT_FALSE(KoraSim::Scans().empty());
  EXPECT_FALSE(CloseAsked());

  KoraSim::SetStrip(KoraSim::Strip::Missing);
  KoraAlertClearLog();
  // No answer is scripted, for the preview went with the last calibration and there is nothing
  // left to ask about. The last alert is the failure itself.
  Play("click 128 Calb\n");
  ASSERT_FALSE(Alerts().empty());
  EXPECT_NE(Alerts().back().find("177"), std::string::npos) << Alerts().back();
  EXPECT_TRUE(CloseAsked());
}

// The record carries every field from its capability; a folder that went away is reset to
// the default first.
TEST_F(Correction, TheRecordIsFilledFromTheCapabilities) {
  Show();
  const struct {
    UInt32 id;
    unsigned long value;
  } caps[] = {{kCapColorDocument, 1}, {kCapPreviewType, 2}, {0x8010, 1}, {kCapAutoQuit, 1},
              {kCapPreviewCropType, 1}, {0x801E, 1}, {kCapSoundAtEnd, 1}, {kCapColorSetting, 2},
              {kCapMonitorMatching, 1}, {kCapSilentMode, 1}};
  for (const auto& c : caps) CCapMgr::SetCapValue(c.id, c.value, -1);
  const std::string gone = mRoot.Path("Gone");
  ASSERT_EQ(mkdir(gone.c_str(), 0755), 0);
  // The spec is taken while the folder exists. Once the folder is removed, the capability names a
  // place that is no longer there.
  SetFolderCap(Folder(gone));
  rmdir(gone.c_str());
  SPrefsData r;
  // A field that GetPrefsData left alone would keep this pattern and fail its check, those
  // expected to be 0 included.
  std::memset(&r, 0xA5, sizeof r);
  Page()->GetPrefsData(r);
  EXPECT_EQ(r.colorMode, ColorMode());
  EXPECT_EQ(r.colorDocument, 1);
  EXPECT_EQ(r.previewAtStart, 2);
  EXPECT_EQ(r.autoTone, 1);
  EXPECT_EQ(r.autoQuit, 1);
  EXPECT_EQ(r.cropChoice, 1);
  EXPECT_EQ(r.whiteFrame, 1);
  EXPECT_EQ(r.lampOffMinutes, 0);
  EXPECT_EQ(r.changeFlags, 0u);
  EXPECT_EQ(r.sound.play, 1);
  EXPECT_EQ(r.colorSetting, kColorSettingNone);
  EXPECT_EQ(r.monitor, 1);
  EXPECT_EQ(r.silent, 1);
  EXPECT_EQ(r.highBitAllowed, 1) << "the shipped model has property 4";
  EXPECT_EQ(r.lampOffInUse, 0);
  EXPECT_EQ(PathOf(r.tempFolder), mRoot.Path("User/Library/Preferences/Kora 60"));
  // The capability itself has been corrected, not just the copy in the record.
  EXPECT_EQ(PathOf(FolderCap()), PathOf(r.tempFolder));
}

// OK writes each field back; Cancel with a sound chosen writes the sound only.
TEST_F(Correction, ApplyingTheRecordWritesItsCapabilities) {
  Show();
  SPrefsData r;
  Page()->GetPrefsData(r);
  const std::string chosen = mRoot.Path("Scratch");
  ASSERT_EQ(mkdir(chosen.c_str(), 0755), 0);
  // The record of a Cancel: the confirmed flag is missing and only the sound flag is set. The
  // preview type and the folder are changed as well, to show that they are ignored.
  SPrefsData cancel = r;
  cancel.previewAtStart = 2;
  cancel.changeFlags = kPrefsSoundChosen;
  cancel.sound.play = 1;
  // A folder's spec serves as the sound file here, because the test only compares the path that is
  // stored.
  cancel.sound.file = Folder(chosen);
  cancel.tempFolder = Folder(chosen);
  const unsigned long previewType = Cap(kCapPreviewType);
  Page()->OnApplyPreferences(cancel);
  EXPECT_EQ(Cap(kCapSoundAtEnd), 1u);
  FSSpec sound;
  GetFSSpecItem(reinterpret_cast<const unsigned char*>(Cap(kCapSoundFile)), sound);
  EXPECT_EQ(PathOf(sound), chosen);
  EXPECT_EQ(Cap(kCapPreviewType), previewType) << "nothing else after Cancel";
  EXPECT_NE(PathOf(FolderCap()), chosen);

  // Starts again from the record as first read, so nothing of the cancelled one is carried over.
  // With the confirmed flag every changed field must arrive.
  SPrefsData ok = r;
  ok.changeFlags = kPrefsConfirmed;
  ok.colorDocument = 1;
  ok.previewAtStart = 2;
  ok.silent = 1;
  ok.autoQuit = 1;
  ok.cropChoice = 2;
  ok.whiteFrame = 1;
  ok.tempFolder = Folder(chosen);
  Page()->OnApplyPreferences(ok);
  ASSERT_TRUE(Play("expect 0x800E 1\nexpect 0x800F 2\nexpect 0x8033 1\nexpect 0x8011 1\nexpect 0x8032 2\n"
                   "expect 0x801E 1\n"));
  EXPECT_EQ(PathOf(FolderCap()), chosen);
}

TEST_F(Correction, ColourSettingOneInAGreyModeWritesNoProfile) {
  Show();
  // The mode is set before the record is read, since the record carries the colour mode and the
  // branch for grey depends on it.
  CCapMgr::SetCapValue(kCapColorMode, kColorModeGray, -1);
  SPrefsData r;
  Page()->GetPrefsData(r);
  ASSERT_TRUE(IsGrayMode(r.colorMode));
  const unsigned long monitor = Cap(kCapMonitorMatching);
  r.changeFlags = kPrefsConfirmed;
  r.colorSetting = kColorSettingColorSync;
  // The monitor switch is turned round and the target gets another name, so a write of either
  // would be seen in the checks below.
  r.monitor = monitor ? 0 : 1;
  std::memset(r.target.description, 0, sizeof r.target.description);
  r.target.description[0] = 5;
  std::memcpy(r.target.description + 1, "Other", 5);
  // The capability's value is the address of the profile, so the contents are copied here. Keeping
  // the pointer would compare the profile with itself.
  const SCMMProfInfo before = *reinterpret_cast<const SCMMProfInfo*>(Cap(kCapOutputProfile));
  EXPECT_TRUE(Page()->OnApplyPreferences(r)) << "the colour setting changed";
  EXPECT_EQ(Cap(kCapMonitorMatching), monitor);
  EXPECT_EQ(std::memcmp(&before, reinterpret_cast<const SCMMProfInfo*>(Cap(kCapOutputProfile)), sizeof before), 0);
  EXPECT_EQ(Cap(kCapColorSetting), 1u);
  EXPECT_EQ(Cap(kCapGrayColorSetting), 1u);
}

TEST_F(Correction, ColourSettingOneInAColourModeHandsTheProfilesToTheScanner) {
  Show();
  CCapMgr::SetCapValue(kCapColorMode, kColorModeColor, -1);
  SPrefsData r;
  Page()->GetPrefsData(r);
  r.changeFlags = kPrefsConfirmed;
  r.colorSetting = kColorSettingColorSync;
  r.monitor = 0;
  std::memset(r.target.description, 0, sizeof r.target.description);
  r.target.description[0] = 5;
  std::memcpy(r.target.description + 1, "Other", 5);
  EXPECT_TRUE(Page()->OnApplyPreferences(r));
  EXPECT_EQ(Cap(kCapColorSetting), 1u);
  const SCMMProfInfo* stored = reinterpret_cast<const SCMMProfInfo*>(Cap(kCapOutputProfile));
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(Text(stored->description), "Other");
  // The profile has to arrive in two places under the same name: in the capability and, below, in
  // the scanner object.
  const SCMMProfInfo* handed = CLumiformUI::sMainUI->GetScanner()->GetCMProf(kProfileOutput, false);
  ASSERT_NE(handed, nullptr);
  EXPECT_EQ(Text(handed->description), "Other");
  // The same record is applied again. As the setting and the profile already match it, the result
  // is false, which tells the caller that no colour setting changed.
  EXPECT_FALSE(Page()->OnApplyPreferences(r)) << "nothing changed the second time";
}

// The 16-bit output preference rebuilds the advanced page's colour menu: five rows with
// 48-bit colour on the contact sensor's menu 16022, four on 16024 without it, where a chosen
// 48-bit mode falls back to 24-bit colour.
TEST_F(Correction, TheSixteenBitPreferenceRebuildsTheColourMenu) {
  Show();
  ASSERT_TRUE(Play("click 128 Mode\n"));
  // Gives the menu's ID, its number of rows and the chosen row. If the popup or its menu is
  // missing the list is empty, so the comparison fails without following a null pointer.
  auto menu = [] {
    auto* popup = dynamic_cast<LPopupButton*>(CLumiformUI::sMainUI->FindPaneByID(FOUR_CHAR("aCMd")));
    MenuRef m = popup ? popup->GetMacMenuH() : nullptr;
    return m ? std::vector<long>{GetMenuID(m), long(CountMenuItems(m)), popup->GetValue()} : std::vector<long>{};
  };
  SPrefsData r;
  Page()->GetPrefsData(r);
  r.changeFlags = kPrefsConfirmed;
  r.highBit = 1;
  // As the preferences window's broadcast comes, with the driver's menus at hand.
  auto apply = [&] {
    StCurResAndSetLFResFile driver;
    Page()->OnApplyPreferences(r);
  };
  apply();
  EXPECT_EQ(Cap(0x8025), 1u);
  // The fifth row exists only while the preference is on, and it stores 5 as the colour mode. That
  // is the choice that loses its row when the preference goes off.
  ASSERT_TRUE(Play("menu 128 aCMd 5\n"));
  EXPECT_EQ(Cap(0x8001), 5u);
  EXPECT_EQ(menu(), (std::vector<long>{16022, 5, 5}));

  r.highBit = 0;
  apply();
  EXPECT_EQ(Cap(0x8025), 0u);
  EXPECT_EQ(menu(), (std::vector<long>{16024, 4, 3})) << "24-bit colour, the third row";
  EXPECT_EQ(Cap(0x8001), 3u);

  // Turned on again, the 24-bit mode stays.
  r.highBit = 1;
  apply();
  EXPECT_EQ(menu(), (std::vector<long>{16022, 5, 3}));
  EXPECT_EQ(Cap(0x8001), 3u);
}

// The advanced page offers automatic tone on a colour preview, so the preview marked allowed
// has the tone run at once, which takes the mark off again.
TEST_F(Correction, TurningAutomaticToneOnMarksThePreviewAllowed) {
  Show();
  ASSERT_TRUE(Play(std::string(kToCorrection) + "preview\n"));
  CImage* image = CLumiformUI::sMainUI->GetImage(false);
  ASSERT_NE(image, nullptr);
  CCapMgr::SetCapValue(0x8010, 0, -1);
  CCapMgr::SetCapValue(kCapStadProcessing, 0, -1);
  // The preference, the processing switch and the image's mark all start at 0. The mark is 0 again
  // at the end, so it is the processing switch that proves the tone ran in between.
  image->SetStadAvailable(0);
  SPrefsData r;
  Page()->GetPrefsData(r);
  r.changeFlags = kPrefsConfirmed;
  r.autoTone = 1;
  Page()->OnApplyPreferences(r);
  EXPECT_EQ(Cap(0x8010), 1u);
  EXPECT_EQ(Cap(kCapStadProcessing), 1u) << "the automatic tone ran";
  EXPECT_FALSE(image->IsStadAvailable());
}

// ---- the self test

TEST_F(Correction, APassingSelfTestKeepsStartAndTheDriverOpen) {
  Show();
  CTestScanDlog* dialog = CTestScanDlog::OpenTestScanDlog(nullptr);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(GetWindowKind(dialog->GetMacWindow()), 19999);
  EXPECT_EQ(Pane(dialog, FOUR_CHAR("TsTl")), "Test of the Vistrana Kora 60");
  const std::string shots = mRoot.Path("shots");
  // The picture is saved under the shot's name and the window's ID, which is why passed-205.png is
  // read below.
  ASSERT_TRUE(Play("click 205 Star\nshot passed\n", shots));
  EXPECT_EQ(Pane(dialog, FOUR_CHAR("dMes")), "The scanner works correctly.");
  KoraPngPixels image;
  ASSERT_TRUE(KoraReadPng(shots + "/passed-205.png", 1, &image));
  EXPECT_EQ(image.width, 400u);
  EXPECT_EQ(image.height, 140u);
  EXPECT_TRUE(Enabled(dialog, FOUR_CHAR("Star")));
  // A passed test leaves Start usable: it is run once more before the dialog is closed, and the
  // driver must still not ask to be closed.
  ASSERT_TRUE(Play("click 205 Star\nclick 205 Clos\nwait 10\n"));
  EXPECT_EQ(LWindow::FindWindowByID(CTestScanDlog::kLayoutID), nullptr);
  EXPECT_TRUE(Alerts().empty());
  EXPECT_FALSE(CloseAsked());
}

TEST_F(Correction, AFailingSelfTestShowsTheDevicesTextAndClosesTheDriver) {
  Show();
  CTestScanDlog* dialog = CTestScanDlog::OpenTestScanDlog(nullptr);
  ASSERT_NE(dialog, nullptr);
  // Makes the simulated scanner's memory faulty before Start is clicked, so the test runs and
  // fails on the device's own report.
  KoraSim::StickMemoryBits(true, 600, 0x10);
  ASSERT_TRUE(Play("click 205 Star\n"));
  Str255 expected;
  // The expected wording is fetched by its number and not written out here. The check for alerts
  // further down covers this call as well, so it must give the text without showing a box.
  ShowMessage(175, expected, true);
  EXPECT_EQ(Pane(dialog, FOUR_CHAR("dMes")), Text(expected));
  // Rules out that the two texts agree merely because both are empty.
  EXPECT_FALSE(Text(expected).empty());
  EXPECT_TRUE(Alerts().empty()) << "text only";
  EXPECT_FALSE(Enabled(dialog, FOUR_CHAR("Star")));
  // The failure alone does not close the driver; the request comes only when the dialog is closed.
  EXPECT_FALSE(CloseAsked());
  // The request comes back with the pass that took the click.
  Play("click 205 Clos\n");
  EXPECT_TRUE(CloseAsked());
}

// Command-W, which the dialog's close-key attachment turns into the close command, closes it
// as its Close button does: after a failed test the driver with it.
TEST_F(Correction, CommandWClosesTheSelfTestDialogAsItsCloseButtonDoes) {
  Show();
  ASSERT_NE(CTestScanDlog::OpenTestScanDlog(nullptr), nullptr);
  // No test has run in this first dialog, so closing it must leave the driver open. The second
  // dialog, after a failed test, shows the other outcome.
  ASSERT_TRUE(Play("key cmd-w\nwait 10\n"));
  EXPECT_EQ(LWindow::FindWindowByID(CTestScanDlog::kLayoutID), nullptr);
  EXPECT_FALSE(CloseAsked());

  ASSERT_NE(CTestScanDlog::OpenTestScanDlog(nullptr), nullptr);
  KoraSim::StickMemoryBits(true, 600, 0x10);
  ASSERT_TRUE(Play("click 205 Star\nkey cmd-w\n"));
  EXPECT_TRUE(CloseAsked());
  EXPECT_EQ(LWindow::FindWindowByID(CTestScanDlog::kLayoutID), nullptr);
}

TEST_F(Correction, ClicksMadeDuringTheTestAreDropped) {
  Show();
  CTestScanDlog* dialog = CTestScanDlog::OpenTestScanDlog(nullptr);
  ASSERT_NE(dialog, nullptr);
  EventRecord down = {};
  // The click is queued before the test starts, and the test is called directly and not by a
  // script, so it is the test's own code that has to empty the queue. EventAvail then looks
  // without taking anything out.
  PostEvent(mouseDown, 0);
  dialog->DoTestScanStart();
  EXPECT_FALSE(EventAvail(mDownMask, &down));
  delete dialog;
}

TEST_F(Correction, TheCaptionNamesTheSecondProductAndKeepsOtherPercents) {
  MirrorSecondModelFiles();
  Show("Vistrana Kora 60 II");
  CTestScanDlog* dialog = CTestScanDlog::OpenTestScanDlog(nullptr);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(Pane(dialog, FOUR_CHAR("TsTl")), "Test of the Vistrana Kora 60 II");
  // Only %s stands for the product. The other letters after a percent sign, and the single percent
  // sign at the very end with nothing after it, must come through as they are.
  dialog->FindPaneByID(FOUR_CHAR("TsTl"))->SetDescriptor(KoraPString("%n%x %s %d%"));
  dialog->SetUpTestScanDlg();
  EXPECT_EQ(Pane(dialog, FOUR_CHAR("TsTl")), "%n%x Vistrana Kora 60 II %d%");
  delete dialog;
}

// ---- the temporary folder

TEST_F(Correction, TheWriteTestDeletesOnlyWhatItMade) {
  Show();
  const std::string writable = mRoot.Path("Writable"), locked = mRoot.Path("Locked"),
                    taken = mRoot.Path("Taken"), missing = mRoot.Path("Missing");
  for (const std::string& p : {writable, locked, taken}) ASSERT_EQ(mkdir(p.c_str(), 0755), 0);
  // The probe's usual name is already taken by a file with contents. The check has to use another
  // name, leave this file as it is and remove its own, which the checks on ~LFCheck1.tmp and the
  // contents confirm.
  std::ofstream(taken + "/~LFCheck.tmp") << "the user's";
  std::ofstream(locked + "/kept") << "kept";
  KoraVolumeInfo readOnly = {};
  readOnly.readOnly = true;
  KoraFilesAddVolume(locked.c_str(), &readOnly);
  FSSpec gone = {};
  ASSERT_EQ(mkdir(missing.c_str(), 0755), 0);
  gone = Folder(missing);
  rmdir(missing.c_str());
  const struct {
    const char* what;
    FSSpec folder;
    short result;
  } cases[] = {{"writable", Folder(writable), noErr},
               {"read-only", Folder(locked), vLckdErr},
               {"holds the probe's name", Folder(taken), noErr},
               {"missing", gone, fnfErr}};
  for (const auto& c : cases) EXPECT_EQ(CPrefsWindow::CheckFolderAccess(c.folder), c.result) << c.what;
  EXPECT_EQ(Read(writable + "/~LFCheck.tmp"), "");
  struct stat st;
  // The empty text read above would also come from an empty file left behind; stat shows that the
  // file is really gone.
  EXPECT_NE(stat((writable + "/~LFCheck.tmp").c_str(), &st), 0);
  EXPECT_NE(stat((taken + "/~LFCheck1.tmp").c_str(), &st), 0);
  EXPECT_EQ(Read(taken + "/~LFCheck.tmp"), "the user's");
  EXPECT_EQ(Read(locked + "/kept"), "kept");

  SetFolderCap(gone);
  // The call reports the missing folder as an error, and yet the capability afterwards names the
  // default folder, so a later call has a usable place.
  EXPECT_NE(CIop::GetIop()->GetFolderMdata(nullptr, nullptr), noErr);
  EXPECT_EQ(PathOf(FolderCap()), mRoot.Path("User/Library/Preferences/Kora 60"));
}

// Adds a preferences window, built from a test layout, to the shown session. The window is driven
// without the page: ShowFolder fills it, scripts click its button and GetChosenFolder tells what
// it has taken.
class FolderChoice : public Correction {
 protected:
  void SetUp() override {
    Correction::SetUp();
    Show();
    FSRef ref;
    ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(KORA_PREFS_TEST_RSRC), &ref, nullptr), noErr);
    ASSERT_EQ(FSOpenResourceFile(&ref, 0, nullptr, fsRdPerm, &mLayouts), noErr);
    // The window's class must be registered before CreateWindow, which builds the object from the
    // class ID in the layout. The layout file has to be open by then too.
    URegistrar::RegisterClass(CPrefsWindow::class_ID, CPrefsWindow::Create);
    mWindow = dynamic_cast<CPrefsWindow*>(LWindow::CreateWindow(1400, nullptr));
    ASSERT_NE(mWindow, nullptr);
    // Makes the window a listener of its own controls; without this link a click on the folder
    // button would not reach it.
    UReanimator::LinkListenerToControls(mWindow, mWindow, 1400);
    mWindow->Show();
  }
  // Undoes the set-up in reverse: the window goes before the file that holds its layout, and both
  // before the session. If the set-up stopped early, the null pointer and the -1 make these steps
  // do nothing.
  void TearDown() override {
    delete mWindow;
    if (mLayouts != -1) CloseResFile(mLayouts);
    Correction::TearDown();
  }
  // The other fields of the record stay zero, as these tests look at the folder only.
  void ShowFolder(const FSSpec& folder) {
    SPrefsData r = {};
    r.tempFolder = folder;
    mWindow->Setup(r);
  }
  std::string Caption() { return Pane(mWindow, CPrefsWindow::kFolderCaption); }

  ResFileRefNum mLayouts = -1;
  CPrefsWindow* mWindow = nullptr;
};

TEST_F(FolderChoice, AWritableFolderIsTakenAndAnUnwritableOneRefused) {
  const std::string first = mRoot.Path("First"), second = mRoot.Path("Second"), locked = mRoot.Path("Locked");
  for (const std::string& p : {first, second, locked}) ASSERT_EQ(mkdir(p.c_str(), 0755), 0);
  KoraVolumeInfo readOnly = {};
  readOnly.readOnly = true;
  KoraFilesAddVolume(locked.c_str(), &readOnly);
  ShowFolder(Folder(first));
  EXPECT_EQ(PathOf(mWindow->GetChosenFolder()), first);
  // The chooser's answer is scripted ahead of the click, because the click opens the chooser and
  // waits for it.
  ASSERT_TRUE(Play("nav-folder " + second + "\nclick 1400 TmpB\n"));
  EXPECT_EQ(PathOf(mWindow->GetChosenFolder()), second);
  KoraNavRecord shown;
  ASSERT_TRUE(KoraNavGet(KoraNavCount() - 1, &shown));
  EXPECT_TRUE(shown.hasDefaultLocation);
  // The chooser must open at the folder shown before the click, and not at the one picked in it.
  EXPECT_EQ(std::string(shown.defaultLocation), first);
  EXPECT_EQ(shown.title[0], 0);
  KoraAlertClearLog();
  ASSERT_TRUE(Play("alert 1\nnav-folder " + locked + "\nclick 1400 TmpB\n"));
  EXPECT_EQ(PathOf(mWindow->GetChosenFolder()), second);
  ASSERT_EQ(Alerts().size(), 1u);
  // -46 is vLckdErr, the error of a locked volume. The folder accepted before stays chosen.
  EXPECT_NE(Alerts()[0].find("-46"), std::string::npos) << Alerts()[0];
}

TEST_F(FolderChoice, ALongPathIsShortenedInTheMiddle) {
  std::string deep = mRoot.Path("a-folder-with-a-rather-long-name");
  ASSERT_EQ(mkdir(deep.c_str(), 0755), 0);
  deep += "/and-one-more-level-below";
  ASSERT_EQ(mkdir(deep.c_str(), 0755), 0);
  ShowFolder(Folder(deep));
  const std::string shown = Caption();
  EXPECT_LT(shown.size(), deep.size());
  EXPECT_EQ(shown.compare(0, 5, "Kora:"), 0) << shown;
  EXPECT_EQ(shown.substr(shown.size() - 6), "-below") << shown;
  // 0xC9 is the ellipsis in Mac Roman, a single byte. The checks above make sure that the volume's
  // name at the front and the end of the last folder's name survive the shortening.
  EXPECT_NE(shown.find('\xC9'), std::string::npos) << shown;
  const std::string shortOne = mRoot.Path("S");
  ASSERT_EQ(mkdir(shortOne.c_str(), 0755), 0);
  // The root of the volume has no folder names to add, so its caption is the bare volume name
  // without a colon.
  FSSpec plain = Folder("/");
  ShowFolder(plain);
  EXPECT_EQ(Caption(), "Kora");
}

TEST_F(FolderChoice, AFolderThatWentAwayIsShownAsTheDefaultFolder) {
  const std::string gone = mRoot.Path("Gone");
  ASSERT_EQ(mkdir(gone.c_str(), 0755), 0);
  const FSSpec folder = Folder(gone);
  rmdir(gone.c_str());
  ShowFolder(folder);
  // The window itself has switched to the default folder, so this is also what would be written
  // back, not only what the caption shows.
  EXPECT_EQ(PathOf(mWindow->GetChosenFolder()), mRoot.Path("User/Library/Preferences/Kora 60"));
  const std::string shown = Caption();
  EXPECT_EQ(shown.substr(shown.size() - 7), "Kora 60") << shown;
}

TEST_F(FolderChoice, AFolderWithoutANameOpensTheChooserWithoutADefaultLocation) {
  // A zeroed spec has an empty name and so points to no folder; the chooser must then be opened
  // without a starting place.
  ShowFolder(FSSpec{});
  ASSERT_TRUE(Play("nav-cancel\nclick 1400 TmpB\n"));
  KoraNavRecord shown;
  ASSERT_TRUE(KoraNavGet(KoraNavCount() - 1, &shown));
  EXPECT_FALSE(shown.hasDefaultLocation);
}

TEST_F(FolderChoice, TheFilterHidesWhatCannotHoldTheFiles) {
  const std::string base = mRoot.Path("Vols");
  ASSERT_EQ(mkdir(base.c_str(), 0755), 0);
  const char* names[] = {"alias", "network", "ejectable", "locked-root", "mounted", "plain", "inside-network"};
  for (const char* n : names) ASSERT_EQ(mkdir((base + "/" + n).c_str(), 0755), 0);
  std::ofstream(base + "/file") << "x";
  // 0x8000 is the Finder flag that marks an alias.
  KoraFilesSetFolderFlags((base + "/alias").c_str(), 0x8000);
  KoraVolumeInfo network = {}, ejectable = {}, locked = {}, mounted = {};
  network.serverAddress = 0x0A000001;
  ejectable.ejectable = true;
  locked.readOnly = true;
  mounted.mounted = true;
  KoraFilesAddVolume((base + "/network").c_str(), &network);
  // This folder lies inside the server volume and is not its root, so the filter has to look at
  // the volume a folder belongs to.
  ASSERT_EQ(mkdir((base + "/network/sub").c_str(), 0755), 0);
  KoraFilesAddVolume((base + "/ejectable").c_str(), &ejectable);
  KoraFilesAddVolume((base + "/locked-root").c_str(), &locked);
  KoraFilesAddVolume((base + "/mounted").c_str(), &mounted);
  // The modes are those of Navigation Services: 0 the browser list, 1 favourites, 2 recent items,
  // 3 the volume shortcuts and 4 the location menu. Hiding is expected in the first three only, so
  // the alias and the mounted volume appear in the last two. A plain file is not hidden either.
  const struct {
    std::string path;
    NavFilterModes mode;
    bool shown;
  } cases[] = {{base + "/alias", 0, false},         {base + "/network/sub", 0, false},
               {base + "/ejectable", 1, false},     {base + "/locked-root", 2, false},
               {base + "/mounted", 0, false},       {base + "/plain", 0, true},
               {base + "/file", 0, true},           {base + "/alias", 3, true},
               {base + "/mounted", 4, true}};
  for (const auto& c : cases) {
    FSSpec spec = Folder(c.path);
    struct stat st;
    ASSERT_EQ(stat(c.path.c_str(), &st), 0);
    NavFileOrFolderInfo info = {};
    info.isFolder = S_ISDIR(st.st_mode);
    info.fileAndFolder.folderInfo.writeable = true;
    KoraVolumeInfo volume = {};
    Boolean root = false;
    // Only the root of a volume takes its writable and mounted marks from the volume. Other
    // folders keep the values set above, so the folder on the server is described as an ordinary
    // writable one.
    if (KoraFilesVolumeOf(c.path.c_str(), nullptr, &volume, &root) && root) {
      info.fileAndFolder.folderInfo.writeable = !volume.readOnly;
      info.fileAndFolder.folderInfo.mounted = volume.mounted;
    }
    AEDesc item;
    // The filter receives its item as an Apple event descriptor, so the spec is wrapped in one and
    // the descriptor is disposed of after each case.
    AECreateDesc(typeFSS, &spec, sizeof spec, &item);
    EXPECT_EQ(bool(CPrefsWindow::TempFileFilter(&item, &info, nullptr, c.mode)), c.shown) << c.path << " " << c.mode;
    AEDisposeDesc(&item);
  }
}

}  // namespace
