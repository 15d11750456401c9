// ScanCtrl: carriage moves, the waits for their end and for the home position, and the home
// sensor's power.
//
// A move programs the timing of its resolution, loads its slope record as scan and fast table
// and writes the feed: steps x (fast step type + 1) / 2 less the two ramps of 2 x entries the
// chip adds itself, so the carriage travels the asked steps. The return move asks for twice
// the travel and relies on the stop at home.
#include "Events.h"
#include "DriverEntries.h"
#include "PlugInUtilities.h"
#include "RegisterDump.h"
#include "ScanCtrl.h"

// Resolution of the last programmed move. MoveMotor compares it with the new request to decide
// whether the registers and slope tables can stay as they are.
SInt32 MoveMotorRes = 0;
// Zero is a one-shot request: the next MoveMotor_atTbl0 collects its register writes in the cache,
// sends them together and sets this back to 1. StopScan_forScan clears it just before the return
// move.
UInt8 gMotorCommFlag = 1;
// Nonzero makes MoveMotor clear the two step type bits of the motor value, which brings the feed
// factor down to 1/2.
UInt32 FarSensorFlg = 0;
UInt32 debugHPSens = 0;

namespace {

constexpr UInt8 kRegMotor = 0x02;
constexpr UInt8 kBusy = 0x01;

// The top two bits hold the step type, 0 to 3; 0x80 gives 2, so MoveMotor multiplies its steps by
// 3/2.
UInt8 StepType(UInt8 pwm) { return UInt8(pwm >> 6); }

// A failed move must not leave register writes collecting in the cache.
class StDirectOnFailure {
 public:
  // Acts on the early returns between the guard's creation and Done(), and puts register writes
  // back to direct mode.
  ~StDirectOnFailure() {
    if (!mDone) gCommFlag = 1;
  }
  void Done() { mDone = true; }

 private:
  bool mDone = false;
};

}  // namespace

int ScanCtrl::MoveMotor(SInt32 steps, SInt32 direction, SInt32 resolution, SInt32, SInt32 wait, UInt8 writeMode,
                        UInt8* programmed, SInt32 mode) {
  int code = WaitEnddingFastMotorProc();
  if (code) return code;
  bool program = true;
  // A caller's flag of 0 is raised to 1 and lets programming be skipped if the resolution has not
  // changed. A null pointer or a nonzero flag programs the move in full.
  if (programmed && *programmed == 0) {
    *programmed = 1;
    if (resolution == MoveMotorRes) program = false;
  }
  SInt32 index = ResolutionIndexOf(resolution);
  if (index < 0) return kStatusNotSupported;
  SlopeCurvRec* list = GetSlopeCurvPtr(mConnectionType, mode, 0);
  if (!list) return kStatusMotor;
  StDirectOnFailure guard;
  RegRec snapshot[kControllerRegisters];
  if (program) {
    gCommFlag = writeMode;
    // Taken before the first write, so that SendAllRegister receives the register state from
    // before this move.
    if (writeMode == 0) Snapshot(snapshot);
    MoveMotorRes = resolution;
    UInt8 pwm = Get_FASTPWMMOT_data(mConnectionType, mode, index);
    if (FarSensorFlg) pwm &= 0x3F;
    UInt16 period = Get_LinePeriod38H39H_data(mConnectionType, mode, index, SpecialMode_foSiS);
    if (SetPHFREQ(Get_PHFREQ66H_data(mConnectionType, mode, index)) || !WriteRegister(kRegMTRPWM, pwm) ||
        !WriteRegister(kRegFASTPWM, pwm) || !SetLinePeriod(period))
      return kStatusNotSupported;
    SlopeTblRec table = CreateFixedSlopeWordTable(&list[index]);
    if (!table.words) return kStatusMotor;
    ScaleSlopeWordTable(table, StepType(CachedRegister(kRegFASTPWM)));
    int ok = SetScanSlopeTable(table.words, SInt32(table.count), nullptr, 0, nullptr, 0) &&
             SetFastSlopeTable(table.words, SInt32(table.count));
    // Freed before the result is checked, so a failed load does not leak the words.
    FreeSlopeWordTable(table);
    if (!ok) return kStatusIOFailed;
  }
  // The chip adds an acceleration and a deceleration ramp of the record's length; a move
  // shorter than both is fed nothing rather than a wrapped-round 18-bit distance.
  SInt64 feed = SInt64(steps) * (StepType(CachedRegister(kRegFASTPWM)) + 1) / 2 - 2 * SInt64(list[index].count);
  // With 1000 steps, step type 1 and 100 entries the feed is 1000 x 2 / 2 - 200 = 800; with 150
  // steps it is -50 and becomes 0. The signed type is what lets the negative case show.
  if (feed < 0) feed = 0;
  if (feed > 0 && feed % 2) ++feed;
  if (!SetFeedSteps(UInt32(feed))) return kStatusIOFailed;
  if (program && (!SetScanStopTimes(0) || !SetMotorDirect(direction == 1) || !SetAFEMode(SInt32(0)) ||
                  !WriteConfigTable(0) || !SetScanResolution(UInt16(resolution)) || !SetColorDepth(24)))
    return kStatusIOFailed;
  if (!SetMotorPowerBit(1)) return kStatusIOFailed;
  if (program) {
    code = SendAllRegister(writeMode == 0 ? snapshot : nullptr);
    if (code) return code;
    GetRegisterData("MovMotor");
    GetAFERegisterData("MovMotor");
  }
  guard.Done();
  UInt8 v = UInt8(CachedRegister(kRegMotor) & ~0x22);
  if (debugHPSens) v |= 0x02;
  mRegCache[kRegMotor].value = v;
  if (!SetMotorOnOff(1)) return kStatusIOFailed;
  // Without the wait the carriage may still be moving on return and the motor is left on; the next
  // move begins with its own wait.
  if (!wait) return 0;
  code = WaitEnddingFastMotorProc();
  if (code) return code;
  return SetMotorOnOff(0) ? 0 : kStatusIOFailed;
}

int ScanCtrl::MoveMotor_atTbl0(SInt32 steps, SInt32 wait, SInt32 mode) {
  int code = WaitEnddingFastMotorProc();
  if (code) return code;
  StDirectOnFailure guard;
  RegRec snapshot[kControllerRegisters];
  // gMotorCommFlag is reset below, so this remembers whether the snapshot was filled and may be
  // passed on.
  bool collected = false;
  if (gMotorCommFlag == 0) {
    gMotorCommFlag = 1;
    gCommFlag = 0;
    Snapshot(snapshot);
    collected = true;
  }
  UInt8 pwm = Get_FASTPWMMOT_data(mConnectionType, mode, 6);
  if (!WriteRegister(kRegPHFREQ, 0xFF) || !WriteRegister(kRegMTRPWM, pwm) || !WriteRegister(kRegFASTPWM, pwm))
    return kStatusIOFailed;
  // No halving and no ramp correction: 1000 steps at step type 1 feed 2000, where MoveMotor would
  // start from 1000.
  UInt32 feed = UInt32(steps) * (StepType(pwm) + 1u);
  if (!SetLinePeriod(Get_LinePeriod38H39H_data(mConnectionType, mode, 1, SpecialMode_foSiS))) return kStatusIOFailed;
  SlopeCurvRec* list = GetSlopeCurvPtr(mConnectionType, mode, 0);
  if (!list) return kStatusMotor;
  SlopeTblRec table = CreateFixedSlopeWordTable(&list[6]);
  if (!table.words) return kStatusMotor;
  ScaleSlopeWordTable(table, StepType(pwm));
  int ok = SetFastSlopeTable(table.words, SInt32(table.count)) &&
           SetScanSlopeTable(table.words, SInt32(table.count), nullptr, 0, nullptr, 0);
  FreeSlopeWordTable(table);
  if (!ok) return kStatusIOFailed;
  if (!SetFeedSteps(feed) || !SetScanStopTimes(0) || !SetMotorDirect(0) || !SetAFEMode(SInt32(0)) ||
      !WriteConfigTable(0) || !SetScanResolution(1200) || !SetColorDepth(24) || !SetMotorPowerBit(1))
    return kStatusIOFailed;
  code = SendAllRegister(collected ? snapshot : nullptr);
  if (code) return code;
  guard.Done();
  GetRegisterData("GoHome");
  mRegCache[kRegMotor].value &= UInt8(~0x22);
  if (!SetMotorOnOff(1)) return kStatusIOFailed;
  if (!wait) return 0;
  code = WaitEnddingFastMotorProc();
  if (code) return code;
  return SetMotorOnOff(0) ? 0 : kStatusIOFailed;
}

// Polls the busy bit with register access forced to direct mode, and restores the caller's mode on
// success, read failure and timeout alike. Returns 0 or a status code.
int ScanCtrl::WaitEnddingFastMotorProc() {
  UInt8 saved = gCommFlag;
  gCommFlag = 1;
  UInt32 start = TickCount();
  int code = 0;
  for (;;) {
    UInt8 v = 0;
    ReadRegister(0x40, &v);
    ReadRegister(kRegMotor, &v);
    if (!ReadRegister(kRegDeviceStatus, &v)) {
      code = kStatusIOFailed;
      break;
    }
    if (!(v & kBusy)) break;
    // Checked after the busy bit, so a move that ends right at the deadline still counts as
    // finished.
    if (MilliSecondsSince(start) >= kDeviceWaitMs) {
      code = kStatusMotor;
      break;
    }
  }
  gCommFlag = saved;
  return code;
}

// Returns 1 for success and 0 for failure, the reverse of WaitEnddingFastMotorProc, and leaves the
// cause in gErrorCode.
int ScanCtrl::WaitMotorStop() {
  int code = WaitRegister(kRegDeviceStatus, kBusy, 0);
  if (code) {
    gErrorCode = UInt32(code);
    return 0;
  }
  DelayTime(200);
  return 1;
}

int ScanCtrl::WaitHomeSensor() {
  UInt32 start = TickCount();
  int home = 0;
  while (MilliSecondsSince(start) <= kDeviceWaitMs) {
    int code = CarriageHome(&home);
    if (code) return code;
    if (home) break;
    UInt8 v = 0;
    if (!ReadRegister(kRegDeviceStatus, &v)) return kStatusIOFailed;
    if (!(v & kBusy)) break;
  }
  if (home) return 0;
  // The motor may stop just before the sensor reports home, so the sensor gets one more look after
  // a short delay.
  DelayTime(100);
  int code = CarriageHome(&home);
  if (code) return code;
  if (home) return 0;
  // The carriage stopped or timed out away from home: motor power is cut before kStatusNotHome is
  // reported.
  return SetMotorPowerBit(0) ? kStatusNotHome : kStatusIOFailed;
}

// The pin must be an output before its level is set; HomeSns_status changes only once the writes
// have succeeded.
int ScanCtrl::HPSnsPowerOn() {
  if (!SetOutputModeOfGPIO(10) || !SetGPIOData(10, 1)) return 0;
  HomeSns_status = 1;
  return 1;
}

int ScanCtrl::HPSnsPowerOff() {
  if (!SetGPIOData(10, 0)) return 0;
  HomeSns_status = 0;
  return 1;
}

// Polls until the masked bits equal want: mask 0x40 with want 0 waits for a bit to clear, 0x08
// with 0x08 for one to set. A timeout gives the same code as a failed read.
int ScanCtrl::WaitRegister(UInt8 reg, UInt8 mask, UInt8 want) {
  UInt32 start = TickCount();
  for (;;) {
    UInt8 v = 0;
    if (!ReadRegister(reg, &v)) return kStatusIOFailed;
    if ((v & mask) == want) return 0;
    if (MilliSecondsSince(start) >= kDeviceWaitMs) return kStatusIOFailed;
  }
}
