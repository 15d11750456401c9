// The driver's edit field: confirmation and its tidying of numbers, the keys that confirm, the
// decimal key filter, and the controller's attachment that confirms before a click elsewhere.
#include <algorithm>

#include "CLFEditConfirmAttachment.h"
#include "FieldsWindow.h"
#include "UUIKeyFilters.h"

namespace {

// The key code defaults to 0, for keys that are told apart by their character alone.
EventRecord Key(UInt8 c, UInt8 keyCode = 0, EventModifiers modifiers = 0) {
  EventRecord e = {};
  e.what = keyDown;
  e.message = (UInt32(keyCode) << 8) | c;
  e.modifiers = modifiers;
  return e;
}

// Hands each key straight to the commander, past the event queue, so what it causes has happened
// by the time Type returns.
void Type(LCommander* commander, const std::string& keys) {
  for (char c : keys) commander->ProcessKeyPress(Key(UInt8(c)));
}

// Keeps what it hears; answers 'CoDc' handled when asked to.
class Owner : public LListener {
 public:
  // Only msg_Confirm is known here to carry an SConfParam, so ioParam is left alone for other
  // messages. The answer goes back to the sender through p->handled.
  void ListenToMessage(MessageT message, void* ioParam) override {
    messages.push_back(message);
    if (message == CLFEditText::msg_Confirm) {
      auto* p = static_cast<SConfParam*>(ioParam);
      byUser = p->byUser;
      // Copied while the message is being sent, which lets a test tell whether the tidying came
      // before it or after.
      textAtConfirm = TextOf(p->field);
      p->handled = handle;
    }
  }
  std::vector<MessageT> messages;
  bool handle = false;
  bool byUser = false;
  std::string textAtConfirm;
};

// Counts the key presses that reach the window.
class KeysSeen : public LAttachment {
 public:
  // The true lets the host go on with the key, so counting does not change where the key ends up.
  KeysSeen() : LAttachment(msg_KeyPress, true) {}
  int count = 0;

 protected:
  void ExecuteSelf(MessageT, void*) override { ++count; }
};

// The tests share DirtyField for a field with unconfirmed typing; those that check the first
// messages or need a certain text set the field up themselves.
class EditField : public FieldsWindow {
 protected:
  // The first numeric field, heard by the owner, made the target and typed into; what the
  // owner heard so far is forgotten.
  CLFEditText* DirtyField(Owner& owner, const std::string& typed) {
    CLFEditText* field = Field(FOUR_CHAR("Num1"));
    field->AddListener(&owner);
    LCommander::SwitchTarget(field);
    Type(field, typed);
    // Drops the message for becoming the target and the value messages of the typing, so a test
    // sees only what its own action sends.
    owner.messages.clear();
    return field;
  }
};

// Leading zeros go while the one before a point stays: "00.5" becomes "0.5" and "000" becomes "0".
// An empty text becomes "0" in Num1 but stays empty in Num2, and Text is never tidied.
TEST_F(EditField, ConfirmTidiesNumericTextsOnly) {
  struct {
    PaneIDT field;
    const char* text;
    const char* confirmed;
  } cases[] = {
      {FOUR_CHAR("Num1"), "007", "7"},   {FOUR_CHAR("Num1"), "000", "0"}, {FOUR_CHAR("Num1"), "00.5", "0.5"},
      {FOUR_CHAR("Num1"), "0.5", "0.5"}, {FOUR_CHAR("Num1"), "0", "0"},   {FOUR_CHAR("Num1"), "", "0"},
      {FOUR_CHAR("Num1"), "100", "100"}, {FOUR_CHAR("Num1"), "00", "0"},  {FOUR_CHAR("Num2"), "", ""},
      {FOUR_CHAR("Num2"), "0012", "12"}, {FOUR_CHAR("Text"), "007", "007"}, {FOUR_CHAR("Text"), "", ""},
  };
  for (auto& c : cases) {
    CLFEditText* field = Field(c.field);
    Owner owner;
    field->AddListener(&owner);
    SetText(field, c.text);
    // The owner does not mark the message as handled, so Confirm answers false; the false passed
    // in comes back as byUser.
    EXPECT_FALSE(field->Confirm(false)) << c.text;
    EXPECT_EQ(TextOf(field), c.confirmed) << c.text;
    EXPECT_EQ(owner.textAtConfirm, c.confirmed) << "'CoDc' comes after the tidying";
    // Counts only the confirm message, because tidying may send others along the way.
    EXPECT_EQ(std::count(owner.messages.begin(), owner.messages.end(), CLFEditText::msg_Confirm), 1) << c.text;
    EXPECT_FALSE(owner.byUser);
  }
}

TEST_F(EditField, TypingMakesTheFieldDirtyAndConfirmingCleansIt) {
  CLFEditText* field = Field(FOUR_CHAR("Num1"));
  Owner owner;
  field->AddListener(&owner);
  LCommander::SwitchTarget(field);
  EXPECT_EQ(owner.messages, std::vector<MessageT>{CLFEditText::msg_BeTarget});
  EXPECT_FALSE(field->IsDirty());
  Type(field, "3");
  EXPECT_TRUE(field->IsDirty());
  // The typed 3 joins the text that the field already held.
  EXPECT_EQ(TextOf(field), "123");
  EXPECT_EQ(owner.messages.back(), FOUR_CHAR("Num1"));  // the value message, for every change
  owner.handle = true;
  // Confirm returns the owner's answer, and the field is clean afterwards.
  EXPECT_TRUE(field->Confirm(true));
  EXPECT_TRUE(owner.byUser);
  EXPECT_FALSE(field->IsDirty());
}

TEST_F(EditField, TheDecimalFilterTakesOnePointUnlessTheFirstIsSelected) {
  CLFEditText* field = Field(FOUR_CHAR("Num1"));
  field->SetKeyFilter(UUIKeyFilters::DecimalField);
  LCommander::SwitchTarget(field);
  SetText(field, "");
  // The point is taken once. The minus, the letter and the second point are refused, which leaves
  // "1.5".
  Type(field, "1.5-a.");
  EXPECT_EQ(TextOf(field), "1.5");
  // The selection covers the only point, so a new one replaces it instead of being a second: "1.5"
  // becomes "1.".
  field->SetSelection(1, 3);  // ".5"
  Type(field, ".");
  EXPECT_EQ(TextOf(field), "1.");
  field->SelectAll();
  Type(field, ".25");
  EXPECT_EQ(TextOf(field), ".25");

  // Calls the filter directly, since the text alone cannot tell a refused key from one that is
  // passed up. Escape, Return and Tab must be passed up so that the field's commanders still get
  // them.
  struct {
    UInt8 c;
    UInt8 keyCode;
    EKeyStatus status;
  } keys[] = {{'7', 0, keyStatus_Input},           {'-', 0, keyStatus_Reject},
              {'x', 0, keyStatus_Reject},          {char_Backspace, 0x33, keyStatus_TEDelete},
              {char_LeftArrow, 0x7B, keyStatus_TECursor}, {char_FwdDelete, 0x75, keyStatus_ExtraEdit},
              {char_Clear, keyCode_Clear, keyStatus_ExtraEdit}, {char_Escape, keyCode_Escape, keyStatus_PassUp},
              {char_Return, 0x24, keyStatus_PassUp}, {char_Tab, 0x30, keyStatus_PassUp}};
  for (auto& k : keys) {
    UInt16 c = k.c;
    EXPECT_EQ(UUIKeyFilters::DecimalField(field->GetMacTEH(), k.keyCode, c, 0), k.status) << int(k.c);
  }
}

TEST_F(EditField, ReturnSendsTheValueMessageThenConfirmsAndStopsWhenHandled) {
  // Both rounds use the same field, so each one sets the text again and takes its own listener and
  // attachment away at the end.
  for (bool handle : {true, false}) {
    CLFEditText* field = Field(FOUR_CHAR("Num1"));
    SetText(field, "0");
    Owner owner;
    owner.handle = handle;
    field->AddListener(&owner);
    auto* seen = new KeysSeen;
    mWindow->AddAttachment(seen);
    LCommander::SwitchTarget(field);
    Type(field, "4");
    // Typing has already sent the value message once; clearing leaves only the one that Return
    // causes.
    owner.messages.clear();
    field->ProcessKeyPress(Key(char_Return, 0x24));
    // "04" is tidied to "4": the field is set again as the target on the way.
    EXPECT_EQ(owner.messages,
              (std::vector<MessageT>{FOUR_CHAR("Num1"), CLFEditText::msg_BeTarget, CLFEditText::msg_Confirm}))
        << handle;
    EXPECT_EQ(TextOf(field), "4");
    EXPECT_EQ(seen->count, handle ? 0 : 1) << "the window sees the Return only when not handled";
    // Removed before the next round adds its own, so that each Return is counted by one
    // attachment.
    delete seen;
    // The owner goes out of scope at the end of this round while the field lives on.
    field->RemoveListener(&owner);
  }
}

TEST_F(EditField, TabConfirmsWithoutTheValueMessageAndMovesOn) {
  Owner owner;
  CLFEditText* field = DirtyField(owner, "0");
  field->ProcessKeyPress(Key(char_Tab, 0x30));
  // No msg_BeTarget here, unlike after "04" above: this text needs no tidying, so it is not set
  // again.
  EXPECT_EQ(owner.messages, std::vector<MessageT>{CLFEditText::msg_Confirm});
  EXPECT_EQ(LCommander::GetTarget(), Field(FOUR_CHAR("Num2")));
  // A clean field is not confirmed by its keys.
  owner.messages.clear();
  LCommander::SwitchTarget(field);
  // Forgets the message sent when the field became the target again, so the list holds only what
  // Enter causes.
  owner.messages.clear();
  field->ProcessKeyPress(Key(char_Enter, 0x4C));
  // Enter still sends the value message from a clean field; only the confirmation is left out.
  EXPECT_EQ(owner.messages, std::vector<MessageT>{FOUR_CHAR("Num1")});
}

TEST_F(EditField, AClickElsewhereConfirmsADirtyFieldOnceBeforeTheControlSeesIt) {
  // Hung on the top commander, where it sees the click before the window and its controls do.
  mTop.AddAttachment(new CLFEditConfirmAttachment(msg_Click, true));
  Owner owner;
  CLFEditText* field = DirtyField(owner, "5");
  // One owner hears both the field and the button, so a single list shows the order of their
  // messages.
  dynamic_cast<LBroadcaster*>(Pane(FOUR_CHAR("Okay")))->AddListener(&owner);
  ClickPane(mWindow, FOUR_CHAR("Num1"));  // inside the field: nothing
  EXPECT_TRUE(owner.messages.empty());
  ClickPane(mWindow, FOUR_CHAR("Okay"));
  EXPECT_EQ(owner.messages, (std::vector<MessageT>{CLFEditText::msg_Confirm, FOUR_CHAR("Okay")}));
  EXPECT_TRUE(owner.byUser);
  ClickPane(mWindow, FOUR_CHAR("Okay"));  // clean now
  // Two messages from the first click on the button and one from this click, which has nothing
  // left to confirm.
  EXPECT_EQ(owner.messages.size(), 3u);

  // A handled confirmation swallows the click.
  owner.messages.clear();
  owner.handle = true;
  // Typing makes the field dirty again; without it the click would have nothing to confirm.
  Type(field, "6");
  owner.messages.clear();
  ClickPane(mWindow, FOUR_CHAR("Okay"));
  EXPECT_EQ(owner.messages, std::vector<MessageT>{CLFEditText::msg_Confirm});
}

TEST_F(EditField, ClicksInAnInactiveWindowOrOutsideTheFrameConfirmNothing) {
  // Not attached to a commander. Execute is called directly, and true means that the click may go
  // on to its target.
  CLFEditConfirmAttachment confirm(msg_Click, true);
  Owner owner;
  CLFEditText* field = DirtyField(owner, "5");
  Rect content;
  GetWindowBounds(mWindow->GetMacWindow(), kWindowContentRgn, &content);
  EventRecord click = {};
  click.what = mouseDown;
  // Five pixels above the content, so inside the window but outside what its panes cover.
  click.where = {SInt16(content.top - 5), SInt16(content.left + 20)};  // the title bar
  EXPECT_TRUE(confirm.Execute(msg_Click, &click));
  click.where = {SInt16(content.top + 160), SInt16(content.left + 240)};  // the button
  click.what = mouseUp;
  EXPECT_TRUE(confirm.Execute(msg_Click, &click));
  // Back to a mouse-down on the button, so that only the message differs in the next call.
  click.what = mouseDown;
  EXPECT_TRUE(confirm.Execute(FOUR_CHAR("othr"), &click));
  mWindow->Deactivate();
  EXPECT_TRUE(confirm.Execute(msg_Click, &click));
  EXPECT_TRUE(owner.messages.empty());
  // The same event in the active window does confirm, so each refusal above came from its one
  // changed condition and not from a field that was clean.
  mWindow->Activate();
  LCommander::SwitchTarget(field);
  // Forgets the message for becoming the target, which the line before may have sent.
  owner.messages.clear();
  EXPECT_TRUE(confirm.Execute(msg_Click, &click));
  EXPECT_EQ(owner.messages, std::vector<MessageT>{CLFEditText::msg_Confirm});
}

TEST_F(EditField, TheFieldDrawsInsideItsFrameOnly) {
  CLFEditText* field = Field(FOUR_CHAR("Num1"));
  mWindow->UpdatePort();
  Rect frame;
  field->CalcPortFrameRect(frame);
  // A strip one pixel high just above the frame, one pixel wider on each side: a frame of 40 20 56
  // 80 gives 39 19 40 81.
  const Rect ring = {SInt16(frame.top - 1), SInt16(frame.left - 1), SInt16(frame.top), SInt16(frame.right + 1)};
  for (UInt8 v : CropRGB(mWindow->GetOffscreen(), ring)) ASSERT_EQ(v, 255);
  // Two pixels in from each edge, so the lines of the frame do not count as text.
  const Rect inside = {SInt16(frame.top + 2), SInt16(frame.left + 2), SInt16(frame.bottom - 2), SInt16(frame.right - 2)};
  std::vector<UInt8> text = CropRGB(mWindow->GetOffscreen(), inside);
  // A zero byte is a fully dark channel, which the white background does not have.
  EXPECT_NE(std::count(text.begin(), text.end(), UInt8(0)), 0) << "its text shows";
}

}  // namespace
