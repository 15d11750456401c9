// The advanced page through the host: the user interface shown in advanced mode, the test
// chart previewed, every choice checked in the capabilities the host sees.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "KoraSim.h"
#include "PageSession.h"
#include "PngFile.h"
#include "ScanHost.h"
#include "TestRoot.h"

namespace {

using page_session::Count;
using page_session::Enter;
using page_session::PaneState;
using page_session::PaneText;

constexpr const char* kAdvanced = "click 128 Mode\ntab 128 0x7D0 1\n";

class PageMainSession : public page_session::Session {
 protected:
  void SetUp() override {
    ASSERT_TRUE(KoraSim::UseDefaultGlass());
    ASSERT_TRUE(host.IsOpen());
  }
};

// Pixels of the preview's middle whose red, green and blue differ.
long Coloured(const std::string& png) {
  KoraPngPixels p;
  if (!KoraReadPng(png, 3, &p)) return -1;
  long n = 0;
  for (uint32_t y = 120; y < 560; ++y)
    for (uint32_t x = 110; x < 450; ++x) n += p.At(x, y, 0) != p.At(x, y, 1) || p.At(x, y, 1) != p.At(x, y, 2);
  return n;
}

}  // namespace

// Colour to grey keeps the colour setting aside and takes the grey one; black and white keeps
// the resolution aside and scans at 300 dpi; back to colour restores both. The preview follows.
TEST_F(PageMainSession, ColourModesMoveTheColourSettingTheResolutionAndThePreview) {
  ASSERT_EQ(host.Set(ICAP_PIXELTYPE, TWTY_UINT16, TWPT_RGB), e2e::S);
  ASSERT_EQ(host.Set(0x8013, TWTY_UINT16, 1), e2e::S);
  ASSERT_EQ(host.Set(0x802F, TWTY_UINT16, 2), e2e::S);
  std::string s = kAdvanced;
  s += "menu 128 aRes 3\npreview\nexpect 0x8001 3\nexpect ICAP_XRESOLUTION 150\nshot colour\n";
  // The threshold goes back to its default whenever the kind of mode changes.
  s += "menu 128 aCMd 2\nexpect 0x8001 1\nexpect 0x8013 2\nexpect 0x8020 1\nexpect ICAP_XRESOLUTION 150\n"
       "expect ICAP_THRESHOLD 72\n"
       "pane 128 stCM\nshot grey\n";
  s += "menu 128 aCMd 1\nexpect 0x8001 0\nexpect 0x8013 0\nexpect 0x8030 150\nexpect ICAP_XRESOLUTION 300\n"
       "expect ICAP_YRESOLUTION 300\n";
  s += "menu 128 aCMd 3\nexpect 0x8001 3\nexpect 0x8013 1\nexpect ICAP_XRESOLUTION 150\nshot back\n";
  // A kept resolution that the menu lacks comes back as row 0 with its number.
  s += Enter("aCRs", "250") + "menu 128 aCMd 1\nexpect 0x8030 250\nmenu 128 aCMd 3\nexpect ICAP_XRESOLUTION 250\n"
       "pane 128 aRes\npane 128 aCRs\nclose\n";
  const std::string out = Play(s, root.Path());
  ASSERT_TRUE(ok) << out;
  EXPECT_NE(PaneState(out, "stCM", 0).find("text \"Grayscale\""), std::string::npos) << out;
  EXPECT_NE(PaneState(out, "aRes", 0).find("value 0 "), std::string::npos) << out;
  EXPECT_NE(PaneState(out, "aCRs", 0).find("text \"250\""), std::string::npos) << out;
  EXPECT_GT(Coloured(root.Path() + "/colour-128.png"), 1000);
  EXPECT_EQ(Coloured(root.Path() + "/grey-128.png"), 0);
  EXPECT_GT(Coloured(root.Path() + "/back-128.png"), 1000);
}

// In transparency grey has no colour setting of its own.
TEST_F(PageMainSession, GreyInTransparencyTakesTheRecommendedSetting) {
  ASSERT_EQ(host.Set(ICAP_LIGHTPATH, TWTY_UINT16, 1), e2e::S);
  ASSERT_EQ(host.Set(ICAP_PIXELTYPE, TWTY_UINT16, TWPT_RGB), e2e::S);
  ASSERT_EQ(host.Set(0x8013, TWTY_UINT16, 1), e2e::S);
  ASSERT_EQ(host.Set(0x802F, TWTY_UINT16, 2), e2e::S);
  std::string s = kAdvanced;
  s += "menu 128 aCMd 2\nexpect 0x8013 0\nexpect 0x8020 1\nmenu 128 aCMd 3\nexpect 0x8013 1\nclose\n";
  const std::string out = Play(s);
  ASSERT_TRUE(ok) << out;
}

// Another paper size after a preview is asked first; leaving advanced mode resets it, and a
// cancelled question keeps the mode.
TEST_F(PageMainSession, PaperSizeAfterAPreviewAsksFirst) {
  std::string s = kAdvanced;
  s += "preview\nalert 2\nmenu 128 aPSz 2\nexpect ICAP_SUPPORTEDSIZES 0\npane 128 aPSz\n";
  s += "alert 1\nmenu 128 aPSz 2\nexpect ICAP_SUPPORTEDSIZES 16\npane 128 aPSz\n";
  s += "click 128 Mode\nexpect ICAP_SUPPORTEDSIZES 0\npane 128 sIms\n";
  s += "click 128 Mode\ntab 128 0x7D0 1\nmenu 128 aPSz 3\nexpect ICAP_SUPPORTEDSIZES 14\npreview\n";
  s += "alert 2\nclick 128 Mode\nexpect ICAP_SUPPORTEDSIZES 14\npane 128 sIms\nclose\n";
  const std::string out = Play(s);
  ASSERT_TRUE(ok) << out;
  EXPECT_EQ(Count(out, "\"Changing the paper size discards the preview. Change it?\""), 3) << out;
  // Row 8 of the menu is the whole glass, code 0.
  EXPECT_NE(PaneState(out, "aPSz", 0).find("value 8 "), std::string::npos) << out;
  EXPECT_NE(PaneState(out, "aPSz", 1).find("value 2 "), std::string::npos) << out;
  EXPECT_NE(PaneState(out, "sIms", 0).find("visible 1"), std::string::npos) << out;
  EXPECT_NE(PaneState(out, "sIms", 1).find("visible 0"), std::string::npos) << out;
}

// Typed resolutions and scales against the free list and the scale's range, which follows the
// resolution so that resolution times scale stays within 9600 dpi.
TEST_F(PageMainSession, ResolutionAndScaleKeepToTheirLimits) {
  struct Step {
    const char* field;
    const char* text;
    const char* alert;  // the alert's text, or null when none shows
    const char* expect;
  } steps[] = {
      {"aCRs", "3000", "\"This resolution cannot be used. Enter a whole number from 25 to 2400 dpi, or 4800 dpi, or 7200 dpi, or 9600 dpi.\"",
       "expect ICAP_XRESOLUTION 600\n"},
      {"aCRs", "2399", nullptr, "expect ICAP_XRESOLUTION 2399\nexpect ICAP_YRESOLUTION 2399\n"},
      {"aCRs", "600", nullptr, "expect ICAP_XRESOLUTION 600\n"},
      {"aSca", "1600", nullptr, "expect 0x801C 1600\n"},
      {"aSca", "1601", "\"Enter a value between 25 and 1600.\"", "expect 0x801C 1600\n"},
      {"aSca", "24", "\"Enter a value between 25 and 1600.\"", "expect 0x801C 1600\n"},
      {"aCRs", "2400", nullptr, "expect 0x801C 400\n"},
      {"aCRs", "4800", nullptr, "expect ICAP_XRESOLUTION 4800\nexpect 0x801C 100\n"},
      {"aCRs", "9601", "\"This resolution cannot be used. Enter a whole number from 25 to 2400 dpi, or 4800 dpi, or 7200 dpi, or 9600 dpi.\"",
       "expect ICAP_XRESOLUTION 4800\n"},
  };
  std::string s = kAdvanced;
  s += "menu 128 aRes 7\nexpect ICAP_XRESOLUTION 600\n";
  for (const Step& step : steps) s += std::string(step.alert ? "alert 1\n" : "") + Enter(step.field, step.text) + step.expect;
  s += "pane 128 aRes\npane 128 aCRs\npane 128 aSca\nmenu 128 aRes 3\nexpect ICAP_XRESOLUTION 150\npane 128 aRes\n"
       "pane 128 stRs\nclose\n";
  const std::string out = Play(s);
  ASSERT_TRUE(ok) << out;
  int alerts = 0;
  for (const Step& step : steps) alerts += step.alert != nullptr;
  EXPECT_EQ(Count(out, "alert "), alerts) << out;
  for (const Step& step : steps)
    if (step.alert) {
      EXPECT_NE(out.find(step.alert), std::string::npos) << step.text << "\n" << out;
    }
  EXPECT_NE(PaneState(out, "aRes", 0).find("value 0 "), std::string::npos) << out;
  EXPECT_NE(PaneState(out, "aCRs", 0).find("text \"4800\""), std::string::npos) << out;
  EXPECT_NE(PaneState(out, "aSca", 0).find("text \"100\""), std::string::npos) << out;
  EXPECT_NE(PaneState(out, "aRes", 1).find("value 3 "), std::string::npos) << out;
  EXPECT_NE(PaneState(out, "stRs", 0).find("text \"150 dpi\""), std::string::npos) << out;
}

// A refused entry comes back selected in its field, which keeps the focus: the digits typed
// next replace it instead of joining it ("300" and "8" would make "3008").
TEST_F(PageMainSession, ARefusedEntryIsSelectedSoThatTypingReplacesIt) {
  const struct {
    const char* field;
    const char* refused;
    const char* next;
    const char* expect;
  } fields[] = {
      {"aCRs", "3000", "600", "expect ICAP_XRESOLUTION 600\n"},
      {"aSca", "24", "150", "expect 0x801C 150\n"},
  };
  std::string s = kAdvanced;
  s += "menu 128 aRes 5\nexpect ICAP_XRESOLUTION 300\n";
  for (const auto& f : fields)
    s += "alert 1\n" + Enter(f.field, f.refused) + "type " + f.next + "\nkey return\nwait 10\n" + f.expect + "pane 128 " +
         f.field + "\n";
  s += "close\n";
  const std::string out = Play(s);
  ASSERT_TRUE(ok) << out;
  EXPECT_EQ(Count(out, "alert "), 2) << "one refusal each\n" << out;
  for (const auto& f : fields)
    EXPECT_EQ(PaneText(out, f.field, 0), f.next) << f.field << "\n" << out;
}

// An output size sets the scale from the crop's input size; with no crop there is nothing to
// scale from and the entry is refused.
TEST_F(PageMainSession, TypedOutputSizesSetTheScale) {
  std::string s = kAdvanced;
  s += "menu 128 aRes 5\nmenu 128 aUnt 1\nexpect 0x8023 0\n";
  s += "alert 1\n" + Enter("aWiS", "5.00") + "expect 0x801C 100\n";
  s += "preview\n" + Enter("aWid", "2.00") + Enter("aHei", "3.00") + "pane 128 aWiS\n";
  s += Enter("aWiS", "2.00") + "expect 0x801C 100\n";
  s += Enter("aWiS", "4.00") + "expect 0x801C 200\npane 128 aHeS\npane 128 aSca\n";
  s += Enter("aHeS", "1.50") + "expect 0x801C 50\npane 128 aWiS\n";
  // A fifth of the input is below the smallest scale, 25 %.
  s += "alert 1\n" + Enter("aWiS", "0.40") + "expect 0x801C 50\npane 128 aWiS\nclose\n";
  const std::string out = Play(s);
  ASSERT_TRUE(ok) << out;
  EXPECT_EQ(Count(out, "\"A value you entered is outside the range allowed.\""), 2) << out;
  EXPECT_NE(PaneState(out, "aWiS", 0).find("text \"2.00\""), std::string::npos) << out;
  EXPECT_NE(PaneState(out, "aHeS", 0).find("text \"6.00\""), std::string::npos) << out;
  EXPECT_NE(PaneState(out, "aSca", 0).find("text \"200\""), std::string::npos) << out;
  EXPECT_NE(PaneState(out, "aWiS", 1).find("text \"1.00\""), std::string::npos) << out;
  EXPECT_NE(PaneState(out, "aWiS", 2).find("text \"1.00\""), std::string::npos) << out;
}

// The scan reads what the page set: the whole glass (10208 x 14032 pixels at 1200 dpi) at
// 150 dpi in grey.
TEST_F(PageMainSession, TheScanFollowsThePage) {
  ASSERT_EQ(host.Set(ICAP_PIXELTYPE, TWTY_UINT16, TWPT_RGB), e2e::S);
  std::string s = kAdvanced;
  s += "menu 128 aRes 3\nmenu 128 aCMd 2\nscan\nclose\n";
  const std::string out = Play(s);
  ASSERT_TRUE(ok) << out;
  ASSERT_EQ(images.size(), 1u) << out;
  EXPECT_EQ(images[0].info.BitsPerPixel, 8);
  EXPECT_EQ(images[0].info.PixelType, TWPT_GRAY);
  EXPECT_NEAR(images[0].Width(), 10208 / 8, 1);
  EXPECT_NEAR(images[0].Height(), 14032 / 8, 1);
}
