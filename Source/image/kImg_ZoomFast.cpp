#include "kImg_ZoomFast.h"

namespace {
bool sFastPath = true;
}

void kImg_ZoomUseFastPath(bool on) { sFastPath = on; }

bool kImg_ZoomFastPrepare(kZoomInfo&) { return true; }

bool kImg_ZoomFastHorizontal(const kZoomInfo&, const unsigned char*, uint32_t*) {
  return false;
}

bool kImg_ZoomFastWrite(const kZoomInfo&, const uint32_t*, const uint32_t*, uint32_t, uint32_t,
                        unsigned char*, long) {
  return false;
}
