// The cooperative Thread Manager: one thread runs at a time and control moves only at yields.
#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "Threads.h"

namespace {

struct Trace {
  std::string log;
  std::atomic<int> inside{0};
  std::atomic<int> mostInside{0};
  ThreadID app = kNoThreadID;
};

// A worker that notes each step and yields between steps.
struct Worker {
  Trace* trace;
  char name;
  int steps;
};

void Note(Trace& t, char c) {
  int now = ++t.inside;
  if (now > t.mostInside) t.mostInside = now;
  t.log += c;
  --t.inside;
}

void* Steps(void* p) {
  auto* w = static_cast<Worker*>(p);
  for (int i = 0; i < w->steps; ++i) {
    Note(*w->trace, w->name);
    YieldToAnyThread();
  }
  return nullptr;
}

TEST(ThreadManager, ThreadsTakeTurnsOnlyAtYieldsAndStartSuspendedWhenAsked) {
  Trace t;
  Worker a{&t, 'a', 3}, b{&t, 'b', 3};
  ThreadID ta, tb;
  ASSERT_EQ(NewThread(kCooperativeThread, Steps, &a, 0, kNewSuspend | kCreateIfNeeded, nullptr, &ta), noErr);
  ASSERT_EQ(NewThread(kCooperativeThread, Steps, &b, 0, kCreateIfNeeded, nullptr, &tb), noErr);
  ThreadState s;
  ASSERT_EQ(GetThreadState(ta, &s), noErr);
  EXPECT_EQ(s, kStoppedThreadState);
  EXPECT_EQ(YieldToThread(ta), threadProtocolErr);  // a stopped thread is not run

  // Only b is ready: the main thread and b alternate until a is made ready.
  Note(t, 'm');
  YieldToAnyThread();
  Note(t, 'm');
  ASSERT_EQ(SetThreadState(ta, kReadyThreadState, kNoThreadID), noErr);
  while (KoraThreadsLive() > 0) {
    YieldToAnyThread();
    Note(t, 'm');
  }
  EXPECT_EQ(t.log, "mbmabmabmamm");
  EXPECT_EQ(t.mostInside, 1);
  ThreadID self;
  GetCurrentThread(&self);
  EXPECT_EQ(self, kApplicationThreadID);
}

struct Guard {
  int* destroyed;
  ~Guard() { ++*destroyed; }
};

void* WaitsForever(void* p) {
  Guard g{static_cast<int*>(p)};
  for (;;) SetThreadState(kCurrentThreadID, kStoppedThreadState, kNoThreadID);
}

TEST(ThreadManager, DisposingAWaitingThreadUnwindsItAndNeverStartedOnesNeedNoOSThread) {
  int destroyed = 0;
  ThreadID waiting, idle;
  ASSERT_EQ(NewThread(kCooperativeThread, WaitsForever, &destroyed, 0x10000, kCreateIfNeeded, nullptr, &waiting), noErr);
  ASSERT_EQ(NewThread(kCooperativeThread, WaitsForever, &destroyed, 0, kNewSuspend, nullptr, &idle), noErr);
  YieldToThread(waiting);  // it runs, stops itself, and control comes back here
  ThreadState s;
  ASSERT_EQ(GetThreadState(waiting, &s), noErr);
  EXPECT_EQ(s, kStoppedThreadState);
  EXPECT_EQ(KoraThreadsRunningOS(), 1);
  EXPECT_EQ(DisposeThread(waiting, nullptr, false), noErr);
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(DisposeThread(idle, nullptr, false), noErr);
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(KoraThreadsLive(), 0);
  EXPECT_EQ(KoraThreadsRunningOS(), 0);
  EXPECT_EQ(DisposeThread(idle, nullptr, false), threadNotFoundErr);
  EXPECT_EQ(DisposeThread(kApplicationThreadID, nullptr, false), threadProtocolErr);
  KoraThreadsFailNextNew(threadTooManyReqsErr);
  EXPECT_EQ(NewThread(kCooperativeThread, WaitsForever, &destroyed, 0, kNewSuspend, nullptr, &idle),
            threadTooManyReqsErr);
}

void* StopsTheApplicationAndItself(void* p) {
  auto* log = static_cast<std::string*>(p);
  SetThreadState(kApplicationThreadID, kStoppedThreadState, kNoThreadID);
  *log += 'w';
  YieldToAnyThread();  // nothing else is ready: the worker goes on
  *log += 'w';
  // With every thread stopped the application thread is woken rather than none running.
  SetThreadState(kCurrentThreadID, kStoppedThreadState, kNoThreadID);
  return nullptr;
}

TEST(ThreadManager, TheApplicationThreadRunsAgainWhenEveryThreadIsStopped) {
  std::string log;
  ThreadID t;
  ASSERT_EQ(NewThread(kCooperativeThread, StopsTheApplicationAndItself, &log, 0, 0, nullptr, &t), noErr);
  YieldToThread(t);
  log += 'm';
  EXPECT_EQ(log, "wwm");
  EXPECT_EQ(SetThreadState(kCurrentThreadID, kStoppedThreadState, kNoThreadID), threadProtocolErr);
  DisposeThread(t, nullptr, false);
  EXPECT_EQ(KoraThreadsRunningOS(), 0);
}

}  // namespace
