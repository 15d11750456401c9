// The scan thread on a scanner whose device gives known lines: the band plan, spooling and
// banding into the FIFO, resampling, the filters' geometry, cancels, spool read errors and
// failing line stages.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "CCommonRoutine.h"
#include "CImageBuffer.h"
#include "CScanFlow.h"
#include "CScanThread.h"
#include "CScanner.h"
#include "CThread.h"
#include "CoreTestSupport.h"
#include "FImage.h"
#include "Files.h"
#include "LAttachment.h"
#include "Threads.h"
#include "VEXAC.h"

namespace {

// Runs whole scans on a scanner whose bytes are computed by Sample, so a test can work out any
// byte that should come out. Run starts a scan and plays the host: it yields to the scan thread
// and drains rows until that thread has stopped. A Watcher attached to the thread receives the
// messages sent at the scan's stages, and tests use it to count bands, look at the spool file,
// damage it or cancel. Results come back as the drained bytes, the scan error and the scanner's
// counters.
typedef std::vector<uint8_t> Bytes;

// Row 2, byte 5 gives 14 + 15 = 29. Neighbouring rows differ by 7, so a skipped or swapped line
// shows; the pattern repeats after 256 rows, so a shift by that many would not.
uint8_t Sample(uint32_t row, uint32_t byte) { return uint8_t((row * 7 + byte * 3) & 0xFF); }

// A scanner whose device gives row r byte b = Sample(r, b).
class LineScanner : public CScanner {
 public:
  void SetFilmScanArea(TRect<unsigned long>&) override {}
  // The row counter goes back to 0 here, so that a second scan on the same scanner yields the same
  // bytes as the first.
  short StartScan() override {
    mNext = 0;
    return CScanner::StartScan();
  }
  short ContinueScan(long lines, unsigned char* dst) override {
    // mNext runs on across calls, so the rows keep their place in the scan however the lines are
    // split over reads.
    for (long l = 0; l < lines; ++l, ++mNext)
      for (uint32_t b = 0; b < ScanInfo().rowBytes; ++b) dst[size_t(l) * ScanInfo().rowBytes + b] = Sample(mNext, b);
    ++deviceReads;
    // The read itself still succeeds; the cancel travels only through the scan error. A
    // cancelAtRow of 0 turns this off.
    if (cancelAtRow && mNext >= cancelAtRow) SetScanError(-128);  // as the controller does on a cancel
    return noErr;
  }
  void FinishScan() override {
    ++finishes;
    CScanner::FinishScan();
  }
  unsigned long GetBandPixel(bool) override { return 1; }
  void GetDeviceName(unsigned char* dst) override { std::strcpy(reinterpret_cast<char*>(dst), "RT-51300K       "); }

  // Asked resolution, area in asked pixels, colour kind and bits; the device scans at x, y.
  void Request(uint32_t dpi, uint32_t width, uint32_t height, UInt8 kind, UInt8 bits, uint32_t x, uint32_t y,
               std::function<void(SScanParam&)> more = nullptr) {
    SScanParam p;
    p.xResolution = p.yResolution = float(dpi);
    p.area = TRect<double>(0, 0, width, height);
    p.scanColorMode = p.outputColorMode = kind;
    p.scanBits = p.outputBits = bits;
    p.removeDust = 3;
    p.colorSetting = 2;
    // The extra settings come last so that they can replace any default above, as the failing
    // stage test does with colorSetting.
    if (more) more(p);
    // A failed ASSERT leaves only this helper, not the test that called it.
    ASSERT_EQ(SetScanParam(&p, false, x, y), 0);
  }

  int deviceReads = 0;
  int finishes = 0;
  uint32_t cancelAtRow = 0;

 protected:
  // The static_cast in the fixture's SetUp relies on the thread being of this type.
  CThread* CreateScanThread() override { return new CScanThread(this, kWorkerStackSize); }

 private:
  uint32_t mNext = 0;
};

// Counts the messages the thread offers; may answer one of them with a cancel, or act on one.
class Watcher : public LAttachment {
 public:
  // Indexed by message minus 10000, so slots 1 to 6 are used and slot 0 stays 0.
  int count[7] = {};
  long cancelOn = 0;
  std::function<void(long)> onMessage;

 protected:
  void ExecuteSelf(MessageT message, void* data) override {
    // Counted before onMessage runs, so a callback sees a count that includes the current message.
    if (message >= 10001 && message <= 10006) ++count[message - 10000];
    if (message == cancelOn && data) static_cast<SScanAttachRecord*>(data)->cancel = 1;
    if (onMessage) onMessage(message);
  }
};

// Where the driver keeps its temporary files.
std::string SpoolPath() {
  short vRefNum = 0;
  SInt32 dirID = 0;
  char path[1024] = {};
  // An empty path marks a failure, which SpoolExists reports instead of taking it for a missing
  // file.
  if (kFindTempFolder(&vRefNum, &dirID) != noErr || KoraPathOfDir(vRefNum, dirID, path, sizeof path) != noErr)
    return "";
  return std::string(path) + "/~LFTemp.tmp";
}

class ScanThreadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CThread::SetMainThreadID();
    scanner = new LineScanner;
    ASSERT_EQ(scanner->Initialize(), 0);
    thread = static_cast<CScanThread*>(scanner->GetScanThread());
    ASSERT_NE(thread, nullptr);
    watcher = new Watcher;
    thread->AddAttachment(watcher);
  }
  void TearDown() override {
    delete scanner;
    delete flow;
    CThread::CleanupThreads();
  }
  void Flow(uint32_t kind, uint32_t mask) {
    // Made on first use and then changed in place, so a test may switch flows between scans.
    if (!flow) flow = new CScanFlow;
    flow->Change({kind, 0, mask});
  }
  // Runs a scan and drains the FIFO as the transfer does; stopAfter rows, then the host cancels.
  Bytes Run(uint32_t rowBytes, uint32_t stopAfter = 0) {
    EXPECT_EQ(scanner->Scan(), 0);
    Bytes out;
    Bytes row(rowBytes);
    // The bound lets a thread that never stops end in failed expectations instead of a hang.
    for (int guard = 0; guard < 10000000; ++guard) {
      CThread::Yield(nullptr);
      // With 4000-byte rows and stopAfter 10, draining ends at 40000 bytes. From then on the loop
      // only yields, so the thread has to notice the cancel without the FIFO being emptied.
      if (stopAfter && out.size() / rowBytes >= stopAfter) {
        scanner->SetScanError(-128);  // the host's cancel: nothing more is drained
        if (thread->GetState() == kStoppedThreadState) break;
        continue;
      }
      // Goes in as the number of rows wanted and comes back as the number delivered; 0 means
      // nothing was ready.
      unsigned long n = 1;
      scanner->GetImageData(n, row.data());
      if (n) {
        out.insert(out.end(), row.begin(), row.end());
        continue;
      }
      // Looked at only after an empty read, so rows still in the FIFO when the thread stops are
      // drained as well.
      if (thread->GetState() == kStoppedThreadState) break;
    }
    return out;
  }
  bool SpoolExists() const {
    EXPECT_NE(SpoolPath(), "");
    struct stat st;
    return stat(SpoolPath().c_str(), &st) == 0;
  }

  FrameworkSession session{true};
  LineScanner* scanner = nullptr;
  CScanThread* thread = nullptr;
  Watcher* watcher = nullptr;
  CScanFlow* flow = nullptr;
};

TEST(ScanThreadPlan, BandsHoldNearHalfAMegabyteOfTwentyFourToSixtyFourRows) {
  struct Case {
    uint32_t rowBytes, lines;
  };
  // Of 6000-byte rows 87 would fit in 524288 bytes, cut to 64; of 30000-byte rows only 17, raised
  // to 24. Rows of 13107 bytes fit 40 times, yet the band expected is 32.
  for (const Case& c : {Case{6000, 64}, Case{30000, 24}, Case{100, 64}, Case{524288 / 40, 32}})
    EXPECT_EQ(CScanThread::CalcBandPixel(c.rowBytes), c.lines) << c.rowBytes;

  struct Info {
    UInt8 kind, bits;
    uint32_t bitsPerPixel, bytesPerPixel, rowBytes;
  };
  // Line art has no whole byte per pixel, hence 0, and its 10 bits round up to 2 bytes a row. The
  // others are width times bytes per pixel, so the width must be set before the call.
  for (const Info& i : {Info{kScanLineArt, 1, 1, 0, 2}, Info{kScanGray, 8, 8, 1, 10}, Info{kScanGray, 16, 16, 2, 20},
                        Info{kScanColor, 24, 24, 3, 30}, Info{kScanColor, 48, 48, 6, 60}}) {
    SImageInfo info;
    info.width = 10;
    CScanThread::SetImageInfo(info, i.kind, i.bits);
    EXPECT_EQ(info.bitsPerPixel, i.bitsPerPixel);
    EXPECT_EQ(info.bytesPerPixel, i.bytesPerPixel);
    EXPECT_EQ(info.rowBytes, i.rowBytes);
  }
}

TEST_F(ScanThreadTest, TheDeviceLinesReachTheFifoInOrderBandByBandAndTheSpoolIsGone) {
  Flow(8, kFlowMaskGray8);
  scanner->Request(300, 6000, 1000, kScanGray, 8, 300, 300);
  bool spooled = false;
  watcher->onMessage = [&](long m) { spooled = spooled || (m == kScanMsgBandRead && SpoolExists()); };
  const Bytes out = Run(6000);
  EXPECT_TRUE(spooled) << "the bands are read from the spool file";
  ASSERT_EQ(out.size(), size_t(6000) * 1000);
  // Steps of 111 end on row 999, the very last, so the short final band is checked too.
  for (uint32_t r = 0; r < 1000; r += 111)
    for (uint32_t b = 0; b < 6000; b += 997) ASSERT_EQ(out[size_t(r) * 6000 + b], Sample(r, b)) << r << " " << b;
  EXPECT_EQ(scanner->GetScanError(), 0);
  EXPECT_EQ(scanner->deviceReads, 1000) << "one device read a line while spooling";
  EXPECT_EQ(watcher->count[kScanMsgDeviceRead - 10000], 1000);
  // 1000 lines are 15 full bands of 64, which is 960, plus one of 40.
  EXPECT_EQ(watcher->count[kScanMsgBandRead - 10000], 16) << "bands of 64 lines, the last of 40";
  EXPECT_EQ(watcher->count[kScanMsgBandProcess - 10000], 16);
  EXPECT_EQ(watcher->count[kScanMsgEnd - 10000], 1);
  EXPECT_FALSE(thread->HasFirstZoom() || thread->HasSecondZoom());
  EXPECT_FALSE(SpoolExists());

  // The thread runs the next job on the next resume.
  const Bytes again = Run(6000);
  EXPECT_EQ(again, out);
}

TEST_F(ScanThreadTest, ResamplersOpenOnlyWhereTheGeometryNeedsThem) {
  // The mid fields are what GetScanImageInfo should report: the asked size scaled by the
  // resolution ratio. In the reduced output case 60 x 40 pixels at 150 dpi become 120 x 80 at 300,
  // and the second resampler brings them back down. With descreen the size stays at the asked 60 x
  // 40.
  struct Case {
    const char* what;
    uint32_t dpi, scanX, scanY, width, height;
    uint16_t descreen;
    bool first, second;
    uint32_t midWidth, midHeight, midX, midY;
  };
  const Case cases[] = {
      {"same geometry", 300, 300, 300, 120, 90, 0, false, false, 120, 90, 300, 300},
      {"x and y differ", 300, 600, 300, 120, 90, 0, true, true, 240, 90, 600, 300},
      {"descreen at 150 dpi", 150, 600, 300, 60, 40, 1, false, false, 60, 40, 150, 150},
      {"reduced output", 150, 300, 300, 60, 40, 0, false, true, 120, 80, 300, 300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Flow(7, kFlowMaskColor24);
    scanner->Request(c.dpi, c.width, c.height, kScanColor, 24, c.scanX, c.scanY,
                     [&](SScanParam& p) { p.descreen = c.descreen; });
    bool first = false, second = false;
    // The resamplers are looked at while a band is being processed, not after the scan. The
    // callback refers to this turn's locals, so it is set anew before each Run.
    watcher->onMessage = [&](long m) {
      if (m != kScanMsgBandProcess) return;
      first = thread->HasFirstZoom();
      second = thread->HasSecondZoom();
    };
    const Bytes out = Run(c.width * 3);
    EXPECT_EQ(scanner->GetScanError(), 0);
    EXPECT_EQ(out.size(), size_t(c.width) * 3 * c.height) << "the host gets the asked size";
    EXPECT_EQ(first, c.first);
    EXPECT_EQ(second, c.second);
    const SImageInfo& mid = thread->GetScanImageInfo();
    EXPECT_EQ(mid.width, c.midWidth);
    EXPECT_EQ(mid.height, c.midHeight);
    EXPECT_EQ(mid.xResolution, c.midX);
    EXPECT_EQ(mid.yResolution, c.midY);
  }
}

TEST_F(ScanThreadTest, CancelWhileSpoolingEndsWithMinus128AndDeletesTheSpool) {
  Flow(8, kFlowMaskGray8);
  scanner->Request(300, 200, 300, kScanGray, 8, 300, 300);
  scanner->cancelAtRow = 50;
  const Bytes out = Run(200);
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(scanner->GetScanError(), -128);
  // The 50th read raises the cancel, and at most one more may slip through before the thread sees
  // it.
  EXPECT_LE(scanner->deviceReads, 51);
  EXPECT_EQ(watcher->count[kScanMsgBandRead - 10000], 0);
  EXPECT_FALSE(SpoolExists());
}

TEST_F(ScanThreadTest, CancelWhileWaitingOnAFullFifoEndsWithMinus128AndDeletesTheSpool) {
  Flow(8, kFlowMaskGray8);
  scanner->Request(300, 4000, 1200, kScanGray, 8, 300, 300);  // 4.8 MB: more than the FIFO holds
  const Bytes out = Run(4000, 10);
  EXPECT_GE(out.size(), size_t(4000) * 10);
  EXPECT_LT(out.size(), size_t(4000) * 1200);
  EXPECT_EQ(scanner->GetScanError(), -128);
  EXPECT_EQ(scanner->deviceReads, 1200) << "the whole scan was spooled first";
  EXPECT_FALSE(SpoolExists());
}

TEST_F(ScanThreadTest, ASpoolThatCannotBeReadBackEndsTheScanWithAnError) {
  Flow(8, kFlowMaskGray8);
  scanner->Request(300, 100, 200, kScanGray, 8, 300, 300);
  const std::string path = SpoolPath();
  watcher->onMessage = [&](long m) {
    if (m == kScanMsgBandRead && watcher->count[kScanMsgBandRead - 10000] == 2) {
      // The second band needs rows 64 to 127, but the file now ends after row 69, so the read runs
      // into the end of the file. The cut happens while the message is handled, before the band is
      // read.
      ASSERT_EQ(truncate(path.c_str(), 100 * 70), 0) << path;
    }
  };
  const Bytes out = Run(100);
  EXPECT_EQ(scanner->GetScanError(), eofErr);
  EXPECT_EQ(out.size(), size_t(100) * 64) << "only the band read before the damage";
  EXPECT_FALSE(SpoolExists());
}

TEST_F(ScanThreadTest, AnAttachmentCancelAtTheEndTurnsAGoodScanIntoACancel) {
  Flow(8, kFlowMaskGray8);
  scanner->Request(300, 50, 30, kScanGray, 8, 300, 300);
  watcher->cancelOn = kScanMsgEnd;
  const Bytes out = Run(50);
  // Every row has already reached the host, so only the error code, not the amount of data, tells
  // it that the scan was cancelled.
  EXPECT_EQ(out.size(), size_t(50) * 30);
  EXPECT_EQ(scanner->GetScanError(), -128);
}

TEST_F(ScanThreadTest, AFailingLineStageEndsTheScanAndLeavesNoStageSetUp) {
  const Bytes unmeasured(kVEXACBlockSize);
  scanner->SetVexaC(const_cast<uint8_t*>(unmeasured.data()));
  scanner->Request(300, 40, 30, kScanColor, 24, 300, 300, [](SScanParam& p) { p.colorSetting = 0; });
  Flow(6, kFlowMaskColor24);
  const Bytes out = Run(120);
  // The stage's code is narrowed to 16 bits for the comparison with the scan error.
  EXPECT_EQ(scanner->GetScanError(), int16_t(kVEXACBadBlock));
  EXPECT_TRUE(out.empty()) << "no row of the failed band reaches the FIFO";
  // This state is static, not held by the thread, so a stage left set up would carry over into the
  // next scan.
  EXPECT_FALSE(FImage::IsVexaCInitialized());
  EXPECT_FALSE(SpoolExists());
}

}  // namespace
