/*
 * Runs a dialog window and returns the message its chosen control sends. A click is simulated on
 * that control, which calls back into ListenToMessage before DoDialog returns.
 */
#include "StDialogHandler.h"

#include "Dialogs.h"
#include "LControl.h"

StDialogHandler::StDialogHandler(ResIDT dialogID, LCommander* super)
    : LCommander(super), mDialogID(dialogID), mDialog(LWindow::CreateWindow(dialogID, this)) {
  if (!mDialog) return;
  // Only controls directly in the window are listened to, not those nested in views.
  for (LPane* p : mDialog->GetSubPanes())
    if (auto* c = dynamic_cast<LControl*>(p)) c->AddListener(this);
}

StDialogHandler::~StDialogHandler() { delete mDialog; }

MessageT StDialogHandler::DoDialog() {
  mMessage = msg_Nothing;
  if (!mDialog) return mMessage;
  PaneIDT id = PaneIDT(KoraDialogNextClick(mDialog->GetMacWindow(), mDialogID));
  if (id == 0) id = mDialog->GetDefaultButton();
  if (LPane* p = id ? mDialog->FindPaneByID(id) : nullptr) p->SimulateHotSpotClick(0);
  return mMessage;
}

void StDialogHandler::ListenToMessage(MessageT message, void*) { mMessage = message; }
