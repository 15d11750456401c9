// Framed views of a test layout: the tab sized by the bold title, the regions of the panel,
// and its drawing with its shadow, washed out when disabled.
#include "CSimpleView.h"
#include "UITestSupport.h"

namespace {

constexpr UInt32 kWhite = 0xFFFFFF;

// Each test opens its layout through the base fixture and then works on the views it finds there.
class SimpleViews : public WidgetFixture {
 protected:
  void SetUp() override {
    WidgetFixture::SetUp();
    // The class has to be registered before a test calls Open, because the panes of a layout are
    // made through the class ID registered for them.
    URegistrar::RegisterClass(CSimpleView::class_ID, &CSimpleView::Create);
  }
  CSimpleView* View(PaneIDT id) const { return Find<CSimpleView>(id); }
};

// The framed view with a title lies at (0, 0)-(140, 120), its frame less the shadow
// (0, 0)-(138, 118).
TEST_F(SimpleViews, TheFramedViewsTabIsItsBoldTitleAndSixtyWide) {
  Open(1240);
  auto* titled = View(FOUR_CHAR("Titl"));
  auto* empty = View(FOUR_CHAR("None"));
  ASSERT_NE(titled, nullptr);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(titled->GetTabWidth(), 6 * 7 + 60) << "six bold characters, 7 pixels each";
  EXPECT_EQ(empty->GetTabWidth(), 60);
  Str255 text;
  titled->GetDescriptor(text);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(text + 1), text[0]), "Photos");

  RgnHandle title = NewRgn();
  empty->CalcTitleRegion(title);
  Rect b;
  GetRegionBounds(title, &b);
  // Points are written {v, h}, and the region is not measured from the view's own corner, so 150
  // is added to each horizontal. Right edges are exclusive: a tab 60 wide covers 0 to 59, so 59 is
  // inside and 60 is outside.
  const SInt16 l = 150;  // the empty view's left
  EXPECT_TRUE(PtInRgn(Point{12, SInt16(l + 59)}, title)) << "the tab's right edge at 60";
  EXPECT_FALSE(PtInRgn(Point{12, SInt16(l + 60)}, title));
  EXPECT_FALSE(PtInRgn(Point{0, l}, title)) << "a rounded corner";
  EXPECT_TRUE(PtInRgn(Point{0, SInt16(l + 10)}, title));
  EXPECT_TRUE(PtInRgn(Point{20, SInt16(l + 130)}, title)) << "the strip under the tab";
  EXPECT_FALSE(PtInRgn(Point{12, SInt16(l + 130)}, title)) << "beside the tab";
  EXPECT_EQ(b.top, 0);
  EXPECT_EQ(b.bottom, 24);
  EXPECT_EQ(b.right, l + 138);
  DisposeRgn(title);

  RgnHandle view = NewRgn();
  titled->CalcSimpleViewRegion(view);
  EXPECT_TRUE(PtInRgn(Point{60, 0}, view)) << "content";
  EXPECT_TRUE(PtInRgn(Point{115, 70}, view)) << "bottom strip";
  EXPECT_FALSE(PtInRgn(Point{117, 0}, view)) << "its rounded corner";
  EXPECT_FALSE(PtInRgn(Point{60, 138}, view)) << "the shadow's room";
  DisposeRgn(view);

  Shot(titled, "framed-view");
  Shot(empty, "framed-view-untitled");
  // Drawn takes x before y, the reverse of Point. The titled view's tab is 102 wide, so x 60 falls
  // inside it.
  EXPECT_EQ(Drawn(60, 5), 0x3060C0u) << "the tab in the title colour";
  EXPECT_EQ(Drawn(60, 60), kWhite) << "the content";
  EXPECT_EQ(Drawn(60, 116), 0x3060C0u) << "the bottom strip";
  EXPECT_NE(Drawn(60, 119), kWhite) << "the shadow below";
  EXPECT_NE(Drawn(139, 60), kWhite) << "the shadow to the right";
  EXPECT_EQ(Drawn(0, 0), kWhite) << "beyond the rounded corner";

  titled->Disable();
  Shot(titled, "framed-view-disabled");
  // 0x8888 is 8/15 of 0xFFFF, so white moves 8/15 of the way to 0xEEEE. In 8 bits that is 255 - 17
  // * 8 / 15, about 246, or 0xF6.
  EXPECT_EQ(Drawn(60, 60), 0xF6F6F6u) << "0xEEEE blended in at 0x8888";
  EXPECT_EQ(Drawn(139, 60), kWhite) << "no shadow";
  EXPECT_NE(Drawn(60, 5), 0x3060C0u) << "washed";
}

}  // namespace
