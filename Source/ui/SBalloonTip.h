// One row of a window's tip table: the pane and the string list entry of its help text.
#pragma once
#include "MacTypes.h"

struct SBalloonTip {
  UInt32 pane;
  SInt16 list;
  SInt16 index;
};
static_assert(sizeof(SBalloonTip) == 8, "a tip row is 8 bytes");
