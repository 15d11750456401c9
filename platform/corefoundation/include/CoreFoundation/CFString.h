/*
 * Declares immutable text objects and the ways in and out of them: C strings, Pascal strings and
 * process-long constants. Create functions hand the caller a reference to release, while the
 * CStringPtr form lends the object's own bytes, which last no longer than the object.
 */
#pragma once
#include "CoreFoundation/CFBase.h"

enum : CFStringEncoding {
  kCFStringEncodingMacRoman = 0,
  kCFStringEncodingASCII = 0x0600,
  kCFStringEncodingUTF8 = 0x08000100,
};

extern "C" {
KORA_EXPORT CFStringRef __CFStringMakeConstantString(const char* cStr);
KORA_EXPORT CFTypeID CFStringGetTypeID(void);
KORA_EXPORT CFStringRef CFStringCreateWithCString(CFAllocatorRef alloc, const char* cStr, CFStringEncoding encoding);
KORA_EXPORT CFStringRef CFStringCreateWithPascalString(CFAllocatorRef alloc, ConstStr255Param pStr,
                                                       CFStringEncoding encoding);
KORA_EXPORT CFIndex CFStringGetLength(CFStringRef s);
KORA_EXPORT Boolean CFStringGetCString(CFStringRef s, char* buffer, CFIndex bufferSize, CFStringEncoding encoding);
KORA_EXPORT const char* CFStringGetCStringPtr(CFStringRef s, CFStringEncoding encoding);
KORA_EXPORT Boolean CFStringGetPascalString(CFStringRef s, StringPtr buffer, CFIndex bufferSize,
                                            CFStringEncoding encoding);
KORA_EXPORT CFStringEncoding CFStringGetSystemEncoding(void);
KORA_EXPORT CFStringEncoding CFStringGetFastestEncoding(CFStringRef s);
}

/* The empty literals on both sides make the macro accept string literals only; a char pointer
   variable does not compile. */
#define CFSTR(s) __CFStringMakeConstantString("" s "")
