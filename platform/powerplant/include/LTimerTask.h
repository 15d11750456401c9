// A task on an event-loop timer: it fires after a delay and then at an interval while the host's
// event loop runs; it can be parked (next fire time forever) and resumed.
#pragma once
#include "CarbonEvents.h"

class LTimerTask {
 public:
  LTimerTask() = default;
  virtual ~LTimerTask() { Remove(); }
  LTimerTask(const LTimerTask&) = delete;
  LTimerTask& operator=(const LTimerTask&) = delete;

  OSStatus Install(EventLoopRef loop, EventTimerInterval delay, EventTimerInterval interval) {
    Remove();
    return InstallEventLoopTimer(loop, delay, interval, NewEventLoopTimerUPP(Fire), this, &mTimer);
  }
  void Remove() {
    if (mTimer) RemoveEventLoopTimer(mTimer);
    mTimer = nullptr;
  }
  bool IsInstalled() const { return mTimer != nullptr; }
  OSStatus SetNextFireTime(EventTimerInterval next) {
    return mTimer ? SetEventLoopTimerNextFireTime(mTimer, next) : OSStatus(paramErr);
  }

 protected:
  virtual void DoTask() = 0;

 private:
  static void Fire(EventLoopTimerRef, void* self) { static_cast<LTimerTask*>(self)->DoTask(); }

  EventLoopTimerRef mTimer = nullptr;
};
