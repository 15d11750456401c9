// The plug-in's factory and its driver interface: a table of 32 functions whose first three
// manage the interface object and whose other 29 are the driver entry points. The framework
// creates the plug-in by the type and factory identifiers, asks the factory's IUnknown object
// for the driver interface, and calls the entries through the table.
//
// Entry points: MyFactoryFunction (exported; the platform calls it), and through the tables
// QueryInterface, IUnknownAddRef, IUnknownRelease, Retain, Release, GetAPIVersion.
#pragma once
#include "CoreFoundation/CFPlugInCOM.h"
#include "DriverRecords.h"

#define kScannerPlugInTypeID "896147DC-7708-11D8-815F-000A95ACBD68"
#define kScannerFactoryID "DF810754-DC7B-451F-8321-B4890F281416"
#define kScannerInterfaceID "9B308B0F-7735-11D8-BD34-000A95ACBD68"

struct SCANPARAMETER;

// The driver entries, slots 3 to 31; each returns 1 for success and 0 for failure.
struct DriverEntries {
  SInt32 (*FindScannerEx)(char* usbBundlePath);
  SInt32 (*InitializeDriver)();
  SInt32 (*TerminateDriver)();
  SInt32 (*InitializeScanner)();
  SInt32 (*GetADFMode)(UInt8* mode);
  SInt32 (*GetScannerAbilityEx)(SCANNERABILITYEX* ability);
  SInt32 (*GetTPUMode)(tagTPUParameter* tpu);
  SInt32 (*SetTPUMode)(tagTPUParameter* tpu);
  SInt32 (*ResetScannerParameter)(SCANPARAMETER* parameter);
  SInt32 (*SetScanParameter)(SCANPARAMETER* parameter);
  SInt32 (*GetScanParameter)(SCANPARAMETER* parameter);
  SInt32 (*DoCalibration)(UInt8, UInt8, UInt16);
  SInt32 (*StartScan)();
  SInt32 (*ReadScan)(UInt8* unused, UInt8* buffer, UInt32 count);
  SInt32 (*StopScan)();
  SInt32 (*GetDataStatus)(tagDataStatus* status);
  SInt32 (*GetScannerStatus)(UInt8* status);
  SInt32 (*GetCalibrationStatus)(UInt8* status);
  SInt32 (*GetShadingData)(UInt16* buffer, UInt8, UInt8, UInt16, UInt16, UInt8);
  SInt32 (*SetShadingData)(UInt16* buffer, UInt8, UInt8, UInt16, UInt32, UInt8);
  SInt32 (*SetAGData)(tagsAgData* data);
  SInt32 (*GetAGData)(tagsAgData* data);
  SInt32 (*TestScanner)(UInt8 mode, UInt8 level, UInt8, UInt32);
  SInt32 (*SelfCheck)();
  SInt32 (*InitialButton)(SButtonRecord* record);
  SInt32 (*ReadPushButton)(UInt8* report);
  SInt32 (*SetFirstGamma)(UInt8* table, UInt8 channel, UInt32 bytes);
  SInt32 (*SetSecondGamma)(UInt16* table, UInt8 channel, UInt32 bytes);
  SInt32 (*SetMaskingTable)(UInt16* table);
};
static_assert(sizeof(DriverEntries) == 29 * sizeof(void*), "29 driver entries");

// Four words: 1, 0, 1, 0.
struct PlugInAPIVersion {
  UInt32 word[4];
};

struct InterfaceImpl;

// The table an interface object points at: slots 0 to 31.
struct PlugInInterfaceTable {
  SInt32 (*Retain)(InterfaceImpl* object);
  SInt32 (*Release)(InterfaceImpl** object);
  SInt32 (*GetAPIVersion)(InterfaceImpl* object, PlugInAPIVersion* version);
  DriverEntries entries;
};
static_assert(sizeof(PlugInInterfaceTable) == 32 * sizeof(void*), "32 slots");

// The driver interface object: its table pointer, the table in the same block, the count.
struct InterfaceImpl {
  PlugInInterfaceTable* table;
  PlugInInterfaceTable functions;
  UInt32 refCount;
};
static_assert(offsetof(InterfaceImpl, functions) == sizeof(void*) &&
                  offsetof(InterfaceImpl, refCount) == 33 * sizeof(void*),
              "the table follows the pointer; the count follows the table");

// The factory's IUnknown object: its table pointer, the table in the same block, the count.
struct IUnknownInstance {
  IUnknownVTbl* table;
  IUnknownVTbl functions;
  UInt32 refCount;
};
static_assert(offsetof(IUnknownInstance, functions) == sizeof(void*) &&
                  offsetof(IUnknownInstance, refCount) == 5 * sizeof(void*),
              "the table follows the pointer; the count follows the table");

// The older packaging's table: a version word and the 29 entries in slot order.
struct ShlbDispatchTable {
  UInt32 version;  // 0x00030000
  DriverEntries entries;
};

extern "C" {
KORA_EXPORT void* MyFactoryFunction(CFAllocatorRef allocator, CFUUIDRef typeID);
// Also the source of the interface's slots 3 to 31.
KORA_EXPORT extern const ShlbDispatchTable theShlbDispatchTable;
}

HRESULT QueryInterface(void* object, REFIID iid, LPVOID* ppv);
ULONG IUnknownAddRef(void* object);
ULONG IUnknownRelease(void* object);
// A new driver interface object with count 1 in *out; S_OK, or E_OUTOFMEMORY with null.
HRESULT CreateInterface(InterfaceImpl** out);
SInt32 Retain(InterfaceImpl* object);
SInt32 Release(InterfaceImpl** object);
SInt32 GetAPIVersion(InterfaceImpl* object, PlugInAPIVersion* version);
