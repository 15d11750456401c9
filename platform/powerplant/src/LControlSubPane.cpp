/*
 * Keeps a control's value and range in the pane and passes each change, and hit testing, to an
 * attached implementation object if there is one. With none attached, the pane still holds its
 * value and reports part 1 for a point.
 */
#include "LControlSubPane.h"

void LControlSubPane::SetValue(SInt32 value) {
  const SInt32 old = mValue;
  mValue = value;
  if (mControlImp) {
    mControlImp->SetValue(value);
    mControlImp->PostSetValue();
  }
  // Setting the same value again still reaches the implementation above, but causes no redraw and
  // no message to listeners.
  if (mValue == old) return;
  Refresh();
  BroadcastValueMessage();
}

void LControlSubPane::SetMinValue(SInt32 value) {
  LControl::SetMinValue(value);
  if (mControlImp) mControlImp->SetMinValue(value);
}

void LControlSubPane::SetMaxValue(SInt32 value) {
  LControl::SetMaxValue(value);
  if (mControlImp) mControlImp->SetMaxValue(value);
}

SInt16 LControlSubPane::FindHotSpot(Point where) const { return mControlImp ? mControlImp->FindHotSpot(where) : 1; }
