#include "CMultiCropThread.h"

short CMultiCropThread::DoSearchOnImage(const SMCImageInfo&, EGetCropMode, TArray<SPoly>*, unsigned long* found) {
  if (found) *found = 0;
  return kErrNothingFound;
}

short CMultiCropThread::DoAdjustImage(SPoly&, const SMCImageInfo&, SMCImageInfo& result, uint8_t) {
  result.pixels = nullptr;
  return kErrEmptyAdjustedImage;
}
