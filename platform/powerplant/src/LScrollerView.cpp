#include "LScrollerView.h"

#include "LStream.h"
#include "UDrawingState.h"
#include "UGAColorRamp.h"

namespace {

// A scroll bar's look: a ramp-3 trough framed in ramp 7, its thumb where the image shows.
class LScrollBarPane : public LPane {
 public:
  LScrollBarPane(const Rect& frame, const LScrollerView* scroller, bool horizontal)
      : LPane(0, frame), mScroller(scroller), mHorizontal(horizontal) {}

 protected:
  void DrawSelf() override {
    Rect f;
    CalcPortFrameRect(f);
    StColorPenState saved;
    StColorPenState::Normalize();
    RGBColor c = UGAColorRamp::GetColor(3);
    RGBForeColor(&c);
    PaintRect(&f);
    c = UGAColorRamp::GetColor(7);
    RGBForeColor(&c);
    FrameRect(&f);
    LView* view = mScroller->GetScrollingView();
    if (!view) return;
    SDimension32 image;
    SPoint32 at;
    view->GetImageSize(image);
    view->GetScrollPosition(at);
    const Rect& vf = view->GetFrame();
    const long length = mHorizontal ? f.right - f.left - 2 : f.bottom - f.top - 2;
    const long total = mHorizontal ? image.width : image.height;
    const long shown = mHorizontal ? vf.right - vf.left : vf.bottom - vf.top;
    const long from = mHorizontal ? at.h : at.v;
    if (total <= 0 || shown >= total) return;
    const long start = length * from / total, end = length * (from + shown) / total;
    Rect thumb = f;
    InsetRect(&thumb, 1, 1);
    if (mHorizontal) {
      thumb.left = SInt16(f.left + 1 + start);
      thumb.right = SInt16(f.left + 1 + end);
    } else {
      thumb.top = SInt16(f.top + 1 + start);
      thumb.bottom = SInt16(f.top + 1 + end);
    }
    c = UGAColorRamp::GetColor(6);
    RGBForeColor(&c);
    PaintRect(&thumb);
  }

 private:
  const LScrollerView* mScroller;
  bool mHorizontal;
};

}  // namespace

LScrollerView::LScrollerView(LStream* stream) : LView(stream) {
  SInt16 hLeft = 0, hRight = 0, vTop = 0, vBottom = 0;
  UInt32 id = 0;
  *stream >> hLeft >> hRight >> vTop >> vBottom >> id;
  mScrollingViewID = PaneIDT(id);
  const SInt16 width = SInt16(mFrame.right - mFrame.left), height = SInt16(mFrame.bottom - mFrame.top);
  // The bars lie inside the scroller's one-pixel border.
  mHorizontalBar = new LScrollBarPane(
      {SInt16(height - 1 - kBarWidth), hLeft, SInt16(height - 1), SInt16(width - hRight)}, this, true);
  mVerticalBar = new LScrollBarPane(
      {vTop, SInt16(width - 1 - kBarWidth), SInt16(height - vBottom), SInt16(width - 1)}, this, false);
  AddSubPane(mHorizontalBar);
  AddSubPane(mVerticalBar);
}

LView* LScrollerView::GetScrollingView() const {
  for (LPane* p : GetSubPanes())
    if (p->GetPaneID() == mScrollingViewID) return dynamic_cast<LView*>(p);
  return nullptr;
}
