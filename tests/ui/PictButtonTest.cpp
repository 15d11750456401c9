// Picture buttons of a test layout: the round button's face, its darkening while pressed
// inside, its washed-out disabled face inside its shape only, hits by the shape's bounding
// box, and a button without a mask.
#include <functional>

#include "CPictButton.h"
#include "UITestSupport.h"

namespace {

constexpr UInt32 kWhite = 0xFFFFFF;
constexpr UInt32 kOutside = 0xC8DCF0;  // the face picture beyond the disc
// The disc's colour 10 pixels right of and 30 below the picture's top left, as drawn, pressed
// (0.6 of it) and washed (0xEEEE blended in at 0x8888).
constexpr UInt32 kDisc = 0xEB7820, kDiscPressed = 0x8D4813, kDiscWashed = 0xEDB78E;

// A picture button that, each time it draws at once (not in a window update), hands its
// transform to the test first (so the test can look at the window as the user would see it then).
class PictProbe : public CPictButton {
 public:
  explicit PictProbe(LStream* stream) : CPictButton(stream) {}
  std::function<void(SInt16)> onTrackDraw;

 protected:
  void DrawGraphic() override {
    GrafPtr port = nullptr;
    GetPort(&port);
    LWindow* window = LWindow::FetchWindowObject(GetMacWindow());
    const bool update = window && window->GetOffscreen() && port == window->GetOffscreen()->GetMacGWorld();
    if (onTrackDraw && !update && !mInUpdate) {
      mInUpdate = true;
      onTrackDraw(GetTransform());
      mInUpdate = false;
    }
    CPictButton::DrawGraphic();
  }

 private:
  bool mInUpdate = false;
};

class PictButtons : public WidgetFixture {
 protected:
  void SetUp() override {
    WidgetFixture::SetUp();
    URegistrar::RegisterClass(CPictButton::class_ID, &CreatePaneFromStream<PictProbe>);
  }
};

// The round button's frame is (10, 10)-(60, 60), its 40 x 40 picture at its top left with a
// disc of radius 16 round (30, 30).
TEST_F(PictButtons, TheFaceShowsWithItsTitleAndDarkensOnlyWhileTheMouseIsInside) {
  Open(1230);
  auto* button = Find<PictProbe>(FOUR_CHAR("Rond"));
  ASSERT_NE(button, nullptr);
  ASSERT_NE(button->GetHitRegion(), nullptr);
  Shot(button, "pict-button-normal");
  EXPECT_EQ(Drawn(20, 40), kDisc);
  EXPECT_EQ(Drawn(11, 11), kOutside) << "the picture beyond the button's shape";
  EXPECT_EQ(Drawn(55, 55), kWhite) << "the frame beyond the picture";
  int black = 0;
  for (SInt16 v = 23; v < 35; ++v)
    for (SInt16 h = 20; h < 40; ++h) black += Drawn(h, v) == 0;
  EXPECT_GT(black, 10) << "the title in the middle";

  std::vector<std::pair<SInt16, UInt32>> seen;
  button->onTrackDraw = [&](SInt16 transform) {
    Shot(button, transform ? "pict-button-pressed" : "pict-button-left");
    seen.push_back({transform, Drawn(20, 40)});
    EXPECT_EQ(Drawn(11, 11), kOutside);
  };
  Heard heard;
  button->AddListener(&heard);
  DragGlobal(Global(20, 40), Global(150, 80));
  const std::vector<std::pair<SInt16, UInt32>> expected = {{0x4000, kDiscPressed}, {0, kDisc}};
  EXPECT_EQ(seen, expected);
  EXPECT_TRUE(heard.messages.empty()) << "let go outside";

  seen.clear();
  DragGlobal(Global(20, 40), Global(22, 42));
  const std::vector<std::pair<SInt16, UInt32>> inside = {{0x4000, kDiscPressed}, {0, kDisc}};
  EXPECT_EQ(seen, inside);
  ASSERT_EQ(heard.messages.size(), 1u);
  EXPECT_EQ(heard.messages[0], MessageT(FOUR_CHAR("Rond")));
  mWindow->UpdatePort();
  EXPECT_EQ(Drawn(20, 40), kDisc) << "the end of tracking restores the face";
}

TEST_F(PictButtons, DisabledOrInactiveDrawsOnlyTheShapeWashedOut) {
  Open(1230);
  auto* button = Find<PictProbe>(FOUR_CHAR("Rond"));
  for (int inactive = 0; inactive < 2; ++inactive) {
    SCOPED_TRACE(inactive);
    if (inactive)
      mWindow->Deactivate();
    else
      button->Disable();
    EXPECT_EQ(button->GetTransform(), 1);
    Shot(button, inactive ? "pict-button-inactive" : "pict-button-disabled");
    EXPECT_EQ(Drawn(20, 40), kDiscWashed);
    EXPECT_EQ(Drawn(11, 11), kWhite) << "nothing beyond the shape";
    EXPECT_EQ(Drawn(15, 15), kWhite);
    if (inactive)
      mWindow->Activate();
    else
      button->Enable();
    EXPECT_EQ(button->GetTransform(), 0);
  }
}

TEST_F(PictButtons, HitsAreTheBoundingBoxOfTheShapeOrWithoutAMaskThePicture) {
  Open(1230);
  auto* round = Find<PictProbe>(FOUR_CHAR("Rond"));
  auto* square = Find<PictProbe>(FOUR_CHAR("Squa"));  // frame (80, 10)-(130, 60), picture (80, 10)-(120, 50)
  ASSERT_EQ(square->GetHitRegion(), nullptr);
  struct Case {
    CPictButton* button;
    SInt16 h, v;
    bool hits;
    const char* what;
  } cases[] = {
      {round, 30, 30, true, "the disc"},
      {round, 15, 15, true, "beside the disc, inside its box"},
      {round, 13, 30, false, "left of the box"},
      {round, 55, 55, false, "in the frame, beyond the picture"},
      {square, 81, 11, true, "the picture's corner"},
      {square, 119, 49, true, "its far corner"},
      {square, 125, 30, false, "in the frame, beyond the picture"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.button->PointIsInFrame(c.h, c.v), c.hits) << c.what;

  Heard heard;
  round->AddListener(&heard);
  KoraPostMouseClick(Global(15, 15));
  RunCurrentEventLoop(0);
  EXPECT_EQ(heard.messages.size(), 1u) << "a click beside the disc, inside its box";

  Shot(square, "pict-button-no-mask");
  EXPECT_EQ(Drawn(81, 11), kOutside) << "drawn whole";
  square->Disable();
  Shot(square, "pict-button-no-mask-disabled");
  EXPECT_EQ(Drawn(81, 11), 0xDDE6EFu) << "washed whole";
}

}  // namespace
