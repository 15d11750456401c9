// The bridge to hosts built on Cocoa.
//
//   LoadMachOFramework   load a framework bundle of the Frameworks folder by name
//   IsCocoaClient        whether the host is a Cocoa application (tested once)
//   GetRelationalCacoaWindow, RegisterCocoaWindow, UnregisterCocoaWindow
//                        the NSWindow wrapper kept on a driver window
//   MakeKeyWindow, MakeMainWindow, IsKeyWindow, IsMainWindow
//   AutoreleasePool, ReleasePool
//
// The driver's windows are Carbon windows, which a Cocoa host's window machinery does not
// order or activate, and its worker threads would run without autorelease pools. In a Cocoa
// host each shown driver window is wrapped in an NSWindow (kept as the window property
// 'OrLF'/'NSWd') and ordered and activated through it; in a Carbon host every call does
// nothing.
#pragma once
#include "CoreFoundation/CoreFoundation.h"
#include "MacWindows.h"

constexpr PropertyCreator kCocoaWindowCreator = FOUR_CHAR("OrLF");
constexpr PropertyTag kCocoaWindowTag = FOUR_CHAR("NSWd");
constexpr OSStatus kCannotLoadFramework = -4960;

OSStatus LoadMachOFramework(CFStringRef name, CFBundleRef* bundle);
bool IsCocoaClient();
void* GetRelationalCacoaWindow(WindowRef window);
void RegisterCocoaWindow(WindowRef window);
void UnregisterCocoaWindow(WindowRef window);
void MakeKeyWindow(WindowRef window);
void MakeMainWindow(WindowRef window);
bool IsKeyWindow(WindowRef window);
bool IsMainWindow(WindowRef window);
void* AutoreleasePool();
void ReleasePool(void* pool);

// An autorelease pool for a scope (none in a Carbon host).
class StAutoreleasePool {
 public:
  StAutoreleasePool() : mPool(AutoreleasePool()) {}
  ~StAutoreleasePool() { ReleasePool(mPool); }
  StAutoreleasePool(const StAutoreleasePool&) = delete;
  StAutoreleasePool& operator=(const StAutoreleasePool&) = delete;

 private:
  void* mPool;
};

// The host test's answer, kept for the life of the framework.
extern UInt8 sCheckClient;
extern UInt8 sIsCocoaClient;
