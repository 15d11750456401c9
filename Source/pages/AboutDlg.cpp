/*
 * Shows a small window with two captions filled in at run time, and handles its events one step at
 * a time. The caption methods find the window again by its layout ID, so they need it created
 * first and do nothing without it. While the object lives it heads the command chain. A close
 * command or the removal of a sub-commander clears the flag behind IsOpen.
 */
#include "AboutDlg.h"

#include <cstring>

#include "CDevScanner.h"
#include "CFrameAttachment.h"
#include "CIop.h"
#include "LDialogBox.h"
#include "LPeriodical.h"
#include "LWindow.h"
#include "StBMInit.h"
#include "StCurResAndSetLFResFile.h"
#include "TextUtils.h"
#include "UUI.h"

namespace {

constexpr short kFirstModelNames = 16050;
constexpr short kSecondModelNames = 16051;
constexpr short kAboutNameItem = 4;
constexpr SInt16 kDriverWindowKind = 19999;
constexpr MessageT kEventMessage = 810;

LPane* AboutPane(PaneIDT id) {
  LWindow* window = LWindow::FindWindowByID(AboutDlg::kLayoutID);
  return window ? window->FindPaneByID(id) : nullptr;
}

}  // namespace

// The former head is read in the initialiser list, before SetTopCommander replaces it; read
// afterwards it would be this object itself.
AboutDlg::AboutDlg() : mFormerTop(GetTopCommander()) {
  URegistrar::RegisterLibraryClasses();
  SetTopCommander(this);
}

AboutDlg::~AboutDlg() {
  DeleteAboutDialog();
  // Given back only while this object still holds the place, so that a commander installed later
  // is not displaced.
  if (GetTopCommander() == this) SetTopCommander(mFormerTop);
  if (GetTarget() == this) ForceTargetSwitch(mFormerTop);
}

void AboutDlg::CreateAboutDialog() {
  StCurResAndSetLFResFile resources;
  LWindow* window = LWindow::CreateWindow(kLayoutID, GetTopCommander());
  if (!window) return;
  SetWindowKind(window->GetMacWindow(), kDriverWindowKind);
  SetDeviceName();
  DrowLLDVersion();
  window->Show();
}

void AboutDlg::SetDeviceName() {
  LPane* pane = AboutPane(kDeviceName);
  if (!pane) return;
  Str255 name;
  GetIndString(name, CScanner::Is2ndScanner() ? kSecondModelNames : kFirstModelNames, kAboutNameItem);
  pane->SetDescriptor(name);
}

void AboutDlg::DrowLLDVersion() {
  LPane* pane = AboutPane(kLLDVersion);
  if (!pane) return;
  Str255 text;
  pane->GetDescriptor(text);
  Str255 version = {0};
  // Starts as a failure, so that without consent or without a CDevScanner the caption is hidden
  // just as when the query fails.
  short err = 1;
  {
    unsigned char connected = 0;
    StBMInit companion(&connected);
    CIop* iop = CIop::GetIop();
    auto* scanner = iop ? dynamic_cast<CDevScanner*>(iop->GetScanner()) : nullptr;
    // A companion that did not consent may hold the device: it is not asked then.
    if (connected && scanner) err = scanner->GetLLDVerName(version);
  }
  if (err != 0) {
    UUI::Hide(LWindow::FindWindowByID(kLayoutID), kLLDVersion);
    return;
  }
  if (version[0] == 0) return;
  // A Pascal string holds at most 255 characters after its length byte: a caption of 250 leaves
  // room for 5, so a version of 10 is cut to 5.
  const size_t room = 255 - text[0];
  const size_t n = version[0] < room ? version[0] : room;
  std::memcpy(text + 1 + text[0], version + 1, n);
  text[0] = UInt8(text[0] + n);
  UUI::SetDescriptor(LWindow::FindWindowByID(kLayoutID), kLLDVersion, text, true);
}

void AboutDlg::DeleteAboutDialog() {
  if (LWindow* window = LWindow::FindWindowByID(kLayoutID)) window->DoClose();
}

Boolean AboutDlg::ObeyCommand(CommandT command, void* ioParam) {
  if (command != kCloseCommand) return LCommander::ObeyCommand(command, ioParam);
  mOpen = 0;
  DeleteAboutDialog();
  return true;
}

Boolean AboutDlg::AllowSubRemoval(LCommander*) {
  mOpen = 0;
  return true;
}

void AboutDlg::ProcessNextEvent(EventRecord& event) {
  if (IsOnDuty()) {
    GetGlobalMouse(&event.where);
    event.modifiers = EventModifiers(GetCurrentKeyModifiers());
    AdjustCursor(event);
  }
  // An attachment that refuses the event keeps it from being dispatched, but the repeaters below
  // get their time either way.
  if (ExecuteAttachments(kEventMessage, &event)) {
    if (event.what == nullEvent)
      UseIdleTime(event);
    else
      DispatchEvent(event);
  }
  LPeriodical::DevoteTimeToRepeaters(event);
}

void AboutDlg::Initialize() {
  ForceTargetSwitch(nullptr);
  SwitchTarget(this);
  InitCursor();
  URegistrar::RegisterClass(LDialogBox::class_ID, LDialogBox::Create);
  URegistrar::RegisterClass(FOUR_CHAR("view"), &CreatePaneFromStream<LView>);
  URegistrar::RegisterClass(CFrameAttachment::class_ID, &CFrameAttachment::Create);
  URegistrar::RegisterLibraryClasses();
}
