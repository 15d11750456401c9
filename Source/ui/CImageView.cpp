/*
 * Shows a picture at five zoom steps and turns mouse and key input into crops, scrolling, zooming
 * and colour picks, sent out as messages. Crops are kept as doubles in the units of mImageFrame,
 * the photo neither turned nor mirrored, while the trackers hold whole pixels of the picture as
 * displayed. CalcSelRect leads from crop to tracker and CalcCropRect back. Single mode uses
 * mCropRect and mCropTracker; multi mode uses a list of records owned by the view, where
 * mCurrentTracker marks the one that setters and getters address.
 */
#include "CImageView.h"

#include <cmath>

#include "CImage.h"
#include "CImageScroller.h"
#include "CMultiPolyTracker.h"
#include "CMultiRectTracker.h"
#include "CRectTracker.h"
#include "Events.h"
#include "LGWorld.h"
#include "UDrawingState.h"
#include "UGAColorRamp.h"
#include "UUI.h"

const double CImageView::sZoomRatio[5] = {1.0, 1.5, 2.0, 3.0, 4.0};
CImageView* CImageView::sFocusImageView = nullptr;
CImageView* CImageView::sPointedImageView = nullptr;

namespace {

constexpr SInt16 kZoomMargin = 15;  // the scroll bar's width, given back while zoomed
constexpr SInt16 kLastZoom = 4;
constexpr UInt32 kDeleteKey = 8;
constexpr ResIDT kCropCursor = 16000, kMoveCursor = 16001, kZoomInCursor = 16002, kZoomOutCursor = 16003,
                 kZoomLimitCursor = 16004, kBlackCursor = 16010;

double Trunc(double x) { return std::trunc(x); }

bool OptionHeld() { return (GetCurrentKeyModifiers() & optionKey) != 0; }

void SetCursorByID(ResIDT id) {
  if (CursHandle cursor = GetCursor(id)) SetCursor(*cursor);
}

// A rectangle crop as a polygon: its corners top-left, bottom-left, bottom-right, top-right.
void RectToPoly(const TRect<double>& r, SPoly& out) {
  out.bounds = r;
  out.corners[0] = r.TopLeft();
  out.corners[1] = r.BottomLeft();
  out.corners[2] = r.BottomRight();
  out.corners[3] = r.TopRight();
}

}  // namespace

CImageView::CImageView(LStream* stream) : LView(stream) { Init(); }

CImageView::CImageView(const SPaneInfo& pane, const SViewInfo& view) : LView(pane, view) { Init(); }

void CImageView::Init() { SetReconcileOverhang(true); }

// The records own their trackers and shapes, so these go with the view; mImage is not deleted. The
// static pointers are cleared only if they name this view, since another view may have taken them
// over.
CImageView::~CImageView() {
  delete mCropTracker;
  ReleaseMultiCrops();
  if (sFocusImageView == this) sFocusImageView = nullptr;
  if (sPointedImageView == this) sPointedImageView = nullptr;
}

// The view starts at ratio 1, so the bars are hidden at once. Without a CImageScroller as
// superview mScroller stays null, and HandleZoom and ResetZoom then do nothing.
void CImageView::FinishCreateSelf() {
  LView::FinishCreateSelf();
  mScroller = dynamic_cast<CImageScroller*>(GetSuperView());
  if (mScroller) mScroller->HideScrollBars();
  if (!mCropTracker) mCropTracker = new CRectTracker(this);
}

// ---- setting up -----------------------------------------------------------------------------

void CImageView::SetImage(CImage* image) {
  mImage = image;
  Refresh();
}

// The crop is in photo units, so a turn leaves its numbers alone; it is still broadcast again.
// This does not redraw, unlike ResetRotate with refresh.
void CImageView::SetRotate(long rotate) {
  mRotate = rotate;
  mCropChanged = false;
  BroadcastCrop(mCropRect);
}

void CImageView::ResetRotate(bool refresh) {
  SetRotate(0);
  if (refresh) Refresh();
}

void CImageView::SetViewState(EViewState state) {
  const EViewState old = mViewState;
  mViewState = state;
  // Repeating runs only while a point tool is chosen, to feed SpendTime. Leaving the point tools
  // also sends a null point, which ends the colour readout; changing from one point tool to
  // another does neither.
  if (IsPointToolMode(old) && !IsPointToolMode(state)) {
    StopRepeating();
    BroadcastMessage(msg_PointColor, nullptr);
  } else if (!IsPointToolMode(old) && IsPointToolMode(state)) {
    StartRepeating();
  }
}

void CImageView::SetDimensionsRatio(double rotated, double upright) {
  mRotatedAspect = rotated;
  mUprightAspect = upright;
}

void CImageView::GetDimensionsRatio(double& rotated, double& upright) const {
  rotated = mRotatedAspect;
  upright = mUprightAspect;
}

// A quarter turn (1 or 3) picks the rotated ratio. HandleCrop hands the result to the tracker.
double CImageView::GetDimensionsRatio() const {
  return mRotate == 1 || mRotate == 3 ? mRotatedAspect : mUprightAspect;
}

void CImageView::SetRemovalCropMode(unsigned char on) {
  if (mCropTracker) mCropTracker->SetRemovalCropMode(on != 0);
}

// ---- coordinates ----------------------------------------------------------------------------

void CImageView::UnrotatedSize(double& wu, double& hu) const {
  wu = mImageSize.width;
  hu = mImageSize.height;
  // mImageSize is the size as displayed, with zoom and turn in it. A quarter turn has exchanged
  // the sides, so an image shown 100 by 200 at rotate 1 comes out as 200 by 100.
  if (mRotate == 1 || mRotate == 3) std::swap(wu, hu);
}

// From photo units to displayed pixels: scale, mirror, then turn. With a frame of 1000 by 500
// shown unturned as 200 by 100, the crop left 100, top 50, right 300, bottom 150 scales to 20, 10,
// 60, 30; at rotate 1 it becomes left 70, top 20, right 90, bottom 60. Without a frame the result
// is the empty rectangle.
void CImageView::CalcSelRect(const TRect<double>& R, Rect& outRect) const {
  outRect = {0, 0, 0, 0};
  if (!HasFrame()) return;  // no preview area yet: nothing to place
  const TRect<double>& F = mImageFrame;
  const double Fw = F.right - F.left, Fh = F.bottom - F.top;
  double Wu, Hu;
  UnrotatedSize(Wu, Hu);
  // The size is rounded apart from the position, so a crop keeps its pixel size wherever it is
  // moved.
  const double w = Trunc(0.5 + Wu * (R.right - R.left) / Fw), h = Trunc(0.5 + Hu * (R.bottom - R.top) / Fh);
  const double t = Trunc(0.5 + (R.top - F.top) * Hu / Fh), b = t + h;
  double l = Trunc(0.5 + (R.left - F.left) * Wu / Fw), r = l + w;
  // Mirroring acts on the unturned picture and so comes before the turn; CalcCropRect undoes the
  // two in the opposite order.
  if (mMirror) {
    const double ml = Wu - r, mr = Wu - l;
    l = ml;
    r = mr;
  }
  TRect<double> d;
  switch (mRotate) {
    case 1: d = TRect<double>(Hu - b, l, Hu - t, r); break;
    case 2: d = TRect<double>(Wu - r, Hu - b, Wu - l, Hu - t); break;
    case 3: d = TRect<double>(t, Wu - r, b, Wu - l); break;
    default: d = TRect<double>(l, t, r, b); break;
  }
  outRect = d;
}

// Each corner is scaled, mirrored and turned by the same formulas as CalcSelRect, but rounded by
// itself. With the sizes of the example there, the corner at 100, 50 becomes 20, 10 and at rotate
// 1 lands on 90, 20. Without a frame only the bounds are set, to empty, and the corners stay as
// they were.
void CImageView::CalcSelPoly(const SPoly& poly, SPoly& outPoly) const {
  Rect bounds;
  CalcSelRect(poly.bounds, bounds);
  outPoly.bounds = TRect<double>(bounds);
  if (!HasFrame()) return;
  const TRect<double>& F = mImageFrame;
  const double Fw = F.right - F.left, Fh = F.bottom - F.top;
  double Wu, Hu;
  UnrotatedSize(Wu, Hu);
  // Corners turn and mirror with the bounding rectangle, so the outline stays on its photo.
  for (int i = 0; i < 4; ++i) {
    double x = Trunc(0.5 + (poly.corners[i].h - F.left) * Wu / Fw);
    const double y = Trunc(0.5 + (poly.corners[i].v - F.top) * Hu / Fh);
    if (mMirror) x = Wu - x;
    TPoint<double>& c = outPoly.corners[i];
    switch (mRotate) {
      case 1: c = TPoint<double>(Hu - y, x); break;
      case 2: c = TPoint<double>(Wu - x, Hu - y); break;
      case 3: c = TPoint<double>(y, Wu - x); break;
      default: c = TPoint<double>(x, y); break;
    }
  }
}

// The way back from displayed pixels S to photo units R: undo the turn, undo the mirror, scale.
// Pixels are coarser than the doubles in R, so B, the rectangle before the change, tells which
// edges and sizes really changed; the others keep their exact values from R. With B null all edges
// are recomputed. Without a frame or image size R is left untouched.
void CImageView::CalcCropRect(const Rect& S, TRect<double>& R, const Rect* B) const {
  double Wu, Hu;
  UnrotatedSize(Wu, Hu);
  if (!HasFrame() || Wu <= 0 || Hu <= 0) return;
  const TRect<double>& F = mImageFrame;
  const double Fw = F.right - F.left, Fh = F.bottom - F.top;
  bool ft = true, fl = true, fb = true, fr = true, fw = true, fh = true;
  const SInt16 width = SInt16(S.right - S.left), height = SInt16(S.bottom - S.top);
  if (B) {
    ft = S.top != B->top;
    fl = S.left != B->left;
    fb = S.bottom != B->bottom;
    fr = S.right != B->right;
    fw = width != B->right - B->left;
    fh = height != B->bottom - B->top;
  }
  double x = S.left, y = S.top, sw = width, sh = height;
  switch (mRotate) {
    // At rotate 1 the photo's left edge is the view's top and its top edge the view's right, so
    // the change flags move round with the edges. Width and height change places too. For S of
    // left 70, top 20, right 90, bottom 60 and Hu 100 this gives x 20, y 10, width 40, height 20.
    case 1: {
      x = S.top;
      y = Hu - S.right;
      const bool l = ft, t = fr, r = fb, b = fl;
      fl = l, ft = t, fr = r, fb = b;
      std::swap(sw, sh);
      std::swap(fw, fh);
      break;
    }
    case 2:
      x = Wu - S.right;
      y = Hu - S.bottom;
      std::swap(ft, fb);
      std::swap(fl, fr);
      break;
    case 3: {
      x = Wu - S.bottom;
      y = S.left;
      const bool l = fb, t = fl, r = ft, b = fr;
      fl = l, ft = t, fr = r, fb = b;
      std::swap(sw, sh);
      std::swap(fw, fh);
      break;
    }
    default: break;
  }
  if (mMirror) {
    x = Wu - (x + sw);
    // Mirroring exchanges left and right, so their flags must follow or the wrong edge would be
    // held fixed.
    std::swap(fl, fr);
  }
  const TRect<double> O = R;
  if (ft) {
    // A moved crop, or one with both edges changed, takes the top from its position. When only the
    // top was dragged it is measured up from the bottom, which keeps its exact value.
    R.top = !fh || fb ? F.top + Fh * y / Hu : R.bottom - Fh * sh / Hu;
    if (R.top < F.top) {
      R.top = F.top;
      // With the top held at the frame, the bottom is worked out again from it, so the crop keeps
      // its height instead of being cut.
      fb = true;
    }
  }
  if (fl) {
    R.left = !fw || fr ? F.left + Fw * x / Wu : R.right - Fw * sw / Wu;
    if (R.left < F.left) {
      R.left = F.left;
      fr = true;
    }
  }
  if (fb) {
    // An unchanged pixel height means a plain move, and the old height is carried over exactly
    // instead of going through pixel rounding.
    R.bottom = !fh ? R.top + (O.bottom - O.top) : R.top + Fh * sh / Hu;
    // A crop past the far edge is pushed back whole: with the frame's bottom at 500, a bottom of
    // 520 shifts the crop up by 20.
    if (R.bottom > F.bottom) R.OffsetRect(0, F.bottom - R.bottom);
  }
  if (fr) {
    R.right = !fw ? R.left + (O.right - O.left) : R.left + Fw * sw / Wu;
    if (R.right > F.right) R.OffsetRect(F.right - R.right, 0);
  }
}

// The result is in photo units, free of zoom, scroll, turn and mirror.
void CImageView::GlobalPointToImagePoint(Point& ioPoint) {
  Point port = ioPoint;
  GlobalToPortPoint(port);
  SPoint32 p;
  PortToImagePoint(port, p);
  // A one-pixel rectangle is converted instead of a bare point, so that turning and mirroring pick
  // the right side of the pixel. Mirrored in a width of 200, pixel 0 becomes 199, still inside the
  // picture, and not 200.
  const Rect one = {SInt16(p.v), SInt16(p.h), SInt16(p.v + 1), SInt16(p.h + 1)};
  TRect<double> r = mCropRect;
  CalcCropRect(one, r, nullptr);
  ioPoint = {SInt16(Trunc(r.top)), SInt16(Trunc(r.left))};
}

// ---- zoom -----------------------------------------------------------------------------------

void CImageView::CalcImageRect(bool refresh) {
  const double ratio = sZoomRatio[mZoomIndex];
  // While zoomed, the room taken by the bars is added back so that the image stays a plain
  // multiple of its unzoomed size: a frame of 200 cut to 185 gives (185 + 15) * 1.5 = 300.
  const double margin = mZoomIndex ? kZoomMargin : 0;
  ResizeImageTo(SInt32(Trunc((mFrame.right - mFrame.left + margin) * ratio)),
                SInt32(Trunc((mFrame.bottom - mFrame.top + margin) * ratio)), refresh);
}

// The image size follows the frame, using the current mZoomIndex. The index therefore has to be
// set before the scroller shows or hides its bars, because that resizes the scrolled view's frame.
void CImageView::ResizeFrameBy(SInt16 widthDelta, SInt16 heightDelta, Boolean refresh) {
  LView::ResizeFrameBy(widthDelta, heightDelta, refresh);
  CalcImageRect(refresh);
}

// 'where' is an image point at the old zoom; it is brought to the middle of the frame as far as
// the image edges allow.
void CImageView::HandleZoom(Point where, EZoomParam param) {
  if (!mScroller) return;
  if (param == kZoomByOption) param = OptionHeld() ? kZoomOut : kZoomIn;
  const SInt16 old = mZoomIndex;
  const SInt16 next = param == kZoomIn ? std::min<SInt16>(SInt16(old + 1), kLastZoom) : std::max<SInt16>(SInt16(old - 1), 0);
  // At either end of the zoom steps nothing changes and no message goes out.
  if (next == old) return;
  // Going back to ratio 1 resizes the frame and image in several steps. Overhang reconciling stays
  // off until the explicit scrolls below have placed the image.
  if (next == 0) SetReconcileOverhang(false);
  const double oldRatio = sZoomRatio[old], newRatio = sZoomRatio[next];
  mZoomIndex = next;
  // Scaled from the old ratio to the new: a click at 150 at ratio 1 lies at 225 at 1.5. With a
  // frame of 185 and an image of 300 the scroll wanted is 225 - 92 = 133, which is then held to
  // 300 - 185 = 115.
  const SInt32 h = SInt32(Trunc(newRatio * (where.h / oldRatio))), v = SInt32(Trunc(newRatio * (where.v / oldRatio)));
  if (next == 0)
    mScroller->HideScrollBars();
  else if (old == 0)
    mScroller->ShowScrollBars();
  CalcImageRect(false);
  ScrollImageTo(0, 0, false);
  // Read only now, because showing or hiding the bars has changed the frame.
  const SInt32 fw = mFrame.right - mFrame.left, fh = mFrame.bottom - mFrame.top;
  SInt32 sx = h - fw / 2, sy = v - fh / 2;
  if (sx < 0) sx = 0;
  if (sy < 0) sy = 0;
  if (sx + fw > mImageSize.width) sx = mImageSize.width - fw;
  if (sy + fh > mImageSize.height) sy = mImageSize.height - fh;
  ScrollImageTo(sx, sy, false);
  Refresh();
  double ratio = newRatio;
  BroadcastMessage(msg_Zoom, &ratio);
  if (next == 0) SetReconcileOverhang(true);
}

void CImageView::ExecZoom(unsigned char zoomIn) {
  const SInt32 fw = mFrame.right - mFrame.left, fh = mFrame.bottom - mFrame.top;
  // The middle of the visible part in image coordinates, as HandleZoom expects.
  const Point centre = {SInt16(mScrollPos.v + fh / 2), SInt16(mScrollPos.h + fw / 2)};
  HandleZoom(centre, zoomIn ? kZoomIn : kZoomOut);
}

void CImageView::ResetZoom(bool refresh) {
  if (mScroller && mZoomIndex > 0) {
    // As in HandleZoom, the index comes first so that the resizing set off by the bars already
    // uses ratio 1.
    mZoomIndex = 0;
    SetReconcileOverhang(false);
    mScroller->HideScrollBars();
    CalcImageRect(false);
    ScrollImageTo(0, 0, false);
    double ratio = 1.0;
    BroadcastMessage(msg_Zoom, &ratio);
    SetReconcileOverhang(true);
  }
  if (mScroller && refresh) Refresh();
}

Boolean CImageView::ScrollPinnedImageBy(SInt32 dh, SInt32 dv, Boolean refresh) {
  const Boolean moved = LView::ScrollPinnedImageBy(dh, dv, refresh);
  // The message carries the amounts asked for, cut to 16 bits, not the distance left after
  // pinning; the return value tells whether the image moved.
  SInt16 amounts[2] = {SInt16(dh), SInt16(dv)};
  BroadcastMessage(msg_ScrollImageView, amounts);
  return moved;
}

// ---- drawing --------------------------------------------------------------------------------

void CImageView::DrawSelf() {
  StColorPenState saved;
  // CopyBits tints the picture unless the foreground is black and the background white, so the
  // colours are reset before drawing.
  StColorPenState::Normalize();
  Rect frame;
  CalcPortFrameRect(frame);
  RgnHandle savedClip = NewRgn(), clip = NewRgn();
  GetClip(savedClip);
  GetClip(clip);
  Point origin;
  ImageToPortPoint(0, 0, origin);
  if (!mMultiCropMode && mCropTracker) {
    // The picture never paints over the crop frame.
    DrawCrop(true);
    RgnHandle outline = NewRgn();
    mCropTracker->GetCropRegion(outline);
    // The tracker's region is relative to the image, while the clip is in port coordinates, so it
    // is shifted by the image origin before it is cut out.
    OffsetRgn(outline, origin.h, origin.v);
    DiffRgn(clip, outline, clip);
    DisposeRgn(outline);
  }
  SetClip(clip);
  LGWorld* picture = mImage ? mImage->GetImage() : nullptr;
  if (picture) {
    PixMapHandle pm = GetGWorldPixMap(picture->GetMacGWorld());
    // The pixels must stay locked while CopyBits reads through the dereferenced handle.
    LockPixels(pm);
    Rect source;
    GetPixBounds(pm, &source);
    // The whole offscreen picture is stretched to the current image size, which is how zoom shows;
    // the clip limits what reaches the window.
    const Rect dest = {origin.v, origin.h, SInt16(origin.v + mImageSize.height), SInt16(origin.h + mImageSize.width)};
    GrafPtr port = nullptr;
    GetPort(&port);
    CopyBits(reinterpret_cast<const BitMap*>(*pm), GetPortBitMapForCopyBits(port), &source, &dest, srcCopy, nullptr);
    UnlockPixels(pm);
    if (mMultiCropMode) DrawCrop(true);
  } else {
    const RGBColor white = UGAColorRamp::GetColor(0);
    RGBForeColor(&white);
    PaintRect(&frame);
  }
  SetClip(savedClip);
  DisposeRgn(clip);
  DisposeRgn(savedClip);
}

// Loads the shape into the tracker and, if asked, draws it. For a polygon the pointer is really to
// an SPoly, reached through its bounds, so the flag must match what was allocated. Passing draw as
// false still updates the tracker's selection.
void CImageView::DrawCrop(CRectTracker* tracker, TRect<double>* shape, bool draw, unsigned char polygon) {
  if (!tracker || !shape) return;
  if (polygon) {
    SPoly poly;
    CalcSelPoly(*reinterpret_cast<SPoly*>(shape), poly);
    tracker->SetSelRect(&poly, false);
  } else {
    Rect r;
    CalcSelRect(*shape, r);
    tracker->SetSelRect(&r, false);
  }
  if (draw) tracker->Draw();
}

void CImageView::DrawCrop(bool draw) {
  if (!mMultiCropMode) {
    DrawCrop(mCropTracker, &mCropRect, draw, 0);
    return;
  }
  for (ArrayIndexT i = 1; i <= mCrops.GetCount(); ++i)
    DrawCrop(mCrops[i]->tracker, static_cast<TRect<double>*>(mCrops[i]->shape), draw, mCrops[i]->kind == 1);
}

// ---- the mouse ------------------------------------------------------------------------------

void CImageView::Click(SMouseDownEvent& event) {
  sFocusImageView = this;
  LView::Click(event);
}

void CImageView::ClickSelf(const SMouseDownEvent& event) {
  switch (mViewState) {
    case kViewStateCrop: HandleCrop(event.wherePort); break;
    case kViewStateMove: HandleMoveImage(event.whereLocal); break;
    case kViewStateZoom: {
      SPoint32 p;
      PortToImagePoint(event.whereLocal, p);
      HandleZoom({SInt16(p.v), SInt16(p.h)}, kZoomByOption);
      break;
    }
    default: HandlePointColor(event.wherePort); break;
  }
  // Comes after the tool's own handling, so the second click of a pair also acts as a normal click
  // first.
  if (GetClickCount() > 1) HandleDoubleClick(event.macEvent.where);
}

void CImageView::HandleDoubleClick(Point globalPoint) {
  Point p = globalPoint;
  GlobalPointToImagePoint(p);
  BroadcastMessage(msg_DoubleClick, &p);
}

// Gives null for a null tracker, so with no current crop SetCropRect and SetCropSize do nothing in
// multi mode.
CImageView::SMultiCropDesc* CImageView::FindRecord(const CRectTracker* tracker) const {
  for (ArrayIndexT i = 1; i <= mCrops.GetCount(); ++i)
    if (tracker && mCrops[i]->tracker == tracker) return mCrops[i];
  return nullptr;
}

TRect<double>* CImageView::TrackedShape() {
  if (!mMultiCropMode) return &mCropRect;
  SMultiCropDesc* record = FindRecord(mCurrentTracker);
  return record ? static_cast<TRect<double>*>(record->shape) : nullptr;
}

void CImageView::HandleCrop(Point portPoint) {
  CRectTracker* tracker = mCropTracker;
  TRect<double>* shape = &mCropRect;
  if (mMultiCropMode) {
    tracker = CMultiRectTracker::FindTracker(this, portPoint);
    if (!tracker) {
      // A click outside the crops takes the focus from them.
      CMultiRectTracker::UnfocusAll();
      return;
    }
    SMultiCropDesc* record = FindRecord(tracker);
    if (!record) return;
    shape = static_cast<TRect<double>*>(record->shape);
  }
  if (!tracker) return;
  // The hit position is the pointer's at the mouse-down, also when no move came before it.
  tracker->AdjustCursor(portPoint);
  // mTrackStartRect and mTrackedShape are valid for this drag alone: UpdateCropStatus reads them
  // through the callback, to see which edges moved and which shape to start from.
  tracker->GetSelRect(mTrackStartRect);
  mTrackedShape = shape;
  tracker->DoTrack(portPoint, GetDimensionsRatio(), CropCallbackFunc, this, true);
  mTrackedShape = nullptr;
  FinishTracking();
  Rect now;
  tracker->GetSelRect(now);
  if (EqualRect(&now, &mTrackStartRect)) {
    DrawCrop(true);
    // A click without a drag still makes another crop the current one, and listeners then get its
    // rectangle.
    if (mMultiCropMode && mCurrentTracker != tracker) {
      mCropChanged = false;
      mCurrentTracker = tracker;
      BroadcastCrop(*shape);
    }
    if (!tracker->GetRemovalCropMode()) {
      Boolean selected = tracker->IsSelected();
      BroadcastMessage(msg_NoRemoveCrop, &selected);
    }
  } else {
    // Passing the start rectangle keeps the exact values of edges that did not move; null takes
    // the whole crop afresh from the pixels.
    CalcCropRect(now, *shape, tracker->IsSelected() ? &mTrackStartRect : nullptr);
    // Cleared before the broadcast, so a listener that answers by calling SetCropRect with the
    // same rectangle returns at once there.
    mCropChanged = false;
    if (mMultiCropMode) mCurrentTracker = tracker;
    BroadcastCrop(*shape);
  }
  mTrackStartRect = {0, 0, 0, 0};
}

void CImageView::CropCallbackFunc(const Rect* rect, void* data) {
  if (data) static_cast<CImageView*>(data)->UpdateCropStatus(rect);
}

// Runs during tracking. A rectangle means the crop is being changed; null means that there is just
// a pointer position to report.
void CImageView::UpdateCropStatus(const Rect* rect) {
  Point mouse;
  GetMouse(&mouse);
  GlobalToPortPoint(mouse);
  if (IsPointToolMode(mViewState)) PointChanging(mouse);
  if (rect) {
    // Works on a copy: the stored crop changes only when HandleCrop finishes, and each step is
    // computed from the same starting values, so rounding does not pile up.
    TRect<double> crop = mTrackedShape ? *mTrackedShape : mCropRect;
    CalcCropRect(*rect, crop, &mTrackStartRect);
    BroadcastMessage(msg_CropChanging, &crop);
  } else {
    BroadcastMessage(msg_TrackInView, &mouse);
  }
}

void CImageView::HandleMoveImage(Point portPoint) {
  Point previous = portPoint;
  PortToGlobalPoint(previous);
  while (StillDown()) {
    Point now;
    GetMouse(&now);
    if (now.h != previous.h || now.v != previous.v)
      ScrollPinnedImageBy(previous.h - now.h, previous.v - now.v, true);
    previous = now;
    GlobalToPortPoint(now);
    BroadcastMessage(msg_TrackInView, &now);
  }
}

// Tracks a temporary band with no fixed ratio. An empty band counts as a click and is replaced by
// the pixel under the pointer, so that the conversion has an area to work on.
void CImageView::HandlePointColor(Point portPoint) {
  CRectTracker band(this);
  band.DoTrack(portPoint, 0, CropCallbackFunc, this, true);
  Rect picked;
  band.GetSelRect(picked);
  const bool click = EmptyRect(&picked);
  if (click) {
    SPoint32 p;
    PortToImagePoint(portPoint, p);
    picked = {SInt16(p.v), SInt16(p.h), SInt16(p.v + 1), SInt16(p.h + 1)};
  }
  TRect<double> area;
  CalcCropRect(picked, area, nullptr);
  sPointedImageView = this;
  // A click goes out with no width or height, just the pixel's top-left in photo units, while a
  // dragged band keeps its area.
  if (click) area.SetRect(area.left, area.top, area.left, area.top);
  BroadcastMessage(msg_PointSelect, &area);
}

// Called repeatedly while a point tool is active, so the colour readout follows the pointer
// without a click.
void CImageView::SpendTime(const EventRecord& event) {
  if (!IsVisible() || !IsEnabled()) return;
  Point port = event.where;
  GlobalToPortPoint(port);
  PointChanging(port);
}

void CImageView::PointChanging(Point portPoint) {
  if (PointIsInFrame(portPoint.h, portPoint.v)) {
    sPointedImageView = this;
    Point p = portPoint;
    PortToGlobalPoint(p);
    GlobalPointToImagePoint(p);
    BroadcastMessage(msg_PointColor, &p);
  } else if (sPointedImageView == this) {
    // The null point goes out once on leaving: with the static pointer cleared, later calls
    // outside the frame stay silent, and a view that did not have the pointer says nothing.
    sPointedImageView = nullptr;
    BroadcastMessage(msg_PointColor, nullptr);
  }
}

void CImageView::AdjustMouseSelf(Point portMouse, const EventRecord&, RgnHandle) {
  switch (mViewState) {
    case kViewStateCrop:
      if (mMultiCropMode)
        CMultiRectTracker::AdjustCursorAll(this, portMouse);
      else if (!mCropTracker || !mCropTracker->AdjustCursor(portMouse))
        SetCursorByID(kCropCursor);
      break;
    case kViewStateMove: SetCursorByID(kMoveCursor); break;
    case kViewStateZoom:
      // The Option key asks for zooming out, as in HandleZoom. The limit cursor shows at step 0
      // with the key held and at step 4 without it.
      if (OptionHeld())
        SetCursorByID(mZoomIndex > 0 ? kZoomOutCursor : kZoomLimitCursor);
      else
        SetCursorByID(mZoomIndex <= 3 ? kZoomInCursor : kZoomLimitCursor);
      break;
    // The remaining states run parallel to the cursors: kViewStateBlack gives 16010, the state
    // after it 16011.
    default: SetCursorByID(ResIDT(kBlackCursor + mViewState - kViewStateBlack)); break;
  }
}

// ---- crops ----------------------------------------------------------------------------------

void CImageView::BroadcastCrop(TRect<double> rect) { BroadcastMessage(msg_CropChanged, &rect); }

void CImageView::SetCropRect(const TRect<double>& rect, bool draw) {
  if (!mMultiCropMode) {
    // Setting the same rectangle again is ignored unless mCropChanged asks for it, which also
    // stops a listener's echo from looping.
    if (rect == mCropRect && !mCropChanged) return;
    mCropRect = rect;
  } else {
    SMultiCropDesc* record = FindRecord(mCurrentTracker);
    if (!record) return;
    auto* shape = static_cast<TRect<double>*>(record->shape);
    if (*shape == rect && !mCropChanged) return;
    *shape = rect;  // a polygon crop changes only its bounding rectangle
  }
  DrawCrop(draw);
  // Refresh only marks the area, so the port is updated here to show the new crop before listeners
  // are told.
  if (draw && FocusExposed()) {
    Refresh();
    UUI::UpdatePort(this);
  }
  mCropChanged = false;
  BroadcastCrop(rect);
}

void CImageView::SetCropRect(const Rect& rect, bool draw) { SetCropRect(TRect<double>(rect), draw); }

void CImageView::GetCropRect(TRect<double>& outRect) const {
  if (!mMultiCropMode) {
    outRect = mCropRect;
    return;
  }
  SMultiCropDesc* record = FindRecord(mCurrentTracker);
  // With no current record in multi mode the caller gets a default rectangle.
  outRect = record ? *static_cast<TRect<double>*>(record->shape) : TRect<double>();
}

// Width and height are in photo units. The tracker decides in whole pixels where the resized crop
// goes, then the exact size is put back into the shape.
void CImageView::SetCropSize(double width, double height, bool draw) {
  if (!HasFrame()) return;
  const TRect<double>& F = mImageFrame;
  double Wu, Hu;
  UnrotatedSize(Wu, Hu);
  long pw = long(Trunc(0.5 + Wu * width / (F.right - F.left))), ph = long(Trunc(0.5 + Hu * height / (F.bottom - F.top)));
  // The tracker works on the displayed picture, where a quarter turn has exchanged the sides.
  if (mRotate == 1 || mRotate == 3) std::swap(pw, ph);
  CRectTracker* tracker = mCropTracker;
  TRect<double>* shape = &mCropRect;
  if (mMultiCropMode) {
    SMultiCropDesc* record = FindRecord(mCurrentTracker);
    // A polygon's tracker takes no rectangle: its size is not set this way.
    if (!record || record->kind == 1) return;
    tracker = record->tracker;
    shape = static_cast<TRect<double>*>(record->shape);
  }
  if (!tracker) return;
  Rect old, now;
  tracker->GetSelRect(old);
  tracker->SetCropSize(pw, ph, now);
  tracker->SetSelRect(&now, true);
  CalcCropRect(now, *shape, &old);
  // Rounding is undone here: with a frame of 1000 over 200 pixels, a width of 333 becomes 67
  // pixels, which converts back to 335; the shape gets 333 again.
  SetCropSizeSelf(now, old, *shape, width, height);
  if (draw) tracker->Draw();
  mCropChanged = false;
  BroadcastCrop(*shape);
}

void CImageView::SetCropSizeSelf(const Rect& now, const Rect& old, TRect<double>& shape, double width,
                                 double height) const {
  // The edges that did not move show which corner the tracker held in place; the requested size is
  // then laid out from that corner.
  const bool L = now.left != old.left, T = now.top != old.top, R = now.right != old.right, B = now.bottom != old.bottom;
  int corner = 0;  // the corner that stays: 0 top-left, 1 top-right, 2 bottom-right, 3 bottom-left
  if (L && T)
    corner = 2;
  else if (L)
    corner = 1;
  else if (T && !(R && B))
    corner = 3;
  // Corners are numbered clockwise, so a turn becomes an addition modulo 4. The turn at rotate 1
  // brings the photo's bottom-left to the view's top-left: 0 + 3 = 3.
  if (mRotate == 2) corner += 2;
  if (mRotate == 3) corner += 1;
  if (mRotate == 1) corner += 3;
  switch (corner % 4) {
    case 0:
      shape.right = shape.left + width;
      shape.bottom = shape.top + height;
      break;
    case 1:
      shape.left = shape.right - width;
      shape.bottom = shape.top + height;
      break;
    case 2:
      shape.left = shape.right - width;
      shape.top = shape.bottom - height;
      break;
    default:
      shape.right = shape.left + width;
      shape.top = shape.bottom - height;
      break;
  }
}

// Both kinds of crop are dropped on each call, even when the mode stays the same, and no message
// is sent.
void CImageView::SetMultiCropMode(bool multi, bool refresh) {
  mMultiCropMode = multi;
  mCurrentTracker = nullptr;
  mCropRect.Empty();
  ReleaseMultiCrops();
  if (refresh) Refresh();
}

void CImageView::ReleaseMultiCrops() {
  for (ArrayIndexT i = 1; i <= mCrops.GetCount(); ++i) {
    DeleteRecord(mCrops[i]);
  }
  mCrops.RemoveAllItemsAfter(0);
  mCurrentTracker = nullptr;
}

// The shape is held as an untyped pointer, so kind must choose the type it was allocated with: 1
// is an SPoly, otherwise a rectangle.
void CImageView::DeleteRecord(SMultiCropDesc* record) {
  delete record->tracker;
  if (record->kind == 1)
    delete static_cast<SPoly*>(record->shape);
  else
    delete static_cast<TRect<double>*>(record->shape);
  delete record;
}

void CImageView::ReplaceCrops(long count, SMultiCropDesc* (*make)(CImageView*, const void*, long), const void* from,
                              bool draw) {
  // In single mode the new crops are ignored and nothing is broadcast at the end, because
  // FindNearestCropIndex then gives 0.
  if (mMultiCropMode) {
    // Crops left from before go with their trackers, not just out of the list.
    ReleaseMultiCrops();
    // TArray counts from 1, so i goes to the maker unchanged. A maker may return null to leave an
    // item out.
    for (long i = 1; i <= count; ++i)
      if (SMultiCropDesc* record = make(this, from, i)) mCrops.AddItem(record);
  }
  // The new trackers have no selection until this call loads their shapes, so it is needed even
  // when draw is false.
  DrawCrop(draw);
  if (draw) Refresh();
  // Listeners get the crop nearest the top-left as the representative one, but mCurrentTracker
  // stays null until a crop is clicked.
  if (const long nearest = FindNearestCropIndex()) {
    mCropChanged = false;
    BroadcastCrop(*static_cast<TRect<double>*>(mCrops[nearest]->shape));
  }
}

void CImageView::SetPolyCrop(const TArray<SPoly>& polys, bool draw) {
  ReplaceCrops(
      polys.GetCount(),
      [](CImageView* view, const void* from, long i) {
        const auto& list = *static_cast<const TArray<SPoly>*>(from);
        return new SMultiCropDesc{1, new CMultiPolyTracker(view, view), new SPoly(list[i])};
      },
      &polys, draw);
}

// Rectangles that fail IsValidCrop are left out, so the list may end up shorter than the array.
void CImageView::SetCropTARect(const TArray<Rect>& rects, bool draw) {
  ReplaceCrops(
      rects.GetCount(),
      [](CImageView* view, const void* from, long i) -> SMultiCropDesc* {
        const auto& list = *static_cast<const TArray<Rect>*>(from);
        if (!CMultiRectTracker::IsValidCrop(list, short(i))) return nullptr;
        return new SMultiCropDesc{0, new CMultiRectTracker(view, view), new TRect<double>(list[i])};
      },
      &rects, draw);
}

// Rectangles come out as four-cornered polygons, so the result has one entry per crop whatever its
// kind.
void CImageView::GetPolyCrop(TArray<SPoly>& outPolys) const {
  outPolys.RemoveAllItemsAfter(0);
  for (ArrayIndexT i = 1; i <= mCrops.GetCount(); ++i) {
    SPoly poly;
    if (mCrops[i]->kind == 1)
      poly = *static_cast<const SPoly*>(mCrops[i]->shape);
    else
      RectToPoly(*static_cast<const TRect<double>*>(mCrops[i]->shape), poly);
    outPolys.AddItem(poly);
  }
}

void CImageView::GetCropTARect(TArray<Rect>& outRects) const {
  // A polygon adds just its bounding rectangle here; GetPolyCrop keeps the corners.
  outRects.RemoveAllItemsAfter(0);
  for (ArrayIndexT i = 1; i <= mCrops.GetCount(); ++i)
    outRects.AddItem(Rect(*static_cast<const TRect<double>*>(mCrops[i]->shape)));
}

// Gives the 1-based index of the crop whose top-left is closest to the origin, or 0 for none and
// in single mode.
long CImageView::FindNearestCropIndex() const {
  if (!mMultiCropMode) return 0;
  long best = 0;
  double bestDistance = 0, bestTop = 0;
  for (ArrayIndexT i = 1; i <= mCrops.GetCount(); ++i) {
    if (!mCrops[i]->tracker) continue;
    const auto& r = *static_cast<const TRect<double>*>(mCrops[i]->shape);
    const double d = Trunc(std::sqrt(r.left * r.left + r.top * r.top));
    // Distances are whole numbers, and a tie goes to the higher crop: left 3, top 4 and left 4,
    // top 3 both give 5, and the second wins. The best top is truncated, so tops of 4.6 and then
    // 4.2 leave the first in place.
    if (!best || d < bestDistance || (d == bestDistance && r.top < Trunc(bestTop))) {
      best = i;
      bestDistance = d;
      bestTop = r.top;
    }
  }
  return best;
}

// Despite the parameter's type, the caller must pass room for a whole SPoly, since the corners are
// written too. Without crops only the bounds are emptied.
void CImageView::GetNearestCrop(TRect<double>* outPoly) const {
  if (!outPoly) return;
  SPoly& poly = *reinterpret_cast<SPoly*>(outPoly);
  if (!mMultiCropMode) {
    RectToPoly(mCropRect, poly);
    return;
  }
  const long nearest = FindNearestCropIndex();
  if (!nearest) {
    poly.bounds.Empty();
    return;
  }
  const SMultiCropDesc* record = mCrops[nearest];
  if (record->kind == 1)
    poly = *static_cast<const SPoly*>(record->shape);
  else
    RectToPoly(*static_cast<const TRect<double>*>(record->shape), poly);
}

// ---- keys -----------------------------------------------------------------------------------

Boolean CImageView::HandleKeyPress(const EventRecord& event) {
  // The low byte of the message is the character code; other keys go on to the commander.
  if ((event.message & 0xFF) != kDeleteKey) return LCommander::HandleKeyPress(event);
  // In single mode the key is taken but nothing is deleted.
  if (!mMultiCropMode) return true;
  for (ArrayIndexT i = 1; i <= mCrops.GetCount();) {
    SMultiCropDesc* record = mCrops[i];
    if (!record->tracker || !record->tracker->IsFocus()) {
      ++i;
      continue;
    }
    // Cleared before the record goes, or later lookups would compare against a deleted tracker.
    if (record->tracker == mCurrentTracker) mCurrentTracker = nullptr;
    DeleteRecord(record);
    // The next record slides into place i, so the index moves on only when nothing was removed.
    mCrops.RemoveItemsAt(1, i);
  }
  mCropChanged = false;
  BroadcastCrop(TRect<double>());
  Refresh();
  if (mCrops.GetCount() == 0) BroadcastMessage(msg_EmptyMultiCrop, nullptr);
  return true;
}
