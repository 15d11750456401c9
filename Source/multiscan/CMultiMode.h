// The multiple-document scan object of an enabled session. The multiple-scan mode comes with
// its own subsystem; until then the object takes part in nothing: it attaches nothing to the
// controller or the scan thread and its command switch does nothing.
#pragma once
#include "EColorMode.h"
#include "MacTypes.h"

class CMultiMode {
 public:
  CMultiMode() = default;
  virtual ~CMultiMode();
  CMultiMode(const CMultiMode&) = delete;
  CMultiMode& operator=(const CMultiMode&) = delete;

  // 0 or a 16-bit error.
  virtual short Initialize();
  void DoMultipleMode(long command, void* data);
  // 1 when every channel's mean over the test strip is below the threshold, else 0.
  static unsigned char CardPhotoDistinction(EColorMode mode, unsigned long xResolution, unsigned long yResolution,
                                            unsigned long width, unsigned long height, unsigned char* pixels,
                                            unsigned char threshold, const Rect* bounds);
};
