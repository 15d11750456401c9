/*
 * Paints the flat button in layers: the DrawBevelButton methods lay the face with its edges, then
 * DrawGraphic plots an icon chosen from the button's hover state. Setting icon content through
 * SetDataTag switches mContentType, which steers both the placing and the drawing of the graphic;
 * other content falls back to the base class. AdjustTransform repaints just the graphic, wiping
 * the background behind it first so that the old icon does not show through.
 */
#include "CFlatButtonImp.h"

#include <algorithm>
#include <cstring>

#include "CCapMgr.h"
#include "CFlatButton.h"
#include "MacWindows.h"
#include "StOffscreen.h"
#include "UDrawingState.h"
#include "UGraphicUtils.h"

namespace {

// While it is 0, a hovered button shows its third icon.
constexpr UInt32 kCapThumbnail = 0x806D;

const RGBColor kDarken = {0x6666, 0x6666, 0x6666};

// A negative distance grows the rectangle; the wipe methods use this.
Rect Inset(const Rect& r, SInt16 d) {
  return {SInt16(r.top + d), SInt16(r.left + d), SInt16(r.bottom - d), SInt16(r.right - d)};
}

// Rectangles that do not meet give an empty one, not an inverted one: a right edge of 10 against a
// left edge of 20 becomes left 20, right 20.
Rect Intersect(const Rect& a, const Rect& b) {
  Rect r = {std::max(a.top, b.top), std::max(a.left, b.left), std::min(a.bottom, b.bottom), std::min(a.right, b.right)};
  if (r.bottom < r.top) r.bottom = r.top;
  if (r.right < r.left) r.right = r.left;
  return r;
}

bool IsEmpty(const Rect& r) { return r.right <= r.left || r.bottom <= r.top; }

}  // namespace

CFlatButton* CFlatButtonImp::GetFlatButton() const { return dynamic_cast<CFlatButton*>(mControlPane); }

void CFlatButtonImp::DrawSelf() {
  StColorPenState pen;
  StColorPenState::Normalize();
  DrawFace();
  DrawContents(QDIsPortBuffered(GetWindowPort(mControlPane->GetMacWindow())) ? SInt16(32) : GetBitDepth());
}

void CFlatButtonImp::SetDataTag(SInt16 part, FourCharCode tag, Size size, void* data) {
  const auto* content = static_cast<const ControlButtonContentInfo*>(data);
  CFlatButton* button = GetFlatButton();
  // The size is checked before the content type is read, so a short buffer goes to the base class
  // unread here.
  if (tag != kControlContentTag || !content || size < Size(sizeof *content) ||
      content->contentType != kControlContentIconRef || !button) {
    LGABevelButtonImp::SetDataTag(part, tag, size, data);
    return;
  }
  mContentType = kControlContentIconRef;
  button->SetNormalIcon(content->u.iconRef);
  button->Draw(nullptr);
}

void CFlatButtonImp::GetDataTag(SInt16 part, FourCharCode tag, Size size, void* data, Size* outSize) const {
  if (tag == kControlBevelButtonMenuHandleTag) {
    if (outSize) *outSize = 0;
    return;
  }
  if (tag == kControlBevelButtonMenuValueTag) {
    const SInt16 item = GetButton()->GetCurrentMenuItem();
    // A null or short buffer gets no data, yet the needed size is still reported below, so a
    // caller can ask for it first.
    if (data && size >= Size(sizeof item)) std::memcpy(data, &item, sizeof item);
    if (outSize) *outSize = sizeof item;
    return;
  }
  LGABevelButtonImp::GetDataTag(part, tag, size, data, outSize);
}

void CFlatButtonImp::GetForeAndBackColors(RGBColor* outFore, RGBColor* outBack) const {
  if (outFore) *outFore = {0, 0, 0};
  if (outBack) *outBack = {0xFFFF, 0xFFFF, 0xFFFF};
}

void CFlatButtonImp::CalcLocalGraphicRect(Rect& outRect) {
  CFlatButton* button = GetFlatButton();
  if (mContentType != kControlContentIconRef || !button) {
    LGABevelButtonImp::CalcLocalGraphicRect(outRect);
    return;
  }
  const SInt16 size = button->GetIconSize() == 1 ? 32 : 16;
  Rect f;
  mControlPane->CalcLocalFrameRect(f);
  // A 16-pixel icon in a 24-pixel frame starts 4 pixels in. In a 10-pixel frame it starts at -3
  // and overhangs; DrawIconRef clips that to the face.
  outRect.top = SInt16(f.top + (f.bottom - f.top - size) / 2);
  outRect.left = SInt16(f.left + (f.right - f.left - size) / 2);
  outRect.bottom = SInt16(outRect.top + size);
  outRect.right = SInt16(outRect.left + size);
}

void CFlatButtonImp::AdjustTransform(bool mouseInButton, bool redraw) {
  LBevelButton* button = GetButton();
  // Disabled outranks selected, and selected outranks pushed. A selected button takes the selected
  // transform just while the mouse is in it; a pushed one takes it regardless.
  IconTransformType transform = kTransformNone;
  if (!IsEnabledAndActive())
    transform = kTransformDisabled;
  else if (button->IsSelected())
    transform = mouseInButton ? kTransformSelected : kTransformNone;
  else if (button->IsPushed())
    transform = kTransformSelected;
  if (transform == mTransform) return;
  // Stored before the early return, so a hidden button has the new state when it is next drawn.
  mTransform = transform;
  if (!redraw || !mControlPane->IsVisible() || !mControlPane->FocusDraw()) return;
  StColorPenState pen;
  StColorPenState::Normalize();
  WipeGraphic();
  DrawGraphic(QDIsPortBuffered(GetWindowPort(mControlPane->GetMacWindow())) ? SInt16(32) : GetBitDepth());
}

void CFlatButtonImp::DrawGraphic(SInt16 depth) {
  if (mContentType == kControlContentIconRef)
    DrawIconRef(depth);
  else
    LGABevelButtonImp::DrawGraphic(depth);
}

void CFlatButtonImp::DrawEdges(const Rect& f, const RGBColor& topLeft, const RGBColor& bottomRight,
                               const RGBColor& corner) {
  RGBForeColor(&topLeft);
  MoveTo(f.left, SInt16(f.bottom - 1));
  LineTo(f.left, f.top);
  LineTo(SInt16(f.right - 1), f.top);
  RGBForeColor(&bottomRight);
  MoveTo(f.left, SInt16(f.bottom - 1));
  LineTo(SInt16(f.right - 1), SInt16(f.bottom - 1));
  LineTo(SInt16(f.right - 1), f.top);
  // Both strokes run through these two corners, so their pixels are set last.
  SetCPixel(SInt16(f.right - 1), f.top, &corner);
  SetCPixel(f.left, SInt16(f.bottom - 1), &corner);
}

void CFlatButtonImp::DrawBevelButtonNormalColor() {
  CFlatButton* button = GetFlatButton();
  Rect f;
  mControlPane->CalcLocalFrameRect(f);
  if (button && button->IsHover()) {
    DrawEdges(f, button->mHoverHighlight, button->mHoverShadow, button->mHoverCorner);
    // Keeps the erase below off the edge just drawn.
    f = Inset(f, 1);
  }
  EraseWithSuperColors(f);
}

void CFlatButtonImp::DrawBevelButtonPushedColor() {
  CFlatButton* button = GetFlatButton();
  Rect f;
  mControlPane->CalcLocalFrameRect(f);
  if (button) DrawEdges(f, button->mPushedDarkEdge, button->mPushedShadow, button->mPushedCorner);
  WipeDarkened(Inset(f, 1), true);
}

void CFlatButtonImp::DrawBevelButtonDimmedColor() {
  Rect f;
  mControlPane->CalcLocalFrameRect(f);
  if (!GetButton()->IsPushed()) {
    EraseWithSuperColors(f);
    return;
  }
  if (IsEmpty(f)) return;
  StOffscreen offscreen(f, 32, nullptr, nullptr, nullptr, srcCopy);
  EraseWithSuperColors(f);
  UGraphicUtils::BlendGraphic(f, kDarken, RGBColor{0x8888, 0x8888, 0x8888});
}

void CFlatButtonImp::WipeDarkened(const Rect& r, bool darken) {
  if (IsEmpty(r)) return;
  StOffscreen offscreen(r, 32, nullptr, nullptr, nullptr, srcCopy);
  // The erase comes first because the blend darkens what is already drawn and needs the plain
  // background under it.
  EraseWithSuperColors(r);
  if (darken) UGraphicUtils::BlendGraphic(r, kDarken);
}

void CFlatButtonImp::WipeGraphic() {
  if (!mControlPane->IsVisible() || !mControlPane->FocusDraw()) return;
  Rect face, graphic;
  mControlPane->CalcLocalFrameRect(face);
  CalcLocalGraphicRect(graphic);
  // One pixel is added on each side, but not beyond the face: a graphic from 4 to 20 wipes 3 to
  // 21.
  WipeDarkened(Intersect(Inset(graphic, -1), face), GetButton()->IsSelected());
}

void CFlatButtonImp::WipeTitle() {
  if (!mControlPane->IsVisible() || !mControlPane->FocusDraw()) return;
  Rect face, title;
  mControlPane->CalcLocalFrameRect(face);
  CalcLocalTitleRect(title);
  WipeDarkened(Intersect(Inset(title, -1), face), GetButton()->IsSelected());
}

void CFlatButtonImp::DrawIconRef(SInt16) {
  CFlatButton* button = GetFlatButton();
  if (!button) return;
  IconRef icon = button->GetNormalIcon();
  if (button->IsHover() && button->GetHoverIcon()) icon = button->GetHoverIcon();
  // The third icon is tested last and so overrides the hover icon; a missing icon leaves the
  // earlier choice.
  if (button->IsHover() && button->GetThirdIcon() && CCapMgr::GetCapValue(kCapThumbnail, -1) == 0)
    icon = button->GetThirdIcon();
  if (!icon) return;
  Rect face, clip, graphic;
  mControlPane->CalcLocalFrameRect(face);
  GetClipRect(&clip);
  // The clip can only shrink here, and the old one returns when saved goes out of scope.
  StClipRgnState saved(Intersect(clip, face));
  CalcLocalGraphicRect(graphic);
  PlotIconRef(&graphic, kAlignNone, mTransform, kIconServicesNormalUsageFlag, icon);
}
