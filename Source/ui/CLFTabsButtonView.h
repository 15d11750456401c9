// The strip of a tab control's tabs: it holds the tabs in their order (its subpanes), and
// draws the strip's background in the colours of the view around the tab control and the
// soft shadows beside the tabs.
#pragma once
#include "LView.h"

class CLFTabsButton;

class CLFTabsButtonView : public LView {
 public:
  static constexpr PaneIDT kPaneID = FOUR_CHAR("BUTV");
  explicit CLFTabsButtonView(const SPaneInfo& info) : LView(info) {}
  // The colours of the view that holds the tab control; nothing when there is none.
  void ApplyForeAndBackColors() const override;
  // The tab's shadow, while it is active and enabled.
  virtual void DrawShadow(CLFTabsButton* tab);

 protected:
  void DrawSelf() override;
};
