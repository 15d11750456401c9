/*
 * Stops a thread only if it was ready and restores it only if that stop succeeded, so a scope
 * nested in another changes nothing.
 */
#include "StStopMainThread.h"

StStopMainThread::StStopMainThread(ThreadID thread) : mThread(thread ? thread : kApplicationThreadID) {
  ThreadState state;
  if (GetThreadState(mThread, &state) != noErr || state != kReadyThreadState) return;
  if (SetThreadState(mThread, kStoppedThreadState, kNoThreadID) != noErr) return;
  mSavedState = state;
  mStopped = true;
}

StStopMainThread::~StStopMainThread() {
  if (mStopped) SetThreadState(mThread, mSavedState, kNoThreadID);
}
