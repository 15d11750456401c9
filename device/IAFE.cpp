/*
 * Reaches the analogue front end's registers through address and data registers of the controller,
 * and builds the gain, offset and mode setters on that one write path. Each setter stops at the
 * first failed write and leaves the earlier ones in place. Gains must be set before offsets, since
 * SetAFEGain clears the offset signs. The latch setters stand apart: they write controller
 * registers directly.
 */
#include "IAFE.h"

#include "PlugInUtilities.h"

namespace {

// Holds gCommFlag at 1 for one scope. The destructor puts the earlier value back on each way out,
// after the return expression has done its writes.
class StForceDirect {
 public:
  StForceDirect() : mSaved(gCommFlag) { gCommFlag = 1; }
  ~StForceDirect() { gCommFlag = mSaved; }

 private:
  UInt8 mSaved;
};

}  // namespace

IAFE::IAFE() : mAFEModes(nullptr), mAFEModeCount(0), mGain{}, mOffset{}, mLEDExposure{} {}

int IAFE::WriteAFERegister(UInt16 reg, UInt16 value) {
  StForceDirect direct;
  // A register number past the cache is still written to the chip, just not remembered.
  if (reg < kAFERegisters) mAFECache[reg][0] = UInt8(value);
  return WriteRegister(0x51, UInt8(reg)) && WriteRegister(0x3A, UInt8(value >> 8)) &&
                 WriteRegister(0x3B, UInt8(value))
             ? 1
             : 0;
}

int IAFE::ReadAFERegister(UInt16 reg, UInt16* value) {
  if (!value) return 0;
  UInt8 hi = 0, lo = 0;
  if (!WriteRegister(0x50, UInt8(reg)) || !ReadRegister(0x46, &hi) || !ReadRegister(0x47, &lo)) return 0;
  *value = UInt16(hi << 8 | lo);
  return 1;
}

int IAFE::SetAFEGain(UInt8 r, UInt8 g, UInt8 b) {
  const UInt8 gains[3] = {r, g, b};
  for (int c = 0; c < 3; ++c)
    if (!WriteAFERegister(UInt16(0x24 + c), 0)) return 0;
  for (int c = 0; c < 3; ++c) {
    if (!WriteAFERegister(UInt16(0x28 + c), gains[c])) return 0;
    mGain[c] = gains[c];
  }
  return 1;
}

int IAFE::SetAFEOffset(SInt32 r, SInt32 g, SInt32 b) {
  const SInt32 offsets[3] = {r, g, b};
  for (int c = 0; c < 3; ++c) {
    // An offset of -300 goes out as magnitude 255 with sign 1, while mOffset keeps -300.
    SInt32 magnitude = offsets[c] < 0 ? -offsets[c] : offsets[c];
    if (!WriteAFERegister(UInt16(0x20 + c), UInt16(magnitude > 255 ? 255 : magnitude))) return 0;
  }
  for (int c = 0; c < 3; ++c) {
    if (!WriteAFERegister(UInt16(0x24 + c), offsets[c] < 0 ? 1 : 0)) return 0;
    mOffset[c] = offsets[c];
  }
  return 1;
}

int IAFE::SetAFEMode(UInt8 a, UInt8 b, UInt8 c, UInt8 d) {
  return WriteAFERegister(0, a) && WriteAFERegister(1, b) && WriteAFERegister(2, c) && WriteAFERegister(3, d) ? 1 : 0;
}

int IAFE::SetAFEMode(SInt32 index) {
  if (!mAFEModes || index < 0 || index >= mAFEModeCount) return 0;
  const RegTable& entry = mAFEModes[index];
  for (UInt16 i = 0; i < entry.count; ++i)
    if (!WriteAFERegister(entry.pairs[2 * i], entry.pairs[2 * i + 1])) return 0;
  return 1;
}

int IAFE::WriteAFEMultiRegister(const AFE_Reg* list, SInt32 n) {
  if (!list && n > 0) return 0;
  for (SInt32 i = 0; i < n; ++i) {
    if (!WriteAFERegister(list[i].address, list[i].value)) return 0;
    DelayTime(1);
  }
  return 1;
}

void IAFE::SetAFEScanConfig(const RegTable* table, SInt32 count) {
  // The table is kept by pointer, so it must outlive its use. A null table forces the count to 0,
  // and SetAFEMode then refuses any index.
  mAFEModes = table;
  mAFEModeCount = table ? count : 0;
}

// Five bits reach each latch register, so 33 would be written as 1.
int IAFE::SetCCDLatchRedHigh(UInt8 v) { return WriteRegister(0x52, v & 0x1F); }
int IAFE::SetCCDLatchRedLow(UInt8 v) { return WriteRegister(0x53, v & 0x1F); }
int IAFE::SetCCDLatchGreenHigh(UInt8 v) { return WriteRegister(0x54, v & 0x1F); }
int IAFE::SetCCDLatchGreenLow(UInt8 v) { return WriteRegister(0x55, v & 0x1F); }
int IAFE::SetCCDLatchBlueHigh(UInt8 v) { return WriteRegister(0x56, v & 0x1F); }
int IAFE::SetCCDLatchBlueLow(UInt8 v) { return WriteRegister(0x57, v & 0x1F); }
