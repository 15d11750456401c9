// The range of 8-bit levels that the text and version 1.0 photo analyses clip a heap to.
//
//   STADWidenRange   a range of fewer than three levels made three, inside 0..255
//   STADLimitCut     no more than a number of levels cut from both ends together
//
// A range that would cut more than the limit is widened on the side that cut more, so the two
// cut ends then cover exactly the limit.
#pragma once
#include <cstdint>

inline void STADWidenRange(int32_t& low, int32_t& high) {
  if (low + 1 >= high) {
    high += 1;
    low -= 1;
  }
  if (high > 255) {
    high = 255;
    low = 253;
  }
  if (low < 0) {
    low = 0;
    high = 2;
  }
}

// True when an end was moved.
inline bool STADLimitCut(int32_t& low, int32_t& high, int32_t limit) {
  const int32_t cutHigh = 255 - high, cutLow = low;
  if (cutHigh + cutLow <= limit) return false;
  if (cutHigh > cutLow)
    high = 255 - (limit - cutLow);
  else
    low = limit - cutHigh;
  return true;
}
