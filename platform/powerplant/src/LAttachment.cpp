/*
 * Runs an attachment on its own message, or on all with msg_AnyMessage, and takes it off its host
 * when destroyed.
 */
#include "LAttachment.h"

#include "LAttachable.h"

LAttachment::~LAttachment() {
  if (mOwnerHost) mOwnerHost->RemoveAttachment(this);
}

Boolean LAttachment::Execute(MessageT message, void* ioParam) {
  if (mMessage != msg_AnyMessage && message != mMessage) return true;
  ExecuteSelf(message, ioParam);
  return mExecuteHost;
}
