// ScanCtrl: the short raw scans the calibration and the self checks read. A set-up step
// collects its register changes in the cache (direct mode off), then sends every flagged
// register that differs from the snapshot taken at its start. No shading and no gamma apply.
#include "Events.h"
#include "CalibrationProcedure.h"
#include "DriverEntries.h"
#include "PlugInUtilities.h"
#include "RegisterDump.h"
#include "ScanCtrl.h"
#include "SensorSettings.h"

UInt32 ReadScanSize_forBulkRead = 0;

namespace {

// A set-up that fails part-way leaves register writes going to the chip again.
class StCollect {
 public:
  // SendAllRegister returns at once when it finds the flag set, so a set-up must call it while its
  // collector is still alive.
  StCollect() { gCommFlag = 0; }
  ~StCollect() { gCommFlag = 1; }
};

// Size of the stack buffer into which EndScan_forCalib reads leftover data.
constexpr UInt32 kDrainPiece = 1000;

}  // namespace

// Comes first in a calibration scan: it stores the resolution index that SetupMotor_forCalib reads
// and the acceleration that the later set-ups divide by.
int ScanCtrl::SetupScan_forCalib(SInt32 resolution, SInt32 mode, SInt32 timingMode, SInt32 useForcedPeriod) {
  int code = WaitEnddingFastMotorProc();
  if (code) return code;
  SInt32 index = ResolutionIndexOf(resolution);
  if (index < 0) return kStatusTableLookUp;
  StCollect collect;
  RegRec snapshot[kControllerRegisters];
  // Must be taken before the first setter runs; a change already in the snapshot would look
  // unchanged and not be sent.
  Snapshot(snapshot);
  api_iScanResIdx = index;
  SInt32 a = AccelerationOf(index);
  api_iConfigIdx = ConfigurationOf(a);
  // The configuration tables follow the resolution's own acceleration even when the scan flag
  // holds the scan itself to 1.
  mScanAcceleration = api_wScanFlag & 0x01 ? a : 1;
  // A forced period of zero counts as none, and the timing table is used instead.
  UInt16 period = useForcedPeriod == 1 && gLinePeriod ? gLinePeriod
                                                      : Get_LinePeriod38H39H_data(mConnectionType, timingMode, index,
                                                                                  SpecialMode_foSiS);
  if (!SetLinePeriod(period)) return kStatusIOFailed;
  HeapFreeMemory(reinterpret_cast<void**>(&mRawLine), 0);
  // Cleared together with the buffer, so the size never describes memory that is gone.
  mRawLineBytes = 0;
  SetAFEScanConfig(api_AFEConfig[api_iConfigIdx], 2);
  SetScanConfig(api_CCDConfig[api_iConfigIdx], 2);
  // Mode 1 uses the second front-end mode and configuration table, the other listed modes the
  // first. A mode not listed writes neither table and goes on to SetColorDepth.
  if (mode == 1) {
    if (!SetAFEMode(SInt32(1)) || !WriteConfigTable(1)) return kStatusIOFailed;
  } else if (mode == 8 || mode == 16 || mode == 24 || mode == 42 || mode == 48) {
    if (!SetAFEMode(SInt32(0)) || !WriteConfigTable(0)) return kStatusIOFailed;
  }
  // The scan resolution is multiplied by the acceleration: 300 dpi with a = 2 is set as 600.
  if (!SetColorDepth(mode) || !SetForewordSteps(100) || !SetBackwordSteps(100) || !EnableFastMoveSlope(0) ||
      !SetScanResolution(UInt16(a * resolution)) || !SetFeedSteps(2) || !SetScanStopTimes(0) || !SetLightPWM(0xFF) ||
      !SetMotorPowerBit(0) || !SetMotorDirect(1) || !EnableShading(0) || !DisableGamma() || !SetMotorPowerBit(0) ||
      !EnableAutoGoHome(0) || !SetLampOnOff(0))
    return kStatusIOFailed;
  return SendAllRegister(snapshot);
}

int ScanCtrl::SetupMotor_forCalib(SInt32, SInt32, SInt32 timingMode, SInt32 move, SInt32 autoHome, SInt32) {
  int code = WaitEnddingFastMotorProc();
  if (code) return code;
  StCollect collect;
  RegRec snapshot[kControllerRegisters];
  Snapshot(snapshot);
  const SInt32 index = api_iScanResIdx, conn = mConnectionType;
  if (move) {
    if (!SetFeedSteps(mFastStepMultiplier) || !SetMotorPowerBit(1)) return kStatusIOFailed;
    gChangePWMFlag = 0;
    // The PWM registers come before the slopes, because their top two bits decide how the slope
    // copies are scaled below.
    code = SetPHFREQ(Get_PHFREQ66H_data(conn, timingMode, index));
    if (!code) code = SetMTRPWM(Get_MTRPWM67H_data(conn, timingMode, index), 1);
    if (!code) code = SetFASTPWM(Get_FASTPWM68H_data(conn, timingMode, index), 1);
    if (code) return code;
    mScanStepMultiplier = (CachedRegister(kRegMTRPWM) >> 6) + 1u;
    bool chipset = gCalibResIdex == 9;
    SlopeCurvRec* list = GetSlopeCurvPtr(conn, chipset ? 24 : timingMode, 0);
    if (!list || api_iResolutionCnt < 1) return kStatusTableLookUp;
    // The fast slope is taken from the list's last resolution entry, whatever the scan resolution;
    // only the scan slope further down depends on it.
    SlopeTblRec fast = CreateFixedSlopeWordTable(&list[api_iResolutionCnt - 1]);
    if (!fast.words) return kStatusTableLookUp;
    ScaleSlopeWordTable(fast, UInt8(CachedRegister(kRegFASTPWM) >> 6));
    int ok = SetFastSlopeTable(fast.words, SInt32(fast.count));
    // Freed before the result is tested, so a failed load does not leak the copy.
    FreeSlopeWordTable(fast);
    if (!ok) return kStatusIOFailed;
    SInt32 entry = chipset ? api_iResolutionCnt + 6 : index;
    // The entry is an index plus an offset in one case and a stored global in the other, so it is
    // checked against the list's length before use.
    if (entry < 0 || entry >= SInt32(kSlopeCurves)) return kStatusTableLookUp;
    SlopeTblRec scan = CreateFixedSlopeWordTable(&list[entry]);
    if (!scan.words) return kStatusNoMemory;
    ScaleSlopeWordTable(scan, UInt8(CachedRegister(kRegMTRPWM) >> 6));
    ok = SetScanSlopeTable(scan.words, SInt32(scan.count), nullptr, 0, nullptr, 0);
    FreeSlopeWordTable(scan);
    if (!ok) return kStatusIOFailed;
  }
  if (autoHome && !EnableAutoGoHome(1)) return kStatusIOFailed;
  return SendAllRegister(snapshot);
}

int ScanCtrl::SetupScan23(SInt32 resolution, UInt16 pixels, SInt32 lines, bool homeSensorOff) {
  int code = WaitEnddingFastMotorProc();
  if (code) return code;
  // A resolution of 0 would divide by zero below; 0 lines are accepted.
  if (resolution <= 0 || lines < 0) return kStatusBadParameter;
  {
    StCollect collect;
    RegRec snapshot[kControllerRegisters];
    Snapshot(snapshot);
    mDummyPixels = CachedRegister(0x34);
    SInt32 ratio = mOpticalResolution / resolution;
    SInt32 a = mScanAcceleration > 0 ? mScanAcceleration : 1;
    // A CIS sensor takes one line per colour, so 100 lines become a scan length of 300.
    UInt32 length = IsCIS() ? 3u * UInt32(lines) : UInt32(lines);
    if (!SetWordPerLine(UInt32(double(pixels) * mBytesPerPixel), mColorDepth) ||
        !SetScanMargin(0, UInt16(SInt32(pixels) * ratio / a)) || !SetScanLength(length) || !EnableFastMoveSlope(0) ||
        !SetMotorPowerBit(0))
      return kStatusIOFailed;
    code = SendAllRegister(snapshot);
    if (code) return code;
  }
  // Stands outside the block so that the collector has already ended and the sensor's register
  // writes go straight to the chip.
  if (homeSensorOff && !HPSnsPowerOff()) return kStatusIOFailed;
  return 0;
}

int ScanCtrl::SetupScan2_forCalib(SInt32 resolution, UInt16 pixels, SInt32 lines) {
  return SetupScan23(resolution, pixels, lines, true);
}

int ScanCtrl::SetupScan3_forCalib(SInt32 resolution, UInt16 pixels, SInt32 lines) {
  return SetupScan23(resolution, pixels, lines, false);
}

// Rewrites the register with its cached value and turns the write's 1 or 0 into a status.
int ScanCtrl::ClearScanMode() { return WriteRegister(0x0D, CachedRegister(0x0D)) ? 0 : kStatusIOFailed; }

// Runs after the set-ups. The buffer address and scan mode are reset before scanning is enabled,
// and the call returns once the device reports ready and most of a first line is buffered, so the
// caller can read at once.
int ScanCtrl::StartScan_forCalib(SInt32 motorOn) {
  ReadScanSize_forBulkRead = 0;
  int code = WaitEnddingFastMotorProc();
  if (code) return code;
  if (!SetBufferAddress(kScanDataAddress)) return kStatusIOFailed;
  code = ClearScanMode();
  if (code) return code;
  if (motorOn && !SetMotorPowerBit(1)) return kStatusIOFailed;
  UInt32 log = WriteLogFile;
  GetRegisterData("StartScanforCalib1");
  WriteLogFile = log;
  UInt8 r02 = 0;
  // Bit 1 is cleared in the value read from the chip, which keeps the other bits as the chip has
  // them.
  if (!ReadRegister(0x02, &r02) || !WriteRegister(0x02, UInt8(r02 & ~0x02))) return kStatusIOFailed;
  if (!EnableScan(1) || !SetMotorOnOff(1)) return kStatusIOFailed;
  code = WaitRegister(kRegDeviceStatus, 0x40, 0);
  if (code) return code;
  UInt32 words = 0;
  if (!ReadTriRegister(0x35, &words)) return kStatusIOFailed;
  // Too short a line to leave a margin waits for nothing.
  return WaitAvailable(words / 2 > 100 ? words / 2 - 100 : 0);
}

int ScanCtrl::StopScan_forCalib(SInt32 homeSensorPower) {
  if (homeSensorPower == 1 && !HPSnsPowerOn()) return kStatusIOFailed;
  return EnableScan(0) ? 0 : kStatusIOFailed;
}

// Empties the image FIFO, then waits for status bit 0 to clear before switching the motor off. The
// count is read again after each round because data may still be arriving, and only a count of
// zero ends the loop; 2500 bytes are read as 1000, 1000 and 500.
int ScanCtrl::EndScan_forCalib() {
  UInt8 scratch[kDrainPiece];
  UInt32 start = TickCount();
  for (;;) {
    UInt32 available = 0;
    if (!ReadTriRegister(0x42, &available)) return kStatusIOFailed;
    if (available == 0) break;
    // Bounds the draining if the FIFO keeps refilling; the time is checked between rounds, not
    // between pieces.
    if (MilliSecondsSince(start) >= kDeviceWaitMs) return kStatusIOFailed;
    for (UInt32 left = available; left > 0;) {
      UInt32 piece = left < kDrainPiece ? left : kDrainPiece;
      if (!ReadRawData(scratch, piece)) return kStatusIOFailed;
      left -= piece;
    }
  }
  int code = WaitRegister(kRegDeviceStatus, 0x01, 0);
  if (code) return code;
  return SetMotorOnOff(0) ? 0 : kStatusIOFailed;
}
