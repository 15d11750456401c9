/*
 * Draws a ruler whose image is sized and scrolled to follow a target view, and moves an XOR
 * pointer line along it at idle time. Drawing runs from DrawSelf through DrawFace to the routine
 * of the unit, which works out the distance between marks and hands DrawMarks a function that
 * picks a mark's length and label by its index. The centimetre and pixel routines thin out their
 * labels by a spacing shared among the rulers, which AdjustRuler clears. The pointer line relies
 * on mMark telling which line is on screen, since drawing a line twice erases it.
 */
#include "CRuler.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "Appearance.h"
#include "CScanner.h"
#include "StOffscreen.h"
#include "UException.h"
#include "UDrawingState.h"
#include "UGAColorRamp.h"
#include "UTextTraits.h"

TArray<CRuler*> CRuler::sSiblings;
SInt32 CRuler::sLabelAdjust = 0;

namespace {

constexpr ResIDT kLabelTraits = 16007;
constexpr double kOverrun = 32;  // marks go on past the end, for the part still scrolling in

struct SMark {
  SInt16 units;  // 0: no mark
  long label;    // the number shown, or -1
};

}  // namespace

CRuler::CRuler(const SPaneInfo& pane, const SViewInfo& view, const LView* target, ERulerType type)
    : LView(pane, view), mTarget(target), mType(type) {
  sSiblings.AddItem(this);
  AdjustRuler(false);
}

CRuler::~CRuler() {
  StopIdling();
  sSiblings.Remove(this);
}

void CRuler::FinishCreateSelf() {
  LView::FinishCreateSelf();
  StartIdling();
}

void CRuler::AdjustRuler(bool refresh) {
  // NeedLabelSpacing can only raise the shared spacing, so it is cleared here to let it shrink
  // after a change of zoom or size.
  sLabelAdjust = 0;
  if (!mTarget) return;
  SDimension32 image;
  SPoint32 at;
  mTarget->GetImageSize(image);
  mTarget->GetScrollPosition(at);
  const Rect& tf = mTarget->GetFrame();
  const SInt32 fw = tf.right - tf.left, fh = tf.bottom - tf.top;
  const SInt32 ownW = mFrame.right - mFrame.left, ownH = mFrame.bottom - mFrame.top;
  if (mType == kRulerVertical) {
    ResizeImageTo(ownW, image.height + ownH - fh, false);
    ScrollPinnedImageBy(-mScrollPos.h, at.v - mScrollPos.v, false);
  } else {
    // The image exceeds the ruler's frame by as much as the target's image exceeds its own, so
    // both have the same scroll range: a target image of 1000 in a frame of 400 and a ruler 420
    // wide give 1020, and each can scroll by 600.
    ResizeImageTo(image.width + ownW - fw, ownH, false);
    ScrollPinnedImageBy(at.h - mScrollPos.h, -mScrollPos.v, false);
  }
  if (refresh) Refresh();
}

void CRuler::RefreshSiblingRuler() {
  for (ArrayIndexT i = 1; i <= sSiblings.GetCount(); ++i)
    if (sSiblings[i] != this) sSiblings[i]->Refresh();
}

void CRuler::NeedLabelSpacing(SInt32 spacing) {
  // Ignoring a spacing that is no larger also ends the exchange of refreshes: rulers asking for
  // the same spacing do not keep redrawing one another. The caller is not refreshed, as it reads
  // the new value in the drawing under way.
  if (spacing <= sLabelAdjust) return;
  sLabelAdjust = spacing;
  RefreshSiblingRuler();
}

// ---- the face -------------------------------------------------------------------------------

void CRuler::DrawSelf() {
  Rect frame;
  CalcPortFrameRect(frame);
  RGBColor grey = UGAColorRamp::GetColor(2);
  try {
    StOffscreen offscreen(frame, 32, nullptr, nullptr, &grey, srcCopy);
    DrawFace(frame);
  } catch (const LException&) {
    DrawFace(frame);  // no room for an offscreen: straight onto the port
  }
  const SInt16 mark = mMark;
  mMark = -1;  // what was drawn before is gone with the repaint
  // Had mMark kept the old position, DrawMousePosition would draw that line twice in XOR and leave
  // nothing visible.
  if (IsActive()) DrawMousePosition(mark);
}

void CRuler::DrawFace(const Rect& frame) {
  StColorPenState saved;
  StColorPenState::Normalize();
  const RGBColor grey = UGAColorRamp::GetColor(2);
  RGBForeColor(&grey);
  PaintRect(&frame);
  const RGBColor black = UGAColorRamp::GetColor(13);
  RGBForeColor(&black);
  const bool vertical = mType == kRulerVertical;
  switch (mUnit) {
    case kRulerInches: vertical ? DrawVerticalInchRuler() : DrawHorizontalInchRuler(); break;
    case kRulerCentimeters: vertical ? DrawVerticalCentimeterRuler() : DrawHorizontalCentimeterRuler(); break;
    default: vertical ? DrawVerticalPixelRuler() : DrawHorizontalPixelRuler(); break;
  }
}

double CRuler::Length() const { return mType == kRulerVertical ? mImageSize.height : mImageSize.width; }

template <class Mark>
void CRuler::DrawMarks(double step, Mark mark) {
  if (!(step > 0)) return;  // no scale yet: nothing to measure
  const bool vertical = mType == kRulerVertical;
  const SInt32 thickness = vertical ? mImageSize.width : mImageSize.height;
  // Mark lengths count in eighths of the thickness: on a ruler 16 pixels thick, 8 units cross it
  // fully and 5 units make 10 pixels.
  const SInt16 unit = SInt16(thickness / 8);
  Point origin;
  ImageToPortPoint(0, 0, origin);
  const double end = Length() + kOverrun;
  long i = 0;
  // The position stays fractional and is cut to a whole pixel only for drawing, so the rounding
  // does not add up: a step of 4.5 puts marks at 0, 4, 9 and 13. A step of zero would never reach
  // the end, hence the test at the top.
  for (double at = 0; at < end; at += step, ++i) {
    const SMark m = mark(i);
    const SInt16 p = SInt16(std::trunc(at));
    if (m.units > 0) {
      if (vertical) {
        MoveTo(SInt16(origin.h + mImageSize.width), SInt16(origin.v + p));
        LineTo(SInt16(origin.h + mImageSize.width - m.units * unit), SInt16(origin.v + p));
      } else {
        MoveTo(SInt16(origin.h + p), SInt16(origin.v + mImageSize.height));
        LineTo(SInt16(origin.h + p), SInt16(origin.v + mImageSize.height - m.units * unit));
      }
    }
    if (m.label < 0 || i == 0) continue;
    Str255 text;
    text[0] = UInt8(std::snprintf(reinterpret_cast<char*>(text + 1), 255, "%ld", m.label));
    if (vertical)
      DrawLabel(text, 1, SInt16(std::trunc(at - 1)), teFlushLeft);
    else
      DrawLabel(text, SInt16(std::trunc(at - 1)), 7, teFlushRight);
  }
}

void CRuler::DrawHorizontalInchRuler() {
  const double s = mViewDPI * mZoom / 16;  // a sixteenth of an inch
  DrawMarks(s, [s](long i) -> SMark {
    const long k = i % 16;
    // When an inch takes 8 pixels or fewer, the odd inches lose both mark and number. Finer
    // divisions appear as the step grows: at 72 dpi and zoom 1 it is 4.5 pixels, which shows
    // halves, quarters and eighths but no sixteenths.
    if (k == 0) return (s <= 0.5 && (i / 16) % 2) ? SMark{0, -1} : SMark{8, i / 16};
    if (k == 8) return {SInt16(s > 1.0 ? 5 : 0), -1};
    if (k == 4 || k == 12) return {SInt16(s > 2.0 ? 4 : 0), -1};
    if (k % 2 == 0) return {SInt16(s > 3.0 ? 3 : 0), -1};
    return {SInt16(s > 5.0 ? 2 : 0), -1};
  });
}

// DrawMarks turns the marks by mType, so one routine serves both directions.
void CRuler::DrawVerticalInchRuler() { DrawHorizontalInchRuler(); }

void CRuler::DrawHorizontalCentimeterRuler() {
  const double s = mViewDPI * mZoom / 10 / 2.54;  // a millimetre
  if (!(s > 0)) return;
  const double c = Length() / s / 10;
  // Past ten centimetres the spacing is about a tenth of their number, rounded and then made even.
  // At 2.83 pixels a millimetre, 700 pixels hold 24.7 centimetres: 0.5 + 2.47 truncates to 2, so
  // every second centimetre is numbered. This must come before sLabelAdjust is read below.
  if (sLabelAdjust != 0 || c > 10) NeedLabelSpacing(SInt32(std::trunc(0.5 + c / 10)) & ~1);
  long l = 1, g = 10;
  if (sLabelAdjust != 0) {
    l = sLabelAdjust;
    g = 10 * sLabelAdjust;
  }
  DrawMarks(s, [s, l, g](long i) -> SMark {
    const long r = i % g;
    if (r == 0) return i % l == 0 ? SMark{8, i / 10} : SMark{0, i / 10};
    if (r == g / 2) return {SInt16(s > 2.0 || sLabelAdjust != 0 ? 5 : 0), -1};
    if (r == g / 4 || r == 3 * g / 4) return {3, -1};
    return {SInt16(s > 3.0 ? 3 : 0), -1};
  });
}

void CRuler::DrawVerticalCentimeterRuler() { DrawHorizontalCentimeterRuler(); }

void CRuler::DrawHorizontalPixelRuler() {
  const SInt16 resolution = mResolution;
  const long most = CScanner::GetDPI(EDefaultResMode(16), 0);
  long f = 0;
  if (most > 0 && mResolution > most) {
    // The whole quotient later multiplies the labels: with a largest resolution of 600 and a scan
    // at 1200, f is 2 and the labels count twice as fast.
    f = mResolution / most;
    mResolution = SInt16(most);  // drawn as at the largest resolution, counted at its own
  }
  const double s = mResolution > 0 ? mZoom * 10 * mViewDPI / mResolution : 0;  // ten scan pixels
  if (s > 0) {
    // Labels lie l steps apart and full groups g steps apart, with l a multiple of g. At 300 dpi l
    // is 30, so the numbers run 300, 600 and so on, with unlabelled marks of 5 units at the
    // hundreds between. Scaling both by the shared spacing keeps that relation.
    long l = std::max<long>(10, (mResolution / 100) * 10), g = 10;
    const double c = Length() / s / double(l);
    if (sLabelAdjust != 0 || c > 10) NeedLabelSpacing(SInt32(std::trunc(0.6 + c / 10)));
    if (sLabelAdjust != 0) {
      l *= sLabelAdjust;
      g *= sLabelAdjust;
    }
    DrawMarks(s, [s, l, g, f](long i) -> SMark {
      const long r = i % g;
      if (r == 0) return i % l == 0 ? SMark{8, (f ? f * i : i) * 10} : SMark{5, -1};
      if (r == g / 2) return {SInt16(s > 1.0 ? 4 : 0), -1};
      return {SInt16(s > 3.0 ? 3 : 0), -1};
    });
  }
  // The cap above is meant for this drawing alone; the value from SetResolution has to survive for
  // the next one.
  mResolution = resolution;
}

void CRuler::DrawVerticalPixelRuler() { DrawHorizontalPixelRuler(); }

void CRuler::DrawLabel(ConstStr255Param text, short h, short v, short justification) {
  StColorPenState pen;
  StTextState textState;
  StColorPenState::Normalize();
  UTextTraits::SetPortTextTraits(kLabelTraits);
  GrafPtr port = nullptr;
  GetPort(&port);
  if (text[0] > 4) TextFace(Style(GetPortTextFace(port) | condense));
  FontInfo info;
  GetFontInfo(&info);
  const SInt16 w = StringWidth(text);
  Point origin;
  ImageToPortPoint(0, 0, origin);
  h = SInt16(h + origin.h);
  // From here h and v are port coordinates. The text ends at h when flush right and starts there
  // otherwise, with its baseline at v.
  v = SInt16(v + origin.v);
  Rect box = justification == teFlushRight
                 ? Rect{SInt16(v - info.ascent), SInt16(h - w - 1), SInt16(v + info.descent), h}
                 : Rect{SInt16(v - info.ascent), h, SInt16(v + info.descent), SInt16(h + w + 1)};
  Rect inside = box;
  InsetRect(&inside, 1, 1);
  const RGBColor grey = UGAColorRamp::GetColor(2), black = UGAColorRamp::GetColor(13);
  RGBForeColor(&grey);
  // The grey patch clears marks already drawn under the number; being inset by a pixel, it leaves
  // the edge of the box alone.
  PaintRect(&inside);
  RGBForeColor(&black);
  MoveTo(justification == teFlushRight ? SInt16(h - w) : h, v);
  DrawString(text);
}

// ---- the pointer line -----------------------------------------------------------------------

void CRuler::SpendTime(const EventRecord& event) {
  Point port = event.where;
  GlobalToPortPoint(port);
  SetMousePosition(port);
}

void CRuler::SetMousePosition(const Point& portPoint) {
  const SInt16 before = mMark;
  if (IsActive() && mTarget && mTarget->PointIsInFrame(portPoint.h, portPoint.v)) {
    SPoint32 local;
    mTarget->PortToImagePoint(portPoint, local);
    const SInt16 position = SInt16(mType == kRulerVertical ? local.v : local.h);
    // An unchanged position must not be drawn again: the XOR would erase the line while mMark
    // still claimed it was there.
    if (position != mMark) DrawMousePosition(position);
  } else {
    DrawMousePosition(-1);
  }
  // A line drawn outside an update does not stay in the window's picture: the window's next
  // update draws it again from the mark.
  if (mMark != before) Refresh();
}

void CRuler::DrawMousePosition(short position) {
  FocusDraw();
  StColorPenState saved;
  PenNormal();
  PenMode(patXor);
  Pattern grey;
  PenPat(GetQDGlobalsGray(&grey));
  Rect frame;
  CalcPortFrameRect(frame);
  Point origin;
  ImageToPortPoint(0, 0, origin);
  auto line = [&](short at) {
    if (mType == kRulerVertical) {
      MoveTo(frame.left, SInt16(origin.v + at));
      LineTo(SInt16(frame.right - 1), SInt16(origin.v + at));
    } else {
      MoveTo(SInt16(origin.h + at), frame.top);
      LineTo(SInt16(origin.h + at), SInt16(frame.bottom - 1));
    }
  };
  // The old line goes first by being drawn over itself, then the new one is added. mMark changes
  // last, because it still names the line to erase.
  if (mMark != -1) line(mMark);
  if (position != -1) line(position);
  mMark = position;
}
