// The line FIFO: the bounded queue of finished output lines between the scan thread, which
// appends the rows of each processed band, and the transfer on the host's main thread, which
// takes them out. The held lines always occupy the front of the block, oldest first, so a
// rotated transfer can read them in place. Threads change only at explicit yields and none
// happens in here, so the queue needs no lock.
#pragma once
#include "MacTypes.h"

class CImageBuffer {
 public:
  // A block of bytesPerLine x lines bytes, from temporary memory or else the heap; throws
  // the memory manager's error (-108 when it has none) when neither can supply it.
  CImageBuffer(long bytesPerLine, long lines);
  ~CImageBuffer();
  CImageBuffer(const CImageBuffer&) = delete;
  CImageBuffer& operator=(const CImageBuffer&) = delete;

  // False on a full queue.
  bool Append(unsigned char* line);
  // Appends min(room, *count) lines and stores that number; false (count untouched) when full.
  bool Append(unsigned char* lines, unsigned long* count);
  // Moves min(count, held) lines out, oldest first; count becomes the number moved.
  void Read(unsigned char* dst, unsigned long& count);
  // Drops min(lines, held) lines from the front.
  void Seek(unsigned long lines);

  void LockImage();
  void UnlockImage();
  unsigned char* GetImagePtr() const;
  unsigned long GetCurrentPos() const { return mHeld; }
  unsigned long GetCapacity() const { return mCapacity; }
  unsigned long GetBytesPerLine() const { return mBytesPerLine; }

 private:
  void DropFront(unsigned long lines);

  Handle mBlock = nullptr;
  unsigned long mBytesPerLine = 0;
  unsigned long mCapacity = 0;
  unsigned long mHeld = 0;
};
