/*
 * Turns a 256-bin heap into a text tone curve. The analysis narrows the levels twice, by sample
 * counts and then by log counts, and hands two end points, a middle and a gamma to the generator,
 * which draws them into the output table. Both read IPPforSTAD at each call, so the parameters
 * must be loaded first, and LogHeap is overwritten each time.
 */
#include "STADText.h"

#include <cmath>

#include "STADLevelRange.h"
#include "STADState.h"
#include "STADTableShape.h"

namespace {

constexpr int32_t kChangeLimit = 128;  // levels that may be cut from both ends together
constexpr double kGammaLimit = 2.80;
constexpr uint16_t kCodeText = 0x1000;
constexpr uint16_t kCodeLimited = 0x0008;

}  // namespace

uint16_t AnalyzeGammaText(const uint32_t* heap, uint32_t samples, double* gamma, uint16_t* highlight,
                          uint16_t* middle, uint16_t* shadow) {
  const double fraction = IPPforSTAD.RatioParam[7];
  const uint16_t effect = uint16_t(IPPforSTAD.Ver10Param[7]);
  const uint16_t highlightClip = uint16_t(IPPforSTAD.Ver10Param[9]);
  const uint16_t shadowClip = uint16_t(IPPforSTAD.Ver10Param[10]);

  int32_t clipLight = STADTrunc(fraction * (double(samples) * highlightClip));
  int32_t clipShadow = STADTrunc(fraction * (double(samples) * shadowClip));
  // With a volume of 0 the shadow test below would already pass at bin 0, even if that bin is
  // empty.
  if (clipLight < 1) clipLight = 1;
  if (clipShadow < 1) clipShadow = 1;
  const int32_t sumMin = clipShadow, sumMax = int32_t(samples - uint32_t(clipLight));

  // The window between the clip volumes, on the counts.
  int32_t low = -1, high = -1;
  uint32_t cum = 0;
  for (int32_t i = 0; i < 256; ++i) {
    cum += heap[i];
    if (low < 0 && int32_t(cum) >= sumMin) low = i;
    if (high < 0 && int32_t(cum) >= sumMax) high = i;
  }
  STADWidenRange(low, high);

  double mass = 0;
  for (int32_t i = 0; i < 256; ++i) {
    // An empty bin is set to 0 because log10(0) is minus infinity; a bin of one sample also weighs
    // 0.
    LogHeap[i] = heap[i] != 0 && i >= low && i <= high ? std::log10(double(heap[i])) : 0.0;
    mass += LogHeap[i];
  }
  const double half = mass / 2;

  // The window that carries the log mass, and the bins on either side of its half.
  const double logMin = std::log10(2.0) / 2;
  double c = 0;
  int32_t halfLow = -1, halfHigh = -1;
  low = 0, high = 255;
  for (int32_t i = 0; i < 256; ++i) {
    c += LogHeap[i];
    // The smallest non-zero weight is log10(2), about 0.301, twice logMin, so low stops one bin
    // before the first weighted one: 9 when that is bin 10.
    if (logMin > c) low = i;
    if (LogHeap[i] > logMin) high = i;
    // The half is settled once, but low and high above must still follow the remaining bins.
    if (halfHigh != -1) continue;
    if (c == half) {
      halfLow = halfHigh = i;
    } else if (half > c) {
      halfLow = i;
    } else {
      halfHigh = i;
      if (halfLow == -1) halfLow = i;
    }
  }
  STADWidenRange(low, high);

  uint16_t code = kCodeText;
  if (low < 0) low = 0;
  if (high > 255) high = 255;
  if (low > high) low = 0, high = 255;
  if (STADLimitCut(low, high, kChangeLimit)) code |= kCodeLimited;

  double g = 1.0;
  int32_t mid = (low + high) / 2;  // no log mass: no half to find and nothing to measure
  if (mass > 0) {
    // The centroid of the two bins around the half of the mass.
    const double pHalf = (LogHeap[halfLow] * halfLow + halfHigh * LogHeap[halfHigh]) /
                         (LogHeap[halfHigh] + LogHeap[halfLow]);
    // Weights 2 at bin 100 and 1 at bin 101 give 301 / 3 = 100.33, so 100; when both bins are the
    // same, the result is that bin.
    mid = STADTrunc(0.5 + pHalf);
    const int32_t b12 = (low + mid) / 2, b34 = (high + mid) / 2;
    double zone[4] = {0, 0, 0, 0};
    for (int32_t i = low; i <= high; ++i) zone[i <= b12 ? 0 : i <= mid ? 1 : i <= b34 ? 2 : 3] += LogHeap[i];
    const double measured = (zone[0] + zone[3]) / (zone[0] + zone[1] + zone[2] + zone[3]);
    const double d = std::pow(measured, effect / 100.0);
    // Outer zones holding half the mass give gamma 2 at effect 100; no outer mass gives infinity,
    // which the limit brings to 2.80.
    g = d > 0 ? 1 / d : HUGE_VAL;
    if (g > kGammaLimit)
      g = kGammaLimit;
    else if (g < 1 / kGammaLimit)
      g = 1 / kGammaLimit;
  }
  *gamma = g;
  *highlight = uint16_t(high);
  *middle = uint16_t(mid);
  *shadow = uint16_t(low);
  return code;
}

uint32_t AdaptiveGammaText(const uint32_t* heap, uint32_t samples, const tagSTAD_IMAGE_INFO* /*info*/,
                           const tagSTAD_GAMMA_INFO* /*result*/, void* table) {
  double g = 1.0;
  uint16_t highlight = 255, middle = 128, shadow = 0;
  const uint16_t code = AnalyzeGammaText(heap, samples, &g, &highlight, &middle, &shadow);

  // The second gamma: a setting of 100 leaves the curve as the two segments make it.
  const int64_t p = 200 - int64_t(int32_t(IPPforSTAD.Ver10Param[8]));
  // A setting of 50 gives 150 / 100 = 1.5, and 150 gives 100 / 150, about 0.67.
  const double g2 = p > 100 ? p / 100.0 : 100.0 / double(200 - p);

  const SToneTableShape s = STADOutputShape();
  const double unit = s.Bytes() ? 1 : 256;
  const double lo = shadow * unit, mid = middle * unit, hi = highlight * unit, r = s.unitRange;
  // The line's output at the middle: for points 0, 128 and 255 in a byte table, 128, leaving 127
  // for the upper segment.
  const int32_t height1 = STADTrunc(r * (mid - lo) / (hi - lo));
  const int32_t height2 = int32_t(s.unitRange) - height1;
  for (uint32_t k = 0; k < s.tableSize; ++k) {
    const double level = s.Level(k);
    if (level <= lo) {
      s.Put(table, k, 0);
      continue;
    }
    if (level >= hi) {
      s.Put(table, k, r);
      continue;
    }
    // If the middle coincides with an end point, the segment whose width would be 0 is never
    // chosen, so neither division is by zero.
    const double w = level < mid ? std::pow((level - lo) / (mid - lo), g) * height1
                                 : r - std::pow((hi - level) / (hi - mid), g) * height2;
    s.Put(table, k, r * w * std::pow((level - lo) / (hi - lo), g2) / (level - lo));
  }
  return code;
}
