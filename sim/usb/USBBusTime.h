// The time a transfer takes on a USB 2.0 high-speed bus: a control transfer at least one
// microframe, bulk data at the 40 MB/s such a bus carries in practice. With the real clock a
// transfer does not answer before its time is up, sleeping meanwhile as a bus blocks its
// caller; with the virtual clock the simulated scanner charges its own time and nothing sleeps.
#pragma once
#include <ctime>

#include "MacTypes.h"

namespace USBBusTime {

constexpr UInt64 kControlNanos = 125000;
constexpr UInt64 kBulkBytesPerSecond = 40000000;

inline UInt64 BulkNanos(UInt64 bytes) { return bytes * 1000000000ull / kBulkBytesPerSecond; }

// Held over one transfer of that many nanoseconds.
class StTransfer {
 public:
  explicit StTransfer(UInt64 nanos);
  ~StTransfer();
  StTransfer(const StTransfer&) = delete;
  StTransfer& operator=(const StTransfer&) = delete;

 private:
  timespec mStart{};
  UInt64 mNanos;
  bool mReal;
};

}  // namespace USBBusTime
