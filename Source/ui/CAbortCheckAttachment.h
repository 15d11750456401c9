// The attachment of an abort dialog: between 'BAbt' and 'EAbt' each 'Abrt' polls one event and
// answers whether the user asked to stop (Escape, Command-period, on request Return and
// Enter, or the dialog's abort button). Once asked, it answers true until the next 'BAbt'.
#pragma once
#include "LAttachment.h"
#include "LControl.h"
#include "LListener.h"

class CAbortCheckAttachment : public LAttachment, public LListener {
 public:
  static constexpr MessageT msg_Begin = FOUR_CHAR("BAbt");        // LControl* abort button or null
  static constexpr MessageT msg_ReturnKeys = FOUR_CHAR("BMok");   // bool*: Return and Enter stop too
  static constexpr MessageT msg_Abort = FOUR_CHAR("Abrt");        // bool* out: stop asked
  static constexpr MessageT msg_End = FOUR_CHAR("EAbt");

  CAbortCheckAttachment() : LAttachment(msg_AnyMessage, true) {}

 protected:
  void ExecuteSelf(MessageT message, void* ioParam) override;
  void ListenToMessage(MessageT message, void* ioParam) override;

 private:
  void Poll();
  void StopRequest();

  LControl* mAbortButton = nullptr;
  bool mAbortRequested = false;
  bool mPolling = false;
  bool mReturnKeysAbort = false;
};
