// The preview thread on a scanner whose device gives known lines: the picture grows by groups
// of lines, short last reads, cancels, memory and picture failures, exceptions, and a device
// whose lines are longer and more than asked.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "CImage.h"
#include "CPreviewThread.h"
#include "CScanFlow.h"
#include "CScanner.h"
#include "CThread.h"
#include "CoreTestSupport.h"
#include "Dialogs.h"
#include "MacMemory.h"
#include "Threads.h"
#include "UException.h"

namespace {

typedef std::vector<uint8_t> Bytes;

uint8_t Sample(uint32_t row, uint32_t byte) { return uint8_t((row * 7 + byte * 3) & 0xFF); }

// A scanner whose device gives row r byte b = Sample(r, b), a few lines a read.
class PreviewScanner : public CScanner {
 public:
  void SetFilmScanArea(TRect<unsigned long>&) override {}
  short StartPreview(bool prescan) override {
    mNext = 0;
    const short err = CScanner::StartPreview(prescan);
    // As a device that reports a longer line and more rows than were asked.
    mScanInfo.rowBytes += extraRowBytes;
    mScanInfo.height += extraRows;
    return err;
  }
  short ContinueScan(long lines, unsigned char* dst) override {
    ++deviceReads;
    if (throwOnRead && deviceReads == throwOnRead) throw LException(0);
    for (long l = 0; l < lines; ++l, ++mNext)
      for (uint32_t b = 0; b < ScanInfo().rowBytes; ++b) dst[size_t(l) * ScanInfo().rowBytes + b] = Sample(mNext, b);
    if (cancelAfterRead && deviceReads == cancelAfterRead) SetScanError(-128);  // the main window's cancel
    return noErr;
  }
  void FinishScan() override {
    ++finishes;
    CScanner::FinishScan();
  }
  unsigned long GetBandPixel(bool) override { return 4; }

  // A 24-bit colour preview of width x height pixels at 75 dpi.
  void Request(uint32_t width, uint32_t height) {
    SScanParam p;
    p.xResolution = p.yResolution = 75;
    p.area = TRect<double>(0, 0, width, height);
    p.scanColorMode = p.outputColorMode = kScanColor;
    p.scanBits = p.outputBits = 24;
    p.colorSetting = 2;
    ASSERT_EQ(SetScanParam(&p, true, 75, 75), 0);
  }

  int deviceReads = 0;
  int finishes = 0;
  int cancelAfterRead = 0;
  int throwOnRead = 0;
  uint32_t extraRowBytes = 0;
  uint32_t extraRows = 0;

 private:
  uint32_t mNext = 0;
};

// A picture whose processing fails as one without memory does.
class FailingPicture : public CImage {
 public:
  using CImage::CImage;
  long ImageProcessing(long, long, unsigned char, unsigned char) override { return memFullErr; }
};

class PreviewThreadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CThread::SetMainThreadID();
    scanner = new PreviewScanner;
    ASSERT_EQ(scanner->Initialize(), 0);
    ASSERT_NE(dynamic_cast<CPreviewThread*>(scanner->GetPreviewThread()), nullptr);
    KoraAlertClearLog();
  }
  void TearDown() override {
    KoraMemSetFailAfter(-1);
    delete scanner;
    CThread::CleanupThreads();
  }
  // Starts the preview and plays the main window until the thread stops; the line counts seen.
  std::vector<short> Run(CImage* picture) {
    scanner->SetPreviewImage(picture);
    EXPECT_EQ(scanner->Preview(), 0);
    std::vector<short> seen;
    for (int guard = 0; guard < 100000; ++guard) {
      CThread::Yield(nullptr);
      const short lines = scanner->GetPreviewImage(static_cast<CImage**>(nullptr));
      if (seen.empty() || seen.back() != lines) seen.push_back(lines);
      if (scanner->GetPreviewThread()->GetState() == kStoppedThreadState) break;
    }
    return seen;
  }
  std::unique_ptr<CImage> Picture(short width, short height) {
    return std::unique_ptr<CImage>(new CImage(Rect{0, 0, height, width}, 75, 8, 3, 0, 0, 0));
  }
  static bool RowIs(CImage* picture, uint32_t row, uint32_t deviceRow) {
    const uint8_t* r = picture->GetRawImage() + size_t(row) * picture->GetRowBytes();
    for (uint32_t b = 0; b < picture->GetRowBytes(); ++b)
      if (r[b] != Sample(deviceRow, b)) return false;
    return true;
  }

  FrameworkSession session{true};
  PreviewScanner* scanner = nullptr;
};

TEST_F(PreviewThreadTest, ThePictureGrowsByGroupsAndTheLastReadIsShort) {
  scanner->Request(6, 10);
  std::unique_ptr<CImage> picture = Picture(6, 10);
  const std::vector<short> seen = Run(picture.get());
  EXPECT_EQ(seen.back(), 10);
  EXPECT_EQ(scanner->deviceReads, 3) << "4, 4, then 2 lines";
  EXPECT_EQ(scanner->GetScanError(), 0);
  EXPECT_EQ(scanner->finishes, 1);
  for (uint32_t r = 0; r < 10; ++r) EXPECT_TRUE(RowIs(picture.get(), r, r)) << r;
  EXPECT_NE(picture->GetImage(), nullptr) << "each group was processed into the offscreen";
  EXPECT_EQ(std::memcmp(scanner->GetPreviewBuffer(), picture->GetRawImage(), 6 * 3 * 10), 0);

  // Without a picture the preview reads as a prescan and stores no rows.
  scanner->deviceReads = 0;
  Run(nullptr);
  EXPECT_EQ(scanner->GetScanError(), 0);
  EXPECT_EQ(scanner->deviceReads, 3);
}

TEST_F(PreviewThreadTest, ACancelInTheFirstReadStopsBeforeTheSecond) {
  scanner->Request(6, 10);
  scanner->cancelAfterRead = 1;
  std::unique_ptr<CImage> picture = Picture(6, 10);
  Run(picture.get());
  EXPECT_EQ(scanner->GetScanError(), -128);
  EXPECT_EQ(scanner->deviceReads, 1);
  EXPECT_EQ(scanner->finishes, 1);
  for (uint32_t r = 0; r < 4; ++r) EXPECT_TRUE(RowIs(picture.get(), r, r)) << "the rows shown stay";
  EXPECT_EQ(picture->GetRawImage()[5 * picture->GetRowBytes()], 0xFF);
}

TEST_F(PreviewThreadTest, FailuresEndThePreviewWithTheirCode) {
  scanner->Request(6, 10);
  std::unique_ptr<CImage> picture = Picture(6, 10);
  KoraMemSetFailAfter(0);  // the preview buffer
  Run(picture.get());
  KoraMemSetFailAfter(-1);
  EXPECT_EQ(scanner->GetScanError(), memFullErr);
  EXPECT_EQ(KoraAlertCount(), 1);
  EXPECT_EQ(scanner->deviceReads, 0);

  // A picture without memory for its rows: its alert, the rows stay in the preview buffer.
  KoraAlertClearLog();
  std::unique_ptr<CImage> starved = Picture(6, 10);
  KoraMemSetFailAfter(3);  // the preview buffer and the thread's two row blocks, then the picture's rows
  Run(starved.get());
  KoraMemSetFailAfter(-1);
  EXPECT_EQ(scanner->GetScanError(), memFullErr);
  EXPECT_EQ(KoraAlertCount(), 1);
  EXPECT_EQ(starved->GetRawImage(), nullptr);
  EXPECT_EQ(scanner->GetPreviewBuffer()[5], Sample(0, 5)) << "the rows read stay in the preview buffer";

  // A picture that cannot be processed: its alert, the rows it got, and the code.
  KoraAlertClearLog();
  FailingPicture failing(Rect{0, 0, 10, 6}, 75, 8, 3, 0, 0, 0);
  Run(&failing);
  EXPECT_EQ(scanner->GetScanError(), memFullErr);
  EXPECT_EQ(KoraAlertCount(), 1);
  EXPECT_TRUE(RowIs(&failing, 0, 0));
  EXPECT_EQ(scanner->GetPreviewImage(static_cast<CImage**>(nullptr)), 4);

  // An exception that carries no code never ends as a complete preview.
  scanner->deviceReads = 0;
  scanner->throwOnRead = 2;
  const int finishes = scanner->finishes;
  Run(picture.get());
  EXPECT_EQ(scanner->GetScanError(), memFullErr);
  EXPECT_EQ(scanner->finishes, finishes + 1);
}

TEST_F(PreviewThreadTest, LongerAndMoreDeviceLinesAreCutToTheBufferAndThePicture) {
  scanner->Request(6, 10);
  scanner->extraRowBytes = 30;
  scanner->extraRows = 5;
  std::unique_ptr<CImage> picture = Picture(6, 10);
  Run(picture.get());
  EXPECT_EQ(scanner->GetScanError(), 0);
  EXPECT_EQ(scanner->deviceReads, 4) << "the device's 15 lines are read";
  for (uint32_t r = 0; r < 10; ++r) EXPECT_TRUE(RowIs(picture.get(), r, r)) << r;
}

}  // namespace
