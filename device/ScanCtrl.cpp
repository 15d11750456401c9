/*
 * Keeps the controller's register image and turns it into the values the rest of the driver works
 * with, and runs the chip's power, start-up, GPIO and clock sequences. SetConfig loads the image
 * and decodes it without sending anything; Initiate then powers the chip and sends the flagged
 * entries, so the image has to be loaded first. Single bits are changed through the cached
 * registers, which must therefore match the chip. The slope helpers at the end make private copies
 * of motor curves that can be scaled without altering the source.
 */
#include "ScanCtrl.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <iterator>

#include "DriverEntries.h"
#include "PlugInUtilities.h"
#include "kNewPtr.h"

UInt32 PowerControlerFlag = 0;
UInt32 gScanInitFlag = 0;
UInt32 gInitAct_Flag = 1;
UInt32 gDmyWrite = 1;
UInt32 TwoTable_Enable = 1;
UInt32 dwScanBufferSize = 0x200000;
UInt8 SiSChipsetType = 0;
UInt32 HomeSns_status = 0;
SInt32 gThreadCount = 0, gAttachCount = 0, gThreadNum = 0;
UInt8 CPUSpeedType = 0;
UInt32 WriteLogFile = 0;

ScanCtrl ScanObj;

namespace {

constexpr UInt8 kRegGPIOData1 = 0x6D;    // pins 1-8
constexpr UInt8 kRegGPIOEnable1 = 0x6F;
constexpr UInt8 kRegGPIOData9 = 0x6C;    // pins 9-16
constexpr UInt8 kRegGPIOEnable9 = 0x6E;
constexpr UInt8 kRegGPIOData17 = 0x6B;   // pins 17, 18
constexpr UInt8 kRegGPIOMode = 0x7E;
constexpr UInt8 kPinCount = 18;

// Indexed by resolution code (0 for 600, 1 for 1200, 2 for 2400), then front-end depth code (0 for
// 12 bits, 1 for 14), then colour. The colours lie 0x100 apart at 12 bits and 0x400 apart at 14.
constexpr UInt16 kGammaAddresses[3][2][3] = {
    {{0x0900, 0x0A00, 0x0B00}, {0x0900, 0x0D00, 0x1100}},
    {{0x1100, 0x1200, 0x1300}, {0x1100, 0x1500, 0x1900}},
    {{0x2000, 0x2100, 0x2200}, {0x2000, 0x2400, 0x2800}},
};
// Indexed by resolution code, then colour; the spacing grows with the resolution: 0x2A0, 0x550,
// 0xA80.
constexpr UInt16 kShadingAddresses[3][3] = {{0x0000, 0x02A0, 0x0540}, {0x0000, 0x0550, 0x0AA0}, {0x0000, 0x0A80, 0x1500}};

}  // namespace

ScanCtrl::ScanCtrl()
    : mConnectionType(1),
      mExtraFeedSteps(0),
      mScanAcceleration(1),
      mRingLines(0),
      mRingIndex(0),
      mColorLineDistance(0),
      mStaggerDistance(0),
      mConfigCount(0),
      mImageBuffer(nullptr),
      mReadPointer(nullptr),
      mBufferStart(nullptr),
      mBufferEnd(nullptr),
      mLineRing(nullptr),
      mLineRingBlock(nullptr),
      mBytesRead(0),
      mBytesRemaining(0),
      mReadBlockSize(0),
      mRawLine(nullptr),
      mRawLineBytes(0),
      mBufferHandlerActive(0),
      mBGRLineSequence(0),
      mConfigTables(nullptr),
      mGPIO6CurrentControl(0),
      mCarry(nullptr),
      mCarryBytes(0),
      mCarryUsed(0) {
  UInt32 log = WriteLogFile;
  WriteLogFile = 1;
  CPUSpeedType = 0;
  ++gThreadCount;
  ++gAttachCount;
  gThreadNum = gThreadCount;
  WriteLogFile = log;
}

// The plug-in's code may go at any time; shutting the scanner down is TerminateDriver's, which
// the framework calls while the plug-in is loaded. Here only memory is given back.
ScanCtrl::~ScanCtrl() {
  FreeScanBuffers();
  HeapFreeMemory(reinterpret_cast<void**>(&mImageBuffer), 0);
  if (gThreadCount > 0) --gThreadCount;
}

void ScanCtrl::Snapshot(RegRec* out) const { std::memcpy(out, mRegCache, sizeof mRegCache); }

// The table is copied straight over the cache, so entry n must describe register n. Registers
// beyond count stay zero with their flags clear, and the loops that send the image skip them. The
// only failure is the allocation, which comes before the cache is touched.
int ScanCtrl::SetConfig(const RegRec* table, UInt16 count) {
  void* scratch = HeapAllocate(256, 0);
  if (!scratch) {
    MessageBox("Error", "Internal Error : Allocate memory error !");
    return 0;
  }
  std::memset(mRegCache, 0, sizeof mRegCache);
  UInt32 n = count < kControllerRegisters ? count : kControllerRegisters;
  if (table) std::memcpy(mRegCache, table, n * sizeof(RegRec));
  // Has to precede the decoding below: mFastSlopeAllowed is read from this same bit.
  if (TwoTable_Enable) mRegCache[0x02].value |= 0x08;
  UInt8 r05 = mRegCache[0x05].value;
  // For example, 0x50 in register 05h gives a = 1 and b = 1: 1200 dpi, 14 bits, gamma tables at
  // 0x1100, 0x1500 and 0x1900, shading at 0x0000, 0x0550 and 0x0AA0, and slope tables from 0x1000
  // in steps of 0x20.
  UInt8 a = UInt8(r05 >> 6 & 3), b = UInt8(r05 >> 4 & 3);
  mForwardSteps = mRegCache[0x22].value;
  mOpticalResolution = a == 1 ? 1200 : a == 2 ? 2400 : 600;
  mAFEResolution = b == 1 ? 14 : b == 2 ? 16 : 12;
  mScanAcceleration = (mRegCache[0x18].value & 3) + 1;
  mCISFlag = mRegCache[0x01].value & 0x80 ? -1 : 0;
  // The table has no row for 16 bits (b = 2) or for the codes of 3; in those cases the gamma
  // addresses keep their earlier values.
  if (a <= 2 && b <= 1)
    for (int c = 0; c < 3; ++c) mGammaAddress[c] = kGammaAddresses[a][b][c];
  if (a <= 2)
    for (int c = 0; c < 3; ++c) mShadingAddress[c] = kShadingAddresses[a][c];
  // Code 3 gives 4800, which matches no slope base, so the slope addresses stay as they were.
  SInt32 r = 600 << a;
  if (r == 600 || r == 1200 || r == 2400) {
    UInt16 base = r == 600 ? 0x0800 : r == 1200 ? 0x1000 : 0x2000;
    for (int i = 0; i < 5; ++i) mSlopeAddress[i] = UInt16(base + 0x20 * i);
  }
  UInt8 fastType = mRegCache[0x68].value >> 6;
  // Type 3 is held at 2, so this multiplier ends at 4, while the scan multiplier below can reach
  // 8.
  mFastStepMultiplier = 1u << (fastType < 2 ? fastType : 2);
  mScanStepMultiplier = 1u << (mRegCache[0x67].value >> 6);
  mLinesPerStep = UInt8((mRegCache[0x1E].value & 0x0F) + 1);
  mDummyPixels = mRegCache[0x34].value;
  mLinePeriod = UInt16(mRegCache[0x38].value << 8 | mRegCache[0x39].value);
  mFastSlopeAllowed = mRegCache[0x02].value >> 3 & 1;
  mAutoHomeAllowed = mRegCache[0x02].value >> 5 & 1;
  mLEDExposure[0] = UInt16(mRegCache[0x10].value << 8 | mRegCache[0x11].value);
  mLEDExposure[1] = UInt16(mRegCache[0x12].value << 8 | mRegCache[0x13].value);
  mLEDExposure[2] = UInt16(mRegCache[0x14].value << 8 | mRegCache[0x15].value);
  // Bit 5 is pin 6 in both registers: the flag is set only when the pin is an output and is driven
  // high.
  mGPIO6CurrentControl = (mRegCache[0x6D].value & 0x20) && (mRegCache[0x6F].value & 0x20) ? 1 : 0;
  HeapFreeMemory(&scratch, 0);
  return 1;
}

// A fixed register image of an older controller revision; nothing writes it here.
// The fixed register set: 01h to 87h ascending, all zero, each 16- and 24-bit register of the
// register map in one write. Left out are the registers whose write moves data or starts the
// chip rather than holding a value: the chip initialise (0Eh), the memory ports (28h, 3Ch,
// 45h, 4Eh), the front-end access (3Ah, 3Bh, 51h) and the status and data count (41h-44h).
int ScanCtrl::SetRegData() {
  static const UInt8 kLeftOut[] = {0x0E, 0x28, 0x3A, 0x3B, 0x3C, 0x41, 0x42, 0x43, 0x44, 0x45, 0x4E, 0x51};
  static const struct {
    UInt8 reg, bytes;
  } kWide[] = {{0x10, 2}, {0x12, 2}, {0x14, 2}, {0x25, 3}, {0x2A, 2}, {0x2C, 2}, {0x30, 2},
               {0x32, 2}, {0x35, 3}, {0x38, 2}, {0x5B, 2}, {0x60, 3}, {0x63, 3}};
  int result = 0;
  // r moves on by the width just written, so the low bytes of a wide register are not written a
  // second time: 10h takes two bytes and the next register is 12h.
  for (UInt32 r = 0x01; r <= 0x87;) {
    if (std::find(std::begin(kLeftOut), std::end(kLeftOut), r) != std::end(kLeftOut)) {
      ++r;
      continue;
    }
    UInt8 bytes = 1;
    for (const auto& w : kWide)
      if (w.reg == r) bytes = w.bytes;
    const UInt8 reg = UInt8(r);
    result = bytes == 3 ? WriteTriRegister(reg, 0) : bytes == 2 ? WriteTwiRegister(reg, 0) : WriteRegister(reg, 0);
    r += bytes;
  }
  return result;
}

// Pairs hold the register at 2i and its value at 2i + 1. The first failed write ends the loop and
// leaves the earlier ones in place; an empty table gives 0, the same as a failure.
int ScanCtrl::WriteConfigTable(SInt32 index) {
  if (!mConfigTables || index < 0 || index >= mConfigCount) return 0;
  const RegTable& t = mConfigTables[index];
  int ok = 0;
  for (UInt16 i = 0; i < t.count; ++i) {
    ok = WriteRegister(t.pairs[2 * i], t.pairs[2 * i + 1]);
    if (!ok) break;
  }
  return ok;
}

int ScanCtrl::SendAllRegister(const RegRec* snapshot) {
  // A set flag means writes have been going to the chip directly, so nothing is waiting to be
  // sent. Otherwise the flag is set first, so that the writes below reach the chip, and it stays
  // set on return.
  if (gCommFlag) return 0;
  gCommFlag = 1;
  for (UInt32 r = 0; r < kControllerRegisters; ++r) {
    if (!(mRegCache[r].flags & 1)) continue;
    // Without a snapshot every flagged register is sent, changed or not.
    if (snapshot && snapshot[r].value == mRegCache[r].value) continue;
    if (!WriteRegister(UInt8(r), mRegCache[r].value)) return kStatusIOFailed;
  }
  return 0;
}

void ScanCtrl::SetScanConfig(const RegTable* table, SInt32 count) {
  // Only the pointer is kept, so the tables must outlive their use. A null table forces the count
  // to 0, which makes WriteConfigTable refuse every index.
  mConfigTables = table;
  mConfigCount = table ? count : 0;
}

int ScanCtrl::EnableScan(SInt32 on) { return WriteRegisterBit(0x01, 0x01, on != 0); }

// With output set, this makes the pin an output and ignores level; otherwise it sets the pin's
// data bit. Pin 10, for example, is bit 0x02 of 6Ch for data and of 6Eh for the direction. Pin 0
// only rewrites the cached value, and pins above 18 are refused.
int ScanCtrl::SetGPIOBit(UInt8 pin, bool output, bool level) {
  if (pin > kPinCount) return 0;
  if (pin == 0) return WriteRegister(output ? kRegGPIOEnable1 : kRegGPIOData1, CachedRegister(output ? kRegGPIOEnable1 : kRegGPIOData1));
  if (pin <= 8) return WriteRegisterBit(output ? kRegGPIOEnable1 : kRegGPIOData1, UInt8(1 << (pin - 1)), output || level);
  if (pin <= 16) {
    UInt8 bit = UInt8(1 << (pin - 9));
    if (!output) return WriteRegisterBit(kRegGPIOData9, bit, level);
    UInt8 mode = CachedRegister(kRegGPIOMode), data17 = CachedRegister(kRegGPIOData17);
    // Pin 13 needs two more bits cleared, in 7Eh and 6Bh, and both are written before its output
    // is enabled.
    if (pin == 13) {
      mode = UInt8(mode & ~0x01);
      data17 = UInt8(data17 & ~0x40);
    }
    return WriteRegister(kRegGPIOMode, mode) && WriteRegister(kRegGPIOData17, data17) &&
                   WriteRegister(kRegGPIOEnable9, UInt8(CachedRegister(kRegGPIOEnable9) | bit))
               ? 1
               : 0;
  }
  UInt8 bit = UInt8(pin == 17 ? 0x01 : 0x02);
  if (!output) return WriteRegisterBit(kRegGPIOData17, bit, level);
  // Pins 17 and 18 work the other way round: they become outputs by clearing a mode bit, not by
  // setting an enable bit.
  return WriteRegisterBit(kRegGPIOMode, pin == 17 ? 0x10 : 0x20, false);
}

int ScanCtrl::SetOutputModeOfGPIO(UInt8 pin) { return SetGPIOBit(pin, true, true); }

// Only exactly 1 drives the pin high; any other value drives it low.
int ScanCtrl::SetGPIOData(UInt8 pin, SInt32 level) { return SetGPIOBit(pin, false, level == 1); }

int ScanCtrl::PowerControler(SInt32 on) {
  if (on == 1) {
    if (PowerControlerFlag) return 1;
    // The levels are set before the pins become outputs, so that no pin drives an unintended level
    // when it is switched over. The real sequence follows: pin 8 up, pin 9 down, then 17 and 10
    // up, with 100 ms between the stages.
    if (!SetGPIOData(8, 0) || !SetGPIOData(9, 1) || !SetGPIOData(17, 0) || !SetGPIOData(10, 0)) return 0;
    for (UInt8 pin : {UInt8(8), UInt8(9), UInt8(17), UInt8(10)})
      if (!SetOutputModeOfGPIO(pin)) return 0;
    if (!SetGPIOData(8, 1)) return 0;
    DelayTime(100);
    if (!SetGPIOData(9, 0)) return 0;
    DelayTime(100);
    if (!SetGPIOData(17, 1) || !SetGPIOData(10, 1)) return 0;
    // Set only after the last step, so a call after a failure runs the whole sequence again.
    PowerControlerFlag = 1;
    return 1;
  }
  if (PowerControlerFlag != 1) return 1;
  // These are the levels power-up ended with, so nothing changes until pin 9 rises. From there the
  // sequence is undone in reverse order, with 20 ms between the stages.
  if (!SetGPIOData(9, 0) || !SetGPIOData(10, 1) || !SetGPIOData(17, 1) || !SetGPIOData(8, 1)) return 0;
  for (UInt8 pin : {UInt8(9), UInt8(10), UInt8(17), UInt8(8)})
    if (!SetOutputModeOfGPIO(pin)) return 0;
  if (!SetGPIOData(9, 1)) return 0;
  DelayTime(20);
  if (!SetGPIOData(10, 0) || !SetGPIOData(17, 0)) return 0;
  DelayTime(20);
  if (!SetGPIOData(8, 0)) return 0;
  PowerControlerFlag = 0;
  return WriteRegister(0x01, 0);
}

int ScanCtrl::SetElectricCurrent_forASIC(SInt32 mode) {
  mGPIO6CurrentControl = 1;
  // Mode 1 ends with pin 6 low and any other mode with it high; in both cases the pin is high when
  // it becomes an output.
  if (mode == 1) return SetGPIOData(6, 1) && SetOutputModeOfGPIO(6) && SetGPIOData(6, 0) ? 1 : 0;
  return SetGPIOData(6, 1) && SetOutputModeOfGPIO(6) ? 1 : 0;
}

int ScanCtrl::Initiate(void*) {
  if (!SetLampOnOff(0) || !PowerControler(1)) return kStatusIOFailed;
  DelayTime(100);
  // Takes the GPIO registers as the chip now holds them, so that the loop that sends the image
  // further down writes those values back instead of stale cached ones.
  if (gScanInitFlag == 1) {
    for (UInt8 r = 0x6B; r <= 0x6F; ++r) {
      if (!(mRegCache[r].flags & 1)) continue;
      UInt8 v = 0;
      if (!ReadRegister(r, &v)) return kStatusIOFailed;
      mRegCache[r].value = v;
    }
  }
  mRingIndex = 0;
  SetScanConfig(nullptr, 0);
  void* work = HeapAllocate(kControllerRegisters * sizeof(RegRec), 0);
  if (!work) return kStatusNoSettings;
  // A buffer left from an earlier call is used again. mBufferEnd addresses its last byte, not the
  // one after it.
  if (!mImageBuffer) {
    dwScanBufferSize = 0x200000;
    mImageBuffer = static_cast<UInt8*>(HeapAllocate(dwScanBufferSize, 0));
    if (!mImageBuffer) {
      HeapFreeMemory(&work, 0);
      return kStatusNoSettings;
    }
    mBufferEnd = mImageBuffer + dwScanBufferSize - 1;
  }
  int code = 0;
  SetAFEMode(SInt32(1));
  // The first failure sets code, which ends this loop and skips the later loading steps, while the
  // work block is still freed.
  for (UInt32 r = 0; r < kControllerRegisters && !code; ++r)
    if ((mRegCache[r].flags & 1) && !WriteRegister(UInt8(r), mRegCache[r].value)) code = kStatusIOFailed;
  if (!code && (CachedRegister(0x05) & 0x08) && gInitAct_Flag && !SetDefaultGamma()) code = kStatusIOFailed;
  // A ten-word table is written to the first slope address once; success clears gDmyWrite, so
  // later calls skip it, and a failure leaves it set for another try.
  if (!code && gInitAct_Flag && gDmyWrite) {
    UInt16 dummy[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    UInt16 out = 0;
    if (SetSlopeTable(mSlopeAddress[0], dummy, 10, &out)) gDmyWrite = 0;
    else code = kStatusIOFailed;
  }
  HeapFreeMemory(&work, 0);
  if (code) return code;
  return WriteUsbRegister(0x0F, 1) ? 0 : kStatusIOFailed;
}

int ScanCtrl::Terminate() {
  FreeScanBuffers();
  HeapFreeMemory(reinterpret_cast<void**>(&mImageBuffer), 0);
  // These point into the block just freed, so they are cleared along with it.
  mBufferEnd = mReadPointer = mBufferStart = nullptr;
  return CloseScannerEx();
}

int ScanCtrl::CheckASICInitBit() {
  UInt8 v = 0;
  if (!ReadRegister(0x01, &v)) return kStatusIOFailed;
  // Bits 4 and 5 are ignored; bit 7 must be set and the rest clear. 0xB0 masks to 0x80 and counts
  // as kept state, while 0x81, with the scan enable bit on, counts as a first start.
  return (v & 0xCF) == 0x80 ? 0 : kStatusFirstStart;
}

int ScanCtrl::InitScannerChip() {
  int ok = WriteRegister(0x0E, 1);
  // The half second is waited even after a failed write; the result is the write's alone.
  DelayTime(500);
  return ok;
}

// The low byte is the speed and a non-zero second byte selects the internal clock: 0x0130 is speed
// 48, internal, and writes 0x46 | 0x80 = 0xC6 to USB register 10h.
int ScanCtrl::SetClockSpeed(SInt32 speed) {
  UInt8 s = UInt8(speed & 0xFF);
  bool internal = (speed >> 8 & 0xFF) != 0;
  UInt8 add = s == 24 ? 0x00 : s == 40 ? 0x20 : s == 48 ? 0x30 : 0x10;
  if (!WriteRegister(0x09, UInt8(CachedRegister(0x09) | add))) return 0;
  UInt8 clock;
  switch (s) {
    case 12: clock = 0x10; break;
    case 18:
    case 28: clock = 0x22; break;
    case 36: clock = 0x52; break;
    case 48: clock = 0x46; break;
    default: clock = 0x02; break;
  }
  if (internal) clock |= 0x80;
  return WriteUsbRegister(0x10, clock);
}

UInt8 ScanCtrl::CheckSiSType() {
  if (GetHMVersion() > 0x304) AdjustLinePeriod();
  return SiSChipsetType;
}

int ScanCtrl::GetScannerDevStatus(UInt8* status) { return ReadRegister(kRegDeviceStatus, status); }

int ScanCtrl::SetCISExposureTime(UInt16 r, UInt16 g, UInt16 b) {
  // Stops at the first channel that fails; channels already set keep their new times.
  return SetRCISExpTim(r) && SetGCISExpTim(g) && SetBCISExpTim(b) ? 1 : 0;
}

int ScanCtrl::SetRGBCISExpoTime(SInt32 channel, UInt16 t) {
  switch (channel) {
    case 1: return SetRCISExpTim(t);
    case 2: return SetGCISExpTim(t);
    case 3: return SetBCISExpTim(t);
    default: return 0;
  }
}

int ScanCtrl::SetLEDArray(UInt16 r, UInt16 g, UInt16 b) {
  const UInt16 v[3] = {r, g, b};
  for (int c = 0; c < 3; ++c) {
    // Stored before the write, so GetScanLEDArray reports the requested value even if the chip
    // refused it.
    mLEDExposure[c] = v[c];
    if (!WriteTwiRegister(UInt8(0x10 + 2 * c), v[c])) return 0;
  }
  return 1;
}

void ScanCtrl::GetScanLEDArray(UInt16* r, UInt16* g, UInt16* b) const {
  if (r) *r = mLEDExposure[0];
  if (g) *g = mLEDExposure[1];
  if (b) *b = mLEDExposure[2];
}

// ---- Slope word copies -----------------------------------------------------------------------

namespace {
// The copy belongs to the caller, who releases it with FreeSlopeWordTable. An empty source and a
// failed allocation both come back as null words.
SlopeTblRec CopySlope(const SlopeCurvRec* source) {
  if (!source || !source->words || source->count == 0) return {0, nullptr};
  auto* words = static_cast<UInt16*>(HeapAllocate(source->count * sizeof(UInt16), 0));
  if (!words) return {0, nullptr};
  std::memcpy(words, source->words, source->count * sizeof(UInt16));
  return {source->count, words};
}
}  // namespace

SlopeTblRec CreateSlopeWordTable(const SlopeCurvRec* source, ...) { return CopySlope(source); }
SlopeTblRec CreateFixedSlopeWordTable(const SlopeCurvRec* source, ...) { return CopySlope(source); }

void FreeSlopeWordTable(SlopeTblRec& table) {
  HeapFreeMemory(reinterpret_cast<void**>(&table.words), 0);
  table.count = 0;
}

// A doubled period that no longer fits 16 bits stays the longest period there is, rather than
// wrapping round to a short one.
void ScaleSlopeWordTable(SlopeTblRec& table, UInt8 stepType) {
  for (UInt32 i = 0; table.words && i < table.count; ++i) {
    // Step type 1 leaves an entry as it is and 3 halves it (1000 becomes 500). Type 0 doubles it:
    // 36864 would become 73728 and is held at 65535.
    UInt32 v = 2u * table.words[i] / (stepType + 1u);
    table.words[i] = UInt16(v > 0xFFFF ? 0xFFFF : v);
  }
}
