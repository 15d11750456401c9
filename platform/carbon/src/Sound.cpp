/*
 * Counts beeps in an atomic instead of sounding them.
 */
#include "Sound.h"

#include <atomic>

namespace {
std::atomic<long> gBeeps{0};
}

extern "C" {

void SysBeep(short) { ++gBeeps; }

long KoraSysBeepCount(void) { return gBeeps; }

void KoraSysBeepReset(void) { gBeeps = 0; }

}  // extern "C"
