/*
 * Builds the two kinds of counted object through which the plug-in is reached. The factory
 * function answers the plug-in type with an IUnknown object, whose QueryInterface makes a separate
 * driver interface object. Either object is a single block holding a table and the pointer to it.
 * It starts with count 1 and holds a factory registration that is given up just before the block
 * is freed.
 */
#include "PlugInInterface.h"

#include "kNewPtr.h"

namespace {

// The caller owns the result and must release it. It can be null when the text does not parse,
// which is why ReleaseUUID accepts null.
CFUUIDRef UUIDOf(const char* text) {
  CFStringRef s = CFStringCreateWithCString(nullptr, text, kCFStringEncodingASCII);
  CFUUIDRef u = CFUUIDCreateFromString(nullptr, s);
  CFRelease(s);
  return u;
}

void ReleaseUUID(CFUUIDRef u) {
  if (u) CFRelease(u);
}

void InstanceForFactory(bool add) {
  CFUUIDRef factory = UUIDOf(kScannerFactoryID);
  add ? CFPlugInAddInstanceForFactory(factory) : CFPlugInRemoveInstanceForFactory(factory);
  ReleaseUUID(factory);
}

}  // namespace

void* MyFactoryFunction(CFAllocatorRef, CFUUIDRef typeID) {
  CFUUIDRef ours = UUIDOf(kScannerPlugInTypeID);
  // Both identifiers are tested first because CFEqual must not be given null.
  bool match = typeID && ours && CFEqual(typeID, ours);
  ReleaseUUID(ours);
  if (!match) return nullptr;
  auto* object = reinterpret_cast<IUnknownInstance*>(kNewPtr(sizeof(IUnknownInstance)));
  if (!object) return nullptr;
  object->table = &object->functions;
  object->functions.QueryInterface = QueryInterface;
  object->functions.AddRef = IUnknownAddRef;
  object->functions.Release = IUnknownRelease;
  object->refCount = 1;
  InstanceForFactory(true);
  return object;
}

HRESULT QueryInterface(void* object, REFIID iid, LPVOID* ppv) {
  if (!ppv) return E_INVALIDARG;
  CFUUIDRef asked = CFUUIDCreateFromUUIDBytes(nullptr, iid);
  CFUUIDRef driver = UUIDOf(kScannerInterfaceID);
  HRESULT result = S_OK;
  if (CFEqual(asked, IUnknownUUID)) {
    auto* self = static_cast<IUnknownInstance*>(object);
    if (self) self->table->AddRef(self);
    *ppv = self;
  } else if (CFEqual(asked, driver)) {
    // Every request for the driver interface makes a new object with its own count, so it can
    // outlive the factory object. When memory runs out, made stays null and the result is
    // E_OUTOFMEMORY.
    InterfaceImpl* made = nullptr;
    result = CreateInterface(&made);
    *ppv = made;
  } else {
    *ppv = nullptr;
    result = E_NOINTERFACE;
  }
  ReleaseUUID(asked);
  ReleaseUUID(driver);
  return result;
}

ULONG IUnknownAddRef(void* object) {
  auto* self = static_cast<IUnknownInstance*>(object);
  if (!self) return 0;
  return ++self->refCount;
}

ULONG IUnknownRelease(void* object) {
  auto* self = static_cast<IUnknownInstance*>(object);
  if (!self || self->refCount == 0) return 0;
  if (--self->refCount > 0) return self->refCount;
  InstanceForFactory(false);
  kDisposePtr(reinterpret_cast<char*>(self));
  return 0;
}

// Each interface object keeps a factory instance registered for its life, so the platform
// keeps the plug-in's code loaded while the framework calls through the table.
HRESULT CreateInterface(InterfaceImpl** out) {
  if (!out) return E_INVALIDARG;
  auto* object = reinterpret_cast<InterfaceImpl*>(kNewPtr(sizeof(InterfaceImpl)));
  *out = object;
  if (!object) return E_OUTOFMEMORY;
  object->table = &object->functions;
  object->functions.Retain = Retain;
  object->functions.Release = Release;
  object->functions.GetAPIVersion = GetAPIVersion;
  // Slots 3 to 31 are copied by value from the exported table, so both packagings call the same
  // functions.
  object->functions.entries = theShlbDispatchTable.entries;
  object->refCount = 1;
  InstanceForFactory(true);
  return S_OK;
}

SInt32 Retain(InterfaceImpl* object) {
  if (object) ++object->refCount;
  return 0;
}

// Takes the address of the caller's pointer and clears it even when other references remain: at
// count 2 the block survives with count 1, but this caller's pointer is null. The result is 0
// either way.
SInt32 Release(InterfaceImpl** pp) {
  if (!pp || !*pp) return 0;
  InterfaceImpl* object = *pp;
  *pp = nullptr;
  if (object->refCount == 0) return 0;
  if (--object->refCount > 0) return 0;
  InstanceForFactory(false);
  kDisposePtr(reinterpret_cast<char*>(object));
  return 0;
}

SInt32 GetAPIVersion(InterfaceImpl*, PlugInAPIVersion* version) {
  if (!version) return 0;
  version->word[0] = 1;
  version->word[1] = 0;
  version->word[2] = 1;
  version->word[3] = 0;
  return 0;
}
