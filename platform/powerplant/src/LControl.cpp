#include "LControl.h"

#include "Quickdraw.h"

void LProgressBar::Draw() {
  const Rect& f = mFrame;
  SInt32 span = mMaxValue - mMinValue;
  SInt32 value = mValue < mMinValue ? mMinValue : mValue > mMaxValue ? mMaxValue : mValue;
  long width = span > 0 ? long(f.right - f.left) * (value - mMinValue) / span : 0;
  Rect filled = {f.top, f.left, f.bottom, SInt16(f.left + width)};
  Rect rest = {f.top, SInt16(f.left + width), f.bottom, f.right};
  PaintRect(&filled);
  EraseRect(&rest);
}
