/*
 * Draws a titled panel shaped like a folder: a rounded tab with a bar below it, a white content
 * area and a coloured strip at the bottom. The shape is a region put together from rectangles and
 * ovals measured from CalcFrameRect, and DrawSelf uses it as the clip, so that plain rectangles
 * fill the rounded outline. Everything is composed in an offscreen, with a shadow while the view
 * is enabled and active and a dimming blend otherwise.
 */
#include "CSimpleView.h"

#include <cstring>

#include "Appearance.h"
#include "LStream.h"
#include "StOffscreen.h"
#include "UDrawingState.h"
#include "UGraphicUtils.h"
#include "UTextDrawing.h"

namespace {

// Takes top, bottom, left, right, which differs from the field order of Rect.
Rect Box(SInt32 top, SInt32 bottom, SInt32 left, SInt32 right) {
  return {SInt16(top), SInt16(left), SInt16(bottom), SInt16(right)};
}

void AddRect(RgnHandle rgn, const Rect& r) {
  RgnHandle part = NewRgn();
  RectRgn(part, &r);
  UnionRgn(rgn, part, rgn);
  DisposeRgn(part);
}

// The oval in the rectangle, cut to the second rectangle.
void AddOval(RgnHandle rgn, const Rect& oval, const Rect* cut = nullptr) {
  RgnHandle part = NewRgn();
  // While a region is open, FrameOval adds its outline to the region and draws nothing.
  OpenRgn();
  FrameOval(&oval);
  CloseRgn(part);
  if (cut) {
    RgnHandle keep = NewRgn();
    RectRgn(keep, cut);
    SectRgn(part, keep, part);
    DisposeRgn(keep);
  }
  UnionRgn(rgn, part, rgn);
  DisposeRgn(part);
}

void ClipTo(RgnHandle rgn, SInt16 dh, SInt16 dv) {
  RgnHandle moved = NewRgn();
  CopyRgn(rgn, moved);
  OffsetRgn(moved, dh, dv);
  // SetClip copies the region, so the moved one can be disposed of at once.
  SetClip(moved);
  DisposeRgn(moved);
}

}  // namespace

CSimpleView::CSimpleView(LStream* stream) : LView(stream) {
  *stream >> mTitleColor.red >> mTitleColor.green >> mTitleColor.blue;
  stream->ReadPString(mTitle);
}

StringPtr CSimpleView::GetDescriptor(Str255 out) const {
  std::memcpy(out, mTitle, size_t(mTitle[0]) + 1);
  return out;
}

void CSimpleView::SetDescriptor(ConstStr255Param text) {
  mTitle[0] = 0;
  if (text) std::memcpy(mTitle, text, size_t(text[0]) + 1);
}

void CSimpleView::ApplyForeAndBackColors() const {
  const RGBColor black = {0, 0, 0}, white = {0xFFFF, 0xFFFF, 0xFFFF};
  RGBForeColor(&black);
  RGBBackColor(&white);
}

// The two pixels left off at the right and bottom make room for the shadow, which is offset by up
// to 2.
void CSimpleView::CalcFrameRect(Rect& out) const {
  CalcLocalFrameRect(out);
  out.right = SInt16(out.right - 2);
  out.bottom = SInt16(out.bottom - 2);
}

SInt16 CSimpleView::GetTabWidth() const {
  StTextState text;
  TextFace(bold);
  // The 60 pixels are the 30 that DrawTitle leaves free on either side. The measure depends on the
  // font of the current port, as does the title's drawing.
  return SInt16(StringWidth(mTitle) + 60);
}

// The tab's upper corners are circles 20 wide, with a rectangle filling the gap between them. A
// title 40 wide gives a tab of 100: circles at 0 to 20 and 80 to 100, and the filling from 10 to
// 90. The bar under the tab stops 4 short of the right edge, where a cut oval rounds it off.
void CSimpleView::CalcTitleRegion(RgnHandle rgn) const {
  Rect f;
  CalcFrameRect(f);
  const SInt32 w = GetTabWidth();
  SetEmptyRgn(rgn);
  AddRect(rgn, Box(f.top + 18, f.top + 24, f.left, f.right - 4));
  AddRect(rgn, Box(f.top + 10, f.top + 18, f.left, f.left + w));
  AddRect(rgn, Box(f.top, f.top + 10, f.left + 10, f.left + w - 10));
  AddOval(rgn, Box(f.top, f.top + 20, f.left, f.left + 20));
  AddOval(rgn, Box(f.top, f.top + 20, f.left + w - 20, f.left + w));
  const Rect end = Box(f.top + 18, f.top + 24, f.right - 4, f.right);
  AddOval(rgn, Box(f.top + 18, f.top + 26, f.right - 8, f.right), &end);
}

void CSimpleView::CalcContentRegion(RgnHandle rgn) const {
  Rect f;
  CalcFrameRect(f);
  const Rect content = Box(f.top + 24, f.bottom - 6, f.left, f.right);
  RectRgn(rgn, &content);
}

void CSimpleView::CalcBottomFrameRegion(RgnHandle rgn) const {
  Rect f;
  CalcFrameRect(f);
  const Rect strip = Box(f.bottom - 6, f.bottom, f.left + 4, f.right - 4);
  RectRgn(rgn, &strip);
  const Rect leftEnd = Box(f.bottom - 8, f.bottom, f.left, f.left + 4);
  const Rect rightEnd = Box(f.bottom - 8, f.bottom, f.right - 4, f.right);
  // Each oval is 8 wide and cut to its outer half, so it rounds the corner without reaching past
  // the strip's end.
  AddOval(rgn, Box(f.bottom - 8, f.bottom, f.left, f.left + 8), &leftEnd);
  AddOval(rgn, Box(f.bottom - 8, f.bottom, f.right - 8, f.right), &rightEnd);
}

void CSimpleView::CalcSimpleViewRegion(RgnHandle rgn) const {
  RgnHandle part = NewRgn();
  CalcTitleRegion(rgn);
  CalcContentRegion(part);
  UnionRgn(rgn, part, rgn);
  CalcBottomFrameRegion(part);
  UnionRgn(rgn, part, rgn);
  DisposeRgn(part);
}

void CSimpleView::DrawTitle() {
  Rect f;
  CalcFrameRect(f);
  StTextState text;
  StColorPenState pen;
  TextFace(bold);
  const RGBColor white = {0xFFFF, 0xFFFF, 0xFFFF};
  RGBForeColor(&white);
  FontInfo info;
  GetFontInfo(&info);
  // The box's place from the tab's top, wherever the view lies.
  const SInt16 bottom = SInt16(18 - info.descent);
  Rect box;
  box.left = SInt16(f.left + 30);
  box.right = SInt16(f.left + GetTabWidth() - 30);
  box.bottom = SInt16(f.top + bottom);
  // With ascent 11 and descent 3, bottom is 15 and the top comes to 0.
  box.top = SInt16(f.top + (info.ascent + info.descent) - bottom + 1);
  UTextDrawing::DrawTruncatedWithJust(mTitle + 1, mTitle[0], box, teCenter);
}

void CSimpleView::DrawSelf() {
  Rect l, f;
  CalcLocalFrameRect(l);
  CalcFrameRect(f);
  if (l.right <= l.left || l.bottom <= l.top) return;
  StOffscreen offscreen(l, 0, nullptr, nullptr, nullptr, srcCopy);
  StColorPenState pen;
  StColorPenState::Normalize();
  RgnHandle saved = NewRgn(), view = NewRgn();
  GetClip(saved);
  {
    StColorPenState colours;
    // The pixels around the rounded shape take the superview's colours, so the panel's corners
    // blend into what lies behind. The inner scope then restores the drawing colours.
    if (LView* super = GetSuperView()) super->ApplyForeAndBackColors();
    EraseRect(&l);
  }
  CalcSimpleViewRegion(view);
  const bool lively = IsEnabled() && IsActive();
  if (lively) {
    Rect b;
    GetRegionBounds(view, &b);
    // The shadow is the panel's own shape blended twice, at offsets 2 and 1. It has to come before
    // the panel is painted, which covers all but the rims at the right and bottom.
    ClipTo(view, 2, 2);
    UGraphicUtils::BlendGraphic(Box(b.top + 2, b.bottom + 2, b.left + 2, b.right + 2), RGBColor{0x2222, 0x2222, 0x2222});
    ClipTo(view, 1, 1);
    UGraphicUtils::BlendGraphic(Box(b.top + 1, b.bottom + 1, b.left + 1, b.right + 1), RGBColor{0x4444, 0x4444, 0x4444});
  }
  SetClip(view);
  const RGBColor white = {0xFFFF, 0xFFFF, 0xFFFF};
  RGBBackColor(&white);
  EraseRect(&l);
  RGBForeColor(&mTitleColor);
  const Rect band = Box(f.top, f.top + 24, l.left, l.right);
  PaintRect(&band);
  DrawTitle();
  RGBForeColor(&mTitleColor);
  const Rect strip = Box(l.bottom - 6, l.bottom, l.left, l.right);
  PaintRect(&strip);
  // The clip is still the panel's shape, so the dimming leaves the surroundings untouched.
  if (!lively) UGraphicUtils::BlendGraphic(l, RGBColor{0x8888, 0x8888, 0x8888}, RGBColor{0xEEEE, 0xEEEE, 0xEEEE});
  SetClip(saved);
  DisposeRgn(view);
  DisposeRgn(saved);
}

void CSimpleView::ActivateSelf() {
  // Lively looks need both states, so activating a disabled view changes nothing on screen and
  // needs no redraw.
  if (IsEnabled()) Refresh();
}

void CSimpleView::DeactivateSelf() {
  if (IsEnabled()) Refresh();
}

void CSimpleView::EnableSelf() {
  // The same holds the other way round: in an inactive view, enabling does not alter the dimmed
  // look.
  if (IsActive()) Refresh();
}

void CSimpleView::DisableSelf() {
  if (IsActive()) Refresh();
}
