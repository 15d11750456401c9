// Handles are master pointer records owned by this library; the block moves only on SetHandleSize.
#include "MacMemory.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>

namespace {

// One record stands behind each handle. The handle is the address of the block field, so
// dereferencing it always yields the current block, and Record can cast the same address back to
// the whole record.
struct MasterRecord {
  char* block;  // must stay first: a Handle points at this field
  Size size;
  SInt8 state;
};

constexpr SInt8 kLockedBit = SInt8(0x80);

std::mutex gLock;
// Finds the record from a block address for RecoverHandle, and its size is the count of live
// handles. It must be rekeyed whenever a block moves.
std::unordered_map<const void*, MasterRecord*> gByBlock;
std::unordered_map<const void*, Size> gPtrSizes;
// Each thread sees only the result of its own calls.
thread_local OSErr gMemErr = noErr;
long gFailAfter = -1;
Size gTempFree = Size(512) * 1024 * 1024;
bool gRefuseHandles = false;

// Counts down to a forced failure. A negative count never fails; 2 lets two allocations through,
// then stays at 0 and fails each later one until it is set again. The count is shared by pointers,
// handles and handle resizing, and the caller must hold gLock.
bool ShouldFail() {
  if (gFailAfter < 0) return false;
  if (gFailAfter == 0) return true;
  --gFailAfter;
  return false;
}

// malloc(0) may return null; keep every live block distinct.
char* AllocBlock(Size size, bool clear) {
  size_t n = size > 0 ? size_t(size) : 1;
  return static_cast<char*>(clear ? std::calloc(1, n) : std::malloc(n));
}

Handle RefuseHandle() {
  gMemErr = memFullErr;
  return nullptr;
}

MasterRecord* Record(Handle h) { return reinterpret_cast<MasterRecord*>(h); }

Handle MakeHandle(Size size, bool clear) {
  if (size < 0) {
    gMemErr = paramErr;
    return nullptr;
  }
  std::lock_guard<std::mutex> g(gLock);
  if (ShouldFail()) {
    gMemErr = memFullErr;
    return nullptr;
  }
  auto* rec = new (std::nothrow) MasterRecord{AllocBlock(size, clear), size, 0};
  if (!rec || !rec->block) {
    // Either the record or its block may be the part that failed, and a record without a block
    // must not leak.
    if (rec) delete rec;
    gMemErr = memFullErr;
    return nullptr;
  }
  gByBlock[rec->block] = rec;
  gMemErr = noErr;
  return reinterpret_cast<Handle>(&rec->block);
}

}  // namespace

extern "C" {

Ptr NewPtr(Size size) {
  if (size < 0) {
    gMemErr = paramErr;
    return nullptr;
  }
  std::lock_guard<std::mutex> g(gLock);
  if (ShouldFail()) {
    gMemErr = memFullErr;
    return nullptr;
  }
  char* p = AllocBlock(size, false);
  if (!p) {
    gMemErr = memFullErr;
    return nullptr;
  }
  gPtrSizes[p] = size;
  gMemErr = noErr;
  return p;
}

Ptr NewPtrClear(Size size) {
  Ptr p = NewPtr(size);
  // NewPtr has already refused a negative size, so the cast cannot wrap.
  if (p) std::memset(p, 0, size_t(size));
  return p;
}

void DisposePtr(Ptr p) {
  if (!p) return;
  std::lock_guard<std::mutex> g(gLock);
  gPtrSizes.erase(p);
  std::free(p);
}

Size GetPtrSize(Ptr p) {
  std::lock_guard<std::mutex> g(gLock);
  auto it = gPtrSizes.find(p);
  return it == gPtrSizes.end() ? 0 : it->second;
}

void SetPtrSize(Ptr p, Size size) {
  // A non-relocatable block cannot move: only shrinking is possible in place.
  std::lock_guard<std::mutex> g(gLock);
  auto it = gPtrSizes.find(p);
  if (it == gPtrSizes.end() || size > it->second) {
    gMemErr = memFullErr;
    return;
  }
  it->second = size;
  gMemErr = noErr;
}

// The refusal switch is tested here and not in MakeHandle, so temporary handles can still be made
// while ordinary ones are refused.
Handle NewHandle(Size size) { return gRefuseHandles ? RefuseHandle() : MakeHandle(size, false); }
Handle NewHandleClear(Size size) { return gRefuseHandles ? RefuseHandle() : MakeHandle(size, true); }

// Temporary memory is a second pool of the same heap, bounded by what the test hook says is free.
Handle TempNewHandle(Size size, OSErr* err) {
  // The limit is compared with each request alone; allocations do not lower it.
  Handle h = size > gTempFree ? RefuseHandle() : MakeHandle(size, false);
  if (err) *err = h ? noErr : memFullErr;
  return h;
}

void TempHLock(Handle h, OSErr* err) {
  HLock(h);
  if (err) *err = h ? noErr : nilHandleErr;
}

void TempHUnlock(Handle h, OSErr* err) {
  HUnlock(h);
  if (err) *err = h ? noErr : nilHandleErr;
}

void TempDisposeHandle(Handle h, OSErr* err) {
  DisposeHandle(h);
  // The handle is already freed here, and only its null test decides the result: DisposeHandle
  // ignores null, so that case is reported as nilHandleErr.
  if (err) *err = h ? noErr : nilHandleErr;
}

void DisposeHandle(Handle h) {
  if (!h) return;
  std::lock_guard<std::mutex> g(gLock);
  MasterRecord* rec = Record(h);
  // The index entry goes first, while the record can still supply its key.
  gByBlock.erase(rec->block);
  std::free(rec->block);
  delete rec;
  gMemErr = noErr;
}

Size GetHandleSize(Handle h) {
  if (!h) {
    gMemErr = nilHandleErr;
    return 0;
  }
  return Record(h)->size;
}

void SetHandleSize(Handle h, Size size) {
  if (!h || size < 0) {
    gMemErr = h ? paramErr : nilHandleErr;
    return;
  }
  std::lock_guard<std::mutex> g(gLock);
  MasterRecord* rec = Record(h);
  if (size > rec->size && (rec->state & kLockedBit)) {
    gMemErr = memFullErr;  // a locked block cannot move to grow
    return;
  }
  if (ShouldFail()) {
    gMemErr = memFullErr;
    return;
  }
  // On failure realloc leaves the old block intact, so the handle keeps its contents and size.
  // Size 0 still asks for one byte, because a live handle needs a block.
  char* grown = static_cast<char*>(std::realloc(rec->block, size_t(size > 0 ? size : 1)));
  if (!grown) {
    gMemErr = memFullErr;
    return;
  }
  gByBlock.erase(rec->block);
  // Updating the record in place keeps the caller's handle valid after a move, but a block pointer
  // copied out earlier may now be stale.
  rec->block = grown;
  rec->size = size;
  gByBlock[grown] = rec;
  gMemErr = noErr;
}

void HLock(Handle h) {
  if (h) Record(h)->state |= kLockedBit;
}
void HLockHi(Handle h) { HLock(h); }
void HUnlock(Handle h) {
  if (h) Record(h)->state &= SInt8(~kLockedBit);
}
SInt8 HGetState(Handle h) { return h ? Record(h)->state : 0; }
// Replaces the whole state byte, lock bit included, so a value saved from HGetState restores the
// earlier lock exactly.
void HSetState(Handle h, SInt8 state) {
  if (h) Record(h)->state = state;
}

Handle RecoverHandle(Ptr p) {
  std::lock_guard<std::mutex> g(gLock);
  auto it = gByBlock.find(p);
  if (it == gByBlock.end()) {
    gMemErr = nilHandleErr;
    return nullptr;
  }
  gMemErr = noErr;
  return reinterpret_cast<Handle>(&it->second->block);
}

// dst is written only on success. A negative size also returns memFullErr here, although MemError
// then gives paramErr, unless handles are being refused.
OSErr PtrToHand(const void* src, Handle* dst, Size size) {
  Handle h = NewHandle(size);
  if (!h) return memFullErr;
  if (size > 0) std::memcpy(*h, src, size_t(size));
  *dst = h;
  return noErr;
}

// On success the caller's variable is switched to the copy. The original is not disposed, so its
// owner needs another reference to it. The copy starts unlocked, since only the bytes are
// duplicated.
OSErr HandToHand(Handle* h) {
  if (!h || !*h) return nilHandleErr;
  Handle copy = nullptr;
  OSErr err = PtrToHand(**h, &copy, GetHandleSize(*h));
  if (err == noErr) *h = copy;
  return err;
}

OSErr MemError(void) { return gMemErr; }
Size TempFreeMem(void) { return gTempFree; }
Size FreeMem(void) { return gTempFree; }

void BlockMove(const void* src, void* dst, Size size) {
  // memmove allows the two ranges to overlap; zero or negative sizes do nothing.
  if (size > 0) std::memmove(dst, src, size_t(size));
}
void BlockMoveData(const void* src, void* dst, Size size) { BlockMove(src, dst, size); }
void BlockZero(void* dst, Size size) {
  if (size > 0) std::memset(dst, 0, size_t(size));
}

void KoraMemSetFailAfter(long allocations) {
  std::lock_guard<std::mutex> g(gLock);
  gFailAfter = allocations;
}
// Blocks from NewPtr are not counted.
long KoraMemLiveHandles(void) {
  std::lock_guard<std::mutex> g(gLock);
  return long(gByBlock.size());
}
void KoraMemSetTempFree(Size bytes) { gTempFree = bytes; }
void KoraMemRefuseHandles(Boolean refuse) { gRefuseHandles = refuse != 0; }

}  // extern "C"
