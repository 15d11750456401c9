// The multiple-document run in an in-process session with the user interface shown, on the
// real scanner object and the simulated scanner with the shipped photo glass: the main window's
// crops scanned once and handed over one transfer each, the pending counts counting down; its
// cancels and ends; the capabilities of each scan; and the hooks staying passive while the
// mode is off.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "CMultipleAttachment.h"
#include "CMultipleScanAttachment.h"
#include "FSSpecItem.h"
#include "Movies.h"
#include "MultiRun.h"
#include "PhotoChecks.h"
#include "PhotoGlass.h"

namespace {

constexpr double kOutDPI = 150;

class CropRun : public MultiRun {
 protected:
  void SetUp() override {
    MultiRun::SetUp();
    ASSERT_NO_FATAL_FAILURE(Up());
  }
};

// The main window's three crops as boxes (copied) and as the photos' corners (straightened):
// one scan of their union, three transfers that match the crops, the counts 2, 1, 0, the sound
// after the last only, the multiple-document progress window before each, and nothing left
// behind: files gone, the settings the user had.
TEST_F(CropRun, EachCropIsItsOwnTransferAndThePendingCountsCountDown) {
  unsigned char item[kFSSpecItemSize] = {};
  KoraWriteSilentSound(mRoot.Path("done.wav"), 0.1);
  FSSpec sound;
  KoraSpecOfPath(mRoot.Path("done.wav").c_str(), &sound);
  PutFSSpecItem(sound, item);
  Set(kCapSoundFile, reinterpret_cast<unsigned long>(item));
  Set(kCapSoundAtEnd, 1);
  const double userLeft = 1.5;
  Set(kCapFrameLeft, reinterpret_cast<unsigned long>(&userLeft));

  for (UInt8 skip : {UInt8(1), UInt8(0)}) {
    SCOPED_TRACE(skip ? "boxes, copied" : "photos, straightened");
    std::vector<SPoly> crops;
    for (const PhotoTruth& t : Truth()) crops.push_back(skip ? BoundingBox(t) : Corners(t));
    KoraSim::ClearLog();
    KoraDSMClearMessages();
    CropScan(crops, skip);
    ASSERT_EQ(mScanner->GetScanError(), 0);
    EXPECT_EQ(ImageScans(), 1u) << "one scan of the crops' union";
    EXPECT_TRUE(FileExists(GlassFile()));
    EXPECT_EQ(Announcements(), 0);
    mIop->Idle(nullptr);
    EXPECT_EQ(Announcements(), 1) << "the idle pass announces the transfer";
    // Row 0 of the scan lies where the device began reading.
    const KoraSim::ScanRecord glass = KoraSim::Scans().back();
    const double top = (glass.firstLineY - KoraSim::kGlassOrigin) * kOutDPI / KoraSim::kStepsPerInch;

    std::vector<Taken> taken;
    std::vector<long> sounds;
    for (size_t i = 0; i < crops.size(); ++i) {
      const long before = KoraMoviesStarted();
      taken.emplace_back();
      ASSERT_TRUE(Take(taken.back())) << "transfer " << i + 1;
      sounds.push_back(KoraMoviesStarted() - before);
    }
    EXPECT_EQ(Announcements(), 1) << "a host that takes the rest by the pending count is told once";
    ASSERT_EQ(taken.size(), 3u);
    // The union grown by 6 pixels at 75 dpi is what was asked for; the device's start may lie a
    // fraction of a row off it.
    double unionTop = 1e9;
    for (const SPoly& c : crops) unionTop = std::min(unionTop, c.bounds.top);
    const double startError = top - (unionTop - 6) * 2;
    for (size_t i = 0; i < 3; ++i) {
      SCOPED_TRACE("document " + std::to_string(i + 1));
      const Taken& t = taken[i];
      EXPECT_EQ(t.pending, int(2 - i));
      EXPECT_EQ(sounds[i], i == 2 ? 1 : 0) << "the end-of-scan sound after the last only";
      EXPECT_EQ(t.info.BitsPerPixel, 24);
      EXPECT_NEAR(Value(t.info.XResolution), kOutDPI, 0.01);
      EXPECT_EQ(t.progress, "Crop " + std::to_string(i + 1) + " of 3");
      const PhotoTruth& truth = Truth()[i];
      double mx = 0, my = 0;
      if (skip) {
        const TRect<double>& b = crops[i].bounds;
        EXPECT_EQ(t.info.ImageWidth, long(b.Width() * 2)) << "the box at 150 dpi";
        EXPECT_EQ(t.info.ImageLength, long(b.Height() * 2));
        double gx, gy;
        MarkerOnGlass(truth, gx, gy);
        const double ex = (gx - b.left) * 2, ey = (gy - b.top) * 2 - startError;
        ASSERT_TRUE(FindMarker(t, ex, ey, mx, my));
        EXPECT_NEAR(mx, ex, 1.0) << "the box's content in place";
        EXPECT_NEAR(my, ey, 1.0);
      } else {
        // Upright and trimmed: the photo's own size, the marker in its top-left corner.
        const double w = truth.width * 2.0, h = truth.height * 2.0;
        EXPECT_NEAR(t.info.ImageWidth, w, 0.03 * w);
        EXPECT_NEAR(t.info.ImageLength, h, 0.03 * h);
        const double at = kMarkerInch * kOutDPI;
        ASSERT_TRUE(FindMarker(t, at, at, mx, my));
        EXPECT_NEAR(mx, at, 3.0);
        EXPECT_NEAR(my, at, 3.0);
      }
    }
    EXPECT_FALSE(FileExists(GlassFile()));
    EXPECT_FALSE(FileExists(DocumentFile()));
    EXPECT_EQ(Cap(kCapMultiScan), 0u);
    EXPECT_EQ(CCapMgr::GetCapValue(ICAP_XRESOLUTION, TWTY_UINT32), 150u);
    EXPECT_EQ(CapDouble(kCapFrameLeft), userLeft) << "the user's frame again";
    EXPECT_EQ(LWindow::FindWindowByID(kMultiProgressWindowID), nullptr);
  }
}

// A session of its own for one host, inside a test that goes over several: the three photos'
// boxes scanned and announced.
class HostRun : public MultiRun {
 public:
  void TestBody() override {}

  void Told(const TW_IDENTITY& host, long told) {
    ASSERT_NO_FATAL_FAILURE(Begin(host));
    // Three documents; after them an Adobe host keeps a session going by its own rule.
    for (int i = 0; i < 3; ++i) {
      Taken t;
      ASSERT_TRUE(Take(t));
      if (i < 2) {
        EXPECT_EQ(t.pending, 2 - i);
      }
    }
    EXPECT_EQ(Announcements(), told);
    TearDown();
  }

  void CancelAtTheEndOfTheFirst(const TW_IDENTITY& host, bool closes) {
    ASSERT_NO_FATAL_FAILURE(Begin(host));
    // The transfer is over; the host's next cancel check says yes.
    Watch(10003, [&](void*) { tpm::sCheckCancelProc = [](unsigned char* flag) { *flag = 1; }; });
    Taken first;
    Take(first);
    tpm::sCheckCancelProc = nullptr;
    EXPECT_EQ(CIop::GetExitDriverFlag() != 0, closes);
    // A close asked for in the middle of a multiple send leaves the transfer cancelled.
    if (!closes) {
      EXPECT_EQ(first.pending, 0) << "the run ended";
    }
    EXPECT_EQ(Cap(kCapMultiScan), 0u);
    EXPECT_FALSE(FileExists(GlassFile()));
    TearDown();
  }

 private:
  void Begin(const TW_IDENTITY& host) {
    MultiRun::SetUp();
    ASSERT_NO_FATAL_FAILURE(Up(&host));
    std::vector<SPoly> crops;
    for (const PhotoTruth& t : Truth()) crops.push_back(BoundingBox(t));
    CropScan(crops, 1);
    mIop->Idle(nullptr);
  }
};

// Hosts for which announcing again is not wanted are told once and take the rest by the
// pending count; the others (rows G, B and C of the known hosts) are told once per document.
TEST(CropRunHosts, AHostThatWantsEachTransferAnnouncedIsToldOncePerDocument) {
  struct Case {
    const char* what;
    TW_IDENTITY host;
    long told;
  };
  const Case cases[] = {
      {"a host of its own", Identity("Kora", "Tools", "session test"), 1},
      {"row G", Identity("Adobe", "Photo", "Editor"), 3},
      {"row B", Identity("Apple Computer, Inc.", "Direct-Connect", "Image Capture"), 3},
      {"row C", Identity("Apple", "Image Capture", "Image Capture TWAIN"), 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HostRun run;
    run.Told(c.host, c.told);
  }
}

// The hooks of both attachments change nothing while the mode is off, and both stand first.
TEST_F(CropRun, WithTheModeOffBothAttachmentsStandFirstAndPassEveryHook) {
  ASSERT_EQ(Cap(kCapMultiScan), 0u);
  ASSERT_FALSE(mIop->GetAttachments().empty());
  LAttachment* controller = mIop->GetAttachments().front();
  EXPECT_NE(dynamic_cast<CMultipleAttachment*>(controller), nullptr);
  auto* thread = dynamic_cast<CScanThread*>(mScanner->GetScanThread());
  ASSERT_NE(thread, nullptr);
  ASSERT_FALSE(thread->GetAttachments().empty());
  LAttachment* scan = thread->GetAttachments().front();
  EXPECT_NE(dynamic_cast<CMultipleScanAttachment*>(scan), nullptr);

  struct Hook {
    LAttachment* to;
    MessageT message;
  };
  const Hook hooks[] = {{controller, 10000}, {controller, 10001}, {controller, 10003}, {controller, 10004},
                        {controller, 10005}, {controller, 10006}, {controller, 10007}, {controller, 10008},
                        {controller, 10009}, {controller, 10010}, {controller, 10013}, {controller, 10014},
                        {controller, 10016}, {scan, 10001},       {scan, 10002},       {scan, 10004},
                        {scan, 10005},       {scan, 10006}};
  for (const Hook& h : hooks) {
    SCOPED_TRACE("message " + std::to_string(h.message));
    unsigned char record[64];
    for (size_t i = 0; i < sizeof record; ++i) record[i] = uint8_t(i * 7 + 3);
    unsigned char before[64];
    std::memcpy(before, record, sizeof record);
    EXPECT_TRUE(h.to->Execute(h.message, record));
    EXPECT_EQ(std::memcmp(before, record, sizeof record), 0);
  }
  EXPECT_EQ(CMultiModeTestAccess::ModeWord(*mMode), 0u);

  // The host enables the source again: the object made then is the only one answering.
  mResources.reset();
  ASSERT_EQ(Disable(), S);
  ASSERT_EQ(Enable(true), S);
  mResources = std::make_unique<StCurResAndSetLFResFile>();
  int controllers = 0, scans = 0;
  for (LAttachment* a : mIop->GetAttachments()) controllers += dynamic_cast<CMultipleAttachment*>(a) != nullptr;
  for (LAttachment* a : thread->GetAttachments()) scans += dynamic_cast<CMultipleScanAttachment*>(a) != nullptr;
  EXPECT_EQ(controllers, 1);
  EXPECT_EQ(scans, 1);
}

// A crop scan whose transfer ends one row short of what was asked: one scan of the glass,
// and the glass file holds exactly the rows the sizes say.
TEST_F(CropRun, AGlassScanThatEndsARowShortIsNotStartedAgain) {
  Watch(10014, [&](void* p) {
    auto* x = static_cast<TW_IMAGEMEMXFER*>(p);
    if (Cap(kCapMultiScan) && x->Rows && x->YOffset + x->Rows == CMultiModeTestAccess::ScanHeight(*mMode)) --x->Rows;
  });
  KoraSim::ClearLog();
  CropScan({Box(10, 10, 110, 60)}, 1);
  ASSERT_EQ(mScanner->GetScanError(), 0);
  EXPECT_EQ(ImageScans(), 1u);
  EXPECT_EQ(CMultiModeTestAccess::ScanHeight(*mMode), 2u * 62 - 1) << "the rows written";
  EXPECT_EQ(FileSize(GlassFile()), long(CMultiModeTestAccess::ScanHeight(*mMode)) * CMultiModeTestAccess::ScanWidth(*mMode) * 3);
}

// What each scan of a run is made with.
TEST_F(CropRun, TheCropScanCoversTheCropsGrownAndClippedAtTheScanResolution) {
  struct Case {
    const char* what;
    SPoly crop;
    UInt32 width, height;  // of the scan at 150 dpi
  };
  const Case cases[] = {
      {"a crop inside the glass grows by 6 pixels at 75 dpi", Box(10, 10, 110, 60), 2 * 112, 2 * 62},
      {"a crop at the glass's corner starts at 0", Box(2, 2, 50, 40), 2 * 56, 2 * 46},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KoraSim::ClearLog();
    CropScan({c.crop}, 1);
    ASSERT_EQ(mScanner->GetScanError(), 0);
    EXPECT_EQ(CMultiModeTestAccess::ScanWidth(*mMode), c.width);
    EXPECT_EQ(CMultiModeTestAccess::ScanHeight(*mMode), c.height);
    EXPECT_EQ(FileSize(GlassFile()), long(c.width) * c.height * 3);
    const KoraSim::ScanRecord glass = KoraSim::Scans().back();
    EXPECT_EQ(glass.samplesPerRow, c.width);
    EXPECT_EQ(KoraSim::kOpticalDPI / glass.stepOptical, 150u);
  }
}

TEST_F(CropRun, TheHostSeesTheRawPixelTypeWhileTheGlassIsScannedAndTheUsersDuringATransfer) {
  Set(kCapColorMode, kColorModeBW);
  Set(ICAP_PIXELTYPE, TWPT_BW);
  Set(ICAP_BITDEPTH, 1);
  struct Seen {
    unsigned long type, depth, stad;
  };
  std::vector<Seen> seen;
  Watch(10001, [&](void*) { seen.push_back({Cap(ICAP_PIXELTYPE), Cap(ICAP_BITDEPTH), Cap(kCapStadProcessing)}); });
  CropScan({Box(10, 10, 110, 60)}, 1);
  mIop->Idle(nullptr);
  std::vector<Taken> all = TakeAll();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].info.BitsPerPixel, 1);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].type, unsigned(TWPT_GRAY)) << "line art scans the glass in grey";
  EXPECT_EQ(seen[0].depth, 8u);
  EXPECT_EQ(seen[1].type, unsigned(TWPT_BW));
  EXPECT_EQ(seen[1].depth, 1u);
  EXPECT_EQ(seen[1].stad, 0u) << "no automatic tone for line art";
}

TEST_F(CropRun, AWizardRunWithDescreenScansAtTheDescreenResolutionsWithoutUnsharpMaskOrDustRemoval) {
  Set(0x8021, 150);
  Set(0x8022, 1);
  Set(kCapUnsharpMask, 1);
  struct Seen {
    unsigned long descreen, unsharp, dust;
  };
  std::vector<Seen> seen;
  Watch(10001, [&](void*) { seen.push_back({Cap(kCapDescreen), Cap(kCapUnsharpMask), Cap(kCapRemoveDust)}); });
  mMode->ObeyCommand(FOUR_CHAR("MlSn"), nullptr);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].descreen, 1u);
  EXPECT_EQ(seen[0].unsharp, 0u);
  EXPECT_EQ(seen[0].dust, 3u);
  // The scanner's descreen table serves 150 dpi from 600 x 300.
  const KoraSim::ScanRecord glass = KoraSim::Scans().back();
  EXPECT_EQ(KoraSim::kOpticalDPI / glass.stepOptical, 600u);
  EXPECT_EQ(KoraSim::kStepsPerInch / glass.stepsPerLine, 300u);
  // The three photos are found: the run waits for the host with the glass kept.
  EXPECT_EQ(mScanner->GetScanError(), 0);
  EXPECT_TRUE(mMode->DoneMultiMode(kMultiReserved));
  EXPECT_EQ(mMode->GetMaxBlockNum(), 3u);
  EXPECT_TRUE(FileExists(GlassFile()));
}

TEST_F(CropRun, SettingsWithoutAScanFlowOrIn16BitsStopTheRunBeforeTheGlassIsScanned) {
  struct Case {
    const char* what;
    UInt32 colorMode, setting;
    UInt8 skip;
    bool runs;
  };
  const Case cases[] = {
      {"colour 48-bit copied", kColorModeColor48, 1, 1, true},
      {"grey 16-bit has no row", kColorModeGray16, 0, 1, false},
      {"colour 48-bit without colour setting 1 has no row", kColorModeColor48, 0, 1, false},
      {"colour 48-bit straightened", kColorModeColor48, 1, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    mScanner->ClearScanError();
    Set(kCapColorMode, c.colorMode);
    Set(kCapColorSetting, c.setting);
    KoraSim::ClearLog();
    CropScan({Box(10, 10, 110, 60)}, c.skip);
    EXPECT_EQ(ImageScans(), c.runs ? 1u : 0u);
    EXPECT_EQ(mScanner->GetScanError() == 0, c.runs);
    EXPECT_EQ(CIop::GetExitDriverFlag() != 0, !c.runs) << "a failed run asks to close";
    if (!c.runs) {
      EXPECT_FALSE(FileExists(GlassFile()));
    }
  }
}

// How a run ends early.
TEST_F(CropRun, CancelsAndEnds) {
  const SPoly box = Box(10, 10, 110, 60);
  std::vector<SPoly> three;
  for (const PhotoTruth& t : Truth()) three.push_back(BoundingBox(t));

  SCOPED_TRACE("a cancel while the crops are scanned");
  tpm::sCheckCancelProc = [](unsigned char* flag) { *flag = 1; };
  CropScan({box}, 1);
  tpm::sCheckCancelProc = nullptr;
  EXPECT_EQ(mScanner->GetScanError(), -128);
  EXPECT_EQ(CIop::GetExitDriverFlag(), 0) << "the driver stays open";
  LWindow* main = LWindow::FindWindowByID(128);
  ASSERT_NE(main, nullptr);
  EXPECT_TRUE(main->IsVisible());
  EXPECT_EQ(Cap(kCapMultiScan), 0u);
  EXPECT_FALSE(FileExists(GlassFile()));

  // The codes without a step leave the run as it is.
  mScanner->ClearScanError();
  CropScan(three, 1);
  ASSERT_EQ(mScanner->GetScanError(), 0);
  const UInt32 word = CMultiModeTestAccess::ModeWord(*mMode);
  for (long code : {0x1009L, 0x100CL}) {
    int dummy = 0;
    mMode->DoMultipleMode(code, &dummy);
    EXPECT_EQ(CMultiModeTestAccess::ModeWord(*mMode), word);
    EXPECT_EQ(mMode->GetMaxBlockNum(), 3u);
    EXPECT_EQ(*mMode->GetCurrentNum(), 1u);
    EXPECT_TRUE(FileExists(GlassFile()));
  }

  // The host resets the pending transfers after the first document.
  mIop->Idle(nullptr);
  Taken first;
  ASSERT_TRUE(Take(first));
  EXPECT_EQ(first.pending, 2);
  TW_PENDINGXFERS pending{};
  ASSERT_EQ(Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &pending), S);
  EXPECT_EQ(Cap(kCapMultiScan), 0u);
  EXPECT_EQ(CCapMgr::GetCapValue(ICAP_XRESOLUTION, TWTY_UINT32), 150u) << "settings back";
  EXPECT_FALSE(FileExists(GlassFile()));
  EXPECT_FALSE(FileExists(DocumentFile()));

  // A run that left its files behind: the next crop scan starts clean.
  CropScan(three, 1);
  mIop->Idle(nullptr);
  Taken again;
  ASSERT_TRUE(Take(again));
  EXPECT_EQ(again.pending, 2);
  CropScan({box}, 1);
  mIop->Idle(nullptr);
  std::vector<Taken> one = TakeAll();
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0].pending, 0);
  EXPECT_EQ(one[0].info.ImageWidth, 200);
  EXPECT_FALSE(FileExists(GlassFile()));
}

// A cancel the controller reports when the host ends the first of three transfers ends the
// run and asks to close the driver, except for a host that never closes after a run.
TEST(CropRunEnds, ACancelAtTheEndOfTheFirstTransferClosesTheDriverUnlessTheHostForbidsIt) {
  struct Case {
    const char* what;
    TW_IDENTITY host;
    bool closes;
  };
  const Case cases[] = {
      {"a host of its own", Identity("Kora", "Tools", "session test"), true},
      {"row R", Identity("A.I.SOFT,INC.", "OCR", "\x93\xC7\x82\xF1\x64\x65\x21\x21\x83\x52\x83\x52"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HostRun run;
    run.CancelAtTheEndOfTheFirst(c.host, c.closes);
  }
}

// A cancel while a document is straightened closes the driver.
TEST_F(CropRun, ACancelWhileADocumentIsStraightenedClosesTheDriver) {
  std::vector<SPoly> crops;
  for (const PhotoTruth& t : Truth()) crops.push_back(Corners(t));
  CropScan(crops, 0);
  mIop->Idle(nullptr);
  Watch(10010, [&](void*) {
    if (mMode->IsRmSlanting()) mScanner->SetScanError(-128);
  });
  TW_IMAGEINFO info{};
  EXPECT_NE(Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), S);
  EXPECT_EQ(mScanner->GetScanError(), -128);
  EXPECT_NE(CIop::GetExitDriverFlag(), 0);
}

}  // namespace
