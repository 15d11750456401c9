// Window Manager stand-in: headless windows in one front-to-back list, each with a class,
// kind, title, reference constant, bounds, its own port and its properties. Nothing is drawn.
//
// Layering: every window belongs to a window group, by default the system group of its class.
// A group takes its level from the root of its parent chain (system groups: alert above modal
// above movable modal above floating above utility above document), and the list is kept
// ordered by level, then by the groups' order within a level (SendWindowGroupBehind), then
// front to back as the windows were brought forward. The screen is one main device with a
// menu bar at the top; a window's title bar lies above its content bounds.
#pragma once
#include "Quickdraw.h"

struct OpaqueWindowPtr;
typedef OpaqueWindowPtr* WindowRef;
typedef WindowRef WindowPtr;
typedef UInt32 WindowClass;
typedef UInt32 WindowAttributes;
typedef OSType PropertyCreator;
typedef OSType PropertyTag;
struct OpaqueWindowGroupRef;
typedef OpaqueWindowGroupRef* WindowGroupRef;
typedef UInt32 WindowGroupAttributes;
typedef UInt16 WindowRegionCode;
typedef SInt16 WindowPartCode;

constexpr WindowClass kAlertWindowClass = 1;
constexpr WindowClass kMovableAlertWindowClass = 2;
constexpr WindowClass kModalWindowClass = 3;
constexpr WindowClass kMovableModalWindowClass = 4;
constexpr WindowClass kFloatingWindowClass = 5;
constexpr WindowClass kDocumentWindowClass = 6;
constexpr WindowClass kUtilityWindowClass = 8;
constexpr WindowClass kPlainWindowClass = 13;

constexpr WindowAttributes kWindowNoAttributes = 0;
constexpr WindowAttributes kWindowCloseBoxAttribute = 1u << 0;
constexpr WindowAttributes kWindowStandardHandlerAttribute = 1u << 25;

constexpr WindowAttributes kWindowCollapseBoxAttribute = 1u << 3;

constexpr WindowGroupAttributes kWindowGroupAttrSelectAsLayer = 1u << 0;
constexpr WindowGroupAttributes kWindowGroupAttrMoveTogether = 1u << 1;
constexpr WindowGroupAttributes kWindowGroupAttrLayerTogether = 1u << 2;
constexpr WindowGroupAttributes kWindowGroupAttrSharedActivation = 1u << 3;
constexpr WindowGroupAttributes kWindowGroupAttrHideOnCollapse = 1u << 4;

constexpr WindowRegionCode kWindowTitleBarRgn = 0;
constexpr WindowRegionCode kWindowStructureRgn = 32;
constexpr WindowRegionCode kWindowContentRgn = 33;

// Parts of the screen that FindWindow reports.
constexpr WindowPartCode inDesk = 0;
constexpr WindowPartCode inNoWindow = 0;
constexpr WindowPartCode inMenuBar = 1;
constexpr WindowPartCode inContent = 3;
constexpr WindowPartCode inDrag = 4;
constexpr WindowPartCode inGrow = 5;
constexpr WindowPartCode inGoAway = 6;
constexpr WindowPartCode inZoomIn = 7;
constexpr WindowPartCode inZoomOut = 8;
constexpr WindowPartCode inProxyIcon = 11;
constexpr WindowPartCode inToolbarButton = 12;

typedef UInt32 WindowModality;
constexpr WindowModality kWindowModalityNone = 0;
constexpr WindowModality kWindowModalitySystemModal = 1;
constexpr WindowModality kWindowModalityAppModal = 2;
constexpr WindowModality kWindowModalityWindowModal = 3;

constexpr SInt16 kKoraMenuBarHeight = 22;

constexpr OSStatus errInvalidWindowRef = -5600;
constexpr OSStatus errWindowPropertyNotFound = -5604;

extern "C" {
KORA_EXPORT OSStatus CreateNewWindow(WindowClass windowClass, WindowAttributes attributes, const Rect* bounds,
                                     WindowRef* outWindow);
KORA_EXPORT void DisposeWindow(WindowRef window);
KORA_EXPORT Boolean IsValidWindowPtr(WindowRef window);
KORA_EXPORT void ShowWindow(WindowRef window);
KORA_EXPORT void HideWindow(WindowRef window);
KORA_EXPORT Boolean IsWindowVisible(WindowRef window);
KORA_EXPORT void SelectWindow(WindowRef window);  // to the front, highlighted
KORA_EXPORT void BringToFront(WindowRef window);
KORA_EXPORT void HiliteWindow(WindowRef window, Boolean hilite);
KORA_EXPORT Boolean IsWindowHilited(WindowRef window);
KORA_EXPORT WindowRef FrontWindow(void);  // the frontmost visible window
KORA_EXPORT WindowRef GetWindowList(void);
KORA_EXPORT WindowRef GetNextWindow(WindowRef window);
KORA_EXPORT OSStatus GetWindowClass(WindowRef window, WindowClass* outClass);
KORA_EXPORT void SetWindowKind(WindowRef window, SInt16 kind);
KORA_EXPORT SInt16 GetWindowKind(WindowRef window);
KORA_EXPORT void SetWRefCon(WindowRef window, long refCon);
KORA_EXPORT long GetWRefCon(WindowRef window);
KORA_EXPORT void SetWTitle(WindowRef window, ConstStr255Param title);
KORA_EXPORT void GetWTitle(WindowRef window, Str255 title);
KORA_EXPORT CGrafPtr GetWindowPort(WindowRef window);
KORA_EXPORT WindowRef GetWindowFromPort(CGrafPtr port);
KORA_EXPORT OSStatus GetWindowProperty(WindowRef window, PropertyCreator creator, PropertyTag tag,
                                       ByteCount bufferSize, ByteCount* actualSize, void* buffer);
KORA_EXPORT OSStatus SetWindowProperty(WindowRef window, PropertyCreator creator, PropertyTag tag,
                                       ByteCount size, const void* buffer);
KORA_EXPORT OSStatus RemoveWindowProperty(WindowRef window, PropertyCreator creator, PropertyTag tag);

// Activation: a window shows as the active one of its process; independent of the order.
KORA_EXPORT OSStatus ActivateWindow(WindowRef window, Boolean activate);
KORA_EXPORT Boolean IsWindowActive(WindowRef window);
// The frontmost window of a class (visible ones only when asked).
KORA_EXPORT WindowRef GetFrontWindowOfClass(WindowClass windowClass, Boolean mustBeVisible);

// Window groups. A new group has no parent (its own level: document) until one is set.
KORA_EXPORT OSStatus CreateWindowGroup(WindowGroupAttributes attributes, WindowGroupRef* outGroup);
KORA_EXPORT WindowGroupRef GetWindowGroupOfClass(WindowClass windowClass);
KORA_EXPORT OSStatus GetWindowGroupAttributes(WindowGroupRef group, WindowGroupAttributes* outAttributes);
KORA_EXPORT OSStatus SetWindowGroupParent(WindowGroupRef group, WindowGroupRef parent);
KORA_EXPORT WindowGroupRef GetWindowGroupParent(WindowGroupRef group);
KORA_EXPORT OSStatus SendWindowGroupBehind(WindowGroupRef group, WindowGroupRef behindGroup);
KORA_EXPORT OSStatus SetWindowGroup(WindowRef window, WindowGroupRef group);
KORA_EXPORT WindowGroupRef GetWindowGroup(WindowRef window);
KORA_EXPORT OSStatus RetainWindowGroup(WindowGroupRef group);
// The last release of a created group moves its windows back to their classes' groups.
KORA_EXPORT OSStatus ReleaseWindowGroup(WindowGroupRef group);
KORA_EXPORT OSStatus ChangeWindowAttributes(WindowRef window, WindowAttributes setThese, WindowAttributes clearThese);
KORA_EXPORT OSStatus GetWindowAttributes(WindowRef window, WindowAttributes* outAttributes);

KORA_EXPORT OSStatus SetWindowModality(WindowRef window, WindowModality modality, WindowRef parent);
KORA_EXPORT OSStatus GetWindowModality(WindowRef window, WindowModality* modality, WindowRef* parent);

// Bounds in global coordinates: the content; the structure adds the title bar above it.
KORA_EXPORT OSStatus GetWindowBounds(WindowRef window, WindowRegionCode region, Rect* globalBounds);
KORA_EXPORT OSStatus SetWindowBounds(WindowRef window, WindowRegionCode region, const Rect* globalBounds);
// Moves the content's top left corner to (h, v).
KORA_EXPORT void MoveWindow(WindowRef window, SInt16 h, SInt16 v, Boolean front);
// The main screen below the menu bar.
KORA_EXPORT OSStatus GetAvailableWindowPositioningBounds(GDHandle device, Rect* availableRect);
// The visible window and its part under a global point; inMenuBar or inDesk with no window.
KORA_EXPORT WindowPartCode FindWindow(Point where, WindowRef* outWindow);
// Follows the mouse from a press in the close box until the button goes up; true when it went
// up in the window's close box again.
KORA_EXPORT Boolean TrackGoAway(WindowRef window, Point where);
// The host's floating windows (palettes) as one: shown, hidden, and whether they show; they
// show until hidden. KoraFloatingShowCount counts the calls that showed them.
KORA_EXPORT OSStatus ShowFloatingWindows(void);
KORA_EXPORT OSStatus HideFloatingWindows(void);
KORA_EXPORT Boolean AreFloatingWindowsVisible(void);
KORA_EXPORT long KoraFloatingShowCount(void);

// Updates: a window with an invalid area waits for an update; BeginUpdate and EndUpdate
// validate it.
KORA_EXPORT void InvalWindowRect(WindowRef window, const Rect* bounds);
KORA_EXPORT void BeginUpdate(WindowRef window);
KORA_EXPORT void EndUpdate(WindowRef window);

// Test hooks: windows that exist, the screen's size (the menu bar stays at its top), whether
// a window waits for an update, and the updates a window went through.
KORA_EXPORT long KoraWindowCount(void);
KORA_EXPORT void KoraSetScreenBounds(const Rect* screen);
KORA_EXPORT Boolean KoraWindowNeedsUpdate(WindowRef window);
KORA_EXPORT long KoraWindowUpdateCount(WindowRef window);
// The message word of a window's update and activate events (a window reference does not fit
// the record's 32 bits here), and the window of such a word (null when none has it).
KORA_EXPORT UInt32 KoraWindowMessage(WindowRef window);
KORA_EXPORT WindowRef KoraWindowOfMessage(UInt32 message);
// The tags of a window's properties of one creator, in tag order, up to max; the count of all.
KORA_EXPORT long KoraWindowPropertyTags(WindowRef window, PropertyCreator creator, PropertyTag* tags, long max);
}
