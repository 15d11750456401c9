// The baton: one mutex and condition variable, and the id of the thread that may run. A thread
// hands the baton on by naming the next holder and then waits until it is named again.
#include "Threads.h"

#include <pthread.h>

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <vector>

namespace {

struct Rec {
  ThreadID id = kNoThreadID;
  ThreadState state = kStoppedThreadState;
  ThreadEntryUPP entry = nullptr;
  void* param = nullptr;
  void** result = nullptr;
  size_t stack = 0;
  bool started = false;     // has an OS thread
  bool dying = false;       // disposed while it waits
  bool killThrown = false;  // its unwinding has begun
  ThreadID disposer = kNoThreadID;
};
typedef std::shared_ptr<Rec> RecPtr;

// Thrown into a disposed thread so its stack unwinds; caught where the body was entered.
struct Kill {};

struct Manager {
  std::mutex m;
  std::condition_variable cv;
  std::vector<RecPtr> recs;  // creation order; the application thread first
  ThreadID running = kApplicationThreadID;
  ThreadID nextID = kApplicationThreadID + 1;
  long osAlive = 0;
  OSErr failNext = noErr;
  Manager() {
    auto app = std::make_shared<Rec>();
    app->id = kApplicationThreadID;
    app->state = kRunningThreadState;
    app->started = true;
    recs.push_back(app);
  }
};

// Never destroyed: worker OS threads may still wait on it while the process exits.
Manager& M() {
  static Manager* m = new Manager();
  return *m;
}

thread_local ThreadID tSelf = kNoThreadID;

ThreadID SelfID() { return tSelf ? tSelf : kApplicationThreadID; }

RecPtr Find(ThreadID id) {
  for (auto& r : M().recs)
    if (r->id == id) return r;
  return nullptr;
}

void Forget(const RecPtr& r) {
  auto& v = M().recs;
  v.erase(std::remove(v.begin(), v.end(), r), v.end());
}

// The next ready thread after id in creation order, wrapping round; null when none.
RecPtr ReadyAfter(ThreadID id) {
  auto& v = M().recs;
  size_t n = v.size(), at = 0;
  for (size_t i = 0; i < n; ++i)
    if (v[i]->id == id) at = i;
  for (size_t k = 1; k <= n; ++k) {
    const RecPtr& r = v[(at + k) % n];
    if (r->id != id && r->state == kReadyThreadState) return r;
  }
  return nullptr;
}

void Wait(std::unique_lock<std::mutex>& lock, Rec& self) {
  M().cv.wait(lock, [&] { return M().running == self.id; });
  if (self.dying && !self.killThrown) {
    self.killThrown = true;
    throw Kill();
  }
}

void Trampoline(RecPtr r);

OSErr Start(const RecPtr& r) {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  // Sanitizers need more stack than the sizes the driver asks for.
  if (r->stack) pthread_attr_setstacksize(&attr, std::max<size_t>(r->stack, size_t(1) << 20));
  auto* arg = new RecPtr(r);
  pthread_t t;
  int rc = pthread_create(
      &t, &attr,
      [](void* p) -> void* {
        std::unique_ptr<RecPtr> own(static_cast<RecPtr*>(p));
        Trampoline(*own);
        return nullptr;
      },
      arg);
  pthread_attr_destroy(&attr);
  if (rc != 0) {
    delete arg;
    return threadTooManyReqsErr;
  }
  r->started = true;
  ++M().osAlive;
  return noErr;
}

// Hands the baton from self to target and waits for it to come back.
OSErr Switch(std::unique_lock<std::mutex>& lock, Rec& self, const RecPtr& target, ThreadState selfState) {
  if (!target->started) {
    OSErr err = Start(target);
    if (err != noErr) return err;
  }
  self.state = selfState;
  target->state = kRunningThreadState;
  M().running = target->id;
  M().cv.notify_all();
  Wait(lock, self);
  self.state = kRunningThreadState;
  return noErr;
}

// A thread whose unwinding has begun does not switch any more; one that swallowed the unwind
// gets it again at its next call.
bool UnwindingNow(Rec& self) {
  if (!self.killThrown) return false;
  if (std::uncaught_exceptions() > 0) return true;
  throw Kill();
}

void Trampoline(RecPtr r) {
  tSelf = r->id;
  {
    std::unique_lock<std::mutex> lock(M().m);
    M().cv.wait(lock, [&] { return M().running == r->id; });
  }
  void* result = nullptr;
  try {
    result = r->entry(r->param);
  } catch (const Kill&) {
  }
  std::lock_guard<std::mutex> g(M().m);
  --M().osAlive;
  RecPtr next;
  if (r->disposer != kNoThreadID) {
    next = Find(r->disposer);
  } else {
    if (!r->dying && r->result) *r->result = result;
    next = ReadyAfter(r->id);  // the turn goes on from where the thread stood
    if (!next) next = Find(kApplicationThreadID);
    Forget(r);
  }
  next->state = kRunningThreadState;
  M().running = next->id;
  M().cv.notify_all();
}

}  // namespace

extern "C" {

ThreadEntryUPP NewThreadEntryUPP(ThreadEntryProcPtr proc) { return proc; }
void DisposeThreadEntryUPP(ThreadEntryUPP) {}

OSErr NewThread(ThreadStyle style, ThreadEntryUPP entry, void* param, Size stackSize, ThreadOptions options,
                void** result, ThreadID* newThread) {
  if (!entry || !newThread || stackSize < 0) return paramErr;
  if (style != kCooperativeThread) return paramErr;  // preemptive threads are not offered
  std::lock_guard<std::mutex> g(M().m);
  if (M().failNext != noErr) {
    OSErr err = M().failNext;
    M().failNext = noErr;
    return err;
  }
  auto r = std::make_shared<Rec>();
  r->id = M().nextID++;
  r->state = options & kNewSuspend ? kStoppedThreadState : kReadyThreadState;
  r->entry = entry;
  r->param = param;
  r->result = result;
  r->stack = size_t(stackSize);
  M().recs.push_back(r);
  *newThread = r->id;
  return noErr;
}

OSErr DisposeThread(ThreadID thread, void*, Boolean) {
  std::unique_lock<std::mutex> lock(M().m);
  ThreadID self = SelfID();
  if (thread == kCurrentThreadID) thread = self;
  if (thread == kApplicationThreadID) return threadProtocolErr;
  RecPtr r = Find(thread);
  if (!r) return threadNotFoundErr;
  Forget(r);
  if (thread == self) {
    r->dying = true;
    r->killThrown = true;
    lock.unlock();
    throw Kill();
  }
  if (!r->started) return noErr;
  RecPtr me = Find(self);
  r->dying = true;
  r->disposer = self;
  me->state = kReadyThreadState;
  r->state = kRunningThreadState;
  M().running = r->id;
  M().cv.notify_all();
  M().cv.wait(lock, [&] { return M().running == self; });
  me->state = kRunningThreadState;
  return noErr;
}

OSErr GetCurrentThread(ThreadID* current) {
  if (!current) return paramErr;
  *current = SelfID();
  return noErr;
}

OSErr YieldToThread(ThreadID suggested) {
  std::unique_lock<std::mutex> lock(M().m);
  ThreadID self = SelfID();
  RecPtr me = Find(self);
  if (!me || suggested == self || suggested == kCurrentThreadID) return noErr;
  RecPtr target = Find(suggested);
  if (!target) return threadNotFoundErr;
  if (target->state != kReadyThreadState) return threadProtocolErr;
  if (UnwindingNow(*me)) return noErr;
  return Switch(lock, *me, target, kReadyThreadState);
}

OSErr YieldToAnyThread(void) {
  std::unique_lock<std::mutex> lock(M().m);
  RecPtr me = Find(SelfID());
  if (!me) return noErr;
  RecPtr target = ReadyAfter(me->id);
  if (!target || UnwindingNow(*me)) return noErr;
  return Switch(lock, *me, target, kReadyThreadState);
}

OSErr GetThreadState(ThreadID thread, ThreadState* state) {
  if (!state) return paramErr;
  std::lock_guard<std::mutex> g(M().m);
  if (thread == kCurrentThreadID) thread = SelfID();
  RecPtr r = Find(thread);
  if (!r) return threadNotFoundErr;
  *state = r->state;
  return noErr;
}

OSErr SetThreadState(ThreadID thread, ThreadState newState, ThreadID suggested) {
  if (newState > kRunningThreadState) return paramErr;
  std::unique_lock<std::mutex> lock(M().m);
  ThreadID self = SelfID();
  if (thread == kCurrentThreadID) thread = self;
  RecPtr r = Find(thread);
  if (!r) return threadNotFoundErr;
  if (thread != self) {
    if (newState != kRunningThreadState) {
      r->state = newState;
      return noErr;
    }
    r->state = kReadyThreadState;
    RecPtr me = Find(self);
    if (UnwindingNow(*me)) return noErr;
    return Switch(lock, *me, r, kReadyThreadState);
  }
  if (newState == kRunningThreadState || UnwindingNow(*r)) return noErr;
  RecPtr target = suggested != kNoThreadID && suggested != self ? Find(suggested) : nullptr;
  if (target && target->state != kReadyThreadState) target = nullptr;
  if (!target) target = ReadyAfter(self);
  if (newState == kReadyThreadState) return target ? Switch(lock, *r, target, kReadyThreadState) : noErr;
  if (!target) {
    if (self == kApplicationThreadID) return threadProtocolErr;  // nothing else could run
    target = Find(kApplicationThreadID);
  }
  return Switch(lock, *r, target, kStoppedThreadState);
}

long KoraThreadsLive(void) {
  std::lock_guard<std::mutex> g(M().m);
  return long(M().recs.size()) - 1;
}

long KoraThreadsRunningOS(void) {
  std::lock_guard<std::mutex> g(M().m);
  return M().osAlive;
}

void KoraThreadsFailNextNew(OSErr err) {
  std::lock_guard<std::mutex> g(M().m);
  M().failNext = err;
}

}  // extern "C"
