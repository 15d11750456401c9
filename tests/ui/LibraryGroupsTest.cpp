// The class library's radio group, tab group, offscreen view, text view and erase
// attachments, built from a test layout and driven by clicks and keys.
#include <string>

#include "LColorEraseAttachment.h"
#include "LEditText.h"
#include "LOffscreenView.h"
#include "LRadioGroup.h"
#include "LStdControls.h"
#include "LTabGroup.h"
#include "LTextEditView.h"
#include "LWindowThemeAttachment.h"
#include "UITestSupport.h"

namespace {

// A pane that paints itself blue and remembers the port it drew into.
class ProbePane : public LPane {
 public:
  explicit ProbePane(LStream* stream) : LPane(stream) {}
  // Static because the layout builds the pane; the test reads the port without needing the object.
  static GrafPtr sDrawnInto;

 protected:
  void DrawSelf() override {
    // The port is taken while drawing, the only time it tells where the pane's pixels go.
    GetPort(&sDrawnInto);
    Rect f;
    CalcPortFrameRect(f);
    // Components have 16 bits; full blue reads back as 0x0000FF in the tests.
    RGBColor blue = {0, 0, 0xFFFF};
    RGBForeColor(&blue);
    PaintRect(&f);
  }
};
GrafPtr ProbePane::sDrawnInto = nullptr;

class LibraryGroups : public WidgetFixture {
 protected:
  // The classes are registered before Open, because building the layout looks up each object's
  // creator by its class ID. Groups and erasers that attach to a view use the attachment creator,
  // panes the pane creator.
  void SetUp() override {
    WidgetFixture::SetUp();
    URegistrar::RegisterClass(LRadioGroup::class_ID, &CreateAttachmentFromStream<LRadioGroup>);
    URegistrar::RegisterClass(LTabGroup::class_ID, &CreatePaneFromStream<LTabGroup>);
    URegistrar::RegisterClass(LOffscreenView::class_ID, &CreatePaneFromStream<LOffscreenView>);
    URegistrar::RegisterClass(LTextEditView::class_ID, &CreatePaneFromStream<LTextEditView>);
    URegistrar::RegisterClass(LColorEraseAttachment::class_ID, &CreateAttachmentFromStream<LColorEraseAttachment>);
    URegistrar::RegisterClass(FOUR_CHAR("prob"), &CreatePaneFromStream<ProbePane>);
    Open(1022);
  }
  // The array of five chars accepts only a four-character literal and its terminator; an ID of
  // another length does not compile.
  SInt32 ValueOf(const char (&id)[5]) { return mWindow->FindPaneByID(FOUR_CHAR(id))->GetValue(); }
  LPane* Pane(const char (&id)[5]) { return mWindow->FindPaneByID(FOUR_CHAR(id)); }
  LCommander* Commander(PaneIDT id) { return Find<LCommander>(id); }
  // The group is an attachment, not a pane, so it is found by its type among the window's
  // attachments. The first one counts.
  LRadioGroup* Group() {
    for (LAttachment* a : mWindow->GetAttachments())
      if (auto* g = dynamic_cast<LRadioGroup*>(a)) return g;
    return nullptr;
  }
  // The key goes to whichever commander is the target at that moment, so a step that moves the
  // target also changes where the next key lands. With no target the assertion leaves this helper
  // only, not the test.
  static void Key(UInt8 c, EventModifiers modifiers = 0) {
    EventRecord e{};
    e.what = keyDown;
    e.message = c;
    e.modifiers = modifiers;
    ASSERT_NE(LCommander::GetTarget(), nullptr);
    LCommander::GetTarget()->ProcessKeyPress(e);
  }
};

TEST_F(LibraryGroups, ARadioGroupOfAWindowKeepsOneOfItsButtonsOn) {
  LRadioGroup* group = Group();
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->GetCurrentRadioID(), FOUR_CHAR("Ra1 "));
  EXPECT_EQ(ValueOf("Ra2 "), 0) << "of two on in the layout the first stays on";
  Heard heard;
  group->AddListener(&heard);
  // The values after each click, with the number of messages heard so far. Ra4 stays on
  // throughout, since the group does not touch it.
  struct Step {
    PaneIDT click;
    SInt32 ra1, ra2, ra3, ra4;
    size_t heard;
  } steps[] = {
      {FOUR_CHAR("Ra3 "), 0, 0, 1, 1, 1},  // inside a view of its own
      {FOUR_CHAR("Ra3 "), 0, 0, 1, 1, 1},  // on already: nothing new
      {FOUR_CHAR("Ra2 "), 0, 1, 0, 1, 2},
      {FOUR_CHAR("Ra4 "), 0, 1, 0, 1, 2},  // not in the group
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(testing::Message() << std::hex << s.click);
    ClickPane(mWindow, s.click);
    EXPECT_EQ(ValueOf("Ra1 "), s.ra1);
    EXPECT_EQ(ValueOf("Ra2 "), s.ra2);
    EXPECT_EQ(ValueOf("Ra3 "), s.ra3);
    EXPECT_EQ(ValueOf("Ra4 "), s.ra4);
    EXPECT_EQ(heard.messages.size(), s.heard);
  }
  // Each message is the ID of the button that was turned on; the one that went off sends none to
  // the group's listener.
  EXPECT_EQ(heard.messages, (std::vector<MessageT>{FOUR_CHAR("Ra3 "), FOUR_CHAR("Ra2 ")}));
  // The selection can also be set from code, and the button that was on goes off just as after a
  // click.
  group->SetCurrentRadioID(FOUR_CHAR("Ra1 "));
  EXPECT_EQ(ValueOf("Ra1 "), 1);
  EXPECT_EQ(ValueOf("Ra2 "), 0);
  EXPECT_EQ(group->GetCurrentRadioID(), FOUR_CHAR("Ra1 "));
}

TEST_F(LibraryGroups, TabMovesTheTargetRoundTheGroupsEnabledCommanders) {
  // The click makes the field the target, from which the steps below start; each step goes on from
  // the one before.
  ClickPane(mWindow, FOUR_CHAR("Ed1 "));
  ASSERT_EQ(LCommander::GetTarget(), Commander(FOUR_CHAR("Ed1 ")));
  struct Step {
    EventModifiers modifiers;
    PaneIDT target;
  } steps[] = {
      {0, FOUR_CHAR("Ed3 ")},         // the disabled field is passed over
      {0, FOUR_CHAR("TxtV")},         // a text view takes its turn
      {0, FOUR_CHAR("Ed1 ")},         // round the end
      {shiftKey, FOUR_CHAR("TxtV")},  // backwards, round the start
      {shiftKey, FOUR_CHAR("Ed3 ")},
  };
  for (const Step& s : steps) {
    Key(char_Tab, s.modifiers);
    EXPECT_EQ(LCommander::GetTarget(), Commander(s.target)) << std::hex << s.target;
  }
  SInt16 start = -1, end = -1;
  // The field holds five characters, so 0 to 5 is all of its text.
  static_cast<LEditText*>(Pane("Ed3 "))->GetSelection(start, end);
  EXPECT_EQ(start, 0);
  EXPECT_EQ(end, 5) << "a field tabbed to is selected whole";
  // The fields outside the group tab among themselves.
  ClickPane(mWindow, FOUR_CHAR("Out1"));
  Key(char_Tab);
  EXPECT_EQ(LCommander::GetTarget(), Commander(FOUR_CHAR("Out2")));
}

TEST_F(LibraryGroups, ATextViewEditsItsLinesAtTheInsertionPoint) {
  auto* view = static_cast<LTextEditView*>(Pane("TxtV"));
  ClickPane(mWindow, FOUR_CHAR("TxtV"));
  ASSERT_EQ(LCommander::GetTarget(), static_cast<LCommander*>(view));
  EXPECT_EQ(view->GetInsertion(), 2u) << "a click puts it at the end";
  // From "ab": c, Return and d give "abc\rd" with the insertion point at 5. Two left arrows put it
  // at 3, Backspace removes the c, and X makes "abX\rd" with the point at 3. Three right arrows
  // would reach 6, but it stops at 5.
  for (UInt8 c : {UInt8('c'), UInt8(char_Return), UInt8('d'), UInt8(char_LeftArrow), UInt8(char_LeftArrow),
                  UInt8(char_Backspace), UInt8('X'), UInt8(char_RightArrow), UInt8(char_RightArrow),
                  UInt8(char_RightArrow)})
    Key(c);
  EXPECT_EQ(view->GetText(), "abX\rd");
  EXPECT_EQ(view->GetInsertion(), 5u) << "no further than the end";
  // Three times Backspace from the end removes d, the line break and X, so a line break is deleted
  // like any other character.
  Key(char_Backspace);
  Key(char_Backspace);
  Key(char_Backspace);
  EXPECT_EQ(view->GetText(), "ab");
  Key('q', cmdKey);
  EXPECT_EQ(view->GetText(), "ab") << "a command key is not typed";
  mWindow->UpdatePort();
  Rect f;
  view->CalcPortFrameRect(f);
  // A point near the lower right corner, away from the short lines of text.
  EXPECT_EQ(WindowRGB(mWindow, SInt16(f.right - 2), SInt16(f.bottom - 2)), 0xFFFFFFu) << "drawn on white";
}

TEST_F(LibraryGroups, AnOffscreenViewDrawsItsPanesAwayFromTheWindowAndCopiesThemIn) {
  // Drawing has to take place first; until then no port has been remembered and no pixels can be
  // read.
  mWindow->UpdatePort();
  GrafPtr windowPort = mWindow->GetOffscreen()->GetMacGWorld();
  ASSERT_NE(ProbePane::sDrawnInto, nullptr);
  // The window itself draws into an offscreen world, so the view must have used a further one of
  // its own.
  EXPECT_NE(ProbePane::sDrawnInto, windowPort) << "the probe drew offscreen";
  Rect view, probe, green;
  Pane("OffV")->CalcPortFrameRect(view);
  Pane("Prob")->CalcPortFrameRect(probe);
  Pane("Gren")->CalcPortFrameRect(green);
  // The probe painted elsewhere, so its blue in the window shows that the view copied its pixels
  // in.
  EXPECT_EQ(WindowRGB(mWindow, SInt16(probe.left + 5), SInt16(probe.top + 5)), 0x0000FFu) << "the probe's blue";
  EXPECT_EQ(WindowRGB(mWindow, SInt16(view.right - 5), SInt16(view.bottom - 5)), 0xFF0000u) << "the view erased red";
  // Five pixels to the right of the view: the copy keeps to the view's frame.
  EXPECT_EQ(WindowRGB(mWindow, SInt16(view.right + 5), SInt16(view.bottom - 5)), 0xFFFFFFu) << "nothing beyond it";
  EXPECT_EQ(WindowRGB(mWindow, SInt16(green.left + 5), SInt16(green.top + 5)), 0x00FF00u);
  // A Rect lists top, left, bottom, right, so this is 400 wide and 260 high.
  Rect whole = {0, 0, 260, 400};
  WriteShot(mWindow->GetOffscreen(), whole, "library-groups");
}

TEST_F(LibraryGroups, TheWindowThemeGivesTheContentItsBrushByTheWindowsState) {
  // The first brush is for the active window and the second for the inactive one.
  mWindow->AddAttachment(new LWindowThemeAttachment(kThemeBrushBlack, kThemeBrushWhite));
  mWindow->UpdatePort();
  Rect green;
  Pane("Gren")->CalcPortFrameRect(green);
  const SInt16 h = SInt16(green.right + 20), v = SInt16(green.top + 5);  // content nothing covers
  const UInt32 active = WindowRGB(mWindow, h, v);
  // Only a difference from white is asked for, which is enough to tell this brush from the other.
  EXPECT_NE(active, 0xFFFFFFu) << "the active brush";
  mWindow->Deactivate();
  // The new state shows once the window has been drawn again.
  mWindow->UpdatePort();
  EXPECT_EQ(WindowRGB(mWindow, h, v), 0xFFFFFFu) << "the inactive brush";
  EXPECT_EQ(WindowRGB(mWindow, SInt16(green.left + 5), SInt16(green.top + 5)), 0x00FF00u) << "panes draw over it";
}

}  // namespace
