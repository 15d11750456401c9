// UUID objects: parsed from their textual form or built from 16 bytes; equal UUIDs compare
// equal with CFEqual. Constant UUIDs live as long as the process.
#pragma once
#include "CoreFoundation/CFString.h"

typedef const struct __CFUUID* CFUUIDRef;

struct CFUUIDBytes {
  UInt8 byte0, byte1, byte2, byte3, byte4, byte5, byte6, byte7;
  UInt8 byte8, byte9, byte10, byte11, byte12, byte13, byte14, byte15;
};
static_assert(sizeof(CFUUIDBytes) == 16, "a UUID is 16 bytes");

extern "C" {
KORA_EXPORT CFTypeID CFUUIDGetTypeID(void);
// "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX" in hexadecimal, either case; null for any other text.
KORA_EXPORT CFUUIDRef CFUUIDCreateFromString(CFAllocatorRef alloc, CFStringRef uuidStr);
KORA_EXPORT CFUUIDRef CFUUIDCreateFromUUIDBytes(CFAllocatorRef alloc, CFUUIDBytes bytes);
KORA_EXPORT CFUUIDRef CFUUIDGetConstantUUIDWithBytes(CFAllocatorRef alloc, UInt8 byte0, UInt8 byte1, UInt8 byte2,
                                                     UInt8 byte3, UInt8 byte4, UInt8 byte5, UInt8 byte6,
                                                     UInt8 byte7, UInt8 byte8, UInt8 byte9, UInt8 byte10,
                                                     UInt8 byte11, UInt8 byte12, UInt8 byte13, UInt8 byte14,
                                                     UInt8 byte15);
KORA_EXPORT CFUUIDBytes CFUUIDGetUUIDBytes(CFUUIDRef uuid);
}
