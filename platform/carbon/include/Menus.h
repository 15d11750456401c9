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
// A menu from its 'MENU' resource (id, sizes, definition, enable flags, title, then items of
// text, icon, key, mark and style up to a zero byte); null when there is none.
KORA_EXPORT MenuRef GetMenu(SInt16 resourceID);
// Items separated by ';' or return; '(' disables an item, '^', '!', '<' and '/' each take
// the following character, none of which shows.
KORA_EXPORT void AppendMenu(MenuRef menu, ConstStr255Param data);
KORA_EXPORT void SetMenuItemText(MenuRef menu, UInt16 item, ConstStr255Param text);
KORA_EXPORT void DeleteMenuItem(MenuRef menu, UInt16 item);
KORA_EXPORT OSErr SetMenuItemRefCon(MenuRef menu, UInt16 item, URefCon refCon);
KORA_EXPORT OSErr GetMenuItemRefCon(MenuRef menu, UInt16 item, URefCon* refCon);
KORA_EXPORT void EnableMenuItem(MenuRef menu, UInt16 item);
KORA_EXPORT void DisableMenuItem(MenuRef menu, UInt16 item);
KORA_EXPORT Boolean IsMenuItemEnabled(MenuRef menu, UInt16 item);
// A popup's tracking: (menu id << 16) | the item chosen, the item that was set for the next
// menu (0, nothing chosen, when none was set).
KORA_EXPORT SInt32 PopUpMenuSelect(MenuRef menu, short top, short left, short popUpItem);

// (menu id << 16) | item of the command key in the event, 0 when none (or not a key event
// with the command key down).
KORA_EXPORT UInt32 MenuEvent(const EventRecord* event);
KORA_EXPORT void HiliteMenu(SInt16 menuID);
// The menu bar's height at the top of the main screen.
KORA_EXPORT SInt16 GetMBarHeight(void);

// Test hooks: a command-key equivalent of the host's menus (case is ignored), the table
// emptied, the highlighted menu.
KORA_EXPORT void KoraMenuAddKey(char key, SInt16 menuID, SInt16 item);
KORA_EXPORT void KoraMenuReset(void);
KORA_EXPORT SInt16 KoraMenuHilited(void);
constexpr OSErr menuItemNotFoundErr = -5620;

// The item the next popup tracking takes (0 none); it is used once.
KORA_EXPORT void KoraMenuChooseNext(UInt16 item);
// The same by the item's text (the first item with it; nothing when none has it).
KORA_EXPORT void KoraMenuChooseNextText(ConstStr255Param text);
// The popup trackings so far, and what the last one answered (0 when nothing was chosen).
KORA_EXPORT long KoraMenuPopUpCount(void);
KORA_EXPORT SInt32 KoraMenuLastPopUp(void);
}
