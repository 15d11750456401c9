// The tone and threshold pages as the framework's layouts build them, in a test window: the
// classes of their panes, the framework's resources in front of the tests' (the current file),
// a session's capabilities and the icons the histogram control draws.
#pragma once
#include <memory>

#include "CCapMgr.h"
#include "CCurveEditView.h"
#include "CFlatButton.h"
#include "CFlatButtonImp.h"
#include "CGammaView.h"
#include "CHistControl.h"
#include "CIconDB.h"
#include "CLFEditText.h"
#include "CPageHalftone.h"
#include "CPageTone.h"
#include "FrameworkResources.h"
#include "UITestSupport.h"
#include "URegistrar.h"
#include "sCapDesc.h"

class PageTestFixture : public WidgetFixture {
 protected:
  void SetUp() override {
    WidgetFixture::SetUp();
    mFramework = std::make_unique<FrameworkResources>();
    ASSERT_TRUE(mFramework->Open());
    (new CCapMgr)->MakeCapability(sCapDesc, sNumOfCapDesc);
    URegistrar::RegisterClass(CPageTone::class_ID, &CPageTone::Create);
    URegistrar::RegisterClass(CPageHalftone::class_ID, &CPageHalftone::Create);
    URegistrar::RegisterClass(CGammaView::class_ID, &CGammaView::Create);
    URegistrar::RegisterClass(CHistControl::class_ID, &CHistControl::Create);
    URegistrar::RegisterClass(CCurveEditView::class_ID, &CCurveEditView::Create);
    URegistrar::RegisterClass(CFlatButton::class_ID, &CFlatButton::Create);
    URegistrar::RegisterClass(CFlatButton::kImpClassID, &CFlatButtonImp::Create);
    URegistrar::RegisterClass(CLFEditText::class_ID, &CLFEditText::Create);
    mIcons = std::make_unique<CIconDB>(FOUR_CHAR("Kora"), -1);
    const long ids[] = {CHistControl::kShadowIcon, CHistControl::kMidtoneIcon, CHistControl::kHighlightIcon};
    mIcons->RegisterIcons(3, ids);
  }
  void TearDown() override {
    WidgetFixture::TearDown();
    mIcons.reset();
    delete CCapMgr::GetCapMgr();
    mFramework.reset();
  }

  std::unique_ptr<FrameworkResources> mFramework;
  std::unique_ptr<CIconDB> mIcons;
};
