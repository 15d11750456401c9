// Eight bytes holding a double or an unsigned 32-bit integer (in the first four bytes).
#pragma once
#include "MacTypes.h"

union UDataType {
  double d;
  UInt32 u;

  UDataType(double value) : d(value) {}
  UDataType(UInt32 value) : d(0) { u = value; }
};
static_assert(sizeof(UDataType) == 8, "a value of the item tables is 8 bytes");
