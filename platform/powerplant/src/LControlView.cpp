/*
 * Builds a view from a stream and fills it with a single control subpane, whose implementation is
 * looked up by class ID and attached if found.
 */
#include "LControlView.h"

#include "LStream.h"
#include "URegistrar.h"

LControlView::LControlView(LStream* stream, ClassIDT impID) : LView(stream) {
  UInt32 message = 0;
  SControlInfo control;
  *stream >> message >> control.value >> control.minValue >> control.maxValue;
  control.valueMessage = MessageT(message);
  SPaneInfo info;
  // Rect order is top, left, bottom, right, so a view 20 high and 100 wide gives {0, 0, 20, 100}.
  info.frame = {0, 0, SInt16(mFrame.bottom - mFrame.top), SInt16(mFrame.right - mFrame.left)};
  info.bindings = 1 | 2 | 4 | 8;
  mControlSubPane = new LControlSubPane(info, control);
  mControlSubPane->PutInside(this);
  mControlSubPane->AddListener(this);
  if (URegistrar::ControlImpCreator creator = URegistrar::FindControlImp(impID)) {
    LControlImp* imp = creator(mControlSubPane, 0);
    mControlSubPane->SetControlImp(imp);
    // Init reads on from the same stream, so it has to come after the reads above.
    imp->Init(mControlSubPane, stream);
  }
}
