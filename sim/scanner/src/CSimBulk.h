// The bulk transfer the driver announced with vendor request 82h: its direction, the data
// port selected when it was announced, and how many of the announced bytes are still to come.
#pragma once
#include "MacTypes.h"

class CSimBulk {
 public:
  void Arm(bool write, UInt8 port, UInt32 count, bool imageData);
  void Cancel() { mRemaining = 0; }
  void Advance(UInt32 n) {
    mRemaining -= n;
    mDone += n;
  }

  bool Armed() const { return mRemaining > 0; }
  bool Writing() const { return mWrite; }
  UInt8 Port() const { return mPort; }
  bool ImageData() const { return mImage; }
  UInt32 Remaining() const { return mRemaining; }
  UInt32 Done() const { return mDone; }

 private:
  bool mWrite = false;
  bool mImage = false;
  UInt8 mPort = 0;
  UInt32 mRemaining = 0;
  UInt32 mDone = 0;
};
