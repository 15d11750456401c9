/*
 * Measures the lamp times and shading coefficients of a scan mode and keeps them in the cache.
 * DesignCalibration loads the mode's record if there is one, and otherwise runs Calibration, which
 * measures dark, tunes the lamp and measures white, and then appends the result.
 * SearchStartPosition is a separate path: it tunes the lamp for edge detection, scans a band of
 * lines and leaves a step count in wBoundaryStep, by which Calibration later moves. Results pass
 * from step to step in globals, so the order of the steps matters.
 */
#include "Events.h"
#include "CalibrationProcedure.h"

#include <algorithm>
#include <cstring>

#include "CalibrationCache.h"
#include "DriverEntries.h"
#include "Files.h"
#include "PlugInUtilities.h"
#include "ScanCtrl.h"
#include "ShadingComputation.h"

UInt16 gDoCaliXRes = 0;
UInt16 gDoCaliBPP = 24;
UInt16 gShadingMotBPP = 24;
UInt16 gLinePeriod = 0;
UInt16 gShadingXRes = 0;
// An end of 0 means there is no earlier result, and the tuning then begins in the middle of its
// range.
UInt16 gLampOffReg[6] = {kLEDWindowStart, 0, kLEDWindowStart, 0, kLEDWindowStart, 0};
UInt16 gRedLampOff = 0, gGreenLampOff = 0, gBlueLampOff = 0;
UInt16 wpeak[3], wmin[3];
UInt8 gMaxGreen = 0;
UInt8 gStaticOffReg[3], gStaticGainReg[3];
UInt16 FarSenRes = 300, FarMotorRes = 300, SeSttPosRes = 300;

namespace {

// CheckShadingDataSub reads columns 0, 1, 3, 4 and 5 as resolution, colour mode, timing mode, line
// period and connection. The row of kCaliModeEnd stops its walk and must stay last.
constexpr UInt16 kShippedCaliMode[][kCaliModeWords] = {
    {1200, 4, 100, 48, 43177, 1, 0, 0, 0},  //
    {600, 4, 100, 48, 26665, 1, 0, 0, 0},   //
    {600, 4, 100, 48, 13302, 1, 0, 0, 0},   //
    {600, 4, 100, 48, 7601, 1, 0, 0, 0},    //
    {1200, 4, 100, 48, 53092, 1, 0, 0, 0},  //
    {1200, 4, 100, 48, 14253, 2, 0, 0, 0},  //
    {600, 4, 100, 48, 7126, 2, 0, 0, 0},    //
    {600, 4, 100, 48, 11402, 2, 0, 0, 0},   //
    {600, 4, 100, 48, 13303, 2, 0, 0, 0},   //
    {1200, 4, 100, 48, 26665, 2, 0, 0, 0},  //
    {600, 4, 100, 48, 38955, 1, 0, 0, 0},   //
    {kCaliModeEnd, kCaliModeEnd, kCaliModeEnd, kCaliModeEnd, kCaliModeEnd, kCaliModeEnd, kCaliModeEnd, 0, 0},
};
constexpr size_t kCaliModeRows = sizeof kShippedCaliMode / sizeof kShippedCaliMode[0];
UInt16 gCaliMode[kCaliModeRows][kCaliModeWords];

struct StLoadCaliMode {
  StLoadCaliMode() { ResetCaliMode(); }
} gLoadCaliMode;

constexpr UInt8 kPeakAccepted = 127;
constexpr UInt32 kBandLines = 50;
constexpr UInt8 kBusy = 0x01;

// The rows of the three colours in a line of three colour rows.
void ColourRows(int rows[3]) {
  // rows[c] is the row of colour c. Green is the middle row in both orders, which
  // SearchTheBoundary relies on.
  bool bgr = ScanObj.BGRLineSequence() != 0;
  rows[0] = bgr ? 2 : 0;
  rows[1] = 1;
  rows[2] = bgr ? 0 : 2;
}

void PeakAndMinimum(const UInt8* samples, UInt32 n, UInt16* peak, UInt16* minimum) {
  UInt8 hi = 0, lo = 255;
  for (UInt32 i = 0; i < n; ++i) {
    hi = std::max(hi, samples[i]);
    lo = std::min(lo, samples[i]);
  }
  *peak = hi;
  *minimum = n ? lo : 0;
}

UInt16 Clamp(UInt16 v, UInt16 low, UInt16 high) { return v < low ? low : v > high ? high : v; }

// H: the longest on-time the tuning may try, the line period of the tuning's resolution less 1.
UInt16 UpperBound(UInt16 resolution) {
  SInt32 conn = ScanObj.ConnectionType();
  UInt16 period = resolution < ScanObj.GetOpticalResolution()
                      ? Get_LinePeriod38H39H_MinData(conn, gDoCaliBPP, 1, SpecialMode_foSiS)
                      : Get_LinePeriod38H39H_data(conn, gDoCaliBPP, api_iScanResIdx, SpecialMode_foSiS);
  // The test also keeps period - 1 from wrapping when the table gives 0. Callers take a result of
  // 0 as a failed table lookup.
  if (period <= kLEDWindowStart) return 0;
  return std::min<UInt16>(UInt16(period - 1), kLEDLongest);
}

// Owns a heap block for the length of a scope, so the many early returns need no cleanup. get() is
// null if the allocation failed. The object must not be copied, or the block would be freed twice.
class StBuffer {
 public:
  explicit StBuffer(UInt32 bytes) : mBlock(static_cast<UInt8*>(HeapAllocate(bytes, 0))) {}
  ~StBuffer() { HeapFreeMemory(reinterpret_cast<void**>(&mBlock), 0); }
  UInt8* get() const { return mBlock; }

 private:
  UInt8* mBlock;
};

// A failed tuning leaves the lamp off.
int TuningFailed(int code) {
  if (!ScanObj.SetLampOnOff(0)) return kStatusIOFailed;
  return code;
}

// One round: a line scanned, read and the scan ended.
int TuningRound(UInt8* line, UInt32 bytes) {
  int code = ScanObj.StartScan_forCalib(0);
  if (!code) code = ReadDataToBuffer(line, 0, 0, bytes);
  if (!code) code = ScanObj.StopScan_forCalib(0);
  return code;
}

// Searches each colour's LED on-time for a peak inside the window check_peak accepts, one scanned
// line a round. The edge flag picks other starting times and another scan setup, and adds a
// contrast check at the end.
int TuneColour(bool edge) {
  const UInt16 r = gDoCaliXRes;
  const UInt32 W = ScanObj.GetMaxScanWidth(), R = UInt32(ScanObj.GetOpticalResolution());
  if (r == 0 || R == 0) return kStatusTableLookUp;
  // With a maximum width of 10004, an optical resolution of 1200 and r = 300, w is 2501 and is
  // rounded up to 2502. Each colour row has 2 bytes more, so a line is 3 * 2504 = 7512 bytes; the
  // peaks are taken over the first w of a row.
  UInt32 w = W * r / R;
  if (w % 2) ++w;
  const UInt32 row = w + 2, bytes = 3 * row;
  StBuffer line(bytes + 10);
  if (!line.get()) return kStatusNoMemory;
  if (edge && !ScanObj.WriteRegister(0x20, ScanObj.CachedRegister(0x20))) return TuningFailed(kStatusIOFailed);
  if (!ScanObj.SetMotorPowerBit(0) || !ScanObj.SetLampOnOff(0) || !ScanObj.SetColorDepth(8) || !ScanObj.DisableGamma())
    return TuningFailed(kStatusIOFailed);
  int code = ScanObj.SetupScan_forCalib(r, gDoCaliBPP, gDoCaliBPP, edge ? 0 : 1);
  if (!code) code = ScanObj.SetupMotor_forCalib(r, gDoCaliBPP, gDoCaliBPP, 1, 0, 0);
  if (code) return TuningFailed(code);
  const UInt16 H = UpperBound(r);
  if (H == 0) return TuningFailed(kStatusTableLookUp);
  const UInt16 starts[3] = {UInt16(edge ? gRedLampOff : gLampOffReg[1]), UInt16(edge ? gGreenLampOff : gLampOffReg[3]),
                            UInt16(edge ? gBlueLampOff : gLampOffReg[5])};
  UInt16 value[3], low[3], high[3];
  bool inWindow[3] = {false, false, false};
  for (int c = 0; c < 3; ++c) {
    // An earlier result may come from a longer line period, so it is brought into this one's
    // range.
    value[c] = starts[c] ? Clamp(starts[c], kLEDWindowStart, H) : UInt16((kLEDWindowStart + H) / 2);
    low[c] = kLEDWindowStart;
    high[c] = H;
  }
  if (!ScanObj.SetCISExposureTime(value[0], value[1], value[2]) || !ScanObj.SetLampOnOff(1))
    return TuningFailed(kStatusIOFailed);
  code = edge ? ScanObj.SetupScan3_forCalib(r, UInt16(row), 1) : ScanObj.SetupScan2_forCalib(r, UInt16(row), 1);
  if (code) return TuningFailed(code);
  int rows[3];
  ColourRows(rows);
  for (int round = 1;; ++round) {
    code = TuningRound(line.get(), bytes);
    if (code) return TuningFailed(code);
    for (int c = 0; c < 3; ++c) {
      PeakAndMinimum(line.get() + size_t(rows[c]) * row, w, &wpeak[c], &wmin[c]);
      // A colour once in the window keeps its time, but its peak is still measured for the checks
      // after the loop.
      if (inWindow[c]) continue;
      inWindow[c] = check_peak(&value[c], &low[c], &high[c], UInt8(wpeak[c])) != 0;
      value[c] = Clamp(value[c], kLEDWindowStart, H);
    }
    code = ScanObj.EndScan_forCalib();
    if (code) return TuningFailed(code);
    // The times are set even after the last round, so the device ends up with the values stored
    // below.
    if (!ScanObj.SetCISExposureTime(value[0], value[1], value[2])) return TuningFailed(kStatusIOFailed);
    if (inWindow[0] && inWindow[1] && inWindow[2]) break;
    if (round < kTuningRounds) continue;
    // Out of rounds, a colour outside the window still passes with a peak of 127 or more; a darker
    // one fails the tuning.
    for (int c = 0; c < 3; ++c)
      if (wpeak[c] < kPeakAccepted) return TuningFailed(kStatusLEDTuning);
    break;
  }
  if (!ScanObj.HPSnsPowerOn()) return TuningFailed(kStatusIOFailed);
  for (int c = 0; c < 3; ++c) {
    gLampOffReg[2 * c] = kLEDWindowStart;
    gLampOffReg[2 * c + 1] = value[c];
  }
  if (edge) {
    gRedLampOff = value[0];
    gGreenLampOff = value[1];
    gBlueLampOff = value[2];
    // The darkest sample must reach 35 percent of the peak: with a peak of 200, a minimum of 69
    // fails and 70 passes. The new starting times are already stored by then.
    for (int c = 0; c < 3; ++c)
      if (wmin[c] < UInt32(wpeak[c]) * 35 / 100) return TuningFailed(kStatusLEDTuning);
  }
  gMaxGreen = UInt8(wpeak[1]);
  return 0;
}

// Loads a record found in the cache: the file stands at its CALI_DATA_HEAD. A record whose data
// is neither of the two layouts of its mode is not ours to use.
ESearch LoadRecord(const DATA_HEAD& head) {
  CALI_DATA_HEAD cali{};
  if (!ReadCaliDataHead(hCaliFile, &cali)) return ESearch::Unreadable;
  const UInt32 n = ShadingPixels(head.wXResolution);
  // DesignCalibration asks for buffers of (W + 140) * 2 + 10 bytes, which is W + 145 words, and n
  // + 1 words must fit.
  if (n + 1 > ScanObj.GetMaxScanWidth() + 145u) return ESearch::TooMany;
  // For n = 5000 the data must be 20004 bytes, one gain and one dark array, or 60012, three of
  // each. The checks come before the globals are changed, so a refused record leaves them alone.
  const bool one = head.dwDataSize == 4 * (n + 1);
  if (!one && head.dwDataSize != 12 * (n + 1)) return ESearch::TooMany;
  std::memcpy(gLampOffReg, cali.wLampOffReg, sizeof gLampOffReg);
  std::memcpy(gStaticOffReg, cali.bStaticOffReg, sizeof gStaticOffReg);
  std::memcpy(gStaticGainReg, cali.bStaticGainReg, sizeof gStaticGainReg);
  // Only the green dark levels are loaded: in a colour record the red ones are skipped and the
  // blue ones left unread.
  bool ok = one ? ReadWords(hCaliFile, lpGreenGain, n + 1) && ReadWords(hCaliFile, lpGreenOffset, n + 1)
                : ReadWords(hCaliFile, lpRedGain, n + 1) && ReadWords(hCaliFile, lpGreenGain, n + 1) &&
                      ReadWords(hCaliFile, lpBlueGain, n + 1) &&
                      m_SetFilePointer(hCaliFile, 2 * (n + 1), fsFromMark) != kBadFilePosition &&
                      ReadWords(hCaliFile, lpGreenOffset, n + 1);
  return ok ? ESearch::Found : ESearch::Unreadable;
}

// Calibrates the mode and appends its record where the end record stood. A cache that cannot
// take the record costs the cache, not the calibration: the file goes and the coefficients
// serve the scan from the shading buffers.
int CalibrateAndAppend(const DATA_HEAD& mode) {
  int code = Calibration();
  if (code) return code;
  const UInt32 n = ShadingPixels(gShadingXRes);
  DATA_HEAD head = mode;
  head.dwDataSize = (ColourCalibration() ? 12 : 4) * (n + 1);
  head.dwEndFlag = 0;
  CALI_DATA_HEAD cali{};
  std::memcpy(cali.wLampOffReg, gLampOffReg, sizeof gLampOffReg);
  std::memcpy(cali.bStaticOffReg, gStaticOffReg, sizeof gStaticOffReg);
  std::memcpy(cali.bStaticGainReg, gStaticGainReg, sizeof gStaticGainReg);
  // With DataTopAddress 40 and 20004 data bytes the end record goes to 40 + 38 + 20004 = 20082.
  // Only the heads and the end record are written here, so the arrays between them must already be
  // in the file.
  const UInt32 end = DataTopAddress + kRecordDataOffset + head.dwDataSize;
  if (hCaliFile == -1 || !WriteRecordHeads(hCaliFile, DataTopAddress, head, &cali) ||
      m_SetFilePointer(hCaliFile, end, fsFromStart) != end || !WriteEndRecord(hCaliFile)) {
    CloseCacheFile(&hCaliFile);
    m_DeleteFile(CaliFileName);
  }
  return 0;
}

}  // namespace

UInt16 (*GetCaliMode())[kCaliModeWords] { return gCaliMode; }

int DesignCalibration(SInt32 calibrateWhenMissing, SInt32 balance) {
  const UInt32 W = ScanObj.GetMaxScanWidth(), R = UInt32(ScanObj.GetOpticalResolution());
  // Calibration scans move the resolution index; the scan's is what the balance needs.
  const SInt32 scanIndex = api_iScanResIdx;
  // After a result of 0 the buffers stay allocated for the scan; the failures further down free
  // them.
  int code = AllocShadBuff((W + 140) * 2 + 10);
  if (code) return code;
  // The shading resolution is at least half the optical one: at 1200, a 300 dpi scan is calibrated
  // at 600 and the buffers are later reduced by 600 / 300 = 2. CurrentMode reads this value, so it
  // is set first.
  gShadingXRes = UInt16(std::max<UInt32>(gDeviceExtension.wXResolution, R / 2));
  auto fail = [](int c) {
    CloseCacheFile(&hCaliFile);
    FreeShadBuff();
    return c;
  };
  const DATA_HEAD mode = CurrentMode();
  DATA_HEAD head = mode;
  // A foreign header leaves this value standing, which leads to the rebuild.
  ESearch found = ESearch::TooMany;
  CloseCacheFile(&hCaliFile);
  hCaliFile = OpenCacheFile(CaliFileName);
  if (hCaliFile != -1) {
    ECacheHeader header = ReadCacheHeader(hCaliFile);
    if (header == ECacheHeader::Unreadable) return fail(kStatusCalibrationCache);
    if (header == ECacheHeader::Ours)
      found = SearchCacheRecords(hCaliFile, mode, true, true, kCacheRecordLimit, &head, &DataTopAddress);
    if (found == ESearch::Unreadable) return fail(kStatusCalibrationCache);
    if (found == ESearch::Found) found = LoadRecord(head);
    if (found == ESearch::Unreadable) return fail(kStatusCalibrationCache);
    // A foreign file, one with more records than a cache holds, or a record not of its mode's
    // layout: rebuilt, as if there were none.
    if (found == ESearch::TooMany) {
      CloseCacheFile(&hCaliFile);
      m_DeleteFile(CaliFileName);
    }
  }
  if (hCaliFile == -1) {
    // The flag counts only when no usable file is left; a cache of ours that merely lacks the mode
    // is calibrated either way. With the flag off the result is 0 although no coefficients were
    // loaded.
    if (!calibrateWhenMissing) return 0;
    hCaliFile = CreateCacheFile(CaliFileName);  // none without room: calibrated all the same
    DataTopAddress = kCacheHeaderBytes;
    found = ESearch::End;
  }
  if (found == ESearch::End) {
    code = CalibrateAndAppend(mode);
    // A failed calibration takes the whole cache with it, the records of other modes included,
    // whereas fail leaves the file in place.
    if (code) {
      CloseCacheFile(&hCaliFile);
      m_DeleteFile(CaliFileName);
      FreeShadBuff();
      return code;
    }
    head = mode;
  }
  if (gDeviceExtension.wXResolution && gDeviceExtension.wXResolution < gShadingXRes) {
    code = ReduceShadBuff(gShadingXRes / gDeviceExtension.wXResolution);
    if (code) return fail(code);
  }
  if (balance) {
    code = Set_LPBalance(&head, scanIndex, balance);
    if (code) return fail(code);
  }
  CloseCacheFile(&hCaliFile);
  return 0;
}

// The dark pass runs first, at the home sensor's edge. The carriage then moves by the boundary
// steps plus 140, and the lamp is tuned before the white pass so that white is measured with the
// tuned times.
int Calibration() {
  ScanObj.SetMotorPWM(0x21);
  int code = FarSensor2(FarSenRes);
  if (code) return code;
  if (!ScanObj.SetMotorPowerBit(0)) return kStatusIOFailed;
  const UInt32 n = ShadingPixels(gShadingXRes);
  // For n = 5000 this is 60012 bytes in colour and 20004 otherwise, as much as the record's arrays
  // take. Both passes work in this one block.
  StBuffer work((ColourCalibration() ? 6 : 2) * (n + 1) * 2);
  if (!work.get()) return kStatusNoMemory;
  auto* words = reinterpret_cast<UInt16*>(work.get());
  code = DarkShadingCalibration(words);
  if (code) {
    ScanObj.DisableBackTrack(0);
    return code;
  }
  if (!ScanObj.DisableBackTrack(0)) return kStatusIOFailed;
  gChangePWMFlag = 0;
  code = ScanObj.MoveMotor(gDeviceExtension.wBoundaryStep + 140, 1, FarMotorRes, 0, 1, 0, &gMotorCommFlag, gDoCaliBPP);
  if (code) return code;
  DelayTime(10);
  code = LampOnTimeTuning();
  if (!code) code = WhiteShadingCalibration(words);
  if (code) return code;
  DelayTime(10);
  code = HomeSensor();
  ScanObj.SetMotorPWM(0x21);
  return code;
}

void ResetCaliMode() { std::memcpy(gCaliMode, kShippedCaliMode, sizeof gCaliMode); }

void SetDefaultParam(UInt16 xResolution) {
  if (xResolution == 600 || xResolution == 1200) gDeviceExtension.wXResolution = xResolution;
}

int HomeSensor() {
  int home = 0;
  int code = ScanObj.GetHSnsStatus(&home);
  if (code) return code;
  DelayTime(50);
  code = ScanObj.GetHSnsStatus(&home);
  if (code) return code;
  if (home) return 0;
  gChangePWMFlag = 0;
  code = ScanObj.MoveMotor_atTbl0(SInt32(kReturnSteps), 1, 24);
  if (code) return code;
  code = ScanObj.GetHSnsStatus(&home);
  if (code) return code;
  // Automatic homing is switched on before the reading is judged, so it is enabled even when
  // kStatusNotHome is returned.
  if (!ScanObj.EnableAutoGoHome(1)) return kStatusIOFailed;
  if (!home) return kStatusNotHome;
  DelayTime(50);
  return 0;
}

// Brings the carriage onto the home sensor if it is not there, then moves it off until the sensor
// is released. That edge is a repeatable place from which later moves can count their steps.
int FarSensor2(UInt16 resolution) {
  DelayTime(50);
  if (!ScanObj.HPSnsPowerOn()) return kStatusIOFailed;
  int home = 0;
  int code = ScanObj.GetHSnsStatus(&home);
  if (code) return code;
  if (!home) {
    gChangePWMFlag = 0;
    code = ScanObj.MoveMotor_atTbl0(14032, 0, 24);
    if (code) return code;
    UInt32 start = TickCount();
    while (MilliSecondsSince(start) <= kDeviceWaitMs) {
      // The sensor is read before the busy bit, so a move that has just ended on the sensor still
      // counts as home.
      code = ScanObj.GetHSnsStatus(&home);
      if (code) return code;
      if (home) break;
      UInt8 v = 0;
      if (!ScanObj.ReadRegister(kRegDeviceStatus, &v)) return kStatusIOFailed;
      if (!(v & kBusy)) break;
    }
    if (!home) return kStatusNotHome;
  }
  DelayTime(20);
  code = ScanObj.WaitEnddingFastMotorProc();
  if (code) return code;
  // These flags hold for this one move and are cleared before its result is examined, so a failure
  // does not leave them set.
  debugHPSens = 1;
  gChangePWMFlag = 1;
  FarSensorFlg = 1;
  code = ScanObj.MoveMotor(1000, 1, resolution, 0, 0, 0, &gMotorCommFlag, 24);
  debugHPSens = 0;
  FarSensorFlg = 0;
  if (code) return code;
  bool released = false;
  UInt32 start = TickCount();
  while (!released && MilliSecondsSince(start) <= kDeviceWaitMs) {
    code = ScanObj.GetHSnsStatus(&home);
    if (code) return code;
    if (!home) {
      if (!ScanObj.SetMotorPowerBit(0)) return kStatusIOFailed;
      DelayTime(200);
      released = true;
      break;
    }
    UInt8 v = 0;
    if (!ScanObj.ReadRegister(kRegDeviceStatus, &v)) return kStatusIOFailed;
    if (v & kBusy) continue;
    // The move ended with the sensor still covered.
    ScanObj.SetMotorPowerBit(0);
    return kStatusNotHome;
  }
  if (!released) return kStatusNotHome;
  if (!ScanObj.SetMotorPowerBit(0)) return kStatusIOFailed;
  return ScanObj.WaitEnddingFastMotorProc();
}

int FeedToStartPosition(UInt16 resolution) {
  gChangePWMFlag = 0;
  return ScanObj.MoveMotor(ScanObj.ExtraFeedSteps(), 1, resolution, 0, 1, 0, &gMotorCommFlag, 24);
}

// Halves the distance to a bound on each call. A peak below the window raises the time: value 1000
// and high 3000 give 2000. A peak above it lowers the time: value 2000 and low 1000 give 1500.
// Neighbouring values stall, 99 and 100 giving 99 again, so the callers limit the rounds.
int check_peak(UInt16* value, UInt16* low, UInt16* high, UInt8 peak) {
  if (!value || !low || !high) return 0;
  SInt32 v = *value, lo = *low, hi = *high;
  if (peak >= kPeakLow && peak <= kPeakHigh) return 1;
  if (peak < kPeakLow) {
    *low = *value;
    *value = UInt16(hi < v ? v + (v - hi) / 2 : (v + hi) / 2);
    return 0;
  }
  *high = *value;
  *value = UInt16(v < lo ? v - (lo - v) / 2 : (lo + v) / 2);
  return 0;
}

int LampOnTimeTuning() {
  return gDeviceExtension.wColorMode == 4 ? LampOnTimeTuningforColor() : LampOnTimeTuningforGray();
}

int LampOnTimeTuningforColor() { return TuneColour(false); }

int LampOnTimeTuningforEdgeDetection() { return TuneColour(true); }

// Drives all three LEDs with one on-time, begins from green's last end and reads a single row per
// line. It does not set gMaxGreen, so it cannot stand in for the tuning before SearchTheBoundary.
int LampOnTimeTuningforGray() {
  const UInt16 r = gDoCaliXRes;
  const UInt32 W = ScanObj.GetMaxScanWidth(), R = UInt32(ScanObj.GetOpticalResolution());
  if (r == 0 || R == 0) return kStatusTableLookUp;
  UInt32 w = W * r / R;
  if (w % 2) ++w;
  const UInt32 bytes = w + 2;
  StBuffer line(bytes);
  if (!line.get()) return kStatusNoMemory;
  if (!ScanObj.SetMotorPowerBit(0) || !ScanObj.SetLampOnOff(0) || !ScanObj.SetColorDepth(8) || !ScanObj.DisableGamma())
    return TuningFailed(kStatusIOFailed);
  int code = ScanObj.SetupScan_forCalib(r, gDoCaliBPP, gDoCaliBPP, 1);
  if (!code) code = ScanObj.SetupMotor_forCalib(r, gDoCaliBPP, gDoCaliBPP, 1, 0, 0);
  if (code) return TuningFailed(code);
  const UInt16 H = UpperBound(r);
  if (H == 0) return TuningFailed(kStatusTableLookUp);
  UInt16 value = gLampOffReg[3] ? Clamp(gLampOffReg[3], kLEDWindowStart, H) : UInt16((kLEDWindowStart + H) / 2);
  UInt16 low = kLEDWindowStart, high = H;
  if (!ScanObj.SetCISExposureTime(value, value, value) || !ScanObj.SetLampOnOff(1))
    return TuningFailed(kStatusIOFailed);
  code = ScanObj.SetupScan2_forCalib(r, UInt16(bytes), 1);
  if (code) return TuningFailed(code);
  for (int round = 1;; ++round) {
    DelayTime(50);
    code = TuningRound(line.get(), bytes);
    if (code) return TuningFailed(code);
    UInt16 peak = 0, minimum = 0;
    PeakAndMinimum(line.get(), w, &peak, &minimum);
    bool in = check_peak(&value, &low, &high, UInt8(peak)) != 0;
    value = Clamp(value, kLEDWindowStart, H);
    code = ScanObj.EndScan_forCalib();
    if (code) return TuningFailed(code);
    if (!ScanObj.SetCISExposureTime(value, value, value)) return TuningFailed(kStatusIOFailed);
    if (in) break;
    if (round < kTuningRounds) continue;
    if (peak < kPeakAccepted) return TuningFailed(kStatusLEDTuning);
    break;
  }
  if (!ScanObj.HPSnsPowerOn()) return TuningFailed(kStatusIOFailed);
  for (int c = 0; c < 3; ++c) {
    gLampOffReg[2 * c] = kLEDWindowStart;
    gLampOffReg[2 * c + 1] = value;
  }
  return 0;
}

// Zero bytes succeed without a read, and the stop flag is set only on success. The unnamed
// parameters are ignored.
int ReadDataToBuffer(UInt8* buffer, UInt32, UInt32, UInt32 bytes) {
  if (bytes && (!buffer || !ScanObj.ReadRawData(buffer, bytes))) return kStatusIOFailed;
  gDeviceExtension.dwStopFlag = 1;
  return 0;
}

// Finds how many steps lie between the sensor's edge and the first line that is bright across its
// width. The colour mode, resolution and calibration settings written here are not put back, so
// the caller must set its own afterwards.
int SearchStartPosition() {
  int code = FarSensor2(FarSenRes);
  if (code) return code;
  gDeviceExtension.wColorMode = 4;
  gDoCaliXRes = SeSttPosRes;
  gDoCaliBPP = 24;
  gShadingMotBPP = 24;
  api_wScanFlag |= 0x01;
  code = ScanObj.SetDefaultDataPixels();
  if (code) return code;
  DelayTime(10);
  gMotorCommFlag = 0;
  gChangePWMFlag = 0;
  code = ScanObj.MoveMotor(400, 1, FarMotorRes, 0, 1, 0, &gMotorCommFlag, 24);
  if (code) return code;
  gDeviceExtension.wXResolution = 300;
  gDeviceExtension.wColorMode = 4;
  code = LampOnTimeTuningforEdgeDetection();
  if (code) {
    // After an I/O failure no homing is tried. After other failures homing's own result is
    // dropped, so the tuning's code is what the caller sees.
    if (code != kStatusIOFailed) HomeSensor();
    return code;
  }
  DelayTime(10);
  if (!ScanObj.SetLampOnOff(0)) return kStatusIOFailed;
  // The move before the tuning displaced the carriage. It goes home and back to the sensor's edge,
  // because a line number gives the distance only if the band starts there.
  code = HomeSensor();
  if (code) return code;
  DelayTime(50);
  code = FarSensor2(FarSenRes);
  if (code) return code;
  DelayTime(10);

  const UInt32 R = UInt32(ScanObj.GetOpticalResolution());
  const UInt32 w = UInt32(ScanObj.GetMaxScanWidth()) * 300 / R, row = w + 2, line = 3 * row;
  StBuffer band(kBandLines * line);
  if (!band.get()) return kStatusNoMemory;
  auto failed = [](int c) {
    ScanObj.SetGPIOCntrolData(0, 0);
    return c;
  };
  code = ScanObj.SetupScan_forCalib(300, 24, gShadingMotBPP, 0);
  if (code) return failed(code);
  UInt16 gpio = Get_GPIOControler_data(ScanObj.ConnectionType(), gShadingMotBPP, ScanTimingIndex());
  if (!ScanObj.SetGPIOCntrolData(gpio, 1)) return failed(kStatusIOFailed);
  code = ScanObj.SetupMotor_forCalib(300, 24, gShadingMotBPP, 1, 0, 0);
  if (code) return failed(code);
  if (!ScanObj.SetLampOnOff(1)) return failed(kStatusIOFailed);
  code = ScanObj.SetupScan2_forCalib(300, UInt16(row), SInt32(kBandLines));
  if (!code) code = ScanObj.StartScan_forCalib(1);
  if (!code) code = ReadDataToBuffer(band.get(), 0, 0, kBandLines * line);
  if (!code) code = ScanObj.StopScan_forCalib(0);
  if (!code) code = ScanObj.EndScan_forCalib();
  if (code) return failed(code);
  DelayTime(20);
  if (!ScanObj.SetGPIOCntrolData(0, 0) || !ScanObj.SetLampOnOff(0)) return failed(kStatusIOFailed);
  DelayTime(10);
  if (!ScanObj.HPSnsPowerOn()) return failed(kStatusIOFailed);
  code = HomeSensor();
  if (code) return failed(code);
  return SearchTheBoundary(band.get(), UInt16(w), UInt16(line), UInt16(kBandLines), 0);
}

int SearchTheBoundary(const UInt8* lines, UInt16 width, UInt16 stride, UInt16 count, UInt16) {
  if (!lines) return kStatusBadParameter;
  // Both divisions round down: a green peak of 200 gives 200 * 224 / 255 = 175, then 175 * 63 /
  // 100 = 110.
  const UInt32 threshold = ((UInt32(gMaxGreen) * 224 / 255) * 63) / 100;
  for (UInt32 y = 0; y < count; ++y) {
    const UInt8* green = lines + size_t(y) * stride + width + 2;
    UInt8 least = 255;
    for (UInt32 i = 0; i < width; ++i) least = std::min(least, green[i]);
    // One dark sample rejects the line, so the whole green row of the line found reaches the
    // threshold. With width 0 the first line is taken.
    if (width && least < threshold) continue;
    UInt16 steps = UInt16((2 * UInt32(ScanObj.GetOpticalResolution()) / SeSttPosRes) * y);
    gDeviceExtension.wBoundaryCopy = steps;
    gDeviceExtension.wBoundaryStep = steps;
    return 0;
  }
  return kStatusNoStartPosition;
}
