// The preview frame of a test layout drawn into its window: the bevel while active and
// enabled, the plain border otherwise, the interior round the picture's panes, and the
// picture's border and shadow while the scroller shows.
#include "CPreviewFrame.h"
#include "UITestSupport.h"

namespace {

// Ramp n is white less n steps of 0x11 in each channel: 0xFF - 5 * 0x11 = 0xAA for kRamp5, 0xFF -
// 10 * 0x11 = 0x55 for kRamp10.
constexpr UInt32 kWhite = 0xFFFFFF, kBlack = 0x000000, kRamp4 = 0xBBBBBB, kRamp5 = 0xAAAAAA, kRamp7 = 0x888888,
                 kRamp10 = 0x555555;

class PreviewFrames : public WidgetFixture {
 protected:
  // The class is registered before the layout is opened, since building the window needs it to
  // create the pane. A fatal failure in SetUp keeps the test body from running, so the tests use
  // mFrame unchecked.
  void SetUp() override {
    WidgetFixture::SetUp();
    URegistrar::RegisterClass(CPreviewFrame::class_ID, &CPreviewFrame::Create);
    Open(1200);
    mFrame = Find<CPreviewFrame>(FOUR_CHAR("PFrm"));
    ASSERT_NE(mFrame, nullptr);
  }
  // This overload hides the inherited one, so the call has to name WidgetFixture.
  void Shot(const char* name) { WidgetFixture::Shot(mFrame, name); }

  CPreviewFrame* mFrame = nullptr;
};

// The frame lies at (10, 10)-(290, 190) of the window, the picture pane 'Imge' at
// (30, 30)-(250, 150), its shown pane at (40, 40)-(140, 90) and its hidden one below it.
TEST_F(PreviewFrames, ActiveAndEnabledShowsTheBevelTheBorderAndThePicturesShadow) {
  Shot("preview-frame-active");
  // Right and bottom bounds are exclusive, so the frame's last pixel is (289, 189). The picture's
  // border lies one pixel outside its pane, from 29 to 250 across and 29 to 150 down; the shadow
  // starts 3 after that border's near edge, 29 + 3 = 32, and fills 251 to 253 on the right.
  struct Probe {
    SInt16 h, v;
    UInt32 rgb;
    const char* what;
  } probes[] = {
      {10, 188, kRamp7, "left side, two above the bottom"}, {10, 10, kRamp7, "top-left corner"},
      {288, 10, kRamp7, "top side, two before the right"},  {11, 189, kWhite, "bottom side"},
      {289, 189, kWhite, "bottom-right corner"},            {289, 11, kWhite, "right side"},
      {289, 10, kRamp4, "top-right pixel"},                 {10, 189, kRamp4, "bottom-left pixel"},
      {11, 11, kBlack, "border"},                           {288, 188, kBlack, "border"},
      {12, 12, kRamp5, "interior"},                         {287, 187, kRamp5, "interior"},
      {29, 80, kBlack, "picture border, left"},             {250, 80, kBlack, "picture border, right"},
      {100, 150, kBlack, "picture border, bottom"},         {200, 100, kRamp5, "inside the picture pane"},
      {32, 151, kRamp7, "shadow starts 3 in"},              {31, 151, kRamp5, "before the shadow"},
      {253, 153, kRamp7, "shadow's far corner"},            {254, 153, kRamp5, "beyond the shadow"},
      {251, 32, kRamp7, "right shadow starts 3 down"},      {251, 31, kRamp5, "above the right shadow"},
      {90, 65, kWhite, "the shown pane is left alone"},     {90, 115, kRamp5, "the hidden pane is painted over"},
  };
  for (const Probe& p : probes) EXPECT_EQ(Drawn(p.h, p.v), p.rgb) << p.what << " at " << p.h << "," << p.v;
}

// Each pass undoes its own change, so the second one starts again from an active, enabled frame.
TEST_F(PreviewFrames, InactiveOrDisabledShowsTheWindowInTheRingAndAGreyBorderUntilBack) {
  for (int disable = 0; disable < 2; ++disable) {
    SCOPED_TRACE(disable ? "disabled" : "inactive");
    if (disable)
      mFrame->Disable();
    else
      mWindow->Deactivate();
    Shot(disable ? "preview-frame-disabled" : "preview-frame-inactive");
    for (auto [h, v] : {std::pair<SInt16, SInt16>{10, 10}, {10, 188}, {289, 189}, {289, 10}, {150, 10}})
      EXPECT_EQ(Drawn(h, v), kWhite) << h << "," << v;
    EXPECT_EQ(Drawn(11, 11), kRamp10);
    EXPECT_EQ(Drawn(150, 188), kRamp10);
    EXPECT_EQ(Drawn(29, 80), kRamp10) << "the picture's border too";
    EXPECT_EQ(Drawn(32, 151), kRamp7) << "the shadow stays";
    EXPECT_EQ(Drawn(12, 12), kRamp5);

    // The count is taken before the state comes back: the frame has to ask for its own redraw, as
    // UpdatePort alone would not show that it did.
    const long refreshes = mFrame->GetRefreshCount();
    if (disable)
      mFrame->Enable();
    else
      mWindow->Activate();
    EXPECT_GT(mFrame->GetRefreshCount(), refreshes);
    mWindow->UpdatePort();
    EXPECT_EQ(Drawn(10, 10), kRamp7);
    EXPECT_EQ(Drawn(11, 11), kBlack);
    EXPECT_EQ(Drawn(289, 10), kRamp4);
  }
}

TEST_F(PreviewFrames, AHiddenScrollerTakesThePicturesBorderAndShadowAway) {
  // The points probed below are black or ramp 7 while the scroller shows; with it hidden they fall
  // back to the interior's ramp 5.
  mWindow->FindPaneByID(FOUR_CHAR("ImgS"))->Hide();
  Shot("preview-frame-no-scroller");
  for (auto [h, v] : {std::pair<SInt16, SInt16>{29, 80}, {250, 80}, {100, 150}, {32, 151}, {251, 32}})
    EXPECT_EQ(Drawn(h, v), kRamp5) << h << "," << v;
  EXPECT_EQ(Drawn(90, 65), kWhite) << "the shown pane is still left alone";
  EXPECT_EQ(Drawn(11, 11), kBlack);
}

TEST_F(PreviewFrames, ColoursAreBlackOnRampFive) {
  // Both start at 1, which is neither expected value, so a call that left them untouched would
  // fail.
  RGBColor fore = {1, 1, 1}, back = {1, 1, 1};
  mFrame->GetForeAndBackColors(&fore, &back);
  EXPECT_EQ(fore.red, 0);
  EXPECT_EQ(back.red, 0xAAAA);
  // Either colour may be left out: null for both has to be accepted.
  mFrame->GetForeAndBackColors(nullptr, nullptr);

  mWindow->UpdatePort();
  ASSERT_TRUE(mWindow->GetOffscreen()->BeginDrawing());
  mFrame->ApplyForeAndBackColors();
  RGBColor f, b;
  // The colours belong to the current port, so they are read before EndDrawing.
  GetForeColor(&f);
  GetBackColor(&b);
  mWindow->GetOffscreen()->EndDrawing();
  EXPECT_EQ(f.red, 0);
  EXPECT_EQ(b.green, 0xAAAA);
}

}  // namespace
