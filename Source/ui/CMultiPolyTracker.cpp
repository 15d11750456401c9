/*
 * Draws and hit-tests a crop with four free corners. SetSelRect copies the corners, and the other
 * methods work from that copy: GetCropRegion turns it into a region for Contains, while Draw
 * strokes the outline from the view's origin with a pattern picked by phase and slope.
 * AdjustCursor and StartTrack both rely on Contains, one to record a hit and the other to decide
 * on the focus.
 */
#include "CMultiPolyTracker.h"

#include <cmath>

#include "Appearance.h"
#include "UDrawingState.h"

namespace {

SInt16 Whole(double x) { return SInt16(std::trunc(x)); }

// The pen is 2 pixels wide and hangs right and below its point.
constexpr SInt16 kPen = 2;

}  // namespace

const ResIDT CMultiPolyTracker::sPat[4] = {17004, 17005, 17006, 17007};
const ResIDT CMultiPolyTracker::sReversePat[4] = {17000, 17001, 17002, 17003};

bool CMultiPolyTracker::GetPatDirection(const TPoint<double>& from, const TPoint<double>& to) {
  // A vertical edge has no slope to divide by, so its direction decides. Otherwise v grows
  // downward, so a negative slope rises to the right: (0, 10) to (10, 0) gives -1 and true.
  if (from.h == to.h) return to.v < from.v;
  return (to.v - from.v) / (to.h - from.h) < 0;
}

CMultiPolyTracker::CMultiPolyTracker(LView* view, LCommander* commander) : CMultiRectTracker(view, commander) {}

CMultiPolyTracker::~CMultiPolyTracker() = default;

void CMultiPolyTracker::SetSelRect(const SPoly* poly, bool redraw) {
  if (!poly) return;
  for (int i = 0; i < 4; ++i) mCorners[i] = poly->corners[i];
  // Emptied because hits are reported for the inside alone, not for handles.
  for (Rect& h : mHandles) h = {0, 0, 0, 0};
  if (!redraw || !mView) return;
  const Rect bounds = CropRegionLocalBounds();
  mView->InvalPortRect(&bounds);
}

void CMultiPolyTracker::GetCropRegion(RgnHandle region) {
  RgnHandle polygon = NewRgn();
  OpenRgn();
  // Starting at the last corner makes the four lines close the outline. Between OpenRgn and
  // CloseRgn they are recorded, not drawn.
  MoveTo(Whole(mCorners[3].h), Whole(mCorners[3].v));
  for (const TPoint<double>& c : mCorners) LineTo(Whole(c.h), Whole(c.v));
  CloseRgn(polygon);
  CopyRgn(polygon, region);
  DisposeRgn(polygon);
}

void CMultiPolyTracker::GetSelRegion(RgnHandle region) { GetCropRegion(region); }

void CMultiPolyTracker::Draw() {
  StColorPenState saved;
  PenNormal();
  if (!mView || !mView->FocusExposed() || !ExecuteAttachments(msg_TrackerDraw, this)) return;
  // A corner on the picture's right or bottom edge would put the pen outside it.
  const Rect picture = PictureRect();
  TPoint<double> corners[4];
  for (int i = 0; i < 4; ++i) {
    corners[i] = mCorners[i];
    if (corners[i].h == picture.right) corners[i].h = picture.right - kPen;
    if (corners[i].v == picture.bottom) corners[i].v = picture.bottom - kPen;
  }
  Point origin;
  mView->ImageToPortPoint(0, 0, origin);
  PenSize(kPen, kPen);
  MoveTo(SInt16(origin.h + Whole(corners[3].h)), SInt16(origin.v + Whole(corners[3].v)));
  const SInt32 phase = mPhase & 3;
  for (int i = 0; i < 4; ++i) {
    const bool rising = GetPatDirection(corners[i], corners[(i + 1) % 4]);
    if (PatHandle pat = GetPattern(rising ? sPat[phase] : sReversePat[phase])) PenPat(*pat);
    LineTo(SInt16(origin.h + Whole(corners[i].h)), SInt16(origin.v + Whole(corners[i].v)));
  }
}

bool CMultiPolyTracker::Contains(Point viewPoint) {
  RgnHandle region = NewRgn();
  GetCropRegion(region);
  const bool inside = PtInRgn(viewPoint, region);
  DisposeRgn(region);
  return inside;
}

Boolean CMultiPolyTracker::AdjustCursor(Point portPoint) {
  mHitPosition = 0;
  if (!Contains(PortToView(portPoint))) return false;
  mHitPosition = kHitInside;
  SetThemeCursor(kThemePointingHandCursor);
  return true;
}

void CMultiPolyTracker::StartTrack(Point portPoint) {
  mMoveLimit = {0, 0, 0, 0};
  // Calls CRectTracker directly, passing over the immediate base class.
  CRectTracker::StartTrack(portPoint);
  if (mView) mView->FocusDraw();
  // Point lists v before h.
  TakeFocusOnClick(Contains(Point{SInt16(mStartPoint.v), SInt16(mStartPoint.h)}));
}
