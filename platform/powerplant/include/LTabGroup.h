// A view whose commanders take the keyboard target in turn: Tab moves the target from the one
// on duty to the next that is enabled, visible and takes the tab selection (msg_TabSelect),
// shift-Tab to the previous one, round the ends. The commanders a layout puts inside it answer
// to it. Its layout data are a view's.
#pragma once
#include "LCommander.h"
#include "LView.h"

class LTabGroup : public LView, public LCommander {
 public:
  static constexpr ClassIDT class_ID = FOUR_CHAR("tabg");
  explicit LTabGroup(LStream* stream) : LView(stream) {}
  // The target moves on from the subcommander on duty (or to the first, when none is).
  void RotateTarget(bool backwards);
  // The tab group a pane lies in, null when none.
  static LTabGroup* Enclosing(const LPane* pane);

 protected:
  Boolean HandleKeyPress(const EventRecord& event) override;
};
