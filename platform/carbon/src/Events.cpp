/*
 * Simulates the event queue, mouse and modifier keys from state that the Kora calls set. Posted
 * events wait in order until WaitNextEvent or FlushEvents removes them, while StillDown replays a
 * scripted mouse path one step per call. One non-recursive lock guards all of this, so code that
 * holds it must not call another function here that takes it.
 */
#include <chrono>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

#include "Events.h"
#include "KoraClock.h"

namespace {

std::mutex gLock;
std::deque<EventRecord> gPosted;
Point gMouse = {0, 0};
bool gButtonDown = false;
std::deque<std::pair<Point, bool>> gPath;
UInt32 gModifiers = 0;

// Bit n of the mask admits kind n: mask 0x0A admits kinds 1 and 3. Kinds of 16 and above match no
// mask, which also keeps the shift in range.
bool Admits(EventMask mask, EventKind what) { return what < 16 && (mask & (1u << what)); }

// Reads the shared state without locking, so the caller must hold gLock.
EventRecord NullEvent() {
  EventRecord e{};
  e.what = nullEvent;
  e.when = TickCount();
  e.where = gMouse;
  // btnState is set while the button is up, the reverse of gButtonDown.
  e.modifiers = EventModifiers(gModifiers | (gButtonDown ? 0 : btnState));
  return e;
}

}  // namespace

extern "C" {

void Delay(UInt32 ticks, UInt32* finalTicks) {
  // A tick is a sixtieth of a second: 30 ticks sleep 500000 microseconds. The product is 64-bit
  // because 32 bits would overflow above 4294 ticks.
  if (KoraClockIsVirtual())
    KoraClockAdvanceTicks(ticks);
  else
    std::this_thread::sleep_for(std::chrono::microseconds(UInt64(ticks) * 1000000 / 60));
  if (finalTicks) *finalTicks = TickCount();
}

OSErr PostEvent(EventKind eventNum, UInt32 eventMsg) {
  std::lock_guard<std::mutex> g(gLock);
  EventRecord e = NullEvent();
  e.what = eventNum;
  e.message = eventMsg;
  gPosted.push_back(e);
  return noErr;
}

// Returns at once and ignores the sleep time. Events the mask rejects keep their place in the
// queue.
Boolean WaitNextEvent(EventMask mask, EventRecord* event, UInt32, OpaqueRgnHandle*) {
  std::lock_guard<std::mutex> g(gLock);
  for (auto it = gPosted.begin(); it != gPosted.end(); ++it) {
    if (!Admits(mask, it->what)) continue;
    if (event) *event = *it;
    gPosted.erase(it);
    return true;
  }
  if (event) *event = NullEvent();
  return false;
}

Boolean EventAvail(EventMask mask, EventRecord* event) {
  std::lock_guard<std::mutex> g(gLock);
  for (const EventRecord& e : gPosted) {
    if (!Admits(mask, e.what)) continue;
    if (event) *event = e;
    return true;
  }
  if (event) *event = NullEvent();
  return false;
}

void FlushEvents(EventMask whichMask, EventMask stopMask) {
  std::lock_guard<std::mutex> g(gLock);
  for (auto it = gPosted.begin(); it != gPosted.end();) {
    // The stop test comes first, so an event that matches both masks stays queued along with
    // everything after it.
    if (Admits(stopMask, it->what)) break;
    if (Admits(whichMask, it->what))
      it = gPosted.erase(it);
    else
      ++it;
  }
}

void GetMouse(Point* mouseLoc) { GetGlobalMouse(mouseLoc); }

void GetGlobalMouse(Point* globalMouse) {
  std::lock_guard<std::mutex> g(gLock);
  if (globalMouse) *globalMouse = gMouse;
}

UInt32 GetCurrentKeyModifiers(void) {
  std::lock_guard<std::mutex> g(gLock);
  return gModifiers;
}

void GetKeys(KeyMap theKeys) {
  UInt8 bytes[16] = {};
  const UInt32 modifiers = GetCurrentKeyModifiers();
  const struct {
    UInt32 modifier;
    UInt8 code;
  } keys[] = {{cmdKey, 0x37}, {shiftKey, 0x38}, {optionKey, 0x3A}, {controlKey, 0x3B}};
  // Each key code picks one bit: 0x37 is 55, so byte 6, bit 7.
  for (const auto& k : keys)
    if (modifiers & k.modifier) bytes[k.code >> 3] |= UInt8(1u << (k.code & 7));
  std::memcpy(theKeys, bytes, sizeof bytes);
}

UInt32 GetDblTime(void) { return 30; }

Boolean Button(void) {
  std::lock_guard<std::mutex> g(gLock);
  return gButtonDown;
}

OSErr KoraPostEventRecord(const EventRecord* event) {
  if (!event) return paramErr;
  std::lock_guard<std::mutex> g(gLock);
  gPosted.push_back(*event);
  return noErr;
}

void KoraSetMouse(Point where, Boolean buttonDown) {
  std::lock_guard<std::mutex> g(gLock);
  gMouse = where;
  gButtonDown = buttonDown != 0;
}

// Once the path is used up the last state holds, so a path that ends with the button down keeps a
// StillDown loop running.
Boolean StillDown(void) {
  std::lock_guard<std::mutex> g(gLock);
  if (!gPath.empty()) {
    gMouse = gPath.front().first;
    gButtonDown = gPath.front().second;
    gPath.pop_front();
  }
  return gButtonDown;
}

Boolean WaitMouseUp(void) { return StillDown(); }

void KoraSetMousePath(const Point* points, const Boolean* buttonDown, long count) {
  std::lock_guard<std::mutex> g(gLock);
  gPath.clear();
  // A null array or a count of 0 leaves the path empty, which cancels the previous one.
  for (long i = 0; points && buttonDown && i < count; ++i) gPath.emplace_back(points[i], buttonDown[i] != 0);
}

long KoraMousePathLeft(void) {
  std::lock_guard<std::mutex> g(gLock);
  return long(gPath.size());
}

void KoraSetModifiers(UInt32 modifiers) {
  std::lock_guard<std::mutex> g(gLock);
  gModifiers = modifiers;
}

long KoraPostedEventCount(void) {
  std::lock_guard<std::mutex> g(gLock);
  return long(gPosted.size());
}

}  // extern "C"
