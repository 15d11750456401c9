/*
 * Tracks one crop rectangle in the view's image pixels and converts to port coordinates for
 * drawing. AdjustCursor finds what the mouse is on and leaves it in mHitPosition; DoTrack then
 * runs StartTrack, ContinueTrack while the button is down, and EndTrack. In between, CalcTrackRect
 * works out mTrackRect from the start point, the current point and the unchanged selection, and
 * EndTrack makes it the new selection. An aspect of 0 leaves the shape free; otherwise it is
 * height divided by width.
 */
#include "CRectTracker.h"

#include <cmath>

#include "SPoly.h"
#include "UDrawingState.h"

namespace {

// In the order of mHandles, from the top left down the left side and round. The values add up
// sides: 1 top, 2 left, 4 bottom, 8 right, so 3 is the top left corner and 12 the bottom right.
// Opposite handles share a cursor.
constexpr UInt16 kHandleHits[8] = {3, 2, 6, 4, 12, 8, 9, 1};
constexpr ResIDT kHandleCursors[8] = {16007, 16006, 16008, 16005, 16007, 16006, 16008, 16005};
constexpr ResIDT kMoveCursor = 16009;
constexpr SInt16 kGrab = 3;

SInt16 Trunc16(double x) { return SInt16(std::trunc(x)); }

bool SetCursorByID(ResIDT id) {
  if (CursHandle cursor = GetCursor(id)) {
    SetCursor(*cursor);
    return true;
  }
  return false;
}

}  // namespace

CRectTracker::CRectTracker(LView* view) : mView(view) {}

CRectTracker::~CRectTracker() = default;

ResIDT CRectTracker::GetTrackerPatID() { return kTrackerPatID; }

void CRectTracker::SetSelRect(const Rect* rect, bool redraw) {
  const Rect old = mSelection;
  mSelection = rect ? *rect : Rect{0, 0, 0, 0};
  if (EmptyRect(&mSelection)) {
    // Empty handles contain no point, so an empty selection cannot be grabbed.
    for (Rect& h : mHandles) h = {0, 0, 0, 0};
  } else {
    const SInt16 l = mSelection.left, t = mSelection.top, r = mSelection.right, b = mSelection.bottom;
    auto around = [](SInt16 left, SInt16 top, SInt16 right, SInt16 bottom) {
      return Rect{SInt16(top - kGrab), SInt16(left - kGrab), SInt16(bottom + kGrab), SInt16(right + kGrab)};
    };
    mHandles[0] = around(l, t, l, t);
    // Edge handles fill the space between the corner ones: with top 50, bottom 90 and left 100,
    // this one covers rows 53 to 87 and columns 97 to 103. On a side of six pixels or less it is
    // empty and the corners remain.
    mHandles[1] = {SInt16(t + kGrab), SInt16(l - kGrab), SInt16(b - kGrab), SInt16(l + kGrab)};
    mHandles[2] = around(l, b, l, b);
    mHandles[3] = {SInt16(b - kGrab), SInt16(l + kGrab), SInt16(b + kGrab), SInt16(r - kGrab)};
    mHandles[4] = around(r, b, r, b);
    mHandles[5] = {SInt16(t + kGrab), SInt16(r - kGrab), SInt16(b - kGrab), SInt16(r + kGrab)};
    mHandles[6] = around(r, t, r, t);
    mHandles[7] = {SInt16(t - kGrab), SInt16(l + kGrab), SInt16(t + kGrab), SInt16(r - kGrab)};
  }
  if (!redraw || !mView) return;
  Rect before = old, after = mSelection;
  InsetRect(&before, -1, -1);
  InsetRect(&after, -1, -1);
  Rect both;
  // An empty rectangle is left out of the union, or the redrawn area would stretch to the origin.
  if (EmptyRect(&old))
    both = after;
  else if (EmptyRect(&mSelection))
    both = before;
  else
    UnionRect(&before, &after, &both);
  ImageRectToLocalRect(both);
  mView->InvalPortRect(&both);
}

void CRectTracker::SetSelRect(const SPoly* poly, bool redraw) {
  if (!poly) return;
  const Rect bounds = poly->bounds;
  SetSelRect(&bounds, redraw);
}

void CRectTracker::GetSelRegion(RgnHandle region) { RectRgn(region, &mSelection); }

// Yields a ring one pixel wide. The selection is cut to the picture first, so a crop that hangs
// over the edge still shows a line there. With two pixels or fewer across, the inner part is empty
// and the region is solid.
void CRectTracker::GetCropRegion(RgnHandle region) {
  const Rect picture = PictureRect();
  Rect outline;
  SectRect(&mSelection, &picture, &outline);
  Rect inner = outline;
  InsetRect(&inner, 1, 1);
  RgnHandle inside = NewRgn();
  RectRgn(region, &outline);
  RectRgn(inside, &inner);
  DiffRgn(region, inside, region);
  DisposeRgn(inside);
}

void CRectTracker::Draw() {
  StColorPenState saved;
  PenNormal();
  // An attachment can take over or suppress the drawing by refusing the message.
  if (!mView || !mView->FocusExposed() || !ExecuteAttachments(msg_TrackerDraw, this)) return;
  Pattern pattern;
  if (PatHandle pat = GetPattern(GetTrackerPatID()))
    pattern = **pat;
  else
    GetQDGlobalsGray(&pattern);
  PenPat(&pattern);
  const Rect bounds = CropRegionLocalBounds();
  FrameRect(&bounds);
}

Rect CRectTracker::CropRegionLocalBounds() {
  RgnHandle region = NewRgn();
  GetCropRegion(region);
  Rect bounds;
  GetRegionBounds(region, &bounds);
  DisposeRgn(region);
  ImageRectToLocalRect(bounds);
  return bounds;
}

// CalcTrackRect depends on the hit position left here and StartTrack does not set it, so this has
// to run at the press point before DoTrack. Handles are tested before the inside because they
// reach three pixels into the selection.
Boolean CRectTracker::AdjustCursor(Point portPoint) {
  mHitPosition = 0;
  const Point p = PortToView(portPoint);
  for (int i = 0; i < 8; ++i) {
    if (PtInRect(p, &mHandles[i])) {
      mHitPosition = kHandleHits[i];
      SetCursorByID(kHandleCursors[i]);
      return true;
    }
  }
  if (PtInRect(p, &mSelection)) {
    mHitPosition = kHitInside;
    SetCursorByID(kMoveCursor);
    return true;
  }
  return false;
}

void CRectTracker::DoTrack(Point portPoint, double aspect, TrackerCallback callback, void* data, bool redraw) {
  mAspect = aspect;
  // Differs from the empty rectangle a drag starts with, so a first report is not taken for a
  // repeat.
  Rect reported = {-1, -1, -1, -1};
  if (ExecuteAttachments(msg_TrackerTrack, this)) {
    StartTrack(portPoint);
    bool first = true;
    while (StillDown()) {
      Point mouse;
      GetMouse(&mouse);
      if (mView) {
        mView->FocusDraw();
        mView->GlobalToPortPoint(mouse);
      }
      ContinueTrack(mouse, first);
      first = false;
      if (!callback) continue;
      // The callback runs at each pass; null tells it that the crop is being moved whole or that
      // the rectangle has not changed.
      if (mHitPosition == kHitInside || EqualRect(&mTrackRect, &reported)) {
        callback(nullptr, data);
        continue;
      }
      // A handle pressed but not yet dragged has no track rectangle, so the selection stands in
      // for it.
      if (EmptyRect(&mTrackRect) && mHitPosition != 0) mTrackRect = mSelection;
      // While a new frame is still empty the old selection is reported, except in
      // mRemovalCropMode, where the empty rectangle itself goes out.
      callback(EmptyRect(&mTrackRect) && !mRemovalCropMode ? &mSelection : &mTrackRect, data);
      reported = mTrackRect;
    }
    EndTrack(redraw);
  }
  mAspect = 0;
}

void CRectTracker::StartTrack(Point portPoint) {
  // Empty, so the first exclusive-or drawing leaves no mark.
  mTrackRect = {0, 0, 0, 0};
  const Point p = PortToView(portPoint);
  mStartPoint = {p.h, p.v};
}

void CRectTracker::ContinueTrack(Point localPoint, bool first) {
  const Point p = PortToView(localPoint);
  const bool moved = p.h != mCurrentPoint.h || p.v != mCurrentPoint.v;
  mCurrentPoint = {p.h, p.v};
  // The first call just records the point; a still mouse needs no redraw, which would make the
  // outline flicker.
  if (first || !moved) return;
  // Drawn in exclusive-or, the first call wipes the old outline and the second draws the new one.
  // The rectangle may change only between the two, or stray lines remain.
  DrawTrackRect();
  CalcTrackRect();
  DrawTrackRect();
}

void CRectTracker::EndTrack(bool redraw) {
  DrawTrackRect();
  // A click without a drag keeps the selection. The exception is a click outside the crop in
  // mRemovalCropMode, which leaves the rectangle empty and so removes the selection.
  if (EmptyRect(&mTrackRect) && !(mHitPosition == 0 && mRemovalCropMode)) mTrackRect = mSelection;
  SetSelRect(&mTrackRect, redraw);
  mTrackRect = {0, 0, 0, 0};
}

void CRectTracker::DrawTrackRect() {
  if (!mView) return;
  mView->FocusDraw();
  StColorPenState saved;
  PenNormal();
  PenMode(patXor);
  Pattern gray;
  PenPat(GetQDGlobalsGray(&gray));
  Rect r = mTrackRect;
  ImageRectToLocalRect(r);
  FrameRect(&r);
}

void CRectTracker::CalcTrackRect() {
  Rect L;
  GetLimitRect(L);
  const SInt32 sx = mStartPoint.h, sy = mStartPoint.v, cx = mCurrentPoint.h, cy = mCurrentPoint.v;
  const SInt32 dh = cx - sx, dv = cy - sy;
  const double a = mAspect;
  Rect& T = mTrackRect;
  const Rect S = mSelection;
  const SInt16 sw = SInt16(S.right - S.left);
  // A new frame is anchored at the press point, and the quadrant the mouse is in decides which
  // sides move. With an aspect the width follows the horizontal travel alone: from 100,100 with
  // aspect 0.5 and the mouse at 140 across, the right side is 140 and the bottom 120.
  if (mHitPosition == 0) {
    if (cx >= sx && cy >= sy) {
      T.left = SInt16(sx);
      T.top = SInt16(sy);
      if (a == 0) {
        T.right = SInt16(cx);
        T.bottom = SInt16(cy);
      } else {
        // The anchored sides must be set before this call, which reads them to find the room left
        // in the quadrant.
        LimitTrackRect(kFrameDownRight, T, &L);
        T.right = SInt16(T.left + dh);
        T.bottom = Trunc16(0.5 + dh * a + T.top);
      }
      // Records the sides that moved, so that SetCropSize can later hold the opposite ones.
      mFramePosition = 12;
    } else if (cx <= sx && cy <= sy) {
      T.right = SInt16(sx);
      T.bottom = SInt16(sy);
      if (a == 0) {
        T.left = SInt16(cx);
        T.top = SInt16(cy);
      } else {
        LimitTrackRect(kFrameUpLeft, T, &L);
        T.left = SInt16(T.right + dh);
        // Horizontal travel is negative here, so adding it raises the top; in the two mixed
        // quadrants the product is subtracted instead.
        T.top = Trunc16(a * dh + T.bottom);
      }
      mFramePosition = 3;
    } else if (cx < sx) {  // down and left
      T.top = SInt16(sy);
      T.right = SInt16(sx);
      if (a == 0) {
        T.left = SInt16(cx);
        T.bottom = SInt16(cy);
      } else {
        LimitTrackRect(kFrameDownLeft, T, &L);
        T.left = SInt16(T.right + dh);
        T.bottom = Trunc16(T.top - a * dh);
      }
      mFramePosition = 6;
    } else {  // up and right
      T.left = SInt16(sx);
      T.bottom = SInt16(sy);
      if (a == 0) {
        T.right = SInt16(cx);
        T.top = SInt16(cy);
      } else {
        LimitTrackRect(kFrameUpRight, T, &L);
        T.right = SInt16(T.left + dh);
        T.top = Trunc16(T.bottom - a * dh);
      }
      mFramePosition = 9;
    }
  } else if (mHitPosition == kHitInside) {
    // Starts again from the selection with the whole travel, so being held at a limit does not
    // build up over the steps.
    T = S;
    MoveCropSelf(L);
  } else {
    T = S;
    const UInt16 hit = mHitPosition;
    mFramePosition = hit;
    if (hit & kHitLeft) {
      T.left = SInt16(S.left + dh);
      // A side dragged past its opposite stops two pixels short of it, so the crop does not turn
      // over.
      if (T.right - T.left < 1) T.left = SInt16(S.right - 2);
      if (a != 0 && (hit == 2 || hit == 6)) {
        // The bottom that the present width calls for: top 20, width 100 and aspect 0.5 give 70.
        // Ten pixels to the left then widen the crop by ten and lower the bottom to 75.
        double E = std::trunc(a * sw + S.top);
        LimitTrackRect(kFrameDownLeft, S, &L);
        // If the selection does not fit the limit in this shape, the travel is counted from the
        // limit's sides instead.
        if (L.bottom < E || S.left < L.left) {
          T.left = SInt16(L.left + dh);
          E = L.bottom;
        }
        T.bottom = Trunc16(E - a * dh);
      }
    }
    if (hit & kHitRight) {
      T.right = SInt16(S.right + dh);
      if (T.right - T.left < 1) T.right = SInt16(S.left + 2);
      if (a != 0 && (hit == 8 || hit == 12)) {
        double E = std::trunc(a * sw + S.top);
        LimitTrackRect(kFrameDownRight, S, &L);
        if (L.bottom < E || L.right < S.right) {
          E = L.bottom;
          T.right = SInt16(L.right + dh);
        }
        T.bottom = Trunc16(a * dh + E);
      }
    }
    if (hit & kHitTop) {
      if (a == 0) {
        T.top = SInt16(S.top + dv);
        if (T.bottom - T.top < 1) T.top = SInt16(S.bottom - 2);
      } else {
        // With an aspect, a top handle takes vertical travel as the change in width: ten pixels up
        // at 0.5 move the side by ten and the top by five. The top left corner moves the left
        // side; the top edge and top right corner move the right side. This replaces what the left
        // or right branch set.
        const double E = std::trunc(S.bottom - a * sw);
        if (hit == 3) {
          LimitTrackRect(kFrameUpLeft, S, &L);
          double baseTop = E, baseLeft = S.left;
          if (E < L.top || S.left < L.left) {
            baseTop = L.top;
            baseLeft = L.left;
          }
          T.top = Trunc16(a * dv + baseTop);
          T.left = SInt16(baseLeft + dv);
        } else {
          LimitTrackRect(kFrameUpRight, S, &L);
          double baseTop = E, baseRight = S.right;
          if (E < L.top || L.right < S.right) {
            baseTop = L.top;
            baseRight = L.right;
          }
          T.top = Trunc16(a * dv + baseTop);
          T.right = SInt16(baseRight - dv);
        }
      }
    }
    if (hit & kHitBottom) {
      if (a == 0) {
        T.bottom = SInt16(S.bottom + dv);
        // With an aspect, the bottom edge alone is handled here; the bottom corners got their
        // height in the side branches above.
        if (T.bottom - T.top < 1) T.bottom = SInt16(S.top + 2);
      } else if (hit == 4) {
        const double E = std::trunc(a * sw + S.top);
        LimitTrackRect(kFrameDownRight, S, &L);
        double baseBottom = E, baseRight = S.right;
        if (L.bottom < E || L.right < S.right) {
          baseBottom = L.bottom;
          baseRight = L.right;
        }
        T.bottom = Trunc16(a * dv + baseBottom);
        T.right = SInt16(baseRight + dv);
      }
    }
  }
  // The final cut holds for all cases. With an aspect, the limit already has the right shape and
  // shares the anchored corner, so cutting at it keeps the proportions.
  Rect cut;
  SectRect(&T, &L, &cut);
  T = cut;
}

// Reduces the limit to the part between the anchored corner of r and the limit's far corner, then,
// with an aspect, to the largest rectangle of that shape there. The trimmed side is the one away
// from the anchor. At aspect 0.5, room of 200 by 60 becomes 120 by 60, and 80 by 60 becomes 80 by
// 40.
void CRectTracker::LimitTrackRect(EFramePos quadrant, Rect r, Rect* limit) const {
  if (!limit) return;
  Rect g = *limit;
  switch (quadrant) {
    case kFrameDownRight: g = {r.top, r.left, limit->bottom, limit->right}; break;
    case kFrameDownLeft: g = {r.top, limit->left, limit->bottom, r.right}; break;
    case kFrameUpLeft: g = {limit->top, limit->left, r.bottom, r.right}; break;
    case kFrameUpRight: g = {limit->top, r.left, r.bottom, limit->right}; break;
  }
  if (mAspect > 0) {
    const bool anchorTop = quadrant == kFrameDownRight || quadrant == kFrameDownLeft;
    const bool anchorLeft = quadrant == kFrameDownRight || quadrant == kFrameUpRight;
    const SInt16 width = SInt16(g.right - g.left), height = SInt16(g.bottom - g.top);
    if (std::trunc(width * mAspect) < height) {
      const SInt16 h = Trunc16(mAspect * width);
      if (anchorTop)
        g.bottom = SInt16(g.top + h);
      else
        g.top = SInt16(g.bottom - h);
    } else {
      const SInt16 w = Trunc16(height / mAspect);
      if (anchorLeft)
        g.right = SInt16(g.left + w);
      else
        g.left = SInt16(g.right - w);
    }
  }
  *limit = g;
}

void CRectTracker::GetLimitRect(Rect& outLimit) { outLimit = PictureRect(); }

void CRectTracker::MoveCropSelf(const Rect& limit) {
  Rect& T = mTrackRect;
  // The size is kept: the rectangle is pushed back by what it overshoots. Bottom and right come
  // last and win if it is larger than the limit.
  OffsetRect(&T, SInt16(mCurrentPoint.h - mStartPoint.h), SInt16(mCurrentPoint.v - mStartPoint.v));
  if (T.top < limit.top) OffsetRect(&T, 0, SInt16(limit.top - T.top));
  if (T.left < limit.left) OffsetRect(&T, SInt16(limit.left - T.left), 0);
  if (T.bottom > limit.bottom) OffsetRect(&T, 0, SInt16(limit.bottom - T.bottom));
  if (T.right > limit.right) OffsetRect(&T, SInt16(limit.right - T.right), 0);
  mFramePosition = 12;
}

// Gives the selection a new size by moving the sides dragged last and holding the opposite ones.
// After a top left drag, a crop ending at 100,80 resized to 40 by 30 starts at 60,50. If a single
// side was dragged, the other dimension grows from the left or top. The result is shifted into the
// picture and returned; the selection itself does not change.
void CRectTracker::SetCropSize(long width, long height, Rect& outRect) const {
  Rect r = mSelection;
  const UInt16 P = mFramePosition;
  const bool sideways = P & (kHitLeft | kHitRight), upright = P & (kHitTop | kHitBottom);
  if (P & kHitTop) {
    r.top = SInt16(r.bottom - height);
    if (!sideways) r.right = SInt16(r.left + width);
  }
  if (P & kHitLeft) {
    r.left = SInt16(r.right - width);
    if (!upright) r.bottom = SInt16(r.top + height);
  }
  if (P & kHitBottom) {
    r.bottom = SInt16(r.top + height);
    if (!sideways) r.right = SInt16(r.left + width);
  }
  if (P & kHitRight) {
    r.right = SInt16(r.left + width);
    if (!upright) r.bottom = SInt16(r.top + height);
  }
  const Rect picture = PictureRect();
  if (r.top < 0) OffsetRect(&r, 0, SInt16(-r.top));
  if (r.left < 0) OffsetRect(&r, SInt16(-r.left), 0);
  if (r.bottom > picture.bottom) OffsetRect(&r, 0, SInt16(picture.bottom - r.bottom));
  if (r.right > picture.right) OffsetRect(&r, SInt16(picture.right - r.right), 0);
  outRect = r;
}

void CRectTracker::ImageRectToLocalRect(Rect& ioRect) const {
  if (!mView) return;
  Point origin;
  mView->ImageToPortPoint(0, 0, origin);
  // An offset is enough, as the image and the port use pixels of the same size and differ in
  // origin alone.
  OffsetRect(&ioRect, origin.h, origin.v);
}

void CRectTracker::LocalRectToImageRect(Rect& ioRect) const {
  if (!mView) return;
  Point origin;
  mView->ImageToPortPoint(0, 0, origin);
  OffsetRect(&ioRect, SInt16(-origin.h), SInt16(-origin.v));
}

Point CRectTracker::PortToView(Point portPoint) const {
  if (!mView) return portPoint;
  SPoint32 p;
  mView->PortToImagePoint(portPoint, p);
  // Coordinates are cut to 16 bits for QuickDraw, so positions in the view must stay below 32768.
  return {SInt16(p.v), SInt16(p.h)};
}

Rect CRectTracker::PictureRect() const {
  // Without a view the size stays zero, and the picture, as a limit, is empty.
  SDimension32 size = {0, 0};
  if (mView) mView->GetImageSize(size);
  return {0, 0, SInt16(size.height), SInt16(size.width)};
}
