// The controller's preview images: made for the current colour setting and mode, with the
// image files of the session gone once the user interface is disabled.
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CCapMgr.h"
#include "LGWorld.h"
#include "CIop.h"
#include "CImage.h"
#include "CScanFlow.h"
#include "CScanner.h"
#include "CThread.h"
#include "KoraSim.h"
#include "UImage.h"
#include "TwainSession.h"

namespace {

constexpr UInt32 kCapColorMode = 0x8001, kCapColorSetting = 0x8013;

// The image files in the folder of an image's file.
std::vector<std::string> ImageFiles(const FSSpec& file) {
  std::vector<std::string> names;
  char path[1024];
  if (KoraPathOfDir(file.vRefNum, file.parID, path, sizeof path) != noErr) return names;
  if (DIR* dir = ::opendir(path)) {
    while (dirent* e = ::readdir(dir))
      if (std::string(e->d_name).rfind("~LFI_", 0) == 0) names.push_back(e->d_name);
    ::closedir(dir);
  }
  return names;
}

class PreviewImage : public Session {};

TEST_F(PreviewImage, EveryPreviewKeyGivesAnImageAndDisablingLeavesNoImageFile) {
  Start();
  ASSERT_EQ(Open(), S);
  ASSERT_EQ(Enable(true), S);
  CIop* iop = CIop::GetIop();
  ASSERT_TRUE(CImage::IsImageCacheReady());

  std::vector<std::unique_ptr<CImage>> images;
  const std::vector<uint8_t> rows(30 * 20 * 3, 0x80);
  std::vector<uint16_t> curve(3 * 65536, 0x4000);
  for (UInt32 setting : {0u, 1u, 2u})
    for (UInt32 mode : {3u, 1u, 0u}) {
      SCOPED_TRACE(testing::Message() << "colour setting " << setting << ", mode " << mode);
      CCapMgr::SetCapValue(kCapColorSetting, setting, -1);
      CCapMgr::SetCapValue(kCapColorMode, mode, -1);
      std::unique_ptr<CImage> image(iop->CreateNewImage(Rect{0, 0, 20, 30}, 75, 0));
      ASSERT_NE(image, nullptr);
      EXPECT_EQ(image->GetRawBPP(), 8u);
      EXPECT_EQ(image->GetRawSPP(), 3u);
      image->ConvertColor(EColorMode(mode), false);
      image->SetColorSetting(EColorSetting(setting), false, nullptr, nullptr);
      ASSERT_EQ(image->SetRawData(0, 20, const_cast<uint8_t*>(rows.data())), 0);
      image->SetToneCurve(curve.data(), curve.data() + 65536, curve.data() + 2 * 65536, false);
      EXPECT_EQ(image->ImageProcessing(0, 20, 1, 1), 0) << "a row serves it";
      EXPECT_NE(image->GetImage(), nullptr);
      images.push_back(std::move(image));
    }
  const FSSpec file = images[0]->GetTemporaryFile();
  EXPECT_FALSE(ImageFiles(file).empty()) << "the images' curves went to their files as they took turns";

  delete CScanFlow::GetScanFlow();
  EXPECT_EQ(iop->CreateNewImage(Rect{0, 0, 20, 30}, 75, 0), nullptr) << "no row without a table holder";
  new CScanFlow;

  ASSERT_EQ(Disable(), S);
  EXPECT_TRUE(ImageFiles(file).empty());
  EXPECT_FALSE(CImage::IsImageCacheReady());
}

// Without user interface a grey scan under colour matching takes the row of no correction.
TEST_F(PreviewImage, AGreyScanUnderMatchingTakesTheRowOfNoCorrection) {
  Start();
  ASSERT_EQ(Open(), S);
  CIop* iop = CIop::GetIop();
  CCapMgr::SetCapValue(kCapColorSetting, 1, -1);
  for (UInt32 mode : {1u, 0u}) {
    CCapMgr::SetCapValue(kCapColorMode, mode, -1);
    for (unsigned char preview : {0, 1}) {
      const SScanFlow* row = iop->SetUIOffScanFlow(preview);
      ASSERT_NE(row, nullptr) << "mode " << mode << " preview " << int(preview);
      EXPECT_EQ(row->flowKind, preview ? 2u : 8u);
    }
  }
  CCapMgr::SetCapValue(kCapColorMode, 3, -1);
  const SScanFlow* colour = iop->SetUIOffScanFlow(0);
  ASSERT_NE(colour, nullptr);
  EXPECT_EQ(colour->flowKind, 7u) << "colour keeps matching";
}

// Starts a preview of the glass's corner into a new picture; the picture.
std::unique_ptr<CImage> StartPreview(CIop* iop, short width, short height) {
  CCapMgr::SetCapValue(kCapColorMode, 3, -1);
  CCapMgr::SetCapValue(kCapColorSetting, 0, -1);
  std::unique_ptr<CImage> picture(iop->CreateNewImage(Rect{0, 0, height, width}, 75, 0));
  if (!picture) return picture;
  std::vector<uint16_t> tone(3 * 65536), hist(3 * 65536);
  UImage::GetDefaultToneCurve(tone.data(), tone.data() + 65536, tone.data() + 2 * 65536, nullptr);
  for (size_t i = 0; i < hist.size(); ++i) hist[i] = uint16_t(i % 65536);
  picture->SetToneCurve(tone.data(), tone.data() + 65536, tone.data() + 2 * 65536, false);
  picture->SetHistCurve(hist.data(), hist.data() + 65536, hist.data() + 2 * 65536);
  const TRect<double> area(0, 0, width, height);
  EXPECT_NE(iop->SetUIOffScanFlow(1), nullptr);  // the preview's flow row, as the main window makes it current
  EXPECT_EQ(iop->SetScanParameter(true, 75, &area), 0);
  iop->GetScanner()->SetPreviewImage(picture.get());
  EXPECT_EQ(iop->GetScanner()->Preview(), 0);
  return picture;
}

// Plays the main window's idle time until the preview thread has stopped: yields, then polls.
void PlayMainWindow(CScanner* scanner, const std::function<void()>& poll = nullptr) {
  for (int guard = 0; guard < 1000000; ++guard) {
    CThread::Yield(nullptr);
    if (poll) poll();
    if (scanner->GetPreviewThread()->GetState() == kStoppedThreadState) break;
  }
}

// A session with the user interface enabled, the chart on the glass.
class PreviewSession : public Session {
 protected:
  void SetUp() override {
    Session::SetUp();
    ASSERT_TRUE(KoraSim::UseDefaultGlass());
    Start();
    ASSERT_EQ(Open(), S);
    ASSERT_EQ(Enable(true), S);
    iop = CIop::GetIop();
    scanner = iop->GetScanner();
  }
  CIop* iop = nullptr;
  CScanner* scanner = nullptr;
};

// A preview through the device plug-in and the simulated scanner: the test plays the main
// window, giving the picture its curves, starting the preview and polling while it yields.
TEST_F(PreviewSession, APreviewReadsTheGlassIntoThePicture) {
  ASSERT_NE(scanner->GetPreviewThread(), nullptr);
  const short side = 150, height = 300;  // two inches by four from the glass's corner at 75 dpi
  std::unique_ptr<CImage> picture = StartPreview(iop, side, height);
  ASSERT_NE(picture, nullptr);
  std::vector<short> counts;
  UInt32 last = 0, longest = 0;
  PlayMainWindow(scanner, [&] {
    // From the first read on (the device's preparation is one call with the main thread held).
    const UInt32 now = TickCount();
    if (last) longest = std::max(longest, now - last);
    if (scanner->GetPreviewBuffer()) last = now;
    CImage* shown = nullptr;
    const short lines = scanner->GetPreviewImage(&shown);
    EXPECT_EQ(shown, picture.get());
    if (counts.empty() || counts.back() != lines) counts.push_back(lines);
  });
  EXPECT_EQ(scanner->GetScanError(), 0);
  ASSERT_FALSE(counts.empty());
  EXPECT_EQ(counts.back(), height);
  EXPECT_GE(counts.size(), 4u) << "the picture grew over several polls";
  // 30 ticks, then the read under way ends before the thread yields.
  EXPECT_LE(longest, 33u) << "the main thread had the processor back every 30 ticks";

  // The inch line at one inch, across and down, in the offscreen.
  LGWorld* world = picture->GetImage();
  ASSERT_NE(world, nullptr);
  PixMapHandle pm = GetGWorldPixMap(world->GetMacGWorld());
  const uint8_t* base = reinterpret_cast<const uint8_t*>(GetPixBaseAddr(pm));
  const size_t pitch = size_t(GetPixRowBytes(pm));
  auto green = [&](int x, int y) { return base[size_t(y) * pitch + size_t(x) * 4 + 2] / 255.0; };
  auto centre = [&](bool alongX, double expected) {
    double weight = 0, sum = 0;
    for (int i = int(expected) - 6; i <= int(expected) + 6; ++i) {
      double mean = 0;
      for (int j = side / 4; j < 3 * side / 4; ++j) mean += alongX ? green(i, j) : green(j, i);
      mean /= side / 2;
      const double darkness = std::max(0.0, 0.6 - mean);
      weight += darkness;
      sum += darkness * (i + 0.5);
    }
    return weight > 0 ? sum / weight : -1;
  };
  const double across = (1.0 + 1.0 / 600) * 75;
  const double lineSteps = KoraSim::kGlassOrigin + (1.0 + 1.0 / 600) * KoraSim::kStepsPerInch;
  const double down = (lineSteps - KoraSim::Scans().back().firstLineY) / KoraSim::kStepsPerInch * 75;
  EXPECT_NEAR(centre(true, across), across, 1.0) << "the inch line across";
  EXPECT_NEAR(centre(false, down), down, 1.0) << "the inch line down";
  ASSERT_EQ(Disable(), S);
}

TEST_F(PreviewSession, ADeviceReadFailureEndsThePreviewWithTheDevicesCode) {
  std::unique_ptr<CImage> picture = StartPreview(iop, 150, 300);
  ASSERT_NE(picture, nullptr);
  bool failed = false;
  PlayMainWindow(scanner, [&] {
    if (!failed && scanner->GetPreviewImage(static_cast<CImage**>(nullptr)) > 0) {
      KoraSim::FailReads(1, 1000000);  // the next image reads fail
      failed = true;
    }
  });
  ASSERT_TRUE(failed);
  const short error = scanner->GetScanError();
  EXPECT_NE(error, 0);
  EXPECT_NE(error, -128);
  EXPECT_LT(scanner->GetPreviewImage(static_cast<CImage**>(nullptr)), 300);
  EXPECT_FALSE(scanner->IsScanMode()) << "the scan was finished";
  // The device was stopped: the next preview runs whole.
  KoraSim::ClearFaults();
  std::unique_ptr<CImage> again = StartPreview(iop, 150, 300);
  ASSERT_NE(again, nullptr);
  PlayMainWindow(scanner);
  EXPECT_EQ(scanner->GetScanError(), 0);
  EXPECT_EQ(scanner->GetPreviewImage(static_cast<CImage**>(nullptr)), 300);
  ASSERT_EQ(Disable(), S);
}

}  // namespace
