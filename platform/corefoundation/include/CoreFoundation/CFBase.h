// Core Foundation stand-in: reference-counted objects with CFRetain/CFRelease.
#pragma once
#include "MacTypes.h"

typedef long CFIndex;
typedef unsigned long CFOptionFlags;
typedef unsigned long CFTypeID;
typedef UInt32 CFStringEncoding;
typedef const void* CFTypeRef;
typedef const struct __CFAllocator* CFAllocatorRef;
typedef const struct __CFString* CFStringRef;
typedef struct __CFString* CFMutableStringRef;
typedef const struct __CFURL* CFURLRef;
typedef struct __CFBundle* CFBundleRef;

#define kCFAllocatorDefault ((CFAllocatorRef) nullptr)

struct CFRange {
  CFIndex location;
  CFIndex length;
};

extern "C" {
// Returns its argument, so a retain can be written inside an assignment or a return.
KORA_EXPORT CFTypeRef CFRetain(CFTypeRef cf);
// Dropping the last reference destroys the object; null and immortal constant strings are left
// untouched.
KORA_EXPORT void CFRelease(CFTypeRef cf);
// Null gives 0; a constant string stays at 1 however often it is retained.
KORA_EXPORT CFIndex CFGetRetainCount(CFTypeRef cf);
KORA_EXPORT CFTypeID CFGetTypeID(CFTypeRef cf);
KORA_EXPORT Boolean CFEqual(CFTypeRef a, CFTypeRef b);
// Live objects of this library, for leak checks in tests.
KORA_EXPORT long KoraCFLiveObjects(void);
}
