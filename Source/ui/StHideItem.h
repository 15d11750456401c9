// Hides a visible pane for a scope and shows it again at the end; a pane that was hidden
// already, or is missing, is left alone.
#pragma once
#include "LView.h"

class StHideItem {
 public:
  explicit StHideItem(LPane* pane);
  StHideItem(LView* view, PaneIDT id);
  ~StHideItem();
  StHideItem(const StHideItem&) = delete;
  StHideItem& operator=(const StHideItem&) = delete;

 private:
  void HidePane(LPane* pane);

  LPane* mPane = nullptr;
};
