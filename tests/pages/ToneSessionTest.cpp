// The tone and threshold pages through the host: the user interface shown, the simulated
// scanner's test chart previewed, each change checked in the capabilities the host sees, in
// the panes' states and in the pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "KoraSim.h"
#include "MacMemory.h"
#include "PageSession.h"
#include "PngFile.h"
#include "PrivateCaps.h"
#include "ScanHost.h"
#include "TWAIN/DSM.h"
#include "TestRoot.h"
#include "ToneCurve.h"
#include "UImage.h"

namespace {

using page_session::Count;
using page_session::Enter;
using page_session::PaneState;

constexpr const char* kRefused = "\"A value you entered is outside the range allowed.\"";

// The end-to-end host, with scans of the whole glass in a pixel type and the announced image
// kept; the session ends each transfer.
class Host : public e2e::Host {
 public:
  bool Prepare(TW_UINT16 pixelType) {
    return Set(ICAP_PIXELTYPE, TWTY_UINT16, pixelType) == TWRC_SUCCESS && SetFix32(ICAP_XRESOLUTION, 50) == TWRC_SUCCESS &&
           SetFix32(ICAP_YRESOLUTION, 50) == TWRC_SUCCESS;
  }
  TW_UINT16 Take() {
    e2e::Image image;
    const TW_UINT16 rc = ReadImage(image);
    bits = uint32_t(image.info.BitsPerPixel);
    rowBytes = image.rowBytes;
    pixels = std::move(image.pixels);
    return rc;
  }

  uint32_t bits = 0, rowBytes = 0;
  std::vector<uint8_t> pixels;
};

class ToneSession : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(KoraSim::UseDefaultGlass());
    ASSERT_TRUE(host.IsOpen());
  }
  // Plays the script; what the session printed.
  std::string Play(const std::string& text, const std::string& shots = std::string()) {
    return page_session::Play(host, root, text, shots, ok, [this](int) {
      const TW_UINT16 rc = host.Take();
      images.push_back(host.pixels);
      return rc;
    });
  }

  // The mean level of a square of a grey image of the glass, round the chart's point in inches.
  double Mean(int image, double x, double y, int half = 2) const {
    const long cx = long(x * 50), cy = long(y * 50);
    double sum = 0;
    int n = 0;
    for (long v = cy - half; v <= cy + half; ++v)
      for (long h = cx - half; h <= cx + half; ++h, ++n) sum += images[size_t(image)][size_t(v) * host.rowBytes + size_t(h)];
    return sum / n;
  }

  KoraTestRoot root;
  Host host;
  bool ok = false;
  std::vector<std::vector<uint8_t>> images;
};

// Advanced mode comes back to its own resolution: the host's 50 dpi is typed again on the
// settings page before the tone page is shown.
// Advanced mode starts in colour after simple mode; the colour-mode entry given picks another
// (1 black and white, 2 grey).
std::string ToTonePage(int colourEntry = 0) {
  const std::string colour = colourEntry ? "menu 128 aCMd " + std::to_string(colourEntry) + "\n" : "";
  return "click 128 Mode\ntab 128 0x7D0 1\n" + colour + Enter("aCRs", "50") + "expect ICAP_XRESOLUTION 50\ntab 128 0x7D0 3\n";
}

TEST_F(ToneSession, FieldsTakeWhatTheirRangesAllowAndShowThePreviousValueOtherwise) {
  ASSERT_TRUE(host.Prepare(TWPT_GRAY));
  std::string s = ToTonePage() + "preview\n";
  // Brightness: stored as the typed value + 128.
  s += "alert 1\n" + Enter("TnBe", "-128") + "pane 128 TnBe\npane 128 TnBr\n";
  s += Enter("TnBe", "-127") + "pane 128 TnBe\npane 128 TnBr\n";
  s += Enter("TnBe", "127") + "pane 128 TnBe\npane 128 TnBr\n";
  s += "alert 1\n" + Enter("TnBe", "128") + "pane 128 TnBe\npane 128 TnBr\n";
  // Gamma: 0.1 to 10.0, cut to two decimals; the reciprocal follows.
  s += "click 128 TnGm\n";
  s += Enter("TnMG", "0.1") + "pane 128 TnMG\npane 128 TnGa\n";
  s += "alert 1\n" + Enter("TnMG", "0.09") + "pane 128 TnMG\n";
  s += Enter("TnMG", "10.0") + "pane 128 TnMG\npane 128 TnGa\n";
  s += "click 128 ArMG 8 4\nwait 10\npane 128 TnMG\n";
  s += "alert 1\n" + Enter("TnMG", "10.01") + "pane 128 TnMG\n";
  s += Enter("TnMG", "2.345") + "pane 128 TnMG\npane 128 TnLF\n";
  // Points: the middle follows the white point in proportion until it is set itself.
  s += "click 128 TnHg\n";
  s += Enter("TnHW", "200") + "pane 128 TnHM\n";
  s += Enter("TnHM", "150") + Enter("TnHW", "255") + "pane 128 TnHM\n";
  // White arrows stop at black + 10.
  s += Enter("TnHB", "240");
  for (int i = 0; i < 6; ++i) s += "click 128 ArHW 8 18\nwait 10\n";
  s += "pane 128 TnHW\npane 128 ArHW\nclose\n";
  const std::string out = Play(s);
  ASSERT_TRUE(ok) << out;
  EXPECT_EQ(Count(out, kRefused), 4) << out;

  EXPECT_NE(PaneState(out, "TnBe", 0).find("text \"0\""), std::string::npos) << out;
  EXPECT_NE(PaneState(out, "TnBr", 0).find("value 128 "), std::string::npos);
  EXPECT_NE(PaneState(out, "TnBe", 1).find("text \"-127\""), std::string::npos);
  EXPECT_NE(PaneState(out, "TnBr", 1).find("value 1 "), std::string::npos);
  EXPECT_NE(PaneState(out, "TnBr", 2).find("value 255 "), std::string::npos);
  EXPECT_NE(PaneState(out, "TnBe", 3).find("text \"127\""), std::string::npos);
  EXPECT_NE(PaneState(out, "TnBr", 3).find("value 255 "), std::string::npos);

  EXPECT_NE(PaneState(out, "TnMG", 0).find("text \"0.10\""), std::string::npos);
  EXPECT_NE(PaneState(out, "TnGa", 0).find("value 10 "), std::string::npos);
  EXPECT_NE(PaneState(out, "TnMG", 1).find("text \"0.10\""), std::string::npos);
  EXPECT_NE(PaneState(out, "TnMG", 2).find("text \"10.00\""), std::string::npos);
  EXPECT_NE(PaneState(out, "TnGa", 1).find("value 1000 "), std::string::npos);
  EXPECT_NE(PaneState(out, "TnMG", 3).find("text \"10.00\""), std::string::npos);
  EXPECT_NE(PaneState(out, "TnMG", 4).find("text \"10.00\""), std::string::npos);
  EXPECT_NE(PaneState(out, "TnMG", 5).find("text \"2.34\""), std::string::npos);
  EXPECT_NE(PaneState(out, "TnLF", 0).find("text \"0.43\""), std::string::npos);

  // 200 x 128 / 255 rounded; once the middle is set, 255 x 150 / 200 rounded.
  EXPECT_NE(PaneState(out, "TnHM", 0).find("text \"100\""), std::string::npos) << out;
  EXPECT_NE(PaneState(out, "TnHM", 1).find("text \"191\""), std::string::npos) << out;
  EXPECT_NE(PaneState(out, "TnHW", 0).find("text \"250\""), std::string::npos) << out;
  EXPECT_NE(PaneState(out, "ArHW", 0).find("value 250 "), std::string::npos) << out;
}

// The threshold page in black and white: the level control, the field and the reset keep
// ICAP_THRESHOLD and the preview in step; a scan divides the chart's grey ramp where the
// threshold lies.
TEST_F(ToneSession, TheThresholdPageMovesTheCapabilityThePreviewAndTheScan) {
  ASSERT_TRUE(host.Prepare(TWPT_BW));
  // No automatic crop after the preview (it would find the chart's pictures): the scans take
  // the whole chart, where the ramp lies.
  ASSERT_EQ(host.Set(kCapPreviewCropType, TWTY_UINT16, 1), TWRC_SUCCESS);
  std::string s = ToTonePage(1) + "preview\nshot before\npane 128 HtLo\npane 128 HtHi\n";
  // Half way along the control.
  s += "drag 128 HtSS 10 10 130 10 4\nwait 10\npane 128 HtSS\npane 128 HtST\ncap ICAP_THRESHOLD\nshot after\n";
  s += Enter("HtST", "255") + "expect ICAP_THRESHOLD 255\n";
  s += "alert 1\n" + Enter("HtST", "256") + "pane 128 HtST\nexpect ICAP_THRESHOLD 255\n";
  s += Enter("HtST", "0") + "expect ICAP_THRESHOLD 0\npane 128 HtSS\n";
  s += "alert 1\n" + Enter("HtST", "-1") + "pane 128 HtST\n";
  s += "alert 1\nclick 128 HtST\nkey down delete delete delete\nkey return\nwait 10\npane 128 HtST\n";
  s += "click 128 HtRs\nwait 10\nexpect ICAP_THRESHOLD 72\npane 128 HtST\npane 128 HtSS\n";
  s += Enter("HtST", "100") + "scan\n" + Enter("HtST", "160") + "scan\nclose\n";
  const std::string out = Play(s, root.Path());
  ASSERT_TRUE(ok) << out;
  EXPECT_EQ(Count(out, kRefused), 3) << out;

  // The pointer let go 130 pixels into a control 260 wide, 0 to 255, whose 15-pixel thumb
  // travels 245 pixels: its centre stands 123 of them in.
  const std::string control = PaneState(out, "HtSS", 0);
  const int moved = std::atoi(control.c_str() + std::string("value ").size());
  EXPECT_EQ(moved, (123 * 255 + 122) / 245) << control;
  EXPECT_NE(PaneState(out, "HtST", 0).find("text \"" + std::to_string(moved) + "\""), std::string::npos) << out;
  EXPECT_NE(out.find("ICAP_THRESHOLD = " + std::to_string(moved) + "\n"), std::string::npos) << out;
  EXPECT_NE(PaneState(out, "HtST", 1).find("text \"255\""), std::string::npos) << out;
  EXPECT_NE(PaneState(out, "HtSS", 1).find("value 0 "), std::string::npos) << out;
  EXPECT_NE(PaneState(out, "HtST", 2).find("text \"0\""), std::string::npos) << out;
  EXPECT_NE(PaneState(out, "HtST", 3).find("text \"0\""), std::string::npos) << out;
  EXPECT_NE(PaneState(out, "HtST", 4).find("text \"72\""), std::string::npos) << out;
  EXPECT_NE(PaneState(out, "HtSS", 2).find("value 72 "), std::string::npos) << out;

  // The preview changed with the control.
  KoraPngPixels before, after;
  ASSERT_TRUE(KoraReadPng(root.Path() + "/before-128.png", 1, &before));
  ASSERT_TRUE(KoraReadPng(root.Path() + "/after-128.png", 1, &after));
  long changed = 0;
  for (uint32_t y = 90; y < 580; ++y)
    for (uint32_t x = 95; x < 470; ++x) changed += before.At(x, y) != after.At(x, y);
  EXPECT_GT(changed, 100);

  // Along the chart's grey ramp (6.45 inches down, black at 1.1 inches to white at 7.9) the
  // black part of each line-art scan ends further right the higher the threshold.
  ASSERT_EQ(images.size(), 2u);
  ASSERT_EQ(host.bits, 1u);
  const long row = long(6.45 * 50);
  long ends[2] = {};
  for (int i = 0; i < 2; ++i) {
    auto bit = [&](long x) { return (images[size_t(i)][size_t(row) * host.rowBytes + size_t(x / 8)] & (0x80 >> (x & 7))) != 0; };
    long x = 58;
    while (x + 1 < 395 && bit(x + 1) == bit(58)) ++x;
    ends[i] = x;
  }
  EXPECT_GT(ends[0], 58) << ends[0];
  EXPECT_LT(ends[1], 394) << ends[1];
  // Levels 100 and 160 lie 60 / 255 of the ramp apart: 1.6 inches, 80 pixels, less what the
  // device's gamma bends.
  EXPECT_GT(ends[1], ends[0] + 20) << ends[0] << " " << ends[1];
  // So the control's low end gives the lighter scan, its high end the darker one, and the
  // captions at its ends say so.
  EXPECT_NE(PaneState(out, "HtLo", 0).find("text \"Light\""), std::string::npos) << out;
  EXPECT_NE(PaneState(out, "HtHi", 0).find("text \"Dark\""), std::string::npos) << out;
}

// A scan takes the page's tone: brightness +60 in grey lifts the chart's middle grey steps by
// what the tone curve of that brightness gives at their neutral levels.
TEST_F(ToneSession, TheScanFollowsThePage) {
  ASSERT_TRUE(host.Prepare(TWPT_GRAY));
  // Automatic tone, which the preference runs after the preview, is switched off first.
  std::string s = ToTonePage(2) + "preview\nclick 128 TnAr\nwait 10\nexpect 0x801A 0\nscan\n" + Enter("TnBe", "60") +
                  "scan\nclose\n";
  const std::string out = Play(s);
  ASSERT_TRUE(ok) << out;
  ASSERT_EQ(images.size(), 2u);
  // The tone engine's own curves (a peer of the page), neutral and of brightness 188: the level
  // the neutral scan shows comes from some input, which the brighter curve lifts.
  SToneParam param;
  UImage::GetDefaultParam(&param);
  std::vector<unsigned short> neutralCurve(65536), brightCurve(65536), g(65536), b(65536);
  UImage::MakeToneCurve(param, neutralCurve.data(), g.data(), b.data(), 65536, nullptr);
  param.brightness[0] = 188;
  UImage::MakeToneCurve(param, brightCurve.data(), g.data(), b.data(), 65536, nullptr);
  for (int step : {4, 5, 6}) {
    const double x = 1.1 + 0.667 * step + 0.3, y = 1.5;
    const double neutral = Mean(0, x, y), bright = Mean(1, x, y);
    EXPECT_GT(bright, neutral + 10) << step;
    size_t input = 0;
    for (size_t i = 0; i < 65536; ++i)
      if (std::fabs(neutralCurve[i] / 257.0 - neutral) < std::fabs(neutralCurve[input] / 257.0 - neutral)) input = i;
    EXPECT_NEAR(bright, brightCurve[input] / 257.0, 2) << step << " from " << neutral;
  }
}

// Automatic tone runs on a colour preview by the preference, is switched off and runs again
// from the page's button, as the host sees it in 0x801A (in use) and 0x802B (available).
TEST_F(ToneSession, AutomaticToneMovesItsCapabilities) {
  ASSERT_TRUE(host.Prepare(TWPT_RGB));
  const std::string s = ToTonePage() + "preview\nexpect 0x801A 1\nexpect 0x802B 0\n"
                        "click 128 TnAr\nwait 10\nexpect 0x801A 0\nexpect 0x802B 1\n"
                        "click 128 TnAb\nwait 10\nexpect 0x801A 1\nexpect 0x802B 0\nshot auto\n"
                        "click 128 TnAr\nwait 10\nexpect 0x801A 0\nexpect 0x802B 1\nclose\n";
  const std::string out = Play(s, root.Path());
  EXPECT_TRUE(ok) << out;
}

// Picking on the master channel of a colour preview: a white point sets the red, green and
// blue white points to the area's levels and the master's to 255; a black point on the white
// paper is held to white - 10; another panel ends picking.
TEST_F(ToneSession, PickedPointsTakeTheAreasLevels) {
  ASSERT_TRUE(host.Prepare(TWPT_RGB));
  // The points below lie on the chart as a US letter page (row 7 of the paper sizes) shows it.
  std::string s = "click 128 Mode\ntab 128 0x7D0 1\nmenu 128 aPSz 7\nexpect ICAP_SUPPORTEDSIZES 3\n" + Enter("aCRs", "50") +
                  "tab 128 0x7D0 3\npreview\nshot picked\nclick 128 TnHg\nwait 10\n";
  s += "click 128 TnBW\nwait 2\ndrag 128 ImgV 392 72 406 86 2\nwait 10\npane 128 tCrp\npane 128 TnHW\n";
  for (int c = 2; c <= 4; ++c) s += "menu 128 TnCn " + std::to_string(c) + "\nwait 10\npane 128 TnHW\n";
  s += "menu 128 TnCn 1\nwait 10\nclick 128 TnBB\nwait 2\ndrag 128 ImgV 233 510 245 522 2\nwait 10\n";
  s += "menu 128 TnCn 2\nwait 10\npane 128 TnHB\n";
  s += "click 128 TnBW\nwait 2\nclick 128 TnBC\nwait 10\npane 128 tCrp\nclose\n";
  const std::string out = Play(s, root.Path());
  ASSERT_TRUE(ok) << out;

  // The picked area as the preview shows it, untouched by the points yet.
  KoraPngPixels shown;
  ASSERT_TRUE(KoraReadPng(root.Path() + "/picked-128.png", 3, &shown));
  int level[3] = {};
  for (int k = 0; k < 3; ++k) {
    long sum = 0;
    for (uint32_t y = 158; y < 166; ++y)
      for (uint32_t x = 519; x < 527; ++x) sum += shown.At(x, y, k);
    level[k] = int(sum / 64);
  }
  EXPECT_NE(PaneState(out, "tCrp", 0).find("value 1 "), std::string::npos) << out;
  EXPECT_NE(PaneState(out, "TnHW", 0).find("text \"255\""), std::string::npos) << out;
  for (int k = 0; k < 3; ++k) {
    const std::string state = PaneState(out, "TnHW", 1 + k);
    const size_t at = state.find("text \"");
    ASSERT_NE(at, std::string::npos) << state;
    EXPECT_NEAR(std::atoi(state.c_str() + at + 6), level[k], 2) << "channel " << k + 1 << " " << state;
  }
  // The red channel's white point is its picked level, its black one ten below.
  const std::string black = PaneState(out, "TnHB", 0);
  EXPECT_NE(black.find("text \"" + std::to_string(level[0] - 10) + "\""), std::string::npos) << black;
  EXPECT_NE(PaneState(out, "tCrp", 1).find("value 1 "), std::string::npos) << out;
}

}  // namespace
