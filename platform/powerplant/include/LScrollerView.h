// A view that scrolls another, its scrolling view (a subpane found by id), with a horizontal
// bar along its bottom and a vertical one along its right side, 15 pixels thick, inside a
// one-pixel border. The bars
// are plain panes here: they show and hide, and draw a trough with a thumb where the
// scrolling view's image shows.
//   layout data after the view's: i16 horizontal bar left and right indents, i16 vertical
//   bar top and bottom indents, u32 scrolling view id
#pragma once
#include "LView.h"

class LScrollerView : public LView {
 public:
  static constexpr ClassIDT class_ID = FOUR_CHAR("sclv");
  static constexpr SInt16 kBarWidth = 15;

  explicit LScrollerView(LStream* stream);

  LView* GetScrollingView() const;
  LPane* GetHorizontalBar() const { return mHorizontalBar; }
  LPane* GetVerticalBar() const { return mVerticalBar; }
  PaneIDT GetScrollingViewID() const { return mScrollingViewID; }

 protected:
  LPane* mHorizontalBar = nullptr;
  LPane* mVerticalBar = nullptr;
  PaneIDT mScrollingViewID = 0;
};
