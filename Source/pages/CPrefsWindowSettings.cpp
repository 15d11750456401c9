// The preferences window's tabs and controls: building, setting up from the record, the
// enabling rules, colour matching with its profile menus, the lamp-off arrows, the sound
// choice, and closing with the record read back.
#include <cstdlib>
#include <cstring>
#include <string>

#include "CBalloon.h"
#include "CDefaultCommandKeyAttachment.h"
#include "CLFEditText.h"
#include "CMessageSender.h"
#include "CPrefsWindow.h"
#include "CScanner.h"
#include "CSoundSelectionWindow.h"
#include "Events.h"
#include "LPopupButton.h"
#include "LStdControls.h"
#include "LTabsControl.h"
#include "ShowMessage.h"
#include "StCurResAndSetLFResFile.h"
#include "StHideItem.h"
#include "StStopListener.h"
#include "TextUtils.h"
#include "UDesktop.h"
#include "UDialogKeys.h"
#include "UException.h"
#include "UReanimator.h"
#include "UUI.h"

namespace {
constexpr PaneIDT kTabControl = 4000;
constexpr PaneIDT kPanels = 4001;
constexpr ResIDT kListenerLinks = 133;
constexpr short kTabTitles = 17002;
constexpr short kFirstTabTitle = 7;
constexpr UInt16 kTabCount = 4;

constexpr PaneIDT kColorDocument = FOUR_CHAR("aCoD");
constexpr PaneIDT kPreviewNow = FOUR_CHAR("aPTA"), kPreviewKept = FOUR_CHAR("aPTC"), kPreviewNone = FOUR_CHAR("aPTN");
constexpr PaneIDT kRecommended = FOUR_CHAR("aCSR"), kColorSync = FOUR_CHAR("aCSC"), kNoMatching = FOUR_CHAR("NoCl");
constexpr PaneIDT kSourceTitle = FOUR_CHAR("SouT"), kTargetTitle = FOUR_CHAR("TarT");
constexpr PaneIDT kSourceMenu = FOUR_CHAR("aSou"), kTargetMenu = FOUR_CHAR("aTar");
constexpr PaneIDT kMonitor = FOUR_CHAR("aMni");
constexpr PaneIDT kAutoTone = FOUR_CHAR("aATA");
constexpr PaneIDT kCropAuto = FOUR_CHAR("auTo"), kCropKept = FOUR_CHAR("aCRO"), kCropNone = FOUR_CHAR("aNON");
constexpr PaneIDT kWhiteFrame = FOUR_CHAR("Whit");
constexpr PaneIDT kAutoQuit = FOUR_CHAR("aAuQ");
constexpr PaneIDT kLampOffPane = FOUR_CHAR("vaOf");
constexpr PaneIDT kLampOffField = FOUR_CHAR("OfEd");
constexpr PaneIDT kLampOffArrows = FOUR_CHAR("OfSp");
constexpr PaneIDT kHighBit = FOUR_CHAR("pBit");
constexpr PaneIDT kSilent = FOUR_CHAR("SiCk");
constexpr PaneIDT kSoundButton = FOUR_CHAR("Sund");
constexpr PaneIDT kTestButton = FOUR_CHAR("Test");
constexpr PaneIDT kOK = FOUR_CHAR("pfOK"), kCancel = FOUR_CHAR("pfCL");

constexpr MessageT kMsgRecommended = FOUR_CHAR("CSRe"), kMsgColorSyncChosen = FOUR_CHAR("CSCS");
constexpr MessageT kMsgNoMatching = FOUR_CHAR("NoCl");
constexpr MessageT kMsgOK = 900, kMsgCancel = 901;
constexpr MessageT kKeyPressMessage = 814;

// One bit for each group of controls that is enabled together. OnGrayCoSyBaseItem sets the bits
// and UpdateControlSelf applies them to the panes.
constexpr unsigned long kToolRecommended = 0x01, kToolColorSync = 0x02, kToolProfiles = 0x04,
                        kToolNoMatching = 0x08, kToolAutoTone = 0x20, kToolSilent = 0x40;

constexpr short kLampOffOutOfRange = -20031;
// Lamp-off values are multiples of 4 from 4 to 56. The arrows and the check of typed text both
// rely on these limits being multiples of the step themselves.
constexpr long kLampOffStep = 4, kLampOffLeast = 4, kLampOffMost = 56;
constexpr UInt32 kLampOffWait = 20;

constexpr short kTips = 16107;
constexpr ResIDT kSoundLayout = 500;

bool IsOn(LView* view, PaneIDT id) { return UUI::GetValue(view, id) != 0; }

// The whole text has to be a number: "12" gives 12, while "12a" and an empty field give 0. Callers
// need no separate error case, since 0 lies below the least lamp-off value and is corrected as
// such.
long FieldNumber(LView* view, PaneIDT id) {
  Str255 text = {0};
  UUI::GetDescriptor(view, id, text);
  const std::string typed(reinterpret_cast<const char*>(text + 1), text[0]);
  char* end = nullptr;
  const long value = std::strtol(typed.c_str(), &end, 10);
  return end && end != typed.c_str() && *end == 0 ? value : 0;
}

void ShowNumber(LView* view, PaneIDT id, long value) {
  const std::string digits = std::to_string(value);
  Str255 text;
  text[0] = UInt8(digits.size());
  std::memcpy(text + 1, digits.data(), digits.size());
  UUI::SetDescriptor(view, id, text, false);
}

void FocusLampOff(LView* view) {
  if (auto* field = dynamic_cast<LCommander*>(view->FindPaneByID(kLampOffField))) LCommander::SwitchTarget(field);
}

// Copies what one profile of the search says of itself into a record: the file name of its
// location, its description and header.
OSErr DescribeProfile(CMProfileRef profile, SCMMProfInfo& entry) {
  // Cleared first, so a return on an early error leaves zeros in the fields not yet reached.
  std::memset(&entry, 0, sizeof entry);
  CMProfileLocation location = {};
  UInt32 size = cmCurrentProfileLocationSize;
  if (CMError err = NCMGetProfileLocation(profile, &location, &size)) return OSErr(err);
  std::memcpy(entry.fileName, location.u.fileLoc.spec.name, sizeof location.u.fileLoc.spec.name);
  ScriptCode script;
  if (CMError err = CMGetScriptProfileDescription(profile, entry.description, &script)) return OSErr(err);
  return OSErr(CMGetProfileHeader(profile, &entry.header));
}
}  // namespace

// Setup passes the number of rows, 24, by hand; adding or removing a row means changing it there
// too.
const SBalloonTip CPrefsWindow::sBalloonPref[] = {
    {kColorDocument, kTips, 1},  {kPreviewNow, kTips, 3},    {kPreviewKept, kTips, 4},   {kPreviewNone, kTips, 5},
    {kAutoTone, kTips, 6},       {kAutoQuit, kTips, 7},      {kCropAuto, kTips, 8},      {kWhiteFrame, kTips, 9},
    {kTestButton, 16106, 9},     {kFolderCaption, kTips, 11}, {kFolderButton, kTips, 11}, {kLampOffField, kTips, 13},
    {kLampOffArrows, kTips, 14}, {kHighBit, kTips, 15},      {kSoundButton, kTips, 16},  {kSourceMenu, kTips, 17},
    {kTargetMenu, kTips, 18},    {kMonitor, kTips, 19},      {kNoMatching, kTips, 20},   {kRecommended, kTips, 21},
    {kColorSync, kTips, 22},     {kCropKept, kTips, 23},     {kCropNone, kTips, 24},     {kSilent, kTips, 25},
};

CPrefsWindow::CPrefsWindow(const SWindowInfo& info, LCommander* super) : CLFWindow(info, super) {
  std::memset(&mRecord, 0, sizeof mRecord);
  // A cleared spec has an empty name, which OnTempFileSaveButton takes to mean that there is no
  // folder to open the chooser at.
  std::memset(&mChosenFolder, 0, sizeof mChosenFolder);
}

CPrefsWindow::~CPrefsWindow() {
  // A window the driver takes down while it is open leaves no balloon behind, and its popups
  // take their profile menus back so that they go with them.
  CloseBalloonHelp(mBalloon);
  DoChangeCSMenu(true, true);
}

void CPrefsWindow::FinishCreate() {
  CLFWindow::FinishCreate();
  mTabs = FindPaneByID(kTabControl);
  if (auto* tabs = dynamic_cast<LTabsControl*>(mTabs)) {
    tabs->AddListener(this);
    tabs->SetMaxValue(kTabCount);
    for (UInt16 tab = 1; tab <= kTabCount; ++tab) {
      ControlTabInfoRec info = {};
      // The titles are consecutive strings of one list: tab 1 takes string 7 and tab 4 takes
      // string 10.
      GetIndString(info.name, kTabTitles, SInt16(kFirstTabTitle - 1 + tab));
      tabs->SetDataTag(SInt16(tab), LTabsControl::kTabInfoTag, sizeof info, &info);
    }
  }
  UReanimator::LinkListenerToControls(this, this, kListenerLinks);
  // Every panel is built now, so that the controls of all tabs exist from the start.
  if (auto* panels = dynamic_cast<LMultiPanelView*>(FindPaneByID(kPanels))) {
    // Counting down makes panel 1 the last one switched to, so it is the one left in front.
    for (UInt16 panel = panels->GetPanelCount(); panel >= 1; --panel) {
      if (!panels->SwitchToPanel(panel, false) || !panels->GetPanel(panel)) Throw_(err_NilPointer);
      // The panel's pane ID doubles as the resource ID of its listener links, so the two numbers
      // have to agree.
      UReanimator::LinkListenerToControls(this, panels->GetPanel(panel), panels->GetPanel(panel)->GetPaneID());
    }
  }
  // Passing false takes ownership of the two profile menus away from their popups, because
  // DoChangeCSMenu will be swapping them. Its call with restore set gives ownership back before
  // the window goes.
  for (int which = 0; which < 2; ++which)
    if (LPopupButton* popup = ProfilePopup(which)) popup->SetMacMenuH(popup->GetMacMenuH(), false);
}

// Gives null when the pane is absent or is not a popup button, so callers test the result. Index 0
// is the source menu and 1 the target menu, as in the arrays of swapped menus and saved items.
LPopupButton* CPrefsWindow::ProfilePopup(int which) {
  return dynamic_cast<LPopupButton*>(FindPaneByID(which == 0 ? kSourceMenu : kTargetMenu));
}

void CPrefsWindow::Setup(const SPrefsData& record) {
  // The window listens to these same controls. Without this, setting a radio button here would
  // come back through ListenToMessage and run OnColorSetting halfway through the setup.
  StStopListener quiet(this);
  mRecord = record;
  mRecord.changeFlags = 0;
  // The balloon is made once, even if Setup is called again with another record.
  if (!mBalloon) mBalloon = SetBalloonHelp(this, sBalloonPref, 24, this);
  // While lamp-off is in use, the colour document box is shown off and disabled, but the record's
  // value is kept. AttemptClose skips the box under the same condition, so the stored choice
  // survives an OK.
  if (mRecord.lampOffInUse) {
    UUI::SetValue(this, kColorDocument, 0);
    UUI::Disable(this, kColorDocument);
  } else {
    UUI::SetValue(this, kColorDocument, mRecord.colorDocument);
  }
  // The three radio buttons stand for 0, 1 and 2. Any other value, such as 7, is mended to 1 in
  // the record, so that exactly one button is on.
  if (mRecord.previewAtStart < 0 || mRecord.previewAtStart > 2) mRecord.previewAtStart = 1;
  UUI::SetValue(this, kPreviewNow, mRecord.previewAtStart == 0);
  UUI::SetValue(this, kPreviewKept, mRecord.previewAtStart == 1);
  UUI::SetValue(this, kPreviewNone, mRecord.previewAtStart == 2);
  // kColorSettingNone is the highest setting accepted; anything above it falls back to the
  // recommended one.
  if (mRecord.colorSetting > kColorSettingNone) mRecord.colorSetting = kColorSettingRecommended;
  UUI::SetValue(this, kRecommended, mRecord.colorSetting == kColorSettingRecommended);
  UUI::SetValue(this, kColorSync, mRecord.colorSetting == kColorSettingColorSync);
  UUI::SetValue(this, kNoMatching, mRecord.colorSetting == kColorSettingNone);
  unsigned long mask = 0;
  // This needs the mended colour setting from above, since the mask depends on it.
  GetAvailableTools(&mask);
  UpdateControlSelf(&mask);
  UUI::SetValue(this, kMonitor, mRecord.monitor);
  UUI::SetValue(this, kAutoTone, mRecord.autoTone);
  if (mRecord.cropChoice < 0 || mRecord.cropChoice > 2) mRecord.cropChoice = 0;
  UUI::SetValue(this, kCropAuto, mRecord.cropChoice == 0);
  UUI::SetValue(this, kCropKept, mRecord.cropChoice == 1);
  UUI::SetValue(this, kCropNone, mRecord.cropChoice == 2);
  UUI::SetValue(this, kWhiteFrame, mRecord.whiteFrame);
  UUI::SetValue(this, kAutoQuit, mRecord.autoQuit);
  UUI::Disable(this, kLampOffPane);
  // Set before the drawing call, which may replace it with the default folder. The record's
  // tempFolder keeps its old value until OK copies the member into it.
  mChosenFolder = mRecord.tempFolder;
  DrowFullPathName(mChosenFolder);
  UUI::SetValue(this, kHighBit, mRecord.highBit);
  UUI::Enable(this, kHighBit, mRecord.highBitAllowed);
  // When silent mode is not allowed, the box shows off but the record's own value is left alone,
  // and AttemptClose does not overwrite it either.
  if (!mRecord.silentAllowed) {
    UUI::SetValue(this, kSilent, 0);
    UUI::Disable(this, kSilent);
  } else {
    UUI::SetValue(this, kSilent, mRecord.silent);
    // Read back from the control, so that the record holds a plain on or off.
    mRecord.silent = IsOn(this, kSilent);
    UUI::Enable(this, kSilent);
  }
}

void CPrefsWindow::GetAvailableTools(unsigned long* mask) { OnGrayCoSyBaseItem(mask, mRecord.colorSetting); }

// Only adds bits, so the caller starts with a mask of 0. The setting is a parameter because a
// button just clicked is not in the record until the window closes. For a mode that IsColorMode
// accepts, with ColorSync chosen and silent mode not allowed, the result is 0x01 + 0x02 + 0x08 +
// 0x04 = 0x0F.
void CPrefsWindow::OnGrayCoSyBaseItem(unsigned long* mask, EColorSetting setting) {
  if (!mask) return;
  const EColorMode mode = mRecord.colorMode;
  *mask |= kToolRecommended;
  if (IsColorMode(mode)) *mask |= kToolColorSync;
  if (mode != kColorModeBW) *mask |= kToolNoMatching;
  if (IsColorMode(mode) && setting == kColorSettingColorSync) *mask |= kToolProfiles;
  // Automatic tone is on offer only with the recommended setting, and changing to another one
  // disables its box without clearing it.
  if (setting == kColorSettingRecommended && mode != kColorModeBW && !mRecord.vexaCInUse) *mask |= kToolAutoTone;
  if (mRecord.silentAllowed) *mask |= kToolSilent;
}

// Panes whose bit is missing are disabled, not just left alone. The two profile popups are not in
// the table: DoChangeCSMenu handles them by exchanging their menus.
void CPrefsWindow::UpdateControlSelf(unsigned long* mask) {
  if (!mask) return;
  static const struct {
    unsigned long bit;
    PaneIDT pane;
  } kPanes[] = {{kToolRecommended, kRecommended}, {kToolColorSync, kColorSync},   {kToolProfiles, kSourceTitle},
                {kToolProfiles, kTargetTitle},    {kToolProfiles, kMonitor},      {kToolNoMatching, kNoMatching},
                {kToolAutoTone, kAutoTone},       {kToolSilent, kSilent}};
  for (const auto& p : kPanes) UUI::Enable(this, p.pane, (*mask & p.bit) != 0);
}

// Changes controls only; the record's colour setting is written when the window closes with OK.
// The listener is stopped so that switching the three buttons does not call this method again.
void CPrefsWindow::OnColorSetting(EColorSetting setting, bool refresh) {
  StStopListener quiet(this);
  unsigned long mask = 0;
  OnGrayCoSyBaseItem(&mask, setting);
  UUI::SetValue(this, kRecommended, setting == kColorSettingRecommended);
  UUI::SetValue(this, kColorSync, setting == kColorSettingColorSync);
  UUI::SetValue(this, kNoMatching, setting == kColorSettingNone);
  // The real menus have to be back in the popups before the next line, because FillProfileMenu
  // fills whatever menu a popup holds at that moment. In the other order the entries would go into
  // the shared empty menu.
  DoChangeCSMenu(setting == kColorSettingColorSync, false);
  if (setting == kColorSettingColorSync) SetupProfileMenuList(mRecord.source, mRecord.target);
  if (refresh) UpdateControlSelf(&mask);
}

void CPrefsWindow::CheckColorSync(long tab) {
  auto* panels = dynamic_cast<LMultiPanelView*>(FindPaneByID(kPanels));
  // Only a switch to the last panel matters, and only while the ColorSync button is on.
  if (!panels || tab != panels->GetPanelCount() || !IsOn(this, kColorSync)) return;
  // After the new tab has been drawn.
  if (CMessageSender* sender = CMessageSender::GetCurrentSender())
    sender->PostMessage(nullptr, kMsgColorSync, 1, 0, 0);
}

void CPrefsWindow::HandleMessage(long message, unsigned long p1, unsigned long) {
  if (message != kMsgColorSync) return;
  // A queued message does not come through ListenToMessage, which sets up the resource file for
  // its own cases, so it is done here again.
  StCurResAndSetLFResFile resources;
  OnColorSetting(EColorSetting(p1), true);
}

// With on false, each popup's menu is put aside and the empty menu takes its place. With on true,
// a popup that shows the empty menu gets its own back. The restore flag decides whether the popup
// also owns the menu again, and it applies even to a popup whose menu was never swapped.
void CPrefsWindow::DoChangeCSMenu(bool on, bool restore) {
  MenuRef empty = LPopupButton::GetEmptyMenuH();
  for (int which = 0; which < 2; ++which) {
    LPopupButton* popup = ProfilePopup(which);
    if (!popup) continue;
    if (!on) {
      // A popup already swapped is skipped; otherwise the empty menu would overwrite the real one
      // kept in mSwappedMenus.
      if (popup->GetMacMenuH() == empty) continue;
      // Before the menus are built the popup's value refers to no profile, so there is no
      // selection worth keeping.
      if (mMenusBuilt) mSavedItems[which] = SInt16(popup->GetValue());
      mSwappedMenus[which] = popup->GetMacMenuH();
      popup->SetUserCon(which + 1);
      // The real menu is in the window's keeping now; the popup must not dispose of it.
      popup->SetMacMenuH(popup->GetMacMenuH(), false);
      popup->SetMacMenuH(empty, false);
      popup->Refresh();
    } else if (popup->GetMacMenuH() == empty) {
      // The user constant must name this popup's own slot, 1 for source and 2 for target, before
      // the kept menu is used. Slot and constant are then cleared, so one menu is not put back
      // twice.
      MenuRef menu = popup->GetUserCon() == which + 1 ? mSwappedMenus[which] : nullptr;
      mSwappedMenus[which] = nullptr;
      popup->SetUserCon(0);
      if (!menu) continue;
      // The menu goes in before the value, because the saved value is an item number of that menu.
      popup->SetMacMenuH(menu, restore);
      if (mMenusBuilt) popup->SetValue(mSavedItems[which]);
      popup->Refresh();
    } else if (restore) {
      popup->SetMacMenuH(popup->GetMacMenuH(), true);
    }
  }
}

// Fills the profile list and the popup's menu side by side, so that menu item n describes list
// element n; AttemptClose depends on this when it turns the popups' values into profiles. Errors
// are thrown, and SetupProfileMenuList catches them. The context byte, 1 for source and 0 for
// target, is handed to the search for its filter.
void CPrefsWindow::FillProfileMenu(int which, const SCMMProfInfo& reference, unsigned char context,
                                   CMProfileFilterUPP filter) {
  LPopupButton* popup = ProfilePopup(which);
  TArray<SCMMProfInfo>& list = which == 0 ? mSourceProfiles : mTargetProfiles;
  CMSearchRecord search = {};
  search.searchMask = cmMatchAnyProfile;
  search.filter = filter;
  UInt32 count = 0;
  CMProfileSearchRef found = nullptr;
  if (CMError err = CMNewProfileSearch(&search, &context, &count, &found)) Throw_(err);
  // Disposes of the search on every way out, including the throws below.
  struct StSearch {
    CMProfileSearchRef ref;
    ~StSearch() { CMDisposeProfileSearch(ref); }
  } searchScope{found};
  // The popup stays hidden until the method ends, while its menu is emptied and refilled.
  StHideItem hidden(popup);
  list.RemoveAllItemsAfter(0);
  MenuRef menu = popup ? popup->GetMacMenuH() : nullptr;
  if (menu)
    while (CountMenuItems(menu) > 0) DeleteMenuItem(menu, UInt16(CountMenuItems(menu)));
  // Items count from 1, so 0 means that no match has been found yet.
  SInt16 exact = 0, byName = 0;
  for (UInt32 k = 1; k <= count; ++k) {
    CMProfileRef profile = nullptr;
    if (CMError err = CMSearchGetIndProfile(found, k, &profile)) Throw_(err);
    // Closes each profile at the end of its own pass, also when describing it fails.
    struct StProfile {
      CMProfileRef ref;
      ~StProfile() { CMCloseProfile(ref); }
    } profileScope{profile};
    SCMMProfInfo entry;
    if (OSErr err = DescribeProfile(profile, entry)) Throw_(err);
    list.AddItem(entry);
    if (menu) {
      // AppendMenuItemText takes the text literally. AppendMenu would read characters such as "("
      // or ";" in a profile's description as commands.
      AppendMenuItemText(menu, entry.description);
    }
    const SInt16 item = SInt16(list.GetCount());
    // The first full match is kept, and a match by file name alone is remembered as second best.
    // With a name match at item 2 and a full match at item 5, item 5 is selected; with neither,
    // item 1.
    if (!exact && EqualProfile(&entry, &reference)) exact = item;
    else if (!byName && EqualFileNameOnly(&entry, &reference)) byName = item;
  }
  if (popup) {
    // The popup's range has to follow the new number of items before a value is set.
    popup->SetMenuMinMax();
    popup->SetValue(exact ? exact : byName ? byName : 1);
  }
}

// Runs once per window and turns a thrown error into a code. If the source menu fails, the target
// menu is not tried. mMenusBuilt is set even then, so a failed search is not repeated at each
// click on ColorSync.
OSErr CPrefsWindow::SetupProfileMenuList(const SCMMProfInfo& source, const SCMMProfInfo& target) {
  if (mMenusBuilt) return noErr;
  CMProfileFilterUPP filter = NewCMProfileFilterUPP(CMMSearchFilterProc);
  OSErr result = noErr;
  try {
    FillProfileMenu(0, source, 1, filter);
    FillProfileMenu(1, target, 0, filter);
  } catch (const LException& e) {
    result = OSErr(e.GetErrorCode());
  }
  DisposeCMProfileFilterUPP(filter);
  mMenusBuilt = true;
  UpdatePort();
  return result;
}

// Moves the field by one step of 4 or brings a typed value back onto the steps. 12 goes up to 16;
// 14 goes up to 16 or down to 12. At 56 an up click changes nothing, and neither does a down click
// at 4, because no branch below applies.
void CPrefsWindow::OnLampOffSpin(long direction) {
  const bool up = direction > 0;
  const long current = FieldNumber(this, kLampOffField);
  UInt32 ticks = 0;
  // A wait of 20 ticks, a third of a second, for each step.
  Delay(kLampOffWait, &ticks);
  const long next = up ? current + kLampOffStep : current - kLampOffStep;
  {
    // The arrows return to 0 so that the next click is a change of value again, and the listener
    // is stopped because this reset is no click.
    StStopListener quiet(this);
    UUI::SetValue(this, kLampOffArrows, 0);
  }
  const bool onStep = current % kLampOffStep == 0;
  if (onStep && next >= kLampOffLeast && next <= kLampOffMost) {
    ShowNumber(this, kLampOffField, next);
  } else if (current > kLampOffMost) {
    // Only a step further up brings the message. A down click at 58 goes to 56 without one.
    if (up) {
      ShowMessage(kLampOffOutOfRange, nullptr, 0);
      FocusLampOff(this);
    }
    ShowNumber(this, kLampOffField, kLampOffMost);
  } else if (current < kLampOffLeast) {
    ShowNumber(this, kLampOffField, kLampOffLeast);
  } else if (!onStep) {
    // Integer division drops the remainder: 14 / 4 * 4 is 12, the step below.
    const long floor = current / kLampOffStep * kLampOffStep;
    ShowNumber(this, kLampOffField, up ? floor + kLampOffStep : floor);
  }
  UpdatePort();
}

// Corrects the typed text and tells whether it had to. 12 stays and gives false; 14 becomes 12, 3
// becomes 4, and both give true.
bool CPrefsWindow::OnLampOffEdit() {
  const long value = FieldNumber(this, kLampOffField);
  // The upper limit is tested on the typed value, not on this rounded one: 57 rounds down to 56
  // and would otherwise pass without the message.
  const long rounded = value / kLampOffStep * kLampOffStep;
  if (rounded < kLampOffLeast) {
    ShowNumber(this, kLampOffField, kLampOffLeast);
  } else if (value > kLampOffMost) {
    ShowMessage(kLampOffOutOfRange, nullptr, 0);
    FocusLampOff(this);
    ShowNumber(this, kLampOffField, kLampOffMost);
  } else {
    ShowNumber(this, kLampOffField, rounded);
  }
  return value != rounded || value < kLampOffLeast || value > kLampOffMost;
}

void CPrefsWindow::OnLampOffMode(long mode) {
  if (mode == 1) {
    UUI::Enable(this, kLampOffPane);
    FocusLampOff(this);
  } else {
    UUI::Disable(this, kLampOffPane);
  }
}

// Silent mode is read when the window closes with OK.
void CPrefsWindow::OnSilentMode(long) {}

// Returns while the sound window is still open. The choice arrives later as msg_Result in
// ListenToMessage, which is why this window is added as a listener before the other one is shown.
void CPrefsWindow::OnSoundSelection() {
  auto* window = CLFWindow::CreateDriverWindow<CSoundSelectionWindow>(kSoundLayout);
  if (!window) return;
  window->AddAttachment(new CDefaultCommandKeyAttachment(kKeyPressMessage, true), nullptr, true);
  window->AddListener(this);
  SSoundData sound;
  std::memset(&sound, 0, sizeof sound);
  sound.play = mRecord.sound.play;
  sound.file = mRecord.sound.file;
  window->Setup(sound);
  window->Select();
  window->Show();
  window->Activate();
}

// The sound goes into the record at once, and the flag makes AttemptClose broadcast it even if the
// window is then cancelled.
void CPrefsWindow::OnApplySoundSelection(const SSoundData& sound) {
  mRecord.sound = sound;
  mChangeFlags |= kPrefsSoundChosen;
}

// The flag has to be set first: the command reaches AttemptClose through ObeyCommand, and that
// method reads the controls only when it finds the flag.
void CPrefsWindow::OnClosePrefsWindow(bool ok) {
  if (ok) mChangeFlags |= kPrefsConfirmed;
  ProcessCommand(cmd_Close);
}

Boolean CPrefsWindow::ObeyCommand(CommandT command, void* param) {
  if (command != cmd_Close) return CLFWindow::ObeyCommand(command, param);
  AttemptClose();
  return true;
}

void CPrefsWindow::ListenToMessage(MessageT message, void* ioParam) {
  // The handlers below open windows and messages, so the driver's resource file is made current
  // for all of them here.
  StCurResAndSetLFResFile resources;
  // A control's value message carries its new value; the others records of their own.
  const auto value = [ioParam] { return UUI::MessageValue(ioParam); };
  switch (message) {
    // A radio button turned off by its group is no choice.
    case kMsgRecommended: if (value()) OnColorSetting(kColorSettingRecommended, true); break;
    case kMsgColorSyncChosen: if (value()) OnColorSetting(kColorSettingColorSync, true); break;
    case kMsgNoMatching: if (value()) OnColorSetting(kColorSettingNone, true); break;
    case kTabControl: CheckColorSync(value()); break;
    case kMsgOK: OnClosePrefsWindow(true); break;
    case kMsgCancel: OnClosePrefsWindow(false); break;
    case CSoundSelectionWindow::msg_Result:
      if (ioParam) OnApplySoundSelection(*static_cast<const SSoundData*>(ioParam));
      break;
    case kSilent: OnSilentMode(value()); break;
    case kTestButton: OnTestScanner(); break;
    case kFolderButton: OnTempFileSaveButton(); break;
    case kSoundButton: OnSoundSelection(); break;
    // A value of 0 is the arrows at rest and calls for no step.
    case kLampOffArrows: if (value()) OnLampOffSpin(value()); break;
    default: break;
  }
}

// Reads the controls into the record if OK was chosen, broadcasts the record if anything is
// flagged, then hides the window and leaves its removal to mCloser.
void CPrefsWindow::AttemptClose() {
  // The closer is already running, so a second close request must not broadcast again.
  if (mCloser.IsRepeating()) return;
  LCommander* super = GetSuperCommander();
  if (mChangeFlags != 0 && (!super || super->AllowSubRemoval(this))) {
    mRecord.changeFlags = mChangeFlags;
    // After a cancel with a newly chosen sound, the controls stay unread and the record goes out
    // with their earlier values.
    if (mChangeFlags & kPrefsConfirmed) {
      if (!mRecord.lampOffInUse) mRecord.colorDocument = IsOn(this, kColorDocument);
      // With neither of the tested buttons on, the value is 1, the same fallback that Setup uses.
      mRecord.previewAtStart = IsOn(this, kPreviewNow) ? 0 : IsOn(this, kPreviewNone) ? 2 : 1;
      mRecord.colorSetting = IsOn(this, kColorSync)    ? kColorSettingColorSync
                             : IsOn(this, kNoMatching) ? kColorSettingNone
                                                       : kColorSettingRecommended;
      mRecord.monitor = IsOn(this, kMonitor);
      mRecord.cropChoice = IsOn(this, kCropKept) ? 1 : IsOn(this, kCropNone) ? 2 : 0;
      mRecord.autoTone = IsOn(this, kAutoTone);
      mRecord.autoQuit = IsOn(this, kAutoQuit);
      mRecord.whiteFrame = IsOn(this, kWhiteFrame);
      mRecord.tempFolder = mChosenFolder;
      if (mRecord.lampOffInUse) {
        // The text is corrected before it is read, so the stored minutes are a multiple of 4 from
        // 4 to 56; a typed 14 is saved as 12.
        OnLampOffEdit();
        mRecord.lampOffMinutes = SInt32(FieldNumber(this, kLampOffField));
      }
      if (mRecord.silentAllowed) mRecord.silent = IsOn(this, kSilent);
      mRecord.highBit = IsOn(this, kHighBit);
      // If the menus were never built, or their search found nothing, the lists are empty and the
      // record keeps the profiles it came with.
      if (mRecord.colorSetting == kColorSettingColorSync && IsColorMode(mRecord.colorMode) &&
          mSourceProfiles.GetCount() > 0 && mTargetProfiles.GetCount() > 0) {
        const long source = UUI::GetValue(this, kSourceMenu), target = UUI::GetValue(this, kTargetMenu);
        if (mSourceProfiles.ValidIndex(ArrayIndexT(source))) mRecord.source = mSourceProfiles[ArrayIndexT(source)];
        if (mTargetProfiles.ValidIndex(ArrayIndexT(target))) mRecord.target = mTargetProfiles[ArrayIndexT(target)];
      }
    }
    Hide();
    // Listeners receive a pointer to this window's own member, so they must copy what they want to
    // keep after the window is gone.
    BroadcastMessage(msg_ApplyPrefs, &mRecord);
  }
  CloseBalloonHelp(mBalloon);
  // Cleared so that the destructor does not pass the same balloon on a second time.
  mBalloon = nullptr;
  // This comes after the popups' values have been read, and makes the popups owners of their menus
  // again.
  DoChangeCSMenu(true, true);
  // The window goes at the next idle pass, after the button that closed it has finished.
  Hide();
  Deactivate();
  UDesktop::Activate();
  mCloser.StartRepeating();
}

Boolean CPrefsWindow::HandleKeyPress(const EventRecord& event) {
  if (UDialogKeys::ClickButtonForKey(this, event, kOK, kCancel)) return true;
  return CLFWindow::HandleKeyPress(event);
}

// The colour document box gets the opposite answer to silent mode and the lamp-off field, so the
// two groups never agree for one device.
Boolean CPrefsWindow::GetIgnoreBalloonByPaneID(long pane) {
  const bool lampOffDevice = CScanner::GetDeviceType(EDeviceType(2)) != 0;
  switch (PaneIDT(pane)) {
    case kSilent:
    case kLampOffField:
    case kLampOffArrows: return lampOffDevice;
    case kColorDocument: return !lampOffDevice;
    case kHighBit: return CScanner::GetDeviceType(kDeviceType16bit) != 0;
    default: return true;
  }
}
