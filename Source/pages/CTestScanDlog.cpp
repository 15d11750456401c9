/*
 * Runs the scanner's self test from a small dialog and writes the outcome into its message line.
 * OpenTestScanDlog builds the window, and SetUpTestScanDlg must come before Start can reach the
 * scanner. Button clicks arrive through ListenToMessage, and the close command joins the Close
 * button's path. No field records a failed test: a disabled Start button does, set by
 * DoTestScanStart and read by DoTestScanQuit.
 */
#include "CTestScanDlog.h"

#include "AlertText.h"
#include "CDefaultCommandKeyAttachment.h"
#include "CIop.h"
#include "CLFWindow.h"
#include "CScanner.h"
#include "Events.h"
#include "RaisedError.h"
#include "ShowMessage.h"
#include "StCurResAndSetLFResFile.h"
#include "TextUtils.h"
#include "UDesktop.h"
#include "UReanimator.h"
#include "UUI.h"

namespace {
constexpr PaneIDT kCaption = FOUR_CHAR("TsTl");
constexpr PaneIDT kMessage = FOUR_CHAR("dMes");
constexpr PaneIDT kStart = FOUR_CHAR("Star");
constexpr PaneIDT kClose = FOUR_CHAR("Clos");
constexpr short kTestStrings = 17004;
constexpr short kRunning = 1, kPassed = 2;
constexpr short kFirstModel = 16050, kSecondModel = 16051;
constexpr MessageT kKeyPressMessage = 814;
}  // namespace

CTestScanDlog* CTestScanDlog::OpenTestScanDlog(LListener* listener) {
  auto* dialog = CLFWindow::CreateDriverWindow<CTestScanDlog>(kLayoutID);
  if (!dialog) return nullptr;
  dialog->SetUpTestScanDlg();
  dialog->AddAttachment(new CDefaultCommandKeyAttachment(kKeyPressMessage, true), nullptr, true);
  if (listener) dialog->AddListener(listener);
  dialog->Select();
  dialog->Show();
  dialog->Activate();
  return dialog;
}

void CTestScanDlog::FinishCreate() {
  UReanimator::LinkListenerToControls(this, this, kListenerLinks);
  LDialogBox::FinishCreate();
}

// Replaces the base class's handling without calling it, so a message other than these two is
// dropped.
void CTestScanDlog::ListenToMessage(MessageT message, void*) {
  if (message == kClose) DoTestScanQuit();
  else if (message == kStart) DoTestScanStart();
}

Boolean CTestScanDlog::ObeyCommand(CommandT command, void* ioParam) {
  if (command != cmd_Close) return LDialogBox::ObeyCommand(command, ioParam);
  DoTestScanQuit();
  return true;
}

// The dialog is no window of the driver's base: a click's errors are caught here.
void CTestScanDlog::ClickInContent(const EventRecord& event) {
  CatchEventError([&] { LDialogBox::ClickInContent(event); });
}

// The object outlives this call, so DoTestScanQuit can go on after it.
void CTestScanDlog::CloseLater() {
  Hide();
  Deactivate();
  UDesktop::Activate();
  mCloser.StartRepeating();
}

void CTestScanDlog::SetUpTestScanDlg() {
  // Must stand before GetIndString, which searches from the current resource file.
  StCurResAndSetLFResFile resources;
  CIop* iop = CIop::GetIop();
  mScanner = iop ? iop->GetScanner() : nullptr;
  Str255 text = {0}, product = {0};
  UUI::GetDescriptor(this, kCaption, text);
  GetIndString(product, CScanner::Is2ndScanner() ? kSecondModel : kFirstModel, 1);
  // The caption's text is a format of the resources: only its placeholder is filled.
  FormatAlertText(text, {SAlertArg::Text(product)});
  UUI::SetDescriptor(this, kCaption, text, false);
}

void CTestScanDlog::DoTestScanStart() {
  StCurResAndSetLFResFile resources;
  Str255 text = {0};
  GetIndString(text, kTestStrings, kRunning);
  UUI::SetDescriptor(this, kMessage, text, false);
  UUI::Disable(this, kStart);
  UUI::Disable(this, kClose);
  Activate();
  // The test blocks until it is done, so the running text and the disabled buttons have to be
  // drawn now.
  UUI::UpdatePort(this);
  const short status = mScanner ? mScanner->DoTestScanner() : short(0);
  if (status == 0) GetIndString(text, kTestStrings, kPassed);
  else ShowMessage(status, text, true);
  UUI::SetDescriptor(this, kMessage, text, false);
  UUI::Enable(this, kStart);
  UUI::Enable(this, kClose);
  // Clicks made while the test ran are not acted upon.
  FlushEvents(mDownMask, 0);
  // Bars a second run after a failure and carries that failure to DoTestScanQuit.
  if (status != 0) UUI::Disable(this, kStart);
}

void CTestScanDlog::DoTestScanQuit() {
  LPane* start = FindPaneByID(kStart);
  // Read before the window is hidden and deactivated. A missing Start pane counts as no failure.
  const bool failed = start && !start->IsEnabled();
  CloseLater();
  if (failed) CIop::SetExitDriverFlag(false);
}
