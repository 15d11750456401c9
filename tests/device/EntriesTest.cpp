// The driver entries' own rules: the busy guard, the status handed out once, what the entries
// describe, the button and test entries, the failures of a scan start, and a scan with the
// sensor's rows in blue-green-red order, and a scan start on a full disk.
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <numeric>
#include <string>

#include "CalibrationProcedure.h"
#include "DriverFixture.h"
#include "Files.h"
#include "ScanExpectation.h"
#include "sttNxxxUINI.h"

namespace {

using namespace glass;

// Calls the driver's entries in the order a host would and judges each by its return, 1 for done
// and 0 for refused, then by the code Status() fetches. Scans run through SetScanParameter,
// GetDataStatus for the size, StartScan, ReadScan and StopScan. The entries share process-wide
// state such as gSysUsed, gErrorCode and the setting tables, so a test that alters a table or the
// guard puts it back before the next step relies on it.
class Entries : public DriverFixture {};

TEST_F(Entries, TheBusyGuardAndTheStatusHandedOutOnce) {
  Open();
  EXPECT_EQ(ReadScan(nullptr, nullptr, 100), 1) << "no scan open: nothing to do";
  EXPECT_EQ(StopScan(), 1);

  gSysUsed = 1;  // an entry in progress
  SButtonRecord buttons{};
  // Waits are measured on the virtual clock, in microseconds. The 20000 bound tells a refusal at
  // once from the 500 ms wait of the standard guard.
  UInt64 before = KoraClockMicros();
  EXPECT_EQ(InitialButton(&buttons), 0);
  EXPECT_LT(KoraClockMicros() - before, 20000u) << "refused without waiting";
  EXPECT_EQ(Status(), 150);
  EXPECT_EQ(Status(), 0) << "handed out once";
  before = KoraClockMicros();
  SCANPARAMETER p = DriverFixture::Record(300, 300, 0, 0, 1200, 1200, 4, 24);
  EXPECT_EQ(SetScanParameter(&p), 0);
  EXPECT_GE(KoraClockMicros() - before, 500000u) << "the standard guard waits its 500 ms";
  EXPECT_EQ(Status(), 150);
  gSysUsed = 2;
  before = KoraClockMicros();
  EXPECT_EQ(DoCalibration(0, 0, 0), 0);
  EXPECT_LT(KoraClockMicros() - before, 20000u) << "two entries in progress: no wait";
  EXPECT_EQ(Status(), 150);
  // No entry is really running to bring the count down, so it is cleared by hand; left above 0,
  // the guard would go on refusing entries.
  gSysUsed = 0;

  KoraSim::ClearLog();
  EXPECT_EQ(InitializeDriver(), 1);
  EXPECT_TRUE(KoraSim::Log().empty()) << "a second initialisation does nothing";
  gErrorCode = 155;  // left by an earlier failure
  EXPECT_EQ(TerminateDriver(), 1) << "the shut-down judges what it met itself";
}

TEST_F(Entries, AMissingRegisterSetFailsTheDriverStart) {
  char path[] = KORA_USB_ACCESS_BUNDLE;
  ASSERT_EQ(FindScannerEx(path), 1);
  // The table is process-wide, so the count is saved and put back. The second start then shows
  // that a failed one leaves nothing behind that blocks a retry.
  UInt16 saved = sttNxxxUINI.SpeedTable[2].CCD_Color_Setting.count;
  sttNxxxUINI.SpeedTable[2].CCD_Color_Setting.count = 0;
  EXPECT_EQ(InitializeDriver(), 0);
  EXPECT_EQ(Status(), 153);
  EXPECT_EQ(api_wDrvStatus & 1, 0);
  sttNxxxUINI.SpeedTable[2].CCD_Color_Setting.count = saved;
  EXPECT_EQ(InitializeDriver(), 1);
  char missing[] = "/nonexistent/KoraUSBAccess.bundle";
  CloseScannerEx();
  EXPECT_EQ(FindScannerEx(missing), 0);
  EXPECT_EQ(Status(), 1);
}

TEST_F(Entries, WhatTheEntriesDescribe) {
  for (UInt8 connection : {UInt8(1), UInt8(2)}) {
    // The old connection is shut down before the simulator is reset with the other one. On the
    // first pass nothing is open and bit 0 is still clear.
    if (api_wDrvStatus & 1) TerminateDriver();
    CloseScannerEx();
    mParams.connection = connection;
    KoraSim::Reset(mParams);
    Find();
    SCANNERABILITYEX a;
    // The fill makes untouched bytes visible: the reserved fields must still read 0xCC after the
    // call.
    std::memset(&a, 0xCC, sizeof a);
    ASSERT_EQ(GetScannerAbilityEx(&a), 1);
    EXPECT_STREQ(a.szInterfaceType, connection == 1 ? "USB1.1" : "USB2.0");
    EXPECT_STREQ(a.szVendorName, "Orvin");
    EXPECT_STREQ(a.szModelName, "RT-51300K");
    EXPECT_EQ(std::string(a.szFirmwareVersion, 4), "1.00");
    EXPECT_STREQ(a.szPortAddress, "UNKNOWN");
    EXPECT_STREQ(a.szSensorType, "CCI00");
    EXPECT_EQ(a.wMaxScanWidth, 10208);
    EXPECT_EQ(a.wMaxScanLength, 14032);
    EXPECT_EQ(a.wOpticalXResolution, 1200);
    EXPECT_EQ(a.wMotorResolution, 2400);
    EXPECT_EQ(a.wImageType, 32);
    EXPECT_EQ(a.w144, 144);
    EXPECT_EQ(a.bConstants109[0], 17);
    EXPECT_EQ(a.reserved37[0], 0xCC) << "bytes not written stay the caller's";
    EXPECT_EQ(a.reserved128[3], 0xCC);
  }
  tagTPUParameter film{};
  // Goes in as 1 and must come back 0, so the entry reports the film unit's presence itself, while
  // the settings are returned as they were set.
  film.bConnected = 1;
  film.bFilmSettings[11] = 9;
  ASSERT_EQ(SetTPUMode(&film), 1);
  tagTPUParameter back{};
  ASSERT_EQ(GetTPUMode(&back), 1);
  EXPECT_EQ(back.bConnected, 0) << "no film unit";
  EXPECT_EQ(back.bFilmSettings[11], 9);
  UInt8 adf = 7;
  EXPECT_EQ(GetADFMode(&adf), 1);
  EXPECT_EQ(adf, 0);
}

TEST_F(Entries, TestModesThatDoNotExistAreRefused) {
  Open();
  EXPECT_EQ(TestScanner(2, 0, 0, 0), 0);
  EXPECT_EQ(Status(), 151);
  EXPECT_EQ(TestScanner(1, 0x02, 0, 0), 0) << "a lamp test neither off nor on";
  EXPECT_EQ(Status(), 151);
  EXPECT_EQ(TestScanner(16, 0, 0, 0), 1);
  EXPECT_EQ(TestScanner(32, 0, 0, 7000), 1);
  // Refusals must release the guard just as successes do, or the next entry would find the driver
  // busy.
  EXPECT_EQ(gSysUsed, 0);
}

TEST_F(Entries, PushButtonsAreReportedOnceInTheirOrder) {
  Open();
  SButtonRecord record{};
  ASSERT_EQ(InitialButton(&record), 1);
  EXPECT_EQ(record.dwButtons, 3u);
  EXPECT_EQ(record.wMode1, 4);
  struct Case {
    UInt8 pressed;
    UInt8 report[2];
  };
  // The rows build on each other, as a report covers what is new since the last read. From 0x08 to
  // 0x09 to 0x0B one bit is added each time, and only the added one is reported: 1, then 2, then
  // 4. The first byte is 0x80 with a new press and 0 without.
  const Case cases[] = {
      {0x00, {0, 0}},       {0x0C, {0x80, 8}}, {0x0C, {0, 0}},  // held: not new
      {0x00, {0, 0}},       {0x08, {0x80, 1}}, {0x09, {0x80, 2}}, {0x0B, {0x80, 4}},
      {0x00, {0, 0}},       {0x0F, {0, 0}},  // all four at once: nothing
  };
  for (const Case& c : cases) {
    KoraSim::PressButtons(c.pressed);
    KoraClockAdvanceMicros(100000);
    // Filled with 9 so that an expected 0 must have been written by the call.
    UInt8 report[2] = {9, 9};
    ASSERT_EQ(ReadPushButton(report), 1);
    EXPECT_EQ(report[0], c.report[0]) << std::hex << int(c.pressed);
    EXPECT_EQ(report[1], c.report[1]) << std::hex << int(c.pressed);
  }
  KoraSim::PressButtons(0);
}

TEST_F(Entries, AScanStartFailsOnAMissingResolutionAndOnACarriageNotHome) {
  Open();
  ASSERT_EQ(DoCalibration(0, 0, 0), 1) << int(Status());
  UInt16(*rows)[kCaliModeWords] = GetCaliMode();
  // Comparing the two conditions checks both directions: a row with 2 in word 5 must have a
  // nonzero word 7, and a row with another value there must have 0.
  for (int row = 0; rows[row][0] != kCaliModeEnd; ++row)
    EXPECT_EQ(rows[row][7] != 0, rows[row][5] == 2) << "row " << row << " tuned only on its own connection";

  SCANPARAMETER p = DriverFixture::Record(300, 2400, 1200, 1200, 1200, 100, 4, 24);
  ASSERT_EQ(SetScanParameter(&p), 1);
  const SInt32 saved = api_iResolutions[0];
  // Changed only after SetScanParameter has accepted the request, so that StartScan is the one to
  // meet the gap.
  api_iResolutions[0] = 1;  // 2400 dpi gone from the list
  EXPECT_EQ(StartScan(), 0);
  EXPECT_EQ(Status(), 7);
  EXPECT_EQ(gGetScanThread, 0u) << "the failed start closed the scan";
  api_iResolutions[0] = saved;

  ASSERT_EQ(SetScanParameter(&p), 1);
  KoraSim::CarriageNeverHome(true);
  EXPECT_EQ(StartScan(), 0);
  EXPECT_EQ(Status(), 176) << "the return home's code";
  KoraSim::CarriageNeverHome(false);
}

// A sensor that delivers its colour rows blue first, with the driver set to match.
TEST_F(Entries, ABlueFirstSensorScansTheSameGlass) {
  mParams.bgrRows = true;
  // SetUp has already reset the simulator with the default parameters, so a changed row order
  // needs a second reset.
  KoraSim::Reset(mParams);
  Find();
  // Set between finding and initialising the scanner, which is why Open() is not used here.
  ScanObj.SetBGRLineSequence(1);
  ASSERT_EQ(InitializeScanner(), 1) << int(Status());
  ASSERT_EQ(DoCalibration(0, 0, 0), 1) << int(Status());
  const Request cases[] = {{"colour 24 at 300", 300, 300, 1188, 3800, 1200, 60, 4, 24},
                           {"colour 48 at 600", 600, 600, 1190, 3700, 600, 40, 4, 48},
                           {"grey from colour at 75", 75, 75, 1200, 1200, 4800, 400, 2, 8}};
  for (const Request& r : cases) {
    SCOPED_TRACE(r.what);
    SCANPARAMETER p = glass::Record(r);
    ASSERT_EQ(SetScanParameter(&p), 1);
    tagDataStatus d{};
    GetDataStatus(&d);
    ASSERT_EQ(StartScan(), 1) << int(Status());
    std::vector<UInt8> got(d.dwTotalBytes);
    ASSERT_EQ(ReadScan(nullptr, got.data(), d.dwTotalBytes), 1);
    // The expected bytes are computed from the simulator's own record of the newest scan; the last
    // argument asks for the blue-first row order.
    std::vector<UInt8> want = Expected(r, KoraSim::Scans().back(), Width(r, d), d.dwLines, true);
    ASSERT_EQ(StopScan(), 1);
    EXPECT_EQ(FirstDifference(got, want), -1);
  }
}

// A disk that takes nothing costs the calibration cache, not the scan: the start calibrates its
// mode into the shading buffers alone, and a start that cannot write its count goes on with
// the cache as it was.
TEST_F(Entries, AFullDiskCostsTheCacheNotTheScanStart) {
  Open();
  const std::string folder = mRoot.Path() + "/User/Library/Preferences/Vistrana Kora 60/";
  auto file = [&](const char* name) {
    std::ifstream f(folder + name, std::ios::binary);
    // A missing file gives an empty vector, since the stream never opens.
    return std::vector<UInt8>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  };
  const Request r = {"colour 24 at 300", 300, 300, 1188, 3800, 1200, 60, 4, 24};
  // The mean sample of a scan of the request, started with that much room on the disk.
  auto scan = [&](SInt64 room) {
    SCANPARAMETER p = glass::Record(r);
    EXPECT_EQ(SetScanParameter(&p), 1);
    tagDataStatus d{};
    GetDataStatus(&d);
    // The limit holds for StartScan alone; -1 lifts it again, so the calibration further down can
    // write its files.
    KoraFilesSetDiskSpace(room);
    const SInt32 started = StartScan();
    KoraFilesSetDiskSpace(-1);
    EXPECT_EQ(started, 1) << int(Status());
    // ASSERT macros cannot be used in a function that returns a value, so a failed start is
    // recorded above and left here before any read.
    if (started != 1) return 0.0;
    std::vector<UInt8> got(d.dwTotalBytes);
    EXPECT_EQ(ReadScan(nullptr, got.data(), d.dwTotalBytes), 1);
    EXPECT_EQ(StopScan(), 1);
    return std::accumulate(got.begin(), got.end(), 0.0) / double(got.size());
  };
  // Nothing has been calibrated yet, so this start has to calibrate its mode itself, and with no
  // room neither cache file may appear.
  const double uncached = scan(0);
  EXPECT_EQ(::access((folder + "TRVX7741_2.shd").c_str(), F_OK), -1);
  EXPECT_EQ(::access((folder + "TRVX7741_2B.shd").c_str(), F_OK), -1);

  ASSERT_EQ(DoCalibration(0, 0, 0), 1) << int(Status());
  const std::vector<UInt8> cache = file("TRVX7741_2.shd");
  // Without this check two missing files would compare equal below.
  ASSERT_FALSE(cache.empty());
  const double cached = scan(0);
  EXPECT_TRUE(file("TRVX7741_2.shd") == cache) << "the count could not be written";
  // Within one per cent: a cached mean of 200 allows a difference of 2.
  EXPECT_NEAR(uncached, cached, cached / 100) << "the same calibration, kept in memory";
}

}  // namespace
