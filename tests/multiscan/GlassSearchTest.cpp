// The documents found on the scanned glass, end to end through the session and the simulated
// scanner: a host without the user interface takes one transfer per photo of the shipped glass,
// each upright and trimmed; the wizard's run searches inside its command and waits; an empty
// glass and a page of text are taken whole or cancel the run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MultiRun.h"
#include "PhotoChecks.h"
#include "PhotoGlass.h"
#include "ShowMessage.h"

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
    Set(CAP_XFERCOUNT, UInt32(count));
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

}  // namespace
