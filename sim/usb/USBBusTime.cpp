#include "USBBusTime.h"

#include <cerrno>

#include "KoraClock.h"

namespace USBBusTime {

StTransfer::StTransfer(UInt64 nanos) : mNanos(nanos), mReal(!KoraClockIsVirtual()) {
  if (mReal) clock_gettime(CLOCK_MONOTONIC, &mStart);
}

// The device's own work ran inside the transfer's time, as it would on a bus.
StTransfer::~StTransfer() {
  if (!mReal || mNanos == 0) return;
  UInt64 end = UInt64(mStart.tv_nsec) + mNanos;
  timespec until{mStart.tv_sec + time_t(end / 1000000000ull), long(end % 1000000000ull)};
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
  }
}

}  // namespace USBBusTime
