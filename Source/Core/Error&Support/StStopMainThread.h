// Holds the main thread stopped for a scope, so that a worker which yields while it waits
// inside the device layer reaches other workers but not the host's event handling.
#pragma once
#include "Threads.h"

class StStopMainThread {
 public:
  // The main thread's id; 0 stands for the application thread.
  explicit StStopMainThread(ThreadID thread);
  ~StStopMainThread();
  StStopMainThread(const StStopMainThread&) = delete;
  StStopMainThread& operator=(const StStopMainThread&) = delete;

 private:
  ThreadID mThread;
  ThreadState mSavedState = kReadyThreadState;
  bool mStopped = false;
};
