// The preview view: the picture of the glass, turned and mirrored for display, with the crop
// frame (or several crops) the user draws on it, moving and zooming of the picture, and
// point picking for the tone page. The main window keeps its preview area and crops in frame
// units; the view converts them to view pixels (the displayed, zoomed, turned picture) and
// back, and reports every change to its listeners.
#pragma once
#include "LBroadcaster.h"
#include "LCommander.h"
#include "LPeriodical.h"
#include "LView.h"
#include "SPoly.h"
#include "TArray.h"
#include "TRect.h"

class CImage;
class CImageScroller;
class CRectTracker;

// The preview's tool: cropping, moving, zooming, or picking the black, grey or white point.
enum EViewState : SInt32 {
  kViewStateCrop = 0,
  kViewStateMove = 1,
  kViewStateZoom = 2,
  kViewStateBlack = 3,
  kViewStateGray = 4,
  kViewStateWhite = 5,
};

// How a zoom click goes: by the Option key (held: out), in, or out.
enum EZoomParam : SInt32 { kZoomByOption = 0, kZoomIn = 1, kZoomOut = 2 };

// What the view tells its listeners.
constexpr MessageT msg_CropChanged = FOUR_CHAR("mCCd");      // TRect<double>*
constexpr MessageT msg_CropChanging = FOUR_CHAR("mCCi");     // TRect<double>*
constexpr MessageT msg_TrackInView = FOUR_CHAR("mTIV");      // Point*, port
constexpr MessageT msg_ScrollImageView = FOUR_CHAR("mSIV");  // SInt16[2], horizontal then vertical
constexpr MessageT msg_Zoom = FOUR_CHAR("mZom");             // double*
constexpr MessageT msg_PointColor = FOUR_CHAR("mPCi");       // Point* in frame units, or null
constexpr MessageT msg_PointSelect = FOUR_CHAR("mPSL");      // TRect<double>*
constexpr MessageT msg_DoubleClick = FOUR_CHAR("mDbl");      // Point* in frame units
constexpr MessageT msg_NoRemoveCrop = FOUR_CHAR("mNRc");     // Boolean*
constexpr MessageT msg_EmptyMultiCrop = FOUR_CHAR("mEMC");   // null

class CImageView : public LView, public LBroadcaster, public LPeriodical, public LCommander {
 public:
  static constexpr ClassIDT class_ID = FOUR_CHAR("ImgV");
  static LPane* Create(LStream* stream) { return new CImageView(stream); }

  // One crop of several, with its tracker and shape.
  struct SMultiCropDesc {
    UInt32 kind;  // 0 rectangle (TRect<double>), 1 polygon (SPoly)
    CRectTracker* tracker;
    void* shape;  // begins with the bounding TRect<double> either way
  };

  explicit CImageView(LStream* stream);
  CImageView(const SPaneInfo& pane, const SViewInfo& view);
  ~CImageView() override;

  // Added operations, in their slot order.
  void SpendTime(const EventRecord& event) override;
  virtual void SetMultiCropMode(bool multi, bool refresh);
  virtual void SetCropTARect(const TArray<Rect>& rects, bool draw);
  // Hook after every crop drag.
  virtual void FinishTracking() {}

  void SetImage(CImage* image);
  CImage* GetImage() const { return mImage; }
  void SetImageFrame(const TRect<double>& frame) { mImageFrame = frame; }
  void GetImageFrame(TRect<double>& outFrame) const { outFrame = mImageFrame; }
  void SetRotate(long rotate);
  void ResetRotate(bool refresh);
  // 0, or 1, 2, 3 quarters to the right.
  long GetRotate() const { return mRotate; }
  // Only the flag: the image is neither changed nor redrawn.
  void SetMirror(bool mirror) { mMirror = mirror; }
  Boolean GetMirror() const { return mMirror; }
  void SetViewState(EViewState state);
  EViewState GetViewState() const { return mViewState; }
  static bool IsPointToolMode(EViewState state) { return state >= kViewStateBlack && state <= kViewStateWhite; }
  double GetZoomRatio() const { return sZoomRatio[mZoomIndex]; }
  SInt16 GetZoomIndex() const { return mZoomIndex; }
  void ResetZoom(bool refresh);
  void ExecZoom(unsigned char zoomIn);
  void HandleZoom(Point where, EZoomParam param);
  void SetDimensionsRatio(double rotated, double upright);
  void GetDimensionsRatio(double& rotated, double& upright) const;
  // The aspect of the current rotation.
  double GetDimensionsRatio() const;
  void SetRemovalCropMode(unsigned char on);
  // A global point in whole frame units.
  void GlobalPointToImagePoint(Point& ioPoint);

  void SetCropRect(const TRect<double>& rect, bool draw);
  void SetCropRect(const Rect& rect, bool draw);
  void GetCropRect(TRect<double>& outRect) const;
  // The single crop; several crops are not looked at.
  void GetCropRect(Rect& outRect) const { outRect = mCropRect; }
  void SetCropSize(double width, double height, bool draw);
  // The next crop setting tells its listeners even when the crop stays the same.
  void InvalidateCrop() { mCropChanged = true; }
  Boolean GetMultiCropMode() const { return mMultiCropMode; }
  void SetPolyCrop(const TArray<SPoly>& polys, bool draw);
  void GetPolyCrop(TArray<SPoly>& outPolys) const;
  void GetCropTARect(TArray<Rect>& outRects) const;
  long FindNearestCropIndex() const;
  // The caller's SPoly, bounding rectangle first.
  void GetNearestCrop(TRect<double>* outPoly) const;
  void ReleaseMultiCrops();
  void DrawCrop(bool draw);

  CRectTracker* GetCropTracker() const { return mCropTracker; }
  CRectTracker* GetCurrentTracker() const { return mCurrentTracker; }
  const TArray<SMultiCropDesc*>& GetCrops() const { return mCrops; }
  CImageScroller* GetScroller() const { return mScroller; }

  // Frame units to view pixels and back (the crop trackers work in view pixels).
  void CalcSelRect(const TRect<double>& rect, Rect& outRect) const;
  void CalcSelPoly(const SPoly& poly, SPoly& outPoly) const;
  void CalcCropRect(const Rect& sel, TRect<double>& ioRect, const Rect* before) const;
  void CalcImageRect(bool refresh);

  static void SetFocusImageView(CImageView* view) { sFocusImageView = view; }
  static CImageView* GetFocusImageView() { return sFocusImageView; }
  // The view under the mouse while a point is being picked.
  static CImageView* GetPointedImageView() { return sPointedImageView; }

  static const double sZoomRatio[5];

  void ResizeFrameBy(SInt16 widthDelta, SInt16 heightDelta, Boolean refresh) override;
  void Click(SMouseDownEvent& event) override;
  Boolean ScrollPinnedImageBy(SInt32 dh, SInt32 dv, Boolean refresh) override;
  void FinishCreateSelf() override;

 protected:
  Boolean HandleKeyPress(const EventRecord& event) override;
  void ClickSelf(const SMouseDownEvent& event) override;
  void AdjustMouseSelf(Point portMouse, const EventRecord& event, RgnHandle mouseRgn) override;
  void DrawSelf() override;
  void ShowSelf() override { LPane::ShowSelf(); }
  void HideSelf() override { LPane::HideSelf(); }

  void DrawCrop(CRectTracker* tracker, TRect<double>* shape, bool draw, unsigned char polygon);
  void SetCropSizeSelf(const Rect& now, const Rect& old, TRect<double>& shape, double width, double height) const;
  void UpdateCropStatus(const Rect* rect);
  static void CropCallbackFunc(const Rect* rect, void* data);
  void PointChanging(Point portPoint);
  void HandleCrop(Point portPoint);
  void HandleMoveImage(Point portPoint);
  void HandlePointColor(Point portPoint);
  void HandleDoubleClick(Point globalPoint);

 private:
  // The unrotated picture's width and height in view pixels.
  void UnrotatedSize(double& wu, double& hu) const;
  bool HasFrame() const { return mImageFrame.right > mImageFrame.left && mImageFrame.bottom > mImageFrame.top; }
  // The shape of the current crop (the single crop in single-crop mode), null when none.
  TRect<double>* TrackedShape();
  SMultiCropDesc* FindRecord(const CRectTracker* tracker) const;
  void BroadcastCrop(TRect<double> rect);
  // Replaces the crop list by the records make gives for items 1 to count (null: skipped).
  void ReplaceCrops(long count, SMultiCropDesc* (*make)(CImageView*, const void*, long), const void* from, bool draw);
  // Deletes a crop's tracker, shape and record.
  static void DeleteRecord(SMultiCropDesc* record);
  void Init();

 protected:
  CImage* mImage = nullptr;
  EViewState mViewState = kViewStateCrop;
  SInt16 mZoomIndex = 0;
  CImageScroller* mScroller = nullptr;
  CRectTracker* mCropTracker = nullptr;
  CRectTracker* mCurrentTracker = nullptr;
  long mRotate = 0;
  Boolean mMirror = false;
  Boolean mCropChanged = false;
  Rect mTrackStartRect = {0, 0, 0, 0};
  double mRotatedAspect = 0;
  double mUprightAspect = 0;
  TRect<double> mImageFrame;
  TRect<double> mCropRect;
  TArray<SMultiCropDesc*> mCrops;
  Boolean mMultiCropMode = false;
  TRect<double>* mTrackedShape = nullptr;  // the shape of the crop being dragged

  static CImageView* sFocusImageView;
  static CImageView* sPointedImageView;
};
