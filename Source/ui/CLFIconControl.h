// The driver's icon control: the class library's, over the driver's own implementation, so
// that it shows an icon of the icon database rather than one its layout names.
#pragma once
#include "LIconControl.h"

class CLFIconControl : public LIconControl {
 public:
  static constexpr ClassIDT class_ID = FOUR_CHAR("LFic");
  CLFIconControl(LStream* stream, ClassIDT impID) : LIconControl(stream, impID) {}
  static LPane* Create(LStream* stream);
};
