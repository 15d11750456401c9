// Through the real session: a host scans the shipped photo glass at 75 dpi through the bundles,
// the data source manager stand-in and the simulated scanner, and the shipped parameter file,
// as the build installed it, finds the three photos on the image the host received.
#include <gtest/gtest.h>

#include <string>

#include "FrameworkResources.h"
#include "KoraSim.h"
#include "ScanHost.h"
#include "SearchFixture.h"

namespace {

using e2e::S;

TEST(PhotoSearchSession, FindsTheThreePhotosOfTheShippedGlassInA75DpiScan) {
  KoraTestRoot root;
  ASSERT_TRUE(KoraSim::SetGlass(std::string(KORA_DATA_DIR "/PhotoGlass.png")));
  const int dpi = 75;
  e2e::Image im;
  {
    e2e::Host host;
    ASSERT_TRUE(host.IsOpen());
    ASSERT_EQ(host.Set(ICAP_PIXELTYPE, TWTY_UINT16, TWPT_RGB), S);
    ASSERT_EQ(host.SetFix32(ICAP_XRESOLUTION, dpi), S);
    ASSERT_EQ(host.SetFix32(ICAP_YRESOLUTION, dpi), S);
    ASSERT_EQ(host.SetFrame(0, 0, host.CurrentFix32(ICAP_PHYSICALWIDTH), host.CurrentFix32(ICAP_PHYSICALHEIGHT)), S);
    TW_UINT16 rc = 0;
    host.Enable(&rc);
    ASSERT_EQ(rc, S);
    ASSERT_TRUE(host.Transfer(im));
  }
  KoraSim::UseDefaultGlass();
  ASSERT_EQ(im.info.BitsPerPixel, 24);

  // The file the build installed in the local driver folder under its name in the resources.
  Str255 name{};
  {
    FrameworkResources resources;
    ASSERT_TRUE(resources.Open());
    GetIndString(name, 16200, 6);
  }
  ASSERT_GT(name[0], 0);
  param = MC_PARAM{};
  FSSpec file = mc::SpecOf(root.Path() + "/Library/Preferences/Kora 60/" +
                           std::string(reinterpret_cast<const char*>(name + 1), name[0]));
  ASSERT_EQ(MC_Initialize(&file), 0);
  ASSERT_EQ(param.BasisResolution, dpi);
  MC_IMAGE_INFO info{};
  info.width = uint16_t(im.Width()), info.height = uint16_t(im.Height());
  info.xResolution = info.yResolution = uint16_t(dpi);
  info.rowBytes = uint16_t(im.rowBytes), info.bitsPerPixel = 24;
  MC_SEARCH_RESULT result{};
  ASSERT_EQ(MC_SearchOnImage(&info, im.pixels.data(), &result), 0);
  ASSERT_EQ(result.count, 4);

  // Down the glass the image starts where the device began reading.
  const double down = (KoraSim::Scans().back().firstLineY - KoraSim::kGlassOrigin) * double(dpi) / KoraSim::kStepsPerInch;
  std::vector<mc::Expected> truth = mc::InRasterOrder(MakePhotoGlass(ShippedPhotoGlass(300)), 300.0 / dpi);
  for (size_t i = 0; i < truth.size(); ++i) {
    SCOPED_TRACE("photo " + std::to_string(i + 1));
    for (auto& c : truth[i].corner) c[1] -= down;
    EXPECT_TRUE(mc::CornersNear(result.info[i + 1], truth[i], 3.0));
  }
}

}  // namespace
