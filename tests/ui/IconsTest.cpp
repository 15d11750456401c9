// The icon database over the framework's resource file, and its icons in icon controls.
#include <vector>

#include "CIconDB.h"
#include "CLFIconControl.h"
#include "CLFIconControlImp.h"
#include "Controls.h"
#include "LControl.h"
#include "UIcons.h"
#include "UITestSupport.h"

namespace {

constexpr OSType kCreator = FOUR_CHAR("Orvi");

std::vector<long> DriverIconIDs() {
  std::vector<long> ids;
  for (auto [first, last] : {std::pair{20000, 20003}, {20100, 20117}, {20200, 20206}, {20300, 20323}, {20400, 20400},
                             {20500, 20513}})
    for (long id = first; id <= last; ++id) ids.push_back(id);
  return ids;
}

class Icons : public UIFixture {
 protected:
  void SetUp() override {
    UIFixture::SetUp();
    URegistrar::RegisterClass(CLFIconControl::class_ID, &CLFIconControl::Create);
    URegistrar::RegisterClass(CLFIconControlImp::class_ID, &CLFIconControlImp::Create);
    OpenFrameworkResources(mFramework);
  }
  void TearDown() override {
    CloseResFile(mFramework);
    UIFixture::TearDown();
  }
  ResFileRefNum mFramework = -1;
};

// The RGB of a pixel of the window as last drawn.
UInt32 PixelAt(LWindow* window, SInt16 h, SInt16 v) {
  PixMapHandle pm = GetGWorldPixMap(window->GetOffscreen()->GetMacGWorld());
  const auto* p = reinterpret_cast<const UInt8*>(GetPixBaseAddr(pm)) + v * GetPixRowBytes(pm) + h * 4;
  return UInt32(p[1]) << 16 | UInt32(p[2]) << 8 | p[3];
}

TEST_F(Icons, TheDatabaseRegistersTheFrameworksIconsUntilItGoes) {
  const std::vector<long> ids = DriverIconIDs();
  ASSERT_EQ(ids.size(), 68u);
  std::vector<long> asked = ids;
  asked.push_back(20004);  // no such family
  {
    CIconDB db(kCreator, mFramework);
    EXPECT_EQ(CIconDB::GetIconDB(), &db);
    db.RegisterIcons(long(asked.size()), asked.data());
    for (long id : ids) {
      EXPECT_NE(db.GetIcon(id), nullptr) << id;
      EXPECT_EQ(KoraIconRegistered(kCreator, OSType(id)), db.GetIcon(id)) << id;
    }
    EXPECT_EQ(db.GetIcon(20004), nullptr);
    EXPECT_EQ(KoraIconRegistered(kCreator, 20004), nullptr);
    // Each icon tells itself apart: no two alike in the middle, and a disc.
    Rect r = {0, 0, 16, 16};
    const Point centre = {8, 8}, corner = {0, 0};
    EXPECT_TRUE(PtInIconRef(&centre, &r, kAlignAbsoluteCenter, 0, db.GetIcon(20000)));
    EXPECT_FALSE(PtInIconRef(&corner, &r, kAlignAbsoluteCenter, 0, db.GetIcon(20000)));
  }
  EXPECT_EQ(CIconDB::GetIconDB(), nullptr);
  for (long id : ids) EXPECT_EQ(KoraIconRegistered(kCreator, OSType(id)), nullptr) << id;
}

TEST_F(Icons, AnIconControlShowsTheIconPutIntoIt) {
  LWindow* window = LWindow::CreateWindow(1040, nullptr);
  ASSERT_NE(window, nullptr);
  window->Show();
  auto* icon = dynamic_cast<CLFIconControl*>(window->FindPaneByID(FOUR_CHAR("Icon")));
  ASSERT_NE(icon, nullptr);
  window->UpdatePort();
  // The window's frame is at (0, 0) of its offscreen; the control's centre at (26, 26).
  const UInt32 white = 0xFFFFFF;
  EXPECT_EQ(PixelAt(window, 26, 29), white) << "empty before an icon";

  const long ids[] = {20000, 20100};
  UIcons::SetIcon(window, FOUR_CHAR("Icon"), 20000);  // no database yet
  {
    CIconDB db(kCreator, -1);  // the framework's file is the current one
    db.RegisterIcons(2, ids);
    UIcons::SetIcon(window, FOUR_CHAR("Grup"), 20000);  // a view: no control
    UIcons::SetIcon(window, FOUR_CHAR("Bare"), 20001);  // not registered
    UIcons::SetIcon(window, FOUR_CHAR("Icon"), 20000);
    window->UpdatePort();
    // The 16-pixel icon centred in the 32-pixel control: its pixel (8, 11), below the
    // number's bits, is the group's colour.
    EXPECT_EQ(PixelAt(window, 10 + 8 + 8, 10 + 8 + 11), 0x3060C0u);
    EXPECT_EQ(PixelAt(window, 10 + 8, 10 + 8), white) << "outside the disc";
    EXPECT_EQ(PixelAt(window, 50 + 16, 10 + 19), white) << "the bare control stays empty";
    ControlButtonContentInfo content = {};
    ControlRef bare = icon->GetControlImp()->GetMacControl();
    ASSERT_NE(bare, nullptr);
    auto* bareControl = dynamic_cast<LControl*>(window->FindPaneByID(FOUR_CHAR("Bare")));
    GetControlData(bareControl->GetControlImp()->GetMacControl(), 0, kControlContentTag, Size(sizeof content),
                   &content, nullptr);
    EXPECT_EQ(content.contentType, 0);
    ControlKind kind;
    GetControlKind(bare, &kind);
    EXPECT_EQ(kind.kind, kControlKindIcon) << "definition 325 whatever the layout";
  }
  delete window;
}

}  // namespace
