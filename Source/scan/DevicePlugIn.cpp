/*
 * Binds the scanner plug-in and sends device calls through a private copy of its entry table.
 * load_library creates the plug-in instance, asks it for the driver interface and lets
 * dispatch_function copy the entries; the exec_ wrappers then pass their entry to Call, which
 * turns the result into a status. A wrapper used before a successful load, or after
 * unload_library, reaches no device and answers kDeviceNotBound.
 */
#include "DevicePlugIn.h"

#include "CoreFoundation/CoreFoundation.h"
#include "Events.h"
#include "Folders.h"
#include "TickWait.h"

// gLLDAPI and gPluginRef each hold a reference that unload_library gives back; gLibraryLoaded is
// the gate Call tests before it touches an entry.
PlugInHeaderInterface* gLLDAPI = nullptr;
CFPlugInRef gPluginRef = nullptr;
UInt8 gLibraryLoaded = 0;
CRefCount sDisableCommandRetry;

namespace {

// The device-call pointers, named as the entries; valid only while the interface is held.
DriverEntries sEntries{};

// The caller owns the returned identifier and must release it; null means that either creation
// step failed.
CFUUIDRef CreateUUID(const char* text) {
  CFStringRef s = CFStringCreateWithCString(kCFAllocatorDefault, text, kCFStringEncodingASCII);
  if (!s) return nullptr;
  CFUUIDRef u = CFUUIDCreateFromString(kCFAllocatorDefault, s);
  CFRelease(s);
  return u;
}

// CFRelease must not be given null, and load_library can arrive at its clean-up with some of its
// objects never created.
void ReleaseIf(CFTypeRef object) {
  if (object) CFRelease(object);
}

// Calls one entry, asking a busy device again within the bound. An entry that fails but
// leaves no failure code still failed: it is answered as an input/output failure.
template <class Entry, class... Args>
UInt8 Call(Entry entry, Args... args) {
  // GetScannerStatus is required whichever entry is called, because the failure code is read
  // through it.
  if (!gLibraryLoaded || !entry || !sEntries.GetScannerStatus) return kDeviceNotBound;
  UInt32 first = TickCount();
  for (;;) {
    UInt8 status = kDeviceOK;
    if (!entry(args...)) {
      sEntries.GetScannerStatus(&status);
      if (status == kDeviceOK) status = kDeviceNotBound;
    }
    if (status != kDeviceBusy || sDisableCommandRetry.Get() > 0) return status;
    // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10 it
    // gives 32.
    if (TickCount() - first >= kBusyRetryBound) return status;
    PollTicks(kBusyRetryInterval);
  }
}

}  // namespace

void PollTicks(UInt32 ticks) { WaitTicksSince(TickCount(), ticks); }

std::string MapLocalLibraryPath(const char* path) {
  static const char kLocal[] = "/Library/";
  std::string p = path ? path : "";
  // The comparison covers nine characters including the closing slash, so "/Library" alone or
  // "/LibraryX/a" comes back unchanged.
  if (p.compare(0, sizeof kLocal - 1, kLocal) != 0) return p;
  FSRef library;
  UInt8 folder[1024];
  if (FSFindFolder(kLocalDomain, kDomainLibraryFolderType, kDontCreateFolder, &library) != noErr ||
      FSRefMakePath(&library, folder, sizeof folder) != noErr)
    return std::string();
  // The offset is 8, which keeps the slash after "Library": "/Library/Fonts" adds "/Fonts" to the
  // folder found.
  return reinterpret_cast<const char*>(folder) + p.substr(sizeof kLocal - 2);
}

short load_library(const unsigned char*) {
  if (gLibraryLoaded) return 0;
  // The result stays a failure until the interface table is in hand. Each step runs only if the
  // one before it succeeded, so every failure falls through to the same releases.
  short result = fnfErr;
  CFUUIDRef type = nullptr, interface = nullptr, factory = nullptr;
  CFURLRef url = nullptr;
  std::string path = MapLocalLibraryPath(kDevicePlugInPath);
  CFStringRef text = path.empty() ? nullptr
                                  : CFStringCreateWithCString(kCFAllocatorDefault, path.c_str(),
                                                              kCFStringEncodingUTF8);
  if (text) {
    url = CFURLCreateWithFileSystemPath(kCFAllocatorDefault, text, kCFURLPOSIXPathStyle, true);
    CFRelease(text);
  }
  if (url) {
    type = CreateUUID(kScannerPlugInTypeID);
    interface = CreateUUID(kScannerInterfaceID);
  }
  if (type && interface) gPluginRef = CFPlugInCreate(kCFAllocatorDefault, url);
  if (gPluginRef) factory = CreateUUID(kScannerFactoryID);
  if (factory) {
    auto* unknown = static_cast<IUnknownVTbl**>(CFPlugInInstanceCreate(kCFAllocatorDefault, factory, type));
    // QueryInterface hands out a reference of its own, so the instance's first reference can be
    // dropped straight away while gLLDAPI stays valid.
    if (unknown && *unknown) {
      (*unknown)->QueryInterface(unknown, CFUUIDGetUUIDBytes(interface), reinterpret_cast<LPVOID*>(&gLLDAPI));
      (*unknown)->Release(unknown);
    }
    // Without a table there is nothing to call: a failed bind, never dereferenced.
    if (gLLDAPI && gLLDAPI->table) {
      result = 0;
      gLibraryLoaded = 1;
    }
  }
  ReleaseIf(factory);
  ReleaseIf(interface);
  ReleaseIf(type);
  ReleaseIf(url);
  // A partial bind may already have set gPluginRef, so it is undone here to let a later load start
  // from nothing.
  if (result != 0) {
    unload_library();
    return result;
  }
  dispatch_function();
  return result;
}

void dispatch_function() {
  if (!gLLDAPI || !gLLDAPI->table) return;
  // This is a copy by value, so it does not follow the interface; unload_library has to clear it
  // separately.
  sEntries = gLLDAPI->table->entries;
}

// The interface goes before the plug-in because its Release function lives in the bundle's code,
// which may be unloaded with the last plug-in reference.
short unload_library() {
  if (gLLDAPI) {
    if (gLLDAPI->table && gLLDAPI->table->Release) gLLDAPI->table->Release(&gLLDAPI);
    gLLDAPI = nullptr;
  }
  if (gPluginRef) {
    CFRelease(gPluginRef);
    gPluginRef = nullptr;
  }
  gLibraryLoaded = 0;
  sEntries = DriverEntries{};
  return 1;
}

// The entry is read from sEntries at each call, so after an unload the wrappers pass null.
UInt8 exec_FindScannerEx(char* usbBundlePath) { return Call(sEntries.FindScannerEx, usbBundlePath); }
UInt8 exec_InitializeDriver() { return Call(sEntries.InitializeDriver); }
UInt8 exec_InitializeScanner() { return Call(sEntries.InitializeScanner); }
UInt8 exec_TerminateDriver() { return Call(sEntries.TerminateDriver); }
UInt8 exec_SetScanParameter(SCANPARAMETER* parameter) { return Call(sEntries.SetScanParameter, parameter); }
UInt8 exec_StartScan() { return Call(sEntries.StartScan); }
UInt8 exec_ReadScan(UInt8* unused, UInt8* buffer, UInt32 count) {
  return Call(sEntries.ReadScan, unused, buffer, count);
}
UInt8 exec_StopScan() { return Call(sEntries.StopScan); }
UInt8 exec_GetDataStatus(tagDataStatus* status) { return Call(sEntries.GetDataStatus, status); }
UInt8 exec_SetTPUMode(tagTPUParameter* tpu) { return Call(sEntries.SetTPUMode, tpu); }
UInt8 exec_GetTPUMode(tagTPUParameter* tpu) { return Call(sEntries.GetTPUMode, tpu); }
// The size counts bytes, not entries: 256 UInt16 values are 512.
UInt8 exec_SetSecondGamma(UInt16* table, UInt8 channel, UInt32 bytes) {
  return Call(sEntries.SetSecondGamma, table, channel, bytes);
}
// Two statuses are in play: the device's code lands in *status, while the return value tells
// whether the query itself worked. A busy code stored in *status by a successful query does not
// start a retry.
UInt8 exec_GetScannerStatus(UInt8* status) { return Call(sEntries.GetScannerStatus, status); }
UInt8 exec_GetScannerAbilityEx(SCANNERABILITYEX* ability) { return Call(sEntries.GetScannerAbilityEx, ability); }
UInt8 exec_GetCalibrationStatus(UInt8* status) { return Call(sEntries.GetCalibrationStatus, status); }
UInt8 exec_DoCalibration(UInt8 a, UInt8 b, UInt16 c) { return Call(sEntries.DoCalibration, a, b, c); }
UInt8 exec_TestScanner(UInt8 mode, UInt8 a, UInt8 b, UInt32 c) { return Call(sEntries.TestScanner, mode, a, b, c); }
UInt8 exec_SetMaskingTable(UInt16* table) { return Call(sEntries.SetMaskingTable, table); }
UInt8 exec_SetAGData(tagsAgData* data) { return Call(sEntries.SetAGData, data); }
UInt8 exec_GetAGData(tagsAgData* data) { return Call(sEntries.GetAGData, data); }
UInt8 exec_SetFirstGamma(UInt8* table, UInt8 channel, UInt32 bytes) {
  return Call(sEntries.SetFirstGamma, table, channel, bytes);
}
