// The preview view: the image it shows, the tool in use, the turn and mirror of the image,
// the preview area and the crop in image units. Its behaviour comes with the preview.
#pragma once
#include "LBroadcaster.h"
#include "LView.h"
#include "TRect.h"

class CImage;

// The preview's tool: cropping, moving, zooming, or picking the black, grey or white point.
enum EViewState : SInt32 {
  kViewStateCrop = 0,
  kViewStateMove = 1,
  kViewStateZoom = 2,
  kViewStateBlack = 3,
  kViewStateGray = 4,
  kViewStateWhite = 5,
};

class CImageView : public LView, public LBroadcaster {
 public:
  explicit CImageView(LStream* stream) : LView(stream) {}

  CImage* GetImage() const { return mImage; }
  EViewState GetViewState() const { return mViewState; }
  // The single crop; several crops are not looked at.
  void GetCropRect(Rect& outRect) const { outRect = mCropRect; }
  Boolean GetMultiCropMode() const { return mMultiCropMode; }
  // Only the flag: the image is neither changed nor redrawn.
  void SetMirror(bool mirror) { mMirror = mirror; }
  Boolean GetMirror() const { return mMirror; }
  // 0, or 1, 2, 3 quarters to the right.
  long GetRotate() const { return mRotate; }
  // The next crop setting tells its listeners even when the crop stays the same.
  void InvalidateCrop() { mCropChanged = true; }
  void SetImageFrame(const TRect<double>& frame) { mImageFrame = frame; }
  void GetImageFrame(TRect<double>& outFrame) const { outFrame = mImageFrame; }
  static void SetFocusImageView(CImageView* view) { sFocusImageView = view; }
  // The view under the mouse while a point is being picked.
  static CImageView* GetPointedImageView() { return sPointedImageView; }

 protected:
  CImage* mImage = nullptr;
  EViewState mViewState = kViewStateCrop;
  long mRotate = 0;
  Boolean mMirror = false;
  Boolean mCropChanged = false;
  TRect<double> mImageFrame;
  TRect<double> mCropRect;
  Boolean mMultiCropMode = false;

  static CImageView* sFocusImageView;
  static CImageView* sPointedImageView;
};
