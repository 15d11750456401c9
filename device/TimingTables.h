// Per-mode timing selection: the timing registers every scan and motor move needs, by USB
// connection, sample depth and resolution, and the motor slope curves the settings fill.
//
// Entry points: Get_USBtype, Exchange_USBtype_BPP, Chk_512BulkMode, Get_CPUtype, Get_SiStype,
// the register look-ups Get_LinePeriod38H39H_data ... Get_OneReadSize_data, GetSlopeCurvPtr,
// Get_DarkAndLightOffsetData_data, Set_TwoTableOpe, Set_CaliResIdex, AdjustLinePeriod,
// GetSlopeWordSetting, GetSpecialSlopeWordSetting, ClearSlopeData.
//
// Every table is indexed by (u, b, i): u the connection index (0 USB 1.1, 1 USB 2.0), b the
// depth index (0 for 8 bits, 1 for 16, 2 for 24, 3 for 48; line art is timed as 8 bits), i the
// resolution index (0 = 2400 ... 5 = 75 dpi, 6 the default slot of the list's terminating 0,
// 7 scans at 600 by 300 dpi), at (u x 4 + b) x 8 + i. A refused pair reads as 0 (or no record);
// callers turn that into their own failure.
#pragma once
#include <cstddef>

#include "MacTypes.h"

// A motor slope curve: count step periods, slowest first.
struct SlopeCurvRec {
  UInt32 count;
  UInt16* words;
};

constexpr size_t kTimingEntries = 64;
constexpr size_t kFastPWMMotEntries = 64;
constexpr size_t kSlopeCurves = 17;     // per (u, b, slope type)
constexpr size_t kSlopeTableCurves = 16;
constexpr SInt32 kRes600x300Index = 7;  // also api_iResolutionCnt for the built-in list

// Overrides: 0 takes the controller's answer; 1 forces the first class; others the second.
extern UInt32 DefUSBMode, DefCPUMode, DefSiSMode;
extern UInt8 SpecialMode_foSiS;
extern UInt8 gChangePWMFlag;
extern UInt8 gTwoTable_Used;
extern UInt8 gCalibResIdex;
extern UInt8 Adjust_Line_Period_flag;
extern UInt32 iEreaType_forSiS;

// The supported resolutions, highest first, ending at the first 0, and their count with the 0.
extern SInt32 api_iResolutions[64];
extern SInt32 api_iResolutionCnt;
// The slope curves by (u, b, type) and the second table by (u, b).
extern SlopeCurvRec api_scrSlopeCurve[2][4][3][kSlopeCurves];
extern SlopeCurvRec api_SlopeTable[2][4][kSlopeTableCurves];
// The slope list of the current scan or move.
extern SlopeCurvRec* api_pSlopeCurve;

// The transcribed tables, for tests that pin them.
extern UInt16 LinePeriod38H39H[kTimingEntries];
extern UInt32 Z1MOD60H_62H[kTimingEntries];
extern UInt32 Z2MOD63H_65H[kTimingEntries];
extern const UInt8 PHFREQ66H[kTimingEntries];
extern const UInt8 MTRPWM67H[kTimingEntries];
extern const UInt8 FASTPWM68H[kTimingEntries];
extern const UInt16 GPIOControlerData[kTimingEntries];
extern const UInt8 ForewardSteps_22H[kTimingEntries];
extern const UInt8 BackwardSteps_23H[kTimingEntries];
extern const UInt8 TwoTbl_Ope[kTimingEntries];
extern const UInt8 CalibModePoint[kTimingEntries];
extern const UInt8 FASTPWMMOT[kFastPWMMotEntries];
extern const UInt16 OneReadSize[16];
extern UInt16 LinePeriod38H39H_forSiS[7];
extern const UInt8 MTRPWM67H_forSiS[7];
extern UInt32 Z1MOD60H_62H_forSiS[7];
extern UInt32 Z2MOD63H_65H_forSiS[7];

SInt32 Get_USBtype(SInt32 unused = 0);
// 1 with the indices; 0 for a refused connection type or depth.
SInt32 Exchange_USBtype_BPP(SInt32 connection, SInt32 depth, SInt32* u, SInt32* b);
SInt32 Chk_512BulkMode(SInt32, SInt32, SInt32, SInt32);
SInt32 Get_CPUtype();
SInt32 Get_SiStype();

UInt16 Get_LinePeriod38H39H_data(SInt32 connection, SInt32 depth, SInt32 index, SInt32 special);
// range 0: the 2400 and 1200 dpi columns; range 1: 600 to 75 dpi.
UInt16 Get_LinePeriod38H39H_MinData(SInt32 connection, SInt32 depth, UInt8 range, SInt32 special);
UInt32 Get_Z1mod(SInt32 connection, SInt32 depth, SInt32 index, SInt32 special);
UInt32 Get_Z2mod(SInt32 connection, SInt32 depth, SInt32 index, SInt32 special);
UInt8 Get_PHFREQ66H_data(SInt32 connection, SInt32 depth, SInt32 index);
UInt8 Get_MTRPWM67H_data(SInt32 connection, SInt32 depth, SInt32 index);
UInt8 Get_FASTPWM68H_data(SInt32 connection, SInt32 depth, SInt32 index);
UInt8 Get_FASTPWMMOT_data(SInt32 connection, SInt32 depth, SInt32 k);
UInt16 Get_GPIOControler_data(SInt32 connection, SInt32 depth, SInt32 index);
UInt8 Get_ForewardSteps_data(SInt32 connection, SInt32 depth, SInt32 index);
UInt8 Get_BackwardSteps_data(SInt32 connection, SInt32 depth, SInt32 index);
UInt32 Get_OneReadSize_data(SInt32 connection, SInt32 depth, SInt32 index);  // bytes
SlopeCurvRec* GetSlopeCurvPtr(SInt32 connection, SInt32 depth, SInt32 type);
SInt32 Get_DarkAndLightOffsetData_data(SInt32 connection, SInt32 depth, SInt32 index);

SInt32 Set_TwoTableOpe(SInt32 u, SInt32 b);
SInt32 Set_CaliResIdex(SInt32 u, SInt32 b);
// The resolution index of the scan being set up: 7 at 600 by 300 dpi, else api_iScanResIdx.
SInt32 ScanTimingIndex();
SInt32 AdjustLinePeriod();

SInt32 GetSlopeWordSetting(void* handle, const SInt32* resolutions, SInt32 count, SInt32 connection, SInt32 depth,
                           SInt32 type);
SInt32 GetSpecialSlopeWordSetting(void* handle, const char* name, SInt32 count, SInt32 connection, SInt32 depth,
                                  SInt32 type, SInt32 kind);
void ClearSlopeData();
