/*
 * Keeps windows, window groups, the current port and device, and the cursor as plain records in
 * memory. Windows stand in one front-first list; calls that change a window's place or group edit
 * the list and then run Restack, which sorts it by layer and by group order. A window or group
 * passed in is looked up by address before it is read, so a reference to a disposed one yields an
 * error, zero or null. One recursive lock guards the lists, because entry points call one another
 * while holding it.
 */
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "EventInternals.h"
#include "Events.h"
#include "MacMemory.h"
#include "MacWindows.h"
#include "QuickdrawInternals.h"
#include "Resources.h"

struct OpaqueGDHandle {
  int id;
};

// The level is read only at the root of a parent chain. refs matters for created groups alone;
// system groups are neither counted nor freed.
struct OpaqueWindowGroupRef {
  int level = 0;                   // of a system group; created groups take their root's
  WindowGroupRef parent = nullptr;
  long order = 0;                  // within a level: higher is in front
  long refs = 1;
  bool system = false;
  WindowGroupAttributes attributes = 0;
};

// The window and its port share one allocation, so a pointer to the port lives exactly as long as
// the window does.
struct OpaqueWindowPtr {
  WindowClass windowClass = kDocumentWindowClass;
  WindowGroupRef group = nullptr;
  // A flag, not a region: several InvalWindowRect calls before a BeginUpdate amount to one
  // request.
  bool needsUpdate = false;
  long updates = 0;
  UInt32 message = 0;
  WindowAttributes attributes = 0;
  // The content area in global coordinates. The title bar lies above it and is worked out from the
  // class when needed.
  Rect bounds = {};
  bool visible = false;
  bool hilited = false;
  SInt16 kind = 0;
  WindowModality modality = kWindowModalityNone;
  WindowRef modalParent = nullptr;
  long refCon = 0;
  Str255 title = {0};
  OpaqueGrafPtr port;
  // Ordered by creator and then tag, which fixes the order in which KoraWindowPropertyTags lists
  // them.
  std::map<std::pair<PropertyCreator, PropertyTag>, std::vector<UInt8>> properties;
};

namespace {

// Recursive because MoveWindow calls SelectWindow, which calls BringToFront, each taking the lock
// again.
std::recursive_mutex gLock;
std::vector<WindowRef> gWindows;  // front first
OpaqueGrafPtr gScreenPort;
OpaqueGDHandle gMainDevice = {1};
OpaqueGDHandle gOtherDevice = {2};
// Never null: SetPort ignores null, and DisposeWindow falls back to the screen port.
GrafPtr gPort = &gScreenPort;
GDHandle gDevice = &gMainDevice;
bool gArrow = true;
const Cursor kArrow = {};
SInt16 gCursorID = 0;
std::map<SInt16, const Cursor*> gCursors;  // the cursor resources handed out, by id; never read

Rect gScreen = {0, 0, 768, 1024};
UInt32 gNextMessage = 1;
std::vector<WindowGroupRef> gGroups;  // created groups that are alive

// Compares addresses without reading through w, so a pointer to a disposed window may be passed
// in.
bool Known(WindowRef w) { return w && std::find(gWindows.begin(), gWindows.end(), w) != gWindows.end(); }

// Points at the entries of the map inside SystemGroup, which stay put because std::map does not
// move its nodes.
std::vector<WindowGroupRef> gSystemGroups;

// Looked up before it is touched: a released group is gone.
bool KnownGroup(WindowGroupRef g) {
  if (!g) return false;
  return std::find(gGroups.begin(), gGroups.end(), g) != gGroups.end() ||
         std::find(gSystemGroups.begin(), gSystemGroups.end(), g) != gSystemGroups.end();
}

// A higher level is in front: alerts at 6 cover floating windows at 2, which cover documents at 0.
int ClassLevel(WindowClass c) {
  switch (c) {
    case kAlertWindowClass: return 6;
    case kMovableAlertWindowClass: return 5;
    case kModalWindowClass: return 4;
    case kMovableModalWindowClass: return 3;
    case kFloatingWindowClass: return 2;
    case kUtilityWindowClass: return 1;
    default: return 0;
  }
}

// Made at the first request for a level and kept from then on. Classes of equal level share one
// group, so a document and any class ClassLevel does not list get the same reference.
WindowGroupRef SystemGroup(WindowClass c) {
  static std::map<int, OpaqueWindowGroupRef> groups;
  int level = ClassLevel(c);
  auto it = groups.find(level);
  if (it == groups.end()) {
    OpaqueWindowGroupRef g;
    g.level = level;
    g.system = true;
    g.attributes = kWindowGroupAttrLayerTogether;
    it = groups.emplace(level, g).first;
    gSystemGroups.push_back(&it->second);
  }
  return &it->second;
}

// Climbs to the root, at most 64 steps, and takes the level there. A created group without a
// parent has level 0 and so shares the documents' layer.
int LevelOf(WindowGroupRef g) {
  for (int guard = 0; g && g->parent && guard < 64; ++guard) g = g->parent;
  return g ? g->level : 0;
}

// Levels first, then the groups' order within a level; a stable sort keeps the windows of
// one group as they were brought forward.
void Restack() {
  // The comparison reads through each window's group, so every listed window must have a live one.
  // The order compared is that of the window's own group, not of its root; windows that tie on
  // both keep their list positions.
  std::stable_sort(gWindows.begin(), gWindows.end(), [](WindowRef a, WindowRef b) {
    int la = LevelOf(a->group), lb = LevelOf(b->group);
    if (la != lb) return la > lb;
    return a->group->order > b->group->order;
  });
}

// Zero means no title bar: the structure and content bounds then coincide, and FindWindow has no
// strip to test.
SInt16 TitleBarHeight(WindowClass c) {
  switch (c) {
    case kDocumentWindowClass:
    case kMovableModalWindowClass:
    case kMovableAlertWindowClass: return 22;
    case kFloatingWindowClass:
    case kUtilityWindowClass: return 16;
    default: return 0;
  }
}

// The right and bottom edges are outside, so a point on the line where title bar and content meet
// belongs to the content alone, and an empty rectangle holds nothing.
bool Inside(const Rect& r, Point p) { return p.h >= r.left && p.h < r.right && p.v >= r.top && p.v < r.bottom; }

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
// The same static storage is returned for a device each time and refilled on each call, so a new
// screen size shows up only after asking again. Whatever is not the main device gets empty bounds.
PixMapHandle GetGDevPixMap(GDHandle device) {
  static PixMap maps[2] = {};
  static PixMapPtr pointers[2] = {&maps[0], &maps[1]};
  if (!device) return nullptr;
  std::lock_guard<std::recursive_mutex> g(gLock);
  const int i = device == &gMainDevice ? 0 : 1;
  maps[i].bounds = i == 0 ? gScreen : Rect{0, 0, 0, 0};
  maps[i].pixelSize = 32;
  return &pointers[i];
}
void InitCursor(void) { gArrow = true; }
void SetCursor(const Cursor* cursor) {
  // Compared by content, so a copy obtained from GetQDGlobalsArrow counts as the arrow too.
  gArrow = cursor && std::memcmp(cursor, &kArrow, sizeof kArrow) == 0;
  gCursorID = 0;
  // Matched by address: the id is found only for the very pointer GetCursor recorded, and stays 0
  // for other cursors.
  for (const auto& [id, known] : gCursors)
    if (cursor && cursor == known) gCursorID = id;
}
const Cursor* GetQDGlobalsArrow(Cursor* arrow) {
  if (arrow) *arrow = kArrow;
  return arrow;
}
GrafPtr KoraScreenPort(void) { return &gScreenPort; }
GDHandle KoraOtherDevice(void) { return &gOtherDevice; }
Boolean KoraCursorIsArrow(void) { return gArrow; }
SInt16 KoraCursorID(void) { return gCursorID; }

// The resource's bytes stand for the cursor: nothing here reads its image.
CursHandle GetCursor(SInt16 cursorID) {
  Handle h = GetResource(FOUR_CHAR("CURS"), cursorID);
  // A resource too short for a Cursor is refused, because the caller will read the handle as one.
  if (!h || GetHandleSize(h) < long(sizeof(Cursor))) return nullptr;
  auto* cursor = reinterpret_cast<CursHandle>(h);
  // Records the pointer inside the handle, since that is what a caller passes to SetCursor.
  gCursors[cursorID] = *cursor;
  return cursor;
}

PatHandle GetPattern(SInt16 patternID) {
  Handle h = GetResource(FOUR_CHAR("PAT "), patternID);
  if (!h || GetHandleSize(h) < long(sizeof(Pattern))) return nullptr;
  return reinterpret_cast<PatHandle>(h);
}

// ---- windows ------------------------------------------------------------------------------

OSStatus CreateNewWindow(WindowClass windowClass, WindowAttributes attributes, const Rect* bounds,
                         WindowRef* outWindow) {
  if (!outWindow) return paramErr;
  auto* w = new OpaqueWindowPtr();
  w->windowClass = windowClass;
  w->attributes = attributes;
  if (bounds) w->bounds = *bounds;
  // The way back from the port, used by GetWindowFromPort.
  w->port.window = w;
  w->group = SystemGroup(windowClass);
  std::lock_guard<std::recursive_mutex> g(gLock);
  w->message = gNextMessage++;
  gWindows.insert(gWindows.begin(), w);  // new windows are made in front of their layer, hidden
  // The insert may have put the window ahead of a higher layer. With an alert open, a new document
  // makes the list document, alert, older document; sorting gives alert, document, older document.
  Restack();
  *outWindow = w;
  return noErr;
}

// The window leaves the list under the lock, so later lookups refuse it. The event and drawing
// code are then told to forget it with the lock released, and before the delete, while the
// addresses they are given still belong to it.
void DisposeWindow(WindowRef window) {
  {
    std::lock_guard<std::recursive_mutex> g(gLock);
    if (!Known(window)) return;
    gWindows.erase(std::find(gWindows.begin(), gWindows.end(), window));
    // The port is part of the window, so the current port must move elsewhere before the memory
    // goes.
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

// Hiding also drops the hilite, and ShowWindow does not restore it. No other window is hilited in
// its place.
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

// Reaches the front only of the window's own layer and group order, as Restack puts higher ones
// ahead again. The hilite is left alone.
void BringToFront(WindowRef window) {
  std::lock_guard<std::recursive_mutex> g(gLock);
  if (!Known(window)) return;
  gWindows.erase(std::find(gWindows.begin(), gWindows.end(), window));
  gWindows.insert(gWindows.begin(), window);
  Restack();
}

void SelectWindow(WindowRef window) {
  std::lock_guard<std::recursive_mutex> g(gLock);
  if (!Known(window)) return;
  BringToFront(window);
  // Exactly one window stays hilited, whatever the layers: a document selected beneath an alert is
  // hilited although the alert is in front.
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

// Skips hidden windows, unlike GetWindowList, which returns the head of the list whether it is
// visible or not.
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
  // The iterator advances only once the window has been found, so an unknown window and the last
  // one both give null.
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
  // Copies the length byte and the text, 256 bytes at most, which a Str255 holds. A null title
  // leaves the title empty.
  if (title) std::memcpy(window->title, title, size_t(title[0]) + 1);
}

// An unknown window gives an empty string, so the caller's buffer is set either way.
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

// actualSize reports the stored size even when less is copied: a 12-byte property read into 8
// bytes copies 8, reports 12 and returns noErr. Pass a null buffer to learn the size first.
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
  // Copies the bytes and replaces an earlier value. A size of 0 stores an empty property, which
  // GetWindowProperty still finds, unlike a removed one.
  window->properties[{creator, tag}] = std::vector<UInt8>(b, b + size);
  return noErr;
}

OSStatus RemoveWindowProperty(WindowRef window, PropertyCreator creator, PropertyTag tag) {
  std::lock_guard<std::recursive_mutex> g(gLock);
  if (!Known(window)) return errInvalidWindowRef;
  return window->properties.erase({creator, tag}) ? noErr : errWindowPropertyNotFound;
}

// Returns how many tags there are, not how many were written: with five tags and a max of 3 it
// writes three and returns 5. Null tags only counts.
long KoraWindowPropertyTags(WindowRef window, PropertyCreator creator, PropertyTag* tags, long max) {
  std::lock_guard<std::recursive_mutex> g(gLock);
  if (!Known(window)) return 0;
  long n = 0;
  for (const auto& p : window->properties) {
    if (p.first.first != creator) continue;
    if (tags && n < max) tags[n] = p.first.second;
    ++n;
  }
  return n;
}

// ---- activation, groups, bounds and updates ---------------------------------------------

OSStatus ActivateWindow(WindowRef window, Boolean activate) {
  std::lock_guard<std::recursive_mutex> g(gLock);
  if (!Known(window)) return errInvalidWindowRef;
  window->hilited = activate != 0;
  return noErr;
}

Boolean IsWindowActive(WindowRef window) { return IsWindowHilited(window); }

WindowRef GetFrontWindowOfClass(WindowClass windowClass, Boolean mustBeVisible) {
  std::lock_guard<std::recursive_mutex> g(gLock);
  for (WindowRef w : gWindows)
    if (w->windowClass == windowClass && (!mustBeVisible || w->visible)) return w;
  return nullptr;
}

// The group starts with one reference, which the caller gives up through ReleaseWindowGroup, and
// without a parent, at level 0.
OSStatus CreateWindowGroup(WindowGroupAttributes attributes, WindowGroupRef* outGroup) {
  if (!outGroup) return paramErr;
  auto* group = new OpaqueWindowGroupRef();
  group->attributes = attributes;
  std::lock_guard<std::recursive_mutex> g(gLock);
  gGroups.push_back(group);
  *outGroup = group;
  return noErr;
}

WindowGroupRef GetWindowGroupOfClass(WindowClass windowClass) {
  std::lock_guard<std::recursive_mutex> g(gLock);
  return SystemGroup(windowClass);
}

OSStatus GetWindowGroupAttributes(WindowGroupRef group, WindowGroupAttributes* outAttributes) {
  std::lock_guard<std::recursive_mutex> g(gLock);
  if (!KnownGroup(group) || !outAttributes) return paramErr;
  *outAttributes = group->attributes;
  return noErr;
}

OSStatus SetWindowGroupParent(WindowGroupRef group, WindowGroupRef parent) {
  std::lock_guard<std::recursive_mutex> g(gLock);
  // A system group may be a parent but not a child, so it stays the root that gives its
  // descendants their level. A null parent is refused too.
  if (!KnownGroup(group) || group->system || !KnownGroup(parent)) return paramErr;
  // The walk begins at the parent itself, so making a group its own parent is caught as well.
  for (WindowGroupRef p = parent; p; p = p->parent)
    if (p == group) return paramErr;  // no cycles
  group->parent = parent;
  Restack();
  return noErr;
}

WindowGroupRef GetWindowGroupParent(WindowGroupRef group) {
  std::lock_guard<std::recursive_mutex> g(gLock);
  return KnownGroup(group) ? group->parent : nullptr;
}

// Only the order changes: behind a group of order 0 it becomes -1. Levels still come first, so a
// group in a higher layer stays in front of the one named.
OSStatus SendWindowGroupBehind(WindowGroupRef group, WindowGroupRef behindGroup) {
  std::lock_guard<std::recursive_mutex> g(gLock);
  if (!KnownGroup(group) || !KnownGroup(behindGroup)) return paramErr;
  group->order = behindGroup->order - 1;
  Restack();
  return noErr;
}

OSStatus SetWindowGroup(WindowRef window, WindowGroupRef group) {
  std::lock_guard<std::recursive_mutex> g(gLock);
  if (!Known(window)) return errInvalidWindowRef;
  if (!KnownGroup(group)) return paramErr;
  // No reference is taken; ReleaseWindowGroup moves the windows out when the group goes.
  window->group = group;
  // A window joining a group comes to the front of it.
  gWindows.erase(std::find(gWindows.begin(), gWindows.end(), window));
  gWindows.insert(gWindows.begin(), window);
  Restack();
  return noErr;
}

WindowGroupRef GetWindowGroup(WindowRef window) {
  std::lock_guard<std::recursive_mutex> g(gLock);
  return Known(window) ? window->group : nullptr;
}

OSStatus RetainWindowGroup(WindowGroupRef group) {
  std::lock_guard<std::recursive_mutex> g(gLock);
  if (!KnownGroup(group)) return paramErr;
  if (!group->system) ++group->refs;
  return noErr;
}

OSStatus ReleaseWindowGroup(WindowGroupRef group) {
  std::lock_guard<std::recursive_mutex> g(gLock);
  if (!KnownGroup(group)) return paramErr;
  // The test for a system group comes first, so its count is never lowered.
  if (group->system || --group->refs > 0) return noErr;
  // Windows go back to the group of their class before the delete, because Restack below reads
  // through every window's group.
  for (WindowRef w : gWindows)
    if (w->group == group) w->group = SystemGroup(w->windowClass);
  // Children pass to the grandparent, or become roots when there is none. Their level stays the
  // same, since a created root has level 0 too.
  for (WindowGroupRef other : gGroups)
    if (other->parent == group) other->parent = group->parent;
  gGroups.erase(std::find(gGroups.begin(), gGroups.end(), group));
  delete group;
  Restack();
  return noErr;
}

OSStatus ChangeWindowAttributes(WindowRef window, WindowAttributes setThese, WindowAttributes clearThese) {
  std::lock_guard<std::recursive_mutex> g(gLock);
  if (!Known(window)) return errInvalidWindowRef;
  // Clearing comes last, so a bit named in both sets ends up clear.
  window->attributes = (window->attributes | setThese) & ~clearThese;
  return noErr;
}

OSStatus GetWindowAttributes(WindowRef window, WindowAttributes* outAttributes) {
  std::lock_guard<std::recursive_mutex> g(gLock);
  if (!Known(window)) return errInvalidWindowRef;
  if (outAttributes) *outAttributes = window->attributes;
  return noErr;
}

// For a document whose content runs from top 100 to bottom 400, the structure starts at 78 and the
// title bar spans 78 to 100. Classes without a title bar get an empty title rectangle.
OSStatus GetWindowBounds(WindowRef window, WindowRegionCode region, Rect* globalBounds) {
  std::lock_guard<std::recursive_mutex> g(gLock);
  if (!Known(window)) return errInvalidWindowRef;
  if (!globalBounds) return paramErr;
  Rect r = window->bounds;
  SInt16 title = TitleBarHeight(window->windowClass);
  if (region == kWindowStructureRgn) {
    r.top -= title;
  } else if (region == kWindowTitleBarRgn) {
    r.bottom = r.top;
    r.top -= title;
  } else if (region != kWindowContentRgn) {
    return paramErr;
  }
  *globalBounds = r;
  return noErr;
}

OSStatus SetWindowBounds(WindowRef window, WindowRegionCode region, const Rect* globalBounds) {
  std::lock_guard<std::recursive_mutex> g(gLock);
  if (!Known(window)) return errInvalidWindowRef;
  if (!globalBounds) return paramErr;
  Rect r = *globalBounds;
  // The reverse of GetWindowBounds: a document given a structure top of 78 gets its content at
  // 100. The title bar region cannot be set.
  if (region == kWindowStructureRgn) r.top += TitleBarHeight(window->windowClass);
  else if (region != kWindowContentRgn) return paramErr;
  window->bounds = r;
  return noErr;
}

void MoveWindow(WindowRef window, SInt16 h, SInt16 v, Boolean front) {
  std::lock_guard<std::recursive_mutex> g(gLock);
  if (!Known(window)) return;
  Rect& r = window->bounds;
  // The size must be taken before top and left are overwritten: a window from 100 to 400 moved to
  // v = 50 ends at 350. The new corner is that of the content, not of the title bar.
  r.bottom = SInt16(r.bottom - r.top + v);
  r.right = SInt16(r.right - r.left + h);
  r.top = v;
  r.left = h;
  if (front) SelectWindow(window);
}

OSStatus GetAvailableWindowPositioningBounds(GDHandle device, Rect* availableRect) {
  if (!device || !availableRect) return paramErr;
  std::lock_guard<std::recursive_mutex> g(gLock);
  *availableRect = gScreen;
  availableRect->top = SInt16(availableRect->top + kKoraMenuBarHeight);
  return noErr;
}

WindowPartCode FindWindow(Point where, WindowRef* outWindow) {
  std::lock_guard<std::recursive_mutex> g(gLock);
  if (outWindow) *outWindow = nullptr;
  // The menu bar is tested before any window, so a window reaching under it cannot be hit there.
  if (where.v < gScreen.top + kKoraMenuBarHeight) return inMenuBar;
  // The list is front first, so the first visible window containing the point wins.
  for (WindowRef w : gWindows) {
    if (!w->visible) continue;
    Rect title = w->bounds;
    title.bottom = title.top;
    // The strip sits directly on top of the content and has no height for classes without a title
    // bar.
    title.top = SInt16(title.top - TitleBarHeight(w->windowClass));
    bool inContentRect = Inside(w->bounds, where), inTitle = Inside(title, where);
    if (!inContentRect && !inTitle) continue;
    if (outWindow) *outWindow = w;
    if (inContentRect) return inContent;
    // The close box is the leftmost 20 pixels of the title bar; without the attribute that part
    // drags like the rest.
    return (w->attributes & kWindowCloseBoxAttribute) && where.h < title.left + 20 ? inGoAway : inDrag;
  }
  return inDesk;
}

// The rectangle is ignored: the window is marked as a whole.
void InvalWindowRect(WindowRef window, const Rect*) {
  std::lock_guard<std::recursive_mutex> g(gLock);
  if (Known(window)) window->needsUpdate = true;
}

void BeginUpdate(WindowRef window) {
  std::lock_guard<std::recursive_mutex> g(gLock);
  if (!Known(window)) return;
  // Cleared at the start, so an InvalWindowRect made while drawing asks for another update.
  window->needsUpdate = false;
  ++window->updates;
}

void EndUpdate(WindowRef) {}

void KoraSetScreenBounds(const Rect* screen) {
  std::lock_guard<std::recursive_mutex> g(gLock);
  if (screen) gScreen = *screen;
}

Boolean KoraWindowNeedsUpdate(WindowRef window) {
  std::lock_guard<std::recursive_mutex> g(gLock);
  return Known(window) && window->needsUpdate;
}

long KoraWindowUpdateCount(WindowRef window) {
  std::lock_guard<std::recursive_mutex> g(gLock);
  return Known(window) ? window->updates : 0;
}

UInt32 KoraWindowMessage(WindowRef window) {
  std::lock_guard<std::recursive_mutex> g(gLock);
  return Known(window) ? window->message : 0;
}

// Finds a window by the number it was given at creation, so a caller can hold a number instead of
// a pointer; once the window is disposed of, its number gives null.
WindowRef KoraWindowOfMessage(UInt32 message) {
  std::lock_guard<std::recursive_mutex> g(gLock);
  for (WindowRef w : gWindows)
    if (w->message == message) return w;
  return nullptr;
}

long KoraWindowCount(void) {
  std::lock_guard<std::recursive_mutex> g(gLock);
  return long(gWindows.size());
}

}  // extern "C"

extern "C" {

// Only recorded for GetWindowModality; FindWindow and SelectWindow do not consult it.
OSStatus SetWindowModality(WindowRef window, WindowModality modality, WindowRef parent) {
  std::lock_guard<std::recursive_mutex> g(gLock);
  if (!Known(window)) return errInvalidWindowRef;
  window->modality = modality;
  window->modalParent = parent;
  return noErr;
}

OSStatus GetWindowModality(WindowRef window, WindowModality* modality, WindowRef* parent) {
  std::lock_guard<std::recursive_mutex> g(gLock);
  if (!Known(window)) return errInvalidWindowRef;
  if (modality) *modality = window->modality;
  if (parent) *parent = window->modalParent;
  return noErr;
}

}  // extern "C"

extern "C" {

// Blocks until the button is released, without holding the lock meanwhile.
Boolean TrackGoAway(WindowRef window, Point) {
  while (StillDown()) {
  }
  Point up;
  GetMouse(&up);
  WindowRef hit = nullptr;
  // The release point decides: it must lie in a close box, and in this window's, not another's.
  return FindWindow(up, &hit) == inGoAway && hit == window;
}

namespace {
// Kept apart from each window's own visible field, which showing or hiding the floating windows
// does not change.
bool gFloatingShown = true;
long gFloatingShows = 0;
}  // namespace

OSStatus ShowFloatingWindows(void) {
  std::lock_guard<std::recursive_mutex> g(gLock);
  gFloatingShown = true;
  // Counts calls, including those made while the windows are already shown.
  ++gFloatingShows;
  return noErr;
}

OSStatus HideFloatingWindows(void) {
  std::lock_guard<std::recursive_mutex> g(gLock);
  gFloatingShown = false;
  return noErr;
}

Boolean AreFloatingWindowsVisible(void) {
  std::lock_guard<std::recursive_mutex> g(gLock);
  return gFloatingShown;
}

long KoraFloatingShowCount(void) {
  std::lock_guard<std::recursive_mutex> g(gLock);
  return gFloatingShows;
}

}  // extern "C"
