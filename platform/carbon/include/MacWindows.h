// Window Manager stand-in: headless windows in one front-to-back list, each with a class,
// kind, title, reference constant, its own port and its properties. Nothing is drawn.
#pragma once
#include "Quickdraw.h"

struct OpaqueWindowPtr;
typedef OpaqueWindowPtr* WindowRef;
typedef WindowRef WindowPtr;
typedef UInt32 WindowClass;
typedef UInt32 WindowAttributes;
typedef OSType PropertyCreator;
typedef OSType PropertyTag;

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

// Test hook: windows that exist.
KORA_EXPORT long KoraWindowCount(void);
}
