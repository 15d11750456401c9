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

  // Key presses go to the target, clicks to the window under them (its content or close
  // box), updates to their window; other events are left alone.
  virtual void DispatchEvent(const EventRecord& event);
  // Sets the cursor for the mouse position of the event.
  virtual void AdjustCursor(const EventRecord& event);
  long GetCursorAdjustCount() const { return mCursorAdjusts; }
  // A pass with no event: the idle tasks get their time.
  virtual void UseIdleTime(const EventRecord& event);
  static LEventDispatcher* GetCurrentEventDispatcher() { return sCurrentDispatcher; }

 private:
  LEventDispatcher* mSaveDispatcher;
  long mCursorAdjusts = 0;
  static LEventDispatcher* sCurrentDispatcher;
};
