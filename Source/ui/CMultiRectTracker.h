// One crop frame among several on a preview. Crops with the focus are the ones the delete
// key removes; their outlines march while the view is the target. A click selects one crop,
// Shift-click adds one to the focus or takes it away. A moved crop stops at its neighbours.
// Every living one is in the list of trackers.
#pragma once
#include "CRectTracker.h"
#include "LCommander.h"
#include "LPeriodical.h"
#include "TArray.h"

class CMultiRectTracker : public CRectTracker, public LPeriodical {
 public:
  explicit CMultiRectTracker(LView* view, LCommander* commander = nullptr);
  ~CMultiRectTracker() override;

  ResIDT GetTrackerPatID() override;
  Boolean IsFocus() const override { return mFocus != 0; }
  // On, the outline marches at idle time; off, it stands at its last phase.
  void SetFocus(bool focus) override;
  Boolean AdjustCursor(Point portPoint) override { return CRectTracker::AdjustCursor(portPoint); }
  void StartTrack(Point portPoint) override;
  void ContinueTrack(Point localPoint, bool first) override { CRectTracker::ContinueTrack(localPoint, first); }
  void EndTrack(bool redraw) override;
  void CalcTrackRect() override { CRectTracker::CalcTrackRect(); }
  void GetLimitRect(Rect& outLimit) override;
  void MoveCropSelf(const Rect& limit) override;
  void SpendTime(const EventRecord& event) override;

  // The union of the parts of r that the other trackers' selections cover; true when some.
  Boolean GetDirtyRect(const Rect& r, Rect& outRect) const;
  // Pulls each side of limit in to the nearest other crop beside sel.
  void GetLimit(const Rect& sel, Rect& ioLimit) const;
  SInt32 GetPhase() const { return mPhase; }

  // The tracker under a port point of the view: a handle first, else a selection.
  static CMultiRectTracker* FindTracker(LView* view, Point portPoint);
  static void AdjustCursorAll(LView* view, Point portPoint);
  static void SetFocusAll(unsigned char focus, CRectTracker* except);
  // Unless Shift is held, no crop keeps the focus.
  static void UnfocusAll();
  static void GetCropRegions(RgnHandle region);
  // Whether the 1-based rectangle may become a crop beside the others.
  static Boolean IsValidCrop(const TArray<Rect>& rects, short index);

  static TArray<CMultiRectTracker*> sTrackers;
  static const ResIDT sPat[4];

 protected:
  // A click that hit the crop takes the focus from the others, or with Shift takes this
  // crop's focus away; the focus comes at the end of the drag.
  void TakeFocusOnClick(bool hit);

  LCommander* mCommander;
  Boolean mFocus = false;
  Boolean mTakeFocus = false;
  SInt32 mPhase = 0;
  UInt32 mNextTick = 0;
  Rect mMoveLimit = {0, 0, 0, 0};
};
