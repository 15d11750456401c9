// A pane that holds other panes and owns them; its image can be larger than its frame and
// scroll inside it (subpanes and contents move by the scroll position).
#pragma once
#include "LPane.h"

struct SPoint32 {
  SInt32 h;
  SInt32 v;
};
struct SDimension16 {
  SInt16 width;
  SInt16 height;
};
struct SDimension32 {
  SInt32 width;
  SInt32 height;
};

// What a view made in code starts with after its pane data.
struct SViewInfo {
  SDimension32 imageSize = {0, 0};
  SPoint32 scrollPos = {0, 0};
  SPoint32 scrollUnit = {1, 1};
  SInt16 reconcileOverhang = 0;
};

class LView : public LPane {
 public:
  using LPane::LPane;
  // A view's layout data after the pane's: i32 image width and height, i32 scroll units.
  explicit LView(LStream* stream);
  LView(const SPaneInfo& pane, const SViewInfo& view);
  ~LView() override;
  void AddSubPane(LPane* pane);
  void RemoveSubPane(LPane* pane);
  // Puts a subpane at a place (0-based) of the list, the last when the place is beyond it.
  void MoveSubPaneTo(LPane* pane, size_t index);
  const std::vector<LPane*>& GetSubPanes() const { return mSubPanes; }
  LPane* FindPaneByID(PaneIDT id) override;
  // The visible subpane whose frame holds the port point (the last added first), null if none.
  LPane* FindSubPaneHitBy(SInt32 h, SInt32 v) const;
  // The deepest visible pane under the port point, the view itself when no subpane is.
  LPane* FindDeepSubPaneContaining(SInt32 h, SInt32 v);
  void Draw(RgnHandle region = nullptr) override;
  // A view draws inside what shows of itself.
  Boolean FocusDraw(LPane* subPane = nullptr) override;
  // A click goes to the enabled subpane under it, else to the view itself.
  void Click(SMouseDownEvent& event) override;
  void Show() override;
  void Hide() override;
  void Activate() override;
  void Deactivate() override;

  void GetImageSize(SDimension32& size) const { size = mImageSize; }
  void ResizeImageTo(SInt32 width, SInt32 height, Boolean refresh);
  void GetScrollPosition(SPoint32& position) const { position = mScrollPos; }
  void GetScrollUnit(SPoint32& unit) const { unit = mScrollUnit; }
  void SetScrollUnit(const SPoint32& unit) { mScrollUnit = unit; }
  virtual void ScrollImageBy(SInt32 dh, SInt32 dv, Boolean refresh);
  void ScrollImageTo(SInt32 h, SInt32 v, Boolean refresh) { ScrollImageBy(h - mScrollPos.h, v - mScrollPos.v, refresh); }
  // Scrolls no further than the image's edges; true when it moved.
  virtual Boolean ScrollPinnedImageBy(SInt32 dh, SInt32 dv, Boolean refresh);
  // While on, a frame or image resize scrolls back what would show beyond the image's
  // bottom right (never past its top left).
  void SetReconcileOverhang(Boolean on) { mReconcileOverhang = on; }
  Boolean GetReconcileOverhang() const { return mReconcileOverhang; }
  void ReconcileFrameAndImage(Boolean refresh);
  void ResizeFrameBy(SInt16 widthDelta, SInt16 heightDelta, Boolean refresh) override;
  // The subpanes follow the sides they are bound to: bound to both sides of a direction they
  // grow with the view, bound to the far side only they move with it.
  void ResizeFrameTo(SInt16 width, SInt16 height, Boolean refresh) override;
  // The subpane under the mouse sets the cursor, else the view itself.
  void AdjustMouse(Point portMouse, const EventRecord& event, RgnHandle mouseRgn) override;
  void FinishCreate() override;
  // The port point of the image's top left.
  void ImageToPortPoint(SInt32 h, SInt32 v, Point& out) const;
  // A port point as a point of the image.
  void PortToImagePoint(Point port, SPoint32& out) const;
  // The window asked to redraw a rectangle of its port.
  virtual void InvalPortRect(const Rect* rect);
  // Whether the view's subpanes show when they are visible themselves (a window draws its
  // panes into its offscreen also while it is hidden).
  virtual bool SubPanesShow() const { return IsVisible(); }

 protected:
  SDimension32 mImageSize = {0, 0};
  SPoint32 mScrollPos = {0, 0};
  SPoint32 mScrollUnit = {1, 1};
  Boolean mReconcileOverhang = false;

 private:
  std::vector<LPane*> mSubPanes;
};
