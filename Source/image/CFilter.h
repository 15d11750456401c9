// The convolution line filter of a running scan, fed one line at a time.
#pragma once
#include <cstdint>

#include "kImg_Filter.h"

// The set-up of one scan.
struct SFilterImageInfo {
  uint32_t rowBytes;
  uint32_t width;          // pixels
  uint32_t height;         // lines of the whole scan
  uint32_t bytesPerPixel;  // 1 or 3 for 8-bit grey or colour, 2 or 6 for 16-bit
  FilterParam* kernel;
};

// The kernels the device scanner chooses from by kind of scan (1 reflective, 2 film, 3 film
// of type 1 or 3) and x and y resolution: the first enabled entry that matches. None is
// enabled, so no scan is filtered until one is.
struct SFilterParamEntry {
  uint8_t enabled;
  uint32_t kind;
  uint32_t xResolution;
  uint32_t yResolution;
  FilterParam kernel;
};
constexpr int kFilterParamEntries = 6;
extern const SFilterParamEntry sFilterParam[kFilterParamEntries];

class CFilter {
 public:
  CFilter();
  ~CFilter();
  CFilter(const CFilter&) = delete;
  CFilter& operator=(const CFilter&) = delete;

  // 0, -108 when the line buffers cannot be had, -20005 when the set-up is refused.
  long Initialize(SFilterImageInfo const& info);
  // Give one line in place with count 1; on return count is 1 when line holds a finished
  // line and 0 when the filter holds it back. While finished lines wait (after the last
  // line) nothing is sent and the next one is handed out. 0, -108 or -20005.
  long DoExecuteFilter(unsigned char* line, unsigned long* count);

 private:
  uint32_t mLinesReady = 0;
  FilterInfo mInfo{};
};
