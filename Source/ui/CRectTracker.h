// The crop frame on the preview view and the part of it under the mouse.
#pragma once
#include "MacTypes.h"

class CImageView;

class CRectTracker {
 public:
  explicit CRectTracker(CImageView* view) : mView(view) {}
  virtual ~CRectTracker() = default;
  CRectTracker(const CRectTracker&) = delete;
  CRectTracker& operator=(const CRectTracker&) = delete;

  // Whether the user may remove the frame.
  void SetRemovalCropMode(bool on) { mRemovalCropMode = on; }
  Boolean GetRemovalCropMode() const { return mRemovalCropMode; }
  // The last cursor adjustment found the mouse on a handle or inside.
  Boolean IsSelected() const { return mFramePosition != 0; }
  // A single frame never has the focus.
  virtual Boolean IsFocus() const { return false; }
  virtual void SetFocus(bool) {}

 protected:
  CImageView* mView;
  // 0 none; bits 1 top, 2 left, 4 bottom, 8 right; 16 inside.
  SInt16 mFramePosition = 0;
  Boolean mRemovalCropMode = true;
};
