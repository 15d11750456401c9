/*
 * Starts a new announcement, discarding whatever was left of the last one.
 */
#include "CSimBulk.h"

void CSimBulk::Arm(bool write, UInt8 port, UInt32 count, bool imageData) {
  mWrite = write;
  mPort = port;
  mImage = imageData;
  mRemaining = count;
  mDone = 0;
}
