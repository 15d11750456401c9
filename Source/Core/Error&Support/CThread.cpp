/*
 * Wraps Thread Manager threads in objects and keeps them in sThreads, the registry that Yield
 * walks to pass turns round. The first constructor makes the shared entry routine pointer, and
 * DeleteThread drops it with the last thread. SetMainThreadID must run on the main thread before
 * workers yield, or Yield leaves out their final turn to it.
 */
#include "CThread.h"

#include <algorithm>

#include "UException.h"
#include "kNewPtr.h"

std::vector<CThread*> CThread::sThreads;
ThreadEntryUPP CThread::sEntryProc = nullptr;
ThreadID CThread::sMainThreadID = kNoThreadID;

void* CThread::operator new(size_t size) {
  void* block = kNewPtr(long(size));
  if (!block) Throw_(memFullErr);
  return block;
}

void CThread::operator delete(void* block) { kDisposePtr(static_cast<char*>(block)); }

CThread::CThread(unsigned long options, unsigned long stackSize) {
  if (!sEntryProc) sEntryProc = NewThreadEntryUPP(EntryRoutine);
  // Run is still pure virtual here, so the new thread must get no turn until the derived
  // constructor is done. Registering comes after, so a failed creation leaves no entry.
  ThrowIfOSErr_(NewThread(kCooperativeThread, sEntryProc, this, Size(stackSize), ThreadOptions(options), nullptr,
                          &mThreadID));
  sThreads.push_back(this);
}

CThread::~CThread() = default;

void* CThread::EntryRoutine(void* self) { return static_cast<CThread*>(self)->Run(); }

OSErr CThread::DeleteThread() {
  // Unregistered first, so that no Yield picks a thread whose object is gone.
  sThreads.erase(std::remove(sThreads.begin(), sThreads.end(), this), sThreads.end());
  if (sThreads.empty() && sEntryProc) {
    DisposeThreadEntryUPP(sEntryProc);
    sEntryProc = nullptr;
  }
  // Copied out because the member dies with the object.
  ThreadID id = mThreadID;
  delete this;
  return DisposeThread(id, nullptr, false);
}

void CThread::Suspend() { ThrowIfOSErr_(SetThreadState(mThreadID, kStoppedThreadState, kNoThreadID)); }

void CThread::Resume() { ThrowIfOSErr_(SetThreadState(mThreadID, kReadyThreadState, kNoThreadID)); }

ThreadState CThread::GetState() {
  ThreadState state = kReadyThreadState;
  ThrowIfOSErr_(GetThreadState(mThreadID, &state));
  return state;
}

void CThread::SetMainThreadID() { GetCurrentThread(&sMainThreadID); }

void CThread::Yield(const CThread* to) {
  if (to) {
    YieldToThread(to->mThreadID);
    return;
  }
  ThreadID self = kNoThreadID;
  GetCurrentThread(&self);
  // A thread may be deleted while others run, so each turn looks the registry up afresh.
  std::vector<CThread*> pass = sThreads;
  for (CThread* t : pass) {
    // Only the pointer's value is compared, so a thread deleted during this pass is skipped
    // without touching its object.
    if (std::find(sThreads.begin(), sThreads.end(), t) == sThreads.end()) continue;
    if (t->mThreadID == self || t->GetState() == kStoppedThreadState) continue;
    YieldToThread(t->mThreadID);
  }
  if (self != sMainThreadID && sMainThreadID != kNoThreadID) YieldToThread(sMainThreadID);
}

// DeleteThread takes the object off the list, which is what ends the loop; an override must keep
// doing so.
void CThread::CleanupThreads() {
  while (!sThreads.empty()) sThreads.front()->DeleteThread();
  sMainThreadID = kNoThreadID;
}
