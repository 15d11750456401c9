/*
 * Binds the plug-in to a driver bundle at run time and passes USB calls through to it. load_driver
 * stores the five function pointers together once all are resolved, so the forwarders see either a
 * full set or none. Before that, and again after unload_driver, a forwarder fails or does nothing
 * instead of jumping through a null pointer. The pointers and the two CoreFoundation references
 * are globals, so one bundle is bound at a time.
 */
#include "USBAccessBundle.h"

#include "CoreFoundation/CFBundle.h"

namespace {

constexpr UInt16 kScannerVendorID = 0x4B52;
constexpr UInt16 kScannerProductID = 0x0060;

CFURLRef gBundleURL = nullptr;
CFBundleRef gBundle = nullptr;
OpenUSBScannerDriverProc gOpen = nullptr;
CloseUSBScannerDriverProc gClose = nullptr;
SendCommandProc gCommand = nullptr;
SendReadProc gRead = nullptr;
SendWriteProc gWrite = nullptr;

// Needs gBundle to be loaded; a name the bundle lacks gives null, which ends the chain in
// load_driver.
void* Resolve(const char* name) {
  CFStringRef s = CFStringCreateWithCString(nullptr, name, kCFStringEncodingASCII);
  void* f = CFBundleGetFunctionPointerForName(gBundle, s);
  CFRelease(s);
  return f;
}

}  // namespace

// Both IDs are stored low byte first: 0x4B52 becomes 0x52, 0x4B.
SScannerUSBDesc gScannerUSBDesc = {{0xFF, 0xFF, 0xFF},
                                   {UInt8(kScannerVendorID), UInt8(kScannerVendorID >> 8)},
                                   {UInt8(kScannerProductID), UInt8(kScannerProductID >> 8)},
                                   0};

// A failure can return with gBundle or gBundleURL still set; unload_driver, or the next
// load_driver, releases them.
int load_driver(const char* path) {
  if (gBundle || gBundleURL) unload_driver();
  if (!path || !*path) return 0;
  CFStringRef s = CFStringCreateWithCString(nullptr, path, kCFStringEncodingUTF8);
  gBundleURL = CFURLCreateWithFileSystemPath(nullptr, s, kCFURLPOSIXPathStyle, true);
  CFRelease(s);
  if (!gBundleURL) return 0;
  gBundle = CFBundleCreate(nullptr, gBundleURL);
  if (!gBundle || !CFBundleLoadExecutable(gBundle)) return 0;
  // In this order, stopping at the first that is missing; none is used unless all are there.
  auto open = reinterpret_cast<OpenUSBScannerDriverProc>(Resolve("OpenUSBScannerDriver"));
  auto close = open ? reinterpret_cast<CloseUSBScannerDriverProc>(Resolve("CloseUSBScannerDriver")) : nullptr;
  auto command = close ? reinterpret_cast<SendCommandProc>(Resolve("SendCommand")) : nullptr;
  auto read = command ? reinterpret_cast<SendReadProc>(Resolve("SendRead")) : nullptr;
  auto write = read ? reinterpret_cast<SendWriteProc>(Resolve("SendWrite")) : nullptr;
  if (!write) return 0;
  gOpen = open;
  gClose = close;
  gCommand = command;
  gRead = read;
  gWrite = write;
  return 1;
}

void unload_driver() {
  // The pointers go first, since they point into code that the unload below can remove. Contexts
  // must be closed before this point: afterwards CloseUSBScannerDriver finds no gClose and does
  // nothing.
  gOpen = nullptr;
  gClose = nullptr;
  gCommand = nullptr;
  gRead = nullptr;
  gWrite = nullptr;
  if (gBundle) {
    CFBundleUnloadExecutable(gBundle);
    CFRelease(gBundle);
    gBundle = nullptr;
  }
  if (gBundleURL) {
    CFRelease(gBundleURL);
    gBundleURL = nullptr;
  }
}

bool USBDriverLoaded() { return gOpen && gClose && gCommand && gRead && gWrite; }

// A forwarder without its function fails like the transfer would.
SScannerContext* OpenUSBScannerDriver(SScannerUSBDesc* desc, UInt16* version) {
  return gOpen ? gOpen(desc, version) : nullptr;
}

void CloseUSBScannerDriver(SScannerContext* context) {
  if (context && gClose) gClose(context);
}

SInt32 SendCommand(SScannerContext* context, CommandBlock* block) { return gCommand ? gCommand(context, block) : -1; }

SInt32 SendRead(SScannerContext* context, UInt8* buffer, UInt32* length) {
  return gRead ? gRead(context, buffer, length) : -1;
}

SInt32 SendWrite(SScannerContext* context, UInt8* buffer, UInt32 length) {
  return gWrite ? gWrite(context, buffer, length) : -1;
}
