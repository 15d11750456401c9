/*
 * Feeds scan lines to the kImg_Filter calls through one FilterInfo and hands finished lines back
 * in the same buffer. Initialize must open that state before DoExecuteFilter runs, and the
 * destructor closes it. Errors are folded to memFullErr or -20005.
 */
#include "CFilter.h"

#include "MacTypes.h"

namespace {

constexpr long kErrFilter = -20005;

long ModuleError(long code) {
  return (code == kFilterErrMemory || code == memFullErr) ? long(memFullErr) : kErrFilter;
}

// 3 x 3 with a centre of 6 (divisor 14), and 3 wide by 5 high with a centre of 3 (divisor 17).
constexpr FilterParam kSmooth3x3 = {3, 3, {{1, 1, 1}, {1, 6, 1}, {1, 1, 1}}};
constexpr FilterParam kSmooth3x5 = {3, 5, {{1, 1, 1}, {1, 1, 1}, {1, 3, 1}, {1, 1, 1}, {1, 1, 1}}};

}  // namespace

// The 2400 x 4800 rows take the taller kernel because lines there lie twice as close together as
// pixels.
const SFilterParamEntry sFilterParam[kFilterParamEntries] = {
    {0, 1, 2400, 2400, kSmooth3x3}, {0, 2, 2400, 2400, kSmooth3x3}, {0, 3, 2400, 2400, kSmooth3x3},
    {0, 1, 2400, 4800, kSmooth3x5}, {0, 2, 2400, 4800, kSmooth3x5}, {0, 3, 2400, 4800, kSmooth3x5},
};

CFilter::CFilter() = default;

CFilter::~CFilter() { kImg_FilterClose(&mInfo); }

long CFilter::Initialize(SFilterImageInfo const& info) {
  mLinesReady = 0;
  const long err = kImg_FilterOpen(&mInfo, long(info.rowBytes), long(info.width),
                                   long(info.height), long(info.bytesPerPixel), info.kernel);
  if (err == 0) return 0;
  return err == kFilterErrMemory ? long(memFullErr) : kErrFilter;
}

long CFilter::DoExecuteFilter(unsigned char* line, unsigned long* count) {
  if (!count || *count != 1) return kErrFilter;
  *count = 0;
  // A new line is sent only when none waits. If Send reports 3 and Read then leaves 2, the next
  // call skips Send and overwrites its line.
  if (mLinesReady == 0) {
    long ready = 0;
    const long err = kImg_FilterSend(&mInfo, line, &ready);
    if (err) return ModuleError(err);
    mLinesReady = uint32_t(ready);
  }
  if (mLinesReady == 0) return 0;
  long remaining = 0;
  const long err = kImg_FilterRead(&mInfo, line, &remaining);
  if (err) return ModuleError(err);
  mLinesReady = uint32_t(remaining);
  *count = 1;
  return 0;
}
