// The first steps of loading the device plug-in, as the framework takes them.
#pragma once
#include "CoreFoundation/CoreFoundation.h"

inline CFUUIDRef UUID(const char* text) {
  CFStringRef s = CFStringCreateWithCString(nullptr, text, kCFStringEncodingASCII);
  CFUUIDRef u = CFUUIDCreateFromString(nullptr, s);
  CFRelease(s);
  return u;
}

// The plug-in of the bundle the build made; null when it cannot be loaded.
inline CFPlugInRef CreateDevicePlugIn() {
  CFStringRef s = CFStringCreateWithCString(nullptr, KORA_DEVICE_PLUGIN, kCFStringEncodingUTF8);
  CFURLRef url = CFURLCreateWithFileSystemPath(nullptr, s, kCFURLPOSIXPathStyle, true);
  CFRelease(s);
  CFPlugInRef plugIn = CFPlugInCreate(nullptr, url);
  CFRelease(url);
  return plugIn;
}
