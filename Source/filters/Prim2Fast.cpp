// The fast photo kernels of the dust-removal filter.
//
// Entry points (chosen by SetupPhoto in Prim2Kernels.cpp):
//   PhotoLineFast8/16/24/48   one line, with the same output as PhotoLine8/16/24/48
//
// The plain kernel slides the neighbourhood's histograms along the whole line, but reads them
// only inside a run, which a sharp jump from the left or upper neighbours starts; on a photo
// nearly every pixel is judged by the jump test alone. Here the histograms follow only the
// runs: at a run's pixel they are brought to its neighbourhood, by sliding from where they
// last stood when that is the shorter way and by counting the neighbourhood afresh when not.
// Either way they hold the neighbourhood's levels, which is all the plain histograms hold
// there, since the samples are read from the work window, which replacements never touch.
// The level-window test skips the windows that lie wholly below or above the levels present.
#include <cstring>

#include "FilterSamples.h"
#include "Prim2Kernels.h"

namespace prim2 {

namespace {

using FilterSamples::Level;
using FilterSamples::Store16;

// A channel's histogram beside its counts by sixteen levels, which find the lowest and the
// highest level present in a few steps.
struct SHistogram {
  tagLOCAL_HISTOGRAM fine;
  uint32_t coarse[16];
};

template <int C, int S>
inline void Count(SHistogram* h, const uint8_t* px, const int32_t* list, int step) {
  for (const int32_t* o = list; *o != kListEnd; ++o) {
    for (int c = 0; c < C; ++c) {
      const uint8_t l = Level<S>(px + *o + c * S);
      h[c].fine.count[l] += uint32_t(step);
      h[c].coarse[l >> 4] += uint32_t(step);
    }
  }
}

// For each level, the first window of a table whose top reaches it.
struct SWindowIndex {
  const SLevelWindow* table;
  uint16_t firstReaching[256];
  int count;
};

void IndexWindows(const SLevelWindow* table, SWindowIndex* index) {
  index->table = table;
  int e = 0;
  for (int level = 0; level < 256; ++level) {
    while (table[e].first != -1 && table[e].high < level) ++e;
    index->firstReaching[level] = uint16_t(e);
  }
  while (table[e].first != -1) ++e;
  index->count = e;
}

// HasDominantWindow's answer, reading only the windows that meet a level present: a window
// below the lowest or above the highest holds nothing, which cannot reach a need the first
// level's count did not.
bool HasDominantWindowFast(const SHistogram& h, const SWindowIndex& index, uint32_t need) {
  const uint32_t* count = h.fine.count;
  if (count[0] >= need) return true;
  int lowBin = 0, highBin = 15;
  while (!h.coarse[lowBin]) ++lowBin;
  while (!h.coarse[highBin]) --highBin;
  int lowest = lowBin * 16, highest = highBin * 16 + 15;
  while (!count[lowest]) ++lowest;
  while (!count[highest]) --highest;
  const SLevelWindow* e = index.table + index.firstReaching[lowest];
  const SLevelWindow* end = index.table + index.count;
  if (e == end || e->low > highest) return false;
  int bottom = e->low, top = e->high;
  uint32_t sum = 0;
  for (int l = bottom; l <= top; ++l) sum += count[l];
  for (;;) {
    if (sum >= need) return true;
    if (++e == end || e->low > highest) return false;
    while (top < e->high) sum += count[++top];
    while (bottom < e->low) sum -= count[bottom++];
  }
}

inline uint32_t Diff(uint8_t a, uint8_t b) { return uint32_t(a > b ? a - b : b - a); }

template <int C, int S>
uint32_t PhotoLineFast(const SPrim2Band& b, const tagLINE_INFO& line) {
  constexpr int kBytes = C * S;
  const tagPRIM2_PARAM& prm = *b.param;
  const tagFILTER_INFO& f = ImageFilter();
  if (line.firstX >= line.endX) return 0;
  const uint8_t* row = CalcAdrsAt(b.work, b.workBuffer, 0, int32_t(line.y));
  const SJumpReach reach = JumpReach<kBytes>(prm, b.work->rowBytes);
  const uint32_t need = uint32_t(f.count[kAllPoints]) * prm.dominancePercent / 100;
  const int runLength = int(prm.radius) + 1;
  SWindowIndex windows[C];
  for (int c = 0; c < C; ++c) IndexWindows(LevelWindows(C == 1 ? 1 : c), &windows[c]);
  // Sliding one pixel costs both edges; counting afresh, the whole neighbourhood.
  const uint32_t slideLimit = f.count[kAllPoints] / (f.count[kRightEdge] + f.count[kLeftEdge] + 1u);

  SHistogram h[C];
  for (int c = 0; c < C; ++c) {
    h[c] = {};
    h[c].fine.total = f.count[kAllPoints];
    h[c].fine.half = (h[c].fine.total + 1) / 2;
  }
  bool held = false;
  uint32_t heldX = 0;  // the pixel whose whole neighbourhood the histograms hold
  int run = 0;
  for (uint32_t x = line.firstX; x < line.endX; ++x) {
    const uint8_t* px = row + size_t(x) * kBytes;
    uint8_t p[C];
    for (int c = 0; c < C; ++c) p[c] = Level<S>(px + c * S);
    if (run == 0) {
      if (!JumpsAt<C, S>(px, p, reach, prm.jumpThreshold)) continue;
      run = runLength;
    }
    if (held && x - heldX <= slideLimit) {
      for (uint32_t s = heldX; s < x; ++s) {
        const uint8_t* at = row + size_t(s) * kBytes;
        Count<C, S>(h, at, f.list[kLeftEdge], -1);
        Count<C, S>(h, at + kBytes, f.list[kRightEdge], 1);
      }
    } else {
      for (int c = 0; c < C; ++c) {
        ResetLocalHistogram(&h[c].fine);
        std::memset(h[c].coarse, 0, sizeof h[c].coarse);
      }
      Count<C, S>(h, px, f.list[kAllPoints], 1);
    }
    held = true;
    heldX = x;
    for (int c = 0; c < C && run > 0; ++c)
      if (!HasDominantWindowFast(h[c], windows[c], need)) run = 0;
    if (run == 0) continue;
    bool apart = false;
    for (int c = 0; c < C; ++c) {
      CalcMedianLevel(&h[c].fine, p[c]);
      if (Diff(p[c], h[c].fine.median) >= prm.differenceThreshold) apart = true;
    }
    if (!apart) {
      run = 0;
      continue;
    }
    uint8_t* out = CalcAdrsAt(b.dest, b.destBuffer, int32_t(x), int32_t(line.y));
    for (int c = 0; c < C; ++c) {
      if (S == 1)
        out[c] = h[c].fine.median;
      else
        Store16(out + c * S, uint16_t(h[c].fine.median * 257));
    }
    --run;
  }
  return 0;
}

}  // namespace

uint32_t PhotoLineFast8(const SPrim2Band& b, const tagLINE_INFO& l) { return PhotoLineFast<1, 1>(b, l); }
uint32_t PhotoLineFast16(const SPrim2Band& b, const tagLINE_INFO& l) { return PhotoLineFast<1, 2>(b, l); }
uint32_t PhotoLineFast24(const SPrim2Band& b, const tagLINE_INFO& l) { return PhotoLineFast<3, 1>(b, l); }
uint32_t PhotoLineFast48(const SPrim2Band& b, const tagLINE_INFO& l) { return PhotoLineFast<3, 2>(b, l); }

}  // namespace prim2

void Prim2UseKernels(EPrim2Kernels kernels) { prim2::UseKernels(kernels); }
