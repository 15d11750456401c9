// The advanced page's crop through the host: typed input sizes, crops drawn on the preview,
// the keep-proportions switch and one crop per photograph, with the user interface shown.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "KoraSim.h"
#include "PageSession.h"
#include "PhotoGlass.h"
#include "ScanHost.h"
#include "TestRoot.h"

namespace {

using page_session::Count;
using page_session::PaneText;

constexpr const char* kAdvanced = "click 128 Mode\ntab 128 0x7D0 1\n";

class AdvancedCropSession : public page_session::Session {
 protected:
  void SetUp() override {
    ASSERT_TRUE(KoraSim::UseDefaultGlass());
    ASSERT_TRUE(host.IsOpen());
  }
  void TearDown() override { KoraSim::UseDefaultGlass(); }
  // No automatic crop after the preview (it would find the chart's pictures): the preview
  // leaves no crop, the whole glass, so a typed width starts from the glass's left edge.
  void WholeGlassCrop() {
    const TW_UINT16 previewCropType = 0x8032;
    ASSERT_EQ(host.Set(previewCropType, TWTY_UINT16, 1), e2e::S);
  }
};

// Types into a field of the page and prints the field.
std::string Enter(const std::string& field, const std::string& text) {
  return page_session::Enter(field, text) + "pane 128 " + field + "\n";
}

// 5 cm and 3 cm at 150 dpi are 295.3 and 177.2 pixels.
TEST_F(AdvancedCropSession, ATypedCropIsWhatTheHostReceives) {
  std::string s = kAdvanced;
  s += "menu 128 aRes 3\nmenu 128 aCMd 2\nmenu 128 aUnt 2\npreview\n";
  s += Enter("aWid", "5.00") + Enter("aHei", "3.00") + "scan\nclose\n";
  const std::string out = Play(s);
  ASSERT_TRUE(ok) << out;
  EXPECT_EQ(PaneText(out, "aWid", 0), "5.00") << out;
  EXPECT_EQ(PaneText(out, "aHei", 0), "3.00") << out;
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(images[0].info.BitsPerPixel, 8);
  EXPECT_NEAR(double(images[0].Width()), 295, 1);
  EXPECT_NEAR(double(images[0].Height()), 177, 1);
}

// At 300 dpi the smallest crop is 48 pixels, 0.4064 cm, shown as 0.40: below that an entry
// is refused and the field shows the size in force again; the paper's width is the limit above.
TEST_F(AdvancedCropSession, TypedSizesAreHeldBetweenTheMinimumAndThePaper) {
  WholeGlassCrop();
  std::string s = kAdvanced;
  s += "menu 128 aRes 5\nmenu 128 aUnt 2\npreview\n";
  s += Enter("aWid", "3.00") + Enter("aWid", "0.39") + Enter("aWid", "0.40") + "menu 128 aUnt 3\npane 128 aWid\n" +
       "menu 128 aUnt 2\n" + Enter("aWid", "0.41") + Enter("aHei", "0.39") + Enter("aWid", "25.00") +
       Enter("aWid", "21.50") + "close\n";
  const std::string out = Play(s);
  ASSERT_TRUE(ok) << out;
  EXPECT_EQ(PaneText(out, "aWid", 0), "3.00") << out;
  EXPECT_EQ(PaneText(out, "aWid", 1), "3.00") << out;  // 0.39 refused
  EXPECT_EQ(PaneText(out, "aWid", 2), "0.40") << out;
  EXPECT_EQ(PaneText(out, "aWid", 3), "48") << out;  // the exact minimum, in pixels
  EXPECT_EQ(PaneText(out, "aWid", 4), "0.41") << out;
  EXPECT_NE(PaneText(out, "aHei", 0), "0.39") << out;
  EXPECT_EQ(PaneText(out, "aWid", 5), "0.41") << out;  // 25 cm is wider than the paper
  EXPECT_EQ(PaneText(out, "aWid", 6), "21.50") << out;
  EXPECT_EQ(Count(out, "alert "), 3) << out;
  EXPECT_EQ(Count(out, "outside the range allowed"), 3) << out;
}

// A crop drawn smaller than the minimum grows to it (drawn on a preview left without a crop);
// keep proportions then takes the output's ratio, so that a typed width moves the height with
// it, and off lets the sides go apart.
TEST_F(AdvancedCropSession, DrawnCropsGrowToTheMinimumAndProportionsFollowTheSwitch) {
  WholeGlassCrop();
  std::string s = kAdvanced;
  s += "menu 128 aRes 5\nmenu 128 aUnt 3\npreview\n"
       "drag 128 ImgV 50 50 53 54 6\nwait 10\npane 128 aWid\n"
       "pane 128 aHei\n";
  s += "menu 128 aUnt 1\n" + Enter("aWid", "2.00") + Enter("aHei", "1.00") + "click 128 KPro\npane 128 KPro\n" +
       Enter("aWid", "1.00") + "pane 128 aHei\n" + "click 128 KPro\npane 128 KPro\n" + Enter("aWid", "1.50") +
       "pane 128 aHei\nclose\n";
  const std::string out = Play(s);
  ASSERT_TRUE(ok) << out;
  EXPECT_EQ(PaneText(out, "aWid", 0), "48") << out;
  EXPECT_EQ(PaneText(out, "aHei", 0), "48") << out;
  EXPECT_NE(out.find("pane 128 KPro value 1"), std::string::npos) << out;
  EXPECT_EQ(PaneText(out, "aHei", 2), "0.50") << out;
  EXPECT_NE(out.find("pane 128 KPro value 0"), std::string::npos) << out;
  EXPECT_EQ(PaneText(out, "aWid", 3), "1.50") << out;
  EXPECT_EQ(PaneText(out, "aHei", 3), "0.50") << out;
}

// The photographs of the shipped glass, found on the preview: one crop each, the resolution
// held to 300 dpi and no size shown; back to one crop, the sizes return.
TEST_F(AdvancedCropSession, SeveralPhotographsGetACropEachUntilTheCropIsReset) {
  ASSERT_TRUE(KoraSim::SetGlass(std::string(KORA_DATA_DIR "/PhotoGlass.png")));
  std::string s = kAdvanced;
  s += "menu 128 aRes 7\nexpect ICAP_XRESOLUTION 600\npreview\nclick 128 MuCp\nwait 10\n"
       "expect ICAP_XRESOLUTION 300\nexpect ICAP_YRESOLUTION 300\npane 128 aWid\npane 128 aRes\nshot multi\n"
       "menu 128 aCMd 2\nexpect 0x8001 1\n"
       "click 128 RsMc\nwait 10\nexpect ICAP_XRESOLUTION 300\npane 128 aWid\npane 128 aRes\nshot single\nclose\n";
  const std::string out = Play(s, root.Path());
  ASSERT_TRUE(ok) << out;
  EXPECT_EQ(PaneText(out, "aWid", 0), "") << out;
  EXPECT_NE(PaneText(out, "aWid", 1), "") << out;
  EXPECT_NE(out.find("pane 128 aRes value 5 "), std::string::npos) << out;
}

// A host that takes one transfer gets one crop round all three photographs; chosen, it is
// scanned as one image.
TEST_F(AdvancedCropSession, OneTransferScansTheAreaRoundAllPhotographs) {
  ASSERT_TRUE(KoraSim::SetGlass(std::string(KORA_DATA_DIR "/PhotoGlass.png")));
  ASSERT_EQ(host.Set(CAP_XFERCOUNT, TWTY_INT16, 1), e2e::S);
  std::string s = kAdvanced;
  s += "expect 0x8015 1\nmenu 128 aRes 1\npreview\nclick 128 MuCp\nwait 10\nclick 128 ImgV\nscan\nclose\n";
  const std::string out = Play(s, root.Path());
  ASSERT_TRUE(ok) << out;
  ASSERT_EQ(images.size(), 1u);
  double l = 1e9, t = 1e9, r = -1e9, b = -1e9;
  for (const PhotoTruth& p : MakePhotoGlass(ShippedPhotoGlass(75)).photos)
    for (const auto& c : p.corner)
      l = std::min(l, c[0]), r = std::max(r, c[0]), t = std::min(t, c[1]), b = std::max(b, c[1]);
  EXPECT_NEAR(double(images[0].Width()), r - l, 6) << out;
  EXPECT_NEAR(double(images[0].Height()), b - t, 6) << out;
}

// In multiple crop on the reflective path a typed resolution is held to 300 dpi, and the alert
// gives the lowest and the highest that may be typed; back to one crop the free list holds.
TEST_F(AdvancedCropSession, MultipleCropHoldsTypedResolutionsTo300) {
  ASSERT_TRUE(KoraSim::SetGlass(std::string(KORA_DATA_DIR "/PhotoGlass.png")));
  std::string s = kAdvanced;
  s += "menu 128 aRes 1\npreview\nclick 128 MuCp\nwait 10\n";
  s += "alert 1\n" + Enter("aCRs", "301") + "expect ICAP_XRESOLUTION 75\n";
  s += Enter("aCRs", "300") + "expect ICAP_XRESOLUTION 300\n";
  s += Enter("aCRs", "120") + "expect ICAP_XRESOLUTION 120\nexpect ICAP_YRESOLUTION 120\n";
  s += "alert 1\n" + Enter("aCRs", "600") + "expect ICAP_XRESOLUTION 120\n";
  s += "click 128 RsMc\nwait 10\n" + Enter("aCRs", "600") + "expect ICAP_XRESOLUTION 600\n";
  s += "alert 1\n" + Enter("aCRs", "3000") + "expect ICAP_XRESOLUTION 600\nclose\n";
  const std::string out = Play(s);
  ASSERT_TRUE(ok) << out;
  EXPECT_EQ(Count(out, "alert "), 3) << out;
  EXPECT_EQ(Count(out, "\"Enter a value between 25 and 300.\""), 2) << out;
  EXPECT_EQ(Count(out, "\"This resolution cannot be used. Enter a whole number from 25 to 2400 dpi, or 4800 dpi, or 7200 dpi, or 9600 dpi.\""), 1)
      << out;
  EXPECT_EQ(PaneText(out, "aCRs", 0), "75") << out;
  EXPECT_EQ(PaneText(out, "aCRs", 3), "120") << out;
}

// Back to one crop, automatic tone runs again when the preference asks for it on a colour
// image with the recommended colour setting, and is reset otherwise (here grey, whose colour
// setting is not the recommended one), as the host sees it in 0x801A.
TEST_F(AdvancedCropSession, ResettingMultipleCropRunsOrResetsAutomaticTone) {
  ASSERT_TRUE(KoraSim::SetGlass(std::string(KORA_DATA_DIR "/PhotoGlass.png")));
  ASSERT_EQ(host.Set(ICAP_PIXELTYPE, TWTY_UINT16, TWPT_RGB), e2e::S);
  ASSERT_EQ(host.Set(0x8013, TWTY_UINT16, 0), e2e::S);
  ASSERT_EQ(host.Set(0x802F, TWTY_UINT16, 2), e2e::S);
  std::string s = kAdvanced;
  s += "menu 128 aRes 1\npreview\nexpect 0x801A 1\nclick 128 MuCp\nwait 10\n";
  s += "click 128 RsMc\nwait 10\nexpect 0x801A 1\n";
  s += "menu 128 aCMd 2\nexpect 0x8013 2\nclick 128 MuCp\nwait 10\nexpect 0x801A 1\n"
       "click 128 RsMc\nwait 10\nexpect 0x801A 0\nclose\n";
  const std::string out = Play(s);
  ASSERT_TRUE(ok) << out;
}

}  // namespace
