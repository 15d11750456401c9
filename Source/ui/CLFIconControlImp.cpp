/*
 * Makes the system control visible at the pane's port frame, its range zero.
 */
#include "CLFIconControlImp.h"

void CLFIconControlImp::MakeMacControl(ConstStr255Param title, SInt32 refCon) {
  Rect frame;
  mControlPane->CalcPortFrameRect(frame);
  mControl = NewControl(mControlPane->GetMacWindow(), &frame, title, true, 0, 0, 0, kControlIconRefProc, refCon);
}
