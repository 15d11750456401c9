// The control inside a control view: it keeps the value and range and hands drawing, hot
// spots and value changes to its implementation; its broadcasts go out through the view.
#pragma once
#include "LControl.h"

class LControlSubPane : public LControl {
 public:
  LControlSubPane(const SPaneInfo& pane, const SControlInfo& control) : LControl(pane, control) {}
  // The implementation sees the value first and may put another into the pane (PostSetValue);
  // the value message goes out when the value changed.
  void SetValue(SInt32 value) override;
  void SetMinValue(SInt32 value) override;
  void SetMaxValue(SInt32 value) override;

 protected:
  SInt16 FindHotSpot(Point where) const override;
};
