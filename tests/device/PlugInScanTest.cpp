// The plug-in as the framework drives it, scanning the simulated scanner's glass. What the
// driver delivers is compared sample by sample with the glass as the simulator's optics see
// it, at the positions the scan's registers program, through the shading the calibration made;
// the gamma tables are the linear ones.
#include <chrono>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "PlugInFixture.h"

namespace {

using namespace glass;

// A first start finds the white strip's edge: the band scan's first bright line.
TEST_F(PlugInScan, AFirstStartFindsTheStripAndScansLandOnTheGlass) {
  Open();
  std::vector<KoraSim::ScanRecord> scans = KoraSim::Scans();
  ASSERT_FALSE(scans.empty());
  const KoraSim::ScanRecord& band = scans.back();
  EXPECT_EQ(band.lines, 50u) << "the start-position band";
  EXPECT_EQ(band.stepsPerLine, 8u) << "300 dpi lines";
  SInt32 firstBright = 0;  // the band line whose green row, seen in its middle, first lies on the strip
  while (KoraSim::GlassValue(1, 0, band.firstLineY + 8 * firstBright + 8 / 3 + 1) != KoraSim::kStripValue) ++firstBright;
  UInt8 record[16] = {};
  ASSERT_TRUE(KoraSim::PeekMemory(0x10B0 * 32, record, sizeof record));
  EXPECT_STREQ(reinterpret_cast<char*>(record), "RT-51300") << "the backup record's identification";
  EXPECT_EQ(record[9] | record[10] << 8, 8 * firstBright) << "the boundary kept in the backup record";
  EXPECT_LT(KoraSim::CarriagePosition(), 0) << "home again";
  Calibrate();

  // A scan's top lands on the glass where it was asked for, within a line at 600 dpi, the same
  // at every resolution.
  KoraSim::ClearLog();
  KoraSim::ScanRecord s = ScanAndCompare({"colour 300", 300, 300, 1188, 1200, 1200, 120, 4, 24});
  SInt32 nominal = KoraSim::kGlassOrigin + 2 * 1200;
  EXPECT_NEAR(s.firstLineY, nominal, 4);
  KoraSim::ScanRecord t = ScanAndCompare({"colour 150", 150, 150, 1188, 1200, 1200, 120, 4, 24});
  EXPECT_NEAR(t.firstLineY, s.firstLineY, 4) << "the same top at another resolution";
}

// Every depth, fine colour, and the modes made from colour at 75 dpi.
TEST_F(PlugInScan, EveryModeReproducesTheGlass) {
  Open();
  Calibrate();
  const Request cases[] = {
      {"line art 300", 300, 300, 1200, 1188, 1280, 160, 0, 1},
      {"line art 1200", 1200, 600, 1300, 2000, 512, 60, 0, 1},
      {"grey 8 at 150", 150, 150, 1180, 1100, 2400, 320, 2, 8},
      {"grey 16 at 600", 600, 600, 1190, 1250, 600, 80, 2, 16},
      {"colour 24 at 300", 300, 300, 4400, 3800, 1600, 160, 4, 24},
      {"colour 48 at 600", 600, 600, 1190, 3700, 600, 60, 4, 48},
      {"colour 24 at 75", 75, 75, 1200, 1200, 4800, 400, 4, 24},
      {"colour 24 at 600 x 300", 600, 300, 1180, 1250, 600, 80, 4, 24},
      {"colour 48 at 1200", 1200, 1200, 1196, 4000, 200, 16, 4, 48},
      {"colour 24 at 1200", 1200, 1200, 2000, 6200, 200, 16, 4, 24},
      {"colour 24 at 300 x 2400", 300, 2400, 1190, 1290, 400, 20, 4, 24},
      {"fine colour 300", 300, 300, 1190, 3800, 800, 120, 5, 24},
      {"fine colour 150", 150, 150, 1190, 1250, 800, 120, 5, 48},
      {"grey from colour at 75", 75, 75, 1200, 1200, 4800, 400, 2, 8},
      {"line art from colour at 75", 75, 75, 1200, 1200, 4096, 400, 0, 1},
  };
  for (const Request& r : cases) {
    SCOPED_TRACE(r.what);
    ScanAndCompare(r);
  }
}

// Requests need not be whole lines: 2.5 lines deliver 2.5 lines, the next call goes on from the
// half line.
TEST_F(PlugInScan, ARequestEndingInsideALineContinuesThere) {
  Open();
  Calibrate();
  const Request colour{"colour 300", 300, 300, 1188, 1250, 1200, 40, 4, 24};
  const Request art{"line art 300", 300, 300, 1200, 1250, 1280, 40, 0, 1};
  for (const Request& r : {colour, art}) {
    SCOPED_TRACE(r.what);
    tagDataStatus d = Start(r);
    UInt32 piece = d.dwBytesPerLine * 5 / 2;
    std::vector<UInt8> got = Read(d, piece);
    std::vector<UInt8> want = Expected(r, KoraSim::Scans().back(), Width(r, d), d.dwLines);
    EXPECT_EQ(api().StopScan(), 1);
    EXPECT_EQ(FirstDifference(got, want), -1);
  }
}

TEST_F(PlugInScan, TheHostsGammaCurveShapesTheSamples) {
  Open();
  Calibrate();
  // A curve that lifts the shadows: output = sqrt(input) scaled, rising.
  std::vector<UInt16> curve(65536);
  for (UInt32 x = 0; x < 65536; ++x) curve[x] = UInt16(std::min(65535.0, 256.0 * std::sqrt(double(x)) * 1.0));
  ASSERT_EQ(api().SetSecondGamma(curve.data(), 0, 131072), 1) << int(Status());
  const Request r{"colour 300", 300, 300, 1188, 1250, 1200, 40, 4, 24};
  tagDataStatus d = Start(r);
  std::vector<UInt8> got = Read(d, d.dwTotalBytes);
  const KoraSim::ScanRecord s = KoraSim::Scans().back();
  EXPECT_TRUE(s.gamma);
  size_t wrong = 0;
  for (UInt32 j = 0; j < d.dwLines; ++j)
    for (UInt32 i = 0; i < 300; ++i)
      for (UInt8 c = 0; c < 3; ++c)
        wrong += got[(j * 300 + i) * 3 + c] != UInt8(curve[Raw(s, c, j, c, i)] >> 8);
  EXPECT_EQ(wrong, 0u);
  EXPECT_EQ(api().StopScan(), 1);

  std::vector<UInt16> back = curve;
  back[1000] = UInt16(back[999] - 1);
  EXPECT_EQ(api().SetSecondGamma(back.data(), 1, 131072), 0) << "a curve that turns back";
  EXPECT_EQ(Status(), 161);
  EXPECT_EQ(api().SetSecondGamma(curve.data(), 1, 131070), 0) << "a table short of 65536 entries";
  EXPECT_EQ(Status(), 151);
}

// The boundary a first start found lives in the scanner's memory: a plug-in loaded again
// without having been terminated reads it back and searches nothing; after a terminate the
// next start is a first start again.
TEST_F(PlugInScan, TheBackupRecordSurvivesAnUnloadButNotATerminate) {
  Open();
  const UInt32 bands = UInt32(KoraSim::Scans().size());
  EXPECT_GT(bands, 1u) << "the first start tuned the lamp and scanned the band";
  UInt8 record[16] = {};
  KoraSim::PeekMemory(0x10B0 * 32, record, sizeof record);
  const UInt16 boundary = UInt16(record[9] | record[10] << 8);

  KoraSim::ClearLog();
  Unload();  // no TerminateDriver: the framework went away
  Load();    // the old code goes here
  EXPECT_TRUE(KoraSim::Log().empty()) << "unloading spoke to nobody";
  Open();
  EXPECT_TRUE(KoraSim::Scans().empty()) << "no start-position search after a reload";
  KoraSim::PeekMemory(0x10B0 * 32, record, sizeof record);
  EXPECT_EQ(record[9] | record[10] << 8, boundary);
  Calibrate();
  ScanAndCompare({"colour 300", 300, 300, 1188, 1200, 1200, 40, 4, 24});

  ASSERT_EQ(api().TerminateDriver(), 1) << int(Status());
  mOpen = false;
  EXPECT_EQ(KoraSim::Register(0x01), 0) << "the chip is left uninitialised";
  Unload();
  KoraSim::ClearLog();
  Load();
  Open();
  EXPECT_FALSE(KoraSim::Scans().empty()) << "a first start searches again";
}

// A device wait the chip never ends is bounded: the scan start fails with 155 after the 60 s
// of simulated time, in a fraction of a second.
TEST_F(PlugInScan, AScanThatNeverStartsOrNeverFillsFailsWith155) {
  Open();
  Calibrate();
  const Request r{"colour 300", 300, 300, 1188, 1250, 1200, 40, 4, 24};
  for (int knob = 0; knob < 2; ++knob) {
    SCOPED_TRACE(knob ? "FIFO stalled" : "scan never starts");
    KoraSim::ScanNeverStarts(knob == 0);
    KoraSim::FIFOStalled(knob == 1);
    SCANPARAMETER p = Record(r);
    ASSERT_EQ(api().SetScanParameter(&p), 1) << int(Status()) << KoraSim::FormatLog(30);
    UInt64 before = KoraClockMicros();
    auto real = std::chrono::steady_clock::now();
    EXPECT_EQ(api().StartScan(), 0);
    EXPECT_EQ(Status(), 155);
    EXPECT_GE(KoraClockMicros() - before, 60000000u);
    EXPECT_LT(std::chrono::steady_clock::now() - real, std::chrono::seconds(5));
    EXPECT_EQ(api().StopScan(), 1) << "the failed start closed the scan";
    KoraSim::ClearFaults();
    KoraSim::ClearLog();
  }
  ScanAndCompare(r);
}

}  // namespace
