// Density update with the second base gamma, and the least-squares line of the engine.
//
//   UpdateHeapDensity_With2ndBase_MONO, _RGB   the working heaps HeapDensityW (256 bins) and
//                                              HeapDensityW2 (65536 bins) and their counts
//   ScanInverseLevels                          the inverse search of one target, by the scan
//                                              that defines it
//   FindInverseLevels                          the same for ascending targets, fast
//   LinearMatching                             least-squares line with intercept
//
// Level 17 re-expresses the measured heaps on the output side of the second base gamma: the
// count of an output level is read, with linear interpolation, from the measured heap at the
// input level that the gamma maps onto it. The input level comes from a scan of the table from
// index 0 that stops at the first entry above the target: the last entry below the target
// before it (j1), the first and last entries equal to it (j2, j3) and the stopping entry (j4).
// Any other level copies the heap (grey) or sums the three channels' heaps (colour).
//
// The scan costs up to 65536 reads a target. The fast form finds the same four indexes without
// it: the stopping index only moves up as the targets rise, every entry before it is at most
// the target (so "below" means "not equal"), and the positions of each value are indexed once
// a table, so j1 comes from the run of equal entries that ends before the stop and j2, j3 from
// the value's positions.
#pragma once
#include <cstdint>

constexpr uint8_t kUpdateLevelRemap = 17;

struct SInverseLevels {
  int32_t j1, j2, j3, j4;  // -1 when not met
};

void UpdateHeapDensity_With2ndBase_MONO(uint8_t level);
void UpdateHeapDensity_With2ndBase_RGB(uint8_t level);

void ScanInverseLevels(const uint16_t* gamma, uint32_t target, SInverseLevels* out);
// Targets first, first + step, ..., count of them, each below 65536.
void FindInverseLevels(const uint16_t* gamma, uint32_t first, uint32_t step, uint32_t count, SInverseLevels* out);

// 1 fitted; 0 for fewer than one point, or when all x are equal (no line can be fitted), and
// the outputs are left as they were.
int LinearMatching(const double* x, const double* y, int n, double* slope, double* intercept);
