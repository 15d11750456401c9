// What the scan benchmark's USB access bundle counts.
#pragma once
#include "MacTypes.h"

struct KoraBenchBus {
  UInt64 simNanos = 0;   // processor time inside the simulator
  UInt64 waitNanos = 0;  // processor time of the waits on the bus
  UInt64 transfers = 0;
  UInt64 bytes = 0;
  double lastCallProcess = 0;  // the process's processor time when the last call ended
  UInt64 lastCallSimNanos = 0;  // simNanos then
  double lastCallWall = 0;  // the steady clock's seconds then
};

extern "C" typedef void (*KoraBenchBusTotalsProc)(KoraBenchBus* totals);
