// Menu Manager stand-in: the host's menu bar is a table of command-key equivalents that
// tests and the host program fill; MenuEvent finds the menu command of a key event.
#pragma once
#include "Events.h"

extern "C" {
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
