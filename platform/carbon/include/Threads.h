// Thread Manager stand-in: cooperative threads.
//
// Every thread runs on an OS thread of its own, but the threads pass one baton, so exactly one
// of them runs at a time (the application thread, kApplicationThreadID, being whichever OS
// thread calls in without being one of ours) and control changes hands only when the running
// thread yields, stops itself or ends. A thread made with kNewSuspend starts stopped and runs
// only once it has been made ready and another thread yields to it. A disposed thread that
// waits unwinds its stack (bodies must not swallow unknown exceptions), and when every thread
// is stopped the application thread is woken rather than leaving nothing to run.
#pragma once
#include "MacTypes.h"

typedef UInt32 ThreadID;
typedef UInt16 ThreadState;
typedef UInt32 ThreadStyle;
typedef UInt32 ThreadOptions;
typedef void* voidPtr;
typedef voidPtr (*ThreadEntryProcPtr)(void* threadParam);
typedef ThreadEntryProcPtr ThreadEntryUPP;

constexpr ThreadID kNoThreadID = 0;
constexpr ThreadID kCurrentThreadID = 1;
constexpr ThreadID kApplicationThreadID = 2;

constexpr ThreadState kReadyThreadState = 0;
constexpr ThreadState kStoppedThreadState = 1;
constexpr ThreadState kRunningThreadState = 2;

constexpr ThreadStyle kCooperativeThread = 1u << 0;
constexpr ThreadStyle kPreemptiveThread = 1u << 1;

constexpr ThreadOptions kNewSuspend = 1u << 0;
constexpr ThreadOptions kUsePremadeThread = 1u << 1;
constexpr ThreadOptions kCreateIfNeeded = 1u << 2;
constexpr ThreadOptions kFPUNotNeeded = 1u << 3;
constexpr ThreadOptions kExactMatchThread = 1u << 4;

constexpr OSErr threadBadAppContextErr = -616;
constexpr OSErr threadTooManyReqsErr = -617;
constexpr OSErr threadNotFoundErr = -618;
constexpr OSErr threadProtocolErr = -619;

extern "C" {
KORA_EXPORT ThreadEntryUPP NewThreadEntryUPP(ThreadEntryProcPtr proc);
KORA_EXPORT void DisposeThreadEntryUPP(ThreadEntryUPP upp);
KORA_EXPORT OSErr NewThread(ThreadStyle style, ThreadEntryUPP entry, void* param, Size stackSize,
                            ThreadOptions options, void** result, ThreadID* newThread);
KORA_EXPORT OSErr DisposeThread(ThreadID thread, void* result, Boolean recycle);
KORA_EXPORT OSErr GetCurrentThread(ThreadID* current);
KORA_EXPORT OSErr YieldToThread(ThreadID suggested);
KORA_EXPORT OSErr YieldToAnyThread(void);
KORA_EXPORT OSErr GetThreadState(ThreadID thread, ThreadState* state);
KORA_EXPORT OSErr SetThreadState(ThreadID thread, ThreadState newState, ThreadID suggested);

// Test hooks: threads not yet disposed, OS threads still alive, and a failure for the next
// NewThread.
KORA_EXPORT long KoraThreadsLive(void);
KORA_EXPORT long KoraThreadsRunningOS(void);
KORA_EXPORT void KoraThreadsFailNextNew(OSErr err);
}
