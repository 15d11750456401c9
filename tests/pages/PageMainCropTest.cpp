// The advanced page's crop arithmetic over the main window of the framework's layout: typed
// sizes against the minimum and the maximum, the edges a typed length moves in every view
// orientation, and the largest area of a paper size on the bed.
#include <gtest/gtest.h>

#include <cmath>

#include "CImageValue.h"
#include "CImageView.h"
#include "CPageMain.h"
#include "CScanner.h"
#include "FakeCropServices.h"
#include "LPopupButton.h"
#include "Menus.h"
#include "ItemTables.h"
#include "MainWindowFixture.h"
#include "PrivateCaps.h"
#include "StStopBroadcaster.h"
#include "UUI.h"

namespace {

// A bed of 8.5 x 11.7 inches at 600 dpi.
class SmallBedScanner : public CScanner {
 public:
  void GetBookScanArea(unsigned long* dpi, TRect<unsigned long>* area) override {
    *dpi = 600;
    area->SetRect(0, 0, 5100, 7020);
  }
  void SetFilmScanArea(TRect<unsigned long>&) override {}
};

class PageMainCrop : public MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    ASSERT_NE(Open(), nullptr);
    page = mWindow->GetPageMain();
    view = mWindow->GetImageView(false);
    ASSERT_NE(page, nullptr);
    ASSERT_NE(view, nullptr);
    // The crops are at the preview's 75 dpi; the scan is at 150 dpi.
    SetResolution(150);
    SetCap(kCapUnits, kUnitInches);
  }
  static void SetResolution(unsigned long dpi) {
    CCapMgr::SetCapValue(ICAP_XRESOLUTION, dpi, 5);
    CCapMgr::SetCapValue(ICAP_YRESOLUTION, dpi, 5);
  }
  void Turn(long rotation, bool mirror) {
    StStopBroadcaster quiet(view);
    view->SetRotate(rotation);
    view->SetMirror(mirror);
  }
  void Crop(double left, double top, double right, double bottom) {
    StStopBroadcaster quiet(view);
    TRect<double> r;
    r.SetRect(left, top, right, bottom);
    view->SetCropRect(r, false);
  }
  TRect<double> CropNow() const {
    TRect<double> r;
    view->GetCropRect(r);
    return r;
  }
  static CImageValue Length(double value, unsigned long unit, double dpi) {
    CImageValue v;
    CImageValue::MakeValue(value, dpi, unit, v);
    return v;
  }

  CPageMain* page = nullptr;
  CImageView* view = nullptr;
};

// {top, left, bottom, right}
struct SEdgeRow {
  long rotation;
  bool widthField, mirror, fixed;
  double top, left, bottom, right;
};

// The crop {100, 100, 200, 300} at 75 dpi, a typed 120 pixels at 150 dpi (60 at 75 dpi) and,
// when fixed, a ratio of 2; worked by hand from the edge each row moves.
const SEdgeRow kEdgeRows[] = {
    {0, true, false, false, 100, 100, 200, 160},  {0, true, true, false, 100, 240, 200, 300},
    {0, true, false, true, 100, 100, 220, 160},   {0, true, true, true, 100, 240, 220, 300},
    {0, false, false, false, 100, 100, 160, 300}, {0, false, true, false, 100, 100, 160, 300},
    {0, false, false, true, 100, 100, 160, 130},  {0, false, true, true, 100, 270, 160, 300},
    {1, true, false, false, 140, 100, 200, 300},  {1, true, true, false, 140, 100, 200, 300},
    {1, true, false, true, 140, 100, 200, 220},   {1, true, true, true, 140, 180, 200, 300},
    {1, false, false, false, 100, 100, 200, 160}, {1, false, true, false, 100, 240, 200, 300},
    {1, false, false, true, 170, 100, 200, 160},  {1, false, true, true, 170, 240, 200, 300},
    {2, true, false, false, 100, 240, 200, 300},  {2, true, true, false, 100, 100, 200, 160},
    {2, true, false, true, 80, 240, 200, 300},    {2, true, true, true, 80, 100, 200, 160},
    {2, false, false, false, 140, 100, 200, 300}, {2, false, true, false, 140, 100, 200, 300},
    {2, false, false, true, 140, 270, 200, 300},  {2, false, true, true, 140, 100, 200, 130},
    {3, true, false, false, 100, 100, 160, 300},  {3, true, true, false, 100, 100, 160, 300},
    {3, true, false, true, 100, 180, 160, 300},   {3, true, true, true, 100, 100, 160, 220},
    {3, false, false, false, 100, 240, 200, 300}, {3, false, true, false, 100, 100, 200, 160},
    {3, false, false, true, 100, 240, 130, 300},  {3, false, true, true, 100, 100, 130, 160},
};

TEST_F(PageMainCrop, ATypedLengthMovesTheEdgesOfItsRowOfTheTable) {
  for (const SEdgeRow& row : kEdgeRows) {
    SCOPED_TRACE(testing::Message() << "rotation " << row.rotation << (row.widthField ? " width" : " height")
                                    << (row.mirror ? " mirrored" : "") << (row.fixed ? " fixed" : " free"));
    Turn(row.rotation, row.mirror);
    view->SetDimensionsRatio(row.fixed ? 2 : 0, row.fixed ? 2 : 0);
    Crop(100, 100, 300, 200);
    ASSERT_TRUE(page->SetCropWH(row.widthField, 120, view, 0));
    const TRect<double> r = CropNow();
    EXPECT_DOUBLE_EQ(r.top, row.top);
    EXPECT_DOUBLE_EQ(r.left, row.left);
    EXPECT_DOUBLE_EQ(r.bottom, row.bottom);
    EXPECT_DOUBLE_EQ(r.right, row.right);
  }
}

// The largest area at 75 dpi with no paper size: the bed's 8.5 inches across (10.2 of the
// paper list's widest row) and the paper's 11.69 down (of the bed's 11.7).
TEST_F(PageMainCrop, ACropLeavingTheAreaIsRefusedAndLeftAsItWas) {
  SmallBedScanner bed;
  mWindow->SetScanner(&bed);
  double w = 0, h = 0;
  TRect<double> area;
  page->GetMaxAreaSize(EColorMode(3), 75, &w, &h, &area, nullptr);
  EXPECT_DOUBLE_EQ(w, 637.5);
  EXPECT_DOUBLE_EQ(h, 14032 / 16.0);
  EXPECT_DOUBLE_EQ(area.left, 0);
  EXPECT_DOUBLE_EQ(area.right, 637.5);
  EXPECT_DOUBLE_EQ(area.bottom, 877);

  struct SCase {
    long rotation;
    bool widthField, fixed;
    double pixels;
    bool taken;
  } cases[] = {
      {0, true, false, 1074, true},    // right edge at exactly 637
      {0, true, false, 1076, false},   // one pixel at 150 dpi past it
      {0, false, false, 1554, true},   // bottom at 877
      {0, false, false, 1556, false},
      {0, true, true, 800, false},     // 400 across is inside, but 800 down is not
      {1, true, false, 402, false},    // the top edge above the glass
      {1, false, false, 1075, true},   // turned, the height field moves the right edge
      {1, false, false, 1077, false},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "rotation " << c.rotation << (c.widthField ? " width " : " height ")
                                    << c.pixels);
    Turn(c.rotation, false);
    view->SetDimensionsRatio(c.fixed ? 2 : 0, c.fixed ? 2 : 0);
    Crop(100, 100, 300, 200);
    EXPECT_EQ(page->SetCropWH(c.widthField, c.pixels, view, 0), c.taken);
    if (!c.taken) {
      const TRect<double> r = CropNow();
      EXPECT_EQ(r.left, 100);
      EXPECT_EQ(r.top, 100);
      EXPECT_EQ(r.right, 300);
      EXPECT_EQ(r.bottom, 200);
    }
  }
  mWindow->SetScanner(nullptr);
}

// An empty crop starts from the whole area.
TEST_F(PageMainCrop, AnEmptyCropStartsFromTheArea) {
  Crop(0, 0, 0, 0);
  ASSERT_TRUE(page->SetCropWH(1, 300, view, 0));
  const TRect<double> r = CropNow();
  EXPECT_DOUBLE_EQ(r.left, 0);
  EXPECT_DOUBLE_EQ(r.right, 150);
  EXPECT_DOUBLE_EQ(r.top, 0);
  EXPECT_DOUBLE_EQ(r.bottom, 877);
}

// In centimetres at 300 dpi the minimum width is 48 pixels, 0.4064 cm, shown as 0.40.
TEST_F(PageMainCrop, ATypedSizeIsHeldBetweenTheShownMinimumAndTheMaximum) {
  SetResolution(300);
  SetCap(kCapUnits, kUnitCentimetres);
  struct SCase {
    bool widthEdited;
    double typed;
    bool taken;
    double stored;  // centimetres
  } cases[] = {
      {true, 0.39, false, 0},     {true, 0.40, true, 0.4064},  {true, 0.41, true, 0.41},
      {false, 0.39, false, 0},    {false, 0.40, true, 0.4064}, {false, 0.41, true, 0.41},
      // The paper list's widest row, 10208 / 1200 inch, is 21.607 cm; its height 29.70 cm.
      {true, 21.60, true, 21.60}, {true, 21.62, false, 0},     {false, 29.70, true, 29.70},
      {false, 29.71, false, 0},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.widthEdited ? "width " : "height ") << c.typed);
    CImageValue w = Length(5, kUnitCentimetres, 300), h = Length(5, kUnitCentimetres, 300);
    CImageValue& edited = c.widthEdited ? w : h;
    edited = Length(c.typed, kUnitCentimetres, 300);
    EXPECT_EQ(page->CheckInputRange(c.widthEdited, w, h), c.taken);
    if (!c.taken) continue;
    EXPECT_NEAR(edited.GetCm(-1, 0), c.stored, 1e-12);
    if (c.stored == 0.4064) {
      EXPECT_NEAR(edited.GetPx(-1, 0), 48, 1e-9);
    }
  }
}

// With the proportions kept, the side that follows must fit as well.
TEST_F(PageMainCrop, KeptProportionsRefuseASizeWhoseOtherSideWouldNotFit) {
  SetCap(kCapUnits, kUnitCentimetres);
  view->SetDimensionsRatio(2, 2);  // height twice the width
  CImageValue h = Length(5, kUnitCentimetres, 150);
  CImageValue w = Length(14.8, kUnitCentimetres, 150);
  EXPECT_TRUE(page->CheckInputRange(1, w, h));
  w = Length(14.9, kUnitCentimetres, 150);
  EXPECT_FALSE(page->CheckInputRange(1, w, h));
  // Typing the height: the width it asks for is half of it.
  w = Length(5, kUnitCentimetres, 150);
  h = Length(29.6, kUnitCentimetres, 150);
  EXPECT_TRUE(page->CheckInputRange(0, w, h));
}

// A crop size turned into output lengths: no crop is the largest area, a small one the
// minimum; with a fixed ratio the height follows the width.
TEST_F(PageMainCrop, ACropSizeBecomesOutputLengthsWithinTheLimits) {
  SetResolution(300);
  CImageValue w, h;
  page->CalcCropSize(0, 0, &w, &h, nullptr);
  EXPECT_NEAR(w.GetPx(-1, 0), 10208 / 4.0, 1e-9);
  EXPECT_NEAR(h.GetPx(-1, 0), 14032 / 4.0, 1e-9);
  EXPECT_NEAR(w.GetIn(-1, 0), 10208 / 1200.0, 1e-12);

  page->CalcCropSize(5, 100, &w, &h, nullptr);  // 20 x 400 pixels at 300 dpi
  EXPECT_NEAR(w.GetPx(-1, 0), 48, 1e-9);
  EXPECT_NEAR(w.GetCm(-1, 0), 0.4064, 1e-12);
  EXPECT_NEAR(h.GetPx(-1, 0), 400, 1e-9);

  view->SetDimensionsRatio(0.5, 0.5);
  page->CalcCropSize(100, 100, &w, &h, nullptr);
  EXPECT_NEAR(w.GetPx(-1, 0), 400, 1e-9);
  EXPECT_NEAR(h.GetPx(-1, 0), 200, 1e-9);
  // Past the bottom the height stops at the maximum.
  view->SetDimensionsRatio(4, 4);
  page->CalcCropSize(300, 100, &w, &h, nullptr);
  EXPECT_NEAR(h.GetPx(-1, 0), 14032 / 4.0, 1e-9);
}

// A supported size the page's list has no row for measures as the whole bed.
TEST_F(PageMainCrop, AnUnknownSupportedSizeMeasuresAsNoFixedSize) {
  double w = 0, h = 0, w0 = 0, h0 = 0;
  page->GetMaxAreaSize(EColorMode(3), 75, &w0, &h0, nullptr, nullptr);
  CCapMgr::SetCapValue(ICAP_SUPPORTEDSIZES, 16, -1);
  page->GetMaxAreaSize(EColorMode(3), 75, &w, &h, nullptr, nullptr);
  EXPECT_DOUBLE_EQ(w, 4800 / 16.0);  // row 2, 4 x 6 inches
  EXPECT_DOUBLE_EQ(h, 7200 / 16.0);
  // A code of the regional list only: the capability takes it, the page's list has no row.
  ASSERT_EQ(sSupportedSizeItems.GetIndex(UInt32(2)), -1);
  CCapMgr::SetCapValue(ICAP_SUPPORTEDSIZES, 2, -1);
  ASSERT_EQ(Cap(ICAP_SUPPORTEDSIZES), 2u);
  page->GetMaxAreaSize(EColorMode(3), 75, &w, &h, nullptr, nullptr);
  EXPECT_DOUBLE_EQ(w, w0);
  EXPECT_DOUBLE_EQ(h, h0);
}

// A crop as large as the largest area becomes the whole preview frame; a smaller one stays.
TEST_F(PageMainCrop, ACropOfTheLargestAreaBecomesThePreviewFrame) {
  TRect<double> frame;
  frame.SetRect(0, 0, 640, 880);
  mWindow->SetPreviewArea(frame);
  Crop(10, 20, 610, 877);
  page->OnCropChanged(CropNow());
  EXPECT_EQ(CropNow(), (TRect<double>{10, 20, 610, 877}));  // left, top, right, bottom
  Crop(0, 0, 638, 877);  // 8.51 x 11.69 inches, the paper list's widest row
  page->OnCropChanged(CropNow());
  EXPECT_EQ(CropNow(), frame);
}

// Keep proportions takes the output's ratio; off frees the crop again.
TEST_F(PageMainCrop, KeepProportionsTakesTheOutputsRatio) {
  Crop(0, 0, 200, 100);
  page->OnKeepProportions(1, 1);
  double rotated = 0, upright = 0;
  view->GetDimensionsRatio(rotated, upright);
  EXPECT_DOUBLE_EQ(rotated, 2);
  EXPECT_DOUBLE_EQ(upright, 0.5);
  EXPECT_EQ(UUI::GetValue(page, FOUR_CHAR("KPro")), 1);
  page->OnKeepProportions(0, 1);
  view->GetDimensionsRatio(rotated, upright);
  EXPECT_EQ(rotated, 0);
  EXPECT_EQ(upright, 0);
  EXPECT_EQ(CropNow(), (TRect<double>{0, 0, 200, 100}));
}

// A minimum that a fixed ratio cannot meet at the full width: the corrections stop.
TEST_F(PageMainCrop, ACorrectionThatCannotBeMetEnds) {
  view->SetDimensionsRatio(0.01, 0.01);
  Crop(0, 0, 638, 6.38);
  page->OnCropChanged(CropNow());
  EXPECT_DOUBLE_EQ(CropNow().Width(), 638);
}

class PageMainMultiCrop : public PageMainCrop {
 protected:
  void SetUp() override {
    PageMainCrop::SetUp();
    image = Preview(200, 300, 0xFFFFFF, {{10, 10, 60, 80, 0x804020}, {100, 20, 180, 90, 0x204080}});
    mWindow->SetPreview(image);
    gFakeCrop = SFakeCropServices{};
    // Left, top, right, bottom: the area round all, then each photograph.
    for (const auto& r : {TRect<double>{10, 10, 190, 290}, TRect<double>{10, 10, 60, 80},
                          TRect<double>{100, 20, 180, 90}, TRect<double>{30, 200, 190, 290}}) {
      SPoly p{r, {r.TopLeft(), r.BottomLeft(), r.BottomRight(), r.TopRight()}};
      gFakeCrop.polygons.push_back(p);
    }
    SetResolution(600);
  }
  void TearDown() override {
    gFakeCrop = SFakeCropServices{};
    PageMainCrop::TearDown();
  }
  SInt16 MenuOf(PaneIDT pane) const {
    auto* popup = dynamic_cast<LPopupButton*>(page->FindPaneByID(pane));
    return popup ? GetMenuID(popup->GetMacMenuH()) : 0;
  }
  long ValueOf(PaneIDT pane) const { return UUI::GetValue(page, pane); }
  CImage* image = nullptr;
};

// One crop per photograph; the resolution held to the reflective limit, the colour menu
// without 48-bit colour; back to one crop, the normal resolution menu returns.
TEST_F(PageMainMultiCrop, EachPhotographGetsACropAndTheMenusFollow) {
  SetCap(kCapColorMode, 5);
  page->OnMultipleCrop();
  EXPECT_TRUE(view->GetMultiCropMode());
  EXPECT_EQ(view->GetCrops().GetCount(), 3);
  EXPECT_FALSE(image->GetSkipAdjustImageFlag());
  EXPECT_EQ(CCapMgr::GetCapValue(ICAP_XRESOLUTION, 5), 300u);
  EXPECT_EQ(CCapMgr::GetCapValue(ICAP_YRESOLUTION, 5), 300u);
  EXPECT_EQ(MenuOf(FOUR_CHAR("aRes")), 16012);
  EXPECT_EQ(MenuOf(FOUR_CHAR("aCMd")), CPageMain::MENU_StdColorModeForCIS);
  // 48-bit colour is shown as 24-bit colour and kept.
  EXPECT_EQ(ValueOf(FOUR_CHAR("aCMd")), 3);
  EXPECT_EQ(Cap(kCapColorMode), 5u);
  EXPECT_EQ(page->GetColorModeItems(), &CPageMain::sStdColorModeItems);
  EXPECT_EQ(ValueOf(FOUR_CHAR("KPro")), 0);
  EXPECT_EQ(ValueOf(FOUR_CHAR("arSc")), 100);

  page->OnResetMultipleCrop();
  EXPECT_FALSE(view->GetMultiCropMode());
  EXPECT_EQ(view->GetCrops().GetCount(), 0);
  EXPECT_EQ(MenuOf(FOUR_CHAR("aRes")), 16030);
  EXPECT_EQ(CCapMgr::GetCapValue(ICAP_XRESOLUTION, 5), 300u);
}

// A host taking one transfer gets the area round all photographs, scanned as it lies.
TEST_F(PageMainMultiCrop, OneTransferKeepsTheEnclosingCrop) {
  SetCap(kCapSingleScan, 1);
  page->OnMultipleCrop();
  ASSERT_EQ(view->GetCrops().GetCount(), 1);
  TArray<SPoly> polys;
  view->GetPolyCrop(polys);
  ASSERT_EQ(polys.GetCount(), 1);
  EXPECT_EQ(polys[1].bounds, (TRect<double>{10, 10, 190, 290}));
  EXPECT_TRUE(image->GetSkipAdjustImageFlag());
}

}  // namespace
