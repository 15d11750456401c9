// The multiple-document mode's attachment on the controller: while 0x8414 is on it answers
// the hooks of the host's image-information, transfer, pending-transfer and idle steps with
// the steps of the run, and makes the controller scan at the mode's resolutions.
#pragma once
#include "LAttachment.h"

class CMultiMode;

class CMultipleAttachment : public LAttachment {
 public:
  explicit CMultipleAttachment(CMultiMode* mode) : LAttachment(msg_AnyMessage, true), mMultiMode(mode) {}

 protected:
  void ExecuteSelf(MessageT message, void* ioParam) override;

 private:
  CMultiMode* mMultiMode;
};
