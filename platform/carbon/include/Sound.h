// Sound Manager stand-in: the system beep makes no sound here; it is counted, so that a test
// sees how often the user would have heard it.
#pragma once
#include "MacTypes.h"

extern "C" {
KORA_EXPORT void SysBeep(short duration);
// Test hooks: the beeps since the last reset.
KORA_EXPORT long KoraSysBeepCount(void);
KORA_EXPORT void KoraSysBeepReset(void);
}
