#include "STADDensity.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "STADState.h"

namespace {

constexpr uint32_t kTableSize = 65536;

// The index of one gamma table for the fast search: the positions of each value in rising
// order (gPositions[gBucket[v] .. gBucket[v + 1])) and the first index of each run of equal
// entries.
uint32_t gBucket[kTableSize + 1];
uint32_t gCursor[kTableSize];
uint16_t gPositions[kTableSize];
int32_t gRunStart[kTableSize];

// The levels of one channel's targets, 256 or 65536 of them.
SInverseLevels gLevels[kTableSize];

void IndexTable(const uint16_t* g) {
  std::memset(gBucket, 0, sizeof gBucket);
  for (uint32_t j = 0; j < kTableSize; ++j) ++gBucket[g[j] + 1];
  for (uint32_t v = 0; v < kTableSize; ++v) gBucket[v + 1] += gBucket[v];
  std::memcpy(gCursor, gBucket, sizeof gCursor);
  for (uint32_t j = 0; j < kTableSize; ++j) gPositions[gCursor[g[j]]++] = uint16_t(j);
  gRunStart[0] = 0;
  for (uint32_t j = 1; j < kTableSize; ++j) gRunStart[j] = g[j] == g[j - 1] ? gRunStart[j - 1] : int32_t(j);
}

// The measured heap read at the input level that the levels give for the target.
uint32_t Contribution(const uint32_t* heap, uint32_t lastBin, bool narrow, const uint16_t* g, uint32_t target,
                      const SInverseLevels& s) {
  if (s.j3 == -1 && (s.j1 == -1 || s.j4 == -1)) return 0;
  double x;
  if (s.j3 != -1)
    x = s.j2 == s.j3 ? double(s.j2) : (s.j2 + s.j3) / 2.0;
  else
    x = s.j1 + double(s.j4 - s.j1) * (double(target) - g[s.j1]) / (double(g[s.j4]) - g[s.j1]);
  const double p = narrow ? (x + 128.5) / 257 : x + 0.499;
  const uint32_t k = uint32_t(p);
  const double f = p - k;
  double v;
  if (f == 0)
    v = heap[k];
  else if (f > 0 && k < lastBin)
    v = (1 - f) * heap[k] + f * heap[k + 1];
  else
    v = heap[lastBin];
  if (!(v > 0)) return 0;
  if (v >= 4294967295.0) return 0xFFFFFFFF;
  return uint32_t(v);
}

uint32_t Sum(const uint32_t* heap, uint32_t bins) {
  uint32_t s = 0;
  for (uint32_t i = 0; i < bins; ++i) s += heap[i];
  return s;
}

// The working heaps from the measured heaps of n channels with their gamma tables.
void Update(uint8_t level, int n, const uint32_t* const* heap8, const uint32_t* const* heap16,
            const uint16_t* const* gamma) {
  if (level != kUpdateLevelRemap) {
    for (uint32_t i = 0; i < kHeapBins8; ++i) {
      uint32_t s = 0;
      for (int c = 0; c < n; ++c) s += heap8[c][i];
      HeapDensityW[i] = s;
    }
    for (uint32_t i = 0; i < kHeapBins16; ++i) {
      uint32_t s = 0;
      for (int c = 0; c < n; ++c) s += heap16[c][i];
      HeapDensityW2[i] = s;
    }
  } else {
    std::memset(HeapDensityW, 0, kHeapBins8 * sizeof(uint32_t));
    std::memset(HeapDensityW2, 0, kHeapBins16 * sizeof(uint32_t));
    for (int c = 0; c < n; ++c) {
      const uint16_t* g = gamma[c];
      FindInverseLevels(g, 0, 257, kHeapBins8, gLevels);
      for (uint32_t i = 0; i < kHeapBins8; ++i)
        HeapDensityW[i] += Contribution(heap8[c], kHeapBins8 - 1, true, g, 257 * i, gLevels[i]);
      FindInverseLevels(g, 0, 1, kHeapBins16, gLevels);
      for (uint32_t i = 0; i < kHeapBins16; ++i)
        HeapDensityW2[i] += Contribution(heap16[c], kHeapBins16 - 1, false, g, i, gLevels[i]);
    }
  }
  SampleOfDensityW = Sum(HeapDensityW, kHeapBins8);
  SampleOfDensityW2 = Sum(HeapDensityW2, kHeapBins16);
}

}  // namespace

void ScanInverseLevels(const uint16_t* g, uint32_t t, SInverseLevels* out) {
  SInverseLevels s = {-1, -1, -1, -1};
  if (g[0] <= t) {
    for (uint32_t j = 0; j < kTableSize; ++j) {
      if (g[j] < t) s.j1 = int32_t(j);
      if (g[j] == t) {
        if (s.j2 == -1) s.j2 = int32_t(j);
        s.j3 = int32_t(j);
      }
      if (g[j] > t) {
        s.j4 = int32_t(j);
        break;
      }
    }
  }
  *out = s;
}

void FindInverseLevels(const uint16_t* g, uint32_t first, uint32_t step, uint32_t count, SInverseLevels* out) {
  IndexTable(g);
  uint32_t stop = 0;  // the first entry above the target; it only moves up as targets rise
  for (uint32_t k = 0; k < count; ++k) {
    const uint32_t t = first + k * step;
    SInverseLevels& s = out[k];
    s = {-1, -1, -1, -1};
    if (g[0] > t) continue;
    while (stop < kTableSize && g[stop] <= t) ++stop;
    if (stop < kTableSize) s.j4 = int32_t(stop);
    // Everything before the stop is at most t, so the last entry below t is the last one that
    // differs from t.
    const uint32_t last = stop - 1;
    s.j1 = g[last] != t ? int32_t(last) : gRunStart[last] - 1;
    if (t >= kTableSize) continue;
    const uint16_t* begin = gPositions + gBucket[t];
    const uint16_t* end = gPositions + gBucket[t + 1];
    if (begin == end || *begin >= stop) continue;
    s.j2 = *begin;
    s.j3 = *(std::lower_bound(begin, end, stop) - 1);
  }
}

void UpdateHeapDensity_With2ndBase_MONO(uint8_t level) {
  const uint32_t* heap8[1] = {HeapDensityM};
  const uint32_t* heap16[1] = {HeapDensityM2};
  const uint16_t* gamma[1] = {pBaseGammaM};
  Update(level, 1, heap8, heap16, gamma);
}

void UpdateHeapDensity_With2ndBase_RGB(uint8_t level) {
  const uint32_t* heap8[3] = {HeapDensityR, HeapDensityG, HeapDensityB};
  const uint32_t* heap16[3] = {HeapDensityR2, HeapDensityG2, HeapDensityB2};
  const uint16_t* gamma[3] = {pBaseGammaR, pBaseGammaG, pBaseGammaB};
  Update(level, 3, heap8, heap16, gamma);
}

int LinearMatching(const double* x, const double* y, int n, double* slope, double* intercept) {
  if (n < 1) return 0;
  double sx = 0, sy = 0, sxy = 0, sxx = 0;
  for (int i = 0; i < n; ++i) {
    sx += x[i];
    sy += y[i];
    sxy += x[i] * y[i];
    sxx += x[i] * x[i];
  }
  const double d = n * sxx - sx * sx;
  if (d == 0) return 0;
  const double a = (n * sxy - sx * sy) / d, b = (sy * sxx - sx * sxy) / d;
  if (!std::isfinite(a) || !std::isfinite(b)) return 0;
  *slope = a;
  *intercept = b;
  return 1;
}
