/*
 * Puts an icon from the database into a control as its button content. Pane, database and icon are
 * all looked up before anything is set, so a failed lookup leaves the control as it was.
 */
#include "UIcons.h"

#include "CIconDB.h"
#include "Controls.h"
#include "LControl.h"

void UIcons::SetIcon(LView* view, long paneID, long iconID) {
  auto* control = view ? dynamic_cast<LControl*>(view->FindPaneByID(PaneIDT(paneID))) : nullptr;
  CIconDB* db = CIconDB::GetIconDB();
  IconRef icon = db ? db->GetIcon(iconID) : nullptr;
  if (!icon || !control) return;
  ControlButtonContentInfo content = {};
  content.contentType = kControlContentIconRef;
  content.u.iconRef = icon;
  // A control that draws itself takes the content through its implementation.
  ControlRef mac = control->GetControlImp() ? control->GetControlImp()->GetMacControl() : nullptr;
  if (!mac) {
    control->SetDataTag(0, kControlContentTag, Size(sizeof content), &content);
    return;
  }
  SetControlData(mac, 0, kControlContentTag, Size(sizeof content), &content);
  // Marks the control for redrawing with the new content.
  control->Refresh();
}
