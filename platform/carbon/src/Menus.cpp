#include <algorithm>
#include <cstring>
#include <string>
#include <vector>
#include "Menus.h"

#include <cctype>
#include <map>
#include <mutex>

namespace {

std::mutex gLock;
std::map<int, UInt32> gKeys;
SInt16 gHilited = 0;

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

void KoraMenuAddKey(char key, SInt16 menuID, SInt16 item) {
  std::lock_guard<std::mutex> g(gLock);
  gKeys[Fold(key)] = UInt32(UInt16(menuID)) << 16 | UInt16(item);
}

void KoraMenuReset(void) {
  std::lock_guard<std::mutex> g(gLock);
  gKeys.clear();
  gHilited = 0;
}

SInt16 KoraMenuHilited(void) {
  std::lock_guard<std::mutex> g(gLock);
  return gHilited;
}

}  // extern "C"

struct OpaqueMenuRef {
  SInt16 id;
  std::vector<std::string> items;
};

extern "C" {

MenuRef NewMenu(SInt16 menuID, ConstStr255Param) { return new OpaqueMenuRef{menuID, {}}; }
void DisposeMenu(MenuRef menu) { delete menu; }
SInt16 GetMenuID(MenuRef menu) { return menu ? menu->id : 0; }
void AppendMenuItemText(MenuRef menu, ConstStr255Param text) {
  if (menu && text) menu->items.emplace_back(reinterpret_cast<const char*>(text + 1), text[0]);
}
UInt16 CountMenuItems(MenuRef menu) { return menu ? UInt16(menu->items.size()) : 0; }
void GetMenuItemText(MenuRef menu, UInt16 item, Str255 text) {
  if (!text) return;
  text[0] = 0;
  if (!menu || item < 1 || item > menu->items.size()) return;
  const std::string& s = menu->items[item - 1];
  text[0] = UInt8(std::min<size_t>(s.size(), 255));
  std::memcpy(text + 1, s.data(), text[0]);
}

}  // extern "C"
