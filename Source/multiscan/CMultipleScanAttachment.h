// The multiple-document mode's attachment on the scan thread: while a found document goes to
// the host the thread reads its rows from the document's temporary file instead of the
// device; every band of a run is processed the way the step in hand needs.
#pragma once
#include "LAttachment.h"

class CMultiMode;

class CMultipleScanAttachment : public LAttachment {
 public:
  explicit CMultipleScanAttachment(CMultiMode* mode) : LAttachment(msg_AnyMessage, true), mMultiMode(mode) {}

 protected:
  void ExecuteSelf(MessageT message, void* ioParam) override;

 private:
  CMultiMode* mMultiMode;
};
