// Takes an attachment off its host for a scope and puts it back first in the host's list,
// the host owning it.
#pragma once
#include "LAttachable.h"
#include "LAttachment.h"

class StStopAttachment {
 public:
  StStopAttachment(LAttachable* host, LAttachment* attachment);
  ~StStopAttachment();
  StStopAttachment(const StStopAttachment&) = delete;
  StStopAttachment& operator=(const StStopAttachment&) = delete;

 private:
  LAttachable* mHost;
  LAttachment* mAttachment;
  bool mRemoved = false;
};
