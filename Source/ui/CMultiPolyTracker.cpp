#include "CMultiPolyTracker.h"

#include <cmath>

#include "Appearance.h"
#include "UDrawingState.h"

namespace {

SInt16 Whole(double x) { return SInt16(std::trunc(x)); }

}  // namespace

CMultiPolyTracker::CMultiPolyTracker(LView* view, LCommander* commander) : CMultiRectTracker(view, commander) {}

CMultiPolyTracker::~CMultiPolyTracker() = default;

void CMultiPolyTracker::SetSelRect(const SPoly* poly, bool redraw) {
  if (!poly) return;
  for (int i = 0; i < 4; ++i) mCorners[i] = poly->corners[i];
  for (Rect& h : mHandles) h = {0, 0, 0, 0};
  if (!redraw || !mView) return;
  const Rect bounds = CropRegionLocalBounds();
  mView->InvalPortRect(&bounds);
}

void CMultiPolyTracker::GetCropRegion(RgnHandle region) {
  RgnHandle polygon = NewRgn();
  OpenRgn();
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
  if (PatHandle pat = GetPattern(GetTrackerPatID())) PenPat(*pat);
  Point origin;
  mView->ImageToPortPoint(0, 0, origin);
  MoveTo(SInt16(origin.h + Whole(mCorners[3].h)), SInt16(origin.v + Whole(mCorners[3].v)));
  for (const TPoint<double>& c : mCorners) LineTo(SInt16(origin.h + Whole(c.h)), SInt16(origin.v + Whole(c.v)));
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
  CRectTracker::StartTrack(portPoint);
  if (mView) mView->FocusDraw();
  TakeFocusOnClick(Contains(Point{SInt16(mStartPoint.v), SInt16(mStartPoint.h)}));
}
