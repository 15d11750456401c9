/*
 * Supplies the time that the rest of the library reads, from the steady clock or from a virtual
 * counter that moves only when told to. Time Manager tasks are measured on that clock and run when
 * KoraRunTimeTasks is called, not by an interrupt or a thread: a task is installed, then primed,
 * and each priming gives one run. A small table of Gestalt answers, which can be changed at run
 * time, is kept here as well.
 */
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "DriverServices.h"
#include "Events.h"
#include "Gestalt.h"
#include "KoraClock.h"
#include "Timer.h"

namespace {

std::atomic<bool> gVirtual{false};
std::atomic<UInt64> gMicros{0};
// Microseconds added by each TickCount in virtual time; 0 leaves the clock still. Only TickCount
// applies it, not KoraClockMicros.
std::atomic<UInt64> gAutoStep{0};
const auto gStart = std::chrono::steady_clock::now();

UInt64 RealMicros() {
  return UInt64(
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - gStart)
          .count());
}

UInt64 NowMicros() { return gVirtual ? gMicros.load() : RealMicros(); }

}  // namespace

extern "C" {

UInt32 TickCount(void) {
  if (gVirtual) {
    UInt64 step = gAutoStep.load();
    // fetch_add returns the value before the addition, so the step is added again to give the new
    // time. With a step set, code that spins on TickCount sees virtual time pass and can finish.
    UInt64 now = step ? gMicros.fetch_add(step) + step : gMicros.load();
    return UInt32(now * 60 / 1000000);
  }
  return UInt32(RealMicros() * 60 / 1000000);
}

void KoraClockUseVirtual(Boolean on) {
  // Virtual time carries on from the real time at the switch. Switching it on when it is already
  // on leaves the counter alone.
  if (on && !gVirtual) gMicros = RealMicros();
  gVirtual = on != 0;
}
Boolean KoraClockIsVirtual(void) { return gVirtual; }
void KoraClockAdvanceTicks(UInt32 ticks) { gMicros += UInt64(ticks) * 1000000 / 60; }
void KoraClockSetTicks(UInt32 ticks) { gMicros = UInt64(ticks) * 1000000 / 60; }
void KoraClockAdvanceMicros(UInt64 micros) { gMicros += micros; }
UInt64 KoraClockMicros(void) { return NowMicros(); }
void KoraClockSetAutoAdvance(UInt64 microsPerRead) { gAutoStep = microsPerRead; }

OSStatus DelayFor(Duration expirationTime) {
  // Virtual time neither sleeps nor moves here.
  if (expirationTime == 0 || gVirtual) return noErr;
  // Positive durations are milliseconds, negative ones microseconds: 20 sleeps for 20000
  // microseconds, -500 for 500. Widening before the negation keeps the most negative value from
  // overflowing.
  const UInt64 micros = expirationTime > 0 ? UInt64(expirationTime) * 1000 : UInt64(-SInt64(expirationTime));
  std::this_thread::sleep_for(std::chrono::microseconds(micros));
  return noErr;
}

}  // extern "C"

// ---- Time Manager -------------------------------------------------------------------------

namespace {
// The task record belongs to the caller and must stay in place while it is installed; only its
// pointer is kept.
struct TimeTask {
  QElemPtr task;
  UInt64 dueMicros;
  bool primed;
};
std::mutex gTaskLock;
std::vector<TimeTask> gTasks;
}  // namespace

extern "C" {

TimerUPP NewTimerUPP(TimerProcPtr proc) { return proc; }
void DisposeTimerUPP(TimerUPP) {}

OSErr InsTime(QElemPtr task) {
  if (!task) return paramErr;
  std::lock_guard<std::mutex> g(gTaskLock);
  // Installing a task again changes nothing, so a pending run keeps its time.
  for (auto& t : gTasks)
    if (t.task == task) return noErr;
  gTasks.push_back({task, 0, false});
  return noErr;
}
OSErr InsXTime(QElemPtr task) { return InsTime(task); }

OSErr PrimeTime(QElemPtr task, SInt32 count) {
  std::lock_guard<std::mutex> g(gTaskLock);
  for (auto& t : gTasks) {
    if (t.task != task) continue;
    // The count is in milliseconds from now: 20 makes the task due 20000 microseconds ahead.
    // Priming again replaces the earlier time.
    t.dueMicros = NowMicros() + UInt64(count > 0 ? count : 0) * 1000;
    t.primed = true;
    return noErr;
  }
  return paramErr;
}

OSErr RmvTime(QElemPtr task) {
  std::lock_guard<std::mutex> g(gTaskLock);
  for (auto it = gTasks.begin(); it != gTasks.end(); ++it) {
    if (it->task == task) {
      gTasks.erase(it);
      return noErr;
    }
  }
  return paramErr;
}

void KoraRunTimeTasks(void) {
  std::vector<QElemPtr> due;
  {
    std::lock_guard<std::mutex> g(gTaskLock);
    UInt64 now = NowMicros();
    for (auto& t : gTasks) {
      if (t.primed && t.dueMicros <= now) {
        // Cleared before the routine is called, so a routine that primes itself again stays primed
        // for a later pass.
        t.primed = false;
        due.push_back(t.task);
      }
    }
  }
  // Routines may prime or remove themselves, so they run outside the lock.
  for (QElemPtr task : due)
    if (task->tmAddr) task->tmAddr(task);
}

long KoraTimeTasksInstalled(void) {
  std::lock_guard<std::mutex> g(gTaskLock);
  return long(gTasks.size());
}

}  // extern "C"

// ---- Gestalt and posted events -----------------------------------------------------------

namespace {
std::mutex gGestaltLock;
std::vector<std::pair<OSType, SInt32>> gGestalt = {{gestaltSystemVersion, 0x1049},
                                                   {gestaltColorMatchingVersion, 0x0450}};
}  // namespace

extern "C" {

OSErr Gestalt(OSType selector, SInt32* response) {
  std::lock_guard<std::mutex> g(gGestaltLock);
  for (auto& kv : gGestalt) {
    if (kv.first != selector) continue;
    // A null response just asks whether the selector is known.
    if (response) *response = kv.second;
    return noErr;
  }
  return -5551;  // gestaltUndefSelectorErr
}

void KoraGestaltSet(OSType selector, SInt32 value) {
  std::lock_guard<std::mutex> g(gGestaltLock);
  for (auto& kv : gGestalt) {
    if (kv.first == selector) {
      kv.second = value;
      return;
    }
  }
  gGestalt.emplace_back(selector, value);
}

}  // extern "C"
