/*
 * Gives panes a value, mouse tracking and the look of the standard controls. A control owns at
 * most one implementation object, to which it hands drawing, values and data tags; LAMControlImp
 * is the kind that wraps a system control. A click finds a hot spot, tracks it until the button is
 * up and, if released inside, ends in HotSpotResult. SetValue is where a change reaches the
 * implementation, the screen and the listeners.
 */
#include "LControl.h"

#include <cstring>

#include "LStream.h"
#include "URegistrar.h"
#include "UTextTraits.h"
#include "UGAColorRamp.h"
#include "UDrawingState.h"

// ---- implementations

LAMControlImp::~LAMControlImp() {
  if (mControl) DisposeControl(mControl);
}

// Makes the system control on first need, because it cannot exist before the pane has a window;
// until then the answer is null. The cast allows this late creation from a const method.
ControlRef LAMControlImp::GetMacControl() const {
  if (mControl) return mControl;
  if (!mControlPane->GetMacWindow()) return nullptr;
  const_cast<LAMControlImp*>(this)->MakeMacControl(reinterpret_cast<ConstStr255Param>("\0"), 0);
  // SetValue skips a control that is not made yet, so the pane's present value is carried over
  // here.
  if (mControl) SetControl32BitValue(mControl, mControlPane->GetValue());
  return mControl;
}

void LAMControlImp::MakeMacControl(ConstStr255Param, SInt32) {
  Rect frame;
  mControlPane->CalcPortFrameRect(frame);
  mControl = KoraNewControl(mControlPane->GetMacWindow(), mKind, &frame);
}

void LAMControlImp::DrawSelf() {
  ControlRef c = GetMacControl();
  if (!c) return;
  // The pane may have moved with its view since the system control was made.
  Rect frame;
  mControlPane->CalcPortFrameRect(frame);
  SetControlBounds(c, &frame);
  Draw1Control(c);
}

void LAMControlImp::SetValue(SInt32 value) {
  if (mControl) SetControl32BitValue(mControl, value);
}

void LControlImp::GetForeAndBackColors(RGBColor* outFore, RGBColor* outBack) const {
  if (outFore) *outFore = {0, 0, 0};
  if (outBack) *outBack = {0xFFFF, 0xFFFF, 0xFFFF};
}

// ---- the control

LControl::LControl(const SPaneInfo& pane, const SControlInfo& control)
    : LPane(pane), mValueMessage(control.valueMessage), mMinValue(control.minValue), mMaxValue(control.maxValue) {
  mValue = control.value;
}

LControl::LControl(LStream* stream) : LPane(stream) {
  UInt32 message = 0;
  *stream >> message >> mValue >> mMinValue >> mMaxValue;
  mValueMessage = MessageT(message);
}

LControl::~LControl() { delete mControlImp; }

// Takes ownership: the previous implementation is deleted here, the last one by the destructor.
void LControl::SetControlImp(LControlImp* imp) {
  delete mControlImp;
  mControlImp = imp;
}

void LControl::SetValue(SInt32 value) {
  if (value == mValue) return;
  // Stored before the broadcast, so listeners read the new value, and one that sets the same value
  // again stops at the test above instead of looping.
  mValue = value;
  if (mControlImp) mControlImp->SetValue(value);
  Refresh();
  BroadcastValueMessage();
}

void LControl::SetDataTag(SInt16 part, FourCharCode tag, Size size, void* data) {
  if (mControlImp) mControlImp->SetDataTag(part, tag, size, data);
}

void LControl::GetDataTag(SInt16 part, FourCharCode tag, Size size, void* data, Size* outSize) const {
  if (mControlImp)
    mControlImp->GetDataTag(part, tag, size, data, outSize);
  else if (outSize)
    *outSize = 0;
}

void LControl::ApplyForeAndBackColors() const {
  // The pane's own colours apply when there is no implementation or when it declines.
  if (!mControlImp || !mControlImp->ApplyForeAndBackColors()) LPane::ApplyForeAndBackColors();
}

void LControl::DrawSelf() {
  if (mControlImp) mControlImp->DrawSelf();
}

void LControl::ClickSelf(const SMouseDownEvent& event) {
  const SInt16 hotSpot = FindHotSpot(event.whereLocal);
  if (hotSpot <= 0) return;
  if (TrackHotSpot(hotSpot, event.whereLocal, SInt16(event.macEvent.modifiers))) HotSpotResult(hotSpot);
}

// Follows the mouse until the button is up and answers whether it was released inside.
// HotSpotAction gets the present and the previous state on each pass, so an override can act on
// crossings alone.
Boolean LControl::TrackHotSpot(SInt16 hotSpot, Point where, SInt16) {
  bool inside = PointInHotSpot(where, hotSpot);
  mPushed = inside;
  HotSpotAction(hotSpot, inside, false);
  while (StillDown()) {
    Point mouse;
    GetMouse(&mouse);
    GlobalToPortPoint(mouse);
    const bool wasInside = inside;
    inside = PointInHotSpot(mouse, hotSpot);
    mPushed = inside;
    HotSpotAction(hotSpot, inside, wasInside);
  }
  // The mouse may have moved since the last pass of the loop, so the result rests on a fresh
  // reading.
  Point up;
  GetMouse(&up);
  GlobalToPortPoint(up);
  // This is the state HotSpotAction last showed, not the one at release. If the mouse slips out
  // just before the release, the closing call still sees true turn to false and can redraw.
  const bool lastInside = inside;
  inside = PointInHotSpot(up, hotSpot);
  mPushed = false;
  DoneTracking(hotSpot, inside);
  // The button is up: the hot spot shows as though the mouse had left it.
  HotSpotAction(hotSpot, false, lastInside);
  Refresh();
  return inside;
}

// Goes through the steps of a click without the mouse: in, out, done, result. A disabled control
// ignores it, and a hot spot of 0 or less is taken as 1.
void LControl::SimulateHotSpotClick(SInt16 hotSpot) {
  if (!IsEnabled()) return;
  if (hotSpot <= 0) hotSpot = 1;
  HotSpotAction(hotSpot, true, false);
  HotSpotAction(hotSpot, false, true);
  DoneTracking(hotSpot, true);
  HotSpotResult(hotSpot);
}

LControlPane::LControlPane(LStream* stream) : LControl(stream) {
  UInt32 impID = 0, kind = 0;
  *stream >> impID >> kind;
  // With no creator for the id, mControlImp stays null and LControl::DrawSelf draws nothing.
  if (URegistrar::ControlImpCreator creator = URegistrar::FindControlImp(impID))
    SetControlImp(creator(this, kind));
}

LControlPane::LControlPane(LStream* stream, ClassIDT impID, OSType kind) : LControl(stream) {
  if (URegistrar::ControlImpCreator creator = URegistrar::FindControlImp(impID)) SetControlImp(creator(this, kind));
}

void LControlPane::ClickSelf(const SMouseDownEvent& event) {
  ControlRef control = mControlImp ? mControlImp->GetMacControl() : nullptr;
  if (!control) {
    LControl::ClickSelf(event);
    return;
  }
  // The system does its own tracking here and answers the part the mouse was released in, 0 for
  // none. Whatever the part, the result is reported as hot spot 1.
  if (HandleControlClick(control, event.macEvent.where, event.macEvent.modifiers, nullptr)) HotSpotResult(1);
}

ThemeDrawState LControl::ThemeState(bool pressed) const {
  // Disabled is tested before inactive, and the pressed look appears only on a control that is
  // both enabled and active.
  if (!IsEnabled()) return IsActive() ? kThemeStateUnavailable : kThemeStateUnavailableInactive;
  if (!IsActive()) return kThemeStateInactive;
  return pressed ? kThemeStatePressed : kThemeStateActive;
}

// ---- standard controls

ThemeTrackDrawInfo LControl::ThemeTrack(ThemeTrackKind kind) const {
  ThemeTrackDrawInfo info = {};
  info.kind = kind;
  CalcPortFrameRect(info.bounds);
  info.min = mMinValue;
  info.max = mMaxValue;
  info.value = mValue;
  info.attributes = kThemeTrackHorizontal;
  info.enableState = !IsEnabled() ? kThemeTrackDisabled : IsActive() ? kThemeTrackActive : kThemeTrackInactive;
  return info;
}

void LProgressBar::DrawSelf() {
  const ThemeTrackDrawInfo info = ThemeTrack(kThemeProgressBar);
  DrawThemeTrack(&info, nullptr, nullptr, 0);
}

LPushButton::LPushButton(LStream* stream) : LControl(stream) {
  *stream >> mKind;
  stream->ReadPString(mText);
}

// Fills first and frames second, since the fill covers the edge. The fore colour and pen stay
// changed, so a caller that needs them must save them.
void DrawControlBox(const Rect& box, UInt8 face, bool enabled) {
  RGBColor fill = UGAColorRamp::GetColor(face);
  RGBForeColor(&fill);
  PaintRect(&box);
  RGBColor edge = UGAColorRamp::GetColor(enabled ? 10 : 5);
  RGBForeColor(&edge);
  PenNormal();
  FrameRect(&box);
}

namespace {

// The baseline that centres a line of the port's font on the rectangle's height.
SInt16 CentredBaseline(const Rect& r) {
  FontInfo info;
  GetFontInfo(&info);
  // The port's font must be set before. With a rectangle from 0 to 20, ascent 9 and descent 3, the
  // baseline is 20 - 4 - 3 = 13, leaving 4 pixels above and below.
  return SInt16(r.bottom - (r.bottom - r.top - info.ascent - info.descent) / 2 - info.descent);
}

void TitleInk(bool enabled) {
  RGBColor colour = UGAColorRamp::GetColor(enabled ? 13 : 7);
  RGBForeColor(&colour);
}

}  // namespace

void DrawControlTitle(ConstStr255Param title, const Rect& frame, bool enabled) {
  StTextState text;
  // Comes before the ink and the measuring: traits carry a colour that TitleInk must override, and
  // StringWidth depends on the font.
  UTextTraits::SetPortTextTraits(ResIDT(0));
  TitleInk(enabled);
  const SInt16 width = StringWidth(title);
  // A title wider than the frame is not shortened and sticks out on both sides: width 60 in a
  // frame from 0 to 50 starts at -5.
  MoveTo(SInt16(frame.left + (frame.right - frame.left - width) / 2), CentredBaseline(frame));
  DrawString(title);
}

void DrawControlTitleLeft(ConstStr255Param title, const Rect& frame, bool enabled) {
  StTextState text;
  UTextTraits::SetPortTextTraits(ResIDT(0));
  TitleInk(enabled);
  Str255 shown;
  // TruncString shortens in place, so it works on a copy; the extra byte is the length in front of
  // the text.
  std::memcpy(shown, title, size_t(title[0]) + 1);
  TruncString(SInt16(frame.right - frame.left), shown, truncEnd);
  MoveTo(frame.left, CentredBaseline(frame));
  DrawString(shown);
}

void LPushButton::DrawSelf() {
  // DrawControlTitle restores the text settings but not the fore colour, which this puts back.
  StColorPenState pen;
  Rect f;
  CalcPortFrameRect(f);
  ThemeButtonDrawInfo info = {ThemeState(mPushed), kThemeButtonOff,
                              IsDefaultButton() ? kThemeAdornmentDefault : kThemeAdornmentNone};
  DrawThemeButton(&f, kThemePushButton, &info, nullptr, nullptr, nullptr, 0);
  DrawControlTitle(mText, f, IsEnabled());
}

LCheckBox::LCheckBox(LStream* stream) : LControl(stream) { stream->ReadPString(mText); }

void LCheckBox::DrawSelf() {
  StColorPenState pen;
  Rect f;
  CalcPortFrameRect(f);
  // 0 is off, 2 is mixed, and any other value shows as on.
  const ThemeButtonValue value = mValue == 0 ? kThemeButtonOff : mValue == 2 ? kThemeButtonMixed : kThemeButtonOn;
  ThemeButtonDrawInfo info = {ThemeState(mPushed), value, kThemeAdornmentNone};
  DrawThemeButton(&f, ButtonKind(), &info, nullptr, nullptr, nullptr, 0);
  Rect title;
  // The title starts where the theme says the content begins, clear of the box or button mark.
  GetThemeButtonContentBounds(&f, ButtonKind(), &info, &title);
  StTextState text;
  TitleInk(IsEnabled());
  // The baseline lies 4 pixels below the middle whatever the font: top 10 and bottom 26 give 22.
  MoveTo(title.left, SInt16((f.top + f.bottom) / 2 + 4));
  DrawString(mText);
}
