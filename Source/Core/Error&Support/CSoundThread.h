// The worker that plays a sound file: each time it is resumed it plays its file through the
// movie calls, for at most its longest play time or until asked to stop, then suspends itself.
#pragma once
#include "CRefCount.h"
#include "CThread.h"
#include "Files.h"

class CSoundThread : public CThread {
 public:
  CSoundThread();
  CSoundThread(const FSSpec& file, long maxTicks);

  void* Run() override;
  // Stops the current play, waits until the thread has stopped, then sets the next play.
  void SetPlayInfo(const FSSpec& file, long maxTicks);

  // The plays that hold the movie system open.
  static CRefCount sReference;

 private:
  void PlayOnce();

  FSSpec mFile;
  UInt8 mStopRequest = 0;
  SInt32 mMaxTicks = 0;
};
