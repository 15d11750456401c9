// The dialog helpers: a window for a scope, the abort dialog's poll of one event, the progress
// dialog, and Command-W on driver windows.
#include "CAbortDialog.h"
#include "CDefaultCommandKeyAttachment.h"
#include "FieldsWindow.h"
#include "KoraClock.h"
#include "LEventDispatcher.h"
#include "ShowDlog.h"
#include "StProgDiolog.h"

namespace {

// Serves both as the pane ID of the button in layout 1051 and as the message that button is
// expected to broadcast.
constexpr PaneIDT kStop = FOUR_CHAR("Stop");

// Keeps the kinds of the events it is handed instead of dispatching them.
class SpyDispatcher : public LEventDispatcher {
 public:
  // Only records, so the list holds exactly what the poll passed on, in order, and no key has a
  // further effect.
  void DispatchEvent(const EventRecord& event) override { kinds.push_back(event.what); }
  std::vector<EventKind> kinds;
};

// Packs the message as key events carry it, the character in the low byte and the key code in the
// next: Escape, 27 with code 0x35, gives 0x351B.
void PostKey(EventKind what, UInt8 c, UInt8 keyCode, EventModifiers modifiers = 0) {
  EventRecord e = {};
  e.what = what;
  e.message = (UInt32(keyCode) << 8) | c;
  e.modifiers = modifiers;
  KoraPostEventRecord(&e);
}

// The event queue is shared by the tests, so it is emptied on both sides: a leftover event would
// be the first one a poll takes.
class DialogHelpers : public UIFixture {
 protected:
  void SetUp() override {
    UIFixture::SetUp();
    FlushEvents(everyEvent, 0);
  }
  void TearDown() override {
    FlushEvents(everyEvent, 0);
    UIFixture::TearDown();
  }
};

TEST_F(DialogHelpers, StopKeysEndTheWorkOthersAreDispatched) {
  struct {
    const char* what;
    short layout;
    // Zero means that the dialog has no abort button and answers from the key alone.
    PaneIDT button;
    bool returnKeys;
    // Both are needed, since Escape and the clear key send the same character 27 and differ only
    // in their codes, 0x35 and 0x47. Only the first may end the work.
    UInt8 c, keyCode;
    EventModifiers modifiers;
    bool abort;
  } cases[] = {
      {"Escape", 1052, 0, false, 27, 0x35, 0, true},
      {"the clear key", 1052, 0, false, 27, 0x47, 0, false},
      {"Command-period", 1052, 0, false, '.', 0x2F, cmdKey, true},
      {"a period", 1052, 0, false, '.', 0x2F, 0, false},
      {"Return", 1052, 0, false, 13, 0x24, 0, false},
      {"Enter", 1052, 0, false, 3, 0x4C, 0, false},
      {"Return on request", 1052, 0, true, 13, 0x24, 0, true},
      {"Enter on request", 1052, 0, true, 3, 0x4C, 0, true},
      {"Escape with a button", 1051, kStop, false, 27, 0x35, 0, true},
      {"Return with a button", 1051, kStop, true, 13, 0x24, 0, true},
  };
  for (auto& c : cases) {
    // Never handed to the dialog: that it exists is enough for the poll to find it.
    SpyDispatcher dispatcher;
    // Starts at a value other than noErr, so the check below shows that the constructor wrote the
    // result.
    short err = 1;
    CAbortDialog dialog(c.layout, &err, true, c.button, c.returnKeys);
    ASSERT_EQ(err, noErr);
    ASSERT_NE(dialog.GetWindow(), nullptr);
    Heard heard;
    if (c.button) dynamic_cast<LBroadcaster*>(dialog.GetWindow()->FindPaneByID(c.button))->AddListener(&heard);
    EXPECT_FALSE(dialog.IsAbort()) << c.what;  // nothing typed yet: a null event
    PostKey(keyDown, c.c, c.keyCode, c.modifiers);
    EXPECT_EQ(dialog.IsAbort(), c.abort) << c.what;
    // A stop key is kept from the dispatcher, which leaves only the null event of the first poll.
    // Other keys follow that event. The list is compared before the last poll, which could add to
    // it.
    EXPECT_EQ(dispatcher.kinds, (c.abort ? std::vector<EventKind>{nullEvent}
                                         : std::vector<EventKind>{nullEvent, keyDown}))
        << c.what;
    // With a button the flag comes from its broadcast.
    EXPECT_EQ(heard.messages, c.button ? std::vector<MessageT>{kStop} : std::vector<MessageT>{}) << c.what;
    EXPECT_EQ(dialog.IsAbort(), c.abort) << c.what << ": once asked, always asked";
  }
}

// Three events are posted and three polls made. The first takes the key press as the stop; the
// others each dispatch one repeat and still answer true, because the abort is remembered.
TEST_F(DialogHelpers, AHeldEscapeIsOneStopAndItsRepeatsAreDispatched) {
  SpyDispatcher dispatcher;
  CAbortDialog dialog(1052, nullptr, true, 0, false);
  PostKey(keyDown, 27, 0x35);
  PostKey(autoKey, 27, 0x35);
  PostKey(autoKey, 27, 0x35);
  EXPECT_TRUE(dialog.IsAbort());
  EXPECT_TRUE(dialog.IsAbort());
  EXPECT_TRUE(dialog.IsAbort());
  EXPECT_EQ(dispatcher.kinds, (std::vector<EventKind>{autoKey, autoKey}));
}

TEST_F(DialogHelpers, AClickOnTheAbortButtonInsideThePollStopsTheWork) {
  TopCommander top;  // driver windows take clicks under the controller only
  // A real dispatcher and not the spy, because the click has to reach the button and come back as
  // its broadcast.
  LEventDispatcher dispatcher;
  CAbortDialog dialog(1051, nullptr, true, kStop, false);
  LPane* stop = dialog.GetWindow()->FindPaneByID(kStop);
  Rect f;
  stop->CalcPortFrameRect(f);
  Point p = {SInt16((f.top + f.bottom) / 2), SInt16((f.left + f.right) / 2)};
  stop->PortToGlobalPoint(p);
  KoraSetMouse(p, false);  // released where it went down
  EventRecord down = {};
  down.what = mouseDown;
  down.where = p;
  KoraPostEventRecord(&down);
  EXPECT_TRUE(dialog.IsAbort());
}

TEST_F(DialogHelpers, WithoutADispatcherOrAWindowThePollStillAnswers) {
  {
    CAbortDialog dialog(1052, nullptr, true, 0, false);
    PostKey(keyDown, 27, 0x35);
    EXPECT_FALSE(dialog.IsAbort());
    // The poll left the Escape in the queue, which is why it could not answer true.
    EXPECT_EQ(KoraPostedEventCount(), 1) << "no dispatcher: no event is taken";
  }
  // Removes that Escape, so the second half is decided by its own key.
  FlushEvents(everyEvent, 0);
  SpyDispatcher dispatcher;
  short err = 0;
  // Layout 1999 yields no window, so the button asked for cannot exist either. Escape must then
  // set the flag without a broadcast.
  CAbortDialog dialog(1999, &err, true, kStop, false);
  EXPECT_EQ(err, memFullErr);
  EXPECT_EQ(dialog.GetWindow(), nullptr);
  PostKey(keyDown, 27, 0x35);
  EXPECT_TRUE(dialog.IsAbort());
}

TEST_F(DialogHelpers, ADialogScopeShowsItsWindowAndClosesItAtTheEnd) {
  LWindow* regular = LWindow::CreateWindow(1000, nullptr);
  ASSERT_NE(regular, nullptr);
  regular->Show();
  regular->Activate();
  GrafPtr before = nullptr;
  GetPort(&before);
  // Taken just before the dialog opens, so the later comparison counts only the drawing that the
  // scope causes.
  const long regularDrawn = regular->GetDrawCount();
  {
    short err = 1;
    ShowDlog dialog(1052, &err, true);
    EXPECT_EQ(err, noErr);
    LWindow* window = dialog.GetWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->IsVisible());
    EXPECT_TRUE(window->IsActive());
    EXPECT_EQ(window->GetDrawCount(), 1);
    EXPECT_EQ(LWindow::FindWindowByID(1052), window);
    // Makes the dialog's port the current one, so the end of the scope has a port to put back.
    // Without this line the last comparison of ports would prove less.
    SetPort(GetWindowPort(window->GetMacWindow()));
  }
  EXPECT_EQ(LWindow::FindWindowByID(1052), nullptr);
  EXPECT_TRUE(regular->IsActive());
  EXPECT_EQ(regular->GetDrawCount(), regularDrawn + 1) << "the driver window behind is redrawn at once";
  GrafPtr after = nullptr;
  GetPort(&after);
  EXPECT_EQ(after, before);
  {
    ShowDlog hidden(1052, nullptr, false);
    ASSERT_NE(hidden.GetWindow(), nullptr);
    EXPECT_FALSE(hidden.GetWindow()->IsVisible());
    delete hidden.GetWindow();  // closed elsewhere: the scope leaves it be
  }
  delete regular;
}

// A super commander that keeps the commands that reach it.
class CommandSpy : public LCommander {
 public:
  // Returning true marks the command as handled, so it goes no further up the chain.
  Boolean ObeyCommand(CommandT command, void*) override {
    commands.push_back(command);
    return true;
  }
  std::vector<CommandT> commands;
};

// The cases that do not close the window each change one condition from the first, so every
// condition is shown to matter by itself.
TEST_F(DialogHelpers, CommandWClosesOnlyAFrontDriverWindowWithACloseBox) {
  struct {
    const char* what;
    bool driverWindow;
    bool closeBox;
    bool shown;
    EventModifiers modifiers;
    UInt8 c;
    bool closes;
  } cases[] = {
      {"driver window", true, true, true, cmdKey, 'w', true},
      {"capital W", true, true, true, cmdKey | shiftKey, 'W', true},
      {"no close box", true, false, true, cmdKey, 'w', false},
      {"another kind of window", false, true, true, cmdKey, 'w', false},
      {"no window in front", true, true, false, cmdKey, 'w', false},
      {"no command key", true, true, true, 0, 'w', false},
      {"another key", true, true, true, cmdKey, 'q', false},
  };
  for (auto& c : cases) {
    CommandSpy super;
    // Both windows have the ID 1000, so the number is not what tells a driver window from another
    // kind. Both get the spy as super commander, where the close command should arrive.
    LWindow* window = c.driverWindow ? LWindow::CreateWindow(1000, &super)
                                     : new LWindow(1000, kDocumentWindowClass, Rect{100, 100, 200, 300}, nullptr, &super);
    ASSERT_NE(window, nullptr);
    if (!c.closeBox) window->ClearAttribute(windAttr_CloseBox);
    if (c.shown) window->Show();
    // Attached to nothing: the test calls Execute itself and reads the answer directly.
    CDefaultCommandKeyAttachment attachment(msg_KeyPress, true);
    EventRecord key = {};
    key.what = keyDown;
    // The key code is 0x0D in every case, so 'w' gives 0x0D77. The 'q' case therefore also shows
    // that the key code alone does not close a window.
    key.message = 0x0D00u | c.c;
    key.modifiers = c.modifiers;
    // False means that the key was used up; true lets the press go on to its host.
    EXPECT_EQ(attachment.Execute(msg_KeyPress, &key), !c.closes) << c.what;
    EXPECT_EQ(super.commands, c.closes ? std::vector<CommandT>{cmd_Close} : std::vector<CommandT>{}) << c.what;
    EXPECT_TRUE(attachment.Execute(msg_Click, &key)) << "only key presses";
    delete window;
  }
}

// On the virtual clock a wait can be measured in exact ticks and costs no real time.
class ProgressDialog : public DialogHelpers {
 protected:
  void SetUp() override {
    DialogHelpers::SetUp();
    KoraClockUseVirtual(true);
    KoraClockSetTicks(1000);
  }
  void TearDown() override {
    KoraClockUseVirtual(false);
    DialogHelpers::TearDown();
  }
};

TEST_F(ProgressDialog, TheSamePercentChangesNothingAndAFullBarWaitsOnce) {
  short err = 1;
  StProgDiolog dialog(StProgDiolog::kProgressWindowID, &err, 0, nullptr, true);
  ASSERT_EQ(err, noErr);
  LWindow* window = dialog.GetWindow();
  LPane* percent = window->FindPaneByID(FOUR_CHAR("pPrc"));
  LPane* bar = window->FindPaneByID(FOUR_CHAR("pPrg"));
  // The percentage is cut, not rounded: 2 of 3 is 66%. Reaching 100% waits 30 ticks, but repeating
  // it neither draws nor waits. A total of 0 must give 0% and not a division by zero.
  struct {
    long done;
    unsigned long total;
    const char* text;
    bool drawn;
    UInt32 waited;
  } steps[] = {{1, 4, "25%", true, 0},   {1, 4, "25%", false, 0},  {2, 3, "66%", true, 0},
               {4, 4, "100%", true, 30}, {4, 4, "100%", false, 0}, {0, 0, "0%", true, 0}};
  for (auto& s : steps) {
    // Taken anew for each step, so the checks see only what that one call changes.
    const long drawn = window->GetDrawCount(), refreshed = percent->GetRefreshCount();
    const UInt32 ticks = TickCount();
    dialog.SetProgress(s.done, s.total);
    EXPECT_EQ(TextOf(percent), s.text);
    // atoi stops at the percent sign, so the expected text also gives the bar's value: "66%" reads
    // as 66.
    EXPECT_EQ(bar->GetValue(), std::atoi(s.text));
    EXPECT_EQ(window->GetDrawCount() - drawn, s.drawn ? 1 : 0) << s.text;
    EXPECT_EQ(percent->GetRefreshCount() != refreshed, s.drawn) << s.text;
    EXPECT_EQ(TickCount() - ticks, s.waited) << s.text;
  }
}

TEST_F(ProgressDialog, ATitleReplacesThePaneItIsGivenFor) {
  // The leading \x08 is the Pascal length byte for the eight letters of the title. The result
  // pointer is null here, so the window is checked directly.
  StProgDiolog dialog(StProgDiolog::kProgressWindowID, nullptr, FOUR_CHAR("pMsg"),
                      reinterpret_cast<ConstStringPtr>("\x08" "Previews"), false);
  LWindow* window = dialog.GetWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->IsVisible());
  // The text moves to the window's title, so its pane must no longer show.
  EXPECT_FALSE(window->FindPaneByID(FOUR_CHAR("pMsg"))->IsVisible());
  Str255 title;
  GetWTitle(window->GetMacWindow(), title);
  EXPECT_EQ(Text(title), "Previews");
  EXPECT_EQ(window->GetDrawCount(), 1);
}

}  // namespace
