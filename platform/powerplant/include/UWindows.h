// The class library's window utilities: placing window bounds on the screen.
#pragma once
#include "MacTypes.h"

class UWindows {
 public:
  UWindows() = delete;
  // Global bounds moved, their size kept, so that they lie on the main screen; bounds larger
  // than the screen keep its top left corner.
  static void PositionBoundsOnScreen(Rect& ioBounds);
  // Bounds moved so that their centre is the rectangle's (an odd pixel left over goes to the
  // right and below).
  static void CenterBoundsOnRect(Rect& ioBounds, const Rect& inRect);
};
