// The icon database over the framework's resource file, and its icons in icon controls.
#include <algorithm>
#include <map>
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

// One image of an icon family as the resource holds it: size, then ARGB pixels.
struct FamilyImage {
  int size = 0;
  std::vector<UInt32> argb;
  UInt32 At(int x, int y) const { return argb[size_t(y) * size + x]; }
};

std::vector<FamilyImage> ReadFamily(long id) {
  std::vector<FamilyImage> images;
  Handle h = GetResource(kIconFamilyType, SInt16(id));
  if (!h) return images;
  const auto* p = reinterpret_cast<const UInt8*>(*h);
  const long size = GetHandleSize(h);
  for (long at = 0; at + 2 <= size;) {
    FamilyImage image;
    image.size = p[at] << 8 | p[at + 1];
    at += 2;
    for (int i = 0; i < image.size * image.size && at + 4 <= size; ++i, at += 4)
      image.argb.push_back(UInt32(p[at]) << 24 | UInt32(p[at + 1]) << 16 | UInt32(p[at + 2]) << 8 | p[at + 3]);
    images.push_back(image);
  }
  ReleaseResource(h);
  return images;
}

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
    // Hit-testing follows the drawn shape: the middle of the chain is in it, a corner is not.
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
    // The 32-pixel control shows the family's 32-pixel picture: an opaque pixel of it as the
    // resource has it, and a clear one shows what lies below.
    const std::vector<FamilyImage> family = ReadFamily(20000);
    ASSERT_EQ(family.size(), 2u);
    const FamilyImage& big = family[1];
    ASSERT_EQ(big.size, 32);
    int opaque = -1, clear = -1;
    for (int i = 0; i < 32 * 32; ++i) {
      if (opaque < 0 && big.argb[size_t(i)] >> 24 == 0xFF) opaque = i;
      if (clear < 0 && big.argb[size_t(i)] >> 24 == 0) clear = i;
    }
    ASSERT_GE(opaque, 0);
    ASSERT_GE(clear, 0);
    EXPECT_EQ(PixelAt(window, SInt16(10 + opaque % 32), SInt16(10 + opaque / 32)), big.argb[size_t(opaque)] & 0xFFFFFF);
    EXPECT_EQ(PixelAt(window, SInt16(10 + clear % 32), SInt16(10 + clear / 32)), white);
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

TEST_F(Icons, EveryFamilyHoldsBothSizesAndEachPictureIsItsOwn) {
  // The pictures that stand side by side: tools, information rows, tone tools, links.
  const std::vector<std::vector<long>> together = {
      {20300, 20302, 20304, 20306, 20308, 20310, 20312, 20314, 20316, 20318, 20320, 20322},
      {20500, 20502, 20504, 20506, 20508, 20510, 20512},
      {20200, 20201, 20202, 20203, 20204, 20205, 20206},
      {20100, 20101, 20102, 20103, 20104, 20105, 20106, 20107, 20108, 20109, 20110, 20111, 20112, 20113, 20114, 20115,
       20116, 20117},
      {20000, 20001, 20002, 20003, 20400}};
  std::map<long, std::vector<FamilyImage>> families;
  for (long id : DriverIconIDs()) {
    families[id] = ReadFamily(id);
    const std::vector<FamilyImage>& f = families[id];
    ASSERT_EQ(f.size(), 2u) << id;
    for (size_t i = 0; i < 2; ++i) {
      EXPECT_EQ(f[i].size, i ? 32 : 16) << id;
      const long inked = std::count_if(f[i].argb.begin(), f[i].argb.end(), [](UInt32 p) { return p >> 24 >= 0x80; });
      EXPECT_GT(inked, f[i].size * f[i].size / 10) << id << " at " << f[i].size << " has a shape";
      EXPECT_LT(inked, f[i].size * f[i].size) << id << " at " << f[i].size << " is no full square";
    }
  }
  for (const std::vector<long>& row : together)
    for (size_t a = 0; a < row.size(); ++a)
      for (size_t b = a + 1; b < row.size(); ++b)
        for (size_t size = 0; size < 2; ++size)
          EXPECT_NE(families[row[a]][size].argb, families[row[b]][size].argb) << row[a] << " and " << row[b];
  // A tool's picture under the mouse is its own, and the two palettes show one use alike.
  for (long id = 20300; id <= 20322; id += 2) EXPECT_NE(families[id][0].argb, families[id + 1][0].argb) << id;
  EXPECT_EQ(families[20318][0].argb, families[20500][0].argb) << "information";
}

TEST_F(Icons, EachIconInItsNormalSelectedAndDisabledFormsLooksAsReviewed) {
  const std::vector<long> ids = DriverIconIDs();
  CIconDB db(kCreator, mFramework);
  db.RegisterIcons(long(ids.size()), const_cast<long*>(ids.data()));
  // A row an icon: at 16 pixels normal, selected and disabled, then at 32 pixels the same,
  // on the pale grey of the settings pages; the icons in two columns.
  constexpr SInt16 kRow = 36, kColumn = 3 * 20 + 3 * 36 + 8;
  const SInt16 rows = SInt16((ids.size() + 1) / 2);
  const Rect all = {0, 0, SInt16(rows * kRow), SInt16(2 * kColumn)};
  RGBColor pale = {0xEEEE, 0xEEEE, 0xEEEE};
  LGWorld world(all, 32, 0, nullptr, nullptr, &pale);
  world.BeginDrawing();
  const IconTransformType forms[] = {kTransformNone, kTransformSelected, kTransformDisabled};
  for (size_t i = 0; i < ids.size(); ++i) {
    const SInt16 top = SInt16((i / 2) * kRow + 2), left = SInt16((i % 2) * kColumn + 2);
    for (int f = 0; f < 3; ++f) {
      const Rect small = {SInt16(top + 8), SInt16(left + f * 20), SInt16(top + 24), SInt16(left + f * 20 + 16)};
      const Rect large = {top, SInt16(left + 60 + f * 36), SInt16(top + 32), SInt16(left + 60 + f * 36 + 32)};
      EXPECT_EQ(PlotIconRef(&small, kAlignNone, forms[f], kIconServicesNormalUsageFlag, db.GetIcon(ids[i])), noErr);
      EXPECT_EQ(PlotIconRef(&large, kAlignNone, forms[f], kIconServicesNormalUsageFlag, db.GetIcon(ids[i])), noErr);
    }
  }
  world.EndDrawing();
  ExpectGolden(&world, all, "icons-all-forms");
}

}  // namespace
