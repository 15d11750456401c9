/*
 * Runs one colour scan by calling the driver's entry points directly, without the plug-in, against
 * the simulated scanner on virtual time. The single test goes from finding the scanner through
 * calibration to StopScan and prints the scan geometry on the way. It checks return values and
 * protocol errors; the pixels are printed but not compared.
 */
#include <gtest/gtest.h>

#include <vector>

#include "DriverEntries.h"
#include "KoraClock.h"
#include "KoraSim.h"
#include "ScanCtrl.h"

namespace {

class Flow : public ::testing::Test {
 protected:
  void SetUp() override {
    KoraClockUseVirtual(true);
    KoraClockSetAutoAdvance(50);
    KoraSim::Reset();
  }
  void TearDown() override {
    // Teardown also follows a failed assertion, so it asks the driver's status word and not the
    // test how far things got.
    if (api_wDrvStatus & 1) TerminateDriver();
    CloseScannerEx();
    KoraClockSetAutoAdvance(0);
    KoraClockUseVirtual(false);
  }
  static UInt8 Status() {
    UInt8 s = 0;
    GetScannerStatus(&s);
    return s;
  }
};

TEST_F(Flow, Explore) {
  char path[] = KORA_USB_ACCESS_BUNDLE;
  ASSERT_EQ(FindScannerEx(path), 1);
  ASSERT_EQ(InitializeDriver(), 1) << int(Status());
  ASSERT_EQ(InitializeScanner(), 1) << int(Status()) << KoraSim::FormatLog(60);
  printf("boundary %u pos %d\n", gDeviceExtension.wBoundaryStep, KoraSim::CarriagePosition());
  for (auto& s : KoraSim::Scans()) printf("scan lines %u rows %u bpl %u y0 %d spl %u left %d step %u\n", s.lines, s.rowsPerLine, s.bytesPerLine, s.firstLineY, s.stepsPerLine, s.leftOptical, s.stepOptical);
  ASSERT_EQ(DoCalibration(0, 0, 0), 1) << int(Status()) << KoraSim::FormatLog(60);
  SCANPARAMETER p{};
  // Positions and sizes are in 1/1200 inch: at 300 dpi a width of 1200 gives 300 pixels, or 900
  // bytes in 24-bit colour, and a length of 400 gives 100 lines.
  p.wXResolution = 300; p.wYResolution = 300; p.wLeft = 600; p.wTop = 1200; p.wWidth = 1200; p.wLength = 400;
  p.bImageType = 4; p.bBits = 24; p.b19 = 1; p.b22 = 1; p.b23 = 255; p.b25 = 2;
  ASSERT_EQ(SetScanParameter(&p), 1) << int(Status());
  tagDataStatus ds{};
  GetDataStatus(&ds);
  printf("bpl %u lines %u\n", ds.dwBytesPerLine, ds.dwLines);
  ASSERT_EQ(StartScan(), 1) << int(Status()) << KoraSim::FormatLog(60);
  std::vector<UInt8> buf(ds.dwTotalBytes);
  ASSERT_EQ(ReadScan(nullptr, buf.data(), ds.dwTotalBytes), 1) << int(Status()) << KoraSim::FormatLog(30);
  ASSERT_EQ(StopScan(), 1) << int(Status());
  auto scans = KoraSim::Scans();
  auto& s = scans.back();
  printf("scan lines %u rows %u bpl %u y0 %d spl %u left %d step %u nominal y %d\n", s.lines, s.rowsPerLine, s.bytesPerLine, s.firstLineY, s.stepsPerLine, s.leftOptical, s.stepOptical, KoraSim::kGlassOrigin + 2 * 1200);
  printf("first pixels %d %d %d\n", buf[0], buf[1], buf[2]);
  EXPECT_TRUE(KoraSim::ProtocolErrors().empty()) << KoraSim::FormatLog(20);
}

}  // namespace
