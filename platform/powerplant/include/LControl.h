// Controls broadcast their value message when their value changes or they are clicked. A
// click is tracked: the hot spot follows the mouse (HotSpotAction, one StillDown poll at a
// time) until the button goes up; then DoneTracking, and HotSpotAction hears the mouse
// outside once more. A release inside ends in HotSpotResult.
// A control may draw through an implementation (LControlImp); one that stands on a system
// control hands it out with GetMacControl.
#pragma once
#include "Appearance.h"
#include "Controls.h"
#include "LBroadcaster.h"
#include "LPane.h"

class LControl;
class LStream;

// What a control's layout gives it besides the pane's.
struct SControlInfo {
  MessageT valueMessage = 0;
  SInt32 value = 0;
  SInt32 minValue = 0;
  SInt32 maxValue = 0;
};

class LControlImp {
 public:
  explicit LControlImp(LControl* pane) : mControlPane(pane) {}
  virtual ~LControlImp() = default;
  LControlImp(const LControlImp&) = delete;
  LControlImp& operator=(const LControlImp&) = delete;
  // From the control's layout data, or from arguments.
  virtual void Init(LControl* pane, LStream*) { mControlPane = pane; }
  virtual void Init(LControl* pane, SInt16 /*kind*/, ConstStr255Param /*title*/, ResIDT /*traits*/, SInt32 /*refCon*/) {
    mControlPane = pane;
  }
  // The system control the implementation draws with, null when it draws itself.
  virtual ControlRef GetMacControl() const { return nullptr; }
  virtual void DrawSelf() {}
  // The pane's value, range and hot spots, as the pane changes them.
  virtual void SetValue(SInt32) {}
  virtual void PostSetValue() {}
  virtual void SetMinValue(SInt32) {}
  virtual void SetMaxValue(SInt32) {}
  virtual SInt16 FindHotSpot(Point) const { return 1; }
  // Data of a part by tag; unknown tags set nothing and get nothing (size 0).
  virtual void SetDataTag(SInt16 /*part*/, FourCharCode /*tag*/, Size /*size*/, void* /*data*/) {}
  virtual void GetDataTag(SInt16 /*part*/, FourCharCode /*tag*/, Size /*size*/, void* /*data*/, Size* outSize) const {
    if (outSize) *outSize = 0;
  }
  virtual void SetTextTraitsID(ResIDT) {}
  virtual ResIDT GetTextTraitsID() const { return 0; }
  // The colours the control draws in, applied to the port; false when it has none of its own.
  virtual Boolean ApplyForeAndBackColors() const { return false; }
  virtual void GetForeAndBackColors(RGBColor* outFore, RGBColor* outBack) const;
  LControl* GetControlPane() const { return mControlPane; }

 protected:
  LControl* mControlPane;
};

// An implementation over a system control of a kind, made when the pane first asks for it in
// a window, and drawn by Draw1Control.
class LAMControlImp : public LControlImp {
 public:
  static constexpr ClassIDT class_ID = FOUR_CHAR("appr");
  LAMControlImp(LControl* pane, OSType kind) : LControlImp(pane), mKind(kind) {}
  ~LAMControlImp() override;
  ControlRef GetMacControl() const override;
  void DrawSelf() override;
  void SetValue(SInt32 value) override;

 protected:
  // Makes the system control over the pane's frame in its window, of the layout's kind.
  virtual void MakeMacControl(ConstStr255Param title, SInt32 refCon);

  OSType mKind;
  mutable ControlRef mControl = nullptr;
};

// A box painted in a grey of the ramp and framed, the frame paler when disabled.
void DrawControlBox(const Rect& box, UInt8 face, bool enabled);
// A title centred in a frame, in the system font, grey when disabled.
void DrawControlTitle(ConstStr255Param title, const Rect& frame, bool enabled);
// The same from the frame's left edge, cut with an ellipsis where it would pass the right.
void DrawControlTitleLeft(ConstStr255Param title, const Rect& frame, bool enabled);

class LControl : public LPane, public LBroadcaster {
 public:
  LControl(PaneIDT id, const Rect& frame, MessageT valueMessage, SInt32 value = 0)
      : LPane(id, frame), mValueMessage(valueMessage) {
    mValue = value;
  }
  LControl(const SPaneInfo& pane, const SControlInfo& control);
  // Layout data after the pane's: u32 value message, i32 value, i32 minimum, i32 maximum.
  explicit LControl(LStream* stream);
  ~LControl() override;

  MessageT GetValueMessage() const { return mValueMessage; }
  void SetValueMessage(MessageT message) { mValueMessage = message; }
  SInt32 GetMinValue() const { return mMinValue; }
  SInt32 GetMaxValue() const { return mMaxValue; }
  virtual void SetMinValue(SInt32 value) { mMinValue = value; }
  virtual void SetMaxValue(SInt32 value) { mMaxValue = value; }
  void SetValue(SInt32 value) override;
  void BroadcastValueMessage() {
    if (mValueMessage != msg_Nothing) BroadcastMessage(mValueMessage, &mValue);
  }
  LControlImp* GetControlImp() const { return mControlImp; }
  // Takes the implementation (owned).
  void SetControlImp(LControlImp* imp);
  void SimulateHotSpotClick(SInt16 hotSpot) override;
  // Through the implementation, when there is one.
  void SetDataTag(SInt16 part, FourCharCode tag, Size size, void* data);
  void GetDataTag(SInt16 part, FourCharCode tag, Size size, void* data, Size* outSize = nullptr) const;
  void ApplyForeAndBackColors() const override;

 protected:
  void ClickSelf(const SMouseDownEvent& event) override;
  void DrawSelf() override;
  virtual SInt16 FindHotSpot(Point) const { return 1; }
  virtual Boolean PointInHotSpot(Point where, SInt16) const { return PointIsInFrame(where.h, where.v); }
  // Follows the mouse until the button goes up; true when it went up inside.
  virtual Boolean TrackHotSpot(SInt16 hotSpot, Point where, SInt16 modifiers);
  virtual void HotSpotAction(SInt16, Boolean, Boolean) {}
  virtual void DoneTracking(SInt16, Boolean) {}
  virtual void HotSpotResult(SInt16) {}
  // The theme's state for the control: unavailable when disabled, inactive in an inactive
  // window, pressed while pressed.
  ThemeDrawState ThemeState(bool pressed) const;
  // The theme's horizontal track of the kind over the frame, for the value and its range.
  ThemeTrackDrawInfo ThemeTrack(ThemeTrackKind kind) const;

  MessageT mValueMessage = msg_Nothing;
  SInt32 mMinValue = 0;
  SInt32 mMaxValue = 100;
  LControlImp* mControlImp = nullptr;
  bool mPushed = false;  // while tracked with the mouse inside
};

// A control pane drawn by its implementation, the class id of which its layout names.
class LControlPane : public LControl {
 public:
  static constexpr ClassIDT class_ID = FOUR_CHAR("cpan");
  // Layout data after the control's: u32 implementation class id, u32 system control kind.
  explicit LControlPane(LStream* stream);

 protected:
  // The control's layout data only; the implementation is the one named, of the kind.
  LControlPane(LStream* stream, ClassIDT impID, OSType kind);

  void ClickSelf(const SMouseDownEvent& event) override;
};

// The theme's determinate progress bar, filled from the left in proportion to its value.
class LProgressBar : public LControl {
 public:
  static constexpr ClassIDT class_ID = FOUR_CHAR("prog");
  using LControl::LControl;

 protected:
  void DrawSelf() override;
};

// A release inside broadcasts the button's message. Its layout may make it the window's
// default or cancel button (LWindow::GetDefaultButton, GetCancelButton).
class LPushButton : public LControl {
 public:
  static constexpr ClassIDT class_ID = FOUR_CHAR("push");
  using LControl::LControl;
  // Layout data after the control's: u8 kind (1 default, 2 cancel), pstr title.
  explicit LPushButton(LStream* stream);
  bool IsDefaultButton() const { return mKind & 1; }
  bool IsCancelButton() const { return mKind & 2; }

 protected:
  void HotSpotResult(SInt16) override { BroadcastValueMessage(); }
  void DrawSelf() override;

 private:
  UInt8 mKind = 0;
};

// A release inside turns the box on or off; a value of 2 shows it mixed.
class LCheckBox : public LControl {
 public:
  static constexpr ClassIDT class_ID = FOUR_CHAR("cbox");
  using LControl::LControl;
  // Layout data after the control's: pstr title.
  explicit LCheckBox(LStream* stream);

 protected:
  void HotSpotResult(SInt16) override { SetValue(GetValue() ? 0 : 1); }
  void DrawSelf() override;
  // The theme's button the control is drawn as.
  virtual ThemeButtonKind ButtonKind() const { return kThemeCheckBox; }
};
