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

class LView : public LPane {
 public:
  using LPane::LPane;
  // A view's layout data after the pane's: i32 image width and height, i32 scroll units.
  explicit LView(LStream* stream);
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
  Boolean ScrollPinnedImageBy(SInt32 dh, SInt32 dv, Boolean refresh);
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

 private:
  std::vector<LPane*> mSubPanes;
};
