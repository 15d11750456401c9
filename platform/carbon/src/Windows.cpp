#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "EventInternals.h"
#include "MacWindows.h"
#include "QuickdrawInternals.h"

struct OpaqueGDHandle {
  int id;
};

struct OpaqueWindowPtr {
  WindowClass windowClass = kDocumentWindowClass;
  WindowAttributes attributes = 0;
  Rect bounds = {};
  bool visible = false;
  bool hilited = false;
  SInt16 kind = 0;
  long refCon = 0;
  Str255 title = {0};
  OpaqueGrafPtr port;
  std::map<std::pair<PropertyCreator, PropertyTag>, std::vector<UInt8>> properties;
};

namespace {

std::recursive_mutex gLock;
std::vector<WindowRef> gWindows;  // front first
OpaqueGrafPtr gScreenPort;
OpaqueGDHandle gMainDevice = {1};
OpaqueGDHandle gOtherDevice = {2};
GrafPtr gPort = &gScreenPort;
GDHandle gDevice = &gMainDevice;
bool gArrow = true;
const Cursor kArrow = {};

bool Known(WindowRef w) { return w && std::find(gWindows.begin(), gWindows.end(), w) != gWindows.end(); }

}  // namespace

extern "C" {

// ---- ports, devices and the cursor --------------------------------------------------------

void GetPort(GrafPtr* port) {
  std::lock_guard<std::recursive_mutex> g(gLock);
  if (port) *port = gPort;
}
void SetPort(GrafPtr port) {
  std::lock_guard<std::recursive_mutex> g(gLock);
  if (port) gPort = port;
}
GDHandle GetGDevice(void) {
  std::lock_guard<std::recursive_mutex> g(gLock);
  return gDevice;
}
void SetGDevice(GDHandle device) {
  std::lock_guard<std::recursive_mutex> g(gLock);
  if (device) gDevice = device;
}
GDHandle GetMainDevice(void) { return &gMainDevice; }
void InitCursor(void) { gArrow = true; }
void SetCursor(const Cursor* cursor) { gArrow = cursor && std::memcmp(cursor, &kArrow, sizeof kArrow) == 0; }
const Cursor* GetQDGlobalsArrow(Cursor* arrow) {
  if (arrow) *arrow = kArrow;
  return arrow;
}
GrafPtr KoraScreenPort(void) { return &gScreenPort; }
GDHandle KoraOtherDevice(void) { return &gOtherDevice; }
Boolean KoraCursorIsArrow(void) { return gArrow; }

// ---- windows ------------------------------------------------------------------------------

OSStatus CreateNewWindow(WindowClass windowClass, WindowAttributes attributes, const Rect* bounds,
                         WindowRef* outWindow) {
  if (!outWindow) return paramErr;
  auto* w = new OpaqueWindowPtr();
  w->windowClass = windowClass;
  w->attributes = attributes;
  if (bounds) w->bounds = *bounds;
  w->port.window = w;
  std::lock_guard<std::recursive_mutex> g(gLock);
  gWindows.insert(gWindows.begin(), w);  // new windows are made in front, hidden
  *outWindow = w;
  return noErr;
}

void DisposeWindow(WindowRef window) {
  {
    std::lock_guard<std::recursive_mutex> g(gLock);
    if (!Known(window)) return;
    gWindows.erase(std::find(gWindows.begin(), gWindows.end(), window));
    if (gPort == &window->port) gPort = &gScreenPort;
  }
  kora_events::ForgetWindowTarget(window);
  kora_qd::ForgetRecorder(&window->port);
  delete window;
}

Boolean IsValidWindowPtr(WindowRef window) {
  std::lock_guard<std::recursive_mutex> g(gLock);
  return Known(window);
}

void ShowWindow(WindowRef window) {
  std::lock_guard<std::recursive_mutex> g(gLock);
  if (Known(window)) window->visible = true;
}

void HideWindow(WindowRef window) {
  std::lock_guard<std::recursive_mutex> g(gLock);
  if (!Known(window)) return;
  window->visible = false;
  window->hilited = false;
}

Boolean IsWindowVisible(WindowRef window) {
  std::lock_guard<std::recursive_mutex> g(gLock);
  return Known(window) && window->visible;
}

void BringToFront(WindowRef window) {
  std::lock_guard<std::recursive_mutex> g(gLock);
  if (!Known(window)) return;
  gWindows.erase(std::find(gWindows.begin(), gWindows.end(), window));
  gWindows.insert(gWindows.begin(), window);
}

void SelectWindow(WindowRef window) {
  std::lock_guard<std::recursive_mutex> g(gLock);
  if (!Known(window)) return;
  BringToFront(window);
  for (WindowRef w : gWindows) w->hilited = w == window;
}

void HiliteWindow(WindowRef window, Boolean hilite) {
  std::lock_guard<std::recursive_mutex> g(gLock);
  if (Known(window)) window->hilited = hilite != 0;
}

Boolean IsWindowHilited(WindowRef window) {
  std::lock_guard<std::recursive_mutex> g(gLock);
  return Known(window) && window->hilited;
}

WindowRef FrontWindow(void) {
  std::lock_guard<std::recursive_mutex> g(gLock);
  for (WindowRef w : gWindows)
    if (w->visible) return w;
  return nullptr;
}

WindowRef GetWindowList(void) {
  std::lock_guard<std::recursive_mutex> g(gLock);
  return gWindows.empty() ? nullptr : gWindows.front();
}

WindowRef GetNextWindow(WindowRef window) {
  std::lock_guard<std::recursive_mutex> g(gLock);
  auto it = std::find(gWindows.begin(), gWindows.end(), window);
  if (it == gWindows.end() || ++it == gWindows.end()) return nullptr;
  return *it;
}

OSStatus GetWindowClass(WindowRef window, WindowClass* outClass) {
  std::lock_guard<std::recursive_mutex> g(gLock);
  if (!Known(window)) return errInvalidWindowRef;
  if (outClass) *outClass = window->windowClass;
  return noErr;
}

void SetWindowKind(WindowRef window, SInt16 kind) {
  std::lock_guard<std::recursive_mutex> g(gLock);
  if (Known(window)) window->kind = kind;
}

SInt16 GetWindowKind(WindowRef window) {
  std::lock_guard<std::recursive_mutex> g(gLock);
  return Known(window) ? window->kind : 0;
}

void SetWRefCon(WindowRef window, long refCon) {
  std::lock_guard<std::recursive_mutex> g(gLock);
  if (Known(window)) window->refCon = refCon;
}

long GetWRefCon(WindowRef window) {
  std::lock_guard<std::recursive_mutex> g(gLock);
  return Known(window) ? window->refCon : 0;
}

void SetWTitle(WindowRef window, ConstStr255Param title) {
  std::lock_guard<std::recursive_mutex> g(gLock);
  if (!Known(window)) return;
  window->title[0] = 0;
  if (title) std::memcpy(window->title, title, size_t(title[0]) + 1);
}

void GetWTitle(WindowRef window, Str255 title) {
  std::lock_guard<std::recursive_mutex> g(gLock);
  if (!title) return;
  title[0] = 0;
  if (Known(window)) std::memcpy(title, window->title, size_t(window->title[0]) + 1);
}

CGrafPtr GetWindowPort(WindowRef window) {
  std::lock_guard<std::recursive_mutex> g(gLock);
  return Known(window) ? &window->port : nullptr;
}

WindowRef GetWindowFromPort(CGrafPtr port) {
  std::lock_guard<std::recursive_mutex> g(gLock);
  return port && Known(port->window) ? port->window : nullptr;
}

OSStatus GetWindowProperty(WindowRef window, PropertyCreator creator, PropertyTag tag, ByteCount bufferSize,
                           ByteCount* actualSize, void* buffer) {
  std::lock_guard<std::recursive_mutex> g(gLock);
  if (!Known(window)) return errInvalidWindowRef;
  auto it = window->properties.find({creator, tag});
  if (it == window->properties.end()) return errWindowPropertyNotFound;
  if (actualSize) *actualSize = ByteCount(it->second.size());
  if (buffer && bufferSize) std::memcpy(buffer, it->second.data(), std::min<size_t>(bufferSize, it->second.size()));
  return noErr;
}

OSStatus SetWindowProperty(WindowRef window, PropertyCreator creator, PropertyTag tag, ByteCount size,
                           const void* buffer) {
  std::lock_guard<std::recursive_mutex> g(gLock);
  if (!Known(window)) return errInvalidWindowRef;
  if (!buffer && size) return paramErr;
  const UInt8* b = static_cast<const UInt8*>(buffer);
  window->properties[{creator, tag}] = std::vector<UInt8>(b, b + size);
  return noErr;
}

OSStatus RemoveWindowProperty(WindowRef window, PropertyCreator creator, PropertyTag tag) {
  std::lock_guard<std::recursive_mutex> g(gLock);
  if (!Known(window)) return errInvalidWindowRef;
  return window->properties.erase({creator, tag}) ? noErr : errWindowPropertyNotFound;
}

long KoraWindowCount(void) {
  std::lock_guard<std::recursive_mutex> g(gLock);
  return long(gWindows.size());
}

}  // extern "C"
