// A plug-in with the device plug-in's identifiers and table whose entries do what the test
// script says, for the binding's paths that the simulated scanner cannot reach.
#include <cstdlib>
#include <cstring>

#include "Events.h"
#include "PlugInInterface.h"
#include "TestPlugInScript.h"

namespace {

// Code of the latest scripted failure. Enter sets it, and GetScannerStatus hands it out once and
// resets it to 0.
UInt8 gStatus = 0;

// Common body of the scripted entries: 1 is success, 0 failure. Busy calls are used up first, then
// a silent failure, then the failure code. With busyCalls 2 and failCode 5 for every entry, two
// calls leave 150 and the third leaves 5.
SInt32 Enter(const char* name) {
  TestPlugInScript* s = KoraTestPlugInScript();
  // Recorded before the outcome is decided, so failed calls and repeated attempts appear in the
  // lists too.
  s->calls.push_back(name);
  s->ticks.push_back(TickCount());
  if (s->busyCalls > 0) {
    --s->busyCalls;
    gStatus = 150;
    return 0;
  }
  if (s->failSilently) return 0;
  if (s->failCode && (s->failEntry.empty() || s->failEntry == name)) {
    gStatus = s->failCode;
    return 0;
  }
  return 1;
}

// The parameters have no names, so these entries leave their arguments untouched. The function's
// own name is turned into the string that calls records and failEntry is compared with.
#define ENTRY(name, ...) \
  SInt32 name(__VA_ARGS__) { return Enter(#name); }
ENTRY(FindScannerEx, char*)
ENTRY(InitializeDriver)
ENTRY(TerminateDriver)
ENTRY(InitializeScanner)
ENTRY(GetADFMode, UInt8*)
ENTRY(GetScannerAbilityEx, SCANNERABILITYEX*)
ENTRY(GetTPUMode, tagTPUParameter*)
ENTRY(SetTPUMode, tagTPUParameter*)
ENTRY(ResetScannerParameter, SCANPARAMETER*)
ENTRY(SetScanParameter, SCANPARAMETER*)
ENTRY(GetScanParameter, SCANPARAMETER*)
ENTRY(DoCalibration, UInt8, UInt8, UInt16)
ENTRY(StartScan)
ENTRY(ReadScan, UInt8*, UInt8*, UInt32)
ENTRY(StopScan)
ENTRY(GetShadingData, UInt16*, UInt8, UInt8, UInt16, UInt16, UInt8)
ENTRY(SetShadingData, UInt16*, UInt8, UInt8, UInt16, UInt32, UInt8)
ENTRY(SetAGData, tagsAgData*)
ENTRY(GetAGData, tagsAgData*)
ENTRY(TestScanner, UInt8, UInt8, UInt8, UInt32)
ENTRY(SelfCheck)
ENTRY(InitialButton, SButtonRecord*)
ENTRY(ReadPushButton, UInt8*)
ENTRY(SetFirstGamma, UInt8*, UInt8, UInt32)
ENTRY(SetMaskingTable, UInt16*)
#undef ENTRY

SInt32 GetDataStatus(tagDataStatus* status) {
  // The status is filled in before Enter decides, so even a failing call writes it. The third
  // field is the total: 100 bytes by 10 lines gives 1000.
  TestPlugInScript* s = KoraTestPlugInScript();
  *status = tagDataStatus{s->bytesPerLine, s->lines, s->bytesPerLine * s->lines};
  return Enter("GetDataStatus");
}

SInt32 GetCalibrationStatus(UInt8* status) {
  *status = KoraTestPlugInScript()->calibrationState;
  return Enter("GetCalibrationStatus");
}

SInt32 SetSecondGamma(UInt16*, UInt8 channel, UInt32) {
  // Noted before Enter, so the channel of a failing call is listed as well.
  KoraTestPlugInScript()->gammaChannels.push_back(channel);
  return Enter("SetSecondGamma");
}

// Does not go through Enter, which would log the query, use up a busy call and could overwrite the
// very code being asked for.
SInt32 GetScannerStatus(UInt8* status) {
  *status = gStatus;
  gStatus = 0;
  return 1;
}

// The caller owns the returned UUID and has to release it.
CFUUIDRef UUIDOf(const char* text) {
  CFStringRef s = CFStringCreateWithCString(nullptr, text, kCFStringEncodingASCII);
  CFUUIDRef u = CFUUIDCreateFromString(nullptr, s);
  CFRelease(s);
  return u;
}

// Keeps the factory's instance count in step with the live objects. Core Foundation may unload the
// plug-in once the count falls to zero, so every object made adds one and its last release removes
// one.
void Instance(bool add) {
  CFUUIDRef factory = UUIDOf(kScannerFactoryID);
  add ? CFPlugInAddInstanceForFactory(factory) : CFPlugInRemoveInstanceForFactory(factory);
  CFRelease(factory);
}

SInt32 InterfaceRetain(InterfaceImpl* object) { return SInt32(++object->refCount); }

// Takes the address of the caller's pointer and clears it even when other references remain. The
// object is read out first, and a pointer that is already null is accepted.
SInt32 InterfaceRelease(InterfaceImpl** object) {
  InterfaceImpl* self = *object;
  *object = nullptr;
  if (!self || --self->refCount > 0) return 1;
  --KoraTestPlugInScript()->interfaces;
  std::free(self);
  Instance(false);
  return 1;
}

SInt32 ApiVersion(InterfaceImpl*, PlugInAPIVersion* version) {
  *version = PlugInAPIVersion{{1, 0, 1, 0}};
  return 1;
}

// Ignores the interface identifier and offers the driver table for any request. A made object
// starts with one reference, which belongs to the caller.
HRESULT Query(void*, REFIID, LPVOID* ppv) {
  TestPlugInScript* s = KoraTestPlugInScript();
  *ppv = nullptr;
  if (s->noInterface) return E_NOINTERFACE;
  // An object without a table cannot be handed back: it is nobody's to free.
  static InterfaceImpl bare{};
  if (s->noTable) {
    *ppv = &bare;
    return S_OK;
  }
  auto* made = static_cast<InterfaceImpl*>(std::calloc(1, sizeof(InterfaceImpl)));
  // The table pointer leads into the object itself, so the object must not be copied to another
  // address.
  made->table = &made->functions;
  made->functions.Retain = InterfaceRetain;
  made->functions.Release = InterfaceRelease;
  made->functions.GetAPIVersion = ApiVersion;
  // Filled by position, so the order must follow the fields of DriverEntries. Entries with the
  // same signature, such as StartScan and StopScan, could be swapped without a compile error.
  made->functions.entries = DriverEntries{
      FindScannerEx, InitializeDriver, TerminateDriver, InitializeScanner, GetADFMode, GetScannerAbilityEx,
      GetTPUMode, SetTPUMode, ResetScannerParameter, SetScanParameter, GetScanParameter, DoCalibration,
      StartScan, ReadScan, StopScan, GetDataStatus, GetScannerStatus, GetCalibrationStatus, GetShadingData,
      SetShadingData, SetAGData, GetAGData, TestScanner, SelfCheck, InitialButton, ReadPushButton,
      SetFirstGamma, SetSecondGamma, SetMaskingTable};
  made->refCount = 1;
  ++s->interfaces;
  Instance(true);
  *ppv = made;
  return S_OK;
}

ULONG UnknownAddRef(void* object) { return ++static_cast<IUnknownInstance*>(object)->refCount; }

// Returns the references left. The interface objects keep their own count, so they can outlive
// this one.
ULONG UnknownRelease(void* object) {
  auto* self = static_cast<IUnknownInstance*>(object);
  if (--self->refCount > 0) return self->refCount;
  std::free(self);
  Instance(false);
  return 0;
}

}  // namespace

// Hands out an object with one reference, owned by the caller, and counts it as a factory instance
// until UnknownRelease frees it.
extern "C" KORA_EXPORT void* TestFactory(CFAllocatorRef, CFUUIDRef) {
  if (KoraTestPlugInScript()->noFactory) return nullptr;
  auto* object = static_cast<IUnknownInstance*>(std::calloc(1, sizeof(IUnknownInstance)));
  object->table = &object->functions;
  object->functions.QueryInterface = Query;
  object->functions.AddRef = UnknownAddRef;
  object->functions.Release = UnknownRelease;
  object->refCount = 1;
  Instance(true);
  return object;
}
