// The one simulated scanner of the process: its parameters, the contexts opened on it, the
// fault knobs that act on the bus before the controller sees a transfer, the simulated time
// each transfer takes, and the log.
#pragma once
#include <memory>
#include <mutex>
#include <vector>

#include "CSimController.h"
#include "KoraClock.h"

class CSimDevice {
 public:
  static CSimDevice& Instance();
  std::recursive_mutex& Lock() { return mLock; }

  void Reset(const KoraSim::Params& params);
  void PowerCycle() {
    mController.Tick(KoraClockMicros());
    mController.PowerOn();
  }
  const KoraSim::Params& Params() const { return mParams; }
  void SetControllerVersion(UInt16 v) { mParams.controllerVersion = v; }
  void SetConnection(UInt8 c);
  UInt32 OpenContexts() const { return UInt32(mContexts.size()); }

  SScannerContext* Open(const SScannerUSBDesc* desc, UInt16* version);
  void Close(SScannerContext* context);
  SInt32 Command(SScannerContext* context, CommandBlock* block);
  SInt32 Read(SScannerContext* context, UInt8* buffer, UInt32* length);
  SInt32 Write(SScannerContext* context, const UInt8* buffer, UInt32 length);

  CSimFaults& Faults() { return mFaults; }
  CSimLog& Log() { return mLog; }
  CSimController& Controller() { return mController; }

 private:
  CSimDevice();
  bool Known(SScannerContext* context) const;
  bool Reachable(SScannerContext* context, KoraSim::Transaction& t);
  void Spend(UInt64 micros) const;
  UInt64 BulkMicros(UInt32 bytes) const;

  std::recursive_mutex mLock;
  KoraSim::Params mParams;
  CSimFaults mFaults;
  CSimLog mLog;
  CSimController mController;
  std::vector<std::unique_ptr<SScannerContext>> mContexts;
  UInt32 mNextContext = 1;
};
