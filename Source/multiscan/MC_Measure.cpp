// Measures of the photo search.
//
//   CalcLength, CalcAngle (CalcLuminance, calcLuminance and calcSaturation inline in the header)
//
// Luminance weighs the channels 3 : 6 : 1 in integers, so it is the same on every platform.
// Squared lengths and dot products are taken in 64 bits: work images are at most 65535 pixels
// on a side, where 32 bits would overflow. The angle's cosine is clamped to [-1, 1] before the
// arc cosine, so rounding never turns collinear sides into not-a-number.
#include "MC_Measure.h"

#include <algorithm>
#include <cmath>

double CalcLength(int x1, int y1, int x2, int y2) {
  const int64_t dx = int64_t(x1) - x2, dy = int64_t(y1) - y2;
  return std::sqrt(double(dx * dx + dy * dy));
}

double CalcAngle(int ax, int ay, int bx, int by) {
  const int64_t aa = int64_t(ax) * ax + int64_t(ay) * ay, bb = int64_t(bx) * bx + int64_t(by) * by;
  if (aa == 0 || bb == 0) return 2 * M_PI;
  const double dot = double(int64_t(ax) * bx + int64_t(ay) * by);
  const double c = dot / (std::sqrt(double(bb)) * std::sqrt(double(aa)));
  return std::acos(std::clamp(c, -1.0, 1.0));
}
