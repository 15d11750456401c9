/*
 * Finds out once whether the host is a Cocoa application and, if so, gives Carbon windows an
 * NSWindow wrapper to order and activate them by. The wrapper's pointer is kept in a property of
 * the window, and the other functions reach it through Wrapper. RegisterCocoaWindow creates and
 * stores it and UnregisterCocoaWindow releases it, so a registered window needs both calls.
 */
#include "CocoaBridge.h"

#include "AppKit.h"
#include "Folders.h"

UInt8 sCheckClient = 0;
UInt8 sIsCocoaClient = 0;

namespace {

NSWindow* Wrapper(WindowRef window) {
  NSWindow* wrapper = nullptr;
  ByteCount size = 0;
  // A window that was not registered has no such property, and a value of another size cannot be a
  // wrapper; both read as null.
  if (GetWindowProperty(window, kCocoaWindowCreator, kCocoaWindowTag, sizeof wrapper, &size, &wrapper) != noErr ||
      size != sizeof wrapper)
    return nullptr;
  return wrapper;
}

}  // namespace

OSStatus LoadMachOFramework(CFStringRef name, CFBundleRef* bundle) {
  *bundle = nullptr;
  FSRef folder;
  OSErr err = FSFindFolder(kOnAppropriateDisk, kFrameworksFolderType, kCreateFolder, &folder);
  if (err != noErr) return err;
  OSStatus result = kCannotLoadFramework;
  CFURLRef base = CFURLCreateFromFSRef(kCFAllocatorDefault, &folder), url = nullptr;
  if (base) url = CFURLCreateCopyAppendingPathComponent(kCFAllocatorDefault, base, name, true);
  if (url) *bundle = CFBundleCreate(kCFAllocatorDefault, url);
  // The bundle counts only once its code is loaded. On success the caller owns the reference and
  // must release it; on failure it is released here and the caller gets null.
  if (*bundle && CFBundleLoadExecutable(*bundle)) result = noErr;
  if (result != noErr && *bundle) {
    CFRelease(*bundle);
    *bundle = nullptr;
  }
  if (url) CFRelease(url);
  if (base) CFRelease(base);
  return result;
}

bool IsCocoaClient() {
  if (sCheckClient) return sIsCocoaClient;
  // Marked before the test, so a failed look-up also settles the answer as no. NSApp is null until
  // the host has made its application object, so the first call has to come after that.
  sCheckClient = 1;
  CFBundleRef main = CFBundleGetMainBundle();
  CFTypeRef principal = main ? CFBundleGetValueForInfoDictionaryKey(main, CFSTR("NSPrincipalClass")) : nullptr;
  void* application = nullptr;
  CFBundleRef cocoa = nullptr;
  if (LoadMachOFramework(CFSTR("Cocoa.framework"), &cocoa) == noErr) {
    if (auto* app = static_cast<void**>(CFBundleGetDataPointerForName(cocoa, CFSTR("NSApp")))) application = *app;
    CFRelease(cocoa);
  }
  sIsCocoaClient = principal && application;
  return sIsCocoaClient;
}

void* GetRelationalCacoaWindow(WindowRef window) { return Wrapper(window); }

void RegisterCocoaWindow(WindowRef window) {
  // A window already wrapped is left alone, since a second wrapper would replace the first one's
  // pointer and leak it.
  if (!IsCocoaClient() || Wrapper(window)) return;
  StAutoreleasePool pool;
  NSWindow* wrapper = NSWindow::alloc()->initWithWindowRef(window);
  // The property is what leads back to the wrapper, so if it cannot be set the wrapper is given up
  // at once.
  if (SetWindowProperty(window, kCocoaWindowCreator, kCocoaWindowTag, sizeof wrapper, &wrapper) != noErr) {
    wrapper->release();
    return;
  }
  wrapper->orderFront(nullptr);
  MakeKeyWindow(window);
}

void UnregisterCocoaWindow(WindowRef window) {
  if (!IsCocoaClient()) return;
  StAutoreleasePool pool;
  NSWindow* wrapper = Wrapper(window);
  if (!wrapper) return;
  wrapper->orderOut(nullptr);
  wrapper->release();
  RemoveWindowProperty(window, kCocoaWindowCreator, kCocoaWindowTag);
}

void MakeKeyWindow(WindowRef window) {
  if (!IsCocoaClient()) return;
  StAutoreleasePool pool;
  if (NSWindow* wrapper = Wrapper(window)) wrapper->makeKeyWindow();
}

void MakeMainWindow(WindowRef window) {
  if (!IsCocoaClient()) return;
  StAutoreleasePool pool;
  if (NSWindow* wrapper = Wrapper(window)) wrapper->makeMainWindow();
}

bool IsKeyWindow(WindowRef window) {
  if (!IsCocoaClient()) return false;
  NSWindow* wrapper = Wrapper(window);
  return wrapper && wrapper->isKeyWindow();
}

bool IsMainWindow(WindowRef window) {
  if (!IsCocoaClient()) return false;
  NSWindow* wrapper = Wrapper(window);
  return wrapper && wrapper->isMainWindow();
}

void* AutoreleasePool() {
  if (!IsCocoaClient()) return nullptr;
  return NSAutoreleasePool::alloc()->init();
}

void ReleasePool(void* pool) {
  if (!IsCocoaClient() || !pool) return;
  static_cast<NSAutoreleasePool*>(pool)->release();
}
