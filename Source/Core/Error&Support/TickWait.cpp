/*
 * Polls the tick clock between short sleeps; zero ticks returns without sleeping.
 */
#include "TickWait.h"

#include "DriverServices.h"
#include "Events.h"

UInt32 WaitTicksSince(UInt32 startTick, UInt32 ticks) {
  for (;;) {
    UInt32 passed = TickCount() - startTick;
    if (passed >= ticks) return passed;
    DelayFor(durationMillisecond);
  }
}
