// The scanner's USB controller as the driver sees it: the vendor requests, the register file
// 00h-8Fh with the selected register, the data ports to buffer memory and SRAM, the bulk
// set-up bookkeeping, the analogue front end's indirect registers and the USB-side registers.
// It is strict: a request a controller would not take fails and is recorded as a protocol
// error, so a driver fault shows as a failing test, not as silently odd data.
//
// Stages still to come plug in here: the carriage and motor (status register 41h), and the
// scan engine that fills the image FIFO (42h-44h and reads through 45h at address 1100h).
#pragma once
#include <string>

#include "CSimAFE.h"
#include "CSimBulk.h"
#include "CSimFaults.h"
#include "CSimLog.h"
#include "CSimMemory.h"
#include "USBScannerDriver.h"

class CSimController {
 public:
  static constexpr UInt8 kRegisters = 0x90;

  CSimController(CSimLog& log, CSimFaults& faults);
  // Power-up state: every register 00h, memories and the front end cleared, no transfer armed.
  void PowerOn();
  void SetConnection(UInt8 connection) { mConnection = connection; }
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

 private:
  bool Refuse(const std::string& why);
  bool VendorOut(UInt16 value, UInt16 index, UInt16 length, const UInt8* data);
  bool VendorIn(UInt16 value, UInt16 index, UInt16 length, UInt8* data);
  bool Announce(const UInt8* setup);
  bool Deliver(UInt8* out, UInt32 n);
  void StoreRegister(UInt8 reg, UInt8 value);
  UInt8 ReadRegister(UInt8 reg) const;
  UInt16 BufferAddress() const { return UInt16(mRegs[0x2A] << 8 | mRegs[0x2B]); }
  UInt16 SRAMAddress() const { return UInt16(mRegs[0x5B] << 8 | mRegs[0x5C]); }
  UInt8 DeviceStatus() const;
  UInt32 ImageBytesAvailable() const;
  bool ReadImageData(UInt8* out, UInt32 n);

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
};
