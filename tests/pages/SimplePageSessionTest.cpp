// The simple page through the host: the user interface shown in simple mode, the test chart
// previewed at 75 dpi, and what the host receives and keeps from one opening to the next.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KoraSim.h"
#include "PageSession.h"
#include "ScanHost.h"
#include "TestRoot.h"

namespace {

using page_session::PaneState;

class SimplePageSession : public page_session::Session {
 protected:
  void SetUp() override {
    ASSERT_TRUE(KoraSim::UseDefaultGlass());
    ASSERT_TRUE(host.IsOpen());
  }
};

}  // namespace

// The screen purpose's 640 x 480 item with its default crop: the host gets 640 x 480 pixels,
// scanned at the input resolution the crop asks for (160 preview pixels at 75 dpi for 640).
TEST_F(SimplePageSession, TheScanDeliversTheChosenOutputSize) {
  const std::string out = Play(
      "preview\nmenu 128 sPps Screen\nmenu 128 sOsz \"640 x 480 pixels\"\nexpect 0x8084 300\nscan\nclose\n");
  ASSERT_TRUE(ok) << out;
  ASSERT_EQ(images.size(), 1u);
  EXPECT_NEAR(double(images[0].Width()), 640, 1);
  EXPECT_NEAR(double(images[0].Height()), 480, 1);
}

// The source, purpose, output size and its orientation come back at the next opening.
TEST_F(SimplePageSession, TheNextOpeningRestoresTheChoices) {
  const std::string out = Play(
      "preview\nmenu 128 sIms \"Grayscale Photo\"\nmenu 128 sPps Screen\nmenu 128 sOsz \"800 x 600 pixels\"\n"
      "click 128 sAsp\nreopen\nexpect 0x8001 1\nexpect ICAP_XRESOLUTION 150\npane 128 sIms\npane 128 sPps\n"
      "pane 128 sOsz\nscan\nclose\n");
  ASSERT_TRUE(ok) << out;
  // The entries: the fourth source, the grey one's first purpose (screen), and the screen's
  // third size after the free crop and 640 x 480.
  EXPECT_EQ(PaneState(out, "sIms", 0).rfind("value 4 ", 0), 0u) << out;
  EXPECT_EQ(PaneState(out, "sPps", 0).rfind("value 1 ", 0), 0u);
  EXPECT_EQ(PaneState(out, "sOsz", 0).rfind("value 3 ", 0), 0u);
  ASSERT_EQ(images.size(), 1u);
  // Turned: 600 wide, 800 tall.
  EXPECT_NEAR(double(images[0].Width()), 600, 1);
  EXPECT_NEAR(double(images[0].Height()), 800, 1);
}
