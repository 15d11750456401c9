// Memory Manager stand-in: pointers and relocatable handles with lock state and size.
#pragma once
#include "MacTypes.h"

extern "C" {
KORA_EXPORT Ptr NewPtr(Size size);
KORA_EXPORT Ptr NewPtrClear(Size size);
KORA_EXPORT void DisposePtr(Ptr p);
KORA_EXPORT Size GetPtrSize(Ptr p);
KORA_EXPORT void SetPtrSize(Ptr p, Size size);

KORA_EXPORT Handle NewHandle(Size size);
KORA_EXPORT Handle NewHandleClear(Size size);
KORA_EXPORT Handle TempNewHandle(Size size, OSErr* err);
KORA_EXPORT void TempHLock(Handle h, OSErr* err);
KORA_EXPORT void TempHUnlock(Handle h, OSErr* err);
KORA_EXPORT void TempDisposeHandle(Handle h, OSErr* err);
KORA_EXPORT void DisposeHandle(Handle h);
KORA_EXPORT Size GetHandleSize(Handle h);
KORA_EXPORT void SetHandleSize(Handle h, Size size);
KORA_EXPORT void HLock(Handle h);
KORA_EXPORT void HLockHi(Handle h);
KORA_EXPORT void HUnlock(Handle h);
KORA_EXPORT SInt8 HGetState(Handle h);
KORA_EXPORT void HSetState(Handle h, SInt8 state);
KORA_EXPORT Handle RecoverHandle(Ptr p);
KORA_EXPORT OSErr PtrToHand(const void* src, Handle* dst, Size size);
KORA_EXPORT OSErr HandToHand(Handle* h);
KORA_EXPORT OSErr MemError(void);
KORA_EXPORT Size TempFreeMem(void);
KORA_EXPORT Size FreeMem(void);
KORA_EXPORT void BlockMove(const void* src, void* dst, Size size);
KORA_EXPORT void BlockMoveData(const void* src, void* dst, Size size);
KORA_EXPORT void BlockZero(void* dst, Size size);

// Test hooks: make the next allocations fail, and count live handles.
KORA_EXPORT void KoraMemSetFailAfter(long allocations);  // -1: never fail
KORA_EXPORT long KoraMemLiveHandles(void);
KORA_EXPORT void KoraMemSetTempFree(Size bytes);  // temporary memory larger than this is refused
KORA_EXPORT void KoraMemRefuseHandles(Boolean refuse);  // ordinary handles only, not temporary ones
}
