// The automatic crop end to end: a preview of a white page with a dark photograph through the
// real plug-in and the simulated scanner, a crop round the photo, the tool.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "CImageView.h"
#include "CIop.h"
#include "CLumiformUI.h"
#include "CScanner.h"
#include "Events.h"
#include "KoraSim.h"
#include "StCurResAndSetLFResFile.h"
#include "TwainSession.h"

namespace {

// 75 dpi: the photo's columns 200-399 and rows 300-499 of an 8.5 x 11.69 inch page.
constexpr UInt32 kWidth = 638, kHeight = 877;
constexpr double kLeft = 200, kTop = 300, kRight = 399, kBottom = 499;

class AutoCropSession : public Session {
 protected:
  void SetUp() override {
    Session::SetUp();
    std::vector<UInt8> rgb(size_t(kWidth) * kHeight * 3, 255);
    for (UInt32 y = UInt32(kTop); y <= UInt32(kBottom); ++y)
      for (UInt32 x = UInt32(kLeft); x <= UInt32(kRight); ++x)
        for (int c = 0; c < 3; ++c) rgb[(size_t(y) * kWidth + x) * 3 + c] = UInt8(8 + 4 * c);
    KoraSim::SetGlassImage(kWidth, kHeight, 75, rgb);
    Start();
    ASSERT_EQ(Open(), S);
    ASSERT_EQ(Enable(true), S);
  }
  // The host's loop until the preview has ended.
  void PlayPreview() {
    CScanner* scanner = CIop::GetIop()->GetScanner();
    bool started = false;
    for (int pass = 0; pass < 200000; ++pass) {
      RunCurrentEventLoop(0.002);
      EventRecord event;
      WaitNextEvent(everyEvent, &event, 0, nullptr);
      TW_EVENT twEvent = {reinterpret_cast<TW_MEMREF>(&event), MSG_NULL};
      Call(DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &twEvent);
      started |= scanner->IsScanMode();
      if (started && !scanner->IsScanMode() && CLumiformUI::sMainUI->GetImage(false)) return;
    }
    FAIL() << "the preview never ended";
  }
};

TEST_F(AutoCropSession, TheCropLiesOnThePhotosEdges) {
  // The window is driven directly, outside any entry: the driver's resources made current as an
  // entry makes them (the window answers crop changes with a localized number).
  StCurResAndSetLFResFile resources;
  CLumiformUI* ui = CLumiformUI::sMainUI;
  ASSERT_NE(ui, nullptr);
  ui->ListenToMessage(FOUR_CHAR("PrvB"), nullptr);
  PlayPreview();
  CImageView* view = ui->GetImageView(false);
  ASSERT_NE(view, nullptr);
  // A crop round the photo with a white margin.
  view->SetCropRect(TRect<double>(150, 250, 450, 560), false);
  ui->ListenToMessage(FOUR_CHAR("AuCr"), nullptr);
  TRect<double> crop;
  view->GetCropRect(crop);
  EXPECT_NEAR(crop.left, kLeft, 1);
  EXPECT_NEAR(crop.top, kTop, 1);
  EXPECT_NEAR(crop.right, kRight, 1);
  EXPECT_NEAR(crop.bottom, kBottom, 1);
}

}  // namespace
