// Fixed-point arithmetic of the Toolbox: 16.16 numbers.
#pragma once
#include "MacTypes.h"

extern "C" {
// numer / denom as a Fixed; a zero denominator gives the largest value of the numerator's sign.
KORA_EXPORT Fixed FixRatio(SInt16 numer, SInt16 denom);
}
