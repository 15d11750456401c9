// Text Utilities stand-in: the localized comparison of the system script (Roman).
#pragma once
#include "MacTypes.h"

extern "C" {
// Sort order of two texts: -1, 0 or 1. Letters compare without regard to case first; case and
// the remaining bytes only break ties, so 0 means the texts are the same bytes.
KORA_EXPORT SInt16 CompareText(const void* aPtr, const void* bPtr, SInt16 aLen, SInt16 bLen, Handle itl2Handle);
// Whether two length-prefixed texts are equal; without case sensitivity the letters a to z
// equal A to Z. Accented letters always count as themselves.
KORA_EXPORT Boolean EqualString(ConstStr255Param a, ConstStr255Param b, Boolean caseSensitive, Boolean diacSensitive);
}
