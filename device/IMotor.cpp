/*
 * Controls the motor through register bits and uploads step tables into device memory. The table
 * setters send their data through WriteSlope, then write half the entry count to the size
 * registers and clear Z1/Z2 registers. The addresses in mSlopeAddress start at 0 and have to be
 * filled before those setters run, or the tables all land at address 0. Bits of register 02h are
 * changed one at a time, and SetMotorOnOff then sends the cached register and starts the motion.
 */
#include "IMotor.h"

#include <vector>

#include "UByteOrder.h"

namespace {
constexpr UInt8 kRegMotor = 0x02;
constexpr UInt8 kDirectionBackward = 0x04;
constexpr UInt8 kFastSlope = 0x08;
constexpr UInt8 kMotorPower = 0x10;
constexpr UInt8 kAutoGoHome = 0x20;
constexpr UInt8 kBackTrackDisabled = 0x40;
}  // namespace

IMotor::IMotor()
    : mForwardSteps(0),
      mBackwardSteps(0),
      mLinesPerStep(1),
      mBeginScanLine(0),
      mVerticalResolution(0),
      mFastSlopeAllowed(0),
      mAutoHomeAllowed(0),
      mSlopeAddress{},
      mScanStepMultiplier(1),
      mFastStepMultiplier(1) {}

// A null or empty table gives 0 without a transfer, so the setters fail before they touch a size
// register.
int IMotor::WriteSlope(UInt16 address, const UInt16* table, SInt32 n) {
  if (!table || n <= 0) return 0;
  std::vector<UInt8> bytes(size_t(n) * 2);
  for (SInt32 i = 0; i < n; ++i) UByteOrder::PutU16LE(&bytes[size_t(i) * 2], table[i]);
  return WriteBuffer(address, bytes.data(), UInt32(bytes.size()));
}

int IMotor::SetDebugMoveTable(const UInt16* table, SInt32 n) {
  for (int i = 0; i < 5; ++i)
    if (!WriteSlope(mSlopeAddress[i], table, n)) return 0;
  // The size registers count pairs of entries in 8 bits, so n may be at most 511; 510 entries give
  // 255.
  UInt8 half = UInt8(n / 2);
  for (UInt8 reg : {UInt8(0x21), UInt8(0x24), UInt8(0x69), UInt8(0x6A), UInt8(0x5F)})
    if (!WriteRegister(reg, half)) return 0;
  for (UInt8 reg = 0x60; reg <= 0x65; ++reg)
    if (!WriteRegister(reg, 0)) return 0;
  return 1;
}

int IMotor::SetFastSlopeTable(const UInt16* table, SInt32 n) {
  if (!WriteSlope(mSlopeAddress[3], table, n) || !WriteSlope(mSlopeAddress[4], table, n)) return 0;
  UInt8 half = UInt8(n / 2);
  if (!WriteRegister(0x6A, half) || !WriteRegister(0x5F, half)) return 0;
  // Only the Z2 bytes are cleared here; 60h to 62h keep the Z1 value of the scan tables.
  for (UInt8 reg = 0x63; reg <= 0x65; ++reg)
    if (!WriteRegister(reg, 0)) return 0;
  return 1;
}

int IMotor::SetScanSlopeTable(const UInt16* first, SInt32 n1, const UInt16* second, SInt32 n2, const UInt16* third,
                              SInt32 n3) {
  // Counts of 0 and 1 both halve to 0, which would leave the table without a size. Pointer and
  // count are replaced together so that the size register matches the data sent.
  if (!second || n2 / 2 == 0) {
    second = first;
    n2 = n1;
  }
  if (!third || n3 / 2 == 0) {
    third = first;
    n3 = n1;
  }
  if (!WriteSlope(mSlopeAddress[0], first, n1) || !WriteSlope(mSlopeAddress[1], second, n2) ||
      !WriteSlope(mSlopeAddress[2], third, n3))
    return 0;
  const UInt8 regs[3] = {0x21, 0x24, 0x69};
  const SInt32 counts[3] = {n1, n2, n3};
  for (int i = 0; i < 3; ++i) {
    UInt8 back = 0;
    // The value read back is not compared; only a failed read ends the call.
    if (!WriteRegister(regs[i], UInt8(counts[i] / 2)) || !ReadRegister(regs[i], &back)) return 0;
  }
  for (UInt8 reg : {UInt8(0x63), UInt8(0x64), UInt8(0x65), UInt8(0x60), UInt8(0x61), UInt8(0x62)})
    if (!WriteRegister(reg, 0)) return 0;
  return 1;
}

UInt32 IMotor::CountStepsSlopeTable(const UInt16* table, SInt32 n) {
  UInt32 sum = 0;
  for (SInt32 i = 0; table && i < n; ++i) sum += table[i];
  return sum;
}

UInt16 IMotor::LastStepsSlopeTable(const UInt16* table, SInt32 n) { return table && n > 0 ? table[n - 1] : 0; }

int IMotor::SetZ1Z2mod(UInt32 z1, UInt32 z2) {
  WriteTriRegister(0x60, z1);
  WriteTriRegister(0x63, z2);
  return 0;
}

// Uploads the entries alone; the size registers keep their values.
int IMotor::SetSlopeTable(UInt16 address, const UInt16* table, SInt32 n, UInt16* out) {
  if (out) *out = 0;
  return WriteSlope(address, table, n);
}

int IMotor::GetSlopeTable(UInt16 address, UInt16* table, SInt32 n, UInt16*) {
  if (!table || n <= 0) return 0;
  std::vector<UInt8> bytes(size_t(n) * 2);
  if (!ReadBuffer(address, bytes.data(), UInt32(bytes.size()))) return 0;
  // The caller's table is filled only after the whole read has succeeded.
  for (SInt32 i = 0; i < n; ++i) table[i] = UByteOrder::GetU16LE(&bytes[size_t(i) * 2]);
  return 1;
}

int IMotor::SetForewordSteps(UInt8 steps) {
  if (!WriteRegister(0x22, steps)) return 0;
  // Stored after the write, so a failed transfer leaves the member at the last value the device
  // took.
  mForwardSteps = steps;
  return 1;
}

int IMotor::SetBackwordSteps(UInt8 steps) {
  if (!WriteRegister(0x23, steps)) return 0;
  mBackwardSteps = steps;
  return 1;
}

int IMotor::SetFeedSteps(UInt32 steps) { return WriteTriRegister(0x3D, steps & 0x3FFFF); }

int IMotor::SetScanFedSteps(UInt8 steps) { return WriteRegister(0x1F, steps); }

int IMotor::SetScanStopTimes(UInt8 n) {
  // The top three bits of 5Eh are kept and the count goes into the lower five. With A5h cached, n
  // = 3 writes A3h and n = 0 writes A2h.
  UInt8 v = UInt8(CachedRegister(0x5E) & 0xE0);
  return WriteRegister(0x5E, n == 0 ? UInt8(v | 2) : UInt8(v | (n & 0x1F)));
}

int IMotor::SetMotorDirect(SInt32 forward) { return WriteRegisterBit(kRegMotor, kDirectionBackward, forward == 0); }

int IMotor::SetMotorOnOff(SInt32 on) {
  if (!on) return WriteRegisterBit(kRegMotor, kMotorPower, false);
  // The power bit goes out as the cache holds it, since this branch does not set it. Register 02h
  // comes first so that the motion starts with the cached direction and slope bits.
  return WriteRegister(kRegMotor, CachedRegister(kRegMotor)) && WriteRegister(0x0F, 0xFF) ? 1 : 0;
}

int IMotor::SetMotorPowerBit(SInt32 on) { return WriteRegisterBit(kRegMotor, kMotorPower, on != 0); }

// While mFastSlopeAllowed is 0, its value after construction, a request for on clears the bit;
// EnableAutoGoHome depends on mAutoHomeAllowed in the same way.
int IMotor::EnableFastMoveSlope(SInt32 on) { return WriteRegisterBit(kRegMotor, kFastSlope, on && mFastSlopeAllowed); }

int IMotor::EnableAutoGoHome(SInt32 on) { return WriteRegisterBit(kRegMotor, kAutoGoHome, on && mAutoHomeAllowed); }

int IMotor::DisableBackTrack(SInt32 on) { return WriteRegisterBit(kRegMotor, kBackTrackDisabled, on != 0); }

int IMotor::FeedFinish() {
  UInt8 v = 0;
  if (!ReadRegister(kRegDeviceStatus, &v)) return 0;
  return v & 0x20 ? 1 : 0;
}
