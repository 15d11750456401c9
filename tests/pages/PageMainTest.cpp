// The advanced page over the main window of the framework's layout: the size display and the
// colour-setting rule of a colour mode chosen again.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "CImageValue.h"
#include "CImageView.h"
#include "CPageMain.h"
#include "ItemTables.h"
#include "LControl.h"
#include "MainWindowFixture.h"
#include "PrivateCaps.h"
#include "StStopBroadcaster.h"
#include "UUI.h"

namespace {

class PageMain : public MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    ASSERT_NE(Open(), nullptr);
    page = mWindow->GetPageMain();
    ASSERT_NE(page, nullptr);
    CCapMgr::SetCapValue(ICAP_XRESOLUTION, 300, 5);
    CCapMgr::SetCapValue(ICAP_YRESOLUTION, 300, 5);
    SetCap(kCapScale, 100);
  }
  static CImageValue Pixels(double n) {
    CImageValue v;
    CImageValue::MakeValue_(n, 300, kUnitPixels, v);
    return v;
  }
  static std::string Text(LView* view, const char (&id)[5]) {
    Str255 s = {0};
    UUI::GetDescriptor(view, FOUR_CHAR(id), s);
    return std::string(reinterpret_cast<const char*>(s + 1), s[0]);
  }

  CPageMain* page = nullptr;
};

// 101 x 10 output pixels in each colour mode: whole bytes a row for one bit, then one, two,
// three and six bytes a pixel.
TEST_F(PageMain, TheImageSizeCountsTheBytesOfTheColourMode) {
  const struct {
    unsigned long mode;
    uint64_t bytes;
  } rows[] = {{0, 13 * 10}, {1, 1010}, {2, 2020}, {3, 3030}, {4, 3030}, {5, 6060}};
  for (const auto& row : rows) {
    SetCap(kCapColorMode, row.mode);
    EXPECT_EQ(page->GetCurrentImageSize(Pixels(101), Pixels(10), 0), row.bytes) << row.mode;
  }
  // At 50 % the output is a quarter as large.
  SetCap(kCapColorMode, 1);
  EXPECT_EQ(page->GetCurrentImageSize(Pixels(200), Pixels(100), 50), 100u * 50u);
}

// The status line names the size in the largest unit that is at least one, with two decimals
// at most and no trailing zeros; a few bytes show as 0.01 kilobyte.
TEST_F(PageMain, TheStatusLineShowsTheSizeInItsUnit) {
  SetCap(kCapColorMode, 1);
  const struct {
    double w, h;
    const char* text;
  } rows[] = {{1023, 1, "1 KB"}, {1, 1, "0.01 KB"}, {1536, 1, "1.5 KB"}, {1024, 1024, "1 MB"},
              {1024, 1536, "1.5 MB"}, {32768, 32768, "1 GB"}};
  for (const auto& row : rows) {
    page->StatusNum(Pixels(row.w), Pixels(row.h));
    EXPECT_EQ(Text(mWindow, "stIS"), row.text) << row.w << " x " << row.h;
  }
}

// A view turned by a quarter shows the crop's width as its height, and the output likewise.
TEST_F(PageMain, ATurnedViewShowsTheTurnedSizes) {
  SetCap(kCapUnits, kUnitInches);
  CImageValue w, h;
  CImageValue::MakeValue(2.0, 300, kUnitInches, w);
  CImageValue::MakeValue(3.0, 300, kUnitInches, h);
  CImageView* view = mWindow->GetImageView(false);
  ASSERT_NE(view, nullptr);
  for (long rotation : {0L, 1L, 2L, 3L}) {
    {
      StStopBroadcaster quiet(view);
      view->SetRotate(rotation);
    }
    page->DrawCropSize(w, h);
    const bool turned = rotation & 1;
    EXPECT_EQ(Text(page, "aWid"), turned ? "3.00" : "2.00") << rotation;
    EXPECT_EQ(Text(page, "aHei"), turned ? "2.00" : "3.00") << rotation;
    EXPECT_EQ(Text(page, "aWiS"), turned ? "3.00" : "2.00") << rotation;
    EXPECT_EQ(Text(mWindow, "stVt"), turned ? "2.00 in" : "3.00 in") << rotation;
  }
}

// Grey chosen again once the window is shown is a change from grey to grey: the colour setting
// becomes recommended and nothing else moves.
TEST_F(PageMain, GreyChosenAgainTakesTheRecommendedSetting) {
  SetCap(kCapColorMode, 1);
  SetCap(kCapColorSetting, 2);
  SetCap(0x8020, 1);
  page->OnColorMode(page->GetColorModeItems()->GetIndex(EColorMode(1)), 1);
  EXPECT_EQ(CCapMgr::GetCapValue(kCapColorSetting, -1), 0u);
  EXPECT_EQ(CCapMgr::GetCapValue(kCapColorMode, -1), 1u);
  EXPECT_EQ(CCapMgr::GetCapValue(0x8020, -1), 1u);
}

// The image-source popup holds the scanner's one source, the glass, at the row simple mode
// asks for a document on the glass: film-type row 1 plus source row 1, less 1.
TEST_F(PageMain, TheImageSourcePopupShowsTheGlass) {
  auto* popup = dynamic_cast<LControl*>(page->FindPaneByID(FOUR_CHAR("aIms")));
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->GetValue(), 1);
  EXPECT_EQ(popup->GetMaxValue(), 1);
  Str255 text = {0};
  UUI::GetMenuInfoText(page, FOUR_CHAR("aIms"), text, 0);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(text + 1), text[0]), "Flatbed");
}

// The row already selected, chosen again once the window is shown, changes nothing: the
// resolution field keeps what it shows. During start-up the same row is taken and shown.
TEST_F(PageMain, TheSelectedResolutionRowIsTakenOnlyDuringStartUp) {
  const short row300 = 5;  // 75, 100, 150, 200, 300 dpi
  auto* popup = dynamic_cast<LControl*>(page->FindPaneByID(FOUR_CHAR("aRes")));
  ASSERT_NE(popup, nullptr);
  const Str255 typed = {3, '2', '5', '0'};
  UUI::SetDescriptor(page, FOUR_CHAR("aCRs"), typed, false);
  {
    StStopBroadcaster quiet(popup);
    popup->SetValue(1);
  }
  page->OnResolution(row300, 1);
  EXPECT_EQ(Text(page, "aCRs"), "250");
  EXPECT_EQ(popup->GetValue(), 1);
  mIop->SetState(kProgramSetUp);
  page->OnResolution(row300, 1);
  EXPECT_EQ(Text(page, "aCRs"), "300");
  EXPECT_EQ(popup->GetValue(), row300);
  EXPECT_EQ(Text(mWindow, "stRs"), "300 dpi");
  EXPECT_EQ(CCapMgr::GetCapValue(ICAP_XRESOLUTION, 5), 300u);
}

// In multiple crop a typed resolution is held to 2400 dpi in transparency, and on the
// reflective path to 600 dpi while the resolution menu is not the multiple-crop one.
TEST_F(PageMain, MultipleCropLimitsTheTypedResolutionByTheLightPath) {
  CImageView* view = mWindow->GetImageView(false);
  ASSERT_NE(view, nullptr);
  {
    StStopBroadcaster quiet(view);
    view->SetMultiCropMode(true, false);
  }
  const struct {
    unsigned long lightPath;
    const char* typed;
    unsigned char refused;
  } rows[] = {{1, "2400", 0}, {1, "2401", 1}, {1, "24", 1}, {0, "600", 0}, {0, "601", 1}};
  for (const auto& row : rows) {
    SetCap(ICAP_LIGHTPATH, row.lightPath);
    CCapMgr::SetCapValue(ICAP_XRESOLUTION, 300, 5);
    Str255 typed = {0};
    typed[0] = UInt8(std::strlen(row.typed));
    std::memcpy(typed + 1, row.typed, typed[0]);
    UUI::SetDescriptor(page, FOUR_CHAR("aCRs"), typed, false);
    EXPECT_EQ(page->OnResolutionEdit(0), row.refused) << row.typed;
    EXPECT_EQ(CCapMgr::GetCapValue(ICAP_XRESOLUTION, 5), row.refused ? 300u : std::stoul(row.typed)) << row.typed;
  }
  SetCap(ICAP_LIGHTPATH, 0);
}

}  // namespace
