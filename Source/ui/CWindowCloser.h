// Closes a window at the next pass of the event loop: the control whose message asked for the
// close is still tracking, and closing at once would delete it under itself.
#pragma once

#include "LPeriodical.h"
#include "LWindow.h"

class CWindowCloser : public LPeriodical {
 public:
  explicit CWindowCloser(LWindow* window) : mWindow(window) {}
  void SpendTime(const EventRecord&) override {
    StopRepeating();
    mWindow->DoClose();
  }

 private:
  LWindow* mWindow;
};
