// The class library's event dispatcher: the object that the current event loop hands events
// to. A new one becomes current and gives the place back to the one before it when it goes.
#pragma once
#include "Events.h"

class LEventDispatcher {
 public:
  LEventDispatcher();
  virtual ~LEventDispatcher();
  LEventDispatcher(const LEventDispatcher&) = delete;
  LEventDispatcher& operator=(const LEventDispatcher&) = delete;

  virtual void DispatchEvent(const EventRecord& event);
  static LEventDispatcher* GetCurrentEventDispatcher() { return sCurrentDispatcher; }

 private:
  LEventDispatcher* mSaveDispatcher;
  static LEventDispatcher* sCurrentDispatcher;
};
