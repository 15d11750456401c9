// Base of the cooperative worker threads (preview, scan, sound, multi-crop). A worker runs only
// when another thread yields to it and gives control back only by yielding, suspending itself
// or ending, so data shared between threads needs no locks. Workers are created suspended
// (options 5) and resumed once per job.
#pragma once
#include <cstddef>
#include <vector>

#include "Threads.h"

class CThread {
 public:
  CThread(unsigned long options, unsigned long stackSize);
  CThread(const CThread&) = delete;
  CThread& operator=(const CThread&) = delete;

  // Unregisters and destroys the object, then disposes of its thread.
  virtual OSErr DeleteThread();
  virtual void Suspend();
  virtual void Resume();
  virtual ThreadState GetState();
  virtual ~CThread();
  // The thread's body, run on the new thread.
  virtual void* Run() = 0;

  ThreadID GetThreadID() const { return mThreadID; }

  static void SetMainThreadID();
  static ThreadID GetMainThreadID() { return sMainThreadID; }
  // Yields to one thread; without one, to every other ready thread in creation order and
  // then, from a worker, to the main thread.
  static void Yield(const CThread* to);
  static void CleanupThreads();
  static const std::vector<CThread*>& GetThreads() { return sThreads; }
  static bool HasEntryProc() { return sEntryProc != nullptr; }

  static void* operator new(size_t size);
  static void operator delete(void* block);

 protected:
  ThreadID mThreadID = kNoThreadID;

 private:
  static void* EntryRoutine(void* self);
  static std::vector<CThread*> sThreads;
  static ThreadEntryUPP sEntryProc;
  static ThreadID sMainThreadID;
};

constexpr unsigned long kThreadOptions = kNewSuspend | kCreateIfNeeded;
