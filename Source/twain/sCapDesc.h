// The capability description table: 53 standard and 54 private capabilities, in order.
#pragma once
#include "CCapMgr.h"

extern SMakeCapParam sCapDesc[];
extern const UInt32 sNumOfCapDesc;
