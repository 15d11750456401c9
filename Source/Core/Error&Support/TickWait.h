// The driver's one wait on the tick clock, shared by the framework and the device plug-in.
//
// A wait returns once at least the ticks asked have passed on TickCount since the start tick
// (an unsigned difference, so a wrap of the counter changes nothing). The calling thread does
// nothing else meanwhile and yields to no other thread, but it does not hold the processor:
// it sleeps in steps of at most a millisecond, re-reading the clock after each.
#pragma once
#include "MacTypes.h"

// The ticks that had passed when the wait ended.
UInt32 WaitTicksSince(UInt32 startTick, UInt32 ticks);
