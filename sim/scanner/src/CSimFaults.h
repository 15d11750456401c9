// The fault knobs of the simulator and their countdowns.
#pragma once
#include "KoraSim.h"

// Fires on the nth event counted from Arm, and on the count - 1 events after it.
class CSimCountdown {
 public:
  void Arm(UInt32 nth, UInt32 count);
  void Off() { mLeft = 0; }
  // Counts one event; true when this one is to fail.
  bool Next();

 private:
  UInt32 mSkip = 0;
  UInt32 mLeft = 0;
};

struct CSimFaults {
  CSimCountdown failCommand;
  CSimCountdown failRead;
  CSimCountdown failWrite;
  CSimCountdown shortRead;
  UInt32 shortReadBytes = 0;
  UInt32 nakWrites = 0;
  UInt32 dmaBusyPolls = 0;
  bool lostController = false;
  bool unplugged = false;
  bool motorStuck = false;
  bool neverHome = false;
  bool scanNeverStarts = false;
  bool fifoStalled = false;

  void Clear() { *this = CSimFaults(); }
  // Takes one from a counter that may be kForever.
  static bool Take(UInt32& counter);
};
