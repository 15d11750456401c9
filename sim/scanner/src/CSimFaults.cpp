/*
 * Counts events down to the ones that fail: Arm(3, 2) lets two pass, then fails the third and
 * fourth.
 */
#include "CSimFaults.h"

void CSimCountdown::Arm(UInt32 nth, UInt32 count) {
  mSkip = nth ? nth - 1 : 0;
  mLeft = nth ? count : 0;
}

bool CSimCountdown::Next() {
  if (mLeft == 0) return false;
  if (mSkip > 0) {
    --mSkip;
    return false;
  }
  if (mLeft != KoraSim::kForever) --mLeft;
  return true;
}

bool CSimFaults::Take(UInt32& counter) {
  if (counter == 0) return false;
  if (counter != KoraSim::kForever) --counter;
  return true;
}
