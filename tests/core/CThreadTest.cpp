/*
 * Tests cooperative threads, where control changes hands only at Yield or Suspend, so the order of
 * letters in a shared log is exact. Workers start suspended, run after Resume, and suspend
 * themselves when a job is done, so that another Resume starts the next. The sound tests add a
 * virtual clock and a count of movie system entries to check how long a play lasts and that it
 * gives everything back. Tests leave their threads to the fixture, which cleans them up and checks
 * that none remain.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "CSoundThread.h"
#include "CThread.h"
#include "KoraClock.h"
#include "Movies.h"
#include "StStopMainThread.h"
#include "TestRoot.h"
#include "UException.h"

namespace {

// A worker that notes its name at each step and yields between steps, then ends its job.
class Stepper : public CThread {
 public:
  Stepper(std::string* log, char name, int steps) : CThread(kThreadOptions, 0x10000), mLog(log), mName(name), mSteps(steps) {}
  void* Run() override {
    for (;;) {
      for (int i = 0; i < mSteps; ++i) {
        *mLog += mName;
        Yield(nullptr);
      }
      // The loop never returns: the thread stays suspended here with its stack intact, and Resume
      // continues into a new round of steps.
      Suspend();
    }
  }

 private:
  std::string* mLog;
  char mName;
  int mSteps;
};

class Threads : public ::testing::Test {
 protected:
  void SetUp() override { CThread::SetMainThreadID(); }
  void TearDown() override {
    // Deletes the threads a test left behind, which is why the tests create workers without
    // deleting them. The entry routine has to be gone with the last of them.
    CThread::CleanupThreads();
    EXPECT_EQ(KoraThreadsLive(), 0);
    EXPECT_EQ(KoraThreadsRunningOS(), 0);
    EXPECT_FALSE(CThread::HasEntryProc());
  }
};

TEST_F(Threads, TwoWorkersAndTheMainThreadInterleaveExactlyAtYields) {
  EXPECT_EQ(CThread::GetMainThreadID(), kApplicationThreadID);
  std::string log;
  CThread* a = new Stepper(&log, 'a', 2);
  CThread* b = new Stepper(&log, 'b', 2);
  EXPECT_EQ(a->GetState(), kStoppedThreadState);
  CThread::Yield(nullptr);  // both suspended: nothing runs
  EXPECT_EQ(log, "");
  a->Resume();
  b->Resume();
  // Two steps take three passes: in the third, each worker returns from its last Yield, logs
  // nothing and reaches Suspend. Without it both would still be ready, not stopped.
  for (int pass = 0; pass < 3; ++pass) {
    log += 'm';
    CThread::Yield(nullptr);
  }
  EXPECT_EQ(log, "mabmabm");
  EXPECT_EQ(a->GetState(), kStoppedThreadState);
  EXPECT_EQ(b->GetState(), kStoppedThreadState);
  b->Resume();  // a new job for one of them; the stopped one is passed over
  log.clear();
  CThread::Yield(nullptr);
  CThread::Yield(nullptr);
  CThread::Yield(nullptr);
  EXPECT_EQ(log, "bb");
}

// A worker that calls "into the device" with the main thread held stopped.
class DeviceCaller : public CThread {
 public:
  explicit DeviceCaller(std::string* log) : CThread(kThreadOptions, 0), mLog(log) {}
  void* Run() override {
    for (;;) {
      {
        // The inner block ends the stop before Suspend. Were it still held there, no thread would
        // be ready once the other workers had suspended too.
        StStopMainThread stop(0);
        ThreadState s;
        GetThreadState(GetMainThreadID(), &s);
        *mLog += s == kStoppedThreadState ? "S" : "?";
        for (int i = 0; i < 2; ++i) {
          *mLog += 'd';
          Yield(nullptr);
        }
      }
      *mLog += 'x';
      Suspend();
    }
  }

 private:
  std::string* mLog;
};

TEST_F(Threads, InsideStStopMainThreadYieldsReachOtherWorkersButNotTheMainThread) {
  std::string log;
  CThread* device = new DeviceCaller(&log);
  CThread* other = new Stepper(&log, 'o', 3);
  device->Resume();
  other->Resume();
  log += 'm';
  CThread::Yield(nullptr);
  log += 'm';
  // After the first m, device and other alternate as d o d o. The stop ends before x, then the
  // other worker takes its third step, and its Yield lets the main thread log again.
  EXPECT_EQ(log, "mSdodoxom");  // no "m" from the stop to its end
  ThreadState s;
  GetThreadState(kApplicationThreadID, &s);
  EXPECT_EQ(s, kRunningThreadState);
  StStopMainThread onMain(CThread::GetMainThreadID());  // the running thread is not ready: nothing changes
}

TEST_F(Threads, TheEntryRoutineLivesFromTheFirstThreadToTheLastAndFailuresThrow) {
  std::string log;
  CThread* a = new Stepper(&log, 'a', 1);
  EXPECT_TRUE(CThread::HasEntryProc());
  EXPECT_EQ(a->DeleteThread(), noErr);
  EXPECT_FALSE(CThread::HasEntryProc());
  EXPECT_TRUE(CThread::GetThreads().empty());
  CThread* b = new Stepper(&log, 'b', 1);
  EXPECT_TRUE(CThread::HasEntryProc());
  b->Resume();
  // Naming a thread hands control straight to it.
  CThread::Yield(b);
  EXPECT_EQ(log, "b");
  KoraThreadsFailNextNew(threadTooManyReqsErr);
  try {
    new Stepper(&log, 'c', 1);
    ADD_FAILURE() << "no exception";
  } catch (const LException& e) {
    EXPECT_EQ(e.GetErrorCode(), threadTooManyReqsErr);
  }
  // Only b is listed; the failed construction left no entry behind.
  EXPECT_EQ(CThread::GetThreads().size(), 1u);
}

// Sound files of a given length, in virtual time.
class Sounds : public Threads {
 protected:
  void SetUp() override {
    Threads::SetUp();
    KoraClockUseVirtual(true);
  }
  void TearDown() override {
    // The base class deletes the threads first, since one still playing holds the movie system
    // that the checks below expect to be free.
    Threads::TearDown();
    KoraClockUseVirtual(false);
    EXPECT_EQ(CSoundThread::sReference.Get(), 0);
    EXPECT_EQ(KoraMoviesEntered(), 0);
    EXPECT_EQ(KoraMoviesLive(), 0);
  }
  FSSpec Sound(const char* name, double seconds) {
    std::string path = mRoot.Path() + "/" + name;
    KoraWriteSilentSound(path, seconds);
    FSSpec spec;
    KoraSpecOfPath(path.c_str(), &spec);
    return spec;
  }
  // Gives the thread its turns, a tick at a time, until it has stopped; the ticks it took.
  long PlayToTheEnd(CThread* t) {
    long ticks = 0;
    // The cap keeps a thread that never stops from hanging the test; the tick count then fails the
    // caller's check.
    while (t->GetState() != kStoppedThreadState && ticks < 10000) {
      KoraClockAdvanceTicks(1);
      ++ticks;
      CThread::Yield(nullptr);
    }
    return ticks;
  }
  KoraTestRoot mRoot;
};

TEST_F(Sounds, ASoundPlaysToItsEndOrToTheDeadlineWhicheverComesFirst) {
  auto* sound = new CSoundThread(Sound("one.wav", 1.0), 300);
  sound->Resume();
  long ticks = PlayToTheEnd(sound);
  // A tick is 1/60 second, so one second of sound ends long before the limit of 300 ticks.
  EXPECT_NEAR(ticks, 60, 2);
  EXPECT_EQ(KoraMoviesLastPlayedFrames(), 8000);
  EXPECT_EQ(KoraMoviesEntered(), 0);  // the last play left the movie system

  sound->SetPlayInfo(Sound("long.wav", 10.0), 300);
  sound->Resume();
  ticks = PlayToTheEnd(sound);
  EXPECT_NEAR(ticks, 300, 2);
  // The limit of 300 ticks is 5 seconds, or 40000 frames at 8000 a second. The tolerance of 300
  // frames is a little over two ticks of about 133.
  EXPECT_NEAR(KoraMoviesLastPlayedFrames(), 5 * 8000, 300);
}

TEST_F(Sounds, SetPlayInfoEndsAPlayEarlyAndReturnsOnlyOnceTheThreadHasStopped) {
  auto* sound = new CSoundThread(Sound("long.wav", 10.0), 3000);
  sound->Resume();
  for (int i = 0; i < 10; ++i) {
    KoraClockAdvanceTicks(1);
    CThread::Yield(nullptr);
  }
  EXPECT_EQ(CSoundThread::sReference.Get(), 1);
  sound->SetPlayInfo(Sound("one.wav", 1.0), 300);
  EXPECT_EQ(sound->GetState(), kStoppedThreadState);
  // Ten ticks are 1/6 second, about 1333 frames, against 80000 for the whole file; 200 more allow
  // for one extra tick.
  EXPECT_LT(KoraMoviesLastPlayedFrames(), 8000 / 6 + 200);
  EXPECT_EQ(CSoundThread::sReference.Get(), 0);
}

TEST_F(Sounds, AFileThatCannotBePlayedEndsThePlayQuietly) {
  FSSpec missing = Sound("x.wav", 0);
  // The name is a Pascal string, so index 1 is its first letter. The spec now names y.wav, which
  // was never written.
  missing.name[1] = 'y';
  auto* sound = new CSoundThread(missing, 300);
  sound->Resume();
  EXPECT_LE(PlayToTheEnd(sound), 1);
  // This time the file is good and entering the movie system fails, once only.
  KoraMoviesFailNextEnter(-1);
  sound->SetPlayInfo(Sound("one.wav", 1.0), 300);
  sound->Resume();
  EXPECT_LE(PlayToTheEnd(sound), 1);
}

TEST_F(Sounds, DeletingAPlayingThreadGivesTheMovieSystemBack) {
  auto* sound = new CSoundThread(Sound("long.wav", 10.0), 3000);
  sound->Resume();
  KoraClockAdvanceTicks(1);
  CThread::Yield(nullptr);
  EXPECT_EQ(KoraMoviesEntered(), 1);
  // Deleted in mid-play; the fixture's TearDown then checks that the entry, the movie and the
  // reference count are back at zero.
  sound->DeleteThread();
}

}  // namespace
