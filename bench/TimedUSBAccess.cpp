// The USB access bundle of the scan benchmark: the simulated scanner's entry points, each taking
// its time on the bus, with the processor time spent inside them (the simulator's, not the
// driver's), the processor time of the waits on the bus (the kernel's, putting the thread to
// sleep and waking it), the transfers and the bytes they carry counted, so the benchmark can
// tell the driver's own time from the simulator's.
#include <sys/resource.h>

#include <chrono>
#include <ctime>

#include "BenchRoot.h"
#include "KoraSim.h"
#include "TimedUSBAccess.h"
#include "USBBusTime.h"

namespace {

UInt64 sNanos = 0;
UInt64 sBytes = 0;
UInt64 sWaitNanos = 0;
UInt64 sTransfers = 0;
UInt64 sSimEnd = 0;  // the thread's processor time when the simulator last answered
// When the last call ended: the process's processor time, and sNanos then.
double sLastCallProcess = 0;
UInt64 sLastCallNanos = 0;
double sLastCallWall = 0;

UInt64 ThreadNanos() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return UInt64(t.tv_sec) * 1000000000ull + UInt64(t.tv_nsec);
}

// Adds the thread's processor time over a call, and notes when it ended.
class StTimed {
 public:
  StTimed() : mStart(ThreadNanos()) {}
  ~StTimed() {
    sSimEnd = ThreadNanos();
    sNanos += sSimEnd - mStart;
    sLastCallProcess = KoraBenchProcessSeconds();
    sLastCallNanos = sNanos;
    sLastCallWall = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  }

 private:
  UInt64 mStart;
};

// Made before the transfer's wait and gone after it: the processor time of the wait.
class StWaitTimed {
 public:
  ~StWaitTimed() {
    sWaitNanos += ThreadNanos() - sSimEnd;
    ++sTransfers;
  }
};

}  // namespace

using USBBusTime::StTransfer;

extern "C" {

KORA_EXPORT SScannerContext* OpenUSBScannerDriver(SScannerUSBDesc* desc, UInt16* version) {
  StWaitTimed wait;
  StTransfer bus(USBBusTime::kControlNanos);
  StTimed t;
  return KoraSim::BusOpen(desc, version);
}

KORA_EXPORT void CloseUSBScannerDriver(SScannerContext* context) {
  StTimed t;
  KoraSim::BusClose(context);
}

KORA_EXPORT SInt32 SendCommand(SScannerContext* context, CommandBlock* block) {
  StWaitTimed wait;
  StTransfer bus(USBBusTime::kControlNanos);
  StTimed t;
  if (block) sBytes += block->wLength;
  return KoraSim::BusCommand(context, block);
}

KORA_EXPORT SInt32 SendRead(SScannerContext* context, UInt8* buffer, UInt32* length) {
  StWaitTimed wait;
  StTransfer bus(USBBusTime::BulkNanos(length ? *length : 0));
  StTimed t;
  const SInt32 result = KoraSim::BusRead(context, buffer, length);
  if (length) sBytes += *length;
  return result;
}

KORA_EXPORT SInt32 SendWrite(SScannerContext* context, UInt8* buffer, UInt32 length) {
  StWaitTimed wait;
  StTransfer bus(USBBusTime::BulkNanos(length));
  StTimed t;
  sBytes += length;
  return KoraSim::BusWrite(context, buffer, length);
}

// The benchmark's readings: processor nanoseconds inside the simulator and in the waits on the
// bus, transfers, bytes on the bus, and the process's processor time and the simulator's
// nanoseconds when the last call ended.
KORA_EXPORT void KoraBenchBusTotals(KoraBenchBus* totals) {
  totals->simNanos = sNanos;
  totals->waitNanos = sWaitNanos;
  totals->transfers = sTransfers;
  totals->bytes = sBytes;
  totals->lastCallProcess = sLastCallProcess;
  totals->lastCallSimNanos = sLastCallNanos;
  totals->lastCallWall = sLastCallWall;
}

}  // extern "C"
