// Carbon event handlers of the class library.
#pragma once
#include "CarbonEvents.h"

class UCarbonEvents {
 public:
  UCarbonEvents() = delete;
  // Mouse moved: the current event dispatcher adjusts the cursor; the event goes on.
  static OSStatus DoMouseMoved(EventHandlerCallRef call, EventRef event, void* data);
};
