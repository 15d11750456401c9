// A bundle is a folder: Contents/Info holds "key = value" lines (CFBundleIdentifier,
// CFBundleExecutable, and the plug-in keys), Contents/MacOS/<executable> is loaded with dlopen,
// Contents/Resources/<executable>.rsrc is its resource map.
#pragma once
#include "CoreFoundation/CFURL.h"
#include "Resources.h"

extern "C" {
KORA_EXPORT CFBundleRef CFBundleCreate(CFAllocatorRef alloc, CFURLRef bundleURL);
KORA_EXPORT CFBundleRef CFBundleGetBundleWithIdentifier(CFStringRef bundleID);
KORA_EXPORT CFBundleRef CFBundleGetMainBundle(void);
KORA_EXPORT CFStringRef CFBundleGetIdentifier(CFBundleRef bundle);
KORA_EXPORT CFURLRef CFBundleCopyBundleURL(CFBundleRef bundle);
KORA_EXPORT CFURLRef CFBundleCopyExecutableURL(CFBundleRef bundle);
KORA_EXPORT CFURLRef CFBundleCopyResourcesDirectoryURL(CFBundleRef bundle);
KORA_EXPORT CFURLRef CFBundleCopyResourceURL(CFBundleRef bundle, CFStringRef resourceName, CFStringRef resourceType,
                                             CFStringRef subDirName);
KORA_EXPORT CFTypeRef CFBundleGetValueForInfoDictionaryKey(CFBundleRef bundle, CFStringRef key);
KORA_EXPORT Boolean CFBundleLoadExecutable(CFBundleRef bundle);
KORA_EXPORT void CFBundleUnloadExecutable(CFBundleRef bundle);
KORA_EXPORT Boolean CFBundleIsExecutableLoaded(CFBundleRef bundle);
KORA_EXPORT void* CFBundleGetFunctionPointerForName(CFBundleRef bundle, CFStringRef functionName);
KORA_EXPORT void* CFBundleGetDataPointerForName(CFBundleRef bundle, CFStringRef symbolName);
KORA_EXPORT ResFileRefNum CFBundleOpenBundleResourceMap(CFBundleRef bundle);
KORA_EXPORT void CFBundleCloseBundleResourceMap(CFBundleRef bundle, ResFileRefNum refNum);

// Why the last load failed (the loader's message), for diagnostics.
KORA_EXPORT const char* KoraCFBundleLastError(void);
KORA_EXPORT long KoraCFBundlesLoaded(void);
// The host's own bundle, which CFBundleGetMainBundle answers (none unless the host sets one).
KORA_EXPORT void KoraCFBundleSetMainBundle(CFBundleRef bundle);
}
