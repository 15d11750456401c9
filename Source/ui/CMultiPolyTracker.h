// The crop of a photograph lying askew: a four-cornered polygon in view pixels that can take
// the focus, alone or with others, but has no handles and is never moved or reshaped. Its
// outline is dashed across each edge, so the dashes show at any slope; they move only while
// the polygon has the focus.
#pragma once
#include "CMultiRectTracker.h"
#include "SPoly.h"

class CMultiPolyTracker : public CMultiRectTracker {
 public:
  CMultiPolyTracker(LView* view, LCommander* commander);
  ~CMultiPolyTracker() override;

  using CRectTracker::SetSelRect;
  // Takes the polygon's four corners; the rectangle selection stays as it is (empty), so a
  // drag's end, which sets the rectangle, leaves the polygon alone.
  void SetSelRect(const SPoly* poly, bool redraw) override;
  void GetSelRegion(RgnHandle region) override;
  void Draw() override;
  // Inside the polygon: the pointing hand and hit position 16.
  Boolean AdjustCursor(Point portPoint) override;
  void GetCropRegion(RgnHandle region) override;
  void StartTrack(Point portPoint) override;
  void MoveCropSelf(const Rect&) override {}

  const TPoint<double>& GetCorner(int index) const { return mCorners[index]; }
  // The slope of the edge is below 0 (for a standing edge: it goes up); equal points: false.
  static bool GetPatDirection(const TPoint<double>& from, const TPoint<double>& to);

  // Dash patterns by phase: for rising edges, and for the others.
  static const ResIDT sPat[4];
  static const ResIDT sReversePat[4];

 protected:
  // Whether a point in view pixels lies in the polygon.
  bool Contains(Point viewPoint);

  TPoint<double> mCorners[4];
};
