// Control Manager stand-in: system controls as headless objects of a window, each with a kind,
// an event target, a value and (popups) a menu. Drawing a control sends it 'cntl' 4 first and
// tracking sends 'cntl' 51; when no handler takes the event the system does its own part,
// which here draws a plain grey frame and counts (KoraControlSystemDraws,
// KoraControlSystemTracks).
#pragma once
#include "CarbonEvents.h"
#include "Icons.h"
#include "Menus.h"

struct OpaqueControlRef;
typedef OpaqueControlRef* ControlRef;
typedef ControlRef ControlHandle;
typedef SInt16 ControlPartCode;

struct ControlKind {
  OSType signature;
  OSType kind;
};

constexpr OSType kControlKindSignatureApple = FOUR_CHAR("appl");
constexpr OSType kControlKindPushButton = FOUR_CHAR("push");
constexpr OSType kControlKindCheckBox = FOUR_CHAR("cbox");
constexpr OSType kControlKindPopupButton = FOUR_CHAR("popb");
constexpr OSType kControlKindTabs = FOUR_CHAR("tabs");
constexpr OSType kControlKindIcon = FOUR_CHAR("icon");
constexpr OSType kControlKindEditText = FOUR_CHAR("etxt");

// Control definitions by number: 325 an icon reference that does not track.
constexpr SInt16 kControlIconRefProc = 325;

// The content of a button or icon control: an icon reference (content type 132).
typedef SInt16 ControlContentType;
constexpr ControlContentType kControlContentIconRef = 132;
constexpr OSType kControlContentTag = FOUR_CHAR("cont");
struct ControlButtonContentInfo {
  ControlContentType contentType;
  union {
    IconRef iconRef;
    SInt16 resID;  // the content's resource, for the resource kinds
  } u;
};

constexpr OSStatus errUnknownControl = -30584;
constexpr OSStatus errInvalidPartCode = -30587;

// Meta parts of GetControlRegion.
constexpr ControlPartCode kControlStructureMetaPart = -1;
constexpr ControlPartCode kControlContentMetaPart = -2;

constexpr OSErr errDataNotSupported = -30583;

// Edit-text controls: their text (the bytes, no length) and selection.
constexpr ControlPartCode kControlEditTextPart = 5;
constexpr OSType kControlEditTextTextTag = FOUR_CHAR("text");
constexpr OSType kControlEditTextSelectionTag = FOUR_CHAR("sele");
struct ControlEditTextSelectionRec {
  SInt16 selStart;
  SInt16 selEnd;
};
typedef SInt16 ControlFocusPart;
constexpr ControlFocusPart kControlFocusNoPart = 0;
constexpr ControlFocusPart kControlFocusNextPart = -1;

extern "C" {
// A control of the kind in the window (there is no creation call per kind here).
KORA_EXPORT ControlRef KoraNewControl(WindowRef owner, OSType kind, const Rect* bounds);
// A control by its definition number; null for a definition there is none of.
KORA_EXPORT ControlRef NewControl(WindowRef owner, const Rect* bounds, ConstStr255Param title, Boolean visible,
                                  SInt16 value, SInt16 minimum, SInt16 maximum, SInt16 procID, SInt32 refCon);
// Tagged data of a part (0 the whole control): the content tag, and the text and selection
// tags of an edit-text control.
KORA_EXPORT OSErr SetControlData(ControlRef control, ControlPartCode part, OSType tagName, Size size,
                                 const void* data);
KORA_EXPORT OSErr GetControlData(ControlRef control, ControlPartCode part, OSType tagName, Size bufferSize,
                                 void* buffer, Size* actualSize);
KORA_EXPORT void DisposeControl(ControlRef control);
// The control of the window that takes the keys; null when none (or its window is gone).
KORA_EXPORT OSErr GetKeyboardFocus(WindowRef window, ControlRef* outControl);
KORA_EXPORT OSErr SetKeyboardFocus(WindowRef window, ControlRef control, ControlFocusPart part);
KORA_EXPORT Boolean IsValidControlHandle(ControlRef control);
KORA_EXPORT WindowRef GetControlOwner(ControlRef control);
KORA_EXPORT EventTargetRef GetControlEventTarget(ControlRef control);
KORA_EXPORT OSStatus GetControlKind(ControlRef control, ControlKind* outKind);
KORA_EXPORT Rect* GetControlBounds(ControlRef control, Rect* bounds);
KORA_EXPORT void SetControlBounds(ControlRef control, const Rect* bounds);
// The region of a part: the structure and the content of a control are its bounds here.
KORA_EXPORT OSStatus GetControlRegion(ControlRef control, ControlPartCode part, RgnHandle outRegion);
KORA_EXPORT SInt32 GetControl32BitValue(ControlRef control);
KORA_EXPORT void SetControl32BitValue(ControlRef control, SInt32 value);
KORA_EXPORT MenuRef GetControlPopupMenuHandle(ControlRef control);
KORA_EXPORT void SetControlPopupMenuHandle(ControlRef control, MenuRef menu);
// Sends 'cntl' 4; unhandled, the system draws the control.
KORA_EXPORT void Draw1Control(ControlRef control);
// Sends 'cntl' 51; unhandled, the system tracks the control (the part clicked is answered).
KORA_EXPORT ControlPartCode HandleControlClick(ControlRef control, Point where, EventModifiers modifiers,
                                              void* actionProc);

// Test hooks: how often the system itself drew or tracked the control, and the popup menu it
// held when it last drew.
KORA_EXPORT long KoraControlSystemDraws(ControlRef control);
KORA_EXPORT long KoraControlSystemTracks(ControlRef control);
KORA_EXPORT MenuRef KoraControlMenuAtLastDraw(ControlRef control);
}
