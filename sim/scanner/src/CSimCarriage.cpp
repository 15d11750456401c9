/*
 * Works out the carriage's position on demand: Start records origin, direction and time, and
 * Update derives the position from the time elapsed since. Start and Stop call Update first, so a
 * running move is settled at the current time before it is replaced or ended.
 */
#include "CSimCarriage.h"

#include "KoraSim.h"

void CSimCarriage::Reset() {
  mPosition = KoraSim::kHomeStop;
  mMoving = false;
  mFinished = false;
  stuck = false;
}

// The 256 slow steps take 128,000 microseconds, so 128,620 gives 256 + 620 / 62 = 266 steps.
SInt64 CSimCarriage::Travelled(UInt64 micros) {
  UInt64 slow = UInt64(kSlowSteps) * kSlowMicrosPerStep;
  if (micros <= slow) return SInt64(micros / kSlowMicrosPerStep);
  return kSlowSteps + SInt64((micros - slow) / kFastMicrosPerStep);
}

void CSimCarriage::Update(UInt64 now) {
  if (!mMoving || stuck) return;
  SInt64 done = Travelled(now > mStart ? now - mStart : 0);
  bool complete = done >= mSteps;
  if (complete) done = mSteps;
  SInt64 at = mFrom + mDirection * done;
  if (mDirection < 0 && at <= KoraSim::kHomeStop) {
    mPosition = KoraSim::kHomeStop;
    mMoving = false;
    mFinished = complete;
    return;
  }
  if (mDirection > 0 && at >= KoraSim::kTravel) {
    mPosition = KoraSim::kTravel;
    mMoving = false;
    mFinished = complete;
    return;
  }
  mPosition = SInt32(at);
  if (complete) {
    mMoving = false;
    mFinished = true;
  }
}

void CSimCarriage::Start(SInt32 direction, SInt32 steps, UInt64 now) {
  Update(now);
  mDirection = direction < 0 ? -1 : 1;
  mSteps = steps > 0 ? steps : 0;
  mFrom = mPosition;
  mStart = now;
  // A move of no steps counts as finished at once.
  mFinished = mSteps == 0;
  mMoving = mSteps > 0;
}

void CSimCarriage::Stop(UInt64 now) {
  Update(now);
  mMoving = false;
}

void CSimCarriage::Shift(SInt32 steps) {
  SInt64 at = SInt64(mPosition) + steps;
  if (at > KoraSim::kTravel) at = KoraSim::kTravel;
  if (at < KoraSim::kHomeStop) at = KoraSim::kHomeStop;
  mPosition = SInt32(at);
}
