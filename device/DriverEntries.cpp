// The driver entries. Each guarded entry raises the in-progress count on entry and lowers it on
// every exit; a failure leaves its status in gErrorCode.
#include "Events.h"
#include "DriverEntries.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "CalibrationProcedure.h"
#include "CalibrationCache.h"
#include "Diagnostics.h"
#include "GammaTables.h"
#include "IT_Settings.h"
#include "PlugInUtilities.h"
#include "ScanCtrl.h"
#include "SensorSettings.h"
#include "SettingsAccessors.h"
#include "ShadingComputation.h"
#include "UByteOrder.h"
#include "USBAccessBundle.h"

// A success elsewhere does not wipe an earlier failure: GetScannerStatus clears the code as it
// reports it, and so does an InitializeDriver that runs its steps to the end.
UInt32 gErrorCode = 0;
// Entries now running, raised and lowered by StInProgress. The guards read it before the entry
// adds itself, so 0 means idle.
SInt32 gSysUsed = 0;
// Stays raised from SetScanParameter until StopScan or a failed StartScan, and StandardGuard
// refuses while it is up.
SInt32 gScanFlag = 0;
// Moves together with gScanFlag. ReadScan and StopScan return 1 without touching the device while
// it is 0.
UInt32 gGetScanThread = 0;
// Set as the last step of StartScan, so StopScan can tell a scan that really runs from one that
// was merely opened by SetScanParameter.
UInt32 gScanModeFlag = 0;
UInt32 gCaliModeFlag = 0;
// Bit 0 means the driver's settings and tables are loaded. InitializeDriver sets it and
// TerminateDriver clears it.
UInt16 api_wDrvStatus = 0;
// Nonzero means the start position is known, which lets InitializeScanner home the carriage and
// skip the search.
UInt32 gInitCount = 0;
// Copy in memory of the boundary step last found or read back, used when the device holds no
// backup or gThreadCount is above 1.
UInt16 gBakupBoundaryStep = 0;
tagTPUParameter api_TPUParam;
// Buttons held at the previous reading. ReadPushButton compares against it, so a button that is
// held down is reported once.
UInt8 BakButtonData = 0;
UInt32 gButtonPushTime = 0;
UInt32 gSensorType = 1;
UInt32 api_dwProgramType = 0;
UInt32 api_dwBeginPixelOffset = 0, api_dwBeginScanLineOffset = 0, api_dwExternalCrystal = 0,
       api_dwShadingPixelOffset = 0, api_dwAFEEnable = 0;
// Scans that begin above this line are reached at FarMotorRes, the others at FFeedAtScanRes: a top
// of 99 takes the first, 100 the second.
UInt16 ScanFedOffset2 = 100;
UInt16 FFeedAtScanRes = 75;
// Pause after the feed to the start position, in units of 20 for DelayTime: 2 gives 40 ms.
UInt16 ScanStopTim_5E = 2;

namespace {

constexpr char kSettingsFile[] = "NxxxUINI.txt";
constexpr char kDriverKey[] = "Software\\Halvern Micro\\ScanDriver\\HM4471\\";
constexpr char kAFEScanNames[] = "AFE Line Art Setting,AFE Color Setting,AFE Calibration Setting";
constexpr char kPlugInVersion[] = "1.00";
constexpr UInt32 kGuardWaitMs = 500;
constexpr UInt32 kRegisterSetBytes = 432;
constexpr UInt32 kButtonRepeatMs = 2;

// Both sets are indexed by register address. Row 0 holds the normal set, which goes to the
// controller during initialization, and row 1 the FastGray set.
RegRec gRegisterTable[2][kControllerRegisters];
// This list and gAFEScanConfig are owned here once the settings readers have filled them, and
// ReleaseAFELists frees them with delete[].
AFE_Reg* gAFEInit = nullptr;
UInt32 gAFEInitCount = 0;
AFE_Reg_Tbl* gAFEScanConfig = nullptr;
UInt32 gAFEScanConfigCount = 0;
// Retry size in force before scanning began. StartScan stores it ahead of switching to the
// scanning value and StopScan puts it back.
UInt32 gSavedRetrySize = 10;
UInt16 gWorkGamma[3][kCurveEntries];

// ---- Busy guards ---------------------------------------------------------------------------

int Fail(UInt32 code) {
  gErrorCode = code;
  return 0;
}

// No wait is ever answered: the entries run one at a time, so the count cannot fall while we
// wait; the wait only bounds what a caller sees.
bool WaitForIdle() {
  if (gSysUsed == 0) return true;
  DelayTime(kGuardWaitMs);
  return gSysUsed == 0;
}

// An idle driver passes at once. An open scan, or a count of 2 or more, is refused without
// waiting; a count of exactly 1 with no scan open gets one wait of 500 ms and a second look.
bool StandardGuard() {
  if (gSysUsed == 0 && gScanFlag == 0) return true;
  if (gSysUsed != 1 || gScanFlag != 0) return false;
  return WaitForIdle();
}

// Lowers the count in its destructor, so early returns are covered too. Create it after the guard:
// created before, the entry would count itself and find the driver busy.
class StInProgress {
 public:
  StInProgress() { incmac(&gSysUsed); }
  ~StInProgress() { decmac(&gSysUsed); }
};

// The test of the button entries: unlike StandardGuard it refuses at once, so polling is not held
// up for 500 ms.
bool Busy() { return gSysUsed != 0 || gScanFlag != 0; }

// Every failure after this call has to reach CloseScan, or the raised flag makes StandardGuard
// refuse the entries that follow.
void OpenScan() {
  incmac(&gScanFlag);
  gGetScanThread = 1;
}

// Must pair with one OpenScan. StartScanFailed and StopScan test gGetScanThread first, so the
// count is not lowered twice for the same scan.
void CloseScan() {
  decmac(&gScanFlag);
  gGetScanThread = 0;
}

// ---- Settings ------------------------------------------------------------------------------

void ApplyConfiguration(SInt32 index) {
  // An index outside the table falls back to configuration 0, so -1 or kSensorConfigurations
  // itself reads no entry beyond the arrays.
  if (index < 0 || index >= SInt32(kSensorConfigurations)) index = 0;
  ScanObj.SetAFEScanConfig(api_AFEConfig[index], 2);
  ScanObj.SetScanConfig(api_CCDConfig[index], 2);
}

// A setting that cannot be read counts as 0, so it does not stop the initialization; an absent
// shading setting, for instance, leaves api_wShadingEnable at 0.
UInt32 Optional(SInt32 (*get)(UInt32*, UInt32*)) {
  UInt32 v = 0, size = 4;
  return get(&v, &size) == kITOk ? v : 0;
}

// Turns a list of address, value and flag records into a table indexed by address. Registers the
// list does not name end up with zero value and flags, and addresses past the table are dropped.
bool ReadRegisterSet(const char* name, RegRec* set) {
  RegRecord records[kRegisterSetBytes / sizeof(RegRecord)];
  SInt32 n = GetRegisterSetting(nullptr, name, records, sizeof records);
  if (n <= 0) return false;
  // Cleared after the read has succeeded, so a failed read leaves the caller's table as it was.
  std::memset(set, 0, kControllerRegisters * sizeof(RegRec));
  for (SInt32 i = 0; i < n; ++i)
    if (records[i].address < kControllerRegisters) set[records[i].address] = {records[i].value, records[i].flags};
  return true;
}

// The pair arrays go before the list that points to them. Pointers and counts are reset
// afterwards, so a second call, as at unload after TerminateDriver, finds nothing to free.
void ReleaseAFELists() {
  delete[] gAFEInit;
  gAFEInit = nullptr;
  gAFEInitCount = 0;
  for (UInt32 i = 0; gAFEScanConfig && i < gAFEScanConfigCount; ++i) delete[] gAFEScanConfig[i].pairs;
  delete[] gAFEScanConfig;
  gAFEScanConfig = nullptr;
  gAFEScanConfigCount = 0;
}

// Loads 2 connections by 4 depths by 3 tables, 24 in all, for the ordinary resolutions, then the
// special curves. The first table that cannot be read ends the work and leaves the earlier ones
// loaded, for the caller to clear.
bool LoadSlopeTables() {
  const SInt32 connections[] = {1, 2}, depths[] = {8, 16, 24, 48};
  for (SInt32 conn : connections)
    for (SInt32 depth : depths)
      for (SInt32 t = 0; t < 3; ++t)
        if (!GetSlopeWordSetting(nullptr, api_iResolutions, api_iResolutionCnt, conn, depth, t)) return false;
  for (SInt32 conn : connections)
    for (SInt32 depth : depths)
      for (SInt32 t = 0; t < 3; ++t)
        if (!GetSpecialSlopeWordSetting(nullptr, "Slope600x300.txt", 1, conn, depth, t, 0)) return false;
  for (SInt32 t = 0; t < 3; ++t)
    if (!GetSpecialSlopeWordSetting(nullptr, "SlopeSiS600.txt", 4, 2, 24, t, 1)) return false;
  for (SInt32 t = 0; t < 3; ++t)
    if (!GetSpecialSlopeWordSetting(nullptr, "SlopeSiS1200.txt", 3, 2, 24, t, 2)) return false;
  return true;
}

// Runs in dependency order: old state is dropped, the settings are opened and handed to ScanObj,
// the device is addressed, and the resolution list is read before the slope tables that need it.
// Returns 0 or a status; after a failure the tables loaded so far stay for InitializeDriver to
// release.
UInt32 InitializeDriverSteps() {
  std::memset(gRegisterTable, 0, sizeof gRegisterTable);
  std::memset(api_iResolutions, 0, sizeof api_iResolutions);
  api_iResolutionCnt = 0;
  ClearSlopeData();
  std::memset(&api_TPUParam, 0, sizeof api_TPUParam);
  // Lists from an earlier initialization must go before the readers below store new pointers over
  // them.
  ReleaseAFELists();

  ReadDLLInitFile(kSettingsFile);
  if (IT_OpenKey(kDriverKey) != 0) return kStatusNoSettings;
  UInt32 width = 0, length = 0, vertical = 0, lineDifference = 0, bgr = 0, staggered = 0, staggerDifference = 0;
  if (!GetScannerParameter(nullptr, &width, &length, &vertical, &lineDifference, &bgr, &staggered, &staggerDifference))
    return kStatusNoSettings;
  api_dwBeginPixelOffset = Optional(IT_GetBegin_Pixel_Offset);
  api_dwBeginScanLineOffset = Optional(IT_GetBegin_ScanLine_Offset);
  api_dwExternalCrystal = Optional(IT_GetExternal_Crystal);
  api_dwShadingPixelOffset = Optional(IT_GetShading_Pixel_Offset);
  api_wShadingEnable = UInt16(Optional(IT_GetShading_Enable) ? 1 : 0);
  api_dwAFEEnable = Optional(IT_GetAFE_Enable);
  UInt32 clock = 0, size = 4;
  if (IT_GetSystem_Clock_Speed(&clock, &size) == kITOk) {
    // Without an external crystal 256 is added, so a setting of 3 is passed on as 259 and a
    // setting of 0 as 256. With an external crystal a 0 leaves the speed alone.
    if (!api_dwExternalCrystal) clock += 256;
    if (clock && !ScanObj.SetClockSpeed(SInt32(clock))) return kStatusIOFailed;
  }
  GetAFETestSetting(nullptr, &api_iAfeOffsetPos, &api_iAfeOffsetWidth, &api_iAfeOffsetTarget, &api_iAfeGainPos,
                    &api_iAfeGainWidth, &api_iAfeGainTarget, &api_iAfeLedPos, &api_iAfeLedWidth, &api_iAfeLedTarget);
  GetShaddingTestSetting(nullptr, &api_iDarkShaddingTarget, &api_iWhiteShaddingTarget);

  ScanObj.SetBeginPixelOffset(UInt16(api_dwBeginPixelOffset));
  ScanObj.SetBeginScanLine(UInt16(api_dwBeginScanLineOffset));
  // The register sets of every speed are what the scans apply: without them nothing can scan.
  if (!GetSensorSetting(nullptr)) return kStatusNoSettings;
  ScanObj.SetBGRLineSequence(bgr ? 1 : 0);
  ScanObj.SetVerticalResolution(SInt32(vertical));
  ScanObj.SetLineDifference(UInt8(lineDifference));
  ScanObj.SetStgCCDParam(SInt32(staggered), SInt32(staggerDifference));
  ScanObj.SetMaxSize(UInt16(width), UInt16(length));

  if (!ReadRegisterSet("Normal Register Setting", gRegisterTable[0]) ||
      !ReadRegisterSet("FastGray Register Setting", gRegisterTable[1]))
    return kStatusNoSettings;
  if (!ScanObj.SetConfig(gRegisterTable[0], UInt16(kControllerRegisters))) return kStatusNoSettings;

  UInt8 r06 = 0;
  int type = 0;
  // The value read is not used, just whether the device answered. The write sets bit 4 on top of
  // the cached value, which keeps the register's other bits.
  if (!ScanObj.ReadRegister(0x06, &r06) || !ScanObj.WriteRegister(0x06, UInt8(ScanObj.CachedRegister(0x06) | 0x10)) ||
      !ScanObj.GetUSBConnectionType(&type))
    return kStatusIOFailed;
  ScanObj.SetConnectionType(UInt8(type));

  // The size is given in bytes for 16 entries. LoadSlopeTables below walks this list, so the count
  // has to be in place first.
  api_iResolutionCnt = GetAvailableResolution(nullptr, api_iResolutions, 16 * sizeof(SInt32));
  if (api_iResolutionCnt <= 0) return kStatusNoSettings;
  if (GetAFEInitializeSetting(nullptr, &gAFEInit, &gAFEInitCount) == 0) return kStatusNoSettings;
  if (GetAFEScanConfig(nullptr, kAFEScanNames, &gAFEScanConfig, &gAFEScanConfigCount) == 0) return kStatusNoSettings;
  ApplyConfiguration(0);
  if (!LoadSlopeTables()) return kStatusNoSettings;
  return 0;
}

// Releases what the settings supplied. The shading and dark offset buffers are not included and
// have their own release calls.
void ReleaseDriverTables() {
  ReleaseAFELists();
  ClearSlopeData();
  ClearSensorSetting();
}

// When the plug-in's code goes, what it holds in memory goes with it, and so does its binding
// to the access bundle. Shutting the scanner down is TerminateDriver's, which the framework
// calls while the plug-in is loaded: nothing here speaks to the device.
struct StReleaseAtUnload {
  ~StReleaseAtUnload() {
    ReleaseDriverTables();
    FreeShadBuff();
    FreeDarkOffset();
    unload_driver();
  }
} gReleaseAtUnload;

// 2 bytes of backup data: the boundary step, least significant byte first.
int WriteBoundary(UInt16 step) {
  // Step 300 (012Ch) is stored as 2Ch, 01h.
  UInt8 bytes[2];
  UByteOrder::PutU16LE(bytes, step);
  return ScanObj.SetScannerBackupData(bytes, 2);
}

// Writes the step on success and otherwise leaves it alone. The status is passed through, so the
// caller can tell a missing backup from a device that failed.
int ReadBoundary(UInt16* step) {
  UInt8 bytes[2] = {};
  int code = ScanObj.GetScannerBackupData(bytes, 2);
  if (!code) *step = UByteOrder::GetU16LE(bytes);
  return code;
}

void SetBoundary(UInt16 step) {
  gDeviceExtension.wBoundaryCopy = step;
  gDeviceExtension.wBoundaryStep = step;
}

UInt8 LowNibble(UInt8 v) { return v & 0x0F; }

// Copies at most the field's width and fills the rest with zeros. A text as long as the field
// leaves no terminator: "1.00" in a field of 4 takes all four bytes. The source must hold the
// smaller of width and n bytes.
void CopyText(char* field, size_t width, const char* text, size_t n) {
  std::memset(field, 0, width);
  std::memcpy(field, text, std::min(width, n));
}

}  // namespace

// ---- Opening and closing -------------------------------------------------------------------

SInt32 FindScannerEx(char* usbBundlePath) {
  ReadDLLInitFile(kSettingsFile);
  GetProgramType(nullptr, &api_dwProgramType);
  if (!usbBundlePath || !ScanObj.OpenDevice(usbBundlePath)) return Fail(kStatusOpenFailed);
  ScanObj.CheckSiSType();
  // While this flag is set TerminateDriver leaves out the motor, backup and power steps, so a
  // successful opening has to clear it.
  gConnectFailedFlag = 0;
  return 1;
}

// A second call returns 1 without reloading, because bit 0 of api_wDrvStatus is already set; the
// guard still comes first. A failed run releases its partly loaded tables and leaves the bit
// clear, so the call can be repeated.
SInt32 InitializeDriver() {
  if (!StandardGuard()) return Fail(kStatusBusy);
  StInProgress inProgress;
  if (api_wDrvStatus & 1) return 1;
  UInt32 code = InitializeDriverSteps();
  if (code) {
    ReleaseDriverTables();
    return Fail(code);
  }
  // TerminateDriver cuts the retry size to 1, so a new initialization has to bring back the
  // default.
  CtrlWriteRetrySize = WriteCmdRetry_Def;
  gErrorCode = 0;
  api_wDrvStatus |= 1;
  return 1;
}

// Prepares the device and establishes the boundary step. A step from the backup, or one found
// earlier, leads to a plain homing; otherwise the start position is searched for and the result
// stored in the device.
SInt32 InitializeScanner() {
  // An open scan with an entry in progress passes here without the guard, which would refuse it at
  // once.
  bool proceed = gScanFlag != 0 && gSysUsed != 0;
  if (!proceed && !StandardGuard()) return Fail(kStatusBusy);
  StInProgress inProgress;
  int code = ScanObj.CheckASICInitBit();
  bool readBack = false;
  if (code == 0) {
    gScanInitFlag = 1;
    PowerControlerFlag = 1;
    readBack = gInitAct_Flag != 0;
  } else if (code == kStatusFirstStart) {
    PowerControlerFlag = 0;
    // A first start makes the earlier position worthless: the zero count forces the long path
    // below.
    gInitCount = 0;
  } else {
    return Fail(UInt32(code));
  }
  code = ScanObj.WaitHomeSensor();
  // A carriage that is not home is no failure yet, since HomeSensor is called further down before
  // the position is searched for.
  if (code && code != kStatusNotHome) return Fail(UInt32(code));
  code = ScanObj.Initiate(nullptr);
  if (code) return Fail(UInt32(code));
  if (!ScanObj.WriteAFEMultiRegister(gAFEInit, SInt32(gAFEInitCount))) return Fail(kStatusIOFailed);
  ApplyConfiguration(api_iConfigIdx);

  // The tables number the connections from 1 while the USB type counts from 0, so type 1 becomes
  // connection 2.
  const SInt32 conn = Get_USBtype() + 1;
  ChooseCalibrationFileNames(gSensorType, UInt32(conn));
  SCANNERABILITY ability;
  GetScannerAbility(&ability);
  std::memset(bModelName, 0, sizeof bModelName);
  std::memcpy(bModelName, ability.szModelName, 8);

  if (readBack) {
    if (gThreadCount <= 1) {
      UInt16 step = 0;
      code = ReadBoundary(&step);
      if (code == 0) {
        SetBoundary(step);
        gBakupBoundaryStep = step;
        // A step was read from the device, so the count becomes nonzero and the search is skipped.
        ++gInitCount;
      } else if (code == kStatusNoBackup) {
        // With no backup the remembered step serves as a starting value, and the zero count lets
        // the search replace it.
        SetBoundary(gBakupBoundaryStep);
        gInitCount = 0;
      } else {
        return Fail(UInt32(code));
      }
    } else {
      // The device is not asked and gInitCount keeps its value, so whether a search follows
      // depends on the earlier initialization.
      SetBoundary(gBakupBoundaryStep);
    }
  }
  if (gInitCount != 0) {
    code = HomeSensor();
    return code ? Fail(UInt32(code)) : 1;
  }
  ApplyConfiguration(api_iConfigIdx);
  if (gInitAct_Flag) {
    code = HomeSensor();
    // The search runs between two homings, the first to start from a known place and the second to
    // leave the carriage there. The offset data is loaded ahead of it, and the first failure skips
    // the remaining steps.
    if (!code) code = Get_DarkAndLightOffsetData_data(conn, 24, api_iScanResIdx);
    if (!code) code = SearchStartPosition();
    if (!code) code = HomeSensor();
    if (code) return Fail(UInt32(code));
  }
  gBakupBoundaryStep = gDeviceExtension.wBoundaryStep;
  int written = WriteBoundary(gBakupBoundaryStep);
  UInt16 check = 0;
  int read = ReadBoundary(&check);
  // A device without backup memory is accepted for both the write and the read; other nonzero
  // statuses fail the entry before the count is raised.
  bool fine = (written == 0 || written == kStatusNoBackup) && (read == 0 || read == kStatusNoBackup);
  if (!fine) return Fail(UInt32(written ? written : read));
  ++gInitCount;
  return 1;
}

// The status judged is what this shut-down met, not one an earlier entry left behind.
SInt32 TerminateDriver() {
  if (!StandardGuard()) return Fail(kStatusBusy);
  StInProgress inProgress;
  // A driver that was not initialized has no tables to release, so closing the device is enough
  // and counts as success.
  if (!(api_wDrvStatus & 1)) {
    CloseScannerEx();
    return 1;
  }
  UInt32 status = 0;
  // The device is spoken to when gThreadCount is exactly 1. With another count the entry just
  // releases memory and ends its use of ScanObj.
  if (gThreadCount == 1) {
    CtrlWriteRetrySize = 1;
    if (!gConnectFailedFlag) {
      int code = ScanObj.WaitHomeSensor();
      if (code) status = UInt32(code);
      // A kStatusIOFailed stops the later device steps, while another status lets them go on. The
      // closing !status keeps the earlier reason: a carriage that did not get home is not
      // overwritten by a failing motor command.
      if (status != kStatusIOFailed && !ScanObj.SetMotorOnOff(0) && !status) status = kStatusIOFailed;
    }
    // Sent even when gConnectFailedFlag is set, unlike the steps around it.
    if (status != kStatusIOFailed && !ScanObj.WriteRegister(0x01, 0)) status = kStatusIOFailed;
    // Writes the ten words 0 to 9 at the address of slope table 0. gDmyWrite drops to 0 on
    // success, so the write is not repeated; a failure leaves it set.
    if (!gConnectFailedFlag && status != kStatusIOFailed && gInitAct_Flag && gDmyWrite) {
      UInt16 dummy[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
      UInt16 out = 0;
      if (ScanObj.SetSlopeTable(ScanObj.SlopeAddress(0), dummy, 10, &out)) gDmyWrite = 0;
      else status = kStatusIOFailed;
    }
    if (!gConnectFailedFlag && status != kStatusIOFailed) {
      int code = ScanObj.ClearScannerBackupData();
      if (code) status = UInt32(code);
      if (status != kStatusIOFailed && !ScanObj.PowerControler(0) && !status) status = kStatusIOFailed;
    }
  }
  // From here on the steps run whatever the device answered, so a failed shut-down still frees its
  // memory and clears bit 0, and the next InitializeDriver loads everything again.
  ReleaseAFELists();
  if (gThreadCount == 1) FreeDarkOffset();
  FreeShadBuff();
  ClearSlopeData();
  ClearSensorSetting();
  ScanObj.Terminate();
  api_wDrvStatus &= UInt16(~1);
  return status ? Fail(status) : 1;
}

SInt32 CloseScannerEx() {
  ScanObj.CloseDevice();
  return 1;
}

// ---- Descriptions --------------------------------------------------------------------------

void GetScannerAbility(SCANNERABILITY* a) {
  if (!a) return;
  std::memset(a, 0, sizeof *a);
  // Zeroed and larger than the name field, so a short name is followed by zeros in the record.
  char model[32] = {};
  UInt32 size = sizeof model;
  IT_GetAPI_ModelName(model, &size);
  std::memcpy(a->szModelName, model, sizeof a->szModelName);
  std::memcpy(a->szFirmwareVersion, kPlugInVersion, sizeof a->szFirmwareVersion);
  a->wOpticalXResolution = UInt16(ScanObj.GetOpticalResolution());
  a->wOpticalYResolution = UInt16(ScanObj.GetOpticalResolution());
  // Twice the vertical resolution: 600 is reported as 1200.
  a->wMotorResolution = UInt16(2 * ScanObj.VerticalResolution());
  a->b3 = 3;
  UInt32 type = 0;
  size = 4;
  IT_GetAPI_ImageType(&type, &size);
  a->bImageType = UInt8(type);
  a->wMaxScanWidth = ScanObj.GetMaxScanWidth();
  a->wMaxScanLength = ScanObj.GetMaxScanLength();
  a->bLineArtThreshold = ScanObj.GetThreshold();
  a->b1 = 1;
}

// The dimensions and resolutions come from GetScannerAbility, so both records agree; the texts are
// read again because the fields here have their own widths.
SInt32 GetScannerAbilityEx(SCANNERABILITYEX* x) {
  if (!x) return Fail(kStatusBadParameter);
  SCANNERABILITY a;
  GetScannerAbility(&a);
  char text[32];
  UInt32 size;
  // The text buffer is cleared on each use, so a short or absent value does not carry the tail of
  // the one before. A field passed here must not be wider than the 32 bytes of text, as the copy
  // reads its full width.
  auto fill = [&](char* field, size_t width, SInt32 (*get)(char*, UInt32*)) {
    std::memset(text, 0, sizeof text);
    size = UInt32(width);
    get(text, &size);
    CopyText(field, width, text, width);
  };
  fill(x->szVendorName, sizeof x->szVendorName, IT_GetAPI_VendorName);
  fill(x->szModelName, sizeof x->szModelName, IT_GetAPI_ModelName);
  CopyText(x->szFirmwareVersion, sizeof x->szFirmwareVersion, kPlugInVersion, 4);
  x->bFirmwareEnd = 0;
  std::memset(text, 0, sizeof text);
  size = sizeof x->szInterfaceType;
  // Read outside fill because this getter also takes the connection, by which the interface name
  // is chosen.
  IT_GetAPI_PortType(text, &size, ScanObj.ConnectionType());
  CopyText(x->szInterfaceType, sizeof x->szInterfaceType, text, sizeof x->szInterfaceType);
  fill(x->szPortAddress, sizeof x->szPortAddress, IT_GetAPI_PortAddress);
  fill(x->szSensorType, sizeof x->szSensorType, IT_GetAPI_SensorType);
  x->dwReserved72 = x->dwReserved76 = 0;
  x->wMaxScanWidth = a.wMaxScanWidth;
  x->wMaxScanLength = a.wMaxScanLength;
  x->wReserved88 = x->wReserved90 = 0;
  x->wOpticalXResolution = a.wOpticalXResolution;
  x->wOpticalYResolution = a.wOpticalYResolution;
  x->wMotorResolution = a.wMotorResolution;
  x->wOpticalYResolution2 = a.wOpticalYResolution;
  x->wMotorResolution2 = a.wMotorResolution;
  UInt32 type = 0;
  size = 4;
  IT_GetAPI_ImageType(&type, &size);
  x->wImageType = UInt16(type);
  x->w128 = 128;
  const UInt8 constants[9] = {17, 1, 1, 8, 1, 1, 8, 8, 2};
  std::memcpy(x->bConstants109, constants, sizeof constants);
  x->dwReserved120 = x->dwReserved124 = 0;
  x->wOpticalYResolution3 = a.wOpticalYResolution;
  x->wMotorResolution3 = a.wMotorResolution;
  x->w144 = 144;
  x->wReserved138 = 0;
  return 1;
}

// Reports mode 0 and succeeds even with a null pointer.
SInt32 GetADFMode(UInt8* mode) {
  if (mode) *mode = 0;
  return 1;
}

SInt32 GetTPUMode(tagTPUParameter* tpu) {
  if (!tpu) return Fail(kStatusBadParameter);
  *tpu = api_TPUParam;
  // Overrides whatever SetTPUMode stored: the record comes back as it was set except that it reads
  // as not connected.
  tpu->bConnected = 0;
  return 1;
}

SInt32 SetTPUMode(tagTPUParameter* tpu) {
  if (!tpu) return Fail(kStatusBadParameter);
  api_TPUParam = *tpu;
  return 1;
}

// ---- Scan parameters -----------------------------------------------------------------------

SInt32 ResetScannerParameter(SCANPARAMETER* parameter) {
  ResetScanParameterRecord(parameter);
  return 1;
}

SInt32 GetScanParameter(SCANPARAMETER* parameter) {
  GetScanParameterRecord(parameter);
  return 1;
}

// Opens the scan and, on success, leaves it open for StartScan, ReadScan and StopScan. A failure
// closes it again. Call StopScan even if StartScan is not reached, or the guard goes on refusing.
SInt32 SetScanParameter(SCANPARAMETER* parameter) {
  if (!StandardGuard()) return Fail(kStatusBusy);
  StInProgress inProgress;
  if (gGetScanThread) return Fail(kStatusBusy);
  OpenScan();
  // Checked before the copy, so a refused record leaves api_ScanParameter with its earlier
  // contents.
  if (!CheckScanParameter(parameter)) {
    CloseScan();
    return Fail(kStatusBadParameter);
  }
  FillScanParameterCopy(parameter);
  api_ScanParameter = *parameter;
  // Both translations work on the driver's copy and return 0 for success. The second is skipped if
  // the first fails.
  SInt32 code = SetParameter2(&api_ScanParameter);
  if (!code) code = SetParameter(&api_ScanParameter);
  if (code) {
    CloseScan();
    return Fail(UInt32(code));
  }
  return 1;
}

SInt32 GetDataStatus(tagDataStatus* status) {
  if (!status) return Fail(kStatusBadParameter);
  const SCANPARAMETER& p = scanParameter_bakData;
  UInt32 width = p.wScanWidth;
  // Image type 0 packs eight pixels to a byte and drops the remainder: a width of 2550 gives 318
  // bytes. At 24 bits the same width gives 7650.
  status->dwBytesPerLine = p.bImageType == 0 ? width / 8 : width * p.bBits / 8;
  status->dwLines = gDeviceExtension.dwScanLength;
  status->dwTotalBytes = status->dwBytesPerLine * status->dwLines;
  return 1;
}

// Hands out the low byte of the status and clears it, so a second call reports 0. A null pointer
// clears it as well.
SInt32 GetScannerStatus(UInt8* status) {
  if (status) *status = UInt8(gErrorCode);
  gErrorCode = 0;
  return 1;
}

// ---- Scanning ------------------------------------------------------------------------------

namespace {

// Common exit of StartScan. The retry size is restored before homing so that the homing runs under
// the normal value, and the code is stored last so that nothing called here can replace the
// reason. The scan is closed, so the caller has to begin again with SetScanParameter.
SInt32 StartScanFailed(UInt32 code, UInt32 savedRetry) {
  CtrlWriteRetrySize = savedRetry;
  HomeSensor();
  FreeShadBuff();
  if (gGetScanThread) CloseScan();
  gErrorCode = code;
  return 0;
}

// Position of the depth among 8, 16, 24 and 48, so 24 gives 2. Depths outside the list, line art
// among them, share index 0 with 8.
SInt32 TimingDepthIndex(SInt32 bits) {
  switch (bits) {
    case 16: return 1;
    case 24: return 2;
    case 48: return 3;
    default: return 0;
  }
}

}  // namespace

// Homes the carriage, works out the area and table indices, prepares shading and lamp times, feeds
// to the start position where two tables are used, and then starts the controller. Expects
// SetScanParameter to have filled api_ScanParameter and opened the scan. Failures leave through
// StartScanFailed.
SInt32 StartScan() {
  const UInt32 savedRetry = CtrlWriteRetrySize;
  int code = ScanObj.WaitEnddingFastMotorProc();
  if (!code) code = HomeSensor();
  if (code) return StartScanFailed(UInt32(code), savedRetry);

  SCANPARAMETER& p = api_ScanParameter;
  const SInt32 conn = ScanObj.ConnectionType(), optical = ScanObj.GetOpticalResolution();
  const SInt32 xRes = p.wXResolution, bits = p.bBits;
  const SInt32 yRes = gDeviceExtension.dwFineMode ? gDeviceExtension.wMotorResolution : p.wYResolution;
  // The resolutions are divisors just below, so a zero must be stopped here.
  if (xRes <= 0 || yRes <= 0) return StartScanFailed(kStatusBadParameter, savedRetry);
  // The vertical step is held at 1 because the motor can be finer than the sensor: 1200 / 2400
  // gives 0, which would then divide the length.
  const SInt32 xStep = optical / xRes, yStep = std::max<SInt32>(optical / yRes, 1);
  if (!GetSlopeCurvPtr(conn, bits, 0)) return StartScanFailed(kStatusMotor, savedRetry);
  gRes600x300Scan = xRes == 600 && yRes == 300 ? 1 : 0;
  // Width and length are cut down to whole steps: with an optical resolution of 1200 and a scan at
  // 300 the step is 4, and a width of 1001 becomes 1000.
  _RECT area = {p.wLeft, p.wTop, p.wLeft + (p.wWidth / xStep) * xStep, p.wTop + (p.wLength / yStep) * yStep};

  const SInt32 index = ResolutionIndexOf(yRes);
  if (index < 0) return StartScanFailed(kStatusTableLookUp, savedRetry);
  api_iScanResIdx = index;
  const SInt32 acceleration = AccelerationOf(index);
  // Line art runs without acceleration, so its sensor configuration is the unaccelerated one,
  // as the parameter translation chose.
  api_iConfigIdx = p.bImageType == 0 ? 0 : ConfigurationOf(acceleration);
  ApplyConfiguration(api_iConfigIdx);

  SInt32 u = 0, b = 0;
  Exchange_USBtype_BPP(conn, bits, &u, &b);
  // Replaces the depth index that the exchange returned; just its connection index u is kept.
  b = TimingDepthIndex(bits);
  Set_TwoTableOpe(u, b);
  Set_CaliResIdex(u, b);

  // The mode's calibration row supplies the LED on-times and, from the cache, the shading.
  UInt16(*rows)[kCaliModeWords] = GetCaliMode();
  // As used here, word 0 is the horizontal resolution, 1 the colour mode, 3 the shading motor
  // depth, 4 the line period, and 6 to 8 the red, green and blue on-times. Word 5 is the
  // connection, which DoCalibration matches.
  UInt16* row = rows[gCalibResIdex];
  // The calibration works through these same globals. They are put back before its status is
  // tested, so a failure does not leave them altered either.
  const SInt32 savedIndex = api_iScanResIdx, savedConfig = api_iConfigIdx;
  const UInt16 savedMode = gDeviceExtension.wColorMode;
  gDoCaliXRes = row[0];
  gShadingMotBPP = row[3];
  gDoCaliBPP = row[1] == 4 ? 24 : 8;
  gLinePeriod = row[4];
  // gLampOffReg holds a pair for each colour: the even entry is the start of the window, the odd
  // one the row's on-time. Red, green and blue are thus read back from entries 1, 3 and 5.
  for (int c = 0; c < 3; ++c) {
    gLampOffReg[2 * c] = kLEDWindowStart;
    gLampOffReg[2 * c + 1] = row[6 + c];
  }
  Get_DarkAndLightOffsetData_data(conn, bits, api_iScanResIdx);
  code = DesignCalibration(api_wShadingEnable, 1);
  // The times go back to the row, so the next scan in this mode begins from them.
  for (int c = 0; c < 3; ++c) row[6 + c] = gLampOffReg[2 * c + 1];
  gCalibResIdex = 0;
  api_iScanResIdx = savedIndex;
  api_iConfigIdx = savedConfig;
  gDeviceExtension.wColorMode = savedMode;
  if (code) return StartScanFailed(UInt32(code), savedRetry);

  const bool grey = gDeviceExtension.wColorMode < 4;
  const UInt32 count = xRes < 1200 ? 5104 : 10208;
  UInt16 red = gLampOffReg[1], green = gLampOffReg[3], blue = gLampOffReg[5];
  // Grey modes, those below 4, use the green on-time for the three colours, to match the green
  // gain table that is passed in place of red and blue below.
  if (grey) red = blue = green;
  if (!lpRedGain || !lpGreenGain || !lpBlueGain || !lpGreenOffset ||
      !ScanObj.SetShaddingBuffPtr(grey ? lpGreenGain : lpRedGain, count, lpGreenGain, count,
                                  grey ? lpGreenGain : lpBlueGain, count, lpGreenOffset, count))
    return StartScanFailed(kStatusTableLookUp, savedRetry);
  if (!ScanObj.SetCISExposureTime(red, green, blue)) return StartScanFailed(kStatusIOFailed, savedRetry);
  DelayTime(10);
  code = ScanObj.SetMotorPWM(33);
  if (!code) code = FarSensor2(FarSenRes);
  if (!code) code = ScanObj.WaitEnddingFastMotorProc();
  if (code) return StartScanFailed(UInt32(code), savedRetry);

  const SInt32 timingIndex = ScanTimingIndex();
  // The top two bits of the register value select a multiplier from 1 to 4: 80h gives 2 + 1 = 3.
  const SInt32 m = ((Get_MTRPWM67H_data(conn, bits, timingIndex) & 0xC0) >> 6) + 1;
  const SInt32 start = gDeviceExtension.wStartPositionSteps;
  if (!gTwoTable_Used) {
    ScanObj.SetScanStepMultiplier(UInt32(m));
    // The start position counts half lines of the area's top, hence the division by 2. Multiplying
    // first keeps an odd half: start 101 with m = 2 adds 101, not 100. With top 50 the feed is 101
    // + 100 = 201.
    ScanObj.SetExtraFeedSteps(UInt16(start * m / 2 + m * area.top));
    ScanObj.ClearCachedBits(0x02, 0x22);
  } else {
    SlopeCurvRec* curves = GetSlopeCurvPtr(conn, bits, 0);
    if (!curves) return StartScanFailed(kStatusMotor, savedRetry);
    const SInt32 n = SInt32(curves[gRes600x300Scan ? kRes600x300Index : api_iScanResIdx].count);
    const SInt32 feedRes = area.top < ScanFedOffset2 ? FarMotorRes : FFeedAtScanRes;
    const SInt32 feedIndex = ResolutionIndexOf(feedRes);
    if (feedIndex < 0) return StartScanFailed(kStatusTableLookUp, savedRetry);
    const SInt32 f =
        ((Get_FASTPWM68H_data(conn, 24, gRes600x300Scan ? kRes600x300Index : feedIndex) & 0xC0) >> 6) + 1;
    // The scan's own acceleration of n steps, rescaled by f / m, is taken off the distance so that
    // the carriage still has room to get up to speed. Start 200, top 300, n = 60, f = 2 and m = 1
    // give 800 - 120 = 680.
    SInt32 steps = start + 2 * area.top - n * f / m;
    // An area near the top can make the distance negative. Cast to 16 bits, -20 would become a
    // feed of 65516, so it is held at 0.
    ScanObj.SetExtraFeedSteps(UInt16(steps > 0 ? steps : 0));
    code = FeedToStartPosition(UInt16(feedRes));
    if (!code) code = ScanObj.WaitEnddingFastMotorProc();
    if (code) return StartScanFailed(UInt32(code), savedRetry);
    // Set after the feed has ended. The scan that follows uses its own multiplier, and its extra
    // feed is the n steps that were held back above.
    ScanObj.SetScanStepMultiplier(UInt32(m));
    if (!ScanObj.EnableAutoGoHome(1)) return StartScanFailed(kStatusIOFailed, savedRetry);
    ScanObj.SetExtraFeedSteps(UInt16(n));
    DelayTime(UInt32(ScanStopTim_5E) * 20);
  }

  SlopeCurvRec* set0 = GetSlopeCurvPtr(conn, bits, 0);
  SlopeCurvRec* set1 = GetSlopeCurvPtr(conn, bits, 1);
  if (!set0 || !set1) return StartScanFailed(kStatusMotor, savedRetry);
  // Kept for StopScan, since the scanning retry size stays in force after this function returns. A
  // failure from here on is undone by savedRetry instead.
  gSavedRetrySize = CtrlWriteRetrySize;
  CtrlWriteRetrySize = WriteCmdRetry_Scanning;
  // Bit 0 of the scan flags asks for acceleration; without it the factor is 1 whatever the
  // resolution's entry says.
  ScanObj.SetScanAcceleration(api_wScanFlag & 0x01 ? acceleration : 1);
  ApplyConfiguration(api_iConfigIdx);
  const SInt32 curve = gRes600x300Scan ? api_iResolutionCnt : api_iScanResIdx;
  int result = ScanObj.StartScan_forScan(xRes, yRes, bits, &area, &set0[curve], &set1[curve], nullptr, api_wScanFlag);
  if (result != 1) {
    // StartScan_forScan returns no status, so the stored one is used. If that is 0,
    // kStatusIOFailed stands in, as a failure must not be reported with code 0.
    UInt32 stored = gErrorCode ? gErrorCode : kStatusIOFailed;
    return StartScanFailed(stored, savedRetry);
  }
  // A count that cannot be written (a full disk) is one count lost, not the scan.
  ScanCounterUp();
  gScanModeFlag = 1;
  return 1;
}

// Has no busy guard, because the open scan itself would make StandardGuard refuse. With no scan
// open it returns 1 and leaves the buffer untouched.
SInt32 ReadScan(UInt8*, UInt8* buffer, UInt32 count) {
  if (!gGetScanThread) return 1;
  StInProgress inProgress;
  // The staggered path applies at full optical resolution: with a staggered 1200 sensor a scan at
  // 1200 takes it and one at 600 reads plain data.
  bool staggered = ScanObj.Staggered() && api_ScanParameter.wXResolution == ScanObj.GetOpticalResolution();
  return staggered ? ScanObj.GetStgImageData(buffer, count) : ScanObj.GetImageData(buffer, count);
}

// May be called with no scan open. If the scan was opened but not started, no stop command is sent
// and it is just closed.
SInt32 StopScan() {
  if (!gGetScanThread) return 1;
  StInProgress inProgress;
  SInt32 result = 1;
  if (gScanModeFlag) {
    // Restored before the stop command, so that command no longer runs under the scanning retry
    // size.
    CtrlWriteRetrySize = gSavedRetrySize;
    result = ScanObj.StopScan_forScan(0);
    gScanModeFlag = 0;
  } else {
    gCaliModeFlag = 0;
  }
  // Closes the scan even when the stop failed, so a new SetScanParameter is not refused on its
  // account.
  CloseScan();
  return result;
}

// ---- Calibration ---------------------------------------------------------------------------

SInt32 GetCalibrationStatus(UInt8* status) {
  int code = CheckShadingDataSub(status);
  return code ? Fail(UInt32(code)) : 1;
}

SInt32 GetShadingData(UInt16* buffer, UInt8 kind, UInt8 channel, UInt16 a, UInt16 bytes, UInt8 b) {
  int code = GetShadingDataSub(buffer, kind, channel, a, bytes, b);
  return code ? Fail(UInt32(code)) : 1;
}

SInt32 SetShadingData(UInt16* buffer, UInt8 kind, UInt8 channel, UInt16 a, UInt32 bytes, UInt8 b) {
  int code = SetShadingDataSub(buffer, kind, channel, a, bytes, b);
  return code ? Fail(UInt32(code)) : 1;
}

// Measures the modes of the present connection one after another and keeps their lamp times in the
// mode table. The arguments are not used.
SInt32 DoCalibration(UInt8, UInt8, UInt16) {
  // gScanFlag is not tested here, unlike in StandardGuard. More than one entry in progress is
  // refused at once; exactly one gets the wait.
  if (gSysUsed > 1 || (gSysUsed == 1 && !WaitForIdle())) return Fail(kStatusBusy);
  StInProgress inProgress;
  int code = ScanObj.WaitHomeSensor();
  if (code) return Fail(UInt32(code));
  gCaliModeFlag = 1;
  ScanObj.SetScanAcceleration(AccelerationOf(api_iScanResIdx));
  ApplyConfiguration(api_iConfigIdx);
  const UInt16 savedX = gDeviceExtension.wXResolution, savedMode = gDeviceExtension.wColorMode;
  // A failure removes the calibration file, so results covering just some of the modes do not
  // remain, and restores the borrowed globals. It returns 0 for the entry to pass on.
  auto failed = [&](int c) {
    gErrorCode = UInt32(c);
    FreeShadBuff();
    m_DeleteFile(CaliFileName);
    gDeviceExtension.wXResolution = savedX;
    gDeviceExtension.wColorMode = savedMode;
    gCalibResIdex = 0;
    gCaliModeFlag = 0;
    return 0;
  };
  const SInt32 conn = Get_USBtype() + 1;
  if (!GetSlopeCurvPtr(conn, 24, 0)) return failed(kStatusMotor);
  m_DeleteFile(CaliFileName);
  m_DeleteFile(BkOfFileName);
  code = HomeSensor();
  if (!code) code = Get_DarkAndLightOffsetData_data(conn, 24, api_iScanResIdx);
  if (!code) code = SearchStartPosition();
  if (!code) code = HomeSensor();
  if (code) return failed(code);
  UInt16(*rows)[kCaliModeWords] = GetCaliMode();
  // Ends at the marker row, which must come within the first 256 rows because the index is a
  // UInt8. Rows for the other connection are skipped.
  for (UInt8 i = 0; rows[i][0] != kCaliModeEnd; ++i) {
    UInt16* row = rows[i];
    if (row[5] != conn) continue;
    gCalibResIdex = i;
    gDoCaliXRes = row[0];
    gDeviceExtension.wColorMode = row[1];
    gDoCaliBPP = row[1] == 4 ? 24 : 8;
    for (int c = 0; c < 3; ++c) {
      gLampOffReg[2 * c] = kLEDWindowStart;
      gLampOffReg[2 * c + 1] = row[6 + c];
    }
    gLinePeriod = row[4];
    gShadingMotBPP = row[3];
    if (row[1] != 0) api_wScanFlag |= 0x01;
    SetDefaultParam(row[0]);
    const UInt16 savedRecordX = api_ScanParameter.wXResolution;
    // The record borrows the row's resolution for this one calibration. It is put back ahead of
    // the status test, so a failure restores it too.
    api_ScanParameter.wXResolution = row[0];
    code = DesignCalibration(1, 0);
    api_ScanParameter.wXResolution = savedRecordX;
    if (code) return failed(code);
    // StartScan loads the lamp times of a scan in this mode from these words.
    for (int c = 0; c < 3; ++c) row[6 + c] = gLampOffReg[2 * c + 1];
    // Drops this mode's buffers so the next row does not start with data of another resolution.
    FreeShadBuff();
  }
  gDeviceExtension.wXResolution = savedX;
  gDeviceExtension.wColorMode = savedMode;
  gCalibResIdex = 0;
  gCaliModeFlag = 0;
  return 1;
}

// ---- Tests and buttons ---------------------------------------------------------------------

SInt32 TestScanner(UInt8 mode, UInt8 level, UInt8, UInt32) {
  StInProgress inProgress;
  int code = ScanObj.WaitHomeSensor();
  if (code) return Fail(UInt32(code));
  switch (mode) {
    case 0:
      code = Heat_Run();
      if (code) MotorPWMLowDuty();
      break;
    case 1:
      // The low nibble switches the lamp, 0 off and 1 on, and the high nibble picks the colour:
      // 31h lights blue. A high nibble of 0 falls back to 21h, so 01h lights green.
      if (LowNibble(level) == 0) {
        code = TestScanner_LampOff();
      } else if (LowNibble(level) == 1) {
        UInt8 lit = level >> 4 ? level : 0x21;
        // Returns directly because LampOnEx has already stored its status; passing through Fail
        // would overwrite it.
        if (!LampOnEx(UInt8(lit >> 4), 0)) return 0;
      } else {
        code = kStatusBadParameter;
      }
      break;
    case 4:
      code = SelfCheck_Gamma();
      // The checks stop at the first failure, so the carriage is not moved by the diagnostic run
      // unless the three memories passed.
      if (!code) code = SelfCheck_Shading();
      if (!code) code = SelfCheck_Motor();
      if (!code) {
        code = Diagnostic();
        if (code) MotorPWMLowDuty();
      }
      break;
    case 5: code = CheckSensorOpticalResolution(); break;
    case 16:
    case 32: break;
    default: code = kStatusBadParameter; break;
  }
  return code ? Fail(UInt32(code)) : 1;
}

// The memory part of test mode 4 alone: it neither waits for the home sensor nor does the
// diagnostic run.
SInt32 SelfCheck() {
  StInProgress inProgress;
  int code = SelfCheck_Gamma();
  if (!code) code = SelfCheck_Shading();
  if (!code) code = SelfCheck_Motor();
  return code ? Fail(UInt32(code)) : 1;
}

SInt32 InitialButton(SButtonRecord* record) {
  if (Busy()) return Fail(kStatusBusy);
  if (!record) return Fail(kStatusBadParameter);
  record->dwButtons = 3;
  record->wMode1 = 4;
  record->wMode2 = 4;
  // Starts the interval that ReadPushButton measures, so a press within 2 ms of this call is not
  // reported.
  gButtonPushTime = GetTickCountMs();
  return 1;
}

SInt32 ReadPushButton(UInt8* report) {
  if (Busy()) return Fail(kStatusBusy);
  if (!report) return Fail(kStatusBadParameter);
  StInProgress inProgress;
  UInt32 saved = CtrlWriteRetrySize;
  CtrlWriteRetrySize = WriteCmdRetry_ReadPushBtn;
  UInt8 raw = 0;
  int ok = ScanObj.ReadRegister(0x6D, &raw);
  // Restored before the result is judged, so a failed read does not leave the short retry size
  // behind.
  CtrlWriteRetrySize = saved;
  if (!ok) return Fail(kStatusIOFailed);
  // The register reads 0 for a pressed button, hence the inversion.
  UInt8 pressed = UInt8(~raw);
  // Keeps the buttons that were up last time: with 04h held and 0Ch read now, 08h is fresh and the
  // report is 80h, 1.
  UInt8 fresh = UInt8(pressed & ~BakButtonData);
  // Stored ahead of the early returns below, so a press that falls inside the interval counts as
  // seen.
  BakButtonData = pressed;
  report[0] = report[1] = 0;
  UInt32 now = GetTickCountMs();
  // The unsigned difference stays right when the tick count wraps: from FFFFFFFFh to 1 is 2 ms.
  if (now - gButtonPushTime < kButtonRepeatMs) return 1;
  // All four going down in the same reading counts as no press.
  if ((fresh & 0x0F) == 0x0F) return 1;
  // Pairs of register bit and reported code, in order of priority. One button is reported per
  // call: if 04h and 08h are both fresh, the report carries 8.
  static const UInt8 kOrder[4][2] = {{0x04, 8}, {0x08, 1}, {0x01, 2}, {0x02, 4}};
  for (const auto& button : kOrder) {
    if (!(fresh & button[0])) continue;
    report[0] = 0x80;
    report[1] = button[1];
    gButtonPushTime = now;
    break;
  }
  return 1;
}

// ---- Gamma and other accepted records ------------------------------------------------------

SInt32 SetAGData(tagsAgData*) { return 1; }
SInt32 GetAGData(tagsAgData*) { return 1; }
SInt32 SetFirstGamma(UInt8*, UInt8, UInt32) { return 1; }
SInt32 SetMaskingTable(UInt16*) { return 1; }

// A table of fewer than 65536 entries would be read past its end: it is refused.
SInt32 SetSecondGamma(UInt16* table, UInt8 channel, UInt32 bytes) {
  if (!table || bytes / 2 < kCurveEntries) return Fail(kStatusBadParameter);
  // Channels 1 to 3 have their own work table; the others share the second one.
  UInt16* work = gWorkGamma[channel >= 1 && channel <= 3 ? channel - 1 : 1];
  UInt32 step = UInt16(bytes / 131072);
  if (step == 0) step = 1;
  // Longer tables are thinned to 65536 entries: 262144 bytes give a step of 2, and the last entry
  // read is 131070 of 131072.
  for (UInt32 i = 0; i < kCurveEntries; ++i) work[i] = table[i * step];
  int code = 0;
  switch (channel) {
    case 1: code = ChangeGamma(work, GammaRTable, 1); break;
    case 2: code = ChangeGamma(work, GammaGTable, 2); break;
    case 3: code = ChangeGamma(work, GammaBTable, 3); break;
    // Channel 0 applies the one curve to red, green and blue in turn. A failure stops there, and
    // the colours done before it keep the new curve.
    case 0:
      code = ChangeGamma(work, GammaRTable, 1);
      if (!code) code = ChangeGamma(work, GammaGTable, 2);
      if (!code) code = ChangeGamma(work, GammaBTable, 3);
      break;
    default: code = ChangeGamma(work, GammaRTable, 1); break;
  }
  return code ? Fail(UInt32(code)) : 1;
}

// ---- Functions outside the interface table ---------------------------------------------------

SInt32 GetConnectionType(UInt8* out) {
  int type = 0;
  int ok = ScanObj.GetUSBConnectionType(&type);
  // A failed query reports type 0 and returns 0, so the return value is what tells it from a real
  // type 0.
  if (out) *out = ok ? UInt8(type) : 0;
  return ok;
}

// The object belongs to the driver: the caller borrows it and must not delete it.
void* GetControlInterface() { return &ScanObj; }
// This and the two register calls go straight to ScanObj: they take no guard, do not raise the
// count, and hand back its result without calling Fail.
SInt32 SetColockSpeed(SInt32 speed) { return ScanObj.SetClockSpeed(speed); }
SInt32 ReadRegister(UInt8 reg, UInt8* out) { return ScanObj.ReadRegister(reg, out); }
SInt32 WriteRegister(UInt8 reg, UInt8 value) { return ScanObj.WriteRegister(reg, value); }

SInt32 ReadAFERegister(UInt8 reg, UInt8* out) {
  UInt16 v = 0;
  int ok = ScanObj.ReadAFERegister(reg, &v);
  // The value is 16 bits wide and its low byte is returned: 01A5h comes back as A5h.
  if (out) *out = UInt8(v);
  return ok;
}

SInt32 WriteAFERegister(UInt8 reg, UInt8 value) { return ScanObj.WriteAFERegister(reg, value); }
// This and the functions after it have no effect on the device and return a fixed 0 without
// setting gErrorCode.
SInt32 PCBCheck() { return 0; }
SInt32 DoPaperFeed() { return 0; }
SInt32 ChooseScanner() { return 0; }
SInt32 GetEOPStatus() { return 0; }
SInt32 SlowDownScanSpeed() { return 0; }
SInt32 SpeedUpScanSpeed() { return 0; }
SInt32 SetSpeedMode(UInt8) { return 0; }
SInt32 SetPrintPortMode(UInt8) { return 0; }
SInt32 LampOn() { return 0; }
SInt32 LampOff() { return 0; }
