// Register records shared by the plug-in's settings, controller and front-end code. All are
// byte-packed: they are copied byte for byte out of the built-in settings.
#pragma once
#include "MacTypes.h"

// One entry of a register set as the settings hold it.
struct RegRecord {
  UInt8 address;
  UInt8 value;
  UInt8 flags;  // bit 0: sent to the device with the set; clear: kept in the register image only
};
static_assert(sizeof(RegRecord) == 3, "register records are packed triples");

// One entry of a 144-entry register image, indexed by register number.
struct RegRec {
  UInt8 value;
  UInt8 flags;
};
static_assert(sizeof(RegRec) == 2, "register image entries are two bytes");

// An analogue front end register and its value.
struct AFE_Reg {
  UInt8 address;
  UInt8 value;
};
static_assert(sizeof(AFE_Reg) == 2, "front end pairs are two bytes");

// A register configuration: count pairs {register, value}.
struct RegTable {
  UInt16 count;
  UInt8* pairs;
};

// An analogue front end register list.
struct AFE_Reg_Tbl {
  UInt32 count;
  AFE_Reg* pairs;
};

constexpr UInt32 kControllerRegisters = 0x90;  // 00h to 8Fh
