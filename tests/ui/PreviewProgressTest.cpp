// The preview's progress dialog as layout 209 builds it: the bar and the percentage for each
// progress report, a redraw only when the text changes, and half a second's pause at a full
// bar.
#include <string>

#include "CpreProgDiolog.h"
#include "Events.h"
#include "KoraClock.h"
#include "LControl.h"
#include "UITestSupport.h"

namespace {

class PreviewProgress : public UIFixture {
 protected:
  void SetUp() override {
    UIFixture::SetUp();
    OpenFrameworkResources(mFramework);
    URegistrar::RegisterClass(CpreProgDiolog::class_ID, CpreProgDiolog::Create);
    KoraClockUseVirtual(true);
    KoraClockSetTicks(1000);
    mDialog = dynamic_cast<CpreProgDiolog*>(LWindow::CreateWindow(209, &mTop));
    ASSERT_NE(mDialog, nullptr);
    mDialog->Show();
  }
  void TearDown() override {
    delete mDialog;
    KoraClockUseVirtual(false);
    CloseResFile(mFramework);
    UIFixture::TearDown();
  }
  LControl* Bar() const { return dynamic_cast<LControl*>(mDialog->FindPaneByID(CpreProgDiolog::kProgressBar)); }
  std::string Text() const {
    Str255 s;
    mDialog->FindPaneByID(CpreProgDiolog::kPercentText)->GetDescriptor(s);
    return std::string(reinterpret_cast<const char*>(s + 1), s[0]);
  }

  TopCommander mTop;
  CpreProgDiolog* mDialog = nullptr;
  ResFileRefNum mFramework = -1;
};

TEST_F(PreviewProgress, TheBarStartsEmptyOverAHundred) {
  LControl* bar = Bar();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->GetMinValue(), 0);
  EXPECT_EQ(bar->GetMaxValue(), 100);
  EXPECT_EQ(bar->GetValue(), 0);
  EXPECT_EQ(mDialog->GetCancelButton(), CpreProgDiolog::kCancelButton);
}

// One report after another on the same dialog: what the bar and the text show, whether the
// window was drawn again and how long the report held the caller.
TEST_F(PreviewProgress, EachReportShowsItsPercentageAndWaitsOnlyOnceAtTheEnd) {
  const struct {
    SInt32 value;
    UInt32 max;
    bool percent;
    SInt32 bar, barMax;
    const char* text;
    bool redrawn;
    UInt32 ticks;
  } reports[] = {
      {37, 100, true, 37, 100, "37%", true, 0},
      {1, 3, true, 33, 100, "33%", true, 0},
      {1, 3, true, 33, 100, "33%", false, 0},
      {299, 300, true, 99, 100, "99%", true, 0},
      {300, 300, true, 100, 100, "100%", true, 30},
      {300, 300, true, 100, 100, "100%", false, 0},
      {50, 200, false, 50, 200, "50%", true, 0},
      // Nothing to measure against: an empty bar, and no pause.
      {5, 0, true, 0, 200, "0%", true, 0},
  };
  for (const auto& r : reports) {
    SCOPED_TRACE(std::to_string(r.value) + " of " + std::to_string(r.max) + (r.percent ? " in percent" : ""));
    const long draws = mDialog->GetDrawCount();
    const UInt32 before = TickCount();
    mDialog->SetProgress(r.value, r.max, r.percent);
    EXPECT_EQ(Bar()->GetValue(), r.bar);
    EXPECT_EQ(Bar()->GetMaxValue(), r.barMax);
    EXPECT_EQ(Text(), r.text);
    EXPECT_EQ(mDialog->GetDrawCount() > draws, r.redrawn);
    EXPECT_EQ(TickCount() - before, r.ticks);
  }
}

// As the user sees it part-way.
TEST_F(PreviewProgress, TheDialogPartWay) {
  mDialog->SetProgress(37, 100, true);
  ASSERT_NE(mDialog->GetOffscreen(), nullptr);
  Rect all;
  mDialog->CalcPortFrameRect(all);
  ExpectGolden(mDialog->GetOffscreen(), all, "preview-progress-37");
}

TEST_F(PreviewProgress, EscapeClicksTheCancelButtonWhoseMessageGoesUpTheChain) {
  struct Commands : LCommander {
    using LCommander::LCommander;
    Boolean ObeyCommand(CommandT command, void*) override {
      heard.push_back(command);
      return true;
    }
    std::vector<CommandT> heard;
  } top;
  delete mDialog;
  mDialog = dynamic_cast<CpreProgDiolog*>(LWindow::CreateWindow(209, &top));
  ASSERT_NE(mDialog, nullptr);
  EventRecord key = {keyDown, 0x351B, TickCount(), {0, 0}, 0};
  EXPECT_TRUE(mDialog->ProcessKeyPress(key));
  ASSERT_EQ(top.heard.size(), 1u);
  EXPECT_EQ(top.heard[0], CommandT(CpreProgDiolog::kCancelButton));
  // A disabled button takes no key.
  mDialog->FindPaneByID(CpreProgDiolog::kCancelButton)->Disable();
  mDialog->ProcessKeyPress(key);
  EXPECT_EQ(top.heard.size(), 1u);
  delete mDialog;
  mDialog = nullptr;
}

}  // namespace
