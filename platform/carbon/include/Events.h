// Event Manager stand-in: the tick clock (60 ticks a second) and the classic event record.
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

extern "C" {
// The one tick clock of the process: the framework, the device plug-in and the simulator read it.
KORA_EXPORT UInt32 TickCount(void);
KORA_EXPORT OSErr PostEvent(EventKind eventNum, UInt32 eventMsg);
}
