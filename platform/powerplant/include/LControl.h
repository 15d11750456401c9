// Controls broadcast their value message when their value changes or they are clicked.
#pragma once
#include "LBroadcaster.h"
#include "LPane.h"

class LControl : public LPane, public LBroadcaster {
 public:
  LControl(PaneIDT id, const Rect& frame, MessageT valueMessage, SInt32 value = 0)
      : LPane(id, frame), mValueMessage(valueMessage) {
    mValue = value;
  }
  MessageT GetValueMessage() const { return mValueMessage; }
  SInt32 GetMinValue() const { return mMinValue; }
  SInt32 GetMaxValue() const { return mMaxValue; }
  void SetMinValue(SInt32 value) { mMinValue = value; }
  void SetMaxValue(SInt32 value) { mMaxValue = value; }
  void SetValue(SInt32 value) override {
    if (value == mValue) return;
    mValue = value;
    BroadcastValueMessage();
  }
  void BroadcastValueMessage() {
    if (mValueMessage != msg_Nothing) BroadcastMessage(mValueMessage, &mValue);
  }

 protected:
  MessageT mValueMessage;
  SInt32 mMinValue = 0;
  SInt32 mMaxValue = 100;
};

// A bar filled in the fore colour from the left in proportion to its value.
class LProgressBar : public LControl {
 public:
  using LControl::LControl;
  void Draw() override;
};

// A click broadcasts the button's message.
class LPushButton : public LControl {
 public:
  using LControl::LControl;
  void SimulateHotSpotClick(SInt16) override {
    if (IsEnabled()) BroadcastValueMessage();
  }
};

// A click turns the box on or off.
class LCheckBox : public LControl {
 public:
  using LControl::LControl;
  void SimulateHotSpotClick(SInt16) override {
    if (IsEnabled()) SetValue(GetValue() ? 0 : 1);
  }
};
