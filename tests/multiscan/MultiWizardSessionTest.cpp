// The multiple-photo wizard through the host, as a user meets it: opened from the simple page,
// started, cancelled, on an empty glass and by its keys, with the shipped photo glass on the
// simulated scanner.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "KoraSim.h"
#include "PageSession.h"
#include "PhotoGlass.h"
#include "ScanHost.h"
#include "TestRoot.h"

namespace {

using page_session::Count;

constexpr double kMarkerInch = 73.5 / 300;  // the marker's centre from each photo's top-left corner

class WizardSession : public page_session::Session {
 protected:
  void SetUp() override {
    ASSERT_TRUE(KoraSim::SetGlass(std::string(KORA_DATA_DIR "/PhotoGlass.png")));
    ASSERT_TRUE(host.IsOpen());
  }
  void TearDown() override { KoraSim::UseDefaultGlass(); }
  static bool Exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
  }
  // The centroid of the dark marker within 0.1 inch of where it should be; false without one.
  static bool Marker(const e2e::Image& im, double at, double dpi, double& x, double& y) {
    const int reach = int(0.1 * dpi), lo = std::max(0, int(at) - reach), hi = int(at) + reach;
    if (im.info.BitsPerPixel != 24 || hi >= int(im.Width()) || hi >= int(im.Height())) return false;
    double dark = 1, light = 0;
    for (int py = lo; py <= hi; ++py)
      for (int px = lo; px <= hi; ++px) dark = std::min(dark, im.Value(px, py)), light = std::max(light, im.Value(px, py));
    double sx = 0, sy = 0, n = 0;
    for (int py = lo; py <= hi; ++py)
      for (int px = lo; px <= hi; ++px)
        if (im.Value(px, py) < (dark + light) / 2) sx += px + 0.5, sy += py + 0.5, ++n;
    if (light - dark < 0.15 || n == 0) return false;
    x = sx / n, y = sy / n;
    return true;
  }
};

TEST_F(WizardSession, ThePhotosOnTheGlassComeOneByOneStraightAndTrimmed) {
  const std::string shots = root.Path() + "/shots";
  const std::string out = Play(
      "menu 128 sIms \"Grayscale Photo\"\nclick 128 MuPh\nshot wizard\npane 201 Mudb\nmenu 201 Mudb 1\nclick 201 mRs2\n"
      "click 201 MuSt\nreceive\nshot after\nexpect 0x8021 150\nexpect 0x8001 3\npane 128 sIms\nclose\n",
      shots);
  ASSERT_TRUE(ok) << out;
  EXPECT_TRUE(Exists(shots + "/wizard-201.png"));
  EXPECT_FALSE(Exists(shots + "/wizard-128.png")) << "the main window hides behind the wizard";
  EXPECT_TRUE(Exists(shots + "/007-busy-203.png")) << "the progress of the glass scan";
  EXPECT_NE(out.find("receive: image 3 TWRC_XFERDONE, 0 pending"), std::string::npos) << out;
  EXPECT_TRUE(Exists(shots + "/after-128.png")) << "the main window is back";
  EXPECT_FALSE(Exists(shots + "/after-201.png")) << "the wizard is closed";
  EXPECT_NE(out.find("pane 201 Mudb value 2 "), std::string::npos) << "it opens on grey photos\n" << out;
  // Item 1 of the simple page's sources is "Color Photo".
  EXPECT_NE(out.find("pane 128 sIms value 1 "), std::string::npos) << out;
  ASSERT_EQ(images.size(), 3u);
  // The photos as the glass's generator laid them, upright, in pixels at 150 dpi.
  const std::vector<PhotoTruth> truth = MakePhotoGlass(ShippedPhotoGlass(150)).photos;
  ASSERT_EQ(truth.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE("photo " + std::to_string(i + 1));
    const e2e::Image& im = images[i];
    EXPECT_EQ(im.info.BitsPerPixel, 24);
    EXPECT_NEAR(e2e::Value(im.info.XResolution), 150, 0.01);
    EXPECT_NEAR(im.Width(), truth[i].width, 0.03 * truth[i].width);
    EXPECT_NEAR(im.Height(), truth[i].height, 0.03 * truth[i].height);
    double x = 0, y = 0;
    ASSERT_TRUE(Marker(im, kMarkerInch * 150, 150, x, y));
    EXPECT_NEAR(x, kMarkerInch * 150, 3.0) << "straight and trimmed: the marker in the corner";
    EXPECT_NEAR(y, kMarkerInch * 150, 3.0);
  }
}

// A cancel during the glass scan and a glass with nothing on it bring the wizard back with the
// multiple-document mode off; Escape then leaves it for the main window.
TEST_F(WizardSession, ACancelAndAnEmptyGlassOfferTheWizardAgain) {
  std::string out = Play("click 128 MuPh\narm-cancel\nclick 201 MuSt\npane 201 MuSt\nexpect 0x8414 0\nkey escape\nclose\n");
  ASSERT_TRUE(ok) << out;
  EXPECT_NE(out.find("pane 201 MuSt value 0 text \"Start\" enabled 1 visible 1"), std::string::npos) << out;
  EXPECT_EQ(images.size(), 0u);
  EXPECT_EQ(Count(out, "alert "), 0) << out;

  PhotoGlassSpec empty;
  empty.dpi = 75;
  const PhotoGlass g = MakePhotoGlass(empty);
  KoraSim::SetGlassImage(g.width, g.height, g.dpi, g.rgb);
  out = Play("click 128 MuPh\nclick 201 MuSt\npane 201 MuSt\nexpect 0x8414 0\nkey escape\nclose\n");
  ASSERT_TRUE(ok) << out;
  EXPECT_EQ(Count(out, "alert "), 1) << "nothing found, once\n" << out;
  EXPECT_NE(out.find("pane 201 MuSt value 0 text \"Start\" enabled 1 visible 1"), std::string::npos) << out;
  EXPECT_EQ(images.size(), 0u);
}

// Escape and Command-W (the close-key attachment's) leave as Leave does: the main window is back.
TEST_F(WizardSession, EscapeAndCommandWLeaveAndReturnStarts) {
  std::string out;
  for (const char* key : {"escape", "cmd-w"}) {
    out = Play(std::string("click 128 MuPh\nkey ") + key + "\npane 128 SScn\nclose\n");
    ASSERT_TRUE(ok) << key << "\n" << out;
    EXPECT_NE(out.find("pane 128 SScn value 0 text \"Scan\" enabled 1 visible 1"), std::string::npos) << key << "\n" << out;
  }
  EXPECT_EQ(images.size(), 0u) << "nothing scanned";

  out = Play("click 128 MuPh\nkey return\nreceive\nclose\n");
  ASSERT_TRUE(ok) << out;
  EXPECT_EQ(images.size(), 3u) << out;
}

}  // namespace
