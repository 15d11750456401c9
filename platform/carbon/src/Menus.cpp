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
