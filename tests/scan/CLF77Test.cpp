// The device scanner and the model class over the real plug-in and the simulated scanner (and
// the scripted plug-in where the simulator cannot show what was sent): find, open and close,
// the scan parameter record, the preparation's calibration decisions, gamma download, cancel,
// the busy bound, reading lines and unplugging mid-scan.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "CLF77.h"
#include "CLFWindow.h"
#include "Dialogs.h"
#include "DevicePlugIn.h"
#include "Events.h"
#include "FrameworkResources.h"
#include "KoraClock.h"
#include "KoraSim.h"
#include "ShowDlog.h"
#include "ShowMessage.h"
#include "TestPlugInScript.h"
#include "TestRoot.h"
#include "UUI.h"

namespace {

// A request as the controller makes it: the area in pixels at the asked resolution.
struct SRequest {
  float xres, yres;
  double left, top, width, height;
  UInt8 colorMode, bits;
  // Requests that leave the threshold out get 128, which is the value the parameter record test
  // expects for its grey and colour cases.
  UInt16 threshold = 128;
};

// Passes an SRequest through the same SetScanParam entry the model offers and gives the tests read
// access to inherited state. The calibration and colour settings are kept here and are copied only
// when Request runs, so a test must set them before it calls Request.
class TestLF77 : public CLF77 {
 public:
  void Request(const SRequest& r, bool preview = false) {
    SScanParam p;
    p.xResolution = r.xres;
    p.yResolution = r.yres;
    p.area.SetRect(r.left, r.top, r.left + r.width, r.top + r.height);
    // Scan and output share the same mode and depth, so a request never asks the model for a
    // conversion between the two.
    p.scanColorMode = p.outputColorMode = r.colorMode;
    p.scanBits = p.outputBits = r.bits;
    p.threshold = r.threshold;
    p.removeDust = 3;
    p.calibEveryScan = mEveryScan;
    p.secondColorMode = mSecond;
    p.colorSetting = mMatching;
    // A failed ASSERT leaves only this helper; the calling test goes on with whatever request was
    // set before.
    ASSERT_EQ(SetScanParam(&p, preview, 0, 0), 0);
  }
  void SetCalibrateEveryScan(bool on) { mEveryScan = on; }
  void SetSecondColorMode(bool on, UInt16 matching) {
    mSecond = on;
    mMatching = matching;
  }
  // A scan resolution the request builders never give.
  void ScanAtResolution(UInt32 res) {
    // Works on a copy of the current scan info and changes just the two resolutions, so the area
    // and mode of the last Request stay as they were.
    SScanInfo s = ScanInfo();
    s.xResolution = s.yResolution = res;
    SetScanInfo(&s);
  }
  UInt32 LinesRead() const { return mLinesRead; }
  UInt32 RowBytes() const { return mScanInfo.rowBytes; }
  UInt32 Height() const { return UInt32(mScanInfo.height); }
  const char* DeviceName() const { return mDeviceName; }

 private:
  UInt8 mEveryScan = 0, mSecond = 0;
  UInt16 mMatching = 0;
};

// The standard small scan: 600 pixels of 8 bits make a 600 byte row, and 90 rows make 54000 bytes
// in all.
const SRequest kGrey300 = {300, 300, 0, 0, 600, 90, 1, 8};

// Each alert answered with one button, and what was shown.
DialogItemIndex sAnswer = kAlertStdAlertOKButton;
// Reads sAnswer at the moment an alert appears, so a test can change the answer at any time after
// SetUp without installing another responder.
DialogItemIndex Answer(const KoraAlertRecord*, void*) { return sAnswer; }

// Gives an empty string when there is no alert with that index, so it can be streamed into an
// assertion message whether or not an alert was shown.
std::string AlertText(long i) {
  KoraAlertRecord r;
  return KoraAlertGet(i, &r) ? std::string(r.message) : std::string();
}

class ScannerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The clock is virtual and moves on by itself, so code that waits for ticks to pass, such as
    // the busy retry, comes to its end without real waiting. Simulator, alert log and answer are
    // global state and are reset here so that nothing carries over from the test before.
    KoraClockUseVirtual(true);
    KoraClockSetAutoAdvance(50);
    KoraSim::Reset();
    KoraAlertClearLog();
    sAnswer = kAlertStdAlertOKButton;
    KoraAlertSetResponder(Answer, nullptr);
    ASSERT_TRUE(mResources.Open());
  }
  void TearDown() override {
    // The driver is closed before the protocol errors are checked, so the closing calls are judged
    // too. Tests that have already closed the driver reach this as a second close, which must do
    // no harm.
    mScanner.CloseDriver();
    KoraAlertSetResponder(nullptr, nullptr);
    EXPECT_TRUE(KoraSim::ProtocolErrors().empty()) << KoraSim::FormatLog();
    // The clock settings are global, so they are put back for tests outside this fixture.
    KoraClockSetAutoAdvance(0);
    KoraClockUseVirtual(false);
  }
  void Open() {
    // Find comes first, as in a session, and Initialize then binds the library and keeps it bound
    // until CloseDriver.
    ASSERT_TRUE(mScanner.Find(0));
    ASSERT_EQ(mScanner.Initialize(), 0) << AlertText(0);
  }
  // Reads the whole prepared scan in pieces; the bytes read.
  std::vector<UInt8> ReadAll(long piece) {
    std::vector<UInt8> data;
    std::vector<UInt8> buffer(size_t(piece) * mScanner.RowBytes());
    while (mScanner.LinesRead() < mScanner.Height()) {
      // ContinueScan returns only a status, so the number of lines delivered is taken from the
      // change in the line counter. The last piece may be shorter than asked for.
      UInt32 before = mScanner.LinesRead();
      EXPECT_EQ(mScanner.ContinueScan(piece, buffer.data()), 0);
      UInt32 got = mScanner.LinesRead() - before;
      // A read that succeeds but brings no line would otherwise keep this loop running for ever.
      if (got == 0) break;
      data.insert(data.end(), buffer.begin(), buffer.begin() + long(got * mScanner.RowBytes()));
    }
    return data;
  }
  size_t ScansRun() const { return KoraSim::Scans().size(); }
  // The calibration cache file of the root.
  std::string CacheFile() const {
    for (const auto& e : std::filesystem::recursive_directory_iterator(mRoot.Path())) {
      std::string name = e.path().filename().string();
      // Takes a name ending in .shd but not in B.shd. The length test comes first because it keeps
      // both subtractions from going below zero: the shortest name let through has 5 characters,
      // and the second comparison then starts at 0.
      if (name.size() > 4 && name.compare(name.size() - 4, 4, ".shd") == 0 &&
          name.compare(name.size() - 5, 5, "B.shd") != 0)
        return e.path().string();
    }
    return std::string();
  }
  void AgeCache() {
    std::string path = CacheFile();
    // There must be a cache file already, so a calibration has to have run in this root before the
    // cache can be aged.
    ASSERT_FALSE(path.empty());
    // Opening for both input and output keeps the existing content, so just the one byte below
    // changes and the rest of the cache remains as the calibration wrote it.
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(38);
    f.put(char(100));  // scans since it was written
  }

  // Members are destroyed in reverse order, so the scanner and the resources go before the root
  // whose files they use.
  KoraTestRoot mRoot{false};
  FrameworkResources mResources;
  TestLF77 mScanner;
};

TEST_F(ScannerTest, FindsOpensAndClosesInTheBindingsOrder) {
  ASSERT_TRUE(mScanner.Find(0));
  // gLibraryLoaded follows the binding through the test: 0 after Find, which releases what it
  // bound, 1 after Initialize and 0 again after CloseDriver.
  EXPECT_EQ(gLibraryLoaded, 0) << "a find leaves nothing bound";
  EXPECT_EQ(KoraSim::OpenContexts(), 0u);
  ASSERT_EQ(mScanner.Initialize(), 0) << AlertText(0);
  EXPECT_EQ(gLibraryLoaded, 1);
  EXPECT_STRNE(mScanner.DeviceName(), "");
  short x = 0, y = 0;
  mScanner.GetBasicResolution(x, y);
  EXPECT_EQ(x, short(KoraSim::kOpticalDPI));
  EXPECT_EQ(y, short(KoraSim::kOpticalDPI));
  unsigned long res = 0;
  TRect<unsigned long> area;
  mScanner.GetBookScanArea(&res, &area);
  EXPECT_EQ(res, KoraSim::kOpticalDPI);
  EXPECT_GT(area.right, 0u);
  EXPECT_GT(area.bottom, 0u);
  unsigned char firmware[256], interface[256];
  mScanner.GetDriverInfo(firmware, interface);
  EXPECT_STREQ(reinterpret_cast<char*>(interface), "USB2.0");
  EXPECT_FALSE(mScanner.IsEnableFAU());
  EXPECT_EQ(mScanner.ChangeTheLamp(true, 0, 0), -20024) << "no film unit";
  mScanner.CloseDriver();
  EXPECT_EQ(gLibraryLoaded, 0);
  EXPECT_EQ(KoraSim::OpenContexts(), 0u);
  EXPECT_EQ(KoraAlertCount(), 0);
}

TEST_F(ScannerTest, AnUnpluggedScannerIsNotFoundAndItsOpenFailureIsShown) {
  KoraSim::Unplug(true);
  EXPECT_FALSE(mScanner.Find(0));
  EXPECT_EQ(KoraAlertCount(), 0) << "a find shows nothing";
  EXPECT_EQ(mScanner.Initialize(), kStatusOpenFailed);
  EXPECT_EQ(KoraAlertCount(), 1);
}

TEST_F(ScannerTest, InterfaceModeBindsOnlyWhenNothingIsBound) {
  // Starts with the other value, so the check for USB 2 passes only if the call really wrote its
  // result. The second half repeats this with the library already bound, and there the call must
  // leave that binding in place.
  EInterfaceMode mode = kInterfaceUSB1;
  EXPECT_EQ(mScanner.GetInterfaceMode(mode), 0);
  EXPECT_EQ(mode, kInterfaceUSB2);
  EXPECT_EQ(gLibraryLoaded, 0);
  Open();
  mode = kInterfaceUSB1;
  EXPECT_EQ(mScanner.GetInterfaceMode(mode), 0);
  EXPECT_EQ(mode, kInterfaceUSB2);
  EXPECT_EQ(gLibraryLoaded, 1);
}

TEST_F(ScannerTest, RequestsBecomeTheScanParameterRecord) {
  Open();
  unsigned long res = 0;
  TRect<unsigned long> glass;
  mScanner.GetBookScanArea(&res, &glass);
  // The glass width is asked of the device, so the case that is cut at the glass edge follows the
  // simulator's size instead of a fixed number.
  const UInt16 maxWidth = UInt16(glass.right);
  struct Case {
    const char* what;
    SRequest r;
    bool everyScan, secondColour;
    UInt16 matching;
    // Expected positions and sizes are in 1200ths of an inch whatever the scan resolution. At 300
    // dpi the factor is 4, so left 30 becomes 120 and width 600 becomes 2400; at 100 dpi it is 12,
    // so width 100 becomes 1200 although the scan itself runs at 150 dpi.
    UInt16 left, top, width, length;
    // The image type is 0 for line art, 2 for grey and 4 for colour; with the second colour mode
    // on it is 5 for matching 0 and 1, but 4 again for matching 2. The calibrate flag is 0 only
    // when every scan is to be calibrated.
    UInt8 mode, bits, threshold, calibrateFlag;
  };
  const Case cases[] = {
      {"grey inside the glass", {300, 300, 30, 60, 600, 90, 1, 8}, false, false, 0, 120, 240, 2400, 360, 2, 8, 128, 1},
      {"grey asked at 100 dpi scans at 150", {100, 100, 10, 0, 100, 50, 1, 16}, false, false, 0, 120, 0, 1200, 600,
       2, 16, 128, 1},
      {"line art with its threshold", {150, 150, 0, 0, 160, 20, 0, 1, 90}, false, false, 0, 0, 0, 1280, 160, 0, 1, 90, 1},
      {"colour calibrated every scan", {600, 600, 0, 0, 60, 6, 2, 24}, true, false, 0, 0, 0, 120, 12, 4, 24, 128, 0},
      {"colour document, matched 0", {300, 300, 0, 0, 30, 3, 2, 24}, false, true, 0, 0, 0, 120, 12, 5, 24, 128, 1},
      {"colour document, matched 1", {300, 300, 0, 0, 30, 3, 2, 48}, false, true, 1, 0, 0, 120, 12, 5, 48, 128, 1},
      {"colour document, matched 2", {300, 300, 0, 0, 30, 3, 2, 24}, false, true, 2, 0, 0, 120, 12, 4, 24, 128, 1},
      {"wider than the glass is cut", {1200, 1200, 100, 0, 100000, 10, 1, 8}, false, false, 0, 100, 0,
       UInt16(maxWidth - 100), 10, 2, 8, 128, 1},
  };
  // A preview must give the same record as a final scan, so each case runs both ways against the
  // same expected values.
  for (bool preview : {false, true}) {
    for (const Case& c : cases) {
      mScanner.SetCalibrateEveryScan(c.everyScan);
      mScanner.SetSecondColorMode(c.secondColour, c.matching);
      mScanner.Request(c.r, preview);
      SCANPARAMETER p;
      // Filling the record with 0xEE first makes a field that MakeScanParam does not write show
      // up, where a zeroed record could hide it.
      std::memset(&p, 0xEE, sizeof p);
      mScanner.MakeScanParam(p);
      const UInt16 res = c.r.xres == 100 ? 150 : UInt16(c.r.xres);
      EXPECT_EQ(p.wXResolution, res) << c.what;
      EXPECT_EQ(p.wYResolution, res) << c.what;
      EXPECT_EQ(p.wLeft, c.left) << c.what;
      EXPECT_EQ(p.wTop, c.top) << c.what;
      EXPECT_EQ(p.wWidth, c.width) << c.what;
      EXPECT_EQ(p.wLength, c.length) << c.what;
      EXPECT_EQ(p.wScanWidth, 0) << c.what;
      EXPECT_EQ(p.bImageType, c.mode) << c.what;
      EXPECT_EQ(p.bFilm, 0) << c.what;
      EXPECT_EQ(p.bBits, c.bits) << c.what;
      EXPECT_EQ(p.bThreshold, c.threshold) << c.what;
      EXPECT_EQ(p.bFilmOptions1, c.calibrateFlag) << c.what;
      const UInt8* b = reinterpret_cast<const UInt8*>(&p);
      // Pairs of byte offset and value that hold for all the cases. They are checked by raw
      // offset, so a change in the layout of the record is noticed as well as a change in a value.
      const UInt8 fixed[][2] = {{19, 1}, {20, 0}, {21, 0}, {22, 1}, {23, 0xFF}, {24, 0}, {25, 2}, {26, 0},
                                {27, 0}, {28, 0}, {29, 0}, {32, 0}, {33, 0}, {34, 0}, {35, 0}};
      for (const auto& f : fixed) EXPECT_EQ(b[f[0]], f[1]) << c.what << ": byte " << int(f[0]);
    }
  }
  // A scan resolution of 0 goes as 67 dpi, which the plug-in refuses.
  mScanner.Request({300, 300, 0, 0, 100, 10, 1, 8});
  mScanner.ScanAtResolution(0);
  SCANPARAMETER p;
  mScanner.MakeScanParam(p);
  EXPECT_EQ(p.wXResolution, 67);
  EXPECT_EQ(p.wYResolution, 67);
  EXPECT_EQ(exec_SetScanParameter(&p), kStatusBadParameter);
}

TEST_F(ScannerTest, PrescanResolutions) {
  // Each pair is the asked and the expected resolution. The value goes up to the next of 75, 150,
  // 300 and 600, so 100 becomes 150 and 301 becomes 600, and anything above is held at 600. The
  // second argument gives the same result for 0 and -1, while 1 gives 300 even for 75.
  const unsigned long cases[][2] = {{50, 75}, {75, 75}, {100, 150}, {150, 150}, {200, 300}, {301, 600}, {1200, 600}};
  for (const auto& c : cases) {
    unsigned long dpi = c[0];
    mScanner.GetPreScanDPI(dpi, 0);
    EXPECT_EQ(dpi, c[1]) << c[0];
    dpi = c[0];
    mScanner.GetPreScanDPI(dpi, -1);
    EXPECT_EQ(dpi, c[1]) << c[0];
  }
  unsigned long dpi = 75;
  mScanner.GetPreScanDPI(dpi, 1);
  EXPECT_EQ(dpi, 300u);
}

// Missing: calibrates; valid: does not; expired: asks, and calibrates only when told to;
// calibrate every scan: always. Each scan is then read to its end.
TEST_F(ScannerTest, PreparationCalibratesWhenTheCacheAsksForIt) {
  Open();
  mScanner.Request(kGrey300);
  struct Step {
    const char* what;
    int setUp;  // 0 nothing, 1 the cache aged, 2 calibrate every scan, 3 aged with alerts off
    DialogItemIndex answer;
    bool calibrates;
    long alerts;
  };
  // The order matters, as each step starts from the cache the previous one left: the valid cache
  // is the one written by the first step, and the declined step leaves an expired cache behind.
  const Step steps[] = {{"no cache yet", 0, 0, true, 0},
                        {"a valid cache", 0, 0, false, 0},
                        {"expired, declined", 1, kAlertStdAlertCancelButton, false, 1},
                        {"expired, accepted", 1, kAlertStdAlertOKButton, true, 1},
                        {"expired, alerts off", 3, kAlertStdAlertCancelButton, true, 0},
                        {"calibrated every scan", 2, 0, true, 0}};
  for (const Step& s : steps) {
    if (s.setUp == 1 || s.setUp == 3) AgeCache();
    // Lives until the end of this pass of the loop, so alerts stay off through the preparation and
    // are on again for the next step. With alerts off nobody can be asked, and the expired cache
    // is then calibrated without a question.
    std::unique_ptr<StDisableErr> quiet(s.setUp == 3 ? new StDisableErr : nullptr);
    mScanner.SetCalibrateEveryScan(s.setUp == 2);
    mScanner.Request(kGrey300);
    sAnswer = s.answer;
    KoraAlertClearLog();
    size_t before = ScansRun();
    ASSERT_EQ(mScanner.PrepareScan(false), 0) << s.what << ": " << AlertText(0);
    // The prepared scan itself counts as one, so only a second or later scan shows that a
    // calibration ran.
    EXPECT_EQ(ScansRun() - before > 1, s.calibrates) << s.what;
    EXPECT_EQ(KoraAlertCount(), s.alerts) << s.what;
    EXPECT_FALSE(CacheFile().empty()) << s.what;
    EXPECT_EQ(mScanner.Height(), kGrey300.height) << s.what;
    EXPECT_EQ(mScanner.RowBytes(), UInt32(kGrey300.width)) << s.what;
    // 90 lines do not divide by 7: twelve pieces bring 84 lines and the thirteenth brings the
    // remaining 6, so a short last piece is covered too.
    std::vector<UInt8> data = ReadAll(7);
    EXPECT_EQ(data.size(), size_t(kGrey300.width * kGrey300.height)) << s.what;
    EXPECT_EQ(KoraSim::Scans().back().linesDelivered, UInt32(kGrey300.height)) << s.what;
    mScanner.FinishScan();
    EXPECT_FALSE(mScanner.IsScanMode()) << s.what;
  }
}

TEST_F(ScannerTest, ReadsNoMoreLinesThanTheScanHas) {
  Open();
  mScanner.Request(kGrey300);
  ASSERT_EQ(mScanner.PrepareScan(false), 0) << AlertText(0);
  const long height = long(kGrey300.height), row = long(mScanner.RowBytes());
  // Ten rows more than the scan has, filled with a marker, so that a write past the delivered
  // lines can be seen.
  std::vector<UInt8> buffer(size_t((height + 10) * row), 0xA5);
  ASSERT_EQ(mScanner.ContinueScan(height - 4, buffer.data()), 0);
  // The first read took 86 of the 90 lines and overwrote the marker, so it is set again. The next
  // read asks for 10 lines and may fill only 4 rows, which leaves each byte from 2400 on at 0xA5.
  std::fill(buffer.begin(), buffer.end(), 0xA5);
  ASSERT_EQ(mScanner.ContinueScan(10, buffer.data()), 0);
  EXPECT_EQ(mScanner.LinesRead(), UInt32(height));
  for (size_t i = size_t(4 * row); i < buffer.size(); ++i) ASSERT_EQ(buffer[i], 0xA5) << "byte " << i;
  EXPECT_EQ(mScanner.ContinueScan(10, buffer.data()), 0) << "nothing left, nothing read";
  EXPECT_EQ(mScanner.LinesRead(), UInt32(height));
}

TEST_F(ScannerTest, ACancelAtAProgressStepEndsWithNoAlert) {
  Open();
  mScanner.Request(kGrey300);
  struct Step {
    short cancelAt;
    std::vector<short> reported;
  };
  // Each list holds the steps reported up to and including the one that cancels; nothing may be
  // reported after the abort is set.
  const Step steps[] = {{5, {7, 8, 5}}, {10, {7, 5, 6, 9, 10}}};
  for (const Step& s : steps) {
    std::vector<short> log;
    mScanner.SetScanCallbackProc(
        [](short step, void* data, unsigned char* abort) {
          auto* l = static_cast<std::vector<short>*>(data);
          l->push_back(step);
          if (step == l->front()) *abort = 1;
        },
        &log);
    // The callback has a single data pointer, so the first entry of the vector tells it where to
    // cancel and the reported steps follow. Cancelling at 5 gives 5, 7, 8, 5, and the first entry
    // is taken off before the comparison.
    log.push_back(s.cancelAt);
    EXPECT_EQ(mScanner.PrepareScan(false), userCanceledErr);
    EXPECT_EQ(mScanner.GetScanError(), userCanceledErr);
    log.erase(log.begin());
    EXPECT_EQ(log, s.reported);
    EXPECT_EQ(KoraAlertCount(), 0);
    EXPECT_FALSE(mScanner.IsScanMode());
  }
  // The device scan was stopped: the next preparation starts at once.
  ASSERT_EQ(mScanner.PrepareScan(false), 0) << AlertText(0);
  EXPECT_EQ(ReadAll(30).size(), size_t(kGrey300.width * kGrey300.height));
}

// A scan left open keeps the plug-in busy: the next preparation gives up after the bound
// with the busy status shown to the user and kept as the scan error.
TEST_F(ScannerTest, ABusyDeviceEndsThePreparationAfterTheBound) {
  Open();
  mScanner.Request(kGrey300);
  ASSERT_EQ(mScanner.PrepareScan(false), 0) << AlertText(0);
  // FinishScan is left out on purpose, because the scan still open is what makes the device busy.
  // The elapsed ticks are those of the virtual clock.
  UInt32 start = TickCount();
  EXPECT_EQ(mScanner.PrepareScan(false), kDeviceBusy);
  EXPECT_GE(TickCount() - start, kBusyRetryBound);
  EXPECT_EQ(mScanner.GetScanError(), kDeviceBusy);
  EXPECT_FALSE(mScanner.IsScanMode());
  ASSERT_EQ(KoraAlertCount(), 1);
  EXPECT_NE(AlertText(0).find("150"), std::string::npos) << AlertText(0);
  // Giving up must also have ended the scan that was left open, since this preparation succeeds
  // with no FinishScan in between.
  ASSERT_EQ(mScanner.PrepareScan(false), 0) << AlertText(1);
}

TEST_F(ScannerTest, UnpluggingMidScanEndsItAndTheNextOpenWorks) {
  Open();
  mScanner.Request(kGrey300);
  ASSERT_EQ(mScanner.PrepareScan(false), 0) << AlertText(0);
  std::vector<UInt8> buffer(size_t(10) * mScanner.RowBytes());
  ASSERT_EQ(mScanner.ContinueScan(10, buffer.data()), 0);
  KoraSim::Unplug(true);
  short err = mScanner.ContinueScan(10, buffer.data());
  EXPECT_NE(err, 0);
  EXPECT_EQ(mScanner.LinesRead(), 10u) << "a failed read counts nothing";
  EXPECT_EQ(KoraAlertCount(), 1);
  // The caller hands the read error to the model before FinishScan, so the scan is finished as a
  // failed one. CloseDriver must then release the library although the device is gone.
  mScanner.SetScanError(err);
  mScanner.FinishScan();
  mScanner.CloseDriver();
  EXPECT_EQ(gLibraryLoaded, 0);

  KoraSim::Unplug(false);
  // A second scanner object shows that the failed one left nothing bound. TearDown closes only the
  // fixture's scanner, so this one is closed at the end of the test. Alert 0 is already taken by
  // the failed read, so a new alert would have index 1.
  TestLF77 next;
  ASSERT_TRUE(next.Find(0));
  ASSERT_EQ(next.Initialize(), 0) << AlertText(1);
  next.Request(kGrey300);
  ASSERT_EQ(next.PrepareScan(false), 0) << AlertText(1);
  std::vector<UInt8> all(size_t(kGrey300.height) * next.RowBytes());
  EXPECT_EQ(next.ContinueScan(long(kGrey300.height), all.data()), 0);
  EXPECT_EQ(next.LinesRead(), UInt32(kGrey300.height));
  next.CloseDriver();
}

TEST_F(ScannerTest, CalibrationFromTheSettingsWritesTheCache) {
  // Runs without Open: the call binds the library itself and releases it again when done.
  EXPECT_EQ(mScanner.DoForcedCalibration(), 0);
  EXPECT_EQ(gLibraryLoaded, 0) << "bound for the calibration only";
  EXPECT_FALSE(CacheFile().empty());
  Open();
  // Any value but 0 will do here, so that the 0 checked below must have come from the plug-in. The
  // entry is called directly and needs a bound library, hence the Open before it.
  UInt8 state = 9;
  EXPECT_EQ(exec_GetCalibrationStatus(&state), 0);
  EXPECT_EQ(state, 0) << "the cache is valid";
}

// The calibration window, opened through the user interface's dialog scope and watched: its
// layout, whether it showed, and the device scans that ran while it was up.
struct SWatchedDialog {
  short layout;
  bool shown;
  size_t scansAtOpen;
  size_t scansAtClose;
  bool closed;
};
std::vector<SWatchedDialog> gDialogs;

void* WatchOpen(short layoutID, short* outError) {
  // The dialog is handed out as an untyped pointer and belongs to whoever opened it until
  // WatchClose deletes it. The closing count and the closed flag are filled in only then.
  auto* dialog = new ShowDlog(layoutID, outError, true);
  gDialogs.push_back({layoutID, dialog->GetWindow() && dialog->GetWindow()->IsVisible(), KoraSim::Scans().size(), 0,
                      false});
  return dialog;
}

void WatchClose(void* dialog) {
  delete static_cast<ShowDlog*>(dialog);
  // Updates the last entry, so it relies on dialogs not being nested and on an open having come
  // before. The window is looked up after the delete, as only then can its absence mean that it
  // was closed.
  gDialogs.back().scansAtClose = KoraSim::Scans().size();
  gDialogs.back().closed = LWindow::FindWindowByID(gDialogs.back().layout) == nullptr;
}

class CalibrationWindowTest : public ScannerTest {
 protected:
  void SetUp() override {
    ScannerTest::SetUp();
    // The window class must be registered before a layout that uses it is built, because it is
    // created through its class ID.
    URegistrar::RegisterClass(CLFWindow::class_ID, CLFWindow::Create);
    // Static, so that the table is still there after SetUp returns and the scanner calls the hooks
    // during a test.
    static const SCalibrationDialogHooks watch = {WatchOpen, WatchClose, UUI::UpdateLFWindow};
    CDevScanner::SetCalibrationDialogHooks(&watch);
    gDialogs.clear();
  }
  void TearDown() override {
    // The hooks belong to the class and not to one scanner, so they would stay in force for later
    // tests if they were not taken out.
    CDevScanner::SetCalibrationDialogHooks(nullptr);
    ScannerTest::TearDown();
  }
};

TEST_F(CalibrationWindowTest, ItShowsWhileTheDeviceCalibratesAndClosesAfterAlsoOnFailure) {
  const long windows = KoraWindowCount();
  ASSERT_EQ(mScanner.DoForcedCalibration(), 0);
  ASSERT_EQ(gDialogs.size(), 1u);
  EXPECT_EQ(gDialogs[0].layout, CDevScanner::kCalibrationDialogID);
  EXPECT_TRUE(gDialogs[0].shown);
  EXPECT_GT(gDialogs[0].scansAtClose, gDialogs[0].scansAtOpen) << "the calibration ran inside";
  EXPECT_TRUE(gDialogs[0].closed);
  EXPECT_EQ(KoraWindowCount(), windows);

  Open();
  // Makes the calibration fail while the window is up, to show that the error path closes it as
  // well. The fault is cleared right after, so it does not reach the teardown.
  KoraSim::CarriageNeverHome(true);
  EXPECT_NE(mScanner.DoCalibration(), 0);
  KoraSim::ClearFaults();
  ASSERT_EQ(gDialogs.size(), 2u);
  EXPECT_TRUE(gDialogs[1].shown);
  EXPECT_TRUE(gDialogs[1].closed);
  EXPECT_EQ(KoraWindowCount(), windows);
}

TEST_F(CalibrationWindowTest, AnExpiredCalibrationAnsweredYesShowsItBeforeTheScan) {
  Open();
  mScanner.Request(kGrey300);
  ASSERT_EQ(mScanner.PrepareScan(false), 0) << AlertText(0);  // no cache yet: calibrates
  ASSERT_EQ(gDialogs.size(), 1u);
  mScanner.FinishScan();
  // Needs the cache written by the first preparation. That preparation has opened one window
  // already, so the one for the expired cache is entry 1.
  AgeCache();
  sAnswer = kAlertStdAlertOKButton;
  mScanner.Request(kGrey300);
  ASSERT_EQ(mScanner.PrepareScan(false), 0) << AlertText(0);
  ASSERT_EQ(gDialogs.size(), 2u);
  EXPECT_EQ(gDialogs[1].layout, CDevScanner::kCalibrationDialogID);
  EXPECT_TRUE(gDialogs[1].shown);
  EXPECT_GT(gDialogs[1].scansAtClose, gDialogs[1].scansAtOpen);
  EXPECT_TRUE(gDialogs[1].closed);
  mScanner.FinishScan();
}

// The scripted plug-in shows what was sent.
class ScriptedScannerTest : public ScannerTest {
 protected:
  void SetUp() override {
    ScannerTest::SetUp();
    KoraTestPlugInReset();
    // The existing folder has to go first, since a link cannot be created where something already
    // exists. All this must happen before a test calls Open, which binds the plug-in found at this
    // path.
    std::filesystem::remove_all(mRoot.Path() + kDevicePlugInPath);
    std::filesystem::create_directory_symlink(KORA_TEST_PLUGIN, mRoot.Path() + kDevicePlugInPath);
  }
  static TestPlugInScript& Script() { return *KoraTestPlugInScript(); }
};

TEST_F(ScriptedScannerTest, GammaGoesOnOneChannelForLineArtAndThreeOtherwise) {
  Open();
  const SRequest requests[] = {{300, 300, 0, 0, 800, 10, 0, 1}, {300, 300, 0, 0, 100, 10, 1, 8},
                               {300, 300, 0, 0, 100, 10, 2, 24}};
  const std::vector<int> channels[] = {{0}, {1, 2, 3}, {1, 2, 3}};
  for (int i = 0; i < 3; ++i) {
    // Both logs only grow, so they are emptied for each request.
    Script().gammaChannels.clear();
    Script().calls.clear();
    mScanner.Request(requests[i]);
    ASSERT_EQ(mScanner.PrepareScan(false), 0) << AlertText(0);
    EXPECT_EQ(Script().gammaChannels, channels[i]) << i;
    std::vector<std::string> want = {"GetCalibrationStatus"};
    // One gamma call for each channel: line art gives 5 calls in all, grey and colour give 7. The
    // whole list is compared, so an extra call or a changed order fails too.
    want.insert(want.end(), channels[i].size(), "SetSecondGamma");
    for (const char* c : {"SetScanParameter", "GetDataStatus", "StartScan"}) want.push_back(c);
    EXPECT_EQ(Script().calls, want) << i;
    mScanner.FinishScan();
  }
}

// 162 and 164 are read successes; a failure, also one without a code, is shown and counts
// no lines.
TEST_F(ScriptedScannerTest, ReadStatusesDecideWhetherLinesCount) {
  Open();
  struct Case {
    bool silent;
    UInt8 code;
    short result;
    UInt32 counted;
    long alerts;
  };
  const Case cases[] = {{false, 162, 0, 4, 0}, {false, 164, 0, 4, 0}, {false, kStatusIOFailed, kStatusIOFailed, 0, 1},
                        {true, 0, kDeviceNotBound, 0, 1}};
  for (const Case& c : cases) {
    mScanner.Request(kGrey300);
    ASSERT_EQ(mScanner.PrepareScan(false), 0);
    KoraAlertClearLog();
    // The failure is set only after the preparation, which has to succeed, and is taken back
    // before FinishScan, so that it strikes the read alone.
    Script().failSilently = c.silent;
    Script().failCode = c.code;
    std::vector<UInt8> buffer(size_t(4) * mScanner.RowBytes());
    EXPECT_EQ(mScanner.ContinueScan(4, buffer.data()), c.result) << int(c.code);
    EXPECT_EQ(mScanner.LinesRead(), c.counted) << int(c.code);
    EXPECT_EQ(KoraAlertCount(), c.alerts) << int(c.code);
    Script().failSilently = false;
    Script().failCode = 0;
    mScanner.FinishScan();
  }
}

// The film unit's "not ready yet" is waited for on the main thread: only briefly.
TEST_F(ScriptedScannerTest, AFilmUnitThatStaysUnreadyEndsTheCalibrationSoon) {
  Open();
  Script().calls.clear();
  Script().failCode = kDeviceWaitFilm;
  // Limits the failure to this entry, so GetTPUMode still succeeds and only the switch of the film
  // unit is retried.
  Script().failEntry = "SetTPUMode";
  UInt32 start = TickCount();
  EXPECT_EQ(mScanner.DoCalibration(), kDeviceWaitFilm);
  UInt32 waited = TickCount() - start;
  EXPECT_GE(waited, kBusyRetryBound);
  // The wait may overrun the bound by less than two retry intervals.
  EXPECT_LT(waited, kBusyRetryBound + 2 * kBusyRetryInterval);
  // One GetTPUMode and at least two tries of SetTPUMode, which shows that the call was really
  // repeated.
  ASSERT_GE(Script().calls.size(), 3u);
  EXPECT_EQ(Script().calls.front(), "GetTPUMode");
  EXPECT_EQ(Script().calls.back(), "SetTPUMode") << "no calibration without the film unit";
  EXPECT_EQ(KoraAlertCount(), 0) << "the caller reports it";
}

}  // namespace
