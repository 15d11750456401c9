/*
 * Holds the four shading buffers and the cache file names, and tunes the LEDs on the white strip.
 * DesignCalibration gets the buffers first and then, if asked, runs the tuning pass, which takes
 * the carriage out and home again; a failure in either step releases the buffers. The cache,
 * transfer and self-check entries touch no hardware and answer with fixed results.
 */
#include "CalibrationSeam.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

#include "CalibrationProcedure.h"
#include "DriverEntries.h"
#include "PlugInUtilities.h"
#include "ScanCtrl.h"

UInt16 *lpRedGain = nullptr, *lpGreenGain = nullptr, *lpBlueGain = nullptr, *lpGreenOffset = nullptr;
UInt16* gDarkOffset = nullptr;
unsigned char CaliFileName[256];
unsigned char BkOfFileName[256];

namespace {

// The first byte holds the length and no terminator is written, so the text may be at most 255
// bytes long.
void SetName(unsigned char* out, const char* text) {
  size_t n = std::strlen(text);
  out[0] = UInt8(n);
  std::memcpy(out + 1, text, n);
}

void Release(UInt16*& p) { HeapFreeMemory(reinterpret_cast<void**>(&p), 0); }

// Everything of a calibration pass but the shading: off the home sensor, onto the strip, the
// LEDs tuned there, and home again.
int TuneLampsOnTheStrip() {
  int code = FarSensor2(FarSenRes);
  if (code) return code;
  if (!ScanObj.SetMotorPowerBit(0) || !ScanObj.DisableBackTrack(0)) return kStatusIOFailed;
  gChangePWMFlag = 0;
  // Stops 140 steps past the stored boundary, over the strip: a boundary of 600 gives a move of
  // 740.
  code = ScanObj.MoveMotor(gDeviceExtension.wBoundaryStep + 140, 1, FarMotorRes, 0, 1, 0, &gMotorCommFlag,
                           gDoCaliBPP);
  if (code) return code;
  DelayTime(10);
  code = LampOnTimeTuning();
  if (code) return code;
  DelayTime(10);
  return HomeSensor();
}

}  // namespace

bool ShadingCalibrationBuilt() { return false; }

void ChooseCalibrationFileNames(UInt32 sensorType, UInt32 connection) {
  if (sensorType == 1) SetName(CaliFileName, connection == 1 ? ":Vistrana Kora 60:TRVX7741_1.shd" : ":Vistrana Kora 60:TRVX7741_2.shd");
  else SetName(CaliFileName, ":Vistrana Kora 60:TRVX7741UB.shd");
  SetName(BkOfFileName, connection == 1 ? ":Vistrana Kora 60:TRVX7741_1B.shd" : ":Vistrana Kora 60:TRVX7741_2B.shd");
}

int AllocShadBuff(UInt32 bytes) {
  FreeShadBuff();
  for (UInt16** p : {&lpRedGain, &lpGreenGain, &lpBlueGain, &lpGreenOffset}) {
    *p = static_cast<UInt16*>(HeapAllocate(bytes, 0));
    if (!*p) {
      // Buffers already obtained are given back, so the caller has all four or none.
      FreeShadBuff();
      return kStatusNoMemory;
    }
  }
  return 0;
}

int FreeShadBuff() {
  for (UInt16** p : {&lpRedGain, &lpGreenGain, &lpBlueGain, &lpGreenOffset}) Release(*p);
  return 0;
}

int FreeDarkOffset() {
  Release(gDarkOffset);
  return 0;
}

int DesignCalibration(SInt32 calibrateWhenMissing, SInt32) {
  const UInt32 W = ScanObj.GetMaxScanWidth(), R = UInt32(ScanObj.GetOpticalResolution());
  // Two bytes per pixel with room to spare: a width of 10000 gives 10140 * 2 + 10 = 20290 bytes
  // for each buffer.
  int code = AllocShadBuff((W + 140) * 2 + 10);
  if (code) return code;
  // Never below half the optical resolution: with 1200 optical, a 300 dpi scan uses 600 and a 1200
  // dpi scan keeps 1200.
  gShadingXRes = UInt16(std::max<UInt32>(gDeviceExtension.wXResolution, R / 2));
  if (!calibrateWhenMissing) return 0;
  code = TuneLampsOnTheStrip();
  if (code) FreeShadBuff();
  return code;
}

int CheckShadingDataSub(UInt8* status) {
  if (status) *status = 2;
  return 0;
}

int ScanCounterUp() { return 0; }

int GetShadingDataSub(UInt16*, UInt8, UInt8, UInt16, UInt16, UInt8) { return kStatusNotSupported; }
int SetShadingDataSub(const UInt16*, UInt8, UInt8, UInt16, UInt32, UInt8) { return kStatusNotSupported; }

int Heat_Run() { return kStatusNotSupported; }
int SelfCheck_Gamma() { return kStatusNotSupported; }
int SelfCheck_Shading() { return kStatusNotSupported; }
int SelfCheck_Motor() { return kStatusNotSupported; }
int Diagnostic() { return kStatusNotSupported; }
int TestScanner_LampOff() { return kStatusNotSupported; }
int CheckSensorOpticalResolution() { return kStatusNotSupported; }

// Success here is 1, not 0, so the status has to travel through gErrorCode.
int LampOnEx(UInt8, UInt16) {
  gErrorCode = kStatusNotSupported;
  return 0;
}

int MotorPWMLowDuty() { return 0; }
