// Byte order reversal of 32- and 16-bit values.
#pragma once
#include "MacTypes.h"

inline unsigned long swap32(unsigned long v) {
  UInt32 x = UInt32(v);
  return (x >> 24) | ((x >> 8) & 0xFF00u) | ((x << 8) & 0xFF0000u) | (x << 24);
}
inline unsigned short swap16(unsigned short v) { return (unsigned short)((v >> 8) | (v << 8)); }
