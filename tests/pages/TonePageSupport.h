// The tone page as the framework's layout builds it, in a test window: the classes of its
// panes and the icons its histogram control draws. Call with the framework's resources
// current; delete the icon database after the window.
#pragma once
#include "CCurveEditView.h"
#include "CFlatButton.h"
#include "CFlatButtonImp.h"
#include "CGammaView.h"
#include "CHistControl.h"
#include "CIconDB.h"
#include "CLFEditText.h"
#include "CPageTone.h"
#include "URegistrar.h"

inline CIconDB* RegisterTonePageClasses() {
  URegistrar::RegisterClass(CPageTone::class_ID, &CPageTone::Create);
  URegistrar::RegisterClass(CGammaView::class_ID, &CGammaView::Create);
  URegistrar::RegisterClass(CHistControl::class_ID, &CHistControl::Create);
  URegistrar::RegisterClass(CCurveEditView::class_ID, &CCurveEditView::Create);
  URegistrar::RegisterClass(CFlatButton::class_ID, &CFlatButton::Create);
  URegistrar::RegisterClass(CFlatButton::kImpClassID, &CFlatButtonImp::Create);
  URegistrar::RegisterClass(CLFEditText::class_ID, &CLFEditText::Create);
  auto* icons = new CIconDB(FOUR_CHAR("Kora"), -1);
  const long ids[] = {CHistControl::kShadowIcon, CHistControl::kMidtoneIcon, CHistControl::kHighlightIcon};
  icons->RegisterIcons(3, ids);
  return icons;
}
