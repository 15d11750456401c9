/*
 * Declares path objects that convert between POSIX text, raw path bytes and FSRef records. Create
 * and Copy functions return a new reference for the caller to release, and editing a path yields a
 * new object while the original stays as it was.
 */
#pragma once
#include "CoreFoundation/CFString.h"
#include "Files.h"

typedef CFIndex CFURLPathStyle;
/* Only the POSIX style is implemented; asking for the HFS style gives null, both when creating a
   URL and when copying its path. */
enum : CFURLPathStyle { kCFURLPOSIXPathStyle = 0, kCFURLHFSPathStyle = 1 };

extern "C" {
KORA_EXPORT CFURLRef CFURLCreateWithFileSystemPath(CFAllocatorRef alloc, CFStringRef filePath,
                                                   CFURLPathStyle pathStyle, Boolean isDirectory);
KORA_EXPORT CFURLRef CFURLCreateFromFileSystemRepresentation(CFAllocatorRef alloc, const UInt8* buffer,
                                                             CFIndex bufLen, Boolean isDirectory);
KORA_EXPORT CFURLRef CFURLCreateFromFSRef(CFAllocatorRef alloc, const FSRef* fsRef);
KORA_EXPORT Boolean CFURLGetFSRef(CFURLRef url, FSRef* fsRef);
KORA_EXPORT CFStringRef CFURLCopyFileSystemPath(CFURLRef url, CFURLPathStyle pathStyle);
KORA_EXPORT Boolean CFURLGetFileSystemRepresentation(CFURLRef url, Boolean resolveAgainstBase, UInt8* buffer,
                                                     CFIndex maxBufLen);
KORA_EXPORT CFURLRef CFURLCreateCopyAppendingPathComponent(CFAllocatorRef alloc, CFURLRef url,
                                                           CFStringRef pathComponent, Boolean isDirectory);
KORA_EXPORT CFURLRef CFURLCreateCopyDeletingLastPathComponent(CFAllocatorRef alloc, CFURLRef url);
}
