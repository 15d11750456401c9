// Flat buttons of a test layout on a grey view: the raised edge following the mouse, the
// icon chosen by hover and capability 0x806D, the pushed and dimmed faces, the graphic
// rectangle at both icon sizes, the content and menu tags.
#include <functional>

#include "CCapMgr.h"
#include "CFlatButton.h"
#include "CFlatButtonImp.h"
#include "CIconDB.h"
#include "LPeriodical.h"
#include "TWAIN/TWAIN.h"
#include "UIcons.h"
#include "UITestSupport.h"

namespace {

// GreyView erases with 0xEEEE in each 16-bit channel, which reads back as 0xEE in each byte of the
// 24-bit values compared here.
constexpr UInt32 kGrey = 0xEEEEEE;  // the view the buttons lie on
// The insides of the test icons: blue is the normal icon of the row, green the hover icon, red the
// third, which is also icon 1212, and purple the large one. The darker frame of an icon is its
// colour halved, so 0x2050D0 gives 0x102868.
constexpr UInt32 kBlue = 0x2050D0, kGreen = 0x20A040, kRed = 0xD02020, kPurple = 0x8030B0;

// A view in the theme's window grey, drawn so.
class GreyView : public LView {
 public:
  explicit GreyView(LStream* stream) : LView(stream) {}
  void ApplyForeAndBackColors() const override {
    const RGBColor black = {0, 0, 0}, grey = {0xEEEE, 0xEEEE, 0xEEEE};
    RGBForeColor(&black);
    RGBBackColor(&grey);
  }

 protected:
  void DrawSelf() override {
    ApplyForeAndBackColors();
    Rect f;
    CalcPortFrameRect(f);
    EraseRect(&f);
  }
};

// Counts a pane's draws and may act on each before the pane draws.
class DrawSpy : public LAttachment {
 public:
  // The true lets the pane go on to draw itself after the attachment has run.
  DrawSpy() : LAttachment(msg_DrawOrPrint, true) {}
  int draws = 0;
  std::function<void()> onDraw;

 protected:
  // Runs before the pane draws, so what onDraw sees on the screen is still the previous picture. A
  // callback that itself makes the pane draw comes back in here and is counted again.
  void ExecuteSelf(MessageT, void*) override {
    ++draws;
    if (onDraw) onDraw();
  }
};

class FlatButtons : public WidgetFixture {
 protected:
  // The order matters: the classes must be registered before Open builds the layout's panes from
  // their class IDs. The icons are registered before that too, so they are there from the first
  // draw.
  void SetUp() override {
    WidgetFixture::SetUp();
    URegistrar::RegisterClass(FOUR_CHAR("Grey"), &CreatePaneFromStream<GreyView>);
    URegistrar::RegisterClass(CFlatButton::class_ID, &CFlatButton::Create);
    URegistrar::RegisterClass(CFlatButton::kImpClassID, &CFlatButtonImp::Create);
    mIcons = new CIconDB(FOUR_CHAR("Test"), mRes);
    const long ids[] = {1210, 1211, 1212, 1213};
    mIcons->RegisterIcons(4, ids);
    Open(1210);
    for (PaneIDT id : {FOUR_CHAR("Fb1 "), FOUR_CHAR("Fb2 "), FOUR_CHAR("Fb3 ")}) {
      mRow.push_back(Button(id));
      mSpies.push_back(new DrawSpy);
      mRow.back()->AddAttachment(mSpies.back());
    }
    mWindow->UpdatePort();
  }
  // The base goes first, so that the icon database and the registry still exist while it tears
  // down.
  void TearDown() override {
    WidgetFixture::TearDown();
    delete mIcons;
    delete mCaps;
  }

  CFlatButton* Button(PaneIDT id) const { return Find<CFlatButton>(id); }
  // An event pass with the mouse at a port point of the window.
  void MouseAt(SInt16 h, SInt16 v) {
    EventRecord event = {};
    // A Point holds v before h, the reverse of this method's parameters.
    event.where = {v, h};
    mWindow->PortToGlobalPoint(event.where);
    // Hovering is driven by the repeaters' time, not by a mouse event sent to the window.
    LPeriodical::DevoteTimeToRepeaters(event);
  }
  void Shot(CFlatButton* button, const std::string& name) { WidgetFixture::Shot(button, name, 2); }
  // A registry that holds capability 0x806D at the value.
  void SetThumbnailCap(UInt32 value) {
    // The capability is added with the address of this member, so the value has to outlive the
    // registry and cannot be a local. The buttons are never handed the registry; making a new one
    // is enough for them to answer to it.
    mThumbnail = value;
    delete mCaps;
    mCaps = new CCapMgr;
    mCaps->AddCapability({0x806D, TWON_ONEVALUE, TWTY_BOOL, &mThumbnail, 0, nullptr});
  }

  CIconDB* mIcons = nullptr;
  CCapMgr* mCaps = nullptr;
  UInt32 mThumbnail = 0;
  std::vector<CFlatButton*> mRow;  // at (10, 10), (34, 10) and (58, 10), 24 pixels square
  // Parallel to mRow: spy i counts the draws of button i.
  std::vector<DrawSpy*> mSpies;
};

TEST_F(FlatButtons, TheMouseAcrossARowRaisesOneEdgeAtATimeAndRedrawsOnlyTheChangedButtons) {
  SetThumbnailCap(1);
  auto draws = [&] { return std::vector<int>{mSpies[0]->draws, mSpies[1]->draws, mSpies[2]->draws}; };
  // The update in SetUp may already have drawn the buttons, so counts are compared with this start
  // and not with zero.
  const std::vector<int> start = draws();
  MouseAt(5, 22);  // beside the row
  EXPECT_EQ(draws(), start);
  const SInt16 centres[] = {22, 46, 70};
  std::vector<int> expected = start;
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    MouseAt(centres[i], 22);
    // Entering button i draws it once and leaving its neighbour draws that one once. At i = 1 the
    // first two counts rise by 1 and the third stays. No UpdatePort comes between, so the draws
    // must happen within the event pass itself.
    ++expected[size_t(i)];
    if (i > 0) ++expected[size_t(i - 1)];
    EXPECT_EQ(draws(), expected);
    MouseAt(SInt16(centres[i] + 3), 20);  // still inside: nothing
    EXPECT_EQ(draws(), expected);
    for (int j = 0; j < 3; ++j) EXPECT_EQ(mRow[size_t(j)]->IsHover(), i == j) << j;
    // Starts the next step from the real counts, so one wrong draw is not reported again for each
    // later button.
    expected = draws();
  }
  // The loop left the mouse on the third button; going back raises the second, j == 1 below.
  MouseAt(46, 22);
  Shot(mRow[1], "flat-button-hover");
  for (int j = 0; j < 3; ++j) {
    // The right and bottom bounds lie outside the button: for j = 1 it spans 34 to 58, and its
    // last column is 57.
    const SInt16 l = SInt16(10 + 24 * j), t = 10, r = SInt16(l + 24), b = 34;
    const bool raised = j == 1;
    EXPECT_EQ(Drawn(SInt16(l + 5), t), raised ? 0xFFFFFFu : kGrey) << j << " top";
    EXPECT_EQ(Drawn(l, SInt16(t + 5)), raised ? 0xFFFFFFu : kGrey) << j << " left";
    EXPECT_EQ(Drawn(SInt16(l + 5), SInt16(b - 1)), raised ? 0x888888u : kGrey) << j << " bottom";
    EXPECT_EQ(Drawn(SInt16(r - 1), SInt16(t + 5)), raised ? 0x888888u : kGrey) << j << " right";
    EXPECT_EQ(Drawn(SInt16(r - 1), t), raised ? 0xBBBBBBu : kGrey) << j << " top-right";
    EXPECT_EQ(Drawn(l, SInt16(b - 1)), raised ? 0xBBBBBBu : kGrey) << j << " bottom-left";
    EXPECT_EQ(Drawn(SInt16(l + 1), SInt16(t + 1)), kGrey) << j << " the face is the view's";
  }
  Shot(mRow[0], "flat-button-normal");
}

TEST_F(FlatButtons, TheHoverIconTheNormalOneWithoutItAndTheThirdWhileTheCapabilityIsZero) {
  // The 16 x 16 icon is centred: its middle pixel at 8 + 14 across and down.
  auto iconOf = [&](int j) { return Drawn(SInt16(10 + 24 * j + 12), 22); };
  mWindow->UpdatePort();
  for (int j = 0; j < 3; ++j) EXPECT_EQ(iconOf(j), kBlue) << j;
  // A 16-pixel icon in a 24-pixel button leaves 4 pixels on each side, so the first icon starts at
  // 10 + 4 = 14 and 13 is still the face.
  EXPECT_EQ(Drawn(14, 14), 0x102868u) << "the icon's darker frame at its top left";
  EXPECT_EQ(Drawn(13, 13), kGrey);

  struct Case {
    UInt32 thumbnail;
    int button;
    UInt32 icon;
    // Null writes no picture.
    const char* shot;
  } cases[] = {
      {1, 0, kGreen, "flat-button-hover-icon"},
      {1, 1, kBlue, "flat-button-no-hover-icon"},
      {1, 2, kGreen, "flat-button-third-icon-unused"},
      {0, 2, kRed, "flat-button-third-icon"},
      {0, 0, kGreen, nullptr},
  };
  // The cases build on each other. Between the third and the fourth the mouse stays on the same
  // button and just the capability changes, so the red icon has to come from the redraw and not
  // from a hover change.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    SetThumbnailCap(c.thumbnail);
    MouseAt(SInt16(22 + 24 * c.button), 22);
    mWindow->UpdatePort();
    EXPECT_EQ(iconOf(c.button), c.icon) << "0x806D " << c.thumbnail;
    if (c.shot) Shot(mRow[size_t(c.button)], c.shot);
  }
}

TEST_F(FlatButtons, DisabledWhileHoveredKeepsTheHoverIconDimmedUntilEnabledAndLeft) {
  SetThumbnailCap(1);
  CFlatButton* button = mRow[0];
  MouseAt(22, 22);
  ASSERT_TRUE(button->IsHover());
  button->Disable();
  MouseAt(100, 80);  // away: a disabled button does not follow
  EXPECT_TRUE(button->IsHover());
  Shot(button, "flat-button-disabled-hovered");
  EXPECT_EQ(Drawn(15, 10), kGrey) << "no edge";
  EXPECT_EQ(Drawn(10, 15), kGrey);
  // Green (0x20, 0xA0, 0x40) paled: (c + 255) / 2.
  EXPECT_EQ(Drawn(22, 22), 0x8FCF9Fu);

  // Enabling does not look at the mouse: the hover state kept from before lasts until the next
  // event pass finds the mouse away.
  button->Enable();
  EXPECT_TRUE(button->IsHover());
  mWindow->UpdatePort();
  EXPECT_EQ(Drawn(22, 22), kGreen);
  EXPECT_EQ(Drawn(15, 10), 0xFFFFFFu);
  MouseAt(100, 80);
  EXPECT_FALSE(button->IsHover());
  mWindow->UpdatePort();
  EXPECT_EQ(Drawn(22, 22), kBlue);
  EXPECT_EQ(Drawn(15, 10), kGrey);
}

TEST_F(FlatButtons, ThePushedFaceIsTheBackgroundDarkenedByFortyPercent) {
  CFlatButton* button = mRow[0];
  bool looked = false, looking = false;
  std::vector<UInt32> seen;
  // The button is pushed just while the click is tracked, so the look is taken from inside a draw.
  // The spy runs before the pane draws, hence Shot, which draws the button again and re-enters
  // this callback; looking stops that recursion and looked keeps it to one look.
  mSpies[0]->onDraw = [&] {
    if (looking || !button->IsPushed() || looked) return;
    looking = true;
    Shot(button, "flat-button-pushed");
    looking = false;
    looked = true;
    // In order: top, left, bottom and right edge, the top-right and bottom-left corners, two inner
    // corners of the face, the icon's middle.
    seen = {Drawn(15, 10), Drawn(10, 15), Drawn(15, 33), Drawn(33, 15), Drawn(33, 10), Drawn(10, 33), Drawn(11, 11),
            Drawn(32, 32), Drawn(22, 22)};
  };
  Heard heard;
  button->AddListener(&heard);
  Point p = {22, 22};
  mWindow->PortToGlobalPoint(p);
  // Press and release at one point make a plain click.
  DragGlobal(p, p);
  ASSERT_TRUE(looked);
  // Edges 0x5555 top and left, 0x9999 bottom and right, 0x7777 corners; the face 0xEEEE x 0.6;
  // the icon selected: blue halved.
  const std::vector<UInt32> expected = {0x555555, 0x555555, 0x999999, 0x999999, 0x777777,
                                        0x777777, 0x8F8F8F, 0x8F8F8F, 0x102868};
  // The face: 0xEE is 238, 238 x 0.6 = 142.8, rounded to 143 = 0x8F.
  EXPECT_EQ(seen, expected);
  ASSERT_EQ(heard.messages.size(), 1u);
  EXPECT_EQ(heard.messages[0], MessageT(FOUR_CHAR("Fb1 ")));
  EXPECT_FALSE(button->IsPushed());
  mWindow->UpdatePort();
  EXPECT_EQ(Drawn(11, 11), kGrey);
}

TEST_F(FlatButtons, TheGraphicIsCentredAtItsIconSizeAndClippedToTheFace) {
  auto graphic = [&](PaneIDT id) {
    CFlatButton* button = Button(id);
    Rect r;
    dynamic_cast<CFlatButtonImp*>(button->GetControlImp())->CalcLocalGraphicRect(r);
    return std::vector<SInt16>{r.top, r.left, r.bottom, r.right};
  };
  // 'Big ' at (10, 50)-(50, 90), icon size 1; 'Tiny' at (70, 50)-(82, 62) with a 16 x 16 icon.
  EXPECT_EQ(graphic(FOUR_CHAR("Big ")), (std::vector<SInt16>{54, 14, 86, 46}));
  // The icon is larger than the face: (12 - 16) / 2 = -2, so the rectangle starts 2 pixels
  // outside, at 48 and 68. The rectangle itself is not clipped; the drawing is.
  EXPECT_EQ(graphic(FOUR_CHAR("Tiny")), (std::vector<SInt16>{48, 68, 64, 84}));
  mWindow->UpdatePort();
  Shot(Button(FOUR_CHAR("Big ")), "flat-button-32");
  Shot(Button(FOUR_CHAR("Tiny")), "flat-button-clipped");
  EXPECT_EQ(Drawn(14, 54), 0x401858u) << "the large icon's frame at its top left";
  EXPECT_EQ(Drawn(30, 70), kPurple);
  EXPECT_EQ(Drawn(45, 85), 0x401858u);
  EXPECT_EQ(Drawn(70, 50), kBlue) << "the icon's inside fills the small face";
  EXPECT_EQ(Drawn(81, 61), kBlue);
  // This pixel and the next two lie inside the icon's rectangle, 68 to 84 across and 48 to 64
  // down, so they would show the icon if the drawing were not clipped.
  EXPECT_EQ(Drawn(69, 55), kGrey) << "nothing beside the face";
  EXPECT_EQ(Drawn(75, 49), kGrey) << "nothing above it";
  EXPECT_EQ(Drawn(75, 62), kGrey) << "nothing below it";
}

TEST_F(FlatButtons, AnIconReferenceContentBecomesTheNormalIconAndTheMenuTagsAnswer) {
  CFlatButton* button = mRow[1];
  const int draws = mSpies[1]->draws;
  UIcons::SetIcon(mWindow, FOUR_CHAR("Fb2 "), 1212);
  EXPECT_EQ(button->GetNormalIcon(), mIcons->GetIcon(1212));
  EXPECT_GT(mSpies[1]->draws, draws) << "drawn at once";
  mWindow->UpdatePort();
  EXPECT_EQ(Drawn(46, 22), kRed);

  Size size = -1;
  MenuRef menu = nullptr;
  button->GetDataTag(0, kControlBevelButtonMenuHandleTag, sizeof menu, &menu, &size);
  EXPECT_EQ(size, 0);
  EXPECT_EQ(menu, nullptr);
  // Starts at -1 so that the 0 expected below must have been written by the call.
  SInt16 item = -1;
  button->GetDataTag(0, kControlBevelButtonMenuValueTag, sizeof item, &item, &size);
  EXPECT_EQ(size, 2);
  EXPECT_EQ(item, 0);
  ControlButtonContentInfo content = {};
  button->GetDataTag(0, kControlContentTag, sizeof content, &content, &size);
  EXPECT_EQ(size, Size(sizeof content));
  EXPECT_EQ(content.contentType, kControlContentIconRef);

  // Neither black nor white, so both colours must be overwritten: black in front, white behind,
  // not the grey of the view.
  RGBColor fore = {1, 1, 1}, back = {1, 1, 1};
  button->GetControlImp()->GetForeAndBackColors(&fore, &back);
  EXPECT_EQ(fore.red, 0);
  EXPECT_EQ(back.red, 0xFFFF);
}

TEST_F(FlatButtons, ASelectedToggleKeepsItsIconPlainAndItsWipeDarkened) {
  CFlatButton* toggle = Button(FOUR_CHAR("Togl"));  // at (100, 50)-(124, 74)
  auto* imp = dynamic_cast<CFlatButtonImp*>(toggle->GetControlImp());
  toggle->SetValue(1);
  ASSERT_TRUE(toggle->IsSelected());
  EXPECT_EQ(imp->GetIconTransform(), kTransformNone);
  // The value stays 1 throughout: the selected look of the icon comes from the first argument and
  // goes with it.
  imp->AdjustTransform(true, false);
  EXPECT_EQ(imp->GetIconTransform(), kTransformSelected);
  imp->AdjustTransform(false, false);
  EXPECT_EQ(imp->GetIconTransform(), kTransformNone);

  // The wipe before the graphic redraws alone: the graphic grown by 1, darkened.
  mWindow->UpdatePort();
  // WipeGraphic is called here outside a normal draw, so the window's offscreen has to be made the
  // drawing target first and released after.
  ASSERT_TRUE(mWindow->GetOffscreen()->BeginDrawing());
  imp->WipeGraphic();
  mWindow->GetOffscreen()->EndDrawing();
  WriteShot(mWindow->GetOffscreen(), {48, 98, 76, 126}, "flat-button-selected-wiped");
  EXPECT_EQ(Drawn(110, 60), 0x8F8F8Fu) << "the icon wiped";
  // The icon starts at (104, 54), so the wipe starts at (103, 53), and (102, 52) keeps the grey.
  EXPECT_EQ(Drawn(103, 53), 0x8F8F8Fu) << "the graphic grown by 1";
  EXPECT_EQ(Drawn(102, 52), kGrey);

  // The value is still 1; being disabled decides the transform all the same.
  toggle->Disable();
  EXPECT_EQ(imp->GetIconTransform(), kTransformDisabled);
}

}  // namespace
