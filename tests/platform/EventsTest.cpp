// Carbon events and the run loop, the class library's periodicals, attachments, event handlers,
// timer tasks and dialogs, and movie playback: the behaviour of these stand-ins that the driver
// relies on.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "CarbonEvents.h"
#include "Dialogs.h"
#include "KoraClock.h"
#include "LAttachable.h"
#include "LAttachment.h"
#include "LControl.h"
#include "LPeriodical.h"
#include "Movies.h"
#include "Resources.h"
#include "StDialogHandler.h"
#include "TEventHandler.h"
#include "TTimerTask.h"
#include "TestRoot.h"

namespace {

// Keeps the process on virtual time for one scope. The destructor also runs when an ASSERT leaves
// the test early, so real time comes back for the tests that follow.
class VirtualClock {
 public:
  VirtualClock() { KoraClockUseVirtual(true); }
  ~VirtualClock() { KoraClockUseVirtual(false); }
};

TEST(EventLoop, TimersFireOnTimeRepeatAndPark) {
  VirtualClock clock;
  std::vector<UInt64> fired;
  EventLoopTimerRef timer;
  // A lambda without captures converts to the plain callback pointer that the timer needs, so the
  // vector is passed as user data.
  auto proc = [](EventLoopTimerRef, void* p) { static_cast<std::vector<UInt64>*>(p)->push_back(KoraClockMicros()); };
  UInt64 start = KoraClockMicros();
  // The first delay is 10 ms and the interval is 5 ms. A run of 21 ms therefore ends before the
  // fourth firing at 25.
  ASSERT_EQ(InstallEventLoopTimer(GetMainEventLoop(), 0.010, 0.005, proc, &fired, &timer), noErr);
  // The time-out code is the normal end of a run whose time is up, not a failure.
  EXPECT_EQ(RunCurrentEventLoop(0.021), eventLoopTimedOutErr);
  ASSERT_EQ(fired.size(), 3u);  // at 10, 15 and 20 ms
  EXPECT_EQ(fired[0] - start, 10000u);
  EXPECT_EQ(fired[2] - start, 20000u);
  // Parks the timer without removing it: it stays installed, and the 50 ms run below fires
  // nothing.
  SetEventLoopTimerNextFireTime(timer, kEventDurationForever);
  RunCurrentEventLoop(0.050);
  EXPECT_EQ(fired.size(), 3u);
  // Zero makes the timer due at once, so even a run that does not wait will fire it.
  SetEventLoopTimerNextFireTime(timer, 0);
  RunCurrentEventLoop(kEventDurationNoWait);
  EXPECT_EQ(fired.size(), 4u);
  EXPECT_EQ(RemoveEventLoopTimer(timer), noErr);
  // An absolute count, so any timer left installed by other code in the process would fail it.
  EXPECT_EQ(KoraEventTimersInstalled(), 0);
}

struct Calls {
  std::string log;
};

// Notes itself, sends the event down the chain, then notes whether a later handler took it. It
// returns noErr either way, so the sender sees the event as handled.
OSStatus WindowHandler(EventHandlerCallRef call, EventRef event, void* p) {
  static_cast<Calls*>(p)->log += "w";
  OSStatus next = CallNextEventHandler(call, event);  // the application's handlers run first
  static_cast<Calls*>(p)->log += next == noErr ? "+" : "-";
  return noErr;
}
OSStatus AppHandler(EventHandlerCallRef, EventRef, void* p) {
  static_cast<Calls*>(p)->log += "a";
  return noErr;
}
// Returning eventNotHandledErr is what passes the event on to the handler installed before this
// one.
OSStatus Declines(EventHandlerCallRef, EventRef, void* p) {
  static_cast<Calls*>(p)->log += "d";
  return eventNotHandledErr;
}

TEST(EventLoop, EventsReachWindowThenApplicationHandlersAndQueuedOnesAreDispatched) {
  Calls calls;
  WindowRef w;
  ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, 0, nullptr, &w), noErr);
  EventTypeSpec key = {kEventClassKeyboard, kEventRawKeyDown};
  EventHandlerRef app, decline, win;
  InstallEventHandler(GetApplicationEventTarget(), AppHandler, 1, &key, &calls, &app);
  // Installed after AppHandler, so it is asked first. Sending to the window then logs w, d for the
  // refusal, a for the handler that accepts, and + for the result that reaches the window's
  // handler.
  InstallEventHandler(GetApplicationEventTarget(), Declines, 1, &key, &calls, &decline);
  InstallEventHandler(GetWindowEventTarget(w), WindowHandler, 1, &key, &calls, &win);
  EventRef e;
  CreateEvent(nullptr, kEventClassKeyboard, kEventRawKeyDown, 0, 0, &e);
  UInt32 code = 9;
  SetEventParameter(e, kEventParamKeyCode, typeUInt32, sizeof code, &code);
  EXPECT_EQ(SendEventToEventTarget(e, GetWindowEventTarget(w)), noErr);
  EXPECT_EQ(calls.log, "wda+");
  calls.log.clear();
  EXPECT_EQ(PostEventToQueue(GetMainEventQueue(), e, kEventPriorityStandard), noErr);
  // One event object can wait in the queue only once. The second post is refused and the count
  // stays at 1.
  EXPECT_EQ(PostEventToQueue(GetMainEventQueue(), e, kEventPriorityStandard), eventAlreadyPostedErr);
  EXPECT_EQ(GetNumEventsInQueue(GetMainEventQueue()), 1u);
  RunCurrentEventLoop(kEventDurationNoWait);
  EXPECT_EQ(calls.log, "da");  // posted events go to the application
  UInt32 back = 0;
  // The event is still valid after the queue has dispatched it, because the reference from
  // CreateEvent is held until ReleaseEvent below.
  EXPECT_EQ(GetEventParameter(e, kEventParamKeyCode, typeUInt32, nullptr, sizeof back, nullptr, &back), noErr);
  EXPECT_EQ(back, 9u);
  // The type must match the stored one: a UInt32 asked for as typeChar counts as not found and is
  // not converted.
  EXPECT_EQ(GetEventParameter(e, kEventParamKeyCode, typeChar, nullptr, sizeof back, nullptr, &back),
            eventParameterNotFoundErr);
  ReleaseEvent(e);
  DisposeWindow(w);  // takes the window's handler with it
  RemoveEventHandler(app);
  RemoveEventHandler(decline);
  // The win handler is never removed by hand, so a count of zero proves that DisposeWindow took
  // it.
  EXPECT_EQ(KoraEventHandlersInstalled(), 0);
}

// A task that stops, or deletes, itself and another while time is devoted.
struct Task : LPeriodical {
  std::string* log;
  char name;
  // Points to the test's own variable and not to the task, so that setting it to null after the
  // delete is seen there and a later turn does not delete twice.
  Task** victim = nullptr;
  bool deleteSelf = false;
  Task(std::string* l, char n) : log(l), name(n) {}
  void SpendTime(const EventRecord&) override {
    *log += name;
    if (victim && *victim) {
      delete *victim;
      *victim = nullptr;
    }
    // This must stay the last statement, since no member may be touched once the object is gone.
    if (deleteSelf) delete this;
  }
};

TEST(Periodicals, TasksThatGoWhileTimeIsDevotedAreSkipped) {
  std::string log;
  Task* a = new Task(&log, 'a');
  Task* b = new Task(&log, 'b');
  Task* c = new Task(&log, 'c');
  a->victim = &b;
  c->deleteSelf = true;
  a->StartRepeating();
  b->StartRepeating();
  c->StartRepeating();
  // The task sits in both queues, so deleting it during the repeaters' turn must take it out of
  // the idlers' queue as well.
  c->StartIdling();
  EventRecord e = {};
  LPeriodical::DevoteTimeToRepeaters(e);  // a deletes b, c deletes itself
  EXPECT_EQ(log, "ac");
  LPeriodical::DevoteTimeToIdlers(e);
  // Only a is left. Its victim pointer is null by now, so it just adds its letter.
  LPeriodical::DevoteTimeToRepeaters(e);
  EXPECT_EQ(log, "aca");
  // The queues go but the tasks do not: a is still alive, no longer repeats, and is deleted by the
  // test.
  LPeriodical::DeleteIdlerAndRepeaterQueues();
  LPeriodical::DevoteTimeToRepeaters(e);
  EXPECT_EQ(log, "aca");
  EXPECT_FALSE(a->IsRepeating());
  delete a;
}

// The dialog layouts of the framework, with a responder that ticks the box and then answers.
TEST(DialogHandler, BuildsTheLayoutAndRunsOneClickATurn) {
  std::string p = KoraTestRoot::BuildRoot() + "/Library/Frameworks/Telvane.framework/Contents/Resources/Telvane.rsrc";
  FSRef ref;
  ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(p.c_str()), &ref, nullptr), noErr);
  ResFileRefNum res = -1;
  ASSERT_EQ(FSOpenResourceFile(&ref, 0, nullptr, fsRdPerm, &res), noErr);
  // Static, so that the lambda below can read it without a capture and still convert to a function
  // pointer.
  static const UInt32 kClicks[] = {FOUR_CHAR("Chek"), FOUR_CHAR("mesg"), 0};
  int turn = 0;
  // Each turn of dialog 301 takes the next entry: the checkbox, the text, then 0 for no particular
  // pane. Other dialogs get 0.
  KoraDialogSetResponder([](WindowRef, SInt16 id, void* t) -> UInt32 {
    return id == 301 ? kClicks[(*static_cast<int*>(t))++ % 3] : 0;
  }, &turn);
  {
    // The block sets the handler's lifetime. Its dialog can be found by ID while the handler lives
    // and must be gone right after.
    StDialogHandler handler(301, nullptr);
    ASSERT_NE(handler.GetDialog(), nullptr);
    LPane* box = handler.GetDialog()->FindPaneByID(FOUR_CHAR("Chek"));
    ASSERT_NE(box, nullptr);
    // The click both toggles the box to 1 and ends the turn with the box's message.
    EXPECT_EQ(handler.DoDialog(), FOUR_CHAR("Chek"));
    EXPECT_EQ(box->GetValue(), 1);
    EXPECT_EQ(handler.DoDialog(), msg_Nothing);  // a click on text does nothing
    EXPECT_EQ(handler.DoDialog(), FOUR_CHAR("Yes "));  // the default button
    EXPECT_EQ(LWindow::FindWindowByID(301), handler.GetDialog());
  }
  EXPECT_EQ(LWindow::FindWindowByID(301), nullptr);
  // A layout that does not exist leaves a null dialog, so callers have to check GetDialog before
  // using it.
  EXPECT_EQ(StDialogHandler(999, nullptr).GetDialog(), nullptr);
  // The responder holds the address of the local turn, so it must be withdrawn before the test
  // returns.
  KoraDialogSetResponder(nullptr, nullptr);
  CloseResFile(res);
}

// A mono 16-bit PCM file of the given length, written as WAVE or AIFF.
std::string WriteSound(const std::string& dir, bool aiff, UInt32 rate, UInt32 frames) {
  std::vector<UInt8> f;
  // Appends the low n bytes of v in either byte order: 0x1234 in two bytes becomes 12 34 when big
  // is true and 34 12 when it is false.
  auto put = [&](UInt64 v, int n, bool big) {
    for (int i = 0; i < n; ++i) f.push_back(UInt8(v >> (8 * (big ? n - 1 - i : i))));
  };
  auto tag = [&](const char* t) { f.insert(f.end(), t, t + 4); };
  UInt32 data = frames * 2;
  if (!aiff) {
    // The size counts what follows it: 4 for WAVE, 24 for the format chunk and 8 for the data
    // header make 36. With 4000 frames the data is 8000 bytes and the field 8036.
    tag("RIFF"), put(36 + data, 4, false), tag("WAVE");
    tag("fmt "), put(16, 4, false), put(1, 2, false), put(1, 2, false), put(rate, 4, false);
    // The bytes per second, the 2 bytes per frame and the 16 bits per sample must agree with one
    // another.
    put(rate * 2, 4, false), put(2, 2, false), put(16, 2, false);
    tag("data"), put(data, 4, false);
  } else {
    // After the 4 bytes of AIFF come 26 for COMM, a header of 8 and a body of 18, and 16 for SSND,
    // a header of 8 with its offset and block size.
    tag("FORM"), put(4 + 26 + 16 + data, 4, true), tag("AIFF");
    tag("COMM"), put(18, 4, true), put(1, 2, true), put(frames, 4, true), put(16, 2, true);
    int exponent = 0;
    for (UInt32 r = rate; r > 1; r >>= 1) ++exponent;
    // AIFF stores the rate as an 80-bit extended float: a biased exponent, then a mantissa whose
    // top bit is set. For 8000 the loop finds 12, so the exponent field is 16395 and the mantissa
    // is 8000 shifted left by 51.
    put(16383 + exponent, 2, true), put(UInt64(rate) << (63 - exponent), 8, true);
    tag("SSND"), put(8 + data, 4, true), put(0, 4, true), put(0, 4, true);
  }
  // Both bytes of a sample are alike, so the samples are the same in either byte order.
  f.resize(f.size() + data, 0x11);
  std::string path = dir + (aiff ? "/tone.aiff" : "/tone.wav");
  FILE* out = std::fopen(path.c_str(), "wb");
  std::fwrite(f.data(), 1, f.size(), out);
  std::fclose(out);
  return path;
}

TEST(Movies, ASoundFilePlaysForItsDurationIntoTheNullOutput) {
  KoraTestRoot root;
  VirtualClock clock;
  for (bool aiff : {false, true}) {
    FSSpec spec;
    ASSERT_EQ(KoraSpecOfPath(WriteSound(root.Path(), aiff, 8000, 4000).c_str(), &spec), noErr);
    SInt16 ref;
    // Opening needs EnterMovies first. The second pass meets the same refusal, because ExitMovies
    // ended the first.
    EXPECT_EQ(OpenMovieFile(&spec, &ref, fsRdPerm), movieToolboxUninitialized);
    ASSERT_EQ(EnterMovies(), noErr);
    ASSERT_EQ(OpenMovieFile(&spec, &ref, fsRdPerm), noErr);
    Movie m = nullptr;
    ASSERT_EQ(NewMovieFromFile(&m, ref, nullptr, nullptr, newMovieActive, nullptr), noErr);
    // The movie has what it needs by now and plays on after its file is closed.
    CloseMovieFile(ref);
    EXPECT_EQ(GetMovieDuration(m), 4000);
    EXPECT_EQ(GetMovieTimeScale(m), 8000);
    StartMovie(m);
    // 4000 units at 8000 a second last 500000 microseconds. This stops 1000 short of the end, and
    // the next advance lands on it exactly.
    KoraClockAdvanceMicros(499000);
    MoviesTask(m, 0);
    EXPECT_FALSE(IsMovieDone(m)) << aiff;
    KoraClockAdvanceMicros(1000);
    EXPECT_TRUE(IsMovieDone(m)) << aiff;
    DisposeMovie(m);
    EXPECT_EQ(KoraMoviesLastPlayedFrames(), 4000);
    ExitMovies();
  }
  // Anything but a PCM sound file is no movie.
  FSSpec spec;
  std::string junk = root.Path() + "/junk";
  FILE* out = std::fopen(junk.c_str(), "wb");
  // The size field claims 0x7FFFFFFF bytes in a file of 16, and there is no format chunk. A parser
  // must check sizes against the real length.
  std::fputs("RIFF\xff\xff\xff\x7fWAVEdata", out);
  std::fclose(out);
  ASSERT_EQ(KoraSpecOfPath(junk.c_str(), &spec), noErr);
  EnterMovies();
  SInt16 ref;
  // Opening succeeds because it does not judge the contents; the refusal comes from
  // NewMovieFromFile, which leaves m null.
  ASSERT_EQ(OpenMovieFile(&spec, &ref, fsRdPerm), noErr);
  Movie m = nullptr;
  EXPECT_EQ(NewMovieFromFile(&m, ref, nullptr, nullptr, newMovieActive, nullptr), noMovieFound);
  EXPECT_EQ(m, nullptr);
  CloseMovieFile(ref);
  ExitMovies();
  EXPECT_EQ(KoraMoviesLive(), 0);
  EXPECT_EQ(KoraMoviesEntered(), 0);
}

}  // namespace

namespace {

// Attachments run before their host's own behaviour and can stop it; owned ones go with it.
struct Probe : LAttachment {
  Probe(MessageT message, Boolean executeHost, std::vector<MessageT>* seen)
      : LAttachment(message, executeHost), mSeen(seen) {}
  // Leaves a mark, so the test can tell when an attachment was deleted. The vector has to outlive
  // the host for this.
  ~Probe() override { mSeen->push_back(-2); }
  void ExecuteSelf(MessageT message, void*) override { mSeen->push_back(message); }
  std::vector<MessageT>* mSeen;
};

TEST(Attachments, RunForTheirMessageAndMayStopTheHost) {
  std::vector<MessageT> seen;
  {
    LAttachable host;
    host.AddAttachment(new Probe(810, true, &seen));
    auto* stopper = new Probe(10004, false, &seen);
    host.AddAttachment(stopper);
    host.AddAttachment(new Probe(msg_AnyMessage, true, &seen));
    EXPECT_TRUE(host.ExecuteAttachments(810, nullptr));
    EXPECT_FALSE(host.ExecuteAttachments(10004, nullptr));
    EXPECT_TRUE(host.ExecuteAttachments(10013, nullptr));
    // 810 reaches its own probe and the one for any message. 10004 reaches the stopper and again
    // the catch-all, so a veto changes the result but does not keep later attachments from
    // running. 10013 reaches the catch-all alone.
    EXPECT_EQ(seen, (std::vector<MessageT>{810, 810, 10004, 10004, 10013}));
    // Removal hands the attachment back to the caller, who must delete it.
    host.RemoveAttachment(stopper);
    delete stopper;
    EXPECT_TRUE(host.ExecuteAttachments(10004, nullptr));
    // Drops the mark left by deleting the stopper, so that what follows counts only the host's own
    // deletions.
    seen.clear();
  }
  EXPECT_EQ(seen, (std::vector<MessageT>{-2, -2}));  // the two it still owned
}

// Handlers on the application target call a member; timer tasks fire, park and go.
struct Member {
  OSStatus OnKey(EventHandlerCallRef, EventRef) {
    ++keys;
    return noErr;
  }
  void OnTick(LTimerTask*) { ++ticks; }
  int keys = 0, ticks = 0;
};

TEST(EventHandlers, MemberHandlersAndTimerTasksComeAndGo) {
  VirtualClock clock;
  // Counts taken before the block, so the final checks compare against them and do not need zero.
  long handlers = KoraEventHandlersInstalled(), timers = KoraEventTimersInstalled();
  Member m;
  {
    // Both objects are declared after m and in an inner block, so they stop calling its members
    // before it goes.
    TEventHandler<Member> key;
    TTimerTask<Member> tick;
    ASSERT_EQ(key.Install(GetApplicationEventTarget(), kEventClassKeyboard, kEventRawKeyDown, &m, &Member::OnKey),
              noErr);
    ASSERT_EQ(tick.Install(GetCurrentEventLoop(), 0.001, 0.001, &m, &Member::OnTick), noErr);
    EventRef e;
    CreateEvent(nullptr, kEventClassKeyboard, kEventRawKeyDown, GetCurrentEventTime(), 0, &e);
    EXPECT_EQ(SendEventToEventTarget(e, GetApplicationEventTarget()), noErr);
    ReleaseEvent(e);
    EXPECT_EQ(m.keys, 1);
    RunCurrentEventLoop(0.01);
    EXPECT_GT(m.ticks, 0);
    // The timer stays installed but has no time to fire, so ten more milliseconds add no ticks.
    tick.SetNextFireTime(kEventDurationForever);
    int parked = m.ticks;
    RunCurrentEventLoop(0.01);
    EXPECT_EQ(m.ticks, parked);
  }
  EXPECT_EQ(KoraEventHandlersInstalled(), handlers);
  EXPECT_EQ(KoraEventTimersInstalled(), timers);
}

}  // namespace
