/*
 * Runs the window where the user chooses source, resolution and descreening for a
 * multiple-document scan. InitializeSetting brings the current capabilities onto the controls;
 * after that each click reaches ListenToMessage, whose handlers keep the controls, the
 * capabilities and mData in step. Starting and leaving both hide the window and broadcast mData to
 * its listeners. Starting also posts a message, and HandleMessage then runs the scan and decides
 * from the scanner's error whether the window closes or comes back.
 */
#include "CMultiWizardWindow.h"

#include <cstdio>
#include <cstring>

#include "CBalloon.h"
#include "CIop.h"
#include "CMessageSender.h"
#include "CMultiMode.h"
#include "CScanner.h"
#include "LControl.h"
#include "PrivateCaps.h"
#include "ShowMessage.h"
#include "StStopListener.h"
#include "TWAIN/TWAIN.h"
#include "Resources.h"
#include "TextUtils.h"
#include "UReanimator.h"
#include "UUI.h"

namespace {

constexpr PaneIDT kSource = FOUR_CHAR("Mudb");
constexpr PaneIDT kRes1 = FOUR_CHAR("mRs1");
constexpr PaneIDT kRes2 = FOUR_CHAR("mRs2");
constexpr PaneIDT kRes3 = FOUR_CHAR("mRs3");
constexpr PaneIDT kDescreen = FOUR_CHAR("mMag");
constexpr PaneIDT kStart = FOUR_CHAR("MuSt");
constexpr PaneIDT kLeave = FOUR_CHAR("MuNo");
constexpr PaneIDT kExplanation = FOUR_CHAR("MuTx");
constexpr PaneIDT kReflectivePanel = FOUR_CHAR("Mulw");
constexpr PaneIDT kFilmPanel = FOUR_CHAR("Mufw");
constexpr PaneIDT kFilmStrip = FOUR_CHAR("mMlp");
constexpr PaneIDT kFilmSlide = FOUR_CHAR("mMDi");
constexpr CommandT kCmdMultiScan = FOUR_CHAR("MlSn");

constexpr ResIDT kControlList = 201;
constexpr short kUnitList = 17008, kExplanationList = 17071;
constexpr UInt32 kCapWizardResolution = 0x8021;
constexpr UInt32 kCapWizardDescreen = 0x8022;
constexpr short kCancelled = -128;

// The resolutions of the three buttons.
constexpr EDefaultResMode kLowRes = EDefaultResMode(11), kMidRes = EDefaultResMode(12), kHighRes = EDefaultResMode(13);

// Read in parallel with the colour table below: the same position in both makes up one item of the
// source menu, so entries must be added to both, and the counts of 3 changed with them.
const UInt32 sMultiImageSourceItems[] = {TWLP_REFLECTIVE, TWLP_REFLECTIVE, TWLP_REFLECTIVE};
const UInt32 sMultiColorModeItems[] = {kColorModeColor, kColorModeGray, kColorModeBW};

long Dpi(EDefaultResMode mode) { return CScanner::GetDPI(mode, 0); }

}  // namespace

const TItem<UInt32> CMultiWizardWindow::sMultiImageSource(sMultiImageSourceItems, 3);
const TItem<UInt32> CMultiWizardWindow::sMultiColorModeTable(sMultiColorModeItems, 3);
const SBalloonTip CMultiWizardWindow::sBalloonMulti[7] = {
    {kSource, 16103, 1},    {kRes1, 16103, 2},      {kRes2, 16103, 2},     {kRes3, 16103, 2},
    {kDescreen, 16106, 3}, {kFilmStrip, 16109, 1}, {kFilmSlide, 16109, 2},
};

CMultiWizardWindow::CMultiWizardWindow(const SWindowInfo& info, LCommander* super) : CLFWindow(info, super) {}

CMultiWizardWindow::~CMultiWizardWindow() { CloseBalloonHelp(mBalloon); }

void CMultiWizardWindow::FinishCreate() {
  CLFWindow::FinishCreate();
  FinishCreateSelf();
}

void CMultiWizardWindow::FinishCreateSelf() {
  UReanimator::LinkListenerToControls(this, this, kControlList);
  // Guarded so that a repeated call does not replace a balloon the destructor would then miss. The
  // 7 must match the size of sBalloonMulti.
  if (!mBalloon) mBalloon = SetBalloonHelp(this, sBalloonMulti, 7, nullptr);
  CIop* iop = CIop::GetIop();
  mScanner = iop ? iop->GetScanner() : nullptr;
}

// Answers from mData, so sourceKind has to be set before any handler that asks.
bool CMultiWizardWindow::IsFilm() const { return mData.choice.sourceKind == TWLP_TRANSMISSIVE; }

void CMultiWizardWindow::InitializeSetting() {
  CIop* iop = CIop::GetIop();
  CMultiMode* mode = iop ? iop->GetMultiMode() : nullptr;
  // A missing mode object is treated like missing files: the message is shown and the controls are
  // not filled.
  const short err = mode ? mode->DoCheckNecessaryFile() : short(fnfErr);
  if (err != noErr) {
    ShowMessage(err, nullptr, 0);
    CIop::SetExitDriverFlag(0);
    return;
  }
  UInt32 colorMode = UInt32(Cap(kCapColorMode));
  UInt32 lightPath = UInt32(Cap(ICAP_LIGHTPATH));
  // The wizard offers the reflective sources only: a setting it has no item for shows the
  // nearest one, never an index from a failed look-up.
  if (sMultiImageSource.GetIndex(lightPath) < 0) lightPath = TWLP_REFLECTIVE;
  // The table has a single grey entry, so 16-bit grey is shown as that one instead of falling to
  // colour.
  if (colorMode == kColorModeGray16) colorMode = kColorModeGray;
  if (sMultiColorModeTable.GetIndex(colorMode) < 0) colorMode = kColorModeColor;
  // Both indexes count from 1, hence the subtraction: grey is 2 in the colour table and the
  // reflective source starts at 1, so the item is 1 + 2 - 1 = 2. OnMultiImageSource undoes this
  // sum.
  const short index = short(sMultiImageSource.GetIndex(lightPath) + sMultiColorModeTable.GetIndex(colorMode) - 1);

  Str255 unit;
  GetIndString(unit, kUnitList, 1);
  const struct {
    PaneIDT pane;
    EDefaultResMode mode;
  } buttons[] = {{kRes1, kLowRes}, {kRes2, kMidRes}, {kRes3, kHighRes}};
  for (const auto& b : buttons) {
    char text[256];
    // unit is a Pascal string, a length byte followed by text without a terminator, so the length
    // is passed as the precision.
    const int n = std::snprintf(text, sizeof text, "%ld %.*s", Dpi(b.mode), int(unit[0]),
                                reinterpret_cast<const char*>(unit + 1));
    Str255 title;
    // snprintf returns the length the full text would have had, or a negative value on failure, so
    // it is limited to the 255 characters that text and the length byte can hold.
    title[0] = UInt8(n < 0 ? 0 : n > 255 ? 255 : n);
    std::memcpy(title + 1, text, title[0]);
    UUI::SetDescriptor(this, b.pane, title, false);
  }
  OnMultiImageSource(index);
}

void CMultiWizardWindow::OnMultiImageSource(short index) {
  // Setting controls from code would otherwise send their messages back to this window and run the
  // handlers again.
  StStopListener deaf(this);
  if (!sMultiImageSource.GetValue(index)) index = 1;
  const UInt32 lightPath = *sMultiImageSource.GetValue(index);
  UUI::SetValue(this, kSource, index);
  const UInt32* colorMode = sMultiColorModeTable.GetValue(short(index - sMultiImageSource.GetIndex(lightPath) + 1));
  // Stored before the calls below, because IsFilm and OnMultiDescreen read the source and the
  // colour mode from here.
  mData.choice.sourceKind = lightPath;
  mData.choice.filmType = 0;
  mData.choice.colorMode = colorMode ? *colorMode : UInt32(kColorModeColor);

  if (!IsFilm()) {
    const long resolution = long(Cap(kCapWizardResolution));
    // A stored resolution that fits neither outer button selects the middle one, and
    // OnMultiResolution writes that choice back to the capability.
    PaneIDT button = kRes2;
    if (resolution == Dpi(kLowRes)) button = kRes1;
    else if (resolution == Dpi(kHighRes)) button = kRes3;
    OnMultiResolution(button);
  }
  // Comes after the resolution, since descreening may have to move a high choice down to the
  // middle.
  OnMultiDescreen(Cap(kCapWizardDescreen) != 0);

  Str255 text;
  GetIndString(text, kExplanationList, IsFilm() ? 2 : 1);
  UUI::SetDescriptor(this, kExplanation, text, false);
  UUI::Show(this, IsFilm() ? kFilmPanel : kReflectivePanel);
  UUI::Hide(this, IsFilm() ? kReflectivePanel : kFilmPanel);
  Refresh();
}

void CMultiWizardWindow::OnMultiResolution(PaneIDT button) {
  if (IsFilm()) return;
  StStopListener deaf(this);
  EDefaultResMode mode = kMidRes;
  if (button == kRes1) mode = kLowRes;
  else if (button == kRes3) mode = kHighRes;
  CCapMgr::SetCapValue(kCapWizardResolution, static_cast<unsigned long>(Dpi(mode)), -1);
  const PaneIDT pressed = mode == kLowRes ? kRes1 : mode == kHighRes ? kRes3 : kRes2;
  // The three values are set by hand, so exactly one button is left on even while the listener is
  // stopped.
  for (PaneIDT radio : {kRes1, kRes2, kRes3}) UUI::SetValue(this, radio, radio == pressed ? 1 : 0);
}

// For film and black and white the box is cleared and disabled but the stored capability is kept,
// so going back to grey or colour restores the user's earlier choice.
void CMultiWizardWindow::OnMultiDescreen(bool on) {
  StStopListener deaf(this);
  // A high resolution of 0 dpi means there is none to offer, and its button's state is then left
  // alone throughout.
  const bool highRes = Dpi(kHighRes) != 0;
  if (IsFilm() || mData.choice.colorMode == kColorModeBW) {
    UUI::Disable(this, kDescreen);
    UUI::SetValue(this, kDescreen, 0);
    if (highRes) UUI::Enable(this, kRes3);
    return;
  }
  CCapMgr::SetCapValue(kCapWizardDescreen, on ? 1 : 0, -1);
  UUI::Enable(this, kDescreen);
  UUI::SetValue(this, kDescreen, on ? 1 : 0);
  if (!highRes) return;
  if (!on) {
    UUI::Enable(this, kRes3);
    return;
  }
  // Descreening is offered up to the middle resolution.
  UUI::Disable(this, kRes3);
  // Were the high button still on, it would stay chosen while disabled. The capability is moved
  // with the buttons, or the scan would keep the high value.
  if (UUI::GetValue(this, kRes3)) {
    UUI::SetValue(this, kRes3, 0);
    UUI::SetValue(this, kRes2, 1);
    CCapMgr::SetCapValue(kCapWizardResolution, static_cast<unsigned long>(Dpi(kMidRes)), -1);
  }
}

// The old error is cleared first because HandleMessage judges the run by it. The choice is
// broadcast before the message is posted, so listeners have it when the scan starts outside this
// click.
void CMultiWizardWindow::OnMultiStart() {
  if (mScanner) mScanner->ClearScanError();
  DoReflectOnUI();
  if (CMessageSender* sender = CMessageSender::GetCurrentSender()) sender->PostMessage(nullptr, kMsgStartRun, 0, 0, 0);
}

void CMultiWizardWindow::OnMultiExit() {
  mData.showMainWindow = 1;
  DoReflectOnUI();
  // The button whose message got here is still tracking: the window goes at the next pass.
  mCloser.StartRepeating();
}

// Listeners receive the address of the window's own mData, not a copy, so they must take what they
// need while the window exists.
void CMultiWizardWindow::DoReflectOnUI() {
  Hide();
  mData.apply = 1;
  BroadcastMessage(msg_Choice, &mData);
}

// Closing the window counts as leaving the wizard, so listeners are told and the main window is
// asked for.
Boolean CMultiWizardWindow::ObeyCommand(CommandT command, void* ioParam) {
  if (command != cmd_Close) return CLFWindow::ObeyCommand(command, ioParam);
  OnMultiExit();
  return true;
}

void CMultiWizardWindow::ListenToMessage(MessageT message, void* ioParam) {
  switch (message) {
    case kSource: OnMultiImageSource(short(UUI::GetValue(this, kSource))); break;
    case kRes1:
    case kRes2:
    case kRes3:
    case kFilmStrip:
    // The film buttons end here too, and OnMultiResolution returns at once while film is the
    // source.
    case kFilmSlide: OnMultiResolution(PaneIDT(message)); break;
    case kDescreen: OnMultiDescreen(UUI::MessageValue(ioParam) != 0); break;
    case kStart: OnMultiStart(); break;
    case kLeave: OnMultiExit(); break;
    default: break;
  }
}

// The window is hidden by now. A cancel brings it back for another try, any other error leaves it
// hidden and sets the exit flag, and success closes it. Without a scanner the run counts as
// successful.
void CMultiWizardWindow::HandleMessage(long message, unsigned long, unsigned long) {
  if (message != kMsgStartRun) return;
  // The multiple-document mode runs the glass scan and the search before this returns.
  ProcessCommand(kCmdMultiScan, nullptr);
  const short err = mScanner ? mScanner->GetScanError() : short(noErr);
  if (err == kCancelled) {
    CCapMgr::SetCapValue(kCapMultiScan, 0, -1);
    Show();
    Select();
    Activate();
  } else if (err != noErr) {
    CIop::SetExitDriverFlag(0);
  } else {
    DoClose();
  }
}

Boolean CMultiWizardWindow::HandleKeyPress(const EventRecord& event) {
  // The low byte of the message is the character and the next one the key code.
  const char c = char(event.message & 0xFF);
  const UInt32 code = (event.message >> 8) & 0xFF;
  if (UUI::FrontWindow() == GetMacWindow()) {
    PaneIDT button = 0;
    // 13 is Return and 3 is Enter. Leaving accepts Escape, by character 27 or key code 0x35, and
    // Command-period.
    if (c == 13 || c == 3) button = kStart;
    if (c == 27 || code == 0x35 || ((event.modifiers & cmdKey) && c == '.')) button = kLeave;
    if (button) {
      // A simulated click sends the key through ListenToMessage like the mouse. The key counts as
      // handled even if the button is not found.
      if (auto* control = dynamic_cast<LControl*>(FindPaneByID(button))) control->SimulateHotSpotClick(1);
      return true;
    }
  }
  return CLFWindow::HandleKeyPress(event);
}
