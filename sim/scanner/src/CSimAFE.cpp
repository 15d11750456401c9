/*
 * Holds the front end's register values and refuses addresses from 64 up.
 */
#include "CSimAFE.h"

void CSimAFE::Clear() {
  for (UInt16& r : mRegs) r = 0;
}

bool CSimAFE::Write(UInt8 address, UInt16 value) {
  if (address >= kRegisters) return false;
  mRegs[address] = value;
  return true;
}
