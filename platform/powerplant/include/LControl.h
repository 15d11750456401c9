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
