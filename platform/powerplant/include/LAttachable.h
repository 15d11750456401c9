// Objects that carry attachments. A host raises a message with ExecuteAttachments before its
// own default behaviour; every attachment for that message runs, and the default behaviour is
// to run only when none of them said otherwise. Owned attachments go with their host.
#pragma once
#include <vector>

#include "PP_Types.h"

class LAttachment;

class LAttachable {
 public:
  LAttachable() = default;
  virtual ~LAttachable();
  LAttachable(const LAttachable&) = delete;
  LAttachable& operator=(const LAttachable&) = delete;

  virtual void AddAttachment(LAttachment* attachment, LAttachment* before = nullptr, Boolean ownsAttachment = true);
  virtual void RemoveAttachment(LAttachment* attachment);
  // True when the host is to run its own behaviour for the message.
  Boolean ExecuteAttachments(MessageT message, void* ioParam);
  const std::vector<LAttachment*>& GetAttachments() const { return mAttachments; }

 private:
  std::vector<LAttachment*> mAttachments;
  std::vector<LAttachment*> mOwned;
};
