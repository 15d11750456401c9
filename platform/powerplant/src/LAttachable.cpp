/*
 * Keeps a host's attachments in running order, with a second list of those the host must delete,
 * and runs them when a message comes. Each attachment points back to its host, and that pointer
 * changes together with the lists.
 */
#include "LAttachable.h"

#include <algorithm>

#include "LAttachment.h"

LAttachable::~LAttachable() {
  std::vector<LAttachment*> owned;
  // Both lists are emptied and the back pointers cleared before anything is deleted, so an
  // attachment's destructor does not call back into a dying host.
  owned.swap(mOwned);
  for (LAttachment* a : mAttachments) a->SetOwnerHost(nullptr);
  mAttachments.clear();
  for (LAttachment* a : owned) delete a;
}

void LAttachable::AddAttachment(LAttachment* attachment, LAttachment* before, Boolean ownsAttachment) {
  if (!attachment) return;
  if (LAttachable* host = attachment->GetOwnerHost()) host->RemoveAttachment(attachment);
  // A null or unknown before finds the end, so the attachment goes last.
  auto at = std::find(mAttachments.begin(), mAttachments.end(), before);
  mAttachments.insert(at, attachment);
  if (ownsAttachment) mOwned.push_back(attachment);
  attachment->SetOwnerHost(this);
}

void LAttachable::RemoveAttachment(LAttachment* attachment) {
  mAttachments.erase(std::remove(mAttachments.begin(), mAttachments.end(), attachment), mAttachments.end());
  mOwned.erase(std::remove(mOwned.begin(), mOwned.end(), attachment), mOwned.end());
  if (attachment && attachment->GetOwnerHost() == this) attachment->SetOwnerHost(nullptr);
}

Boolean LAttachable::ExecuteAttachments(MessageT message, void* ioParam) {
  Boolean executeHost = true;
  // An attachment may remove itself while it runs.
  std::vector<LAttachment*> list = mAttachments;
  for (LAttachment* a : list) {
    // The copied pointer may be stale by now; it is compared, not followed, until found in the
    // live list.
    if (std::find(mAttachments.begin(), mAttachments.end(), a) == mAttachments.end()) continue;
    if (!a->Execute(message, ioParam)) executeHost = false;
  }
  return executeHost;
}
