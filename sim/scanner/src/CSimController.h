// The scanner's USB controller as the driver sees it: the vendor requests, the register file
// 00h-8Fh with the selected register, the data ports to buffer memory and SRAM, the bulk
// set-up bookkeeping, the analogue front end's indirect registers and the USB-side registers.
// It is strict: a request a controller would not take fails and is recorded as a protocol
// error, so a driver fault shows as a failing test, not as silently odd data.
//
// Writing FFh to 0Fh starts the motor: with scanning enabled (01h bit 0) a scan, which moves
// the carriage only while the motor power (02h bit 4) is on; otherwise a move of the feed
// (3Dh-3Fh) plus the two ramps of the fast table, in steps of 2 / (step type of 68h + 1).
// GPIO pin 16 (6Ch bit 7) selects the sensor's resolution mode, which sets the pixel pitch.
// The status register 41h reports the motor, the lamp, the home sensor, the finished feed and
// a scan still starting; 42h-44h the image FIFO; 6Dh the push buttons on its input pins.
#pragma once
#include <string>
#include <vector>

#include "CSimAFE.h"
#include "CSimBulk.h"
#include "CSimCarriage.h"
#include "CSimFaults.h"
#include "CSimLog.h"
#include "CSimGlass.h"
#include "CSimMemory.h"
#include "CSimScanEngine.h"
#include "USBScannerDriver.h"

class CSimController {
 public:
  static constexpr UInt8 kRegisters = 0x90;

  CSimController(CSimLog& log, CSimFaults& faults);
  // Power-up state: every register 00h, memories and the front end cleared, no transfer armed,
  // nothing scanning. The carriage stays where it is.
  void PowerOn();
  // A new device: powered on, the carriage at home, the default glass.
  void Reset();
  void SetConnection(UInt8 connection) { mConnection = connection; }
  void SetBGRRows(bool bgr) { mBGRRows = bgr; }
  // Brings motion and the FIFO up to now; every transfer starts with it.
  void Tick(UInt64 nowMicros);
  UInt32 PacketSize() const { return mConnection == 1 ? 64 : 512; }

  // One transfer each; false fails it. The transaction receives what happened.
  bool Command(CommandBlock& block, KoraSim::Transaction& t);
  // Delivers at most limit bytes of what was asked (a short read).
  bool BulkRead(UInt8* buffer, UInt32* length, UInt32 limit, KoraSim::Transaction& t);
  bool BulkWrite(const UInt8* buffer, UInt32 length, KoraSim::Transaction& t);

  UInt8 Stored(UInt8 reg) const { return reg < kRegisters ? mRegs[reg] : 0; }
  void Poke(UInt8 reg, UInt8 value) {
    if (reg < kRegisters) StoreRegister(reg, value);
  }
  UInt8 Selected() const { return mSelected; }
  UInt8 USBRegister(UInt8 reg) const { return mUSBRegs[reg]; }
  const CSimAFE& AFE() const { return mAFE; }
  CSimMemory& Memory() { return mMemory; }
  CSimGlass& Glass() { return mGlass; }
  const CSimCarriage& Carriage() const { return mCarriage; }
  void PressButtons(UInt8 mask) { mButtons = mask; }
  CSimOptics Optics() const;
  std::vector<KoraSim::ScanRecord> Scans() const;
  void ClearScans() { mScans.clear(); }

 private:
  bool Refuse(const std::string& why);
  bool VendorOut(UInt16 value, UInt16 index, UInt16 length, const UInt8* data);
  bool VendorIn(UInt16 value, UInt16 index, UInt16 length, UInt8* data);
  bool Announce(const UInt8* setup);
  bool Deliver(UInt8* out, UInt32 n);
  // False when the write sets off something the controller refuses.
  bool StoreRegister(UInt8 reg, UInt8 value);
  UInt8 ReadRegister(UInt8 reg);
  UInt16 BufferAddress() const { return UInt16(mRegs[0x2A] << 8 | mRegs[0x2B]); }
  UInt16 SRAMAddress() const { return UInt16(mRegs[0x5B] << 8 | mRegs[0x5C]); }
  UInt16 Twi(UInt8 reg) const { return UInt16(mRegs[reg] << 8 | mRegs[reg + 1]); }
  UInt32 Tri(UInt8 reg) const { return UInt32(mRegs[reg]) << 16 | UInt32(mRegs[reg + 1]) << 8 | mRegs[reg + 2]; }
  UInt8 DeviceStatus() const;
  UInt32 ImageBytesAvailable() const;
  bool ReadImageData(UInt8* out, UInt32 n);
  bool StartMotor();
  void SaveRecord();
  bool BuildScanSetup(CSimScanSetup& s, std::string* why);
  UInt16 MemoryWord(UInt32 byteAddress) const;

  CSimLog& mLog;
  CSimFaults& mFaults;
  UInt8 mRegs[kRegisters] = {};
  UInt8 mSelected = 0;
  bool mWriteTaken = true;
  UInt8 mUSBRegs[256] = {};
  UInt8 mConnection = 2;
  CSimMemory mMemory;
  CSimAFE mAFE;
  CSimBulk mBulk;
  CSimCarriage mCarriage;
  CSimGlass mGlass;
  CSimScanEngine mEngine;
  std::vector<KoraSim::ScanRecord> mScans;
  UInt64 mNow = 0;
  UInt8 mButtons = 0;
  bool mBGRRows = false;
};
