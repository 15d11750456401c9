// Tasks may start, stop or delete tasks (themselves included) while time is devoted, so each
// pass walks a copy of its list and runs only the tasks still listed when their turn comes.
#include "LPeriodical.h"

#include <algorithm>
#include <vector>

namespace {

std::vector<LPeriodical*> gIdlers;
std::vector<LPeriodical*> gRepeaters;

bool Listed(const std::vector<LPeriodical*>& v, const LPeriodical* p) {
  return std::find(v.begin(), v.end(), p) != v.end();
}

// Adding a listed task changes nothing, so a task started twice still gets one turn in a pass and
// one Remove takes it out.
void Add(std::vector<LPeriodical*>& v, LPeriodical* p) {
  if (!Listed(v, p)) v.push_back(p);
}

void Remove(std::vector<LPeriodical*>& v, const LPeriodical* p) { v.erase(std::remove(v.begin(), v.end(), p), v.end()); }

// list is the live queue and pass its snapshot. If A, B and C are queued and A deletes B, B's
// pointer is only compared, never followed, and C still runs. A task added during the pass waits
// for the next one.
void Devote(const std::vector<LPeriodical*>& list, const EventRecord& event) {
  std::vector<LPeriodical*> pass = list;
  for (LPeriodical* p : pass)
    if (Listed(list, p)) p->SpendTime(event);
}

}  // namespace

LPeriodical::LPeriodical() = default;

LPeriodical::~LPeriodical() {
  Remove(gIdlers, this);
  Remove(gRepeaters, this);
  // TimerProc gets a bare pointer to this object, so both timers have to go before the object
  // does.
  RemoveTimer(mIdleTimer);
  RemoveTimer(mRepeatTimer);
}

void LPeriodical::StartIdling() { Add(gIdlers, this); }
void LPeriodical::StopIdling() {
  Remove(gIdlers, this);
  RemoveTimer(mIdleTimer);
}
void LPeriodical::StartRepeating() { Add(gRepeaters, this); }
void LPeriodical::StopRepeating() {
  Remove(gRepeaters, this);
  RemoveTimer(mRepeatTimer);
}

void LPeriodical::StartIdling(EventTimerInterval interval) {
  // A second start replaces the timer; without this the old reference would be overwritten and
  // that timer could no longer be removed. The queue is left alone.
  RemoveTimer(mIdleTimer);
  InstallEventLoopTimer(GetMainEventLoop(), interval, interval, TimerProc, this, &mIdleTimer);
}

void LPeriodical::StartRepeating(EventTimerInterval interval) {
  RemoveTimer(mRepeatTimer);
  InstallEventLoopTimer(GetMainEventLoop(), interval, interval, TimerProc, this, &mRepeatTimer);
}

bool LPeriodical::IsIdling() const { return Listed(gIdlers, this) || mIdleTimer; }
bool LPeriodical::IsRepeating() const { return Listed(gRepeaters, this) || mRepeatTimer; }

void LPeriodical::DevoteTimeToIdlers(const EventRecord& event) { Devote(gIdlers, event); }
void LPeriodical::DevoteTimeToRepeaters(const EventRecord& event) { Devote(gRepeaters, event); }

void LPeriodical::DeleteIdlerAndRepeaterQueues() {
  // Only the lists are emptied: the tasks are not deleted and their timers keep running.
  gIdlers.clear();
  gRepeaters.clear();
}

void LPeriodical::TimerProc(EventLoopTimerRef, void* self) {
  EventRecord event = {};
  event.what = nullEvent;
  event.when = TickCount();
  static_cast<LPeriodical*>(self)->SpendTime(event);
}

void LPeriodical::RemoveTimer(EventLoopTimerRef& timer) {
  if (!timer) return;
  RemoveEventLoopTimer(timer);
  // Clearing the caller's member makes IsIdling or IsRepeating stop counting the timer and a
  // second removal harmless.
  timer = nullptr;
}
