// The binding of the device plug-in: the framework's only way to the scanner.
//
//   load_library, unload_library, dispatch_function   bind and unbind the plug-in
//   exec_FindScannerEx ... exec_SetFirstGamma          one wrapper a driver entry
//   StDisableCommandRetry                              scope: a busy entry is not asked again
//   MapLocalLibraryPath                                an absolute path of the local domain
//   PollTicks                                          the device layer's wait
//
// The plug-in bundle is created through its factory by type, factory and interface identifiers;
// the interface object starts with a pointer to a 32-slot table whose slots 3 to 31 are copied
// into the device-call pointers. A wrapper turns an entry's success flag (1 or 0) into a device
// status: 0 after success, else the failure code the plug-in keeps for GetScannerStatus. While
// the plug-in answers busy (150) the wrapper asks again every 30 ticks, for at most
// kBusyRetryBound ticks, then hands 150 to its caller, which shows it: the plug-in's own busy
// guard answers 150 for as long as the other call or scan stays open, so a longer wait would
// not clear it. The wait sleeps on the tick clock; it never yields, since the plug-in is not
// re-entrant. All state is process-global; at most one plug-in is bound.
#pragma once
#include <string>

#include "CRefCount.h"
#include "DriverRecords.h"
#include "PlugInInterface.h"
#include "ScanParameter.h"
#include "StDisableOpr.h"

// The film exposure record of the device; the framework only carries it.
struct tagsAgData {
  UInt32 word[11];
};
static_assert(sizeof(tagsAgData) == 44, "the AG record is 11 words");

// The driver interface object as the framework holds it.
typedef InterfaceImpl PlugInHeaderInterface;

// The plug-in inside the data source bundle, as a path of the local domain.
constexpr char kDevicePlugInPath[] =
    "/Library/Image Capture/TWAIN Data Sources/Vistrana Kora 60.ds/Contents/Plugins/TRVX774160_Library.plugin";

// Device statuses the framework itself gives meaning to.
constexpr UInt8 kDeviceOK = 0;
constexpr UInt8 kDeviceBusy = 150;
constexpr UInt8 kDeviceNotBound = 155;  // also the plug-in's input/output failure
constexpr UInt8 kDeviceOK2 = 162;       // passes as success
constexpr UInt8 kDeviceWaitFilm = 164;  // the film unit is still getting ready

// A busy entry is asked again after this many ticks, for at most kBusyRetryBound ticks after
// the first attempt (five attempts in two seconds).
constexpr UInt32 kBusyRetryInterval = 30;
constexpr UInt32 kBusyRetryBound = 120;

extern PlugInHeaderInterface* gLLDAPI;
extern CFPlugInRef gPluginRef;
extern UInt8 gLibraryLoaded;
extern CRefCount sDisableCommandRetry;

// 0 when bound (also when it already was), -43 when any step fails; the name is not used.
short load_library(const unsigned char* name);
// Copies slots 3 to 31 of the interface into the device-call pointers.
void dispatch_function();
// Releases the interface and the plug-in; 1, also when nothing was bound.
short unload_library();

// Waits that many ticks on the tick clock; device waits never yield.
void PollTicks(UInt32 ticks);

// "/Library/..." below the local domain's Library folder as this system lays it out; other
// paths unchanged. Empty when the folder cannot be found.
std::string MapLocalLibraryPath(const char* path);

UInt8 exec_FindScannerEx(char* usbBundlePath);
UInt8 exec_InitializeDriver();
UInt8 exec_InitializeScanner();
UInt8 exec_TerminateDriver();
UInt8 exec_SetScanParameter(SCANPARAMETER* parameter);
UInt8 exec_StartScan();
UInt8 exec_ReadScan(UInt8* unused, UInt8* buffer, UInt32 count);
UInt8 exec_StopScan();
UInt8 exec_GetDataStatus(tagDataStatus* status);
UInt8 exec_SetTPUMode(tagTPUParameter* tpu);
UInt8 exec_GetTPUMode(tagTPUParameter* tpu);
UInt8 exec_SetSecondGamma(UInt16* table, UInt8 channel, UInt32 bytes);
UInt8 exec_GetScannerStatus(UInt8* status);
UInt8 exec_GetScannerAbilityEx(SCANNERABILITYEX* ability);
UInt8 exec_GetCalibrationStatus(UInt8* status);
UInt8 exec_DoCalibration(UInt8 a, UInt8 b, UInt16 c);
UInt8 exec_TestScanner(UInt8 mode, UInt8 a, UInt8 b, UInt32 c);
UInt8 exec_SetMaskingTable(UInt16* table);
UInt8 exec_SetAGData(tagsAgData* data);
UInt8 exec_GetAGData(tagsAgData* data);
UInt8 exec_SetFirstGamma(UInt8* table, UInt8 channel, UInt32 bytes);

// While one lives, a busy entry is answered 150 after one attempt.
class StDisableCommandRetry : public StDisableOpr {
 public:
  StDisableCommandRetry() : StDisableOpr(&sDisableCommandRetry) {}
};
