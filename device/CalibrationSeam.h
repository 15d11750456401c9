// SHADING SEAM. The shading computation, the calibration cache and the self checks are not
// built yet; these stand in for them so that the driver finds, initialises and scans.
//
// - Scans run with shading off, whatever the settings say (ShadingCalibrationBuilt).
// - DesignCalibration makes no coefficients: it leaves zero-filled shading buffers, and when
//   asked to calibrate it tunes the LED on-times of the current mode on the white strip (the
//   part of a calibration pass that needs no shading). Nothing is cached.
// - The cache reports itself missing; counting scans does nothing; shading transfers and the
//   self checks answer 161 (not supported).
// The names and results are those the real parts have, so replacing this file is all it takes.
#pragma once
#include "MacTypes.h"

// The four shading buffers: gains on a 16384 scale and the shared dark levels.
extern UInt16 *lpRedGain, *lpGreenGain, *lpBlueGain, *lpGreenOffset;
extern UInt16* gDarkOffset;
// The calibration cache and black-offset file names (length-prefixed partial paths).
extern unsigned char CaliFileName[256];
extern unsigned char BkOfFileName[256];

bool ShadingCalibrationBuilt();
void ChooseCalibrationFileNames(UInt32 sensorType, UInt32 connection);

// 0 or 152 (all four released).
int AllocShadBuff(UInt32 bytes);
int FreeShadBuff();
int FreeDarkOffset();
int DesignCalibration(SInt32 calibrateWhenMissing, SInt32 balance);

int CheckShadingDataSub(UInt8* status);
int ScanCounterUp();
int GetShadingDataSub(UInt16* buffer, UInt8 kind, UInt8 channel, UInt16, UInt16 bytes, UInt8);
int SetShadingDataSub(const UInt16* buffer, UInt8 kind, UInt8 channel, UInt16, UInt32 bytes, UInt8);

int Heat_Run();
int SelfCheck_Gamma();
int SelfCheck_Shading();
int SelfCheck_Motor();
int Diagnostic();
int TestScanner_LampOff();
int CheckSensorOpticalResolution();
// 1 or 0 with the status stored.
int LampOnEx(UInt8 level, UInt16 unused);
int MotorPWMLowDuty();
