// The driver's user interface inside a host: the main window in the driver's groups and above
// the host's windows, the events of MSG_PROCESSEVENT, the keys and activation events the
// driver takes from the application, and the idle pass with its close request.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CLFWindow.h"
#include "CIop.h"
#include "CThread.h"
#include "CarbonEvents.h"
#include "Dialogs.h"
#include "KoraClock.h"
#include "LEditText.h"
#include "LPeriodical.h"
#include "LWindow.h"
#include "Menus.h"
#include "TwainSession.h"
#include "UException.h"
#include "UUI.h"

namespace {

constexpr CommandT kCmdEvent = FOUR_CHAR("Evnt");
constexpr UInt32 kCapAutoQuit = 0x8011;

std::vector<EventRecord> gHostEvents;
void HostDefaultEvent(EventRecord* event) { gHostEvents.push_back(*event); }

long ClosesRequested() {
  long n = 0;
  for (long i = 0; i < KoraDSMMessageCount(); ++i) n += KoraDSMMessageAt(i) == MSG_CLOSEDSREQ;
  return n;
}

class UIHosting : public Session {
 protected:
  void SetUp() override {
    Session::SetUp();
    KoraClockUseVirtual(true);
    FlushEventQueue(GetMainEventQueue());
    FlushEvents(everyEvent, 0);
    KoraMenuReset();
    gHostEvents.clear();
  }
  void TearDown() override {
    Session::TearDown();
    for (WindowRef w : mHostWindows) DisposeWindow(w);
    KoraMenuReset();
    KoraClockUseVirtual(false);
  }
  WindowRef HostWindow(WindowClass c, Rect bounds) {
    WindowRef w = nullptr;
    CreateNewWindow(c, kWindowCloseBoxAttribute, &bounds, &w);
    ShowWindow(w);
    mHostWindows.push_back(w);
    return w;
  }
  LWindow* Main() const { return LWindow::FindWindowByID(128); }
  TW_UINT16 ProcessEvent(EventRecord& event) {
    TW_EVENT twEvent = {reinterpret_cast<TW_MEMREF>(&event), 0};
    return Call(DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &twEvent);
  }

  std::vector<WindowRef> mHostWindows;
};

TEST_F(UIHosting, TheMainWindowOpensAboveTheHostAndClosesWithItsGroup) {
  WindowRef hostDocument = HostWindow(kDocumentWindowClass, {60, 60, 400, 500});
  WindowRef hostModal = HostWindow(kMovableModalWindowClass, {100, 100, 200, 300});
  Bring(kTwainStateEnabled);
  LWindow* main = Main();
  ASSERT_NE(main, nullptr);
  EXPECT_TRUE(dynamic_cast<CLFWindow*>(main));
  EXPECT_EQ(GetWindowKind(main->GetMacWindow()), CLFWindow::kWindowKind);
  EXPECT_EQ(GetWindowGroup(main->GetMacWindow()), CLFWindow::GetMainWindowGroup());
  EXPECT_TRUE(main->IsVisible());
  EXPECT_TRUE(main->IsActive());
  // The host's movable-modal window went below the driver's windows, into the driver's group.
  CIop* iop = CIop::GetIop();
  ASSERT_NE(iop->GetAppModalWindowGroup(), nullptr);
  EXPECT_EQ(GetWindowGroup(hostModal), iop->GetAppModalWindowGroup());
  EXPECT_EQ(UUI::FrontWindow(), main->GetMacWindow());
  // Shown inside the screen below the menu bar and its title bar.
  Rect structure;
  GetWindowBounds(main->GetMacWindow(), kWindowStructureRgn, &structure);
  EXPECT_GE(structure.top, kKoraMenuBarHeight);
  EXPECT_EQ(iop->GetState(), kProgramUIShown);

  ASSERT_EQ(Disable(), S);
  EXPECT_EQ(Main(), nullptr);
  EXPECT_EQ(GetWindowGroup(hostModal), GetWindowGroupOfClass(kMovableModalWindowClass));
  EXPECT_EQ(FrontWindow(), hostModal);
  EXPECT_TRUE(IsValidWindowPtr(hostDocument));
}

long Posted(TW_UINT16 message) {
  long n = 0;
  for (long i = 0; i < KoraDSMMessageCount(); ++i) n += KoraDSMMessageAt(i) == message;
  return n;
}

// The user's road through the main window: its Scan button (the simple page's, in the simple
// mode it opens in) tells the host a transfer is ready, its close box asks the host to close
// the source.
TEST_F(UIHosting, TheScanButtonAndTheCloseBoxReachTheHost) {
  Bring(kTwainStateEnabled);
  KoraDSMClearMessages();
  LWindow* main = Main();
  Rect content;
  GetWindowBounds(main->GetMacWindow(), kWindowContentRgn, &content);
  Rect button;
  main->FindPaneByID(FOUR_CHAR("SScn"))->CalcPortFrameRect(button);
  KoraPostMouseClick({SInt16(content.top + button.top + 5), SInt16(content.left + button.left + 5)});
  RunCurrentEventLoop(kEventDurationNoWait);
  EXPECT_EQ(Posted(MSG_XFERREADY), 1);
  EXPECT_EQ(tpm::GetState(), kTwainStateTransferReady);
  tpm::SetState(kTwainStateEnabled);
  KoraPostMouseClick({SInt16(content.top - 10), SInt16(content.left + 5)});  // the close box
  RunCurrentEventLoop(kEventDurationNoWait);
  EXPECT_EQ(Posted(MSG_CLOSEDSREQ), 1);
  EXPECT_EQ(CIop::GetUICloseFlag(), 1);
  EXPECT_NE(Main(), nullptr);  // the host closes it
}

TEST_F(UIHosting, ProcessEventClaimsTheDriversEventsOnly) {
  // Below the main window, which opens centred on the screen at 90 % of its height.
  WindowRef host = HostWindow(kDocumentWindowClass, {745, 20, 765, 300});
  Bring(kTwainStateEnabled);
  KoraMenuAddKey('q', 129, 1);
  Rect content;
  GetWindowBounds(Main()->GetMacWindow(), kWindowContentRgn, &content);
  const Point inMain = {SInt16(content.top + 10), SInt16(content.left + 10)};
  const Point inHost = {755, 100};
  struct {
    const char* name;
    EventRecord event;
    TW_UINT16 rc;
    EventKind after;  // what the event became
  } cases[] = {
      {"click in the main window", {mouseDown, 0, 0, inMain, 0}, TWRC_DSEVENT, mouseDown},
      {"click into the host behind", {mouseDown, 0, 0, inHost, 0}, TWRC_DSEVENT, nullEvent},
      {"click on the menu bar", {mouseDown, 0, 0, {5, 200}, 0}, TWRC_NOTDSEVENT, mouseDown},
      {"click on the desktop", {mouseUp, 0, 0, {760, 1015}, 0}, TWRC_NOTDSEVENT, mouseUp},
      {"a key", {keyDown, 'a', 0, inMain, 0}, TWRC_DSEVENT, keyDown},
      {"a menu key", {keyDown, 'q', 0, inMain, cmdKey}, TWRC_NOTDSEVENT, keyDown},
      {"update of the main window", {updateEvt, KoraWindowMessage(Main()->GetMacWindow()), 0, {0, 0}, 0},
       TWRC_DSEVENT, updateEvt},
      {"update of a host window", {updateEvt, KoraWindowMessage(host), 0, {0, 0}, 0}, TWRC_NOTDSEVENT, updateEvt},
      {"operating-system event", {osEvt, 0, 0, {0, 0}, 0}, TWRC_DSEVENT, osEvt},
      {"null event", {nullEvent, 0, 0, {0, 0}, 0}, TWRC_NOTDSEVENT, nullEvent},
      {"high-level event", {kHighLevelEvent, 0, 0, {0, 0}, 0}, TWRC_NOTDSEVENT, kHighLevelEvent},
  };
  for (auto& c : cases) {
    EXPECT_EQ(ProcessEvent(c.event), c.rc) << c.name;
    EXPECT_EQ(c.event.what, c.after) << c.name;
  }
  // A click into the host's window while the host's own window is in front is the host's.
  SelectWindow(host);
  HideWindow(Main()->GetMacWindow());
  EventRecord click = {mouseDown, 0, 0, inHost, 0};
  EXPECT_EQ(ProcessEvent(click), TWRC_NOTDSEVENT);
}

TEST_F(UIHosting, EventsTheDriverDoesNotTakeReachTheHostsDefaultCallback) {
  Bring(kTwainStateEnabled);
  ASSERT_EQ(Call(DG_CONTROL, 0x8000, 0x8002, reinterpret_cast<void*>(&HostDefaultEvent)), S);
  CIop* iop = CIop::GetIop();
  iop->GetWaitNextevent();  // nothing pending: the host still gets its null event
  ASSERT_EQ(gHostEvents.size(), 1u);
  EXPECT_EQ(gHostEvents[0].what, nullEvent);
  PostEvent(keyDown, 'k');  // the driver's: nothing for the host
  iop->GetWaitNextevent();
  EXPECT_EQ(gHostEvents.size(), 1u);
  EventRecord forHost = {updateEvt, 77, 0, {0, 0}, 0};
  iop->ProcessCommand(kCmdEvent, &forHost);
  ASSERT_EQ(gHostEvents.size(), 2u);
  EXPECT_EQ(gHostEvents[1].message, 77u);
}

OSStatus HostKeys(EventHandlerCallRef, EventRef event, void* log) {
  char c = 0;
  GetEventParameter(event, kEventParamKeyMacCharCodes, typeChar, nullptr, 1, nullptr, &c);
  *static_cast<std::string*>(log) += c;
  return c == 'h' || c == '\t' ? OSStatus(noErr) : eventNotHandledErr;  // the host's window takes 'h' and tabs
}

TEST_F(UIHosting, KeysGoToTheHostFirstExceptTabsAndComeBackWhenTheDriverDeclines) {
  std::string hostLog;
  EventTypeSpec raw[] = {{kEventClassKeyboard, kEventRawKeyDown}, {kEventClassKeyboard, kEventRawKeyRepeat}};
  EventHandlerRef hostHandler = nullptr;
  InstallEventHandler(GetApplicationEventTarget(), HostKeys, 2, raw, &hostLog, &hostHandler);
  Bring(kTwainStateEnabled);
  LEditText field;
  LCommander::SwitchTarget(&field);
  KoraPostRawKey(kEventRawKeyDown, 'a', 0, 0);
  KoraPostRawKey(kEventRawKeyRepeat, 'h', 4, 0);
  KoraPostRawKey(kEventRawKeyDown, '\t', 48, 0);
  RunCurrentEventLoop(kEventDurationNoWait);
  Str255 text;
  field.GetDescriptor(text);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(text + 1), text[0]), "a");  // 'h' was the host's
  EXPECT_EQ(hostLog, "ah");  // the tab never reached the host
  // With no field on duty a declined tab goes on down the host's chain.
  LCommander::SwitchTarget(nullptr);
  KoraPostRawKey(kEventRawKeyDown, '\t', 48, 0);
  RunCurrentEventLoop(kEventDurationNoWait);
  EXPECT_EQ(hostLog, "ah\t");
  RemoveEventHandler(hostHandler);
}

TEST_F(UIHosting, LeavingAndComingBackRestoresTheFieldOnDuty) {
  Bring(kTwainStateEnabled);
  LEditText field;
  LCommander::SwitchTarget(&field);
  KoraPostAppActivation(false);
  RunCurrentEventLoop(kEventDurationNoWait);
  EXPECT_EQ(LCommander::GetTarget(), nullptr);
  KoraPostAppActivation(true);
  RunCurrentEventLoop(kEventDurationNoWait);
  EXPECT_EQ(LCommander::GetTarget(), &field);
  LCommander::SwitchTarget(nullptr);
  CIop::GetIop()->CloseUserInterface();  // the field to restore goes with the windows
  KoraPostAppActivation(true);
  RunCurrentEventLoop(kEventDurationNoWait);
  EXPECT_NE(LCommander::GetTarget(), &field);
}

// A worker that counts its turns.
class Counter : public CThread {
 public:
  Counter() : CThread(kThreadOptions, 0) {}
  void* Run() override {
    for (;;) {
      ++mTurns;
      Yield(nullptr);
    }
  }
  long mTurns = 0;
};

class Repeater : public LPeriodical {
 public:
  void SpendTime(const EventRecord&) override { ++mPasses; }
  long mPasses = 0;
};

TEST_F(UIHosting, TheIdleTimerRunsRepeatersAndYieldsOnceAPassUnlessParked) {
  Bring(kTwainStateEnabled);
  Repeater repeater;
  repeater.StartRepeating();
  auto* worker = new Counter;
  worker->Resume();
  RunCurrentEventLoop(0.0105);  // fires at 1, 2, ... 10 ms
  EXPECT_EQ(repeater.mPasses, 10);
  EXPECT_EQ(worker->mTurns, 10);
  CIop::AppliedIdleHalt();  // as a memory transfer in state 6 does
  RunCurrentEventLoop(0.010);
  EXPECT_EQ(repeater.mPasses, 10);
  CIop::CanceledIdleHalt();
  RunCurrentEventLoop(0.0015);
  EXPECT_EQ(repeater.mPasses, 11);
  repeater.StopRepeating();
  worker->DeleteThread();
}

// A key target and an idle task whose work fails, as a failing handler would.
class FailingKeys : public LCommander {
 protected:
  Boolean HandleKeyPress(const EventRecord&) override { throw LException(memFullErr); }
};
// A field whose taking of the keys fails once armed.
class FailingField : public LEditText {
 public:
  bool armed = false;

 protected:
  void BeTarget() override {
    if (armed) throw LException(memFullErr);
  }
};
class FailingRepeater : public Repeater {
 public:
  void SpendTime(const EventRecord& event) override {
    Repeater::SpendTime(event);
    if (mPasses == 1) throw LException(memFullErr);
  }
};

// The host's loop takes no exception: the error of a key's, an activation's or an idle pass's
// work is shown once, where the event entered the driver, and the idle timer goes on firing.
TEST_F(UIHosting, ErrorsOfKeysActivationAndIdleWorkAreShownAndTheLoopGoesOn) {
  Bring(kTwainStateEnabled);
  KoraAlertClearLog();
  FailingKeys keys;
  LCommander::SwitchTarget(&keys);
  KoraPostRawKey(kEventRawKeyDown, 'a', 0, 0);
  EXPECT_NO_THROW(RunCurrentEventLoop(kEventDurationNoWait));
  LCommander::SwitchTarget(nullptr);
  EXPECT_EQ(KoraAlertCount(), 1);

  // Coming back to the host's application gives the keys back to the field on duty.
  FailingField field;
  LCommander::SwitchTarget(&field);
  KoraPostAppActivation(false);
  RunCurrentEventLoop(kEventDurationNoWait);
  field.armed = true;
  KoraPostAppActivation(true);
  EXPECT_NO_THROW(RunCurrentEventLoop(kEventDurationNoWait));
  field.armed = false;
  LCommander::SwitchTarget(nullptr);
  EXPECT_EQ(KoraAlertCount(), 2);

  FailingRepeater repeater;
  repeater.StartRepeating();
  EXPECT_NO_THROW(RunCurrentEventLoop(0.0035));  // fires at 1, 2 and 3 ms
  repeater.StopRepeating();
  EXPECT_EQ(repeater.mPasses, 3);
  EXPECT_EQ(KoraAlertCount(), 3);
}

TEST_F(UIHosting, TheCloseRequestIsPostedOnceNotOnEveryPass) {
  Bring(kTwainStateEnabled);
  KoraDSMClearMessages();
  CIop::SetExitDriverFlag(0);  // the next idle pass asks the host to close
  EXPECT_EQ(ClosesRequested(), 0);
  RunCurrentEventLoop(0.020);
  EXPECT_EQ(ClosesRequested(), 1);
}

TEST_F(UIHosting, AutomaticQuitClosesAfterATransferInsteadOfShowingTheWindowAgain) {
  struct {
    UInt32 autoQuit;
    long closes;
  } cases[] = {{1, 1}, {0, 0}};
  for (auto& c : cases) {
    Bring(kTwainStateEnabled);
    CCapMgr::SetCapValue(kCapAutoQuit, c.autoQuit, -1);
    HideWindow(Main()->GetMacWindow());
    Main()->Hide();
    KoraDSMClearMessages();
    TW_PENDINGXFERS pending = {};
    Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &pending);  // the transfer ended
    RunCurrentEventLoop(0.005);
    EXPECT_EQ(ClosesRequested(), c.closes) << c.autoQuit;
    EXPECT_EQ(Main()->IsVisible(), c.autoQuit == 0) << c.autoQuit;
    End();
  }
}

}  // namespace
