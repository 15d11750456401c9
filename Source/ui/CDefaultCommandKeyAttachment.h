// Command-W closes the front driver window when it has a close box; the key goes no further.
#pragma once
#include "LAttachment.h"

class CDefaultCommandKeyAttachment : public LAttachment {
 public:
  CDefaultCommandKeyAttachment(MessageT message, Boolean executeHost) : LAttachment(message, executeHost) {}

 protected:
  void ExecuteSelf(MessageT message, void* ioParam) override;
};
