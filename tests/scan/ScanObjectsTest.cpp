// The scanner object's tables and request, the scan-flow table, the line FIFO with a worker
// that fills it, and the rotated band store.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "CImageBuffer.h"
#include "CRotateBand.h"
#include "CScanFlow.h"
#include "CScanner.h"
#include "CThread.h"
#include "CoreTestSupport.h"
#include "Files.h"
#include "TableText.h"
#include "MacMemory.h"
#include "TWAIN/TWAIN.h"

// Lets a test put its own worker into mScanThread, so Producer can run where the scanner expects
// its scan thread.
struct CScannerTestAccess {
  static void SetScanThread(CScanner* s, CThread* t) { s->mScanThread = t; }
};

namespace {

class TestScanner : public CScanner {
 public:
  // The film area hook does nothing here, so the rectangle passed in keeps its values.
  void SetFilmScanArea(TRect<unsigned long>&) override {}
};

// ---- scan-flow table

uint32_t TableChecksum() {
  // Hashes whole 32-bit words instead of bytes. The multiplier is odd, so each step is reversible
  // and a change to a single word always changes the result.
  uint32_t h = 2166136261u;
  const uint32_t* w = reinterpret_cast<const uint32_t*>(sScanFlow);
  for (size_t i = 0; i < sNumOfScanFlow * 11; ++i) h = (h ^ w[i]) * 16777619u;
  return h;
}

// The row count and checksum are literals, so an intended edit of the table has to update them
// here and in the text copy the next test reads.
TEST(ScanFlow, TableSizeAndContentArePinned) {
  EXPECT_EQ(sNumOfScanFlow, 23u);
  EXPECT_EQ(TableChecksum(), 0xdee692deu);
}

TEST(ScanFlow, EveryWordIsTheOneItsTextCopyPrints) {
  const KoraTextTable text = KoraReadTextTable("ScanFlow.txt", "sScanFlow");
  ASSERT_EQ(text.rows.size(), size_t(sNumOfScanFlow));
  static_assert(sizeof(SScanFlow) == 11 * sizeof(uint32_t), "eleven words a row");
  for (size_t r = 0; r < text.rows.size(); ++r) {
    // Twelve cells make a row: its 1-based number, then the eleven words, which is why word w is
    // compared with cell w + 1.
    ASSERT_EQ(text.rows[r].size(), 12u);
    EXPECT_EQ(std::stoul(text.rows[r][0]), r + 1);
    uint32_t words[11];
    std::memcpy(words, &sScanFlow[r], sizeof words);
    for (size_t w = 0; w < 11; ++w)
      EXPECT_EQ(words[w], std::stoul(text.rows[r][w + 1])) << "row " << r + 1 << ", " << text.header[w + 1];
  }
}

TEST(ScanFlow, KeysFindTheFirstRowSharingAMaskBit) {
  CScanFlow flow;
  struct SCase {
    SFlowHeader key;
    int row;  // 1-based row of the table, 0 none, -1 the 16-bit grey fallback
  } cases[] = {
      {{6, 0, kFlowMaskColor24}, 4},  {{0, 0, kFlowMaskGray16}, 2}, {{0, 0, kFlowMaskColor48}, 1},
      {{8, 0, kFlowMaskGray8}, 19},   {{10, 0, kFlowMaskBW}, 23},   {{6, 1, kFlowMaskColor24}, 0},
      {{7, 0, kFlowMaskGray8}, 0},    {{9, 0, kFlowMaskColor48}, 0}, {{6, 0, kFlowMaskGray16}, -1},
      {{8, 0, kFlowMaskGray16}, -1},  {{7, 0, kFlowMaskGray16}, 0}, {{9, 0, kFlowMaskGray16}, 0},
  };
  // A key that matches nothing normally gives null, but 16-bit grey with flow kind 6 or 8 gets a
  // fallback row, while kinds 7 and 9 do not. Film value 1 finds no row even where 0 does.
  for (const SCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.key.flowKind) + "/" + std::to_string(c.key.film) + "/" +
                 std::to_string(c.key.pixelTypeMask));
    const SScanFlow* row = flow.Get(c.key);
    if (c.row > 0) {
      EXPECT_EQ(row, &sScanFlow[c.row - 1]);
    } else if (c.row < 0) {
      // No row number is claimed for the fallback, so it is recognised by its fields and not by
      // its address.
      ASSERT_NE(row, nullptr);
      EXPECT_EQ(row->pixelTypeMask, kFlowMaskGray16);
      EXPECT_EQ(row->scanFormat, kFlowFormatColor48);  // green of a 48-bit scan
      EXPECT_EQ(row->colorToGray, 2u);
    } else {
      EXPECT_EQ(row, nullptr);
    }
  }
  const SScanFlow* row4 = flow.Get({6, 0, 1});
  EXPECT_EQ(row4->degamma, 4u);
  EXPECT_EQ(row4->softMasking, 1u);
  EXPECT_EQ(row4->toneCurves, 2u);
  EXPECT_EQ(row4->device2ndGamma, 3u);
}

TEST(ScanFlow, ChangeMakesEvenANullRowCurrentAndANewObjectReplacesTheOld) {
  // Creating a CScanFlow also makes it the object GetScanFlow returns, so it has to live on the
  // heap: the next one created deletes it.
  CScanFlow* first = new CScanFlow;
  EXPECT_EQ(first->Change({6, 0, 1}), &sScanFlow[3]);
  EXPECT_EQ(first->GetCurrent(), &sScanFlow[3]);
  EXPECT_EQ(first->Change({6, 1, 1}), nullptr);  // film: no row, none current
  EXPECT_EQ(first->GetCurrent(), nullptr);
  CScanFlow* second = new CScanFlow;  // deletes the first
  EXPECT_EQ(CScanFlow::GetScanFlow(), second);
  // Only the second object is deleted here. The first went when the second was made, and deleting
  // it again would free it twice.
  delete second;
  EXPECT_EQ(CScanFlow::GetScanFlow(), nullptr);
  EXPECT_EQ(FlowMaskOfColorMode(2), kFlowMaskGray16);
  EXPECT_EQ(FlowMaskOfColorMode(4), kFlowMaskColor24);
  // A mode without a mask gives 0, which has no bit in common with a row.
  EXPECT_EQ(FlowMaskOfColorMode(6), 0u);
}

// ---- line FIFO

std::vector<unsigned char> Lines(int first, int count, int bytes) {
  // Each line is filled with its own number, so one byte tells which line it came from: Lines(1,
  // 5, 4) gives 1 1 1 1 2 2 2 2 up to 5. Numbers above 255 would wrap in the cast.
  std::vector<unsigned char> v;
  for (int i = 0; i < count; ++i) v.insert(v.end(), size_t(bytes), (unsigned char)(first + i));
  return v;
}

// The count passed by pointer works both ways: lines offered going in, lines taken coming out.
// Without a count, Append takes one line and fails when there is no room for it.
TEST(ImageBuffer, AppendsUntilFullAndReadsAndSeeksFromTheFront) {
  CImageBuffer fifo(4, 3);
  auto five = Lines(1, 5, 4);
  unsigned long count = 5;
  ASSERT_TRUE(fifo.Append(five.data(), &count));
  EXPECT_EQ(count, 3u);
  count = 2;
  EXPECT_FALSE(fifo.Append(five.data(), &count));  // full: the count stays
  EXPECT_EQ(count, 2u);
  EXPECT_FALSE(fifo.Append(five.data()));

  CImageBuffer room(4, 5);
  ASSERT_TRUE(room.Append(five.data()));
  ASSERT_TRUE(room.Append(five.data() + 4));
  ASSERT_TRUE(room.Append(five.data() + 8));
  count = 5;
  ASSERT_TRUE(room.Append(five.data(), &count));  // room for 2: the first two of the five
  EXPECT_EQ(count, 2u);
  // Ten lines of room, although only five are stored: Read must cut the wanted count down to what
  // is there.
  std::vector<unsigned char> got(40, 0xEE);
  unsigned long want = 10;
  room.Read(got.data(), want);
  EXPECT_EQ(want, 5u);
  EXPECT_EQ(std::vector<unsigned char>(got.begin(), got.begin() + 20),
            (std::vector<unsigned char>{1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 1, 1, 1, 1, 2, 2, 2, 2}));
  want = 3;
  room.Read(got.data(), want);
  EXPECT_EQ(want, 0u);  // empty

  count = 5;
  // The read above freed all five places, so five lines fit again.
  ASSERT_TRUE(room.Append(five.data(), &count));
  room.Seek(2);
  EXPECT_EQ(room.GetCurrentPos(), 3u);
  EXPECT_EQ(room.GetImagePtr()[0], 3);
  EXPECT_EQ(room.GetImagePtr()[8], 5);
  // Seeking past the stored lines empties the FIFO; the position stops at 0 and does not wrap
  // below it.
  room.Seek(10);
  EXPECT_EQ(room.GetCurrentPos(), 0u);
}

TEST(ImageBuffer, ABlockThatCannotBeHadIsRaised) {
  KoraMemSetFailAfter(0);
  try {
    CImageBuffer fifo(1000, 1000);
    ADD_FAILURE() << "no error";
  } catch (const LException& e) {
    EXPECT_EQ(e.GetErrorCode(), memFullErr);
  }
  // Reached whether or not the constructor raised the error, so the allocation failure does not
  // carry over into later tests.
  KoraMemSetFailAfter(-1);
}

// ---- scanner object

TEST(Scanner, DefaultResolutionAndCropTables) {
  EXPECT_EQ(CScanner::GetDPI(kResModeDescreenLimit, 0), 600);
  EXPECT_EQ(CScanner::GetDPI(kResModeDustLimit, 0), 2400);
  EXPECT_EQ(CScanner::GetDPI(kResModePaperBase, 0), 1200);
  EXPECT_EQ(CScanner::GetDPI(kResModeList, 4), 9600);
  // The list has five entries, so index 4 is the last; an index past it, a negative index and an
  // unknown mode all give -1.
  EXPECT_EQ(CScanner::GetDPI(kResModeList, 5), -1);
  EXPECT_EQ(CScanner::GetDPI(kResModePreview, -1), -1);
  EXPECT_EQ(CScanner::GetDPI(EDefaultResMode(20), 0), -1);
  long count = 0;
  EXPECT_NE(CScanner::GetDPIList(kResModeList, count), nullptr);
  EXPECT_EQ(count, 5);
  EXPECT_EQ(CScanner::GetDPIList(EDefaultResMode(25), count), nullptr);
  EXPECT_EQ(count, 0);
  SCropSize a4 = CScanner::GetCropSize(kCropModeA4);
  EXPECT_EQ(a4.width, 2552u);
  EXPECT_EQ(a4.height, 3508u);
  SCropSize none = CScanner::GetCropSize(ECropMode(9));
  EXPECT_EQ(none.mode + none.resolution + none.width + none.height, 0u);
}

TEST(Scanner, ResolutionLookUps) {
  long x, y;
  // A request above the table ends at 1200 by 2400, and 200 is raised to 300. When nothing
  // matches, both results are 0, which the sums below check in one step.
  CScanner::GetScanResolution(CScanner::sScanResolutions, 6, false, 4800, x, y);
  EXPECT_EQ(x, 1200);
  EXPECT_EQ(y, 2400);
  CScanner::GetScanResolution(CScanner::sScanResolutions, 6, false, 200, x, y);
  EXPECT_EQ(x, 300);
  CScanner::GetScanResolution(CScanner::sScanResolutions, 6, true, 300, x, y);
  EXPECT_EQ(x + y, 0);  // every row is reflective
  CScanner::GetInputDescreenResolution(false, 150, x, y);
  EXPECT_EQ(x, 600);
  EXPECT_EQ(y, 300);
  CScanner::GetInputDescreenResolution(false, 601, x, y);
  EXPECT_EQ(x + y, 0);
  CScanner::GetOutputDescreenResolution(false, 700, x, y);
  EXPECT_EQ(x + y, 0);
  TestScanner s;
  unsigned long rx, ry;
  s.GetRealScanRes(false, 150, true, true, rx, ry);
  EXPECT_EQ(rx, 600u);  // descreen input
  EXPECT_EQ(ry, 300u);  // dust removal's 300 and descreen's 300
  // With the first flag set, the requested 150 comes back for x although both corrections are
  // still asked for.
  s.GetRealScanRes(true, 150, true, true, rx, ry);
  EXPECT_EQ(rx, 150u);
}

// Places the area at (10, 20), so a scaled origin shows up in the results. The threshold 0x1A0 is
// wider than a byte on purpose: line art is expected to keep only the low byte, 0xA0.
SScanParam Request(float dpi, double w, double h, UInt8 kind, UInt8 bits) {
  SScanParam p;
  p.xResolution = p.yResolution = dpi;
  p.area.SetRect(10, 20, 10 + w, 20 + h);
  p.scanColorMode = p.outputColorMode = kind;
  p.scanBits = p.outputBits = bits;
  p.threshold = 0x1A0;
  return p;
}

TEST(Scanner, RequestGivesTheScanGeometry) {
  TestScanner s;
  SScanParam p = Request(300, 1001, 50, kScanLineArt, 1);
  // Zero scan resolutions leave the request's own 300 dpi in force, so origin and height are not
  // scaled. The 1001 one-bit pixels need 126 bytes, and the width grows to fill them: 126 * 8 =
  // 1008.
  ASSERT_EQ(s.SetScanParam(&p, false, 0, 0), 0);
  const SScanInfo& info = s.ScanInfo();
  EXPECT_EQ(info.rowBytes, 126u);
  EXPECT_EQ(info.width, 1008.0);
  EXPECT_EQ(info.left, 10.0);
  EXPECT_EQ(info.height, 50.0);
  EXPECT_EQ(info.threshold, 0xA0);
  p = Request(150, 100, 40, kScanColor, 48);
  // Each axis scales by scan over requested resolution: width 100 * 600 / 150 = 400, height 40 *
  // 300 / 150 = 80, top 20 * 300 / 150 = 40. A row is 400 pixels of 6 bytes, 2400. In colour the
  // threshold is 128, whatever was requested.
  s.SetScanParam(&p, false, 600, 300);  // the scan resolutions an attachment gave
  EXPECT_EQ(s.ScanInfo().width, 400.0);
  EXPECT_EQ(s.ScanInfo().height, 80.0);
  EXPECT_EQ(s.ScanInfo().top, 40.0);
  EXPECT_EQ(s.ScanInfo().rowBytes, 2400u);
  EXPECT_EQ(s.ScanInfo().threshold, 128);
}

// StartScan sizes the FIFO from the parameters set last, so SetScanParam has to come before it.
// The three cases are 2097152 / 6000 rounded down to 349, an area of 12 lines that fits whole, and
// a 2400000-byte line whose quotient of 0 is raised to 1.
TEST(Scanner, TheFifoHoldsAtMostTwoMegabytesOrTheWholeArea) {
  TestScanner s;
  SScanParam p = Request(300, 2000, 1000, kScanColor, 24);  // 6000-byte lines
  s.SetScanParam(&p, false, 0, 0);
  ASSERT_EQ(s.StartScan(), 0);
  EXPECT_EQ(s.GetImageBuffer()->GetCapacity(), 349u);
  EXPECT_EQ(s.GetImageBuffer()->GetBytesPerLine(), 6000u);
  p = Request(300, 2000, 12, kScanGray, 16);
  s.SetScanParam(&p, false, 0, 0);
  ASSERT_EQ(s.StartScan(), 0);
  EXPECT_EQ(s.GetImageBuffer()->GetCapacity(), 12u);
  EXPECT_EQ(s.GetImageBuffer()->GetBytesPerLine(), 4000u);
  p = Request(300, 400000, 12, kScanColor, 48);  // a line above 2 MB: still one line
  s.SetScanParam(&p, false, 0, 0);
  ASSERT_EQ(s.StartScan(), 0);
  EXPECT_EQ(s.GetImageBuffer()->GetCapacity(), 1u);
}

TEST(Scanner, AFullFifoWithTheScanErrorSetAppendsNothing) {
  TestScanner s;
  SScanParam p = Request(300, 4, 2, kScanGray, 8);
  s.SetScanParam(&p, false, 0, 0);
  s.StartScan();
  auto rows = Lines(1, 3, 4);
  unsigned long count = 3;
  // The area is two lines high, so the FIFO takes two of the three offered. False means the scan
  // may go on; true, as below, tells the caller to stop.
  EXPECT_FALSE(s.AppendImageData(rows.data(), &count));
  EXPECT_EQ(count, 2u);
  // The error has to be set before the next append. Without it a full FIFO makes the caller wait
  // for room, as the producer test below shows, and nothing here would drain it.
  s.SetScanError(userCanceledErr);
  count = 1;
  EXPECT_TRUE(s.AppendImageData(rows.data(), &count));
  EXPECT_TRUE(s.AppendImageData(rows.data()));
  EXPECT_EQ(s.GetImageBuffer()->GetCurrentPos(), 2u);
  EXPECT_EQ(s.Scan(), 0);  // a new run clears the cancel
  EXPECT_EQ(s.GetScanError(), 0);
  s.SetScanError(userCanceledErr);
  s.Preview();
  EXPECT_EQ(s.GetScanError(), 0);
}

// A worker that puts rows numbered 0, 1, 2, ... into the scanner's FIFO.
class Producer : public CThread {
 public:
  Producer(CScanner* s, int rows) : CThread(kThreadOptions, 0x10000), mScanner(s), mRows(rows) {}
  // One pass of the outer loop is one scan. The thread then suspends itself and does not return,
  // so it stays available for another scan.
  void* Run() override {
    for (;;) {
      // StartScan creates the FIFO, so it must run before GetImageBuffer is used for the line
      // length.
      mScanner->StartScan();
      for (int i = 0; i < mRows; ++i) {
        std::vector<unsigned char> line(mScanner->GetImageBuffer()->GetBytesPerLine(), (unsigned char)i);
        if (mScanner->AppendImageData(line.data())) break;
        // Counted only after the append has returned, so a row still waiting for room is not
        // included.
        ++mAppended;
      }
      // Reached after the last row and also after an early stop, so the scan is closed either way.
      mScanner->FinishScan();
      Suspend();
    }
  }
  int mAppended = 0;

 private:
  CScanner* mScanner;
  int mRows;
};

TEST(Scanner, AProducerBlockedOnAFullFifoResumesWhenTheHostDrainsIt) {
  CThread::SetMainThreadID();
  {
    // The inner scope ends the scanner, and with it the worker, before the threads are cleaned up
    // and the live ones counted.
    TestScanner s;
    SScanParam p = Request(300, 333334, 40, kScanColor, 24);  // 1000002-byte lines: 2 fit
    s.SetScanParam(&p, false, 0, 0);
    Producer* worker = new Producer(&s, 40);
    CScannerTestAccess::SetScanThread(&s, worker);
    ASSERT_EQ(s.Scan(), 0);
    // Gives the worker its turn: it starts the scan, fills both places and blocks on the third
    // row.
    CThread::Yield(nullptr);
    ASSERT_NE(s.GetImageBuffer(), nullptr);
    EXPECT_EQ(s.GetImageBuffer()->GetCapacity(), 2u);
    EXPECT_EQ(worker->mAppended, 2);  // blocked on the third row
    EXPECT_NE(worker->GetState(), kStoppedThreadState);
    std::vector<unsigned char> row(1000002);
    for (int i = 0; i < 40; ++i) {
      unsigned long n = 1;
      s.GetImageData(n, row.data());
      ASSERT_EQ(n, 1u) << i;
      EXPECT_EQ(row[0], (unsigned char)i);
      // First and last byte are both checked, so a line copied only in part would show.
      EXPECT_EQ(row[1000001], (unsigned char)i);
      // The read freed one place; yielding lets the blocked worker fill it before the next read.
      CThread::Yield(nullptr);
    }
    s.WaitThreadClosed(false);
    EXPECT_EQ(worker->GetState(), kStoppedThreadState);
    EXPECT_EQ(worker->mAppended, 40);
    EXPECT_FALSE(s.IsScanMode());
  }  // the scanner deletes its worker
  CThread::CleanupThreads();
  EXPECT_EQ(KoraThreadsLive(), 0);
}

TEST(Scanner, CopiesOfTheDeviceNameAndProfiles) {
  TestScanner s;
  unsigned char name[300];
  s.GetDeviceName(name);
  EXPECT_STREQ(reinterpret_cast<char*>(name), "       ");
  unsigned char record[kCMMProfInfoSize];
  std::memset(record, 7, sizeof record);
  // The last argument is a count: one record is stored, so index 0 finds it and index 1 gives
  // null.
  s.SetCMProf(kProfileOutput, reinterpret_cast<SCMMProfInfo*>(record), 1);
  EXPECT_EQ(s.GetCMProf(kProfileOutput, 1), nullptr);
  ASSERT_NE(s.GetCMProf(kProfileOutput, 0), nullptr);
  EXPECT_EQ(reinterpret_cast<unsigned char*>(s.GetCMProf(kProfileOutput, 0))[639], 7);
  EXPECT_EQ(s.GetCMProf(EProfileType(2), 0), nullptr);
}

TEST(Scanner, ModelPropertiesComeFromTheFrameworkResources) {
  FrameworkSession session;
  // The properties are read from resources, so the session has to be open before the first query.
  ASSERT_TRUE(session.Open());
  EXPECT_EQ(CScanner::GetDeviceType(kDeviceType16bit), 1u);
  EXPECT_EQ(CScanner::GetDeviceType(kDeviceTypeSilent), 0u);
  EXPECT_EQ(CScanner::GetDeviceType(kDeviceTypeNoFilmDust), 1u);
}

// ---- rotated band store

class BandStore : public ::testing::Test {
 protected:
  // A fatal failure in SetUp makes the framework skip the test body, so no store is opened with an
  // unset volume or directory.
  void SetUp() override { ASSERT_EQ(KoraDirIDOfPath(mRoot.Path().c_str(), &mVolume, &mDir), noErr); }
  std::string FilePath() const { return mRoot.Path() + "/~LFRot.tmp"; }
  bool FileExists() const { return access(FilePath().c_str(), F_OK) == 0; }

  KoraTestRoot mRoot;
  SInt16 mVolume = 0;
  SInt32 mDir = 0;
};

TEST_F(BandStore, HalfTurnReadsTheLastStripFirst) {
  CRotateBand band({20, 3}, TWOR_ROT180, mVolume, mDir);
  auto first = Lines(0, 10, 3), second = Lines(100, 10, 3);
  ASSERT_EQ(band.Append({10, 3}, first.data()), 0);
  ASSERT_EQ(band.Append({10, 3}, second.data()), 0);
  std::vector<unsigned char> out(30, 0xEE);
  ASSERT_EQ(band.Read(3, 10, 3, out.data()), 0);
  for (int r = 0; r < 10; ++r) EXPECT_EQ(out[r * 3], r < 7 ? 103 + r : r - 7) << r;

  CRotateBand one({20, 3}, TWOR_ROT180, mVolume, mDir);
  auto twenty = Lines(0, 20, 3);
  ASSERT_EQ(one.Append({20, 3}, twenty.data()), 0);
  // Room for six rows while five are read: byte 14 ends the fifth row, and byte 15 must keep its
  // filler.
  std::vector<unsigned char> five(18, 0xEE);
  ASSERT_EQ(one.Read(0, 5, 3, five.data()), 0);
  EXPECT_EQ(five[14], 4);
  EXPECT_EQ(five[15], 0xEE);  // exactly five rows
}

TEST_F(BandStore, QuarterTurnsPutTheSlicesSideBySide) {
  for (UInt32 rotation : {UInt32(TWOR_ROT270), UInt32(TWOR_ROT90)}) {
    SCOPED_TRACE(rotation);
    CRotateBand band({4, 260}, rotation, mVolume, mDir);
    const UInt32 widths[3] = {100, 100, 60};
    for (int k = 0; k < 3; ++k) {
      std::vector<unsigned char> slice;
      for (int line = 0; line < 4; ++line) slice.insert(slice.end(), widths[k], (unsigned char)(10 * k + line));
      ASSERT_EQ(band.Append({4, widths[k]}, slice.data()), 0);
    }
    std::vector<unsigned char> rows(2 * 260);
    ASSERT_EQ(band.Read(1, 2, 260, rows.data()), 0);
    for (int r = 0; r < 2; ++r) {
      const unsigned char* row = rows.data() + r * 260;
      if (rotation == TWOR_ROT270) {
        EXPECT_EQ(row[0], 1 + r);
        EXPECT_EQ(row[100], 11 + r);
        EXPECT_EQ(row[259], 21 + r);
      } else {
        EXPECT_EQ(row[0], 21 + r);
        EXPECT_EQ(row[60], 11 + r);
        EXPECT_EQ(row[259], 1 + r);
      }
    }
  }
}

// The file exists as soon as the store is constructed, even for a size of zero, and the inner
// scope makes the destructor remove it before the last check.
TEST_F(BandStore, EmptyStripsAreNotStoredAndTheFileGoesWithTheStore) {
  {
    CRotateBand band({0, 0}, TWOR_ROT90, mVolume, mDir);
    EXPECT_TRUE(FileExists());
    unsigned char byte = 1;
    EXPECT_EQ(band.Append({0, 5}, &byte), 0);
    EXPECT_EQ(band.Append({5, 0}, &byte), 0);
    EXPECT_EQ(band.GetStripCount(), 0);
  }
  EXPECT_FALSE(FileExists());
}

TEST_F(BandStore, ReadAndWriteFailuresAreReported) {
  CRotateBand band({10, 4}, TWOR_ROT180, mVolume, mDir);
  auto lines = Lines(0, 10, 4);
  ASSERT_EQ(band.Append({10, 4}, lines.data()), 0);
  std::vector<unsigned char> out(40);
  // Rows 8 to 12 are asked for, but only 0 to 9 exist.
  EXPECT_EQ(band.Read(8, 5, 4, out.data()), paramErr);  // beyond what is stored
  // Ten rows of 4 bytes take 40 bytes; cutting the file to 20 leaves rows 0 to 4 readable.
  ASSERT_EQ(truncate(FilePath().c_str(), 20), 0);       // the file loses its end
  EXPECT_NE(band.Read(0, 10, 4, out.data()), 0);
  EXPECT_EQ(band.Read(0, 5, 4, out.data()), 0);  // the rows still there read

  KoraFilesSetDiskSpace(10);
  EXPECT_EQ(band.Append({10, 4}, lines.data()), dskFulErr);
  EXPECT_EQ(band.GetStripCount(), 1);  // a failed strip is not recorded
  // Lifts the limit again, so later tests can write their files.
  KoraFilesSetDiskSpace(-1);
}

}  // namespace
