// The crop frame on a view: a selection in view pixels (the view's image coordinates) with
// eight grab handles, the cursor for the part under the mouse, and the drag that draws a new
// frame, moves an edge or a corner (optionally keeping an aspect) or moves the whole frame,
// kept inside the picture. Attachments may veto drawing (4000) and tracking (4001).
#pragma once
#include "LAttachable.h"
#include "LView.h"
#include "Quickdraw.h"

struct SPoly;

// The direction a frame grows from its anchored corner.
enum EFramePos : SInt32 { kFrameUpRight = 0, kFrameUpLeft = 1, kFrameDownLeft = 2, kFrameDownRight = 3 };

// Hit and frame positions: edges, corners as two edges, the inside.
enum : UInt16 { kHitTop = 1, kHitLeft = 2, kHitBottom = 4, kHitRight = 8, kHitInside = 16 };

constexpr MessageT msg_TrackerDraw = 4000;
constexpr MessageT msg_TrackerTrack = 4001;
constexpr ResIDT kTrackerPatID = 16000;

typedef void (*TrackerCallback)(const Rect* rect, void* data);

class CRectTracker : public virtual LAttachable {
 public:
  explicit CRectTracker(LView* view);
  ~CRectTracker() override;

  virtual ResIDT GetTrackerPatID();
  virtual void SetSelRect(const Rect* rect, bool redraw);
  // A polygon in view pixels: a rectangle tracker keeps its bounding rectangle.
  virtual void SetSelRect(const SPoly* poly, bool redraw);
  virtual void GetSelRegion(RgnHandle region);
  virtual void Draw();
  virtual Boolean AdjustCursor(Point portPoint);
  // A single frame never has the focus.
  virtual Boolean IsFocus() const { return false; }
  virtual void SetFocus(bool) {}
  // The frame's one-pixel outline where it lies on the picture, in view pixels.
  virtual void GetCropRegion(RgnHandle region);
  virtual void StartTrack(Point portPoint);
  virtual void ContinueTrack(Point localPoint, bool first);
  virtual void EndTrack(bool redraw);
  virtual void CalcTrackRect();
  virtual void GetLimitRect(Rect& outLimit);
  virtual void MoveCropSelf(const Rect& limit);

  void GetSelRect(Rect& outRect) const { outRect = mSelection; }
  const Rect& GetTrackRect() const { return mTrackRect; }
  const Rect& GetHandle(int index) const { return mHandles[index]; }
  UInt16 GetHitPosition() const { return mHitPosition; }
  UInt16 GetFramePosition() const { return mFramePosition; }
  // Height per width while tracking; 0 (free) at rest.
  double GetAspect() const { return mAspect; }
  LView* GetView() const { return mView; }
  // Whether a click outside the frame without dragging removes it.
  void SetRemovalCropMode(bool on) { mRemovalCropMode = on; }
  Boolean GetRemovalCropMode() const { return mRemovalCropMode; }
  // The last cursor adjustment found the mouse on a handle or inside.
  Boolean IsSelected() const { return mHitPosition != 0; }

  // Holds the mouse until the button goes up; the callback hears each step.
  void DoTrack(Point portPoint, double aspect, TrackerCallback callback, void* data, bool redraw);
  // Trims a limit to the part a frame anchored at a corner of r may use at the aspect.
  void LimitTrackRect(EFramePos quadrant, Rect r, Rect* limit) const;
  // The rubber band in XOR: drawing it twice erases it.
  void DrawTrackRect();
  // The selection made exactly width by height (view pixels), keeping the side opposite to
  // the last drag, inside the picture.
  void SetCropSize(long width, long height, Rect& outRect) const;
  void ImageRectToLocalRect(Rect& ioRect) const;
  void LocalRectToImageRect(Rect& ioRect) const;

 protected:
  // A port point in view pixels.
  Point PortToView(Point portPoint) const;
  // The whole picture: (0, 0, image width, image height).
  Rect PictureRect() const;
  // The crop region's bounding rectangle, in local coordinates.
  Rect CropRegionLocalBounds();

  LView* mView;
  Rect mSelection = {0, 0, 0, 0};
  Rect mTrackRect = {0, 0, 0, 0};
  UInt16 mHitPosition = 0;    // what AdjustCursor found last
  UInt16 mFramePosition = 0;  // the edges the last drag moved
  Rect mHandles[8] = {};
  SPoint32 mStartPoint = {0, 0};
  SPoint32 mCurrentPoint = {0, 0};
  Boolean mRemovalCropMode = true;
  double mAspect = 0;
};
