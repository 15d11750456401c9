/*
 * Gives the scanner's registers and its buffer and SRAM memory a read and write interface on top
 * of the vendor commands. ReadRegister and WriteRegister obey gCommFlag: when it is 0, values come
 * from and go to mRegCache and nothing is sent. Addressed memory transfers set a start address,
 * select a port register, announce the length and then move the data, in that order. SRAM reads
 * and memory writes also wait for the DMA to be idle before and after.
 */
#include "UsbScan.h"

#include <cstring>

#include "Events.h"
#include "PlugInUtilities.h"

UInt8 gCommFlag = 1;
UInt32 gConnectFailedFlag = 0;
UInt32 GPIO_setFlag = 0;
UInt8 bReg6b_GPIO_ControlData = 0;
UInt8 gScanStepMode = 2;
UInt8 gFastStepMode = 0;

namespace {

constexpr UInt8 kReadCommandEcho = 0x84;  // what a lost controller answers to every read
UInt8 gMultiRegisterBuffer[64];

// Direct mode and the write attempts switched for one transfer, restored on every exit.
class StDirectTransfer {
 public:
  StDirectTransfer() : mComm(gCommFlag), mRetry(CtrlWriteRetrySize) {
    gCommFlag = 1;
    CtrlWriteRetrySize = WriteCmdRetry_Scanning;
  }
  ~StDirectTransfer() {
    gCommFlag = mComm;
    CtrlWriteRetrySize = mRetry;
  }

 private:
  UInt8 mComm;
  UInt32 mRetry;
};

}  // namespace

UsbScan::UsbScan()
    : mLinePeriod(0),
      mGammaAddress{},
      mShadingAddress{},
      mShadingCount{},
      mShadingCount4(0),
      mWhiteSource{},
      mDarkSource(nullptr),
      mOpticalResolution(600),
      mAFEResolution(12),
      mCISFlag(0) {
  std::memset(mRegCache, 0, sizeof mRegCache);
  std::memset(mAFECache, 0, sizeof mAFECache);
}

// One byte under kCmdRegister selects a register; two bytes, as in WriteRegister, also set its
// value.
int UsbScan::SetRegisterAddress(UInt8 reg) { return WriteCommand(kCmdRegister, 1, &reg); }

int UsbScan::WriteRegister(UInt8 reg, UInt8 value) {
  if (reg >= kControllerRegisters) return 0;
  if (!gCommFlag) {
    mRegCache[reg].value = value;
    return 1;
  }
  UInt8 pair[2] = {reg, value};
  if (!WriteCommand(kCmdRegister, 2, pair)) return 0;
  // Updated only after the write succeeded, so a failed one leaves the old value for
  // WriteRegisterBit to build on.
  mRegCache[reg].value = value;
  return 1;
}

int UsbScan::ReadRegister(UInt8 reg, UInt8* value) {
  if (!value || reg >= kControllerRegisters) return 0;
  if (!gCommFlag) {
    *value = mRegCache[reg].value;
    return 1;
  }
  if (!SetRegisterAddress(reg)) return 0;
  if (!ReadCommand(kCmdReadRegister, 1, value)) return 0;
  if (*value != kReadCommandEcho) return 1;
  // The echo of the read command may be a real value: ask another register. The register
  // itself is skipped, since reading it again cannot tell the two apart.
  for (UInt8 r = 1; r < kControllerRegisters; ++r) {
    // A register cached as 0x84 proves nothing, so the first other one is asked, and only that
    // one. If register 1 is cached as 0x10 but also reads 0x84, the controller is taken as lost; a
    // different value, or a failed check, lets the first answer stand.
    if (r == reg || mRegCache[r].value == kReadCommandEcho) continue;
    UInt8 check = 0;
    if (SetRegisterAddress(r) && ReadCommand(kCmdReadRegister, 1, &check) && check == kReadCommandEcho) {
      gConnectFailedFlag = 1;
      return 0;
    }
    break;
  }
  return 1;
}

int UsbScan::WriteRegisterBit(UInt8 reg, UInt8 mask, bool on) {
  if (reg >= kControllerRegisters) return 0;
  // The other bits come from the cache, not the device: cached 0x21 with mask 0x01 off writes
  // 0x20. Values sent through WriteMultiRegister do not reach the cache.
  UInt8 v = mRegCache[reg].value;
  return WriteRegister(reg, on ? UInt8(v | mask) : UInt8(v & ~mask));
}

int UsbScan::ReadTwiRegister(UInt8 reg, UInt16* value) {
  if (!value) return 0;
  *value = 0;
  UInt8 hi = 0, lo = 0;
  // The high byte sits in the lower register: 0x12 then 0x34 gives 0x1234.
  if (!ReadRegister(reg, &hi) || !ReadRegister(UInt8(reg + 1), &lo)) return 0;
  *value = UInt16(hi << 8 | lo);
  return 1;
}

int UsbScan::WriteTwiRegister(UInt8 reg, UInt16 value) {
  return WriteRegister(reg, UInt8(value >> 8)) && WriteRegister(UInt8(reg + 1), UInt8(value)) ? 1 : 0;
}

int UsbScan::ReadTriRegister(UInt8 reg, UInt32* value) {
  if (!value) return 0;
  *value = 0;
  UInt8 b[3];
  for (int i = 0; i < 3; ++i)
    if (!ReadRegister(UInt8(reg + i), &b[i])) return 0;
  *value = UInt32(b[0]) << 16 | UInt32(b[1]) << 8 | b[2];
  return 1;
}

int UsbScan::WriteTriRegister(UInt8 reg, UInt32 value) {
  return WriteRegister(reg, UInt8(value >> 16)) && WriteRegister(UInt8(reg + 1), UInt8(value >> 8)) &&
                 WriteRegister(UInt8(reg + 2), UInt8(value))
             ? 1
             : 0;
}

int UsbScan::SetBufferAddress(UInt16 address) { return WriteTwiRegister(kRegBufferAddress, address); }

int UsbScan::SetSRAMAddress(UInt16 address) { return WriteTwiRegister(kRegSRAMAddress, address); }

int UsbScan::ReadBuffer(UInt16 address, UInt8* buffer, UInt32 length) {
  return SetBufferAddress(address) && SetRegisterAddress(kRegBufferReadPort) && SetupBulkRead(length) &&
                 BulkRead(buffer, length)
             ? 1
             : 0;
}

int UsbScan::ReadRawData(UInt8* buffer, UInt32 length) {
  return SetRegisterAddress(kRegBufferReadPort) && SetupBulkRead(length) && BulkRead(buffer, length) ? 1 : 0;
}

int UsbScan::WaitDMAIdle() {
  UInt32 start = TickCount();
  for (;;) {
    int status = 0;
    if (!GetDMAStatus(&status)) return 0;
    if (!(status & kDMABusyBits)) return 1;
    if (MilliSecondsSince(start) > kDMAWaitMs) return 0;
  }
}

int UsbScan::ReadSRAM(UInt16 address, UInt8* buffer, UInt32 length) {
  if (!WaitDMAIdle()) return 0;
  int ok = SetSRAMAddress(address) && SetRegisterAddress(kRegSRAMReadPort) && SetupBulkRead(length) &&
           BulkRead(buffer, length);
  // Waits even when the transfer failed, which is why ok is kept rather than returned at once.
  if (!WaitDMAIdle()) return 0;
  return ok ? 1 : 0;
}

int UsbScan::WriteMemory(UInt16 address, const UInt8* buffer, UInt32 length, bool sram) {
  // With gCommFlag at 0 the address would only reach the cache, and the data would land wherever
  // the controller last pointed.
  StDirectTransfer direct;
  if (!WaitDMAIdle()) return 0;
  if (!(sram ? SetSRAMAddress(address) : SetBufferAddress(address))) return 0;
  if (!SetRegisterAddress(sram ? kRegSRAMWritePort : kRegBufferWritePort)) return 0;
  // BulkWrite replaces this count with that of each piece; the direction and memory bytes stay.
  BulkSetup setup = BulkSetup::Make(true, sram, length);
  int ok = BulkWrite(buffer, length, setup);
  if (!WaitDMAIdle()) return 0;
  return ok;
}

int UsbScan::WriteBuffer(UInt16 address, const UInt8* buffer, UInt32 length) {
  return WriteMemory(address, buffer, length, false);
}

int UsbScan::WriteSRAM(UInt16 address, const UInt8* buffer, UInt32 length) {
  return WriteMemory(address, buffer, length, true);
}

// The register number travels in the index field; gCommFlag and mRegCache play no part.
int UsbScan::WriteUsbRegister(UInt8 reg, UInt8 value) { return WriteCommand(kCmdUSBRegister, reg, 1, &value); }

void UsbScan::WaitMilliSeconds(UInt32 ms) { ::WaitMilliSeconds(ms); }

int UsbScan::ReadStatus(UInt8* status) { return ReadCommand(kCmdDeviceStatus, 1, status); }

int UsbScan::SetScanDataLength(UInt32 length) {
  BulkSetup setup = BulkSetup::Make(false, false, length);
  return WriteCommand(kCmdBulkSetup, sizeof setup.bytes, setup.bytes);
}

// Sends no set-up block, so the length must have been announced first, as SetScanDataLength does.
int UsbScan::ReadDevice(UInt8* buffer, UInt32 length) { return BulkRead(buffer, length); }

int UsbScan::CancelIO() { return CancelBulkRead(); }

int UsbScan::WriteMultiRegister(const UInt8* data, UInt32 length) {
  if (!data || length == 0) return 0;
  int ok = 0;
  for (UInt32 done = 0; done < length; done += sizeof gMultiRegisterBuffer) {
    // 150 bytes go as 64, 64 and 22. The even buffer size keeps a register and value pair from
    // being split; pieces before a failure have already been sent.
    UInt32 piece = length - done < sizeof gMultiRegisterBuffer ? length - done : UInt32(sizeof gMultiRegisterBuffer);
    std::memcpy(gMultiRegisterBuffer, data + done, piece);
    ok = WriteCommand(kCmdRegister, UInt16(piece), gMultiRegisterBuffer);
    if (!ok) break;
  }
  return ok;
}
