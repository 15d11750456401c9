/*
 * Manages crop frames as a group through a shared list of bare pointers, which the constructor and
 * destructor keep up. A drag runs StartTrack, which settles what the click does to the focus, then
 * limit and move steps, then EndTrack, which sets the selection and hands out the focus. Idle time
 * steps the phase that picks the outline's pattern.
 */
#include "CMultiRectTracker.h"

#include "Events.h"

TArray<CMultiRectTracker*> CMultiRectTracker::sTrackers;
const ResIDT CMultiRectTracker::sPat[4] = {16000, 16001, 16002, 16003};

namespace {

// In ticks of a sixtieth of a second, so the outline steps at most ten times a second.
constexpr UInt32 kAntsTicks = 6;

bool ShiftHeld() { return (GetCurrentKeyModifiers() & shiftKey) != 0; }

// Whether the longer side is at least four times the shorter.
bool IsSlim(const Rect& r) {
  const long w = r.right - r.left, h = r.bottom - r.top;
  const long longer = w > h ? w : h, shorter = w > h ? h : w;
  // Whole-number division: 40 by 10 is slim, 39 by 10 gives 3 and is not. The test for zero must
  // come first.
  return shorter > 0 && longer / shorter >= 4;
}

}  // namespace

CMultiRectTracker::CMultiRectTracker(LView* view, LCommander* commander) : CRectTracker(view), mCommander(commander) {
  sTrackers.AddItem(this);
}

CMultiRectTracker::~CMultiRectTracker() {
  StopIdling();
  sTrackers.Remove(this);
}

ResIDT CMultiRectTracker::GetTrackerPatID() { return sPat[mPhase & 3]; }

void CMultiRectTracker::SetFocus(bool focus) {
  mFocus = focus;
  if (focus)
    StartIdling();
  else
    StopIdling();
}

void CMultiRectTracker::SpendTime(const EventRecord&) {
  if (!mCommander || !mCommander->IsOnDuty()) return;
  const UInt32 now = TickCount();
  if (now < mNextTick) return;
  mPhase = mPhase >= 3 ? 0 : mPhase + 1;
  Draw();
  mNextTick = now + kAntsTicks;
}

void CMultiRectTracker::StartTrack(Point portPoint) {
  // Emptied so that a move's first step takes its limit from the neighbours of the selection, not
  // from the last drag.
  mMoveLimit = {0, 0, 0, 0};
  CRectTracker::StartTrack(portPoint);
  if (mView) mView->FocusDraw();
  const Point p = {SInt16(mStartPoint.v), SInt16(mStartPoint.h)};
  bool hit = PtInRect(p, &mSelection);
  for (const Rect& handle : mHandles) hit = hit || PtInRect(p, &handle);
  TakeFocusOnClick(hit);
}

void CMultiRectTracker::TakeFocusOnClick(bool hit) {
  // Carries the decision to EndTrack; a Shift-click that removes the focus must clear it, or the
  // drag's end would give the focus back.
  mTakeFocus = hit;
  if (ShiftHeld()) {
    if (mFocus && hit) {
      SetFocus(false);
      mTakeFocus = false;
    }
  } else if (hit) {
    SetFocusAll(false, this);
  }
}

void CMultiRectTracker::EndTrack(bool redraw) {
  mMoveLimit = {0, 0, 0, 0};
  CRectTracker::EndTrack(redraw);
  if (mTakeFocus) {
    if (mCommander) LCommander::SwitchTarget(mCommander);
    SetFocus(true);
  }
  mTakeFocus = false;
}

void CMultiRectTracker::GetLimitRect(Rect& outLimit) {
  if (mHitPosition == kHitInside && !EmptyRect(&mMoveLimit)) {
    outLimit = mMoveLimit;
    return;
  }
  CRectTracker::GetLimitRect(outLimit);
  GetLimit(mSelection, outLimit);
}

// The next limit is measured round the place just reached, not round the starting place, so a crop
// can slide along a neighbour and then past it. The base call must come first, as it moves
// mTrackRect.
void CMultiRectTracker::MoveCropSelf(const Rect& limit) {
  CRectTracker::MoveCropSelf(limit);
  mMoveLimit = PictureRect();
  GetLimit(mTrackRect, mMoveLimit);
}

Boolean CMultiRectTracker::GetDirtyRect(const Rect& r, Rect& outRect) const {
  outRect = {0, 0, 0, 0};
  for (ArrayIndexT i = 1; i <= sTrackers.GetCount(); ++i) {
    const CMultiRectTracker* other = sTrackers[i];
    if (other == this) continue;
    Rect covered;
    if (!SectRect(&r, &other->mSelection, &covered)) continue;
    // The first overlap is copied, so the zero start value plays no part in the union.
    if (EmptyRect(&outRect))
      outRect = covered;
    else
      UnionRect(&outRect, &covered, &outRect);
  }
  return !EmptyRect(&outRect);
}

// Tests the strip between each side of sel and the limit. With sel ending at 200, the limit at 400
// and a neighbour from 250 to 300, the right strip is covered from 250, which becomes the limit. A
// crop that lies only diagonally off sel is in no strip and does not count.
void CMultiRectTracker::GetLimit(const Rect& sel, Rect& ioLimit) const {
  Rect covered;
  if (GetDirtyRect({ioLimit.top, sel.left, sel.top, sel.right}, covered)) ioLimit.top = covered.bottom;
  if (GetDirtyRect({sel.top, ioLimit.left, sel.bottom, sel.left}, covered)) ioLimit.left = covered.right;
  if (GetDirtyRect({sel.bottom, sel.left, ioLimit.bottom, sel.right}, covered)) ioLimit.bottom = covered.top;
  if (GetDirtyRect({sel.top, sel.right, sel.bottom, ioLimit.right}, covered)) ioLimit.right = covered.left;
}

CMultiRectTracker* CMultiRectTracker::FindTracker(LView* view, Point portPoint) {
  Point p = portPoint;
  if (view) {
    SPoint32 image;
    view->PortToImagePoint(portPoint, image);
    p = {SInt16(image.v), SInt16(image.h)};
  }
  CMultiRectTracker* candidate = nullptr;
  for (ArrayIndexT i = 1; i <= sTrackers.GetCount(); ++i) {
    CMultiRectTracker* t = sTrackers[i];
    for (const Rect& handle : t->mHandles) {
      if (!PtInRect(p, &handle)) continue;
      // Handles of close crops can overlap: the first found gives way to a later one whose
      // selection also holds the point.
      if (!candidate || PtInRect(p, &t->mSelection)) candidate = t;
      break;
    }
  }
  if (candidate) return candidate;
  RgnHandle region = NewRgn();
  for (ArrayIndexT i = 1; i <= sTrackers.GetCount() && !candidate; ++i) {
    sTrackers[i]->GetSelRegion(region);
    if (PtInRgn(p, region)) candidate = sTrackers[i];
  }
  DisposeRgn(region);
  return candidate;
}

void CMultiRectTracker::AdjustCursorAll(LView* view, Point portPoint) {
  CMultiRectTracker* t = FindTracker(view, portPoint);
  if (!t || !t->AdjustCursor(portPoint)) {
    Cursor arrow;
    SetCursor(GetQDGlobalsArrow(&arrow));
  }
}

void CMultiRectTracker::SetFocusAll(unsigned char focus, CRectTracker* except) {
  for (ArrayIndexT i = 1; i <= sTrackers.GetCount(); ++i)
    if (sTrackers[i] != except) sTrackers[i]->SetFocus(focus != 0);
}

void CMultiRectTracker::UnfocusAll() {
  if (!ShiftHeld()) SetFocusAll(false, nullptr);
}

void CMultiRectTracker::GetCropRegions(RgnHandle region) {
  SetEmptyRgn(region);
  RgnHandle one = NewRgn();
  for (ArrayIndexT i = 1; i <= sTrackers.GetCount(); ++i) {
    sTrackers[i]->GetCropRegion(one);
    UnionRgn(region, one, region);
  }
  DisposeRgn(one);
}

Boolean CMultiRectTracker::IsValidCrop(const TArray<Rect>& rects, short index) {
  if (!rects.ValidIndex(index)) return false;
  const Rect& r = rects[index];
  const bool rSlim = IsSlim(r);
  for (ArrayIndexT j = 1; j <= rects.GetCount(); ++j) {
    if (j == index) continue;
    const Rect& o = rects[j];
    Rect common;
    // Of two overlapping crops, one that wholly covers the other fails, equal ones included.
    // Otherwise a slim one fails against one that is not slim, whatever their order, and between
    // two of a kind the earlier fails.
    if (!SectRect(&r, &o, &common)) continue;
    if (EqualRect(&common, &o)) return false;
    const bool oSlim = IsSlim(o);
    if (rSlim && index < j) return false;
    if (rSlim && index > j && !oSlim) return false;
    if (!rSlim && index < j && !oSlim) return false;
  }
  return true;
}
