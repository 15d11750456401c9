// The analogue front end, reached through the controller's AFE access registers (51h write
// address, 3Ah/3Bh data, 50h read address, 46h/47h read data): gains, offsets, mode registers,
// the per-mode configurations, and the controller's CCD latch timing.
//
// AFE registers: 00h-03h mode, 20h-22h offset magnitude red/green/blue, 24h-26h offset sign
// (1 negative), 28h-2Ah gain red/green/blue.
#pragma once
#include "DeviceTypes.h"
#include "UsbScan.h"

class IAFE : public virtual UsbScan {
 public:
  IAFE();

  // 1 or 0. A write always reaches the chip, whatever the register write mode.
  int WriteAFERegister(UInt16 reg, UInt16 value);
  int ReadAFERegister(UInt16 reg, UInt16* value);
  // Also returns the offset signs to positive.
  int SetAFEGain(UInt8 r, UInt8 g, UInt8 b);
  // Magnitudes above 255 are written as 255.
  int SetAFEOffset(SInt32 r, SInt32 g, SInt32 b);
  int SetAFEMode(UInt8 a, UInt8 b, UInt8 c, UInt8 d);
  // Index 0: colour and grey scans; 1: line art and the chip start. 0 without a list or for an
  // index past it.
  int SetAFEMode(SInt32 index);
  // 1 ms after each pair.
  int WriteAFEMultiRegister(const AFE_Reg* list, SInt32 n);
  void SetAFEScanConfig(const RegTable* table, SInt32 count);
  SInt32 GetAFEResolution() const { return mAFEResolution; }

  int SetCCDLatchRedHigh(UInt8 v);
  int SetCCDLatchRedLow(UInt8 v);
  int SetCCDLatchGreenHigh(UInt8 v);
  int SetCCDLatchGreenLow(UInt8 v);
  int SetCCDLatchBlueHigh(UInt8 v);
  int SetCCDLatchBlueLow(UInt8 v);

  UInt8 Gain(int channel) const { return mGain[channel]; }
  SInt32 Offset(int channel) const { return mOffset[channel]; }

 protected:
  const RegTable* mAFEModes;
  SInt32 mAFEModeCount;
  UInt8 mGain[3];
  SInt32 mOffset[3];
  UInt16 mLEDExposure[3];  // registers 10h-15h as last set through the LED array
};
