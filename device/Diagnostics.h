// The scanner's built-in tests: the heat run, the lamp test, the memory self checks, the
// mechanical and optical diagnostic run and the sensor check.
//
// Entry points: Heat_Run, TestScanner_LampOff, LampOnEx, SelfCheck_Gamma, SelfCheck_Shading,
// SelfCheck_Motor, Diagnostic, CheckSensorOpticalResolution, CheckSensorInDarkShading,
// CheckSensorInWhiteSheet, M_Verify_Data, and the facilities M_VerifyRegister, MotorFastMove,
// MotorPWMLowDuty that do nothing.
//
// Each returns 0 or a device status. The memory checks write the patterns AAh and 55h into the
// gamma SRAM, the shading memory and the motor table and read them back (175 for gamma, 4 for
// the others); the diagnostic run finds the strip, feeds the carriage the length of the glass
// and brings it home (176 when it does not arrive); the sensor check measures the dark level
// with the lamp off and the strip's darkest pixel lit (10 when either is out of range).
#pragma once
#include "MacTypes.h"

constexpr UInt16 kSensorDarkLimit = 0x2000;
constexpr UInt8 kSensorWhiteLimit = 89;

int Heat_Run();
int TestScanner_LampOff();
// 1 success, 0 failure with the status in gErrorCode. Level 1 red, 2 green, 3 blue, else all.
int LampOnEx(UInt8 level, UInt16 unused);
int SelfCheck_Gamma();
int SelfCheck_Shading();
int SelfCheck_Motor();
int Diagnostic();
int CheckSensorOpticalResolution();
int CheckSensorInDarkShading();
int CheckSensorInWhiteSheet();
// 1 when the n bytes are equal.
int M_Verify_Data(const UInt8* a, const UInt8* b, UInt32 n);
int M_VerifyRegister();
int MotorFastMove();
int MotorPWMLowDuty();
