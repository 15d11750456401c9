// The controller register protocol: registers 00h-8Fh read and written one byte at a time
// through a cache of every register, 16- and 24-bit values with the high byte in the lowest
// register, and blocks moved between the host and the controller's buffer memory and SRAM
// through its data ports.
//
// Direct mode (gCommFlag 1) sends every register write at once and reads the chip; outside it
// writes only fill the cache and reads answer from it, until the controller object sends the
// whole set. In direct mode the cache takes a value only once the chip has taken the write.
#pragma once
#include "DeviceTypes.h"
#include "UsbCmd.h"

extern UInt8 gCommFlag;
extern UInt32 gConnectFailedFlag;
extern UInt32 GPIO_setFlag;
extern UInt8 bReg6b_GPIO_ControlData;
extern UInt8 gScanStepMode;
extern UInt8 gFastStepMode;

constexpr UInt8 kRegSRAMWritePort = 0x28;
constexpr UInt8 kRegBufferAddress = 0x2A;
constexpr UInt8 kRegLinePeriod = 0x38;
constexpr UInt8 kRegBufferWritePort = 0x3C;
constexpr UInt8 kRegDeviceStatus = 0x41;
constexpr UInt8 kRegBufferReadPort = 0x45;
constexpr UInt8 kRegSRAMReadPort = 0x4E;
constexpr UInt8 kRegSRAMAddress = 0x5B;
constexpr UInt8 kRegPHFREQ = 0x66;
constexpr UInt8 kRegMTRPWM = 0x67;
constexpr UInt8 kRegFASTPWM = 0x68;
constexpr UInt8 kRegGPIOControl = 0x6B;
constexpr UInt8 kUSBRegBusWidth = 0x12;
constexpr UInt32 kDMAWaitMs = 1000;
constexpr UInt8 kAFERegisters = 64;

class UsbScan : public UsbCmd {
 public:
  UsbScan();

  // 1 success, 0 failure.
  int SetRegisterAddress(UInt8 reg);
  int WriteRegister(UInt8 reg, UInt8 value);
  int ReadRegister(UInt8 reg, UInt8* value);
  // The cached value with the bits of mask set (on) or cleared, written.
  int WriteRegisterBit(UInt8 reg, UInt8 mask, bool on);
  int ReadTwiRegister(UInt8 reg, UInt16* value);
  int WriteTwiRegister(UInt8 reg, UInt16 value);
  int ReadTriRegister(UInt8 reg, UInt32* value);
  int WriteTriRegister(UInt8 reg, UInt32 value);
  int SetBufferAddress(UInt16 address);
  int SetSRAMAddress(UInt16 address);
  int ReadBuffer(UInt16 address, UInt8* buffer, UInt32 length);
  int WriteBuffer(UInt16 address, const UInt8* buffer, UInt32 length);
  int ReadSRAM(UInt16 address, UInt8* buffer, UInt32 length);
  int WriteSRAM(UInt16 address, const UInt8* buffer, UInt32 length);
  int ReadRawData(UInt8* buffer, UInt32 length);
  int WriteUsbRegister(UInt8 reg, UInt8 value);
  void WaitMilliSeconds(UInt32 ms);
  UInt16 GetHMVersion() const { return mVersion; }

  // Facilities no part of the driver uses.
  int ReadStatus(UInt8* status);
  int SetScanDataLength(UInt32 length);
  int ReadDevice(UInt8* buffer, UInt32 length);
  int CancelIO();
  int WriteMultiRegister(const UInt8* data, UInt32 length);

  UInt8 CachedRegister(UInt8 reg) const { return reg < kControllerRegisters ? mRegCache[reg].value : 0; }
  UInt16 LinePeriod() const { return mLinePeriod; }
  const RegRec* RegisterCache() const { return mRegCache; }
  // The cache only: the next write of the register carries the change.
  void ClearCachedBits(UInt8 reg, UInt8 mask) {
    if (reg < kControllerRegisters) mRegCache[reg].value &= UInt8(~mask);
  }
  SInt32 OpticalResolution() const { return mOpticalResolution; }
  SInt32 AFEResolution() const { return mAFEResolution; }
  bool IsCIS() const { return mCISFlag != 0; }
  UInt8 CachedAFERegister(UInt8 reg) const { return reg < kAFERegisters ? mAFECache[reg][0] : 0; }
  UInt16 GammaAddress(int channel) const { return mGammaAddress[channel]; }
  UInt16 ShadingAddress(int channel) const { return mShadingAddress[channel]; }

 protected:
  // Polls the DMA status until idle: 0 when the poll fails or the DMA stays busy over 1000 ms.
  int WaitDMAIdle();
  int WriteMemory(UInt16 address, const UInt8* buffer, UInt32 length, bool sram);

  RegRec mRegCache[kControllerRegisters];
  UInt16 mLinePeriod;

  // The controller object's layout of the chip, shared by all its components.
  UInt8 mAFECache[kAFERegisters][2];  // byte 0: low byte of the last value written
  UInt16 mGammaAddress[3];             // red, green, blue
  UInt16 mShadingAddress[3];
  UInt32 mShadingCount[3];  // pixels of each channel's shading data
  UInt32 mShadingCount4;
  const UInt16* mWhiteSource[3];  // gains of red, green, blue
  const UInt16* mDarkSource;      // dark levels, shared by the channels
  SInt32 mOpticalResolution;      // 600, 1200 or 2400
  SInt32 mAFEResolution;          // 12, 14 or 16 bits
  SInt32 mCISFlag;                // -1 for a contact image sensor, else 0
};
