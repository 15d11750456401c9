// Gestalt stand-in: the selectors the driver asks for.
#pragma once
#include "MacTypes.h"

constexpr OSType gestaltSystemVersion = FOUR_CHAR("sysv");
constexpr OSType gestaltColorMatchingVersion = FOUR_CHAR("cmtc");  // ColorSync, BCD: 0x0450 is 4.5

extern "C" {
KORA_EXPORT OSErr Gestalt(OSType selector, SInt32* response);
// Tests may answer a selector themselves.
KORA_EXPORT void KoraGestaltSet(OSType selector, SInt32 value);
}
