/*
 * Draws one tab, works out its shape and follows the mouse on it. Tracking changes just the pushed
 * state; on release the value becomes 1, and that change reaches the listeners as the tab's value
 * message. Drawing goes from back to front: the strip's background and shadow, the two ends, the
 * body, the icon, then the title. The fill colour is handed on to the title through the port's
 * fore colour, so the steps of DrawSelf depend on their order.
 */
#include "CLFTabsButton.h"

#include <algorithm>
#include <cstring>

#include "Appearance.h"
#include "CLFTabsButtonView.h"
#include "CoreFoundation/CFString.h"
#include "LGWorld.h"
#include "UDrawingState.h"
#include "UGAColorRamp.h"
#include "ULFDrawingUtils.h"
#include "UTextTraits.h"

namespace {

// Held at 0 because an unsigned channel would wrap: 0x1000 less 0x1111 gives 0 rather than 0xFEEF.
UInt16 Lowered(UInt16 v, UInt16 by) { return v > by ? UInt16(v - by) : 0; }

const BitMap* PortBits() {
  GrafPtr port = nullptr;
  GetPort(&port);
  return port ? GetPortBitMapForCopyBits(port) : nullptr;
}

}  // namespace

CLFTabsButton::CLFTabsButton() : LControl(0, Rect{}, 0) { mMaxValue = 1; }

// The icon suite is loaded anew from the copied resource ID instead of taking over the other tab's
// handle. The pushed state is not copied, so the new tab starts unpushed.
CLFTabsButton::CLFTabsButton(const CLFTabsButton& other)
    : LAttachable(), LControl(other.mPaneID, other.mFrame, other.mValueMessage, other.mValue), LGATitleMixin(other),
      LGAIconSuiteMixin() {
  mMinValue = other.mMinValue;
  mMaxValue = other.mMaxValue;
  mSelectedColor = other.mSelectedColor;
  mUnselectedColor = other.mUnselectedColor;
  mEastTab = other.mEastTab;
  mTitleMargin = other.mTitleMargin;
  mWantsLargeTab = other.mWantsLargeTab;
  mSizeSelector = other.mSizeSelector;
  mIconSuiteID = other.mIconSuiteID;
  LoadIconSuiteHandle();
}

CLFTabsButton::CLFTabsButton(const SPaneInfo& paneInfo, const SControlInfo& controlInfo, ConstStr255Param title,
                             bool hiliteTitle, ResIDT textTraitsID, ResIDT iconSuiteID, bool wantsLargeTab,
                             bool eastTab, UInt32 titleMargin)
    : LControl(paneInfo, controlInfo), mEastTab(eastTab), mTitleMargin(titleMargin), mWantsLargeTab(wantsLargeTab) {
  SetTitleText(title);
  mHiliteTitle = hiliteTitle;
  mTextTraitsID = textTraitsID;
  mIconSuiteID = iconSuiteID;
  LoadIconSuiteHandle();
  // Has to follow the loading, since the size is left alone while there is no suite.
  CalcIconSuiteSize();
}

void CLFTabsButton::SetTabsColor(const RGBColor& selected, const RGBColor& unselected) {
  mSelectedColor = selected;
  mUnselectedColor = unselected;
}

void CLFTabsButton::SetValue(SInt32 value) {
  LControl::SetValue(value);
  Refresh();
}

StringPtr CLFTabsButton::GetDescriptor(Str255 out) const { return GetTitle(out); }

void CLFTabsButton::SetDescriptor(ConstStr255Param title) {
  SetTitleText(title);
  Refresh();
}

// Climbs three levels: the strip, the tab control's view, and the view around it. The result is
// null when the chain ends sooner.
LView* CLFTabsButton::GetTabsPanelSuperView() const {
  LView* v = GetSuperView();
  for (int up = 1; v && up < 3; ++up) v = v->GetSuperView();
  return v;
}

// ---- hit testing and tracking

Boolean CLFTabsButton::PointIsInFrame(SInt32 h, SInt32 v) const {
  StRegion shape(CalcTabButtonRegion());
  return shape && PtInRgn(Point{SInt16(v), SInt16(h)}, shape);
}

// A selected tab is never pushed, and moving the mouse out of the tab takes the pushed state away
// again.
void CLFTabsButton::HotSpotAction(SInt16, Boolean inside, Boolean) { SetPushedState(inside && !IsSelected()); }

// The pushed state still tells whether the mouse was inside at the end, so it is read before it is
// reset. A release outside, or on the selected tab, changes no value.
void CLFTabsButton::DoneTracking(SInt16, Boolean) {
  const bool wasPushed = mPushed;
  SetPushedState(false);
  if (wasPushed && !IsSelected()) SetValue(1);
}

void CLFTabsButton::SetPushedState(bool pushed) {
  if (pushed == mPushed) return;
  mPushed = pushed;
  if (HasIconSuite()) mTransform = !IsEnabled() ? kTransformDisabled : pushed ? kTransformSelected : kTransformNone;
  Refresh();
}

void CLFTabsButton::Retransform(bool when, IconTransformType transform) {
  if (!when) return;
  mTransform = transform;
  Refresh();
}

// Each of these four hooks tests the other condition, so the icon looks normal just when the tab
// is both enabled and active. Enabling a tab in an inactive window leaves the icon dimmed until
// activation.
void CLFTabsButton::EnableSelf() { Retransform(IsActive(), kTransformNone); }
void CLFTabsButton::DisableSelf() { Retransform(IsActive(), kTransformDisabled); }
void CLFTabsButton::ActivateSelf() { Retransform(IsEnabled(), kTransformNone); }
void CLFTabsButton::DeactivateSelf() { Retransform(IsEnabled(), kTransformDisabled); }

// ---- geometry

void CLFTabsButton::CalcLargeTabButtonRect(Rect& outRect) const {
  CalcLocalFrameRect(outRect);
  if (mEastTab) {
    outRect.top = SInt16(outRect.top + ULFDrawingUtils::sPartsPlace[kEastTabTLSlope].height);
    outRect.bottom = SInt16(outRect.bottom - ULFDrawingUtils::sPartsPlace[kEastTabBRSlope].height);
  } else {
    outRect.left = SInt16(outRect.left + ULFDrawingUtils::sPartsPlace[kNorthTabTLSlope].width);
    outRect.right = SInt16(outRect.right - ULFDrawingUtils::sPartsPlace[kNorthTabBRSlope].width);
  }
}

// Small tabs are flat rectangles over their whole frame.
void CLFTabsButton::CalcSmallTabButtonRect(Rect& outRect) const { CalcLocalFrameRect(outRect); }

void CLFTabsButton::CalcTabButtonRect(Rect& outRect) const {
  if (mWantsLargeTab)
    CalcLargeTabButtonRect(outRect);
  else
    CalcSmallTabButtonRect(outRect);
}

RgnHandle CLFTabsButton::CalcTabButtonRegion() const {
  return mWantsLargeTab ? CalcLargeTabButtonRegion() : CalcSmallTabButtonRegion();
}

RgnHandle CLFTabsButton::CalcSmallTabButtonRegion() const {
  Rect f;
  CalcLocalFrameRect(f);
  RgnHandle shape = NewRgn();
  RectRgn(shape, &f);
  return shape;
}

// Joins the body rectangle with the masks of the two end parts. Release hands the region to the
// caller, who must dispose of it.
RgnHandle CLFTabsButton::CalcLargeTabButtonRegion() const {
  Rect f, body;
  CalcLocalFrameRect(f);
  CalcLargeTabButtonRect(body);
  StRegion shape;
  RectRgn(shape, &body);
  Rect b;
  {
    StRegion end(ULFDrawingUtils::BuildPartsMask(mEastTab ? kEastTabTLSlope : kNorthTabTLSlope));
    GetRegionBounds(end, &b);
    // The mask comes with its own origin; moving it by the difference of the corners puts its top
    // left on the frame's. The other end is set against the bottom right in the same way.
    OffsetRgn(end, SInt16(f.left - b.left), SInt16(f.top - b.top));
    UnionRgn(shape, end, shape);
  }
  StRegion end(ULFDrawingUtils::BuildPartsMask(mEastTab ? kEastTabBRSlope : kNorthTabBRSlope));
  GetRegionBounds(end, &b);
  OffsetRgn(end, SInt16(f.right - b.right), SInt16(f.bottom - b.bottom));
  UnionRgn(shape, end, shape);
  return shape.Release();
}

// An east tab's title is laid out as if the tab lay flat, with width and height exchanged and the
// top left corner kept. A frame at top 50, left 200, 22 wide and 90 high gives a box from 200 to
// 290 across; without margin or icon the title then runs from 211 to 279.
void CLFTabsButton::CalcTitleRect(Rect& outRect) const {
  StTextState saved;
  UTextTraits::SetPortTextTraits(mTextTraitsID);
  FontInfo info;
  GetFontInfo(&info);
  Rect f;
  CalcLocalFrameRect(f);
  outRect = f;
  if (mEastTab)
    outRect = {f.top, f.left, SInt16(f.top + (f.right - f.left)), SInt16(f.left + (f.bottom - f.top))};
  // Puts the baseline 2 pixels above the bottom of a large tab and 6 above that of a small one.
  // With a descent of 3, a large tab's box ends 1 pixel below the frame, and 3 up from there is
  // the baseline.
  outRect.bottom = SInt16(outRect.bottom - ((mWantsLargeTab ? 2 : 6) - info.descent));
  outRect.left = SInt16(outRect.left + SInt32(mTitleMargin) + 11 + (HasIconSuite() ? 20 : 0));
  outRect.right = SInt16(outRect.right - SInt32(mTitleMargin) - 11);
  outRect.top = SInt16(outRect.bottom - (info.ascent + info.descent) - 1);
}

void CLFTabsButton::CalcIconLocation(Point& outWhere) const {
  Rect f;
  CalcLocalFrameRect(f);
  outWhere = {SInt16(f.top + 3), SInt16(f.left + 11)};
}

Boolean CLFTabsButton::CalcLocalIconRect(Rect& outRect) const {
  if (!HasIconSuite()) return false;
  Point at;
  CalcIconLocation(at);
  outRect = {at.v, at.h, SInt16(at.v + mSizeSelector), SInt16(at.h + 16)};
  return true;
}

void CLFTabsButton::CalcIconSuiteSize() {
  if (HasIconSuite()) mSizeSelector = mWantsLargeTab ? 16 : 12;
}

// ---- drawing

RGBColor CLFTabsButton::CalcFillColor() const {
  RGBColor c = IsSelected() ? mSelectedColor : mUnselectedColor;
  if (mPushed)
    c = {Lowered(mUnselectedColor.red, 0x1111), Lowered(mUnselectedColor.green, 0x1111),
         Lowered(mUnselectedColor.blue, 0x1111)};
  if (!IsEnabled() || !IsActive()) {
    const RGBColor g = UGAColorRamp::GetColor(1);
    c = {UInt16((c.red + g.red) / 2), UInt16((c.green + g.green) / 2), UInt16((c.blue + g.blue) / 2)};
  }
  return c;
}

void CLFTabsButton::DrawLargeTabTLSlope(const RGBColor& colour, SInt16 mode) {
  Rect f;
  CalcLocalFrameRect(f);
  const ETabsParts part = mEastTab ? kEastTabTLSlope : kNorthTabTLSlope;
  const SPartsPlace& p = ULFDrawingUtils::sPartsPlace[part];
  const Rect r = {f.top, f.left, SInt16(f.top + p.height), SInt16(f.left + p.width)};
  ULFDrawingUtils::DrawParts(part, colour, PortBits(), r, mode, nullptr);
}

void CLFTabsButton::DrawLargeTabBRSlope(const RGBColor& colour, SInt16 mode) {
  Rect f;
  CalcLocalFrameRect(f);
  const ETabsParts part = mEastTab ? kEastTabBRSlope : kNorthTabBRSlope;
  const SPartsPlace& p = ULFDrawingUtils::sPartsPlace[part];
  const Rect r = {SInt16(f.bottom - p.height), SInt16(f.right - p.width), f.bottom, f.right};
  ULFDrawingUtils::DrawParts(part, colour, PortBits(), r, mode, nullptr);
}

void CLFTabsButton::DrawIconSuite() {
  Rect r;
  if (!CalcLocalIconRect(r)) return;
  StColorPenState pen;
  PenNormal();
  PlotIconSuite(&r, kAlignNone, mTransform, mIconSuiteH);
}

void CLFTabsButton::DrawSelf() {
  StColorPenState pen;
  PenNormal();
  Rect f;
  CalcLocalFrameRect(f);
  if (auto* view = dynamic_cast<CLFTabsButtonView*>(GetSuperView())) {
    view->ApplyForeAndBackColors();
    // Erased in the surrounding colours, so that the corners outside the rounded ends do not keep
    // old pixels. The shadow must come after this, or it would be wiped out.
    EraseRect(&f);
    view->DrawShadow(this);
  }
  const RGBColor c = CalcFillColor();
  if (mWantsLargeTab) {
    DrawLargeTabTLSlope(c, srcCopy);
    DrawLargeTabBRSlope(c, srcCopy);
  } else {
    DrawSmallTabLeftSlope();
    DrawSmallTabRightSlope();
  }
  Rect body;
  CalcTabButtonRect(body);
  RGBForeColor(&c);
  PaintRect(&body);
  // After the body, which would cover it.
  if (HasIconSuite()) {
    DrawIconSuite();
    // DrawTabButtonTitle reads its fill from the fore colour, so the colour must be right again
    // after the icon.
    RGBForeColor(&c);
  }
  if (mTitle[0]) DrawTabButtonTitle();
}

void CLFTabsButton::DrawTabButtonTitle() {
  // Taken before the text traits are set, as they may bring a colour of their own.
  RGBColor fill;
  GetForeColor(&fill);
  StTextState text;
  StColorPenState colours;
  UTextTraits::SetPortTextTraits(mTextTraitsID);
  Rect t;
  CalcTitleRect(t);
  LGWorld* turned = nullptr;
  if (mEastTab) {
    // The world has the title's own bounds, so the same rectangle serves for drawing on and off
    // screen.
    turned = new LGWorld(t, 32);
    turned->BeginDrawing();
    RGBForeColor(&fill);
    PaintRect(&t);
    // Set a second time because text settings belong to a port, and the offscreen world is now the
    // current one.
    UTextTraits::SetPortTextTraits(mTextTraitsID);
  }
  if (!IsSelected()) {
    RGBColor ink;
    GetForeColor(&ink);
    ink = {Lowered(ink.red, 0x3B3B), Lowered(ink.green, 0x3B3B), Lowered(ink.blue, 0x3333)};
    RGBForeColor(&ink);
  }
  if (CFStringRef s = CFStringCreateWithPascalString(nullptr, mTitle, kCFStringEncodingMacRoman)) {
    DrawThemeTextBox(s, kThemeSystemFont, kThemeStateActive, false, &t, HasIconSuite() ? teFlushLeft : teCenter,
                     nullptr);
    CFRelease(s);
  }
  if (!turned) return;
  turned->EndDrawing();
  Rect f;
  CalcLocalFrameRect(f);
  const SInt16 w = SInt16(t.right - t.left), h = SInt16(t.bottom - t.top);
  // Offsets along the tab are taken from the tab's own left edge.
  const SInt16 along = SInt16(f.top + t.left - f.left);
  // Width and height change places here. In the frame at top 50, left 200, a title from 211 to 279
  // lands at 61 to 129 down the tab.
  const Rect d = {along, f.left, SInt16(along + w), SInt16(f.left + h)};
  const Rect at0 = {0, 0, SInt16(d.bottom - d.top), SInt16(d.right - d.left)};
  LGWorld upright(at0, 32);
  Rect from;
  turned->GetBounds(from);
  ULFDrawingUtils::RotateBits(GetGWorldPixMap(turned->GetMacGWorld()), GetGWorldPixMap(upright.GetMacGWorld()), from,
                              at0);
  // Must wait until the bits are rotated, as they are read from this world.
  delete turned;
  // CopyBits colours an image with the port's fore and back colours; black on white leaves the
  // pixels as they are.
  const RGBColor black = {0, 0, 0}, white = {0xFFFF, 0xFFFF, 0xFFFF};
  RGBForeColor(&black);
  RGBBackColor(&white);
  GrafPtr port = nullptr;
  GetPort(&port);
  upright.CopyImage(port, d, srcCopy);
}
