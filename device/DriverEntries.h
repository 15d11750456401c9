// The driver entry points behind slots 3 to 31 of the driver interface, and the plug-in's
// module state: the status handed out by GetScannerStatus, the busy counters, the open-scan
// flags and the driver state word. Each entry returns 1 for success and 0 for failure, leaving
// the failure's status code for GetScannerStatus, which hands it out once and clears it.
#pragma once
#include "DriverRecords.h"
#include "ScanParameter.h"

extern UInt32 gErrorCode;
extern SInt32 gSysUsed;
extern SInt32 gScanFlag;
extern UInt32 gGetScanThread;
extern UInt32 gScanModeFlag;
extern UInt32 gCaliModeFlag;
extern UInt16 api_wDrvStatus;
extern UInt32 gInitCount;
extern UInt16 gBakupBoundaryStep;
extern tagTPUParameter api_TPUParam;
extern UInt8 BakButtonData;
extern UInt32 gButtonPushTime;
extern UInt32 gSensorType;
extern UInt32 api_dwProgramType;
// Optional settings read by InitializeDriver.
extern UInt32 api_dwBeginPixelOffset, api_dwBeginScanLineOffset, api_dwExternalCrystal, api_dwShadingPixelOffset,
    api_dwAFEEnable;
// Carriage constants of the scan start.
extern UInt16 ScanFedOffset2;
extern UInt16 FFeedAtScanRes;
extern UInt16 ScanStopTim_5E;

SInt32 FindScannerEx(char* usbBundlePath);
SInt32 InitializeDriver();
SInt32 TerminateDriver();
SInt32 InitializeScanner();
SInt32 GetADFMode(UInt8* mode);
SInt32 GetScannerAbilityEx(SCANNERABILITYEX* ability);
SInt32 GetTPUMode(tagTPUParameter* tpu);
SInt32 SetTPUMode(tagTPUParameter* tpu);
SInt32 ResetScannerParameter(SCANPARAMETER* parameter);
SInt32 SetScanParameter(SCANPARAMETER* parameter);
SInt32 GetScanParameter(SCANPARAMETER* parameter);
SInt32 DoCalibration(UInt8, UInt8, UInt16);
SInt32 StartScan();
SInt32 ReadScan(UInt8* unused, UInt8* buffer, UInt32 count);
SInt32 StopScan();
SInt32 GetDataStatus(tagDataStatus* status);
SInt32 GetScannerStatus(UInt8* status);
SInt32 GetCalibrationStatus(UInt8* status);
SInt32 GetShadingData(UInt16* buffer, UInt8 kind, UInt8 channel, UInt16, UInt16 bytes, UInt8);
SInt32 SetShadingData(UInt16* buffer, UInt8 kind, UInt8 channel, UInt16, UInt32 bytes, UInt8);
SInt32 SetAGData(tagsAgData* data);
SInt32 GetAGData(tagsAgData* data);
SInt32 TestScanner(UInt8 mode, UInt8 level, UInt8, UInt32);
SInt32 SelfCheck();
SInt32 InitialButton(SButtonRecord* record);
SInt32 ReadPushButton(UInt8* report);
SInt32 SetFirstGamma(UInt8* table, UInt8 channel, UInt32 bytes);
SInt32 SetSecondGamma(UInt16* table, UInt8 channel, UInt32 bytes);
SInt32 SetMaskingTable(UInt16* table);

// Functions outside the interface table.
SInt32 CloseScannerEx();
SInt32 GetConnectionType(UInt8* out);
void* GetControlInterface();
SInt32 SetColockSpeed(SInt32 speed);
SInt32 ReadRegister(UInt8 reg, UInt8* out);
SInt32 WriteRegister(UInt8 reg, UInt8 value);
SInt32 ReadAFERegister(UInt8 reg, UInt8* out);
SInt32 WriteAFERegister(UInt8 reg, UInt8 value);
SInt32 PCBCheck();
SInt32 DoPaperFeed();
SInt32 ChooseScanner();
SInt32 GetEOPStatus();
SInt32 SlowDownScanSpeed();
SInt32 SpeedUpScanSpeed();
SInt32 SetSpeedMode(UInt8);
SInt32 SetPrintPortMode(UInt8);
SInt32 LampOn();
SInt32 LampOff();
// The plug-in's own ability record.
void GetScannerAbility(SCANNERABILITY* ability);
