/*
 * Keeps menus as item lists in memory and answers pop-ups and command keys without showing
 * anything. A caller queues a choice by number or by text; the next PopUpMenuSelect takes it,
 * checks it against the menu and returns it packed with the menu ID. Command keys are found in a
 * separate table filled through KoraMenuAddKey, since building a menu adds nothing to it. The key
 * table, the queued choice and the pop-up results share one lock, while the menus themselves are
 * not locked.
 */
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>
#include "Menus.h"
#include "MacWindows.h"
#include "MacMemory.h"
#include "Resources.h"

#include <cctype>
#include <map>
#include <mutex>

namespace {

std::mutex gLock;
// Maps a folded key to the menu ID in the high word and the item in the low word, the form
// MenuEvent returns.
std::map<int, UInt32> gKeys;
SInt16 gHilited = 0;
UInt16 gNextChoice = 0;
std::string gNextText;
long gPopUps = 0;
SInt32 gLastPopUp = 0;

// The mask keeps the argument within 0 to 255, as tolower requires; a plain char above 127 may be
// negative.
int Fold(int c) { return std::tolower(c & 0xFF); }

}  // namespace

extern "C" {

UInt32 MenuEvent(const EventRecord* event) {
  if (!event || (event->what != keyDown && event->what != autoKey) || !(event->modifiers & cmdKey)) return 0;
  std::lock_guard<std::mutex> g(gLock);
  auto it = gKeys.find(Fold(int(event->message & 0xFF)));
  return it == gKeys.end() ? 0 : it->second;
}

void HiliteMenu(SInt16 menuID) {
  std::lock_guard<std::mutex> g(gLock);
  gHilited = menuID;
}

SInt16 GetMBarHeight(void) { return kKoraMenuBarHeight; }

void KoraMenuAddKey(char key, SInt16 menuID, SInt16 item) {
  std::lock_guard<std::mutex> g(gLock);
  // A key added twice keeps the later entry. The UInt16 casts stop a negative ID or item from
  // spreading its sign bits: menu 129, item 3 gives 0x00810003.
  gKeys[Fold(key)] = UInt32(UInt16(menuID)) << 16 | UInt16(item);
}

void KoraMenuReset(void) {
  std::lock_guard<std::mutex> g(gLock);
  gKeys.clear();
  gHilited = 0;
  gNextChoice = 0;
  gNextText.clear();
}

SInt16 KoraMenuHilited(void) {
  std::lock_guard<std::mutex> g(gLock);
  return gHilited;
}

}  // extern "C"

void KoraMenuChooseNext(UInt16 item) {
  std::lock_guard<std::mutex> g(gLock);
  gNextChoice = item;
  // Dropping queued text makes the latest call win, because PopUpMenuSelect prefers a text match
  // to a number.
  gNextText.clear();
}

struct SMenuItem {
  std::string text;
  bool enabled = true;
  URefCon refCon = 0;
};

struct OpaqueMenuRef {
  SInt16 id;
  std::vector<SMenuItem> items;
};

namespace {
// Items are numbered from 1, so 0 and numbers past the end give null. The pointer holds until the
// item vector next grows or shrinks.
SMenuItem* ItemOf(MenuRef menu, UInt16 item) {
  return menu && item >= 1 && item <= menu->items.size() ? &menu->items[item - 1] : nullptr;
}
std::string TextOf(ConstStr255Param text) { return std::string(reinterpret_cast<const char*>(text + 1), text[0]); }
}  // namespace

extern "C" {

MenuRef NewMenu(SInt16 menuID, ConstStr255Param) { return new OpaqueMenuRef{menuID, {}}; }
void DisposeMenu(MenuRef menu) { delete menu; }
SInt16 GetMenuID(MenuRef menu) { return menu ? menu->id : 0; }
void AppendMenuItemText(MenuRef menu, ConstStr255Param text) {
  if (menu && text) menu->items.push_back(SMenuItem{TextOf(text)});
}
UInt16 CountMenuItems(MenuRef menu) { return menu ? UInt16(menu->items.size()) : 0; }
void GetMenuItemText(MenuRef menu, UInt16 item, Str255 text) {
  if (!text) return;
  text[0] = 0;
  if (!menu || item < 1 || item > menu->items.size()) return;
  const std::string& s = menu->items[item - 1].text;
  text[0] = UInt8(std::min<size_t>(s.size(), 255));
  std::memcpy(text + 1, s.data(), text[0]);
}

MenuRef GetMenu(SInt16 resourceID) {
  Handle h = GetResource(FOUR_CHAR("MENU"), resourceID);
  if (!h || !*h) return nullptr;
  const UInt8* p = reinterpret_cast<const UInt8*>(*h);
  const size_t size = size_t(GetHandleSize(h));
  // The title's length byte is at offset 14, so 15 bytes must exist before it is read, and then
  // the title itself must fit.
  if (size < 15 || size_t(14) + 1 + p[14] > size) return nullptr;
  const UInt32 enable = UInt32(p[10]) << 24 | UInt32(p[11]) << 16 | UInt32(p[12]) << 8 | p[13];
  MenuRef menu = NewMenu(SInt16(p[0] << 8 | p[1]), p + 14);
  size_t at = 15 + p[14];
  // Bit 0 enables the whole menu, bit i item i; items past 31 stay enabled.
  while (at < size && p[at] != 0 && at + 1 + p[at] + 4 <= size) {
    SMenuItem item{std::string(reinterpret_cast<const char*>(p + at + 1), p[at])};
    const size_t n = menu->items.size() + 1;
    // With flags 0x00000005, item 2 is enabled and item 1 is not. Testing n > 31 first avoids
    // shifting a 32-bit value by 32 or more.
    item.enabled = (enable & 1) && (n > 31 || (enable >> n & 1));
    menu->items.push_back(item);
    at += 1 + p[at] + 4;
  }
  return menu;
}

void AppendMenu(MenuRef menu, ConstStr255Param data) {
  if (!menu || !data) return;
  const std::string all = TextOf(data);
  SMenuItem item;
  for (size_t i = 0; i <= all.size(); ++i) {
    // The added ';' past the end flushes the last item: "Open/O;(Close" gives an enabled "Open"
    // and a disabled "Close".
    const char c = i < all.size() ? all[i] : ';';
    if (c == ';' || c == '\r') {
      menu->items.push_back(item);
      item = SMenuItem{};
    } else if (c == '(') {
      item.enabled = false;
    } else if (c == '^' || c == '!' || c == '<' || c == '/') {
      // The character after one of these marks is its argument, so it is skipped and kept out of
      // the text.
      ++i;
    } else {
      item.text += c;
    }
  }
}

void SetMenuItemText(MenuRef menu, UInt16 item, ConstStr255Param text) {
  if (SMenuItem* m = ItemOf(menu, item); m && text) m->text = TextOf(text);
}

void DeleteMenuItem(MenuRef menu, UInt16 item) {
  if (ItemOf(menu, item)) menu->items.erase(menu->items.begin() + (item - 1));
}

OSErr SetMenuItemRefCon(MenuRef menu, UInt16 item, URefCon refCon) {
  SMenuItem* m = ItemOf(menu, item);
  if (!m) return menuItemNotFoundErr;
  m->refCon = refCon;
  return noErr;
}

OSErr GetMenuItemRefCon(MenuRef menu, UInt16 item, URefCon* refCon) {
  SMenuItem* m = ItemOf(menu, item);
  if (!m || !refCon) return menuItemNotFoundErr;
  *refCon = m->refCon;
  return noErr;
}

void EnableMenuItem(MenuRef menu, UInt16 item) {
  if (SMenuItem* m = ItemOf(menu, item)) m->enabled = true;
}

void DisableMenuItem(MenuRef menu, UInt16 item) {
  if (SMenuItem* m = ItemOf(menu, item)) m->enabled = false;
}

Boolean IsMenuItemEnabled(MenuRef menu, UInt16 item) {
  SMenuItem* m = ItemOf(menu, item);
  return m && m->enabled;
}

void KoraMenuChooseNextText(ConstStr255Param text) {
  std::lock_guard<std::mutex> g(gLock);
  gNextChoice = 0;
  gNextText = text ? TextOf(text) : std::string();
}

SInt32 PopUpMenuSelect(MenuRef menu, short, short, short) {
  UInt16 choice;
  std::string text;
  {
    std::lock_guard<std::mutex> g(gLock);
    choice = gNextChoice;
    // The swap also empties the queue, so a queued choice serves one pop-up.
    text.swap(gNextText);
    gNextChoice = 0;
  }
  // The first item with the text wins. Text that matches nothing leaves the choice at 0, because
  // KoraMenuChooseNextText cleared the number.
  for (size_t i = 0; menu && !text.empty() && i < menu->items.size(); ++i)
    if (menu->items[i].text == text) {
      choice = UInt16(i + 1);
      break;
    }
  SMenuItem* m = ItemOf(menu, choice);
  // A missing or disabled item gives 0; menu 128, item 2 gives 0x00800002.
  const SInt32 result = !m || !m->enabled ? 0 : SInt32(UInt32(UInt16(menu->id)) << 16 | choice);
  std::lock_guard<std::mutex> g(gLock);
  ++gPopUps;
  gLastPopUp = result;
  return result;
}

long KoraMenuPopUpCount(void) {
  std::lock_guard<std::mutex> g(gLock);
  return gPopUps;
}

SInt32 KoraMenuLastPopUp(void) {
  std::lock_guard<std::mutex> g(gLock);
  return gLastPopUp;
}

}  // extern "C"
