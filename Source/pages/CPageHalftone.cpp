#include "CPageHalftone.h"

#include "LControl.h"

CLumiformUI* CPageHalftone::sMainUI = nullptr;

void CPageHalftone::SetThreshold(unsigned long threshold) {
  auto* control = dynamic_cast<LControl*>(FindPaneByID(FOUR_CHAR("HtTh")));
  // Nothing listens to the field yet, so setting it broadcasts to nobody.
  if (control) control->SetValue(SInt32(threshold));
}
