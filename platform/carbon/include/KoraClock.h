// Test control of the tick clock. By default TickCount follows a monotonic clock; in virtual
// mode it moves only when advanced, or by a fixed step on every read so waits end.
#pragma once
#include "MacTypes.h"

extern "C" {
KORA_EXPORT void KoraClockUseVirtual(Boolean on);
KORA_EXPORT Boolean KoraClockIsVirtual(void);
KORA_EXPORT void KoraClockAdvanceTicks(UInt32 ticks);
KORA_EXPORT void KoraClockSetTicks(UInt32 ticks);
// Virtual time, in microseconds, so sub-tick steps add up.
KORA_EXPORT void KoraClockAdvanceMicros(UInt64 micros);
KORA_EXPORT UInt64 KoraClockMicros(void);
// Each TickCount read advances virtual time by this many microseconds (0: off).
KORA_EXPORT void KoraClockSetAutoAdvance(UInt64 microsPerRead);
}
