// The controller's preview images: made for the current colour setting and mode, with the
// image files of the session gone once the user interface is disabled.
#include <gtest/gtest.h>

#include <dirent.h>

#include <memory>
#include <string>
#include <vector>

#include "CCapMgr.h"
#include "CIop.h"
#include "CImage.h"
#include "CScanFlow.h"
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

}  // namespace
