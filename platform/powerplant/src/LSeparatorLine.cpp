#include "LSeparatorLine.h"

#include "Quickdraw.h"
#include "UDrawingState.h"

void LSeparatorLine::DrawSelf() {
  Rect frame;
  CalcPortFrameRect(frame);
  if (frame.right <= frame.left || frame.bottom <= frame.top) return;
  StColorPenState pen;
  const RGBColor grey = {34952, 34952, 34952}, white = {65535, 65535, 65535};
  const bool vertical = frame.bottom - frame.top > frame.right - frame.left;
  const SInt16 middle = vertical ? SInt16((frame.left + frame.right) / 2 - 1) : SInt16((frame.top + frame.bottom) / 2 - 1);
  Rect dark = vertical ? Rect{frame.top, middle, frame.bottom, SInt16(middle + 1)}
                       : Rect{middle, frame.left, SInt16(middle + 1), frame.right};
  Rect light = vertical ? Rect{frame.top, SInt16(middle + 1), frame.bottom, SInt16(middle + 2)}
                        : Rect{SInt16(middle + 1), frame.left, SInt16(middle + 2), frame.right};
  RGBForeColor(&grey);
  PaintRect(&dark);
  RGBForeColor(&white);
  PaintRect(&light);
}
