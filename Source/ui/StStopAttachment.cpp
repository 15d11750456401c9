/*
 * Detaches an attachment for a scope; a null host or attachment leaves mRemoved false, and the
 * destructor then does nothing.
 */
#include "StStopAttachment.h"

StStopAttachment::StStopAttachment(LAttachable* host, LAttachment* attachment) : mHost(host), mAttachment(attachment) {
  if (!mHost || !mAttachment) return;
  mHost->RemoveAttachment(mAttachment);
  mRemoved = true;
}

StStopAttachment::~StStopAttachment() {
  if (!mRemoved) return;
  const auto& list = mHost->GetAttachments();
  mHost->AddAttachment(mAttachment, list.empty() ? nullptr : list.front(), true);
}
