// The draw handler ('cntl' 4) of one system control of a driver window: the class library
// draws the control instead of the system, except a popup whose menu the system control must
// show, and a system tab control being tracked in a window whose user constant is 0. Tab
// controls also get a track handler ('cntl' 51) that marks the tracking.
#pragma once
#include "Controls.h"
#include "TEventHandler.h"

class LPane;

class CLFControlHandler {
 public:
  CLFControlHandler(LPane* pane, ControlRef control);
  CLFControlHandler(const CLFControlHandler&) = delete;
  CLFControlHandler& operator=(const CLFControlHandler&) = delete;

  OSStatus ControlDraw(EventHandlerCallRef call, EventRef event);
  OSStatus HandleTrackTabs(EventHandlerCallRef call, EventRef event);

 private:
  LPane* mPane;
  bool mInDraw = false;
  bool mTrackingTabs = false;
  TEventHandler<CLFControlHandler> mDrawHandler;
  TEventHandler<CLFControlHandler> mTrackHandler;
};
