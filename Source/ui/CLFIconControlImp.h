// The icon control's implementation: a system icon-reference control that does not track,
// whatever the layout asked for; it stays empty until an icon is put into it.
#pragma once
#include "LControl.h"

class CLFIconControlImp : public LAMControlImp {
 public:
  static constexpr ClassIDT class_ID = FOUR_CHAR("iLFi");
  CLFIconControlImp(LControl* pane, OSType kind) : LAMControlImp(pane, kind) {}
  static LControlImp* Create(LControl* pane, UInt32 kind) { return new CLFIconControlImp(pane, kind); }

 protected:
  void MakeMacControl(ConstStr255Param title, SInt32 refCon) override;
};
