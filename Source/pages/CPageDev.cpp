/*
 * Turns control messages into capability changes and brings the open images into line.
 * ListenToMessage hands the new value to a handler, and Initialize calls many of the same handlers
 * with the stored values, so set-up and clicks share one path. A handler writes its capability
 * and, where images are affected, reaches them through sMainUI, which may be null. Preferences
 * make a round trip: OnPreferences fills a record from the capabilities and opens the window, and
 * OnApplyPreferences writes the returned record back. Messages are queued for the main window only
 * once the interface is shown.
 */
#include "CPageDev.h"

#include <cstring>

#include "CCapMgr.h"
#include "CDefaultCommandKeyAttachment.h"
#include "CImageView.h"
#include "CIop.h"
#include "CLFWindow.h"
#include "CLumiformUI.h"
#include "CMessageSender.h"
#include "CPageMain.h"
#include "CPageTone.h"
#include "CPrefsWindow.h"
#include "CScanner.h"
#include "Events.h"
#include "FSSpecItem.h"
#include "ItemTables.h"
#include "LCommander.h"
#include "PrivateCaps.h"
#include "ShowMessage.h"
#include "StCurResAndSetLFResFile.h"
#include "StDisableRefresh.h"
#include "StStopListener.h"
#include "StTargetImage.h"
#include "UDesktop.h"
#include "UReanimator.h"
#include "UUI.h"

CLumiformUI* CPageDev::sMainUI = nullptr;

namespace {
constexpr PaneIDT kDescreen = FOUR_CHAR("aFDe");
constexpr PaneIDT kUnsharp = FOUR_CHAR("aFUn");
constexpr PaneIDT kRemoveDust = FOUR_CHAR("aReD");
constexpr PaneIDT kCalibEvery = FOUR_CHAR("CaES");
constexpr PaneIDT kVexaC = FOUR_CHAR("aFaC");
constexpr PaneIDT kVexaG = FOUR_CHAR("aGrC");

constexpr MessageT kMsgDescreen = FOUR_CHAR("FDes");
constexpr MessageT kMsgUnsharp = FOUR_CHAR("FUns");
constexpr MessageT kMsgRemoveDust = FOUR_CHAR("ReDS");
constexpr MessageT kMsgCalibEvery = FOUR_CHAR("CaES");
constexpr MessageT kMsgVexaC = FOUR_CHAR("FadC");
constexpr MessageT kMsgVexaG = FOUR_CHAR("GraC");
constexpr MessageT kMsgCalibrate = FOUR_CHAR("Calb");
constexpr MessageT kMsgPreferences = FOUR_CHAR("Pref");

constexpr UInt32 kCapAutoTone = 0x8010;
constexpr UInt32 kCapWhiteFrame = 0x801E;
constexpr UInt32 kCapHighBit = 0x8025;

constexpr long kMsgImageChanged = 1000;
constexpr long kMsgFilterChanged = 1103;
constexpr short kAskBothFilters = -20006;
constexpr short kAskCalibrate = -20028;
constexpr MessageT kKeyPressMessage = 814;

bool UIShown() { return CIop::IsPastSetUp(); }

// While the main window is being set up nothing shows yet: there is nothing to redraw.
void Redraw(LPane* pane) {
  if (pane && UIShown()) pane->UpdatePort();
}

// One message of the kind in the queue, the latest.
void Repost(long message) {
  CMessageSender* queue = CMessageSender::GetCurrentSender();
  if (!queue) return;
  queue->RemoveMessage(message, 0);
  queue->PostMessage(nullptr, message, 0, 0, 0);
}

// Image views are numbered from 1, and a view without an image is passed over. A null window means
// fn is not called at all, which is why the callbacks below use sMainUI without testing it.
template <class Fn>
void ForEachImage(CLumiformUI* window, Fn fn) {
  if (!window) return;
  const long count = window->GetImageCount();
  for (long i = 1; i <= count; ++i) {
    CImageView* view = window->GetIndImageView(i);
    CImage* image = view ? view->GetImage() : nullptr;
    if (image) fn(image, view);
  }
}

// The capability's value is the address of the profile record, so 0 comes out as a null pointer
// that callers have to test.
const SCMMProfInfo* Profile(UInt32 id) { return reinterpret_cast<const SCMMProfInfo*>(Cap(id)); }
}  // namespace

void CPageDev::FinishCreateSelf() {
  LView::FinishCreateSelf();
  UReanimator::LinkListenerToControls(this, this, kListenerLinks);
}

// Check boxes arrive as 0 or 1 and the table-driven controls as row positions; the handlers turn
// rows into capability values.
void CPageDev::ListenToMessage(MessageT message, void* ioParam) {
  // A control's value message carries its new value; the others records of their own.
  const auto value = [ioParam] { return UUI::MessageValue(ioParam); };
  switch (message) {
    case msg_ApplyPrefs:
      if (ioParam) OnApplyPreferences(*static_cast<const SPrefsData*>(ioParam));
      break;
    case kMsgCalibEvery: OnCalibrateEveryScan(value()); break;
    case kMsgCalibrate: OnCalibration(); break;
    case kMsgDescreen: OnFilterDescreen(value(), true); break;
    case kMsgUnsharp: OnFilterUnSharp(value(), true, false); break;
    case kMsgVexaC: OnVexaC(value()); break;
    case kMsgVexaG: OnVexaG(value()); break;
    case kMsgPreferences: OnPreferences(); break;
    case kMsgRemoveDust: OnRemoveDust(value()); break;
    default: break;
  }
}

void CPageDev::Initialize() {
  // Descreen goes before dust removal because it may switch the dust capability off; the dust line
  // then reads the capability as descreen left it. The table-driven settings are turned from
  // levels into rows first, since their handlers take rows.
  OnFilterDescreen(long(Cap(kCapDescreen)), true);
  OnFilterUnSharp(long(Cap(kCapUnsharpMask)), true, false);
  OnRemoveDust(sRemoveDustItems.GetIndex(ERemoveDust(Cap(kCapRemoveDust))));
  OnColorSetting(EColorSetting(Cap(kCapColorSetting)));
  OnCalibrateEveryScan(long(Cap(kCapCalibEveryScan)));
  OnVexaC(sVexaCTableItems.GetIndex(EVexaC(Cap(kCapVexaC))));
  OnVexaG(sVexaGTableItems.GetIndex(EVexaG(Cap(kCapVexaG))));
}

void CPageDev::OnFilterDescreen(long value, bool warn) {
  // Setting a control below could send its message back to this page and run the handler again, so
  // the page stops listening until the method returns.
  StStopListener quiet(this);
  // The clicked box already shows its new state when its message arrives, so both boxes reading 1
  // means that both filters are now on. During set-up UIShown keeps the question away.
  if (warn && value && UUI::GetValue(this, kUnsharp) == 1 && UUI::GetValue(this, kDescreen) == 1 && UIShown())
    ShowMessage(kAskBothFilters, nullptr, 0);
  CCapMgr::SetCapValue(kCapDescreen, value != 0, -1);
  // On paper descreen leaves no room for dust removal: the level is off, as the page shows
  // it, for the host and the scan too.
  if (value && CIop::IsValidDescreen(1, 0)) {
    // Capability and control are set by hand here, as the page is not listening and OnRemoveDust
    // will not run by itself.
    CCapMgr::SetCapValue(kCapRemoveDust, kRemoveDustOff, -1);
    UUI::SetValue(this, kRemoveDust, sRemoveDustItems.GetIndex(kRemoveDustOff));
  }
  UUI::SetValue(this, kDescreen, value);
  if (sMainUI) sMainUI->UpdateControls();
}

// With force the filter message is posted even when no image had to change; otherwise it takes at
// least one image whose unsharp state differed.
void CPageDev::OnFilterUnSharp(long value, bool warn, bool force) {
  StStopListener quiet(this);
  if (warn && value && UUI::GetValue(this, kDescreen) == 1 && UIShown()) {
    UDesktop::Deactivate();
    ShowMessage(kAskBothFilters, nullptr, 0);
    UDesktop::Activate();
  }
  CCapMgr::SetCapValue(kCapUnsharpMask, value != 0, -1);
  UUI::SetValue(this, kUnsharp, value);
  // Without a main window the capability and the check box are already right, and there are no
  // images to bring up to date.
  if (!sMainUI) return;
  sMainUI->UpdateControls();
  Redraw(sMainUI);
  bool changed = false;
  ForEachImage(sMainUI, [&](CImage* image, CImageView*) {
    // An image already in the wanted state is left alone and does not count as a change, so
    // choosing the same value again posts nothing unless forced.
    if (image->GetUnsharp() == (value != 0)) return;
    image->SetUnsharp(value != 0, false);
    changed = true;
  });
  if (UIShown() && (changed || force)) Repost(kMsgFilterChanged);
}

void CPageDev::OnRemoveDust(long position) {
  StStopListener quiet(this);
  // The table returns null for a position outside its rows. The control then falls back to the row
  // for off, while the capability keeps its level.
  const ERemoveDust* level = sRemoveDustItems.GetValue(short(position));
  if (!level) {
    UUI::SetValue(this, kRemoveDust, sRemoveDustItems.GetIndex(kRemoveDustOff));
    return;
  }
  CCapMgr::SetCapValue(kCapRemoveDust, *level, -1);
  UUI::SetValue(this, kRemoveDust, position);
}

void CPageDev::OnCalibrateEveryScan(long value) {
  StStopListener quiet(this);
  CCapMgr::SetCapValue(kCapCalibEveryScan, value != 0, -1);
  UUI::SetValue(this, kCalibEvery, value);
  if (sMainUI) sMainUI->UpdateControls();
  Redraw(this);
}

void CPageDev::OnVexaC(long position) {
  StStopListener quiet(this);
  const EVexaC* found = sVexaCTableItems.GetValue(short(position));
  if (!found) {
    UUI::SetValue(this, kVexaC, sVexaCTableItems.GetIndex(kVexaCOff));
    return;
  }
  const EVexaC level = *found;
  CCapMgr::SetCapValue(kCapVexaC, level, -1);
  UUI::SetValue(this, kVexaC, position);
  if (sMainUI) {
    sMainUI->UpdateControls();
    Redraw(sMainUI);
  }
  // Cleared before the loop, so the automatic tone adjustment of each image below runs with this
  // capability at 0.
  CCapMgr::SetCapValue(kCapStadProcessing, 0, -1);
  bool changed = false;
  ForEachImage(sMainUI, [&](CImage* image, CImageView* view) {
    if (image->GetVEXAC() == level) return;
    // The new level has to be in the image before the tone adjustment, which is worked out again
    // for the image as restored.
    image->SetVEXAC(level, false, 0);
    {
      StDisableRefresh hold(image);
      sMainUI->ExecAutoToneAdjust(image, view, false, true);
    }
    changed = true;
  });
  // One message covers all the images, however many changed.
  if (UIShown() && changed) Repost(kMsgImageChanged);
}

// Grain correction changes only the capability and its control; no image is touched and nothing is
// posted.
void CPageDev::OnVexaG(long position) {
  const EVexaG* level = sVexaGTableItems.GetValue(short(position));
  if (!level) {
    UUI::SetValue(this, kVexaG, sVexaGTableItems.GetIndex(kVexaGOff));
    return;
  }
  CCapMgr::SetCapValue(kCapVexaG, *level, -1);
  UUI::SetValue(this, kVexaG, position);
}

void CPageDev::OnColorSetting(EColorSetting setting) {
  StStopListener quiet(this);
  // Read before the capability is overwritten; the test after the loop needs the setting that was
  // in force until now.
  const auto old = EColorSetting(Cap(kCapColorSetting));
  CCapMgr::SetCapValue(kCapColorSetting, setting, -1);
  if (!sMainUI) return;
  sMainUI->UpdateControls();
  CScanner* scanner = sMainUI->GetScanner();
  CPageTone* tone = sMainUI->GetPageTone();
  ForEachImage(sMainUI, [&](CImage* image, CImageView* view) {
    StDisableRefresh hold(image);
    {
      // The tone page is aimed at this image only while its tone is adjusted. The block ends that
      // before the colour setting and profiles go in.
      StTargetImage target(tone, image, view);
      sMainUI->ExecAutoToneAdjust(image, view, true, true);
    }
    // Profiles are fetched from the scanner for each image; with no scanner both stay null and the
    // image gets the setting alone.
    const SCMMProfInfo* input = scanner ? scanner->GetCMProf(kProfileInput, true) : nullptr;
    const SCMMProfInfo* output = scanner ? scanner->GetCMProf(kProfileOutput, true) : nullptr;
    image->SetColorSetting(setting, false, input, output);
  });
  // With no image open there was nothing to adjust in the loop, so the tone page itself is reset,
  // but only on leaving the recommended setting or none for a different one.
  if (!sMainUI->GetImage(false) && (old == kColorSettingRecommended || old == kColorSettingNone) && old != setting &&
      tone)
    tone->OnAllReset();
  if (UIShown()) {
    if (CMessageSender* queue = CMessageSender::GetCurrentSender())
      queue->PostMessage(nullptr, kMsgImageChanged, 0, 0, 0);
  }
}

void CPageDev::OnCalibration() {
  if (!sMainUI) return;
  // Calibration throws the preview away, so the user is asked first when an image is open. An
  // answer of 0 leaves before anything has been reset.
  if (sMainUI->GetImage(false) && ShowMessage(kAskCalibrate, nullptr, 0) == 0) return;
  sMainUI->ResetPreviewArea(true, true, true);
  Redraw(sMainUI);
  sMainUI->ResetOutputSizeItem(true, true);
  sMainUI->UpdateControls();
  CScanner* scanner = sMainUI->GetScanner();
  const short status = scanner ? scanner->DoCalibration() : short(0);
  // Drops the mouse presses that piled up during calibration, which would otherwise act on the
  // window afterwards.
  FlushEvents(mDownMask, 0);
  if (LCommander* target = LCommander::GetTarget()) LCommander::SwitchTarget(target);
  // A status of 0 ends quietly. Any other value serves as the number of the message to show, after
  // which the exit flag is cleared.
  if (status == 0) return;
  ShowMessage(status, nullptr, 0);
  CIop::SetExitDriverFlag(false);
}

void CPageDev::GetPrefsData(SPrefsData& record) {
  // The model's properties are the driver's resources.
  StCurResAndSetLFResFile resources;
  // Fields that are filled only under a condition, such as the folder, the sound file and both
  // profiles, stay zero when their source is absent.
  std::memset(&record, 0, sizeof record);
  record.colorMode = ColorMode();
  record.colorDocument = Cap(kCapColorDocument) != 0;
  record.previewAtStart = SInt32(Cap(kCapPreviewType));
  record.autoTone = Cap(kCapAutoTone) != 0;
  record.autoQuit = Cap(kCapAutoQuit) != 0;
  record.cropChoice = SInt32(Cap(kCapPreviewCropType));
  record.whiteFrame = Cap(kCapWhiteFrame) != 0;
  // A folder that went away or cannot be written is replaced by the default before it is read.
  if (CIop* iop = CIop::GetIop()) iop->GetFolderMdata(nullptr, nullptr);
  if (const auto* item = reinterpret_cast<const unsigned char*>(Cap(kCapTempFolder)))
    GetFSSpecItem(item, record.tempFolder);
  record.lampOffInUse = CScanner::GetDeviceType(EDeviceType(1)) != 0;
  record.highBitAllowed = CScanner::GetDeviceType(kDeviceType16bit) != 0;
  // A stored high-bit choice counts only if the device has the mode: allowed 0 with the capability
  // at 1 gives 0.
  record.highBit = record.highBitAllowed && Cap(kCapHighBit) != 0;
  record.sound.play = Cap(kCapSoundAtEnd) != 0;
  if (const auto* item = reinterpret_cast<const unsigned char*>(Cap(kCapSoundFile)))
    GetFSSpecItem(item, record.sound.file);
  record.silentAllowed = CScanner::GetDeviceType(kDeviceTypeSilent) != 0;
  record.colorSetting = EColorSetting(Cap(kCapColorSetting));
  record.monitor = Cap(kCapMonitorMatching) != 0;
  // The source profile is read for light path 0 only; otherwise it stays zeroed, and
  // OnApplyPreferences makes the same test before writing it back.
  if (Cap(ICAP_LIGHTPATH) == 0)
    if (const SCMMProfInfo* source = Profile(kCapInputProfile)) record.source = *source;
  if (const SCMMProfInfo* target = Profile(kCapOutputProfile)) record.target = *target;
  record.vexaCInUse = sMainUI && sMainUI->IsAvailableVexaC() && Cap(kCapVexaC) != 0;
  record.silent = Cap(kCapSilentMode) != 0;
}

void CPageDev::OnPreferences() {
  auto* window = CLFWindow::CreateDriverWindow<CPrefsWindow>(kPrefsLayout);
  if (!window) return;
  window->AddAttachment(new CDefaultCommandKeyAttachment(kKeyPressMessage, true), nullptr, true);
  // The page has to listen to the window for msg_ApplyPrefs to reach ListenToMessage; the changes
  // come back that way, not through a return value here.
  window->AddListener(this);
  SPrefsData record;
  GetPrefsData(record);
  {
    StCurResAndSetLFResFile resources;
    window->Setup(record);
  }
  window->Select();
  window->Show();
  window->Activate();
}

// Two flags are handled independently: kPrefsConfirmed covers the settings, kPrefsSoundChosen the
// sound. A record with neither changes nothing and returns false.
bool CPageDev::OnApplyPreferences(const SPrefsData& record) {
  bool colourChanged = false;
  if (record.changeFlags & kPrefsConfirmed) {
    CCapMgr::SetCapValue(kCapColorDocument, record.colorDocument, -1);
    CCapMgr::SetCapValue(kCapPreviewType, UInt32(record.previewAtStart), -1);
    CCapMgr::SetCapValue(kCapSilentMode, record.silent, -1);
    // Taken before the high-bit change, which can rebuild the colour menu and alter the mode. The
    // profile and grey tests further down use this earlier mode.
    const EColorMode mode = ColorMode();
    // Both sides are reduced to true or false, so a stored 1 against another nonzero value is no
    // change and the menu is not rebuilt.
    if ((Cap(kCapHighBit) != 0) != (record.highBit != 0)) {
      CCapMgr::SetCapValue(kCapHighBit, record.highBit != 0, -1);
      if (CPageMain* main = sMainUI ? sMainUI->GetPageMain() : nullptr) {
        main->DoApllyColorMenu(true);
        // The mode as the rebuilt menu left it: a 48-bit mode it turned into 24-bit stays colour.
        if (main->GetColorModeItems()->GetIndex(ColorMode()) == -1) main->OnColorMode(1, false);
      }
    }
    // Only noted here. OnColorSetting writes the capability later, because it compares the old
    // setting with the new one.
    if (EColorSetting(Cap(kCapColorSetting)) != record.colorSetting) colourChanged = true;
    const bool oldAutoTone = Cap(kCapAutoTone) != 0;
    CCapMgr::SetCapValue(kCapAutoTone, record.autoTone != 0, -1);
    // Images are worked through only when the choice really flipped; confirming the window with
    // automatic tone unchanged costs no processing.
    if (oldAutoTone != (record.autoTone != 0)) {
      Redraw(this);
      ForEachImage(sMainUI, [&](CImage* image, CImageView* view) {
        if (record.autoTone) image->SetStadAvailable(1);
        // The image is processed over its full height and redrawn only if the adjustment reports
        // true.
        if (sMainUI->ExecAutoToneAdjust(image, view, false, false)) {
          image->ImageProcessing(0, image->GetHeight(), true, true);
          sMainUI->RefreshImage(view);
        }
      });
      if (sMainUI && sMainUI->GetImageView(false)) sMainUI->RefreshImage(sMainUI->GetImageView(false));
    }
    if (CPageTone* tone = sMainUI ? sMainUI->GetPageTone() : nullptr) tone->UpdateHistogram(false);
    CCapMgr::SetCapValue(kCapAutoQuit, record.autoQuit, -1);
    CCapMgr::SetCapValue(kCapPreviewCropType, UInt32(record.cropChoice), -1);
    CCapMgr::SetCapValue(kCapWhiteFrame, record.whiteFrame, -1);
    unsigned char folder[kFSSpecItemSize] = {};
    PutFSSpecItem(record.tempFolder, folder);
    // The capability takes the address of the packed item, so it is set while the buffer is still
    // in scope.
    CCapMgr::SetCapValue(kCapTempFolder, reinterpret_cast<unsigned long>(folder), -1);
    // Monitor matching and the profiles are stored only with ColorSync in a colour mode; in other
    // cases the record's values for them are ignored.
    if (record.colorSetting == kColorSettingColorSync && IsColorMode(mode)) {
      if ((Cap(kCapMonitorMatching) != 0) != (record.monitor != 0)) {
        CCapMgr::SetCapValue(kCapMonitorMatching, record.monitor, -1);
        colourChanged = true;
      }
      // Without the light path test the zeroed source from GetPrefsData would differ from the
      // stored profile and replace it.
      if (Cap(ICAP_LIGHTPATH) == 0 && !EqualProfile(&record.source, Profile(kCapInputProfile))) {
        CCapMgr::SetCapValue(kCapInputProfile, reinterpret_cast<unsigned long>(&record.source), -1);
        colourChanged = true;
      }
      if (!EqualProfile(&record.target, Profile(kCapOutputProfile))) {
        CCapMgr::SetCapValue(kCapOutputProfile, reinterpret_cast<unsigned long>(&record.target), -1);
        colourChanged = true;
      }
    }
    // Runs after the profiles are stored: the current profile is set first, then OnColorSetting
    // hands the scanner's profiles to each image. In the other order the images could get the
    // earlier ones.
    if (colourChanged) {
      Redraw(this);
      if (CIop* iop = CIop::GetIop()) iop->SetCurrentProfile();
      OnColorSetting(record.colorSetting);
      // Grey modes keep the colour setting in a capability of their own as well, besides the one
      // OnColorSetting writes.
      if (IsGrayMode(mode)) CCapMgr::SetCapValue(kCapGrayColorSetting, record.colorSetting, -1);
    }
  }
  // A sound chosen before Cancel is kept too.
  if (record.changeFlags & kPrefsSoundChosen) {
    unsigned char file[kFSSpecItemSize] = {};
    PutFSSpecItem(record.sound.file, file);
    CCapMgr::SetCapValue(kCapSoundFile, reinterpret_cast<unsigned long>(file), -1);
    CCapMgr::SetCapValue(kCapSoundAtEnd, record.sound.play, -1);
  }
  return colourChanged;
}
