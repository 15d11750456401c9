// Text drawing helpers of the class library.
#pragma once
#include "Quickdraw.h"

class UTextDrawing {
 public:
  UTextDrawing() = delete;
  // One line of text in the current port's font, shortened with an ellipsis to the box's
  // width when asked, justified (teCenter, teFlushRight, else left) across the box, its
  // descent resting on the box's bottom.
  static void DrawTruncatedWithJust(const void* text, SInt32 length, const Rect& box, SInt16 justification,
                                    bool truncate = true, TruncCode where = truncEnd);
};
