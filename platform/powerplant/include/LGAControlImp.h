// The class library's grey-appearance control implementation: a control that draws itself in
// the ramp's greys, without a system control. Its layout data: i16 control kind, i16 text
// traits id, pstr title.
#pragma once
#include "LControl.h"

class LGAControlImp : public LControlImp {
 public:
  using LControlImp::LControlImp;
  // Reads the kind, text traits and title and hands them to the other Init.
  void Init(LControl* pane, LStream* stream) override;
  void Init(LControl* pane, SInt16 kind, ConstStr255Param title, ResIDT traits, SInt32 refCon) override;
  SInt16 GetControlKind() const { return mControlKind; }

 protected:
  SInt16 mControlKind = 0;
};
