// A view that draws itself and its panes into an offscreen world of its frame first and then
// copies the finished picture into the port at once, so that nothing shows half drawn. When
// no offscreen can be had it draws straight into the port. Its layout data are a view's.
#pragma once
#include "LView.h"

class LOffscreenView : public LView {
 public:
  static constexpr ClassIDT class_ID = FOUR_CHAR("offv");
  explicit LOffscreenView(LStream* stream) : LView(stream) {}
  void Draw(RgnHandle region = nullptr) override;
};
