/*
 * Plays one movie file per resume on a cooperative thread, with StPlay undoing the play's movie
 * set-up when it ends. PlayOnce lets the other threads run on each pass, and mStopRequest, set by
 * SetPlayInfo, ends its loop. A new play is therefore SetPlayInfo, then Resume.
 */
#include "CSoundThread.h"

#include "CocoaBridge.h"
#include "Events.h"
#include "Movies.h"
#include "StCurResAndSetLFResFile.h"

CRefCount CSoundThread::sReference;

namespace {

// One play's hold on the movie system and its movie, given back however the play ends. Holds
// nothing of the thread object, which may be gone when a disposed thread unwinds.
class StPlay {
 public:
  ~StPlay() {
    // The movie goes first, since ExitMovies ends the movie system it belongs to.
    if (mMovie) DisposeMovie(mMovie);
    if (mHeld && CSoundThread::sReference.Release() <= 0) {
      CSoundThread::sReference.Clear();
      ExitMovies();
    }
  }
  bool Enter() {
    if (CSoundThread::sReference.Get() == 0 && EnterMovies() != noErr) return false;
    CSoundThread::sReference.AddRef();
    mHeld = true;
    return true;
  }
  Movie mMovie = nullptr;

 private:
  bool mHeld = false;
};

}  // namespace

CSoundThread::CSoundThread() : CThread(kThreadOptions, 0), mFile() {}

CSoundThread::CSoundThread(const FSSpec& file, long maxTicks)
    : CThread(kThreadOptions, 0), mFile(file), mMaxTicks(SInt32(maxTicks)) {}

void* CSoundThread::Run() {
  for (;;) {
    {
      StAutoreleasePool pool;
      StCurResAndSetLFResFile resources;
      PlayOnce();
    }
    Suspend();
  }
}

void CSoundThread::PlayOnce() {
  // The signed difference in the loop test stays right when the tick count wraps: with deadline 5
  // and now 0xFFFFFFF0 it is -21, so the play goes on.
  UInt32 deadline = TickCount() + UInt32(mMaxTicks);
  StPlay play;
  if (!play.Enter()) return;
  SInt16 ref = 0;
  if (OpenMovieFile(&mFile, &ref, fsRdPerm) != noErr) return;
  OSErr err = NewMovieFromFile(&play.mMovie, ref, nullptr, nullptr, newMovieActive, nullptr);
  CloseMovieFile(ref);
  if (err != noErr || !play.mMovie) return;
  StartMovie(play.mMovie);
  bool done;
  do {
    Yield(nullptr);
    done = IsMovieDone(play.mMovie);
    if (!done) MoviesTask(play.mMovie, 0);
  } while (!mStopRequest && !done && SInt32(TickCount() - deadline) < 0);
}

void CSoundThread::SetPlayInfo(const FSSpec& file, long maxTicks) {
  // Call this from another thread: a worker waiting here for itself to stop would never leave the
  // loop. The flag falls only once the worker has stopped, or the old play could miss it.
  mStopRequest = 1;
  while (GetState() != kStoppedThreadState) Yield(nullptr);
  mStopRequest = 0;
  mFile = file;
  mMaxTicks = SInt32(maxTicks);
}
