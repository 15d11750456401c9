// The documents found on the scanned glass, end to end through the session and the simulated
// scanner: a host without the user interface takes one transfer per photo of the shipped glass,
// each upright and trimmed, also when the photos are pushed into the corners; the wizard's run
// searches inside its command and waits; an empty glass and a page of text are taken whole or
// cancel the run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "CornerGlass.h"
#include "MultiRun.h"
#include "PhotoChecks.h"
#include "PhotoGlass.h"
#include "ShowMessage.h"
#include "kNewPtr.h"

namespace {

class GlassRun : public MultiRun {
 protected:
  // A host without the user interface: the settings negotiated on the open source, the
  // multiple-document mode on, then enabled.
  void UpWithoutUI(UInt32 dpi, bool colour, SInt32 count) {
    Start();
    ASSERT_EQ(Open(), S);
    Set(ICAP_XRESOLUTION, dpi, TWTY_UINT32);
    Set(ICAP_YRESOLUTION, dpi, TWTY_UINT32);
    HostCap(ICAP_PIXELTYPE, TWON_ONEVALUE, OneValue(TWTY_UINT16, colour ? TWPT_RGB : TWPT_GRAY)).Send(MSG_SET);
    Set(kCapColorSetting, 0);
    Set(kCapMultiScan, 1);
    // As a host negotiates it, so that a count of 1 asks for a single scan.
    HostCap(CAP_XFERCOUNT, TWON_ONEVALUE, OneValue(TWTY_INT16, UInt32(count))).Send(MSG_SET);
    KoraDSMClearMessages();
    KoraAlertClearLog();
    ASSERT_EQ(Enable(false), S);
    mResources = std::make_unique<StCurResAndSetLFResFile>();
    mIop = CIop::GetIop();
    ASSERT_NE(mIop, nullptr);
    mMode = mIop->GetMultiMode();
    mScanner = mIop->GetScanner();
  }
  void Glass(const PhotoGlassSpec& spec) {
    const PhotoGlass g = MakePhotoGlass(spec);
    KoraSim::SetGlassImage(g.width, g.height, g.dpi, g.rgb);
  }
};

TEST_F(GlassRun, AHostWithoutTheInterfaceTakesEachPhotoUprightAndTrimmedInTheirOrder) {
  struct Case {
    UInt32 dpi;
    bool colour;
  };
  for (const Case c : {Case{150, true}, Case{75, false}, Case{300, true}}) {
    SCOPED_TRACE(std::to_string(c.dpi) + (c.colour ? " dpi colour" : " dpi grey"));
    ASSERT_TRUE(KoraSim::SetGlass(std::string(KORA_DATA_DIR "/PhotoGlass.png")));
    ASSERT_NO_FATAL_FAILURE(UpWithoutUI(c.dpi, c.colour, -1));
    const std::string glassFile = GlassFile(), documentFile = DocumentFile();
    ASSERT_NE(glassFile.back(), '/');
    const std::vector<Taken> taken = TakeAll();
    ASSERT_EQ(taken.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
      SCOPED_TRACE("photo " + std::to_string(i + 1));
      const Taken& t = taken[i];
      const PhotoTruth& truth = Truth()[i];
      EXPECT_EQ(t.rc, TWRC_XFERDONE);
      EXPECT_EQ(t.pending, int(2 - i));
      EXPECT_EQ(t.info.BitsPerPixel, c.colour ? 24 : 8);
      const double w = truth.width * c.dpi / 75.0, h = truth.height * c.dpi / 75.0;
      // The straightening trims a turned photo to within 3.5% of its size (the crop runs' own
      // bound); at 150 dpi that is within 3 pixels.
      const double slack = c.dpi == 150 ? 3.0 : 0.035;
      EXPECT_NEAR(t.info.ImageWidth, w, c.dpi == 150 ? slack : slack * w);
      EXPECT_NEAR(t.info.ImageLength, h, c.dpi == 150 ? slack : slack * h);
      if (c.colour) {
        const double at = kMarkerInch * c.dpi;
        double mx = 0, my = 0;
        ASSERT_TRUE(FindMarker(t, at, at, mx, my, c.dpi)) << "the marker top-left";
        EXPECT_NEAR(mx, at, 3.0 * c.dpi / 150);
        EXPECT_NEAR(my, at, 3.0 * c.dpi / 150);
      }
    }
    EXPECT_FALSE(FileExists(glassFile));
    EXPECT_FALSE(FileExists(documentFile));
    EXPECT_EQ(Cap(kCapMultiScan), 0u);
    EXPECT_EQ(CCapMgr::GetCapValue(ICAP_XRESOLUTION, TWTY_UINT32), c.dpi) << "the host's settings back";
    TearDown();
    SetUp();
  }
}

// Four 3 x 4 inch photos pushed into the four corners of the bed, each turned 5 or 10 degrees
// one way or the other: the host takes each at its own size, upright with its marker top-left,
// where a photo touching two edges used to come as its upright bounding box (545 x 666 pixels).
TEST_F(GlassRun, PhotosPushedIntoTheCornersComeUprightAtTheirOwnSize) {
  const double angles[2][4] = {{-10, 10, 5, -5}, {5, -5, -10, 10}};  // top-left, top-right, bottom-left, -right
  for (const auto& set : angles) {
    PhotoGlassSpec spec;
    spec.dpi = 150;
    spec.width = 216.1 / 25.4, spec.height = 297 / 25.4;  // the bed
    for (int i = 0; i < 4; ++i) spec.photos.push_back(InCorner(spec, EGlassCorner(i), 3, 4, set[i], UInt32(20 + i)));
    Glass(spec);
    ASSERT_NO_FATAL_FAILURE(UpWithoutUI(150, true, -1));
    const std::vector<Taken> taken = TakeAll();
    ASSERT_EQ(taken.size(), 4u);
    for (size_t i = 0; i < taken.size(); ++i) {
      SCOPED_TRACE("photo " + std::to_string(i + 1));
      const Taken& t = taken[i];
      EXPECT_EQ(t.rc, TWRC_XFERDONE);
      // 450 x 600 pixels within 2%.
      EXPECT_NEAR(t.info.ImageWidth, 3 * 150, 9);
      EXPECT_NEAR(t.info.ImageLength, 4 * 150, 12);
      const double at = kMarkerInch * 150;
      double mx = 0, my = 0;
      ASSERT_TRUE(FindMarker(t, at, at, mx, my)) << "the marker top-left";
      // Against the glass's edge the trimming finds no lid beyond the photo: within 5 pixels.
      EXPECT_NEAR(mx, at, 5.0);
      EXPECT_NEAR(my, at, 5.0);
    }
    TearDown();
    SetUp();
  }
}

// The wizard's command scans the glass and searches it before it returns, then waits for the
// host; the idle pass announces, and the host takes the three photos.
TEST_F(GlassRun, TheWizardsRunSearchesInsideItsCommandAndWaits) {
  ASSERT_NO_FATAL_FAILURE(Up());
  mMode->ObeyCommand(FOUR_CHAR("MlSn"), nullptr);
  ASSERT_EQ(mScanner->GetScanError(), 0);
  EXPECT_TRUE(mMode->DoneMultiMode(kMultiReserved));
  EXPECT_EQ(mMode->GetMaxBlockNum(), 3u);
  EXPECT_EQ(Announcements(), 0);
  mIop->Idle(nullptr);
  EXPECT_EQ(Announcements(), 1);
  const std::vector<Taken> taken = TakeAll();
  ASSERT_EQ(taken.size(), 3u);
  EXPECT_EQ(taken.back().pending, 0);
}

TEST_F(GlassRun, AnEmptyGlassIsTheOneDocumentWithoutTheInterfaceAndCancelsTheWizard) {
  PhotoGlassSpec empty;
  empty.dpi = 75;
  Glass(empty);
  ASSERT_NO_FATAL_FAILURE(UpWithoutUI(150, true, -1));
  const std::vector<Taken> taken = TakeAll();
  ASSERT_EQ(taken.size(), 1u);
  EXPECT_EQ(taken[0].pending, 0);
  // The whole glass at the output resolution.
  EXPECT_NEAR(taken[0].info.ImageWidth, 8.5 * 150, 4);
  EXPECT_GT(taken[0].info.ImageLength, 11 * 150);
  EXPECT_EQ(KoraAlertCount(), 0);
  TearDown();
  SetUp();

  ASSERT_NO_FATAL_FAILURE(Up());
  Glass(empty);
  KoraAlertClearLog();
  mMode->ObeyCommand(FOUR_CHAR("MlSn"), nullptr);
  EXPECT_EQ(KoraAlertCount(), 1) << "nothing found, once";
  EXPECT_EQ(mScanner->GetScanError(), -128);
  EXPECT_FALSE(mMode->DoneMultiMode(kMultiReserved));
  EXPECT_FALSE(FileExists(GlassFile()));
}

// A page of text on a host that wants a single transfer: the engine calls it text, so the
// whole glass is copied at the scan resolution.
TEST_F(GlassRun, ASinglePageOfTextIsTakenWhole) {
  Glass(TextPageGlass(150));
  ASSERT_NO_FATAL_FAILURE(UpWithoutUI(150, false, 1));
  const std::vector<Taken> taken = TakeAll();
  ASSERT_EQ(taken.size(), 1u);
  EXPECT_NEAR(taken[0].info.ImageWidth, 8.5 * 150, 4);
  EXPECT_GT(taken[0].info.ImageLength, 11 * 150);
  EXPECT_EQ(KoraAlertCount(), 0);
}

// The box around every photo of a glass, in inches: left, top, right, bottom.
struct Inches {
  double l, t, r, b;
};

Inches BoxOf(const PhotoGlass& g) {
  Inches b{1e9, 1e9, -1e9, -1e9};
  for (const PhotoTruth& p : g.photos)
    for (const auto& c : p.corner)
      b = {std::min(b.l, c[0] / g.dpi), std::min(b.t, c[1] / g.dpi), std::max(b.r, c[0] / g.dpi),
           std::max(b.b, c[1] / g.dpi)};
  return b;
}

PhotoGlassSpec TwoPhotos(UInt32 dpi) {
  PhotoGlassSpec s;
  s.dpi = dpi;
  GlassPhoto a, b;
  a.width = 3, a.height = 2.5, a.centreX = 2.2, a.centreY = 2.5, a.seed = 7;
  b.width = 3, b.height = 3.5, b.centreX = 5.9, b.centreY = 6.5, b.seed = 9;
  s.photos = {a, b};
  return s;
}

// A dark photo along the left edge over the card-or-photo test strip (x 0.2 inch, y 1 to 10).
PhotoGlassSpec TallDarkPhoto(UInt32 dpi) {
  PhotoGlassSpec s;
  s.dpi = dpi;
  GlassPhoto p;
  p.width = 3, p.height = 9.6, p.centreX = 0.1 + 1.5, p.centreY = 0.6 + 4.8, p.seed = 3, p.shade = 0.06;
  s.photos = {p};
  return s;
}

// A host without the user interface that wants one image of a page with pictures gets the
// pictures' area from the layout analysis: within one 75-dpi pixel of the box, copied as it
// lies. Two photos send the run to the photo search for the area that holds both.
TEST_F(GlassRun, OneImageOfAPageWithPicturesIsTheirArea) {
  struct Case {
    const char* name;
    PhotoGlassSpec (*spec)(UInt32 dpi);
    bool typeFirst;  // the engine must call the page neither text nor unrecognised
    double slack;    // 150-dpi pixels
    bool dark;       // the card-or-photo test is positive: threshold byte 7, not byte 3
    bool marker;     // the first photo's marker is where the photo's top-left puts it
  };
  const Case cases[] = {
      {"one photo and text", PhotoAndTextGlass, true, 2, false, true},
      {"two photos", TwoPhotos, false, 4, false, true},
      {"a tall dark photo over the test strip", TallDarkPhoto, false, 2, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string spyFile;
    if (c.typeFirst || c.dark) {
      ASSERT_NO_FATAL_FAILURE(Up());
      if (c.typeFirst) {
        // The page as generated, through the scanner's gamma, stands for its 75-dpi scan.
        PhotoGlass work = MakePhotoGlass(c.spec(75));
        work.rgb = ThroughGamma(work.rgb, 1.8);
        const UInt16 type = CMultiModeTestAccess::DocumentType(*mMode, work.width, work.height, work.rgb.data());
        ASSERT_NE(type, 0) << "no image for the question";
        ASSERT_NE(type, 0x1000) << "the engine calls the page text";
        ASSERT_NE(type, 0xF000) << "the engine does not recognise the page";
      }
      // The user's threshold file puts byte 3 at 255, which binarises the whole glass black:
      // only a run that takes byte 7 finds the dark photo.
      if (c.dark) WriteFile(spyFile = DriverFolder(false) + "/" + ItemText(16200, 4), "64\r255\r");
      TearDown();
      SetUp();
    }
    const PhotoGlass g = MakePhotoGlass(c.spec(150));
    const Inches box = BoxOf(g);
    KoraSim::SetGlassImage(g.width, g.height, g.dpi, g.rgb);
    ASSERT_NO_FATAL_FAILURE(UpWithoutUI(150, true, 1));
    const std::vector<Taken> taken = TakeAll();
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0].pending, 0);
    EXPECT_NEAR(taken[0].info.ImageWidth, (box.r - box.l) * 150, c.slack);
    EXPECT_NEAR(taken[0].info.ImageLength, (box.b - box.t) * 150, c.slack);
    if (c.marker) {
      const PhotoTruth& first = g.photos[0];
      const double ex = first.corner[0][0] - box.l * 150 + kMarkerInch * 150;
      const double ey = first.corner[0][1] - box.t * 150 + kMarkerInch * 150;
      double mx = 0, my = 0;
      ASSERT_TRUE(FindMarker(taken[0], ex, ey, mx, my)) << "copied, not turned";
      EXPECT_NEAR(mx, ex, c.slack);
      EXPECT_NEAR(my, ey, c.slack);
    }
    EXPECT_EQ(KoraAlertCount(), 0);
    if (!spyFile.empty()) ::unlink(spyFile.c_str());
    TearDown();
    SetUp();
  }
}

// A white page of text beside two photos: the search sees the page as lid and its letters as
// specks, so a host taking the documents one by one gets the two photos, and one that wants a
// single image the area of both photos; the page is never handed over (the README says so).
TEST_F(GlassRun, AWhitePageAmongPhotosIsNotHandedOver) {
  PhotoGlassSpec spec;
  spec.dpi = 150;
  GlassText page;
  page.left = 0.4, page.top = 0.5, page.width = 4.5, page.height = 6.5;
  spec.texts = {page};
  GlassPhoto a, b;
  a.width = 3, a.height = 2.5, a.centreX = 6.6, a.centreY = 2.0, a.seed = 7;
  b.width = 3, b.height = 3.5, b.centreX = 6.2, b.centreY = 7.5, b.angle = 6, b.seed = 9;
  spec.photos = {a, b};
  const PhotoGlass g = MakePhotoGlass(spec);
  const Inches box = BoxOf(g);
  for (SInt32 count : {-1, 1}) {
    SCOPED_TRACE("transfer count " + std::to_string(count));
    Glass(spec);
    ASSERT_NO_FATAL_FAILURE(UpWithoutUI(150, true, count));
    const std::vector<Taken> taken = TakeAll();
    if (count == 1) {
      ASSERT_EQ(taken.size(), 1u);
      EXPECT_NEAR(taken[0].info.ImageWidth, (box.r - box.l) * 150, 4);
      EXPECT_NEAR(taken[0].info.ImageLength, (box.b - box.t) * 150, 4);
    } else {
      ASSERT_EQ(taken.size(), 2u);
      for (size_t i = 0; i < 2; ++i) {
        const GlassPhoto& photo = spec.photos[i];
        EXPECT_NEAR(taken[i].info.ImageWidth, photo.width * 150, photo.width * 3);
        EXPECT_NEAR(taken[i].info.ImageLength, photo.height * 150, photo.height * 3);
      }
    }
    TearDown();
    SetUp();
  }
}

// A glass scanned at 75 dpi is its own work copy: nothing is allocated, so no resampler is
// opened, and the pixels stay where they are. At 150 dpi the same call needs memory.
TEST_F(GlassRun, At75DpiTheScanIsTheWorkCopyWithoutAResampler) {
  ASSERT_NO_FATAL_FAILURE(Up());
  unsigned char* pixels = reinterpret_cast<unsigned char*>(kNewPtr(40 * 30 * 3));
  CMultiModeTestAccess::SetPixels(*mMode, pixels);
  CMultiModeTestAccess::SetScanSize(*mMode, 40, 30);
  CMultiModeTestAccess::SetScanResolution(*mMode, 75, 75);
  UInt32 dpi = 0, w = 0, h = 0;
  KoraMemSetFailAfter(0);
  EXPECT_EQ(CMultiModeTestAccess::Scale75(*mMode, &dpi, &w, &h), 0);
  KoraMemSetFailAfter(-1);
  EXPECT_EQ(CMultiModeTestAccess::Pixels(*mMode), pixels);
  EXPECT_EQ(dpi, 75u);
  EXPECT_EQ(w, 40u);
  EXPECT_EQ(h, 30u);

  CMultiModeTestAccess::SetScanResolution(*mMode, 150, 150);
  KoraMemSetFailAfter(0);
  EXPECT_EQ(CMultiModeTestAccess::Scale75(*mMode, &dpi, &w, &h), -108);
  KoraMemSetFailAfter(-1);
  EXPECT_EQ(CMultiModeTestAccess::Pixels(*mMode), nullptr) << "the glass freed for the work copy";
}

}  // namespace
