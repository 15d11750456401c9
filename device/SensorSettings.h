// Calibration targets and the per-speed register sets of the front end and the sensor, copied
// out of the built-in settings when the driver starts.
//
// Entry points: GetAFETestSetting, GetShaddingTestSetting, GetSensorSetting, ClearSensorSetting.
// The register sets are indexed by the speed's position in the speed list (the configuration
// index); entry 0 of each is for colour, entry 1 for line art.
#pragma once
#include "DeviceTypes.h"

constexpr size_t kSensorConfigurations = 8;

extern UInt32 api_iAfeOffsetPos, api_iAfeOffsetWidth, api_iAfeOffsetTarget;
extern UInt32 api_iAfeGainPos, api_iAfeGainWidth, api_iAfeGainTarget;
extern UInt32 api_iAfeLedPos, api_iAfeLedWidth, api_iAfeLedTarget;
extern UInt32 api_iDarkShaddingTarget, api_iWhiteShaddingTarget;
extern SInt32 api_iAcceleratedSpeed[8];  // the available speeds
extern SInt32 api_iAcceleratedMode;      // their count
extern SInt32 api_iScanAcceleration[16];  // the speed of each resolution index
extern RegTable api_AFEConfig[kSensorConfigurations][2];
extern RegTable api_CCDConfig[kSensorConfigurations][2];

// Each out is the setting, or 0 when the settings refuse it.
void GetAFETestSetting(void* handle, UInt32* offsetStart, UInt32* offsetWidth, UInt32* offsetTarget,
                       UInt32* gainStart, UInt32* gainWidth, UInt32* gainTarget, UInt32* ledStart, UInt32* ledWidth,
                       UInt32* ledTarget);
void GetShaddingTestSetting(void* handle, UInt32* dark, UInt32* white);
// Nonzero on success; 0 with every register set released.
SInt32 GetSensorSetting(void* handle);
void ClearSensorSetting();
