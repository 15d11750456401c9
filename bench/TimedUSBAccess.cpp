// The USB access bundle of the scan benchmark: the simulated scanner's entry points, with the
// processor time spent inside them (the simulator's, not the driver's) and the bytes they
// carry counted, so the benchmark can tell the driver's own time from the simulator's.
#include <sys/resource.h>

#include <ctime>

#include "KoraSim.h"

namespace {

UInt64 sNanos = 0;
UInt64 sBytes = 0;
// When the last call ended: the process's processor time, sNanos then, and the wall clock.
double sLastCallProcess = 0;
UInt64 sLastCallNanos = 0;
double sLastCallWall = 0;

double ProcessSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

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
    sNanos += ThreadNanos() - mStart;
    sLastCallProcess = ProcessSeconds();
    sLastCallNanos = sNanos;
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    sLastCallWall = double(t.tv_sec) + t.tv_nsec / 1e9;
  }

 private:
  UInt64 mStart;
};

}  // namespace

extern "C" {

KORA_EXPORT SScannerContext* OpenUSBScannerDriver(SScannerUSBDesc* desc, UInt16* version) {
  StTimed t;
  return KoraSim::BusOpen(desc, version);
}

KORA_EXPORT void CloseUSBScannerDriver(SScannerContext* context) {
  StTimed t;
  KoraSim::BusClose(context);
}

KORA_EXPORT SInt32 SendCommand(SScannerContext* context, CommandBlock* block) {
  StTimed t;
  if (block) sBytes += block->wLength;
  return KoraSim::BusCommand(context, block);
}

KORA_EXPORT SInt32 SendRead(SScannerContext* context, UInt8* buffer, UInt32* length) {
  StTimed t;
  const SInt32 result = KoraSim::BusRead(context, buffer, length);
  if (length) sBytes += *length;
  return result;
}

KORA_EXPORT SInt32 SendWrite(SScannerContext* context, UInt8* buffer, UInt32 length) {
  StTimed t;
  sBytes += length;
  return KoraSim::BusWrite(context, buffer, length);
}

// The benchmark's readings: processor nanoseconds inside the simulator, bytes on the bus, and
// the process's processor time, the simulator's nanoseconds and the monotonic clock (seconds)
// when the last call ended.
KORA_EXPORT void KoraBenchBusTotals(UInt64* nanos, UInt64* bytes, double* lastCallProcess, UInt64* lastCallNanos,
                                    double* lastCallWall) {
  *nanos = sNanos;
  *bytes = sBytes;
  *lastCallProcess = sLastCallProcess;
  *lastCallNanos = sLastCallNanos;
  *lastCallWall = sLastCallWall;
}

}  // extern "C"
