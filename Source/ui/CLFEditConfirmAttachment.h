// The attachment that confirms an edited numeric field before a click elsewhere. There are no
// numeric fields yet, so there is never anything to confirm and the host always goes on.
#pragma once
#include "LAttachment.h"

class CLFEditConfirmAttachment : public LAttachment {
 public:
  CLFEditConfirmAttachment(MessageT message, Boolean executeHost) : LAttachment(message, executeHost) {}

 protected:
  void ExecuteSelf(MessageT message, void* ioParam) override;
};
