#include "CPageSimple.h"

#include "CLumiformUI.h"
#include "LControl.h"

CLumiformUI* CPageSimple::sMainUI = nullptr;

bool CPageSimple::GetOutputDimension(bool, double&, double&) { return false; }

void CPageSimple::Initialize() {
  if (!sMainUI) return;
  for (PaneIDT id : {PaneIDT(FOUR_CHAR("SScn")), PaneIDT(FOUR_CHAR("Prev"))})
    if (auto* button = dynamic_cast<LControl*>(FindPaneByID(id))) button->AddListener(sMainUI);
}
