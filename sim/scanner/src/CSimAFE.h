// The analogue front end's indirect register file: 16-bit registers reached through the
// controller's registers 51h (write address), 3Ah/3Bh (data, committed on 3Bh) and 50h (read
// address, data in 46h/47h).
#pragma once
#include "MacTypes.h"

class CSimAFE {
 public:
  static constexpr UInt8 kRegisters = 64;

  void Clear();
  bool Write(UInt8 address, UInt16 value);
  UInt16 Read(UInt8 address) const { return address < kRegisters ? mRegs[address] : 0; }

 private:
  UInt16 mRegs[kRegisters] = {};
};
