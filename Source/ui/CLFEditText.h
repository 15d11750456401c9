// The numeric edit field: dirty from the user's change of its text until it is confirmed.
#pragma once
#include "LEditText.h"

class CLFEditText : public LEditText {
 public:
  explicit CLFEditText(LStream* stream) : LEditText(stream) {}

  Boolean IsDirty() const { return mDirty; }

 protected:
  Boolean mDirty = false;
};
