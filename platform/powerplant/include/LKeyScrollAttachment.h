// Scrolls a view with the Home, End, Page Up and Page Down keys (message 814); other keys,
// the arrows among them, are left to the view.
#pragma once
#include "LAttachment.h"

class LView;

class LKeyScrollAttachment : public LAttachment {
 public:
  explicit LKeyScrollAttachment(LView* view) : LAttachment(814, true), mView(view) {}

 protected:
  void ExecuteSelf(MessageT message, void* ioParam) override;

 private:
  LView* mView;
};
