// The scanner object's check of the glass, end to end: the controller's scanner over the real
// plug-in and the simulated scanner, with the check's window as the controller lends it.
#include <gtest/gtest.h>

#include <vector>

#include "CIop.h"
#include "CScanner.h"
#include "Dialogs.h"
#include "Events.h"
#include "KoraSim.h"
#include "TwainSession.h"
#include "UKeyFilters.h"

namespace {

constexpr UInt32 kGlassDPI = 150;

// A glass 12.5 x 5 cm: dark, with a light band across it between 2.5 and 3.5 cm from the top
// (or, without the band, all white).
void PutGlass(bool band) {
  const UInt32 width = 738, height = 295;
  std::vector<UInt8> rgb(size_t(width) * height * 3, band ? 5 : 255);
  if (band) {
    const UInt32 from = UInt32(2.5 / 2.54 * kGlassDPI), to = UInt32(3.5 / 2.54 * kGlassDPI);
    for (UInt32 y = from; y < to; ++y) std::fill(rgb.begin() + long(y) * width * 3, rgb.begin() + long(y + 1) * width * 3, 28);
  }
  KoraSim::SetGlassImage(width, height, kGlassDPI, rgb);
}

class DocumentDetection : public Session {
 protected:
  void SetUp() override {
    Session::SetUp();
    Start();
    ASSERT_EQ(Open(), S);
    ASSERT_EQ(Enable(true), S);
    scanner = CIop::GetIop()->GetScanner();
    ASSERT_NE(scanner, nullptr);
    KoraAlertClearLog();
  }
  CScanner* scanner = nullptr;
};

TEST_F(DocumentDetection, ThePatternOnTheGlassIsFoundAndAWhiteGlassIsNot) {
  PutGlass(true);
  EXPECT_EQ(scanner->AutoDetectImage(), 2);
  PutGlass(false);
  EXPECT_EQ(scanner->AutoDetectImage(), 1);
  EXPECT_EQ(KoraAlertCount(), 0);
  EXPECT_FALSE(scanner->IsScanMode());
  // The check scanned its strip at 75 dpi: 2 x 4 cm, 10 cm from the left.
  const std::vector<KoraSim::ScanRecord> scans = KoraSim::Scans();
  ASSERT_FALSE(scans.empty());
  EXPECT_GE(scans.back().samplesPerRow, 59u);
  EXPECT_EQ(scans.back().lines, 118u);
}

TEST_F(DocumentDetection, EscapeInTheChecksWindowStopsItSilently) {
  PutGlass(true);
  ASSERT_EQ(PostEvent(keyDown, UInt32(keyCode_Escape) << 8 | char_Escape), noErr);
  EXPECT_EQ(scanner->AutoDetectImage(), 0);
  EXPECT_EQ(KoraAlertCount(), 0);
  EXPECT_FALSE(scanner->IsScanMode());
  PutGlass(true);
  EXPECT_EQ(scanner->AutoDetectImage(), 2) << "the next check runs";
}

TEST_F(DocumentDetection, AFailedReadIsShownOnceAndTheScanIsStopped) {
  PutGlass(true);
  // A clean check (after the first, which also writes the calibration file) counts its bulk
  // reads; the last one is the strip's.
  ASSERT_EQ(scanner->AutoDetectImage(), 2);
  KoraSim::ClearLog();
  ASSERT_EQ(scanner->AutoDetectImage(), 2);
  size_t reads = 0;
  for (const KoraSim::Transaction& t : KoraSim::Log()) reads += t.kind == KoraSim::Kind::Read;
  ASSERT_GT(reads, 0u);

  KoraSim::ClearLog();
  KoraSim::FailReads(UInt32(reads), KoraSim::kForever);
  EXPECT_EQ(scanner->AutoDetectImage(), 0);
  EXPECT_EQ(KoraAlertCount(), 1);
  EXPECT_FALSE(scanner->IsScanMode());
  // After the failed read the driver told the device to stop.
  const std::vector<KoraSim::Transaction> log = KoraSim::Log();
  size_t failed = log.size();
  for (size_t i = 0; i < log.size(); ++i)
    if (log[i].kind == KoraSim::Kind::Read && !log[i].ok) {
      failed = i;
      break;
    }
  ASSERT_LT(failed, log.size()) << KoraSim::FormatLog();
  bool stopped = false;
  for (size_t i = failed + 1; i < log.size(); ++i) stopped |= log[i].kind == KoraSim::Kind::Command && log[i].ok;
  EXPECT_TRUE(stopped) << KoraSim::FormatLog();
  KoraSim::ClearFaults();
}

}  // namespace
