/*
 * Keeps whole image lines in one relocatable memory block and hands them out in the order they
 * came. Append copies behind the held lines, while Read and Seek take from the start and slide the
 * rest down through DropFront. Each copy locks the block for its duration, since an unlocked
 * handle's block may move.
 */
#include "CImageBuffer.h"

#include <cstring>

#include "MacMemory.h"
#include "UException.h"

namespace {

// Holds the block in place for one copy, keeping a lock the caller already holds.
class StLockBlock {
 public:
  // The state is read before locking and put back afterwards, so an Append between LockImage and
  // UnlockImage does not release the outer lock.
  explicit StLockBlock(Handle h) : mHandle(h), mState(HGetState(h)) { HLock(h); }
  ~StLockBlock() { HSetState(mHandle, mState); }
  StLockBlock(const StLockBlock&) = delete;
  StLockBlock& operator=(const StLockBlock&) = delete;

 private:
  Handle mHandle;
  SInt8 mState;
};

}  // namespace

CImageBuffer::CImageBuffer(long bytesPerLine, long lines) {
  if (bytesPerLine < 0 || lines < 0) Throw_(paramErr);
  // Multiplied in 64 bits, so an oversized request is refused instead of wrapping to a small
  // block.
  const unsigned long long size = (unsigned long long)bytesPerLine * (unsigned long long)lines;
  if (size > 0x7FFFFFFFull) Throw_(memFullErr);
  OSErr err = noErr;
  mBlock = TempNewHandle(Size(size), &err);
  if (!mBlock) mBlock = NewHandle(Size(size));
  if (!mBlock) {
    err = MemError();
    Throw_(err != noErr ? err : memFullErr);
  }
  mBytesPerLine = (unsigned long)bytesPerLine;
  mCapacity = (unsigned long)lines;
}

CImageBuffer::~CImageBuffer() {
  if (mBlock) DisposeHandle(mBlock);
}

bool CImageBuffer::Append(unsigned char* line) {
  unsigned long one = 1;
  return Append(line, &one);
}

// With capacity 100 and 95 held, a count of 10 stores 5 lines and becomes 5; the next call returns
// false.
bool CImageBuffer::Append(unsigned char* lines, unsigned long* count) {
  if (!mBlock || mHeld >= mCapacity) return false;
  const unsigned long room = mCapacity - mHeld;
  const unsigned long n = *count < room ? *count : room;
  if (n) {
    StLockBlock lock(mBlock);
    std::memcpy(*mBlock + mHeld * mBytesPerLine, lines, n * mBytesPerLine);
  }
  mHeld += n;
  *count = n;
  return true;
}

// On an empty queue count becomes 0 and dst is not touched.
void CImageBuffer::Read(unsigned char* dst, unsigned long& count) {
  const unsigned long n = count < mHeld ? count : mHeld;
  count = n;
  if (!n) return;
  StLockBlock lock(mBlock);
  std::memcpy(dst, *mBlock, n * mBytesPerLine);
  DropFront(n);
}

void CImageBuffer::Seek(unsigned long lines) {
  const unsigned long n = lines < mHeld ? lines : mHeld;
  if (!n) return;
  StLockBlock lock(mBlock);
  DropFront(n);
}

// The lines left behind move to the front in one overlapping move.
void CImageBuffer::DropFront(unsigned long lines) {
  // Source and target can overlap, hence memmove. The caller must hold the lock and pass no more
  // than mHeld.
  std::memmove(*mBlock, *mBlock + lines * mBytesPerLine, (mHeld - lines) * mBytesPerLine);
  mHeld -= lines;
}

void CImageBuffer::LockImage() {
  if (mBlock) HLock(mBlock);
}

void CImageBuffer::UnlockImage() {
  if (mBlock) HUnlock(mBlock);
}

// The address holds only while the block is locked.
unsigned char* CImageBuffer::GetImagePtr() const { return mBlock ? reinterpret_cast<unsigned char*>(*mBlock) : nullptr; }
