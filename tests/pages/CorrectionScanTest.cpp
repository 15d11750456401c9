// The correction page's filters in the scans the host takes: the test chart scanned with the
// unsharp mask and without it, through the host with the user interface shown.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "KoraSim.h"
#include "PageSession.h"
#include "ScanHost.h"
#include "TWAIN/DSM.h"
#include "TestRoot.h"
#include "UISession.h"

namespace {

TEST(CorrectionScan, TheUnsharpMaskChangesTheChartsEdgesAndLeavesItsFlatAreas) {
  ASSERT_TRUE(KoraSim::UseDefaultGlass());
  KoraTestRoot root;
  e2e::Host host;
  ASSERT_TRUE(host.IsOpen());
  ASSERT_EQ(host.Set(ICAP_PIXELTYPE, TWTY_UINT16, TWPT_GRAY), TWRC_SUCCESS);
  ASSERT_EQ(host.SetFix32(ICAP_XRESOLUTION, 50), TWRC_SUCCESS);
  ASSERT_EQ(host.SetFix32(ICAP_YRESOLUTION, 50), TWRC_SUCCESS);
  std::vector<e2e::Image> images;
  // Unsharp mask is on by default: the first scan has it, the second not.
  const std::string script = root.Path() + "/session.txt";
  // Entering advanced mode brings back the resolution kept for it; the advanced page's own
  // field sets 50 dpi again.
  std::ofstream(script) << "click 128 Mode\nexpect ICAP_XRESOLUTION 300\n" << page_session::Enter("aCRs", "50")
                        << "expect ICAP_XRESOLUTION 50\ntab 128 0x7D0 2\nexpect 0x8418 1\nscan\nclick 128 aFUn\nexpect 0x8418 0\n"
                           "scan\nclose\n";
  const bool ok = RunUISession(host.App(), host.Source(), script, [&](int) {
    e2e::Image image;
    const TW_UINT16 rc = host.ReadImage(image);
    images.push_back(std::move(image));
    return rc;
  });
  ASSERT_TRUE(ok);
  ASSERT_EQ(images.size(), 2u);
  const e2e::Image& sharp = images[0];
  const e2e::Image& plain = images[1];
  ASSERT_EQ(sharp.Width(), plain.Width());
  ASSERT_EQ(sharp.Height(), plain.Height());
  // Pixels next to a step of the plain scan are edges; pixels whose neighbourhood is level
  // are flat.
  size_t edges = 0, edgesChanged = 0, flats = 0, flatsChanged = 0;
  for (uint32_t y = 2; y + 2 < plain.Height(); ++y) {
    for (uint32_t x = 2; x + 2 < plain.Width(); ++x) {
      double lo = 1, hi = 0;
      for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
          const double v = plain.Value(x + dx, y + dy);
          lo = std::min(lo, v);
          hi = std::max(hi, v);
        }
      const bool changed = std::abs(sharp.Value(x, y) - plain.Value(x, y)) > 2 / 255.0;
      if (hi - lo > 0.3) {
        ++edges;
        edgesChanged += changed;
      } else if (hi - lo < 0.01) {
        ++flats;
        flatsChanged += changed;
      }
    }
  }
  ASSERT_GT(edges, 100u);
  ASSERT_GT(flats, 100u);
  EXPECT_GT(edgesChanged * 4, edges) << "at least a quarter of the edge pixels sharpened";
  EXPECT_LT(flatsChanged * 20, flats) << "flat areas hardly touched";
}

}  // namespace
