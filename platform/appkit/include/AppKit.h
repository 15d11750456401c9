// AppKit stand-in: the window wrapper and the autorelease pool, as plain objects. It is the
// executable of the bundle "Cocoa.framework" in the Frameworks folder, so a driver can find
// it by name; NSApp is null unless the host declares itself a Cocoa application
// (KoraAppKitSetCocoaHost), and a host counts as one only when its main bundle also names a
// principal class. Key and main window are process-wide, as the application keeps them.
#pragma once
#include "MacWindows.h"

class KORA_EXPORT NSWindow {
 public:
  static NSWindow* alloc();
  NSWindow* initWithWindowRef(WindowRef window);
  void orderFront(void* sender);
  void orderOut(void* sender);
  void makeKeyWindow();
  void makeMainWindow();
  bool isKeyWindow() const;
  bool isMainWindow() const;
  bool isVisible() const { return mVisible; }
  WindowRef windowRef() const { return mWindow; }
  void retain() { ++mRefs; }
  void release();

 private:
  NSWindow() = default;
  ~NSWindow() = default;
  WindowRef mWindow = nullptr;
  bool mVisible = false;
  long mRefs = 1;
};

class KORA_EXPORT NSAutoreleasePool {
 public:
  static NSAutoreleasePool* alloc();
  NSAutoreleasePool* init();
  void release();

 private:
  NSAutoreleasePool() = default;
  ~NSAutoreleasePool() = default;
};

extern "C" {
// The application object; null in a Carbon host.
KORA_EXPORT extern void* NSApp;

// Test hooks: declare the host a Cocoa application (or not), and count what is alive.
KORA_EXPORT void KoraAppKitSetCocoaHost(Boolean cocoa);
KORA_EXPORT long KoraAppKitLiveWindows(void);
KORA_EXPORT long KoraAppKitLivePools(void);
// The pools open on the calling OS thread.
KORA_EXPORT long KoraAppKitPoolDepth(void);
}
