/*
 * Hides a pane and remembers it in mPane only when it was visible, so a null mPane tells the
 * destructor to show nothing.
 */
#include "StHideItem.h"

#include "LPopupButton.h"

StHideItem::StHideItem(LPane* pane) { HidePane(pane); }

StHideItem::StHideItem(LView* view, PaneIDT id) { HidePane(view ? view->FindPaneByID(id) : nullptr); }

void StHideItem::HidePane(LPane* pane) {
  if (!pane || !pane->IsVisible()) return;
  pane->Hide();
  mPane = pane;
}

StHideItem::~StHideItem() {
  if (!mPane) return;
  // A popup button draws its shadow a pixel outside its frame.
  if (dynamic_cast<LPopupButton*>(mPane) && mPane->GetSuperView()) {
    Rect r;
    mPane->CalcPortFrameRect(r);
    // A frame of 10, 10, 30, 90 becomes 9, 9, 31, 91.
    r = {SInt16(r.top - 1), SInt16(r.left - 1), SInt16(r.bottom + 1), SInt16(r.right + 1)};
    mPane->GetSuperView()->InvalPortRect(&r);
  }
  mPane->Show();
}
