// A view that is a control: it holds one control subpane (its first subpane, as large as the
// view) whose implementation draws and answers for it, and passes on the subpane's value
// message to its own listeners. Value, range and data tags are the subpane's.
#pragma once
#include "LBroadcaster.h"
#include "LControlSubPane.h"
#include "LListener.h"
#include "LView.h"

class LControlView : public LView, public LListener, public LBroadcaster {
 public:
  // Layout data after the view's: u32 value message, i32 value, i32 minimum, i32 maximum,
  // then the implementation's (read by its Init). The implementation is made by its class id.
  LControlView(LStream* stream, ClassIDT impID);

  LControlSubPane* GetControlSubPane() const { return mControlSubPane; }
  SInt32 GetValue() const override { return mControlSubPane->GetValue(); }
  void SetValue(SInt32 value) override { mControlSubPane->SetValue(value); }
  SInt32 GetMinValue() const { return mControlSubPane->GetMinValue(); }
  SInt32 GetMaxValue() const { return mControlSubPane->GetMaxValue(); }
  void SetMinValue(SInt32 value) { mControlSubPane->SetMinValue(value); }
  void SetMaxValue(SInt32 value) { mControlSubPane->SetMaxValue(value); }
  MessageT GetValueMessage() const { return mControlSubPane->GetValueMessage(); }
  void SetDataTag(SInt16 part, FourCharCode tag, Size size, void* data) {
    mControlSubPane->SetDataTag(part, tag, size, data);
  }
  void GetDataTag(SInt16 part, FourCharCode tag, Size size, void* data, Size* outSize = nullptr) const {
    mControlSubPane->GetDataTag(part, tag, size, data, outSize);
  }
  void ListenToMessage(MessageT message, void* ioParam) override { BroadcastMessage(message, ioParam); }

 protected:
  LControlSubPane* mControlSubPane = nullptr;  // owned as a subpane
};
