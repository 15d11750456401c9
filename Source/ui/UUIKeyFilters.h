// Key filters of the driver's edit fields.
#pragma once
#include "UKeyFilters.h"

class UUIKeyFilters {
 public:
  UUIKeyFilters() = delete;
  // Digits and one decimal point (a point in the selection does not count: the key replaces
  // it); every other printing character is refused, the minus sign included.
  static EKeyStatus DecimalField(TEHandle te, UInt16 keyCode, UInt16& charCode, EventModifiers modifiers);
};
