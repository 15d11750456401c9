// Runs a modal dialog made from a window layout: while it lives it is the current event
// dispatcher, it hears every control of its dialog, and each DoDialog is one turn of the
// dialog's loop (one click, from the dialog responder of Dialogs.h).
#pragma once
#include "LCommander.h"
#include "LEventDispatcher.h"
#include "LListener.h"
#include "LWindow.h"

class StDialogHandler : public LEventDispatcher, public LCommander, public LListener {
 public:
  StDialogHandler(ResIDT dialogID, LCommander* super);
  ~StDialogHandler() override;

  LWindow* GetDialog() const { return mDialog; }
  // The message of the control clicked in this turn, msg_Nothing when none.
  MessageT DoDialog();
  void ListenToMessage(MessageT message, void* ioParam) override;

 private:
  ResIDT mDialogID;
  LWindow* mDialog;
  MessageT mMessage = msg_Nothing;
};
