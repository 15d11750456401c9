// The colour modes and the tests of their kind; the film-type test.
#pragma once
#include "MacTypes.h"

enum EColorMode : UInt32 {
  kColorModeBW = 0,         // black and white, 1 bit
  kColorModeGray = 1,       // grey, 8 bits
  kColorModeGray16 = 2,     // grey, 16 bits
  kColorModeColor = 3,      // colour, 24 bits
  kColorModeColorDoc = 4,   // the second 24-bit colour mode (colour document)
  kColorModeColor48 = 5,    // colour, 48 bits
};

inline bool IsColorMode(EColorMode m) { return m == kColorModeColor || m == kColorModeColorDoc || m == kColorModeColor48; }
inline bool IsGrayMode(EColorMode m) { return m == kColorModeGray || m == kColorModeGray16; }
inline bool IsBackWhiteMode(EColorMode m) { return m == kColorModeBW; }
inline bool Is16bitMode(EColorMode m) { return m == kColorModeGray16 || m == kColorModeColor48; }
// Film types 0 and 2 are negatives.
inline bool IsNegativeFilm(unsigned long filmType) { return filmType == 0 || filmType == 2; }
