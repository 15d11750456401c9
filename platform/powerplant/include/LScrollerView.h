// A view that scrolls another, its scrolling view (a subpane found by id), with a horizontal
// bar along its bottom and a vertical one along its right side, 15 pixels thick, inside a
// one-pixel border that it draws as the theme's list-box frame, with the focus ring round it
// while the scrolling view is the keyboard target. The bars are the theme's scroll
// bars: a trough, the two arrows together at its end and a thumb where the scrolling view's
// image shows (none while all of it shows); a click on an arrow scrolls by one unit, on the
// trough by the view's size.
//   layout data after the view's: i16 horizontal bar left and right indents, i16 vertical
//   bar top and bottom indents (a negative indent: no such bar), u32 scrolling view id
#pragma once
#include "LView.h"

class LScrollerView : public LView {
 public:
  static constexpr ClassIDT class_ID = FOUR_CHAR("sclv");
  static constexpr SInt16 kBarWidth = 15;

  explicit LScrollerView(LStream* stream);

  LView* GetScrollingView() const;
  // Null for a bar the layout leaves out.
  LPane* GetHorizontalBar() const { return mHorizontalBar; }
  LPane* GetVerticalBar() const { return mVerticalBar; }
  PaneIDT GetScrollingViewID() const { return mScrollingViewID; }

 protected:
  void DrawSelf() override;

  LPane* mHorizontalBar = nullptr;
  LPane* mVerticalBar = nullptr;
  PaneIDT mScrollingViewID = 0;
};
