/*
 * Frames a scrolled view and gives it up to two scroll bars. The view is found by id among the
 * direct subpanes on each use, so the bars can be made before it is there. A bar keeps no position
 * of its own: Track works out range and value from the view each time, and a click scrolls the
 * view, after which the bar is redrawn.
 */
#include "LScrollerView.h"

#include "Appearance.h"
#include "LCommander.h"
#include "LStream.h"
#include "UDrawingState.h"

namespace {

// A scroll bar of the scroller, drawn and clicked as the theme's.
class LScrollBarPane : public LPane {
 public:
  LScrollBarPane(const Rect& frame, const LScrollerView* scroller, bool horizontal)
      : LPane(0, frame), mScroller(scroller), mHorizontal(horizontal) {}

 protected:
  void DrawSelf() override {
    StColorPenState saved;
    StColorPenState::Normalize();
    ThemeTrackDrawInfo info = Track();
    info.trackInfo.scrollbar.pressState = mPressed;
    DrawThemeTrack(&info, nullptr, nullptr, 0);
  }

  void ClickSelf(const SMouseDownEvent& event) override {
    LView* view = mScroller->GetScrollingView();
    if (!view) return;
    const ThemeTrackDrawInfo info = Track();
    // Disabled, inactive and nothing-to-scroll bars ignore the click.
    if (info.enableState != kThemeTrackActive) return;
    SPoint32 unit;
    view->GetScrollUnit(unit);
    const Rect& vf = view->GetFrame();
    const SInt32 step = mHorizontal ? unit.h : unit.v;
    const SInt32 page = mHorizontal ? vf.right - vf.left : vf.bottom - vf.top;
    Rect part;
    SInt32 by = 0;
    if (KoraThemeScrollBarPart(&info, 1, &part) && PtInRect(event.whereLocal, &part)) {
      by = -step;
      mPressed = kThemeLeftInsideArrowPressed;
    } else if (KoraThemeScrollBarPart(&info, 2, &part) && PtInRect(event.whereLocal, &part)) {
      by = step;
      mPressed = kThemeRightInsideArrowPressed;
    } else if (KoraThemeScrollBarPart(&info, 3, &part)) {
      // Part 3 divides the track: a click before it goes back one visible page, a click past it
      // goes forward one, and a click within it leaves by at 0.
      const bool before = mHorizontal ? event.whereLocal.h < part.left : event.whereLocal.v < part.top;
      const bool after = mHorizontal ? event.whereLocal.h >= part.right : event.whereLocal.v >= part.bottom;
      by = before ? -page : after ? page : 0;
    }
    // Each click scrolls once, before the wait for the button; holding it down does not repeat.
    if (by) view->ScrollPinnedImageBy(mHorizontal ? by : 0, mHorizontal ? 0 : by, true);
    while (StillDown()) {
    }
    mPressed = 0;
    Refresh();
  }

 private:
  ThemeTrackDrawInfo Track() const {
    ThemeTrackDrawInfo info = {};
    info.kind = kThemeScrollBar;
    CalcPortFrameRect(info.bounds);
    info.attributes = mHorizontal ? kThemeTrackHorizontal | kThemeTrackShowThumb : kThemeTrackShowThumb;
    info.enableState = IsEnabled() ? (IsActive() ? kThemeTrackActive : kThemeTrackInactive) : kThemeTrackDisabled;
    LView* view = mScroller->GetScrollingView();
    if (!view) {
      info.enableState = kThemeTrackNothingToScroll;
      return info;
    }
    SDimension32 image;
    SPoint32 at;
    view->GetImageSize(image);
    view->GetScrollPosition(at);
    const Rect& vf = view->GetFrame();
    const SInt32 total = mHorizontal ? image.width : image.height;
    const SInt32 shown = mHorizontal ? vf.right - vf.left : vf.bottom - vf.top;
    // An image 500 high in a view 200 high can scroll from 0 to 300; one 150 high gives 0.
    info.max = total > shown ? total - shown : 0;
    info.value = mHorizontal ? at.h : at.v;
    info.trackInfo.scrollbar.viewsize = shown;
    // Only the active state is replaced, so a disabled or inactive bar keeps its look even with
    // nothing to scroll.
    if (info.max <= 0 && info.enableState == kThemeTrackActive) info.enableState = kThemeTrackNothingToScroll;
    return info;
  }

  const LScrollerView* mScroller;
  bool mHorizontal;
  ThemeTrackPressState mPressed = 0;
};

}  // namespace

LScrollerView::LScrollerView(LStream* stream) : LView(stream) {
  SInt16 hLeft = 0, hRight = 0, vTop = 0, vBottom = 0;
  UInt32 id = 0;
  *stream >> hLeft >> hRight >> vTop >> vBottom >> id;
  mScrollingViewID = PaneIDT(id);
  const SInt16 width = SInt16(mFrame.right - mFrame.left), height = SInt16(mFrame.bottom - mFrame.top);
  // The bars lie inside the scroller's one-pixel border.
  if (hLeft >= 0 && hRight >= 0) {
    // Rect runs top, left, bottom, right: in a scroller 100 high the bar's bottom is 99, clear of
    // the border. A negative inset at either end means no bar is made.
    mHorizontalBar = new LScrollBarPane(
        {SInt16(height - 1 - kBarWidth), hLeft, SInt16(height - 1), SInt16(width - hRight)}, this, true);
    AddSubPane(mHorizontalBar);
  }
  if (vTop >= 0 && vBottom >= 0) {
    mVerticalBar = new LScrollBarPane(
        {vTop, SInt16(width - 1 - kBarWidth), SInt16(height - vBottom), SInt16(width - 1)}, this, false);
    AddSubPane(mVerticalBar);
  }
}

LView* LScrollerView::GetScrollingView() const {
  for (LPane* p : GetSubPanes())
    if (p->GetPaneID() == mScrollingViewID) return dynamic_cast<LView*>(p);
  return nullptr;
}

void LScrollerView::DrawSelf() {
  StColorPenState saved;
  StColorPenState::Normalize();
  Rect frame;
  CalcPortFrameRect(frame);
  // The theme draws the list box frame outside the rectangle it is given, so the rectangle is
  // shrunk by the border's one pixel.
  InsetRect(&frame, 1, 1);
  DrawThemeListBoxFrame(&frame, IsActive() ? kThemeStateActive : kThemeStateInactive);
  // The ring round the border while the scrolled view takes the keys; it lies outside the
  // scroller, on the view below.
  auto* keys = dynamic_cast<const LCommander*>(GetScrollingView());
  LView* super = GetSuperView();
  if (!keys || !keys->IsOnDuty() || !IsActive() || !super) return;
  Rect below, clip;
  super->CalcRevealedRect(below);
  GetClipRect(&clip);
  // The clip is widened to the visible part of the superview, since the scroller's own clip would
  // cut the ring off. It has to be put back once the ring is drawn.
  ClipRect(&below);
  InsetRect(&frame, -1, -1);
  DrawThemeFocusRect(&frame, true);
  ClipRect(&clip);
}
