/*
 * Carries the host's transfers to the controller. A well-formed transfer is logged, charged its
 * time, checked against the open contexts and the faults, and only then handed to a controller
 * brought up to the present time. The controller fills in the same log entry, whose ok flag
 * becomes the 0 or 1 returned. Opening and closing only keep the list of contexts and do not touch
 * the controller. Nothing here takes mLock, so serialising calls is left to the caller.
 */
#include "CSimDevice.h"

#include "KoraClock.h"

struct SScannerContext {
  UInt32 id;
};

CSimDevice& CSimDevice::Instance() {
  static auto* device = new CSimDevice();  // lives as long as the process
  return *device;
}

CSimDevice::CSimDevice() : mController(mLog, mFaults) { mController.SetConnection(mParams.connection); }

// Open contexts, their numbering and the device time carry over a reset, so a handle obtained
// before it still works.
void CSimDevice::Reset(const KoraSim::Params& params) {
  mParams = params;
  mFaults.Clear();
  mLog.Clear();
  mController.Tick(Now());
  mController.Reset();
  mController.Sensor().Seed(params.seed);
  mController.SetConnection(params.connection);
  mController.SetBGRRows(params.bgrRows);
}

void CSimDevice::SetConnection(UInt8 c) {
  mParams.connection = c;
  mController.SetConnection(c);
}

bool CSimDevice::Known(SScannerContext* context) const {
  // Compares addresses only, so a handle that was already closed can be checked without reading
  // its memory.
  for (const auto& c : mContexts)
    if (c.get() == context) return true;
  return false;
}

UInt64 CSimDevice::Now() {
  // Keeping the virtual reading lets device time go on from there if the clock stops being
  // virtual.
  if (KoraClockIsVirtual()) mDeviceMicros = KoraClockMicros();
  return mDeviceMicros;
}

void CSimDevice::Spend(UInt64 micros) {
  if (KoraClockIsVirtual()) KoraClockAdvanceMicros(micros);
  else mDeviceMicros += micros;
}

UInt64 CSimDevice::BulkMicros(UInt32 bytes) const {
  // With controlMicros 800 and bulkMicrosPerKiB 50, 4096 bytes take 100 + 200 = 300 microseconds.
  return mParams.controlMicros / 8 + UInt64(bytes) * mParams.bulkMicrosPerKiB / 1024;
}

SScannerContext* CSimDevice::Open(const SScannerUSBDesc* desc, UInt16* version) {
  KoraSim::Transaction& t = mLog.Begin(KoraSim::Kind::Open, KoraClockMicros());
  Spend(mParams.controlMicros);
  if (!desc || mFaults.unplugged) return nullptr;
  CSimLog::Keep(t, desc, sizeof *desc);
  bool ours = desc->reserved[0] == 0xFF && desc->reserved[1] == 0xFF && desc->reserved[2] == 0xFF &&
              desc->zero == 0 && UInt16(desc->vendorID[0] | desc->vendorID[1] << 8) == mParams.vendorID &&
              UInt16(desc->productID[0] | desc->productID[1] << 8) == mParams.productID;
  if (!ours) return nullptr;
  if (version) *version = mParams.controllerVersion;
  // The list holds pointers, so the address handed out stays valid when the list grows or other
  // contexts are erased.
  mContexts.push_back(std::make_unique<SScannerContext>(SScannerContext{mNextContext++}));
  t.ok = true;
  return mContexts.back().get();
}

void CSimDevice::Close(SScannerContext* context) {
  KoraSim::Transaction& t = mLog.Begin(KoraSim::Kind::Close, KoraClockMicros());
  for (size_t i = 0; i < mContexts.size(); ++i) {
    if (mContexts[i].get() != context) continue;
    mContexts.erase(mContexts.begin() + long(i));
    t.ok = true;
    return;
  }
  mLog.ProtocolError("close of a context that is not open");
}

bool CSimDevice::Reachable(SScannerContext* context, KoraSim::Transaction& t) {
  // Taken before the controller acts, so the log shows the register selected when the transfer
  // arrived, not one it selects itself.
  t.selected = mController.Selected();
  if (!Known(context)) {
    mLog.ProtocolError("transfer on a context that is not open");
    return false;
  }
  return !mFaults.unplugged;
}

SInt32 CSimDevice::Command(SScannerContext* context, CommandBlock* block) {
  KoraSim::Transaction& t = mLog.Begin(KoraSim::Kind::Command, KoraClockMicros());
  Spend(mParams.controlMicros);
  if (!block) {
    mLog.ProtocolError("command without a command block");
    return 1;
  }
  t.requestType = block->bmRequestType;
  t.request = block->bRequest;
  t.value = block->wValue;
  t.index = block->wIndex;
  t.length = block->wLength;
  // The order matters: a transfer that cannot reach the device does not use up a step of the
  // failure countdown.
  if (!Reachable(context, t) || mFaults.failCommand.Next()) return 1;
  mController.Tick(Now());
  t.ok = mController.Command(*block, t);
  return t.ok ? 0 : 1;
}

SInt32 CSimDevice::Read(SScannerContext* context, UInt8* buffer, UInt32* length) {
  KoraSim::Transaction& t = mLog.Begin(KoraSim::Kind::Read, KoraClockMicros());
  if (!length) {
    mLog.ProtocolError("bulk read without a length");
    return 1;
  }
  // Time is charged for the length asked, even if the read then fails or comes up short.
  Spend(BulkMicros(*length));
  t.asked = *length;
  if (!Reachable(context, t) || mFaults.failRead.Next()) {
    *length = 0;
    return 1;
  }
  UInt32 limit = mFaults.shortRead.Next() ? mFaults.shortReadBytes : KoraSim::kForever;
  // Ticking after Spend lets the motor and FIFO progress made during this transfer count towards
  // it.
  mController.Tick(Now());
  t.ok = mController.BulkRead(buffer, length, limit, t);
  return t.ok ? 0 : 1;
}

SInt32 CSimDevice::Write(SScannerContext* context, const UInt8* buffer, UInt32 length) {
  KoraSim::Transaction& t = mLog.Begin(KoraSim::Kind::Write, KoraClockMicros());
  Spend(BulkMicros(length));
  t.asked = length;
  if (!Reachable(context, t) || mFaults.failWrite.Next()) return 1;
  mController.Tick(Now());
  t.ok = mController.BulkWrite(buffer, length, t);
  return t.ok ? 0 : 1;
}
