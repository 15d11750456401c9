/*
 * Shows or hides both scroll bars together and trades their room with the scrolling view.
 * mBarsShown makes a repeated call return early, so the view is not resized twice the same way,
 * and it decides whether DrawSelf fills the corner.
 */
#include "CImageScroller.h"

#include "UDrawingState.h"
#include "UGAColorRamp.h"

namespace {

constexpr SInt16 kSmallestWithBars = 47;

}  // namespace

void CImageScroller::HideScrollBars() {
  if (!mBarsShown) return;
  mHorizontalBar->Hide();
  mVerticalBar->Hide();
  if (LView* view = GetScrollingView()) view->ResizeFrameBy(kBarWidth, kBarWidth, true);
  mBarsShown = false;
}

void CImageScroller::ShowScrollBars() {
  if (mBarsShown) return;
  LView* view = GetScrollingView();
  if (!view) return;
  const Rect& f = view->GetFrame();
  // Both sides must pass: a view 47 wide and 200 high stays without bars.
  if (f.right - f.left <= kSmallestWithBars || f.bottom - f.top <= kSmallestWithBars) return;
  mHorizontalBar->Show();
  mVerticalBar->Show();
  view->ResizeFrameBy(SInt16(-kBarWidth), SInt16(-kBarWidth), true);
  mBarsShown = true;
}

void CImageScroller::DrawSelf() {
  StColorPenState saved;
  StColorPenState::Normalize();
  Rect frame;
  CalcPortFrameRect(frame);
  FrameRect(&frame);
  if (!mBarsShown) return;
  Rect corner = frame;
  InsetRect(&corner, 1, 1);
  corner.top = SInt16(corner.bottom - kBarWidth);
  corner.left = SInt16(corner.right - kBarWidth);
  const RGBColor grey = UGAColorRamp::GetColor(2);
  RGBBackColor(&grey);
  EraseRect(&corner);
}
