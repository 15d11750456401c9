// The one simulated scanner of the process: its parameters, the contexts opened on it, the
// fault knobs that act on the bus before the controller sees a transfer, the simulated time
// each transfer takes, and the log.
//
// The device runs on its own time, which moves on only by the time each transfer takes: the
// motor, the home sensor and the image FIFO are where the transfers so far have brought them,
// however long the host took between two of them (a busy machine only delays the driver's
// next poll, as a real bus would not). When the tick clock is virtual the device's time is that
// clock, which each transfer advances by the same amount.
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
    mController.Tick(Now());
    mController.PowerOn();
  }
  // The device's time in microseconds.
  UInt64 Now();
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
  void Spend(UInt64 micros);
  UInt64 BulkMicros(UInt32 bytes) const;

  std::recursive_mutex mLock;
  KoraSim::Params mParams;
  CSimFaults mFaults;
  CSimLog mLog;
  CSimController mController;
  std::vector<std::unique_ptr<SScannerContext>> mContexts;
  UInt32 mNextContext = 1;
  UInt64 mDeviceMicros = 0;
};
