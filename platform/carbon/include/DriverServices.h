// Driver Services stand-in: the short pause of a driver that must not hold the processor while
// it waits for a device.
#pragma once
#include "MacTypes.h"

// Positive: milliseconds; negative: microseconds.
typedef SInt32 Duration;
constexpr Duration durationMicrosecond = -1;
constexpr Duration durationMillisecond = 1;

extern "C" {
// Sleeps for the duration. With the virtual clock it returns at once: time there moves only as
// the clock is advanced or read, so a waiter that re-reads TickCount sees it move as before.
KORA_EXPORT OSStatus DelayFor(Duration expirationTime);
}
