// The scroller around the preview view: its bars show only while the picture is enlarged,
// and the corner square between them is drawn in the ramp's light grey.
#pragma once
#include "LScrollerView.h"

class CImageScroller : public LScrollerView {
 public:
  static constexpr ClassIDT class_ID = FOUR_CHAR("ImgS");
  static LPane* Create(LStream* stream) { return new CImageScroller(stream); }

  explicit CImageScroller(LStream* stream) : LScrollerView(stream) {}

  // The bars go and the scrolling view takes their room.
  void HideScrollBars();
  // The bars come back when the scrolling view is large enough (over 47 pixels each way).
  void ShowScrollBars();
  Boolean GetScrollBarsShown() const { return mBarsShown; }

 protected:
  void DrawSelf() override;

  Boolean mBarsShown = true;
};
