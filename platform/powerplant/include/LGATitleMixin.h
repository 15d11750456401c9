// What grey-appearance controls with a title keep: the title, its text traits and whether the
// title is hilited with the control.
#pragma once
#include <cstring>

#include "PP_Types.h"

class LGATitleMixin {
 public:
  virtual ~LGATitleMixin() = default;
  StringPtr GetTitle(Str255 out) const {
    std::memcpy(out, mTitle, size_t(mTitle[0]) + 1);
    return out;
  }
  void SetTitleText(ConstStr255Param title) { std::memcpy(mTitle, title, size_t(title[0]) + 1); }
  ResIDT GetTextTraitsID() const { return mTextTraitsID; }
  void SetTextTraitsID(ResIDT id) { mTextTraitsID = id; }
  bool GetHiliteTitle() const { return mHiliteTitle; }

 protected:
  Str255 mTitle = {0};
  ResIDT mTextTraitsID = 0;
  bool mHiliteTitle = false;
};
