/*
 * Draws a picture button and tests hits against its shape. The constructor turns the mask picture
 * into a region once; the face picture is fetched and released at each use. Activation, enabling
 * and mouse tracking set mTransform, and DrawGraphic turns that into a blend over face and title.
 */
#include "CPictButton.h"

#include "Appearance.h"
#include "LStream.h"
#include "Resources.h"
#include "UDrawingState.h"
#include "UGraphicUtils.h"
#include "UTextTraits.h"

namespace {

constexpr SInt16 kPressed = 0x4000;
constexpr SInt16 kDisabled = 1;

void ReleasePicture(PicHandle picture) { ReleaseResource(reinterpret_cast<Handle>(picture)); }

}  // namespace

CPictButton::CPictButton(LStream* stream) : LControl(stream) {
  SInt16 maskID = 0;
  *stream >> mPictureID >> maskID >> mTextTraitsID;
  stream->ReadPString(mTitle);
  PicHandle mask = GetPicture(maskID);
  // Without a mask the region stays null, which the other methods read as a plain rectangle.
  if (!mask) return;
  // The mask drawn into one bit a pixel: its dark pixels are the button's shape.
  Rect bounds;
  QDGetPictureBounds(mask, &bounds);
  GWorldPtr world = nullptr;
  if (NewGWorld(&world, 1, &bounds, nullptr, nullptr, 0) == noErr) {
    CGrafPtr port = nullptr;
    GDHandle device = nullptr;
    GetGWorld(&port, &device);
    SetGWorld(world, nullptr);
    // A new offscreen world has undefined pixels; any left dark would join the shape.
    EraseRect(&bounds);
    DrawPicture(mask, &bounds);
    // The caller's port and device come back before the world is disposed of.
    SetGWorld(port, device);
    mHitRegion = NewRgn();
    BitMapToRegion(mHitRegion, GetPortBitMapForCopyBits(world));
    DisposeGWorld(world);
  }
  ReleasePicture(mask);
}

CPictButton::~CPictButton() {
  if (mHitRegion) DisposeRgn(mHitRegion);
}

Rect CPictButton::PictureRect() const {
  PicHandle picture = GetPicture(mPictureID);
  if (!picture) return Rect{};
  Rect bounds, f;
  QDGetPictureBounds(picture, &bounds);
  ReleasePicture(picture);
  CalcLocalFrameRect(f);
  return {f.top, f.left, SInt16(f.top + bounds.bottom - bounds.top), SInt16(f.left + bounds.right - bounds.left)};
}

Boolean CPictButton::PointIsInFrame(SInt32 h, SInt32 v) const {
  // The base test comes first, so a shape that reaches beyond the frame does not hit there. Right
  // and bottom edges are outside, as in QuickDraw rectangles.
  if (!LControl::PointIsInFrame(h, v)) return false;
  Rect box;
  if (mHitRegion) {
    GetRegionBounds(mHitRegion, &box);
    Rect f;
    CalcPortFrameRect(f);
    box = {SInt16(box.top + f.top), SInt16(box.left + f.left), SInt16(box.bottom + f.top), SInt16(box.right + f.left)};
  } else {
    box = PictureRect();
  }
  return h >= box.left && h < box.right && v >= box.top && v < box.bottom;
}

void CPictButton::HotSpotAction(SInt16, Boolean inside, Boolean wasInside) {
  if (inside == wasInside) return;
  // Set before drawing, so that a failed focus still leaves the right state for the next draw.
  mTransform = inside ? kPressed : 0;
  if (FocusDraw()) DrawGraphic();
}

void CPictButton::EnableSelf() {
  // The look is normal only when the button is both active and enabled, so each of these four
  // methods checks the other condition; if that fails, there is nothing to change.
  if (!IsActive()) return;
  mTransform = 0;
  Refresh();
}

void CPictButton::ActivateSelf() {
  if (!IsEnabled()) return;
  mTransform = 0;
  Refresh();
}

void CPictButton::DisableSelf() {
  if (!IsActive()) return;
  mTransform = kDisabled;
  Refresh();
}

void CPictButton::DeactivateSelf() {
  if (!IsEnabled()) return;
  mTransform = kDisabled;
  Refresh();
}

void CPictButton::DrawGraphic() {
  StColorPenState pen;
  StColorPenState::Normalize();
  PicHandle picture = GetPicture(mPictureID);
  if (!picture) return;
  Rect bounds, f;
  QDGetPictureBounds(picture, &bounds);
  CalcLocalFrameRect(f);
  const Rect p = {f.top, f.left, SInt16(f.top + bounds.bottom - bounds.top), SInt16(f.left + bounds.right - bounds.left)};
  const SInt16 dh = SInt16(p.left - bounds.left), dv = SInt16(p.top - bounds.top);

  RgnHandle saved = NewRgn(), clip = NewRgn();
  GetClip(saved);
  if (mHitRegion) {
    // The stored region itself is moved to the frame, so each path from here must reach the move
    // back below; an early return would leave the shape displaced.
    OffsetRgn(mHitRegion, dh, dv);
    if (mTransform != kDisabled) {
      // What lies outside the button's shape, as it is.
      RectRgn(clip, &p);
      DiffRgn(clip, mHitRegion, clip);
      SectRgn(clip, saved, clip);
      SetClip(clip);
      DrawPicture(picture, &p);
    }
    // Blending happens under this clip, so darkening and washing out stay within the shape. The
    // title is drawn before the blend and changes with the face.
    SectRgn(mHitRegion, saved, clip);
  } else {
    CopyRgn(saved, clip);
  }
  SetClip(clip);
  DrawPicture(picture, &p);
  DrawTitle(p);
  if (mTransform == kPressed)
    UGraphicUtils::BlendGraphic(p, RGBColor{0x6666, 0x6666, 0x6666});
  else if (mTransform == kDisabled)
    UGraphicUtils::BlendGraphic(p, RGBColor{0x8888, 0x8888, 0x8888}, RGBColor{0xEEEE, 0xEEEE, 0xEEEE});
  if (mHitRegion) OffsetRgn(mHitRegion, SInt16(-dh), SInt16(-dv));
  ReleasePicture(picture);
  SetClip(saved);
  DisposeRgn(clip);
  DisposeRgn(saved);
}

void CPictButton::DrawTitle(const Rect& p) {
  StTextState text;
  // Sets the port's font before the measuring, which uses the current port font.
  const SInt16 just = UTextTraits::SetPortTextTraits(mTextTraitsID);
  CFStringRef title = CFStringCreateWithPascalString(nullptr, mTitle, CFStringGetSystemEncoding());
  if (!title) return;
  Point size = {0, 0};
  SInt16 baseline = 0;
  GetThemeTextDimensions(title, kThemeCurrentPortFont, kThemeStateActive, false, &size, &baseline);
  Rect box;
  box.left = p.left;
  box.right = p.right;
  // Centred, then one pixel up: a 12-pixel line in a picture from 0 to 30 runs from 8 to 20.
  box.top = SInt16(p.top + (p.bottom - p.top - size.v) / 2 - 1);
  box.bottom = SInt16(box.top + size.v);
  DrawThemeTextBox(title, kThemeCurrentPortFont, kThemeStateActive, false, &box, just, nullptr);
  CFRelease(title);
}
