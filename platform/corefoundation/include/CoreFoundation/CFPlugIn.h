// Plug-ins: a bundle whose Info names its factories and the types they make.
//   CFPlugInFactories = <factory UUID> <factory function name>
//   CFPlugInTypes = <type UUID> <factory UUID>
// (one line each; repeat a key for more). CFPlugInCreate registers them; CFPlugInInstanceCreate
// loads the executable and calls the factory. Every instance a factory registers keeps its
// plug-in alive; the code is unloaded when the plug-in is released and no instance remains.
#pragma once
#include "CoreFoundation/CFBundle.h"
#include "CoreFoundation/CFUUID.h"

typedef struct __CFPlugIn* CFPlugInRef;
typedef void* (*CFPlugInFactoryFunction)(CFAllocatorRef allocator, CFUUIDRef typeUUID);

extern "C" {
KORA_EXPORT CFTypeID CFPlugInGetTypeID(void);
KORA_EXPORT CFPlugInRef CFPlugInCreate(CFAllocatorRef allocator, CFURLRef plugInURL);
KORA_EXPORT CFBundleRef CFPlugInGetBundle(CFPlugInRef plugIn);
// Null when no registered factory has the UUID, the factory does not make the type, or its
// function cannot be found.
KORA_EXPORT void* CFPlugInInstanceCreate(CFAllocatorRef allocator, CFUUIDRef factoryUUID, CFUUIDRef typeUUID);
KORA_EXPORT void CFPlugInAddInstanceForFactory(CFUUIDRef factoryID);
KORA_EXPORT void CFPlugInRemoveInstanceForFactory(CFUUIDRef factoryID);

// Test hooks: instances registered for a factory (-1: no such factory).
KORA_EXPORT long KoraCFPlugInInstanceCount(CFUUIDRef factoryID);
}
