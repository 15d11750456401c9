// QuickDraw stand-in, so far only what the driver saves and restores around its alerts: the
// current port, the current device and the cursor. Windows own a port each (MacWindows.h);
// the screen has one port and one device.
#pragma once
#include "MacTypes.h"

struct OpaqueGrafPtr;
typedef OpaqueGrafPtr* GrafPtr;
typedef GrafPtr CGrafPtr;
struct OpaqueGDHandle;
typedef OpaqueGDHandle* GDHandle;

struct Cursor {
  UInt16 data[16];
  UInt16 mask[16];
  Point hotSpot;
};

extern "C" {
KORA_EXPORT void GetPort(GrafPtr* port);
KORA_EXPORT void SetPort(GrafPtr port);
KORA_EXPORT GDHandle GetGDevice(void);
KORA_EXPORT void SetGDevice(GDHandle device);
KORA_EXPORT GDHandle GetMainDevice(void);
KORA_EXPORT void InitCursor(void);
KORA_EXPORT void SetCursor(const Cursor* cursor);
KORA_EXPORT const Cursor* GetQDGlobalsArrow(Cursor* arrow);

// Test hooks: the screen's port, a second device to make current, and whether the arrow shows.
KORA_EXPORT GrafPtr KoraScreenPort(void);
KORA_EXPORT GDHandle KoraOtherDevice(void);
KORA_EXPORT Boolean KoraCursorIsArrow(void);
}
