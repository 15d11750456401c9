// Large blocks come from temporary memory while it has more than 5 MB free, which keeps the
// host's application heap for the host.
#include "kNewPtr.h"

#include "MacMemory.h"

namespace {
constexpr Size kTempMemoryReserve = 5242880;
}

char* kNewPtr(long size) {
  if (size < 0) return nullptr;
  Handle h = nullptr;
  if (TempFreeMem() > kTempMemoryReserve) {
    OSErr err = noErr;
    h = TempNewHandle(size, &err);
    if (h && err == noErr) {
      HLockHi(h);
      BlockZero(*h, size);
    } else {
      h = nullptr;
    }
  }
  if (!h) {
    h = NewHandleClear(size);
    if (!h) return nullptr;
    HLockHi(h);
  }
  return *h;
}

void kDisposePtr(char* block) {
  if (!block) return;
  Handle h = RecoverHandle(block);
  if (!h) return;
  HUnlock(h);
  DisposeHandle(h);
}
