/*
 * Moves window bounds without changing their size, either onto the main screen or to the centre of
 * another rectangle.
 */
#include "UWindows.h"

#include "Quickdraw.h"

namespace {

// The start of a span of the length moved, as little as may be, into [low, high).
SInt16 Into(SInt16 start, SInt16 length, SInt16 low, SInt16 high) {
  if (start + length > high) start = SInt16(high - length);
  // Testing the low edge last keeps the start of an oversized span in view: length 900 from 0 in
  // [0, 800) goes to -100 above, then back to 0.
  if (start < low) start = low;
  return start;
}

}  // namespace

void UWindows::PositionBoundsOnScreen(Rect& ioBounds) {
  Rect screen = {0, 0, 0, 0};
  GetPixBounds(GetGDevPixMap(GetMainDevice()), &screen);
  const SInt16 width = SInt16(ioBounds.right - ioBounds.left), height = SInt16(ioBounds.bottom - ioBounds.top);
  ioBounds.left = Into(ioBounds.left, width, screen.left, screen.right);
  ioBounds.top = Into(ioBounds.top, height, screen.top, screen.bottom);
  ioBounds.right = SInt16(ioBounds.left + width);
  ioBounds.bottom = SInt16(ioBounds.top + height);
}

void UWindows::CenterBoundsOnRect(Rect& ioBounds, const Rect& inRect) {
  const SInt16 width = SInt16(ioBounds.right - ioBounds.left), height = SInt16(ioBounds.bottom - ioBounds.top);
  // A width of 400 over 100 to 900 starts at 100 + (800 - 400) / 2 = 300. Bounds larger than
  // inRect overhang it on both sides.
  ioBounds.left = SInt16(inRect.left + (inRect.right - inRect.left - width) / 2);
  ioBounds.top = SInt16(inRect.top + (inRect.bottom - inRect.top - height) / 2);
  ioBounds.right = SInt16(ioBounds.left + width);
  ioBounds.bottom = SInt16(ioBounds.top + height);
}
