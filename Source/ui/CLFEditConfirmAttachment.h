// Confirms a dirty edit field before a click elsewhere in an active driver window is handled;
// a confirmation that a listener handled swallows the click.
#pragma once
#include "LAttachment.h"

class CLFEditConfirmAttachment : public LAttachment {
 public:
  CLFEditConfirmAttachment(MessageT message, Boolean executeHost) : LAttachment(message, executeHost) {}

 protected:
  void ExecuteSelf(MessageT message, void* ioParam) override;
};
