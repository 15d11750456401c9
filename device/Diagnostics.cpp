/*
 * Exercises the scanner hardware: lamp, motor, home sensor, image sensor and the controller's
 * table memory. The scanning tests set up a calibration scan, then start, read, stop and end it in
 * that order, and the first error skips the remaining steps. The memory tests write bit patterns,
 * read them back and compare them. Tests that move the carriage finish by checking that it is
 * home, and results are device statuses except in LampOnEx and M_Verify_Data, where 1 means
 * success.
 */
#include "Diagnostics.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "CalibrationProcedure.h"
#include "DriverEntries.h"
#include "PlugInUtilities.h"
#include "ScanCtrl.h"

namespace {

constexpr SInt32 kTestResolution = 75;
constexpr UInt16 kTestExposure[3] = {800, 1000, 1000};
constexpr UInt32 kHeatBuffer = 3000;
constexpr UInt32 kHeatLines = 10;
constexpr UInt32 kHeatReturnSteps = 28064;
constexpr UInt32 kDiagnosticLines = 100;
constexpr UInt32 kDiagnosticFeed = 14000;
constexpr UInt32 kDiagnosticReturnSteps = 15032;
constexpr UInt32 kSensorCheckPixels = 10210;
constexpr UInt32 kSensorCheckChannel = 10208;
constexpr UInt32 kDarkPasses = 20;
constexpr UInt16 kGammaBytes = 512;
constexpr UInt16 kShadingWords = 32640;
constexpr SInt32 kMotorWords = 1280;
// The two bytes are bitwise opposites, so between them each bit is tested both set and clear.
constexpr UInt8 kPatterns[2] = {0xAA, 0x55};

// Pixels of the heat and diagnostic runs: the glass's length at 75 dpi.
UInt32 RunPixels() { return kTestResolution * 14032 / UInt32(ScanObj.GetOpticalResolution()); }

// A 75-dpi colour calibration scan with its motor tables.
int SetupTestScan() {
  int code = ScanObj.SetupScan_forCalib(kTestResolution, 24, 24, 0);
  if (!code) code = ScanObj.SetupMotor_forCalib(kTestResolution, 24, 24, 1, 0, 0);
  return code;
}

int LightForTest() {
  // Exposure times go in before the lamp is lit, and a failure of either call is reported as the
  // same I/O status.
  if (!ScanObj.SetCISExposureTime(kTestExposure[0], kTestExposure[1], kTestExposure[2]) || !ScanObj.SetLampOnOff(1))
    return kStatusIOFailed;
  return 0;
}

// Reads a started calibration scan in pieces of at most the buffer's size.
int ReadInPieces(UInt8* buffer, UInt32 piece, UInt32 bytes) {
  for (UInt32 left = bytes; left > 0;) {
    UInt32 n = std::min(piece, left);
    int code = ReadDataToBuffer(buffer, 0, 0, n);
    if (code) return code;
    left -= n;
  }
  return 0;
}

int HeatPass(UInt8* buffer) {
  int code = SetupTestScan();
  if (!code) code = LightForTest();
  if (code) return code;
  const UInt32 pixels = RunPixels();
  code = ScanObj.SetupScan2_forCalib(kTestResolution, UInt16(pixels), kHeatLines);
  if (!code) code = ScanObj.StartScan_forCalib(1);
  if (!code) code = ReadInPieces(buffer, kHeatBuffer, 3 * pixels * kHeatLines);
  if (!code) code = ScanObj.StopScan_forCalib(0);
  if (!code) code = ScanObj.EndScan_forCalib();
  if (code) return code;
  // The home sensor is powered before the return move because its state decides the result below.
  if (!ScanObj.HPSnsPowerOn()) return kStatusIOFailed;
  gChangePWMFlag = 0;
  code = ScanObj.MoveMotor_atTbl0(SInt32(kHeatReturnSteps), 1, 24);
  if (code) return code;
  int home = 0;
  code = ScanObj.GetHSnsStatus(&home);
  if (code) return code;
  // A return move that completes without error still fails the pass if the carriage is not on the
  // home sensor.
  return home ? 0 : kStatusNotHome;
}

// The lamp switched off on every way out of a test.
int LampOffAfter(int code) {
  // The lamp call comes first in the condition, so it runs even when the test has already failed.
  // Its own failure is reported only if there is no earlier error to keep.
  if (!ScanObj.SetLampOnOff(0) && !code) return kStatusIOFailed;
  return code;
}

// Restores what the sensor check borrowed from the scan record.
class StKeepExtension {
 public:
  StKeepExtension() : mX(gDeviceExtension.wXResolution), mMode(gDeviceExtension.wColorMode) {}
  // Being a destructor, this covers the early error returns of the sensor check as well as its
  // normal end.
  ~StKeepExtension() {
    gDeviceExtension.wXResolution = mX;
    gDeviceExtension.wColorMode = mMode;
  }

 private:
  UInt16 mX, mMode;
};

}  // namespace

// Turns memcmp's result round: 1 for equal, 0 for different. A null pointer counts as a mismatch,
// and a length of zero as a match.
int M_Verify_Data(const UInt8* a, const UInt8* b, UInt32 n) {
  if (!a || !b) return 0;
  return std::memcmp(a, b, n) == 0 ? 1 : 0;
}

int M_VerifyRegister() { return 0; }
int MotorFastMove() { return 0; }
int MotorPWMLowDuty() { return 0; }

int TestScanner_LampOff() { return ScanObj.SetLampOnOff(0) ? 0 : kStatusIOFailed; }

int LampOnEx(UInt8 level, UInt16) {
  auto fail = [](int code) {
    gErrorCode = UInt32(code);
    return 0;
  };
  int code = SetupTestScan();
  if (code) return fail(code);
  // Register 38h is the high byte and 39h the low one: 01h and F4h make 500, and the exposure
  // becomes 510.
  const UInt16 exposure = UInt16(((ScanObj.CachedRegister(0x38) << 8) | ScanObj.CachedRegister(0x39)) + 10);
  // Levels 1 to 3 set that one channel only; a value outside that range, such as 0 or 4, sets all
  // three.
  for (SInt32 c = 1; c <= 3; ++c)
    if ((level < 1 || level > 3 || level == c) && !ScanObj.SetRGBCISExpoTime(c, exposure)) return fail(kStatusIOFailed);
  if (!ScanObj.SetLampOnOff(1)) return fail(kStatusIOFailed);
  // Exactly the scan requested below: 2 pixels * 3 colours * 10 lines at one byte each make 60.
  UInt8 data[60];
  code = ScanObj.SetupScan2_forCalib(kTestResolution, 2, 10);
  if (!code) code = ScanObj.StartScan_forCalib(0);
  if (!code) code = ReadDataToBuffer(data, 0, 0, sizeof data);
  if (!code) code = ScanObj.StopScan_forCalib(0);
  if (!code) code = ScanObj.EndScan_forCalib();
  return code ? fail(code) : 1;
}

// Runs while the carriage comes home after each pass: the hardware's endurance test.
int Heat_Run() {
  auto* buffer = static_cast<UInt8*>(HeapAllocate(kHeatBuffer, 0));
  if (!buffer) return kStatusNoMemory;
  // Only an error from a pass ends the loop, so this function does not return 0, and the buffer is
  // released after that error.
  int code = 0;
  while (code == 0) code = HeatPass(buffer);
  HeapFreeMemory(reinterpret_cast<void**>(&buffer), 0);
  return code;
}

int SelfCheck_Gamma() {
  // The read-back is two bytes longer than the table because two lead bytes come before the data;
  // the comparison skips them.
  std::vector<UInt8> pattern(kGammaBytes), back(kGammaBytes + 2);
  for (UInt8 p : kPatterns) {
    std::fill(pattern.begin(), pattern.end(), p);
    for (SInt32 c = 1; c <= 3; ++c) {
      // All three channels get the same pattern, so without clearing, data left from the previous
      // channel could pass for a good read.
      std::fill(back.begin(), back.end(), 0);
      if (!ScanObj.SetGammaTable(c, pattern.data(), kGammaBytes) ||
          !ScanObj.GetGammaTable(c, back.data(), UInt16(back.size())) ||
          !M_Verify_Data(back.data() + 2, pattern.data(), kGammaBytes))
        return kStatusSelfCheckGamma;
    }
  }
  return 0;
}

int SelfCheck_Shading() {
  std::vector<UInt16> a(kShadingWords), b(kShadingWords), backA(kShadingWords), backB(kShadingWords);
  for (int pass = 0; pass < 2; ++pass) {
    // The two tables carry opposite patterns, exchanged on the second pass, so data landing in the
    // wrong table shows up as a mismatch.
    std::fill(a.begin(), a.end(), UInt16(pass ? 0x5555 : 0xAAAA));
    std::fill(b.begin(), b.end(), UInt16(pass ? 0xAAAA : 0x5555));
    std::fill(backA.begin(), backA.end(), 0);
    std::fill(backB.begin(), backB.end(), 0);
    // The device calls count words but the comparison counts bytes: 32640 words are 65280 bytes.
    const UInt32 n = kShadingWords * 2;
    if (!ScanObj.SetShaddingDummy3Data(a.data(), b.data(), kShadingWords) ||
        !ScanObj.GetShaddingDummy3Data(backA.data(), backB.data(), kShadingWords) ||
        !M_Verify_Data(reinterpret_cast<const UInt8*>(backA.data()), reinterpret_cast<const UInt8*>(a.data()), n) ||
        !M_Verify_Data(reinterpret_cast<const UInt8*>(backB.data()), reinterpret_cast<const UInt8*>(b.data()), n))
      return kStatusSelfCheckTable;
  }
  return 0;
}

int SelfCheck_Motor() {
  std::vector<UInt16> pattern(kMotorWords), back(kMotorWords + 1);
  const UInt16 address = ScanObj.SlopeAddress(0);
  for (UInt8 p : kPatterns) {
    // Both halves of the word are equal, AAh giving AAAAh, so byte order cannot affect the
    // comparison. The test does not put back what slope table 0 held before.
    std::fill(pattern.begin(), pattern.end(), UInt16(p << 8 | p));
    std::fill(back.begin(), back.end(), 0);
    UInt16 out = 0;
    // The read-back starts with the two bytes every memory read leads with.
    if (!ScanObj.SetSlopeTable(address, pattern.data(), kMotorWords, &out) ||
        !ScanObj.GetSlopeTable(address, back.data(), kMotorWords + 1, nullptr) ||
        !M_Verify_Data(reinterpret_cast<const UInt8*>(back.data()) + 2, reinterpret_cast<const UInt8*>(pattern.data()),
                       kMotorWords * 2))
      return kStatusSelfCheckTable;
  }
  return 0;
}

int Diagnostic() {
  int code = HomeSensor();
  if (code) return code;
  const SInt32 conn = Get_USBtype() + 1;
  code = Get_DarkAndLightOffsetData_data(conn, 24, api_iScanResIdx);
  if (!code) code = SearchStartPosition();
  if (!code) code = ScanObj.SetScannerInitialized();
  if (code) return code;
  if (!ScanObj.SetLampOnOff(0)) return kStatusIOFailed;
  code = SetupTestScan();
  if (!code) code = LightForTest();
  if (!code) code = ScanObj.SetupScan2_forCalib(kTestResolution, UInt16(RunPixels()), kDiagnosticLines);
  // The lamp may be lit from here on, so error exits go through LampOffAfter.
  if (code) return LampOffAfter(code);
  // The top two bits of the register, plus one, scale the feed by 1 to 4: a value of 80h gives 2 +
  // 1 = 3, hence 42000 steps.
  const UInt32 m = ((ScanObj.CachedRegister(kRegMTRPWM) & 0xC0) >> 6) + 1;
  // Distance, direction and power must be set before SetMotorOnOff, which starts the feed.
  if (!ScanObj.SetFeedSteps(kDiagnosticFeed * m) || !ScanObj.SetMotorDirect(1) || !ScanObj.SetMotorPowerBit(1) ||
      !ScanObj.SetMotorOnOff(1))
    return LampOffAfter(kStatusIOFailed);
  // The feed has to end before the sensor is powered and the return move begins.
  code = ScanObj.WaitEnddingFastMotorProc();
  if (code) return LampOffAfter(code);
  if (!ScanObj.HPSnsPowerOn()) return LampOffAfter(kStatusIOFailed);
  gChangePWMFlag = 0;
  code = ScanObj.MoveMotor_atTbl0(SInt32(kDiagnosticReturnSteps), 1, 24);
  if (code) return LampOffAfter(code);
  int home = 0;
  code = ScanObj.GetHSnsStatus(&home);
  if (code) return LampOffAfter(code);
  if (!home) return LampOffAfter(kStatusNotHome);
  if (!ScanObj.SetLampOnOff(0)) return kStatusIOFailed;
  DelayTime(100);
  return 0;
}

// The dark level over twenty passes of one line: its largest sample must stay in range.
int CheckSensorInDarkShading() {
  // Three colours of two bytes each: 10210 * 6 = 61260 bytes for the line.
  const UInt32 bytes = kSensorCheckPixels * 6;
  std::vector<UInt8> line(bytes);
  int code = ScanObj.SetupScan_forCalib(1200, 48, gShadingMotBPP, 0);
  if (!code) code = ScanObj.SetupScan2_forCalib(1200, UInt16(kSensorCheckPixels), 1);
  if (code) return code;
  // CheckSensorOpticalResolution calls this again with 0 whatever the outcome here, so the setting
  // does not outlast the dark check.
  if (!ScanObj.DisableBackTrack(1)) return kStatusIOFailed;
  UInt16 least = 0xFFFF, most = 0;
  for (UInt32 pass = 0; pass < kDarkPasses; ++pass) {
    code = ScanObj.StartScan_forCalib(0);
    if (!code) code = ReadDataToBuffer(line.data(), 0, 0, bytes);
    if (!code) code = ScanObj.StopScan_forCalib(0);
    if (!code) code = ScanObj.EndScan_forCalib();
    if (code) return code;
    for (UInt32 i = 0; i + 1 < bytes; i += 2) {
      // Samples arrive low byte first: 34h followed by 12h is 1234h.
      UInt16 v = UInt16(line[i] | line[i + 1] << 8);
      least = std::min(least, v);
      most = std::max(most, v);
    }
  }
  return most <= kSensorDarkLimit ? 0 : kStatusSensorCheck;
}

// The strip lit at the optical resolution: no colour's darkest pixel may be below the limit.
int CheckSensorInWhiteSheet() {
  const SInt32 R = ScanObj.GetOpticalResolution();
  if (!ScanObj.SetMotorPowerBit(0) || !ScanObj.SetLampOnOff(0) || !ScanObj.SetColorDepth(8) || !ScanObj.DisableGamma())
    return kStatusIOFailed;
  int code = ScanObj.SetupScan_forCalib(R, 24, 24, 0);
  if (code) return LampOffAfter(code);
  const SInt32 conn = Get_USBtype() + 1;
  UInt16 period = Get_LinePeriod38H39H_data(conn, 24, api_iScanResIdx, SpecialMode_foSiS);
  // A period of 0 stays 0 instead of wrapping to 65535, and the cap 295Ah is 10586, the same value
  // as kLEDLongest.
  period = std::min<UInt16>(period ? UInt16(period - 1) : 0, 0x295A);
  const UInt16 off[3] = {gRedLampOff, gGreenLampOff, gBlueLampOff};
  UInt16 exposure[3];
  // A tuned LED gets twice its on-time, 3000 becoming 6000. One with no tuned value gets the
  // middle of the window: with a period of 10586, (23 + 10586) / 2 = 5304.
  for (int c = 0; c < 3; ++c) exposure[c] = off[c] ? UInt16(2 * off[c]) : UInt16((kLEDWindowStart + period) / 2);
  if (!ScanObj.SetCISExposureTime(exposure[0], exposure[1], exposure[2]) || !ScanObj.SetLampOnOff(1))
    return LampOffAfter(kStatusIOFailed);
  // One line: three colour rows of the pixels.
  const UInt32 row = kSensorCheckPixels, bytes = 3 * row;
  std::vector<UInt8> line(bytes);
  code = ScanObj.SetupScan2_forCalib(R, UInt16(kSensorCheckPixels), 1);
  if (!code) code = ScanObj.StartScan_forCalib(0);
  if (!code) code = ReadDataToBuffer(line.data(), 0, 0, bytes);
  if (!code) code = ScanObj.StopScan_forCalib(0);
  if (!code) code = ScanObj.EndScan_forCalib();
  if (code) return LampOffAfter(code);
  for (UInt32 c = 0; c < 3 && !code; ++c) {
    // Colours lie in rows one after another, so the second starts at byte 10210. Only the first
    // 10208 pixels of each row are judged; the last two are left out. A pixel equal to the limit
    // passes.
    const UInt8* block = line.data() + size_t(c) * row;
    if (*std::min_element(block, block + kSensorCheckChannel) < kSensorWhiteLimit) code = kStatusSensorCheck;
  }
  // The sensor is powered even after a failed check, since the homing that follows in the caller
  // depends on the carriage being detected.
  if (!ScanObj.HPSnsPowerOn() && !code) code = kStatusIOFailed;
  return LampOffAfter(code);
}

int CheckSensorOpticalResolution() {
  StKeepExtension keep;
  // Set before the dark check, which passes it to its scan setup.
  gShadingMotBPP = 24;
  int code = HomeSensor();
  if (!code) code = CheckSensorInDarkShading();
  if (!ScanObj.DisableBackTrack(0) && !code) code = kStatusIOFailed;
  if (code) {
    // The carriage is sent home, but the result is dropped so that the caller learns of the
    // original failure.
    HomeSensor();
    return code;
  }
  code = HomeSensor();
  if (!code) code = FarSensor2(FarSenRes);
  if (!code) {
    gChangePWMFlag = 0;
    // The bright check needs the strip under the sensor, so the carriage goes 140 steps beyond the
    // stored boundary.
    code = ScanObj.MoveMotor(gDeviceExtension.wBoundaryStep + 140, 1, FarMotorRes, 0, 1, 0, &gMotorCommFlag, 24);
  }
  if (!code) code = CheckSensorInWhiteSheet();
  if (!ScanObj.DisableBackTrack(0) && !code) code = kStatusIOFailed;
  // Homing is attempted whatever happened on the strip; its status counts only when nothing failed
  // earlier.
  int home = HomeSensor();
  return code ? code : home;
}
