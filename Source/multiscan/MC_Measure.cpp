// Measures of the photo search.
//
//   CalcLuminance, calcSaturation, CalcLength, CalcAngle
//
// Luminance weighs the channels 3 : 6 : 1 in integers, so it is the same on every platform.
// Squared lengths and dot products are taken in 64 bits: work images are at most 65535 pixels
// on a side, where 32 bits would overflow. The angle's cosine is clamped to [-1, 1] before the
// arc cosine, so rounding never turns collinear sides into not-a-number.
#include "MC_Measure.h"

#include <algorithm>
#include <cmath>

int CalcLuminance(const Pixel48& p) { return (3 * p.r + 6 * p.g + p.b) / 10; }
int CalcLuminance(const Pixel24& p) { return (3 * p.r + 6 * p.g + p.b) / 10; }
int CalcLuminance(const Pixel8& p) { return p.v; }

int calcSaturation(const Pixel48& p) {
  const int hi = std::max({p.r, p.g, p.b}), lo = std::min({p.r, p.g, p.b});
  return hi - lo;
}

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
