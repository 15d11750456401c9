// A control that shows an icon through its implementation's system control.
#pragma once
#include "LControl.h"

class LIconControl : public LControlPane {
 public:
  static constexpr ClassIDT class_ID = FOUR_CHAR("icnp");
  // Layout data after the control's: i16 icon resource id.
  LIconControl(LStream* stream, ClassIDT impID);

  SInt16 GetIconResourceID() const { return mIconID; }

 private:
  SInt16 mIconID = 0;
};
