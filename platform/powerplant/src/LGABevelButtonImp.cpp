/*
 * Draws a bevel button for its control pane in layers: the face, then the icon or picture, the
 * title and the popup arrow. Changes of state or title take a shorter path that wipes and redraws
 * one part. Drawing and wiping take their rectangles from the same two Calc methods, so they cover
 * the same area. The face has a colour and a black-and-white form, chosen by the current port. The
 * kind of content and its resource ID arrive through data tags.
 */
#include "LGABevelButtonImp.h"

#include <cstring>

#include "Appearance.h"
#include "IconSuites.h"
#include "MacWindows.h"
#include "UDrawingState.h"
#include "UGAColorRamp.h"
#include "UTextTraits.h"

namespace {

// Leaves the ramp colour as the port's foreground, so later drawing has to set its own.
void FillIn(UInt8 ramp, const Rect& r) {
  const RGBColor c = UGAColorRamp::GetColor(ramp);
  RGBForeColor(&c);
  PaintRect(&r);
}

void FrameIn(UInt8 ramp, const Rect& r) {
  const RGBColor c = UGAColorRamp::GetColor(ramp);
  RGBForeColor(&c);
  FrameRect(&r);
}

}  // namespace

void LGABevelButtonImp::Init(LControl* pane, SInt16 kind, ConstStr255Param title, ResIDT traits, SInt32 refCon) {
  // The base Init keeps only the pane and the kind, so the title and text traits are stored here.
  LGAControlImp::Init(pane, kind, title, traits, refCon);
  if (title) SetTitleText(title);
  LGATitleMixin::SetTextTraitsID(traits);
}

void LGABevelButtonImp::DrawSelf() {
  StColorPenState pen;
  StColorPenState::Normalize();
  DrawFace();
  DrawContents(GetBitDepth());
}

void LGABevelButtonImp::DrawFace() {
  // Disabled or inactive wins over pushed: such a button is drawn dimmed even while it is held
  // down.
  if (IsEnabledAndActive() && GetButton()->IsPushed())
    DrawBevelButtonPushed();
  else if (IsEnabledAndActive())
    DrawBevelButtonNormal();
  else
    DrawBevelButtonDimmed();
}

void LGABevelButtonImp::DrawContents(SInt16 depth) {
  if (mContentType != kControlContentTextOnly) DrawGraphic(depth);
  if (mTitle[0] != 0) DrawTitle(depth);
  if (GetButton()->HasPopup()) DrawPopupGlyph();
}

void LGABevelButtonImp::SetDataTag(SInt16, FourCharCode tag, Size size, void* data) {
  // A block too small for the whole structure is ignored rather than read past its end.
  if (tag != kControlContentTag || !data || size < Size(sizeof(ControlButtonContentInfo))) return;
  const auto* content = static_cast<const ControlButtonContentInfo*>(data);
  mContentType = content->contentType;
  // Cleared first, so content without a resource does not keep the ID of the previous one.
  mContentResID = 0;
  if (mContentType == kControlContentIconSuiteRes || mContentType == kControlContentPictRes)
    mContentResID = content->u.resID;
  if (mContentType == kControlContentIconSuiteRes) SetIconResourceID(mContentResID);
  mControlPane->Refresh();
}

// Copies a value out only if size has room for all of it. With a null data pointer and a large
// enough size, the caller still learns the length. An unknown tag or a short size reports 0.
void LGABevelButtonImp::GetDataTag(SInt16, FourCharCode tag, Size size, void* data, Size* outSize) const {
  Size given = 0;
  if (tag == kControlContentTag && size >= Size(sizeof(ControlButtonContentInfo))) {
    ControlButtonContentInfo content = {};
    content.contentType = mContentType;
    content.u.resID = mContentResID;
    if (data) std::memcpy(data, &content, sizeof content);
    given = sizeof content;
  } else if (tag == kControlBevelButtonMenuHandleTag && size >= Size(sizeof(MenuRef))) {
    MenuRef menu = GetButton()->GetMacMenuH();
    if (data) std::memcpy(data, &menu, sizeof menu);
    given = sizeof menu;
  } else if (tag == kControlBevelButtonMenuValueTag && size >= 2) {
    const SInt16 item = GetButton()->GetCurrentMenuItem();
    if (data) std::memcpy(data, &item, sizeof item);
    given = sizeof item;
  }
  if (outSize) *outSize = given;
}

void LGABevelButtonImp::GetForeAndBackColors(RGBColor* outFore, RGBColor* outBack) const {
  if (outFore) *outFore = UGAColorRamp::GetBlackColor();
  if (outBack) *outBack = UGAColorRamp::GetColor(2);
}

// Centres the graphic in the frame: a 32 pixel icon in a frame from 0 to 50 starts at (50 - 32) /
// 2 = 9 and ends at 41. Text-only content or a missing picture gives an empty rectangle at the
// centre.
void LGABevelButtonImp::CalcLocalGraphicRect(Rect& outRect) {
  Rect f;
  mControlPane->CalcLocalFrameRect(f);
  SInt16 width = 0, height = 0;
  if (mContentType == kControlContentIconSuiteRes) {
    width = height = GetIconSizeSelector();
  } else if (mContentType == kControlContentPictRes) {
    Rect bounds = {};
    if (PicHandle pict = GetPicture(mContentResID)) QDGetPictureBounds(pict, &bounds);
    width = SInt16(bounds.right - bounds.left);
    height = SInt16(bounds.bottom - bounds.top);
  }
  outRect.top = SInt16(f.top + (f.bottom - f.top - height) / 2);
  outRect.left = SInt16(f.left + (f.right - f.left - width) / 2);
  outRect.bottom = SInt16(outRect.top + height);
  outRect.right = SInt16(outRect.left + width);
}

void LGABevelButtonImp::CalcLocalTitleRect(Rect& outRect) {
  mControlPane->CalcLocalFrameRect(outRect);
  if (mContentType == kControlContentTextOnly) return;
  Rect graphic;
  CalcLocalGraphicRect(graphic);
  // The title gets what is left below the graphic: in a frame from 0 to 60, a 32 pixel icon covers
  // 14 to 46 and the title has 46 to 60.
  outRect.top = graphic.bottom;
}

void LGABevelButtonImp::AdjustTransform(bool, bool redraw) {
  IconTransformType transform = kTransformNone;
  if (!IsEnabledAndActive())
    transform = kTransformDisabled;
  else if (GetButton()->IsPushed())
    transform = kTransformSelected;
  // An unchanged transform means the graphic already looks right, so it is not painted again.
  if (transform == mTransform) return;
  // Stored before the visibility test, so a hidden button has the right look when it is next
  // drawn.
  mTransform = transform;
  if (!redraw || !mControlPane->IsVisible() || !mControlPane->FocusDraw()) return;
  // The old graphic has to go first, because an icon need not cover its whole rectangle.
  WipeGraphic();
  DrawGraphic(GetBitDepth());
}

void LGABevelButtonImp::DrawGraphic(SInt16) {
  Rect r;
  CalcLocalGraphicRect(r);
  if (mContentType == kControlContentIconSuiteRes && mIconSuiteH) {
    PlotIconSuite(&r, kAlignNone, mTransform, mIconSuiteH);
  } else if (mContentType == kControlContentPictRes) {
    if (PicHandle pict = GetPicture(mContentResID)) DrawPicture(pict, &r);
  }
}

void LGABevelButtonImp::DrawTitle(SInt16) {
  Rect r;
  CalcLocalTitleRect(r);
  DrawControlTitle(mTitle, r, IsEnabledAndActive());
}

void LGABevelButtonImp::DrawPopupGlyph() {
  Rect f;
  mControlPane->CalcLocalFrameRect(f);
  const RGBColor ink = UGAColorRamp::GetColor(IsEnabledAndActive() ? 13 : 7);
  RGBForeColor(&ink);
  // A triangle pointing down, 7 pixels wide, 4 in from the right.
  const SInt16 top = SInt16((f.top + f.bottom) / 2 - 2), right = SInt16(f.right - 4);
  // Each row loses a pixel at both ends: the first runs from right - 7 to right - 1, the last is
  // the single pixel at right - 4.
  for (SInt16 row = 0; row < 4; ++row) {
    MoveTo(SInt16(right - 7 + row), SInt16(top + row));
    LineTo(SInt16(right - 1 - row), SInt16(top + row));
  }
}

bool LGABevelButtonImp::DrawsBlackAndWhite() const {
  // Depths up to 3 bits take the black-and-white form, except in a buffered port, which takes the
  // colour form at any depth.
  return !QDIsPortBuffered(GetWindowPort(mControlPane->GetMacWindow())) && GetBitDepth() <= 3;
}

// Measures the current port rather than the button's window, so drawing into an offscreen world
// goes by that world's depth. With no port or pixel map it answers 32, which selects the colour
// form.
SInt16 LGABevelButtonImp::GetBitDepth() const {
  GrafPtr port = nullptr;
  GetPort(&port);
  PixMapHandle pm = port ? GetPortPixMap(port) : nullptr;
  return pm ? GetPixDepth(pm) : SInt16(32);
}

// Restores the background the superview would show there, or plain colours without one. Those
// colours stay set in the port afterwards.
void LGABevelButtonImp::EraseWithSuperColors(const Rect& r) const {
  if (LView* super = mControlPane->GetSuperView())
    super->ApplyForeAndBackColors();
  else
    StColorPenState::Normalize();
  EraseRect(&r);
}

void LGABevelButtonImp::DrawBevelButtonNormal() {
  if (DrawsBlackAndWhite())
    DrawBevelButtonNormalBW();
  else
    DrawBevelButtonNormalColor();
}

void LGABevelButtonImp::DrawBevelButtonPushed() {
  if (DrawsBlackAndWhite())
    DrawBevelButtonPushedBW();
  else
    DrawBevelButtonPushedColor();
}

void LGABevelButtonImp::DrawBevelButtonDimmed() {
  if (DrawsBlackAndWhite())
    DrawBevelButtonDimmedBW();
  else
    DrawBevelButtonDimmedColor();
}

void LGABevelButtonImp::DrawBevelButtonNormalColor() { DrawThemeBevel(IsEnabledAndActive() ? kThemeStateActive : kThemeStateInactive); }

void LGABevelButtonImp::DrawBevelButtonPushedColor() { DrawThemeBevel(kThemeStatePressed); }

void LGABevelButtonImp::DrawBevelButtonDimmedColor() {
  // Dimmed covers two cases: a disabled button looks unavailable, while an enabled one that is not
  // active looks merely inactive.
  DrawThemeBevel(!mControlPane->IsEnabled() ? kThemeStateUnavailable : kThemeStateInactive);
}

void LGABevelButtonImp::DrawThemeBevel(ThemeDrawState state) {
  Rect f;
  mControlPane->CalcLocalFrameRect(f);
  // Selected and pushed are separate: the first sets the on or off value, the second arrives as
  // the pressed state.
  const ThemeButtonDrawInfo info = {state, GetButton()->IsSelected() ? kThemeButtonOn : kThemeButtonOff,
                                    kThemeAdornmentNone};
  DrawThemeButton(&f, kThemeBevelButton, &info, nullptr, nullptr, nullptr, 0);
}

void LGABevelButtonImp::DrawBevelButtonNormalBW() {
  Rect f;
  mControlPane->CalcLocalFrameRect(f);
  FillIn(0, f);
  FrameIn(13, f);
}

void LGABevelButtonImp::DrawBevelButtonPushedBW() {
  Rect f;
  mControlPane->CalcLocalFrameRect(f);
  FillIn(13, f);
}

void LGABevelButtonImp::DrawBevelButtonDimmedBW() {
  Rect f;
  mControlPane->CalcLocalFrameRect(f);
  FillIn(0, f);
  Pattern grey;
  // The grey pattern breaks up the frame line to make it look dim; PenNormal then keeps the
  // pattern out of later drawing.
  PenPat(GetQDGlobalsGray(&grey));
  FrameIn(13, f);
  PenNormal();
}

void LGABevelButtonImp::WipeGraphic() {
  Rect r;
  CalcLocalGraphicRect(r);
  EraseWithSuperColors(r);
}

void LGABevelButtonImp::WipeTitle() {
  Rect r;
  CalcLocalTitleRect(r);
  EraseWithSuperColors(r);
}

void LGABevelButtonImp::StateChanged() { AdjustTransform(false, true); }

void LGABevelButtonImp::TitleChanged(ConstStr255Param title) {
  // A null title counts as an empty one. The text is stored before the visibility test, so a
  // hidden button shows it later.
  SetTitleText(title ? title : reinterpret_cast<ConstStr255Param>("\0"));
  if (!mControlPane->IsVisible() || !mControlPane->FocusDraw()) return;
  StColorPenState pen;
  StColorPenState::Normalize();
  // Wiping must come before drawing, or the old title would show through the new one.
  WipeTitle();
  DrawTitle(GetBitDepth());
}
