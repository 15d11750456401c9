/*
 * Opens a layout's window for a scope and closes it at the end. The port is saved before the
 * window is made and set back last.
 */
#include "ShowDlog.h"

#include "CLFWindow.h"
#include "UDesktop.h"
#include "UUI.h"

ShowDlog::ShowDlog(short layoutID, short* outError, bool showNow) : mLayoutID(layoutID) {
  if (outError) *outError = noErr;
  GetPort(&mSavedPort);
  mWindow = LWindow::CreateWindow(layoutID, nullptr);
  if (!mWindow) {
    if (outError) *outError = memFullErr;
    return;
  }
  if (showNow) {
    mWindow->Show();
    mWindow->Activate();
    UUI::UpdatePort(mWindow);
  }
}

ShowDlog::~ShowDlog() {
  if (LWindow* window = LWindow::FindWindowByID(mLayoutID)) {
    // Taken before the close, and cleared when it is this window, so that the closed one is not
    // updated.
    LWindow* top = UDesktop::FetchTopRegular();
    if (top == window) top = nullptr;
    window->DoClose();
    UDesktop::Activate();
    if (top && GetWindowKind(top->GetMacWindow()) == CLFWindow::kWindowKind) UUI::UpdatePort(top);
  }
  if (mSavedPort) SetPort(mSavedPort);
}
