// Event Manager stand-in: the tick clock (60 ticks a second), the classic event record and
// the classic queue of posted events that WaitNextEvent takes from, the mouse position and the
// modifier keys (which tests and the host program set, and mouse-moved events carry).
#pragma once
#include "MacTypes.h"

typedef UInt16 EventKind;
typedef UInt16 EventModifiers;
struct EventRecord {
  EventKind what;
  UInt32 message;
  UInt32 when;
  Point where;
  EventModifiers modifiers;
};

constexpr EventKind nullEvent = 0;
constexpr EventKind mouseDown = 1;
constexpr EventKind mouseUp = 2;
constexpr EventKind keyDown = 3;
constexpr EventKind keyUp = 4;
constexpr EventKind autoKey = 5;
constexpr EventKind updateEvt = 6;
constexpr EventKind diskEvt = 7;
constexpr EventKind activateEvt = 8;
constexpr EventKind osEvt = 15;
constexpr EventKind kHighLevelEvent = 23;
constexpr EventKind app2Evt = 13;

typedef UInt16 EventMask;
constexpr EventMask everyEvent = 0xFFFF;
constexpr EventMask mDownMask = 1u << mouseDown;
constexpr EventMask highLevelEventMask = 0x0400;

constexpr EventModifiers cmdKey = 0x0100;
constexpr EventModifiers shiftKey = 0x0200;
constexpr EventModifiers optionKey = 0x0800;
constexpr EventModifiers controlKey = 0x1000;
constexpr EventModifiers btnState = 0x0080;  // set while the button is up
typedef UInt32 KeyMap[4];  // 128 keys, one bit each

struct OpaqueRgnHandle;

extern "C" {
// The one tick clock of the process: the framework, the device plug-in and the simulator read it.
KORA_EXPORT UInt32 TickCount(void);
// Waits the ticks (with the virtual clock: moves it on); the tick count at the end in final.
KORA_EXPORT void Delay(UInt32 ticks, UInt32* finalTicks);
KORA_EXPORT OSErr PostEvent(EventKind eventNum, UInt32 eventMsg);
// Takes the first posted event the mask admits; without one, a null event with the mouse and
// the modifiers, and false.
KORA_EXPORT Boolean WaitNextEvent(EventMask mask, EventRecord* event, UInt32 sleep, OpaqueRgnHandle* mouseRgn);
KORA_EXPORT Boolean EventAvail(EventMask mask, EventRecord* event);
KORA_EXPORT void FlushEvents(EventMask whichMask, EventMask stopMask);
KORA_EXPORT void GetMouse(Point* mouseLoc);  // the screen has no offset: global
KORA_EXPORT void GetGlobalMouse(Point* globalMouse);
KORA_EXPORT UInt32 GetCurrentKeyModifiers(void);
// The keyboard map now: bit k of byte k / 8 for key code k. Of the keys only the modifier keys
// are modelled, from the modifiers set (command 0x37, shift 0x38, option 0x3A, control 0x3B).
KORA_EXPORT void GetKeys(KeyMap theKeys);
KORA_EXPORT Boolean Button(void);
// The most ticks between two clicks of a double click.
KORA_EXPORT UInt32 GetDblTime(void);
// While a tracking loop polls: each call takes the next step of the mouse path (moving the
// mouse and setting the button) and answers whether the button is down; with no path left,
// the button as it is.
KORA_EXPORT Boolean StillDown(void);
KORA_EXPORT Boolean WaitMouseUp(void);

// Test hooks: post a whole record, set the mouse, the button and the modifiers, count the
// posted events waiting.
KORA_EXPORT OSErr KoraPostEventRecord(const EventRecord* event);
KORA_EXPORT void KoraSetMouse(Point where, Boolean buttonDown);
KORA_EXPORT void KoraSetModifiers(UInt32 modifiers);
KORA_EXPORT long KoraPostedEventCount(void);
// A path the mouse follows, one step per StillDown poll: global points and the button's state
// at each; a new path replaces what is left of the old one.
KORA_EXPORT void KoraSetMousePath(const Point* points, const Boolean* buttonDown, long count);
KORA_EXPORT long KoraMousePathLeft(void);
}
