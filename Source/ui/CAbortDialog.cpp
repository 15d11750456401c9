/*
 * Drives its attachment by messages alone: the constructor adds it before sending the begin
 * message and the key option, IsAbort queries it, and the destructor ends the polling.
 */
#include "CAbortDialog.h"

#include "CAbortCheckAttachment.h"

CAbortDialog::CAbortDialog(short layoutID, short* outError, bool showNow, PaneIDT abortButtonID, bool returnKeysAbort)
    : ShowDlog(layoutID, outError, showNow) {
  AddAttachment(new CAbortCheckAttachment, nullptr, true);
  LControl* button = nullptr;
  if (mWindow && abortButtonID) button = dynamic_cast<LControl*>(mWindow->FindPaneByID(abortButtonID));
  ExecuteAttachments(CAbortCheckAttachment::msg_Begin, button);
  bool returnKeys = returnKeysAbort;
  ExecuteAttachments(CAbortCheckAttachment::msg_ReturnKeys, &returnKeys);
}

// The attachments go with the attachable part, before the window closes.
CAbortDialog::~CAbortDialog() { ExecuteAttachments(CAbortCheckAttachment::msg_End, nullptr); }

bool CAbortDialog::IsAbort() {
  // Must start false: the attachment writes no answer when it is not polling.
  bool abort = false;
  ExecuteAttachments(CAbortCheckAttachment::msg_Abort, &abort);
  return abort;
}
