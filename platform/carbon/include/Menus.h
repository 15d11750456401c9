// Menu Manager stand-in: the host's menu bar is a table of command-key equivalents that
// tests and the host program fill; MenuEvent finds the menu command of a key event.
#pragma once
#include "Events.h"

struct OpaqueMenuRef;
typedef OpaqueMenuRef* MenuRef;
typedef MenuRef MenuHandle;

extern "C" {
// Menus as objects with an id and items; a popup control shows one.
KORA_EXPORT MenuRef NewMenu(SInt16 menuID, ConstStr255Param title);
KORA_EXPORT void DisposeMenu(MenuRef menu);
KORA_EXPORT SInt16 GetMenuID(MenuRef menu);
KORA_EXPORT void AppendMenuItemText(MenuRef menu, ConstStr255Param text);
KORA_EXPORT UInt16 CountMenuItems(MenuRef menu);
KORA_EXPORT void GetMenuItemText(MenuRef menu, UInt16 item, Str255 text);

// (menu id << 16) | item of the command key in the event, 0 when none (or not a key event
// with the command key down).
KORA_EXPORT UInt32 MenuEvent(const EventRecord* event);
KORA_EXPORT void HiliteMenu(SInt16 menuID);

// Test hooks: a command-key equivalent of the host's menus (case is ignored), the table
// emptied, the highlighted menu.
KORA_EXPORT void KoraMenuAddKey(char key, SInt16 menuID, SInt16 item);
KORA_EXPORT void KoraMenuReset(void);
KORA_EXPORT SInt16 KoraMenuHilited(void);
}
