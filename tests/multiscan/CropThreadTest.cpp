// The multi-crop thread on the virtual clock: one broadcast a photo with its pixels valid
// during it, yields only between photos and only after 30 ticks, a cancel from the listener,
// the series bounds, the copy-only mode, a second run when resumed again and a deletion while
// suspended.
#include <gtest/gtest.h>

#include <string>

#include "CScanner.h"
#include "CropFixture.h"
#include "KoraClock.h"
#include "LListener.h"
#include "MacMemory.h"
#include "kNewPtr.h"

namespace {

using mc::Bind;
using mc::CropRoot;
using mc::Image;

class TestScanner : public CScanner {
 public:
  void SetFilmScanArea(TRect<unsigned long>&) override {}
};

// Notes each broadcast in the log, reads every byte of the photo while it is valid, and moves
// the clock on as an adjustment would.
class Listener : public LListener {
 public:
  Listener(std::string* log, CScanner* scanner) : mLog(log), mScanner(scanner) {}
  void ListenToMessage(MessageT message, void* ioParam) override {
    if (message != msg_MultiCropDone) return;
    const auto* photo = static_cast<const SMCImageInfo*>(ioParam);
    *mLog += 'b';
    sizes.push_back({photo->width, photo->height});
    unsigned long sum = 0;
    for (uint32_t i = 0; i < photo->rowBytes * photo->height; ++i) sum += photo->pixels[i];
    sums.push_back(sum);
    KoraClockAdvanceTicks(ticksPerPhoto);
    if (cancelAfter && sizes.size() == size_t(cancelAfter)) mScanner->SetScanError(-128);
  }
  std::vector<std::pair<uint32_t, uint32_t>> sizes;
  std::vector<unsigned long> sums;
  UInt32 ticksPerPhoto = 20;
  int cancelAfter = 0;

 private:
  std::string* mLog;
  CScanner* mScanner;
};

class CropThread : public ::testing::Test {
 protected:
  void SetUp() override {
    CThread::SetMainThreadID();
    KoraClockUseVirtual(true);
    KoraClockSetAutoAdvance(0);
    KoraClockSetTicks(1000);
    ASSERT_TRUE(root.ResourcesOpen());
    glass = mc::AsImage(mc::AsScanned(MakePhotoGlass(ShippedPhotoGlass(75)), 24), 75, 75);
    ASSERT_EQ(CMultiCropThread::DoSearchOnImage(Bind(glass), kCropEach, &polygons, nullptr), 0);
    ASSERT_EQ(polygons.GetCount(), 3);
    live = KoraMemLiveHandles();
  }
  void TearDown() override {
    CThread::CleanupThreads();
    KoraClockUseVirtual(false);
    EXPECT_EQ(KoraMemLiveHandles(), live) << "the thread and its photos are freed";
    param = MC_PARAM{};
  }
  // The main thread's turns until the worker stops, each noted as 'm'.
  void RunUntilStopped(CMultiCropThread* thread) {
    thread->Resume();
    for (int turn = 0; turn < 50 && thread->GetState() != kStoppedThreadState; ++turn) {
      log += 'm';
      CThread::Yield(nullptr);
    }
    log += 'm';
  }
  // A new thread heard by the listener, run through the whole series of the polygons.
  CMultiCropThread* RunSeries(const TArray<SPoly>& series, unsigned char copyOnly = 0) {
    auto* thread = new CMultiCropThread(&scanner, kThreadOptions, 0x10000);
    thread->AddListener(&listener);
    thread->SetAdjustImageParam(Bind(glass), series, 1, 0, 0, copyOnly);
    RunUntilStopped(thread);
    return thread;
  }

  CropRoot root;
  TestScanner scanner;
  Listener listener{&log, &scanner};
  Image glass;
  TArray<SPoly> polygons;
  std::string log;
  long live = 0;
};

TEST_F(CropThread, BroadcastsEachPhotoAndYieldsOnlyBeforeAPhotoOnce30TicksHavePassed) {
  CMultiCropThread* thread = RunSeries(polygons);  // first and last 0: the whole array
  // A yield before the first photo; 20 ticks a photo make the next one due before the third.
  EXPECT_EQ(log, "mmbbmbm");
  ASSERT_EQ(listener.sizes.size(), 3u);
  for (size_t k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    SPoly p;
    polygons.FetchItemAt(ArrayIndexT(k + 1), p);
    SMCImageInfo alone{};
    ASSERT_EQ(CMultiCropThread::DoAdjustImage(p, Bind(glass), alone, 1), 0);
    EXPECT_EQ(listener.sizes[k], std::make_pair(alone.width, alone.height)) << "the photo of polygon " << k + 1;
    kDisposePtr(reinterpret_cast<char*>(alone.pixels));
  }
  EXPECT_EQ(scanner.GetScanError(), 0);
  EXPECT_EQ(thread->GetState(), kStoppedThreadState);

  // Resumed again, it runs its series again; one photo alone when first = last.
  log.clear();
  RunUntilStopped(thread);
  EXPECT_EQ(listener.sizes.size(), 6u);
  thread->SetAdjustImageParam(Bind(glass), polygons, 1, 2, 2, 0);
  RunUntilStopped(thread);
  ASSERT_EQ(listener.sizes.size(), 7u);
  EXPECT_EQ(listener.sizes[6], listener.sizes[1]);
  thread->DeleteThread();
}

TEST_F(CropThread, ACancelSetDuringTheFirstBroadcastEndsTheSeriesAndStaysInTheScanner) {
  listener.cancelAfter = 1;
  CMultiCropThread* thread = RunSeries(polygons);
  EXPECT_EQ(listener.sizes.size(), 1u);
  EXPECT_EQ(scanner.GetScanError(), -128);
  thread->DeleteThread();
}

TEST_F(CropThread, AnAdjustmentErrorEndsTheSeriesAndIsHandedToTheScanner) {
  SPoly point{};
  polygons.InsertItemsAt(1, 2, point);  // a polygon of nothing second
  CMultiCropThread* thread = RunSeries(polygons);
  EXPECT_EQ(listener.sizes.size(), 1u);
  EXPECT_EQ(scanner.GetScanError(), -20005);
  thread->DeleteThread();
}

TEST_F(CropThread, CopyOnlyCopiesTheClampedBounds) {
  TArray<SPoly> boxes;
  SPoly box{};
  box.bounds = TRect<double>(600, 10, 700, 30);  // reaches past the glass's 638 columns
  boxes.AddItem(box);
  CMultiCropThread* thread = RunSeries(boxes, 1);
  ASSERT_EQ(listener.sizes.size(), 1u);
  EXPECT_EQ(listener.sizes[0], std::make_pair(uint32_t(glass.info.width - 600), 20u));
  unsigned long want = 0;
  for (uint32_t y = 10; y < 30; ++y)
    for (uint32_t x = 600 * 3; x < glass.info.width * 3; ++x) want += glass.pixels[y * glass.info.rowBytes + x];
  EXPECT_EQ(listener.sums[0], want);
  thread->DeleteThread();
}

TEST_F(CropThread, DeletedWhileSuspendedItFreesEverything) {
  auto* thread = new CMultiCropThread(&scanner, kThreadOptions, 0x10000);
  thread->SetAdjustImageParam(Bind(glass), polygons, 1, 0, 0, 0);
  EXPECT_EQ(thread->GetState(), kStoppedThreadState);
  EXPECT_EQ(thread->DeleteThread(), noErr);  // never run
  EXPECT_EQ(RunSeries(polygons)->DeleteThread(), noErr);
}

}  // namespace
