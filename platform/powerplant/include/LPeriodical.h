// Idle-time and repeating tasks of the class library. The host's event loop (or the driver's
// idle timer) calls DevoteTimeToIdlers when it has nothing else to do and DevoteTimeToRepeaters
// on every pass; a task with an interval runs from an event-loop timer instead.
#pragma once
#include "CarbonEvents.h"
#include "Events.h"

class LPeriodical {
 public:
  LPeriodical();
  virtual ~LPeriodical();
  LPeriodical(const LPeriodical&) = delete;
  LPeriodical& operator=(const LPeriodical&) = delete;

  virtual void StartIdling();
  virtual void StopIdling();
  virtual void StartRepeating();
  virtual void StopRepeating();
  virtual void SpendTime(const EventRecord& event) = 0;
  virtual void StartIdling(EventTimerInterval interval);
  virtual void StartRepeating(EventTimerInterval interval);

  bool IsIdling() const;
  bool IsRepeating() const;

  static void DevoteTimeToIdlers(const EventRecord& event);
  static void DevoteTimeToRepeaters(const EventRecord& event);
  // Forgets every idler and repeater (the tasks themselves live on).
  static void DeleteIdlerAndRepeaterQueues();

 private:
  static void TimerProc(EventLoopTimerRef timer, void* self);
  void RemoveTimer(EventLoopTimerRef& timer);
  EventLoopTimerRef mIdleTimer = nullptr;
  EventLoopTimerRef mRepeatTimer = nullptr;
};
