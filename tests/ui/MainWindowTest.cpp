// The main window's accessors and scopes, its balloon help from creation to destruction, and
// the trackers' focus.
#include "CBalloon.h"
#include "CLumiformUI.h"
#include "CMultiRectTracker.h"
#include "CRectTracker.h"
#include "UITestSupport.h"

namespace {

// The main window class over the test layout, counting its draws.
class CountingUI : public CLumiformUI {
 public:
  using CLumiformUI::CLumiformUI;
  static LWindow* Create(const SWindowInfo& info, LCommander* super) { return new CountingUI(info, super); }
  void Draw(RgnHandle region) override {
    ++draws;
    CLumiformUI::Draw(region);
  }
  void SetAdvanced(bool on) { mAdvancedMode = on; }
  int draws = 0;
};

class MainWindow : public UIFixture {
 protected:
  void SetUp() override {
    UIFixture::SetUp();
    URegistrar::RegisterClass(CLFWindow::class_ID, CountingUI::Create);
  }
  void TearDown() override {
    URegistrar::RegisterClass(CLFWindow::class_ID, CLFWindow::Create);
    UIFixture::TearDown();
  }
  static CountingUI* Open() { return dynamic_cast<CountingUI*>(LWindow::CreateWindow(1000, nullptr)); }
};

TEST_F(MainWindow, NestedScopesHoldRedrawsAndControlUpdatesUntilBothEnd) {
  CountingUI* window = Open();
  ASSERT_NE(window, nullptr);
  window->Show();
  const int before = window->draws;
  {
    StDisableUpdate outer(window);
    {
      StDisableUpdate inner(window);
      StDisableUpdateControls controls(window);
      EXPECT_TRUE(window->IsDisableUpdateControls());
      window->UpdatePort();
    }
    EXPECT_FALSE(window->IsDisableUpdateControls());
    window->UpdatePort();
    EXPECT_EQ(window->draws, before);
  }
  window->UpdatePort();
  EXPECT_EQ(window->draws, before + 1);
  StDisableUpdate none(nullptr);  // no window: nothing to hold
  delete window;
}

TEST_F(MainWindow, AnswersForOneImageAndOneViewBeforeAnyPreview) {
  CountingUI* window = Open();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->GetImageCount(), 0);
  EXPECT_EQ(window->GetImageViewCount(), 0);
  EXPECT_EQ(window->GetIndImage(5), window->GetImage(false));
  EXPECT_EQ(window->GetIndImage(5), nullptr);
  EXPECT_EQ(window->GetIndImageView(2), nullptr);
  EXPECT_FALSE(window->IgnoreSizeUpdate());
  // The frame itself, not a copy.
  window->GetPreviewScanRect()->right = 120;
  EXPECT_EQ(window->GetPreviewScanRect()->right, 120);
  for (bool advanced : {false, true}) {
    window->SetAdvanced(advanced);
    EXPECT_NE(window->IsSimpleMode(), window->IsAdvancedMode());
    EXPECT_EQ(window->IsAdvancedMode(), advanced);
  }
  delete window;
}

TEST_F(MainWindow, OwnsItsBalloonFromCreationToDestruction) {
  TopCommander top;
  CountingUI* window = Open();
  ASSERT_NE(window, nullptr);
  ASSERT_EQ(top.GetAttachments().size(), 1u);
  EXPECT_NE(dynamic_cast<CBalloon*>(top.GetAttachments()[0]), nullptr);
  EXPECT_EQ(CBalloon::sTargetWindows.FetchIndexOf(window), 1);
  delete window;  // not closed first: the destructor takes the balloon away
  EXPECT_TRUE(top.GetAttachments().empty());
  EXPECT_EQ(CBalloon::sTargetWindows.GetCount(), 0);
}

TEST(Trackers, OnlyOneOfSeveralFramesTakesTheFocus) {
  CRectTracker single(nullptr);
  single.SetFocus(true);
  EXPECT_FALSE(single.IsFocus());
  EXPECT_TRUE(single.GetRemovalCropMode());
  EXPECT_FALSE(single.IsSelected());
  {
    CMultiRectTracker a(nullptr), b(nullptr);
    a.SetFocus(true);
    EXPECT_TRUE(a.IsFocus());
    EXPECT_FALSE(b.IsFocus());
    EXPECT_EQ(CMultiRectTracker::sTrackers.GetCount(), 2);
  }
  EXPECT_EQ(CMultiRectTracker::sTrackers.GetCount(), 0);
}

}  // namespace
