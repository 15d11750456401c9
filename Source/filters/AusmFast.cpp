// The unsharp mask's fast kernels, for processors with AVX2, and the parts' working memory.
//
// Entry points (for AusmKernels.cpp and AusmBand.cpp):
//   SeepRowsFastFor    the smoothing of a part, every zone, with the output of the plain kernels
//   Ausm6RowsFastFor   the disc-and-ring sharpening of a part, every zone
//   PartScratch, FastRelease   the working memory of each part of a band, for an image
//
// The row kernel reads each of the ring's eight taps of a pixel through its own pointer and
// looks its weight up one pixel at a time. Here each line the ring reaches is first split into
// one plane of 32-bit samples a channel, and eight pixels are smoothed at once: a tap's
// samples are one load a channel, its weights eight scalar look-ups (a gather costs twice as
// much on the processors measured), its products one multiply a channel;
// a tap outside the window weighs nothing, so the same loops serve the border zones.
// A pixel's sum stays below 2^26 (nine samples at weights up to 100), so it converts to double
// exactly; its quotient by the weights' total is taken as sum x (1 / total) + 0.5 / total,
// truncated: the true quotient plus a half step lies at least 0.5 / 900 from a whole number,
// far beyond the error of the double arithmetic, so this is the integer quotient, and the three
// channels share the one reciprocal. The sharpening's planes repeat the image's edge columns
// beyond it and its lines are taken at the nearest line of the window, as the border kernel
// reads its taps, so every zone of a part runs the same loops. A part keeps the disc's sums of
// its pixels: made from column sums at its first line, then moved down a line at a time, each
// of the disc's columns adding the line that enters it and taking off the line that leaves it
// (integer sums, so the same as summing afresh). Then the ring's differences from the planes,
// the disc's mean by the plain kernel's multiply and shift in 64-bit lanes, the amount by a
// look-up in the dosage table (one for all channels when their tables are the same), and the
// division by 100 of products below 2^25 as a multiply by ceil(2^32 / 100) keeping the high
// word, exact below 2^30.
#include <algorithm>
#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>

#include "AusmPrivate.h"
#include "FilterSamples.h"

namespace Ausm {

namespace {

constexpr int kLanes = 8;
// Lanes read beyond a row's last pixel: the disc's sums go four vectors at a time.
constexpr int kSpare = 4 * kLanes;

// Each part keeps its memory from band to band of an image: its lines' planes serve the next
// band too.
std::vector<std::unique_ptr<SAusmScratch>> s_Scratch;

}  // namespace

SAusmScratch* PartScratch(size_t part) {
  while (s_Scratch.size() <= part) {
    s_Scratch.push_back(std::make_unique<SAusmScratch>());
    for (SLinePlanes* p : {&s_Scratch.back()->seep, &s_Scratch.back()->sharp})
      for (int64_t& line : p->line) line = -1;
  }
  return s_Scratch[part].get();
}

void FastRelease() { std::vector<std::unique_ptr<SAusmScratch>>().swap(s_Scratch); }

}  // namespace Ausm

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>

namespace Ausm {

namespace {

template <typename T>
inline void Put(uint8_t* p, uint32_t v) {
  const T t = T(std::min<uint32_t>(v, sizeof(T) == 1 ? 255 : 65535));
  std::memcpy(p, &t, sizeof t);
}

// Byte shuffles taking one channel's samples out of 48 bytes of interleaved colour: for each
// channel and each of the three 16-byte loads, where each byte of the result comes from.
struct SChannelMasks {
  uint8_t m[3][3][16];
};

constexpr SChannelMasks MakeChannelMasks(int sampleBytes) {
  SChannelMasks g{};
  for (int c = 0; c < 3; ++c)
    for (int i = 0; i < 16; ++i) {
      const int src = (3 * (i / sampleBytes) + c) * sampleBytes + i % sampleBytes;
      for (int q = 0; q < 3; ++q) g.m[c][q][i] = src / 16 == q ? uint8_t(src % 16) : 0x80;
    }
  return g;
}

// n pixels of interleaved colour from row into one plane a channel, 48 bytes at a time.
template <typename T>
__attribute__((target("avx2"))) void SplitColour(const uint8_t* row, int32_t* const* to, int64_t n) {
  constexpr int kBytes = sizeof(T);
  constexpr int64_t kPixels = 16 / kBytes;
  static constexpr SChannelMasks kMasks = MakeChannelMasks(kBytes);
  const __m128i* masks = reinterpret_cast<const __m128i*>(kMasks.m);
  int64_t x = 0;
  for (; x + kPixels <= n; x += kPixels) {
    const __m128i* q = reinterpret_cast<const __m128i*>(row + x * 3 * kBytes);
    const __m128i v0 = _mm_loadu_si128(q), v1 = _mm_loadu_si128(q + 1), v2 = _mm_loadu_si128(q + 2);
    for (int c = 0; c < 3; ++c) {
      const __m128i g = _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(v0, _mm_loadu_si128(masks + 3 * c)),
                                                  _mm_shuffle_epi8(v1, _mm_loadu_si128(masks + 3 * c + 1))),
                                     _mm_shuffle_epi8(v2, _mm_loadu_si128(masks + 3 * c + 2)));
      __m256i* out = reinterpret_cast<__m256i*>(to[c] + x);
      if (kBytes == 2) {
        _mm256_storeu_si256(out, _mm256_cvtepu16_epi32(g));
      } else {
        _mm256_storeu_si256(out, _mm256_cvtepu8_epi32(g));
        _mm256_storeu_si256(out + 1, _mm256_cvtepu8_epi32(_mm_srli_si128(g, 8)));
      }
    }
  }
  for (; x < n; ++x)
    for (int c = 0; c < 3; ++c) to[c][x] = int32_t(FilterSamples::Get<T>(row + (x * 3 + c) * kBytes));
}

// Pixels first..end - 1 of a line into one plane a channel, from index 0; those outside
// lo..hi - 1 repeat the nearest pixel inside.
template <typename T, int C>
inline void Split(const uint8_t* line, int32_t* const* to, int64_t first, int64_t end, int64_t lo, int64_t hi) {
  const int64_t a = std::max(first, lo), b = std::min(end, hi);
  if (C == 3) {
    int32_t* at[3] = {to[0] + (a - first), to[1] + (a - first), to[2] + (a - first)};
    SplitColour<T>(line + size_t(a) * C * sizeof(T), at, b - a);
  } else {
    for (int64_t x = a; x < b; ++x) to[0][x - first] = int32_t(FilterSamples::Get<T>(line + size_t(x) * sizeof(T)));
  }
  for (int c = 0; c < C; ++c) {
    for (int64_t x = first; x < a; ++x) to[c][x - first] = to[c][a - first];
    for (int64_t x = b; x < end; ++x) to[c][x - first] = to[c][b - 1 - first];
  }
}

// A part's planes of lines, kept from call to call of one image, since each serves several
// output lines and a line's samples are the same whichever buffer holds it: line L in slot
// L mod 33, so the lines one output line reaches (at most 33 in a row) never share a slot, and
// a slot is taken over only once its line is past, a part going top to bottom.
// True when the planes were made afresh.
template <int C>
bool Prepare(SLinePlanes& p, int64_t first, int64_t end, int64_t lo, int64_t hi) {
  if (first == p.first && end == p.end && lo == p.lo && hi == p.hi && !p.store.empty()) return false;
  p.first = first;
  p.end = end;
  p.lo = lo;
  p.hi = hi;
  p.span = size_t(end - first) + kSpare;
  p.store.assign(p.span * C * kPlaneSlots, 0);
  for (int64_t& line : p.line) line = -1;
  return true;
}

// The plane of a line split before, or null.
template <int C>
const int32_t* Kept(const SLinePlanes& p, int64_t line) {
  const size_t slot = size_t(((line % kPlaneSlots) + kPlaneSlots) % kPlaneSlots);
  return p.line[slot] == line ? p.store.data() + slot * C * p.span : nullptr;
}

// Channel 0's plane of a line (channel c lies c spans on), indexed by x - first.
template <typename T, int C>
const int32_t* Plane(SLinePlanes& p, int64_t line, const uint8_t* row) {
  const size_t slot = size_t(((line % kPlaneSlots) + kPlaneSlots) % kPlaneSlots);
  int32_t* base = p.store.data() + slot * C * p.span;
  if (p.line[slot] != line) {
    int32_t* to[C];
    for (int c = 0; c < C; ++c) to[c] = base + size_t(c) * p.span;
    Split<T, C>(row, to, p.first, p.end, p.lo, p.hi);
    p.line[slot] = line;
  }
  return base;
}

// 1 / d and 0.5 / d of eight 32-bit divisors, for quotients of numbers below 2^26.
struct SReciprocal {
  __m256d low, high, halfLow, halfHigh;
};

__attribute__((target("avx2"))) inline SReciprocal Reciprocal(__m256i d) {
  const __m256d one = _mm256_set1_pd(1.0), half = _mm256_set1_pd(0.5);
  SReciprocal r;
  r.low = _mm256_div_pd(one, _mm256_cvtepi32_pd(_mm256_castsi256_si128(d)));
  r.high = _mm256_div_pd(one, _mm256_cvtepi32_pd(_mm256_extracti128_si256(d, 1)));
  r.halfLow = _mm256_mul_pd(r.low, half);
  r.halfHigh = _mm256_mul_pd(r.high, half);
  return r;
}

__attribute__((target("avx2"))) inline __m256i Quotient(__m256i n, const SReciprocal& r) {
  const __m128i low = _mm256_cvttpd_epi32(
      _mm256_add_pd(_mm256_mul_pd(_mm256_cvtepi32_pd(_mm256_castsi256_si128(n)), r.low), r.halfLow));
  const __m128i high = _mm256_cvttpd_epi32(
      _mm256_add_pd(_mm256_mul_pd(_mm256_cvtepi32_pd(_mm256_extracti128_si256(n, 1)), r.high), r.halfHigh));
  return _mm256_set_m128i(high, low);
}

// (sum x m) >> shift in each lane, sums and m below 2^32.
__attribute__((target("avx2"))) inline __m256i MultiplyShift(__m256i sum, __m256i m, __m128i shift) {
  const __m256i even = _mm256_srl_epi64(_mm256_mul_epu32(sum, m), shift);
  const __m256i odd = _mm256_srl_epi64(_mm256_mul_epu32(_mm256_srli_epi64(sum, 32), m), shift);
  return _mm256_blend_epi32(even, _mm256_slli_epi64(odd, 32), 0xAA);
}

// p / 100 truncated toward zero, |p| below 2^30: |p| x ceil(2^32 / 100), the high word.
__attribute__((target("avx2"))) inline __m256i Hundredth(__m256i p) {
  const __m256i m = _mm256_set1_epi64x(42949673);
  const __m256i a = _mm256_abs_epi32(p);
  const __m256i even = _mm256_srli_epi64(_mm256_mul_epu32(a, m), 32);
  const __m256i odd = _mm256_mul_epu32(_mm256_srli_epi64(a, 32), m);
  return _mm256_sign_epi32(_mm256_blend_epi32(even, odd, 0xAA), p);
}

template <typename T, int I>
__attribute__((target("avx2"))) inline __m128i InsertLane(__m128i v, T x) {
  if constexpr (sizeof(T) == 1)
    return _mm_insert_epi8(v, x, I);
  else
    return _mm_insert_epi16(v, x, I);
}

// table[index] in each lane, side by side in the low bytes, by eight scalar loads: on the
// processors measured a gather costs about twice as much.
template <typename T>
__attribute__((target("avx2"))) inline __m128i LookupLanes(const T* table, __m256i index) {
  using U = std::make_unsigned_t<T>;
  const __m128i lo = _mm256_castsi256_si128(index), hi = _mm256_extracti128_si256(index, 1);
  const uint64_t a = uint64_t(_mm_cvtsi128_si64(lo)), b = uint64_t(_mm_extract_epi64(lo, 1));
  const uint64_t c = uint64_t(_mm_cvtsi128_si64(hi)), d = uint64_t(_mm_extract_epi64(hi, 1));
  __m128i v = _mm_cvtsi32_si128(U(table[uint32_t(a)]));
  v = InsertLane<T, 1>(v, table[a >> 32]);
  v = InsertLane<T, 2>(v, table[uint32_t(b)]);
  v = InsertLane<T, 3>(v, table[b >> 32]);
  v = InsertLane<T, 4>(v, table[uint32_t(c)]);
  v = InsertLane<T, 5>(v, table[c >> 32]);
  v = InsertLane<T, 6>(v, table[uint32_t(d)]);
  v = InsertLane<T, 7>(v, table[d >> 32]);
  return v;
}

__attribute__((target("avx2"))) inline __m128i Lookup8Bytes(const uint8_t* table, __m256i index) {
  return LookupLanes(table, index);
}

__attribute__((target("avx2"))) inline __m256i Lookup8(const uint8_t* table, __m256i index) {
  return _mm256_cvtepu8_epi32(Lookup8Bytes(table, index));
}

// The same for a table of signed 16-bit values.
__attribute__((target("avx2"))) inline __m256i Lookup8(const int16_t* table, __m256i index) {
  return _mm256_cvtepi16_epi32(LookupLanes(table, index));
}

// The summed differences of two pixels' levels (x 3 for grey): the index of their weight.
template <int C, int kShift>
__attribute__((target("avx2"))) inline __m256i WeightIndex(const __m256i* v, const __m256i* level) {
  __m256i index = _mm256_setzero_si256();
  for (int c = 0; c < C; ++c)
    index = _mm256_add_epi32(index, _mm256_abs_epi32(_mm256_sub_epi32(_mm256_srli_epi32(v[c], kShift), level[c])));
  if (C == 1) index = _mm256_add_epi32(index, _mm256_add_epi32(index, index));
  return index;
}

template <int C>
__attribute__((target("avx2"))) inline void Load(const int32_t* const* at, size_t i, __m256i* v) {
  for (int c = 0; c < C; ++c) v[c] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at[c] + i));
}

// Every zone of a part: a neighbour outside the window is left out, as the border kernel leaves
// it out, by its lines for whole lines and by lane masks where the part meets the window's
// left or right edge. The weight of a pair of pixels is the same seen from either: each line
// looks up the weights of its pixels' four neighbours ahead (below, or to the right on the
// line) and keeps them; the four behind are those the lines before kept, looked up afresh only
// when this part did not make those lines.
template <typename T, int C>
__attribute__((target("avx2"))) void SeepRowsAvx2(tagSEEP_INFO* info, const tagAUSM_IMAGE_INFO_EX* part,
                                                  SAusmScratch* scratch) {
  constexpr int kShift = sizeof(T) == 1 ? 0 : 8;
  constexpr size_t kPixel = C * sizeof(T);
  const tagSTAGE_INFO& s = info->stage;
  const tagAUSM_IMAGE_INFO_EX& w = s.window;
  const tagFILTER_LIST& ring = info->ring.a;
  const int32_t width = int32_t(part->info.width);
  if (width <= 0 || ring.count != 8) return;
  const uint8_t* weight = info->data.weight;

  int32_t reach = 0;
  for (int t = 0; t < 8; ++t) reach = std::max(reach, std::abs(ring.entry[t].dx));
  const int64_t x0 = part->xOrigin, wx0 = w.xOrigin, wx1 = int64_t(w.xOrigin) + w.info.width;
  const int64_t wy0 = w.yOrigin, wy1 = int64_t(w.yOrigin) + w.info.lines;
  SLinePlanes& planes = scratch->seep;
  SPairWeights& pairs = scratch->pairs;
  if (Prepare<C>(planes, x0 - reach, x0 + width + reach, wx0, wx1) || pairs.weights.empty()) {
    pairs.span = planes.span;
    pairs.weights.assign(size_t(4) * kPairSlots * pairs.span, 0);
    for (auto& lines : pairs.line)
      for (int64_t& line : lines) line = kNoLine;
  }
  const size_t span = planes.span;
  const bool edges = x0 - reach < wx0 || x0 + width + reach > wx1;
  const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);

  // The four taps ahead and, for each, the tap behind that pairs with it.
  int32_t ahead[4], behind[4], n = 0;
  for (int t = 0; t < 8; ++t) {
    const tagFILTER_ENTRY& e = ring.entry[t];
    if (!(e.dy > 0 || (e.dy == 0 && e.dx > 0)) || n == 4) continue;
    for (int u = 0; u < 8; ++u)
      if (ring.entry[u].dx == -e.dx && ring.entry[u].dy == -e.dy) ahead[n] = t, behind[n++] = u;
  }
  if (n != 4) return;
  auto row = [&](int k, int64_t line) {
    return pairs.weights.data() + (size_t(k) * kPairSlots + size_t(((line % kPairSlots) + kPairSlots) % kPairSlots)) * pairs.span;
  };
  auto kept = [&](int k, int64_t line) {
    return pairs.line[k][((line % kPairSlots) + kPairSlots) % kPairSlots] == line;
  };

  for (uint32_t y = part->yOrigin; y < part->yOrigin + part->info.lines; ++y) {
    const int32_t* tap[8][C];
    bool present[8];
    for (int t = 0; t < 8; ++t) {
      const int64_t line = int64_t(y) + ring.entry[t].dy;
      present[t] = line >= wy0 && line < wy1;
      if (!present[t]) continue;
      const int32_t* base = Plane<T, C>(planes, line, InputLine(s, uint32_t(line))) + reach + ring.entry[t].dx;
      for (int c = 0; c < C; ++c) tap[t][c] = base + size_t(c) * span;
    }
    const int32_t* centre[C];
    const int32_t* own = Plane<T, C>(planes, y, InputLine(s, y));
    for (int c = 0; c < C; ++c) centre[c] = own + size_t(c) * span;

    // The weights ahead, for the pixels whose pairs this part's pixels take: those of the part
    // and, for a tap behind to the right or left, as many before or after it.
    for (int k = 0; k < 4; ++k) {
      const int t = ahead[k];
      if (!present[t]) continue;
      const int32_t dx = ring.entry[t].dx;
      uint8_t* to = row(k, y);
      const int32_t* other[C];
      for (int c = 0; c < C; ++c) other[c] = tap[t][c] - reach;
      for (size_t j = size_t(reach - std::max(dx, 0)); j < size_t(reach + width + std::max(-dx, 0)); j += kLanes) {
        __m256i v[C], level[C];
        Load<C>(other, j, v);
        Load<C>(centre, j, level);
        for (int c = 0; c < C; ++c) level[c] = _mm256_srli_epi32(level[c], kShift);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(to + j), Lookup8Bytes(weight, WeightIndex<C, kShift>(v, level)));
      }
      pairs.line[k][((int64_t(y) % kPairSlots) + kPairSlots) % kPairSlots] = y;
    }
    // Where a pair's weight comes from for each tap: kept, or looked up here.
    const uint8_t* from[8] = {};
    for (int k = 0; k < 4; ++k) {
      const int32_t dx = ring.entry[ahead[k]].dx, dy = ring.entry[ahead[k]].dy;
      if (present[ahead[k]]) from[ahead[k]] = row(k, y) + reach;
      if (present[behind[k]] && kept(k, int64_t(y) - dy)) from[behind[k]] = row(k, int64_t(y) - dy) + reach - dx;
    }

    uint8_t* out = OutputLine(s, y) + size_t(x0) * kPixel;
    for (int32_t i = 0; i < width; i += kLanes) {
      __m256i level[C], sum[C];
      for (int c = 0; c < C; ++c) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(centre[c] + reach + i));
        level[c] = _mm256_srli_epi32(v, kShift);
        sum[c] = _mm256_mullo_epi32(v, _mm256_set1_epi32(100));
      }
      __m256i total = _mm256_set1_epi32(100);
      const __m256i x = _mm256_add_epi32(_mm256_set1_epi32(int32_t(x0 + i)), lanes);
      for (int t = 0; t < 8; ++t) {
        if (!present[t]) continue;
        __m256i v[C];
        Load<C>(tap[t], size_t(i), v);
        __m256i wt = from[t] ? _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(from[t] + i)))
                             : Lookup8(weight, WeightIndex<C, kShift>(v, level));
        if (edges) {
          const __m256i at = _mm256_add_epi32(x, _mm256_set1_epi32(ring.entry[t].dx));
          wt = _mm256_and_si256(wt, _mm256_and_si256(_mm256_cmpgt_epi32(at, _mm256_set1_epi32(int32_t(wx0 - 1))),
                                                     _mm256_cmpgt_epi32(_mm256_set1_epi32(int32_t(wx1)), at)));
        }
        for (int c = 0; c < C; ++c) sum[c] = _mm256_add_epi32(sum[c], _mm256_mullo_epi32(wt, v[c]));
        total = _mm256_add_epi32(total, wt);
      }
      const SReciprocal by = Reciprocal(total);
      alignas(32) int32_t mean[C][kLanes];
      for (int c = 0; c < C; ++c) _mm256_store_si256(reinterpret_cast<__m256i*>(mean[c]), Quotient(sum[c], by));
      const int32_t m = std::min(kLanes, width - i);
      for (int32_t j = 0; j < m; ++j)
        for (int c = 0; c < C; ++c) Put<T>(out + size_t(i + j) * kPixel + c * sizeof(T), uint32_t(mean[c][j]));
    }
  }
}

// The disc's sums of the part's pixels at line y from column sums: column k adds the lines
// within its height h of y.
template <int C>
__attribute__((target("avx2"))) void DiscSumsAfresh(SAusmScratch* scratch, const int32_t* const* lines, int R,
                                                    const int32_t* ks, const int32_t* hs, int32_t columns,
                                                    size_t width, size_t stride) {
  const size_t span = scratch->sharp.span, n = width + 2 * size_t(R);
  uint32_t* col = scratch->discColumns.data();
  for (int c = 0; c < C; ++c) {
    const size_t off = size_t(c) * span;
    for (size_t j = 0; j < n; ++j) col[j] = uint32_t(lines[R][off + j]);
    for (int h = 1; h <= R; ++h) {
      const int32_t* up = lines[R - h] + off;
      const int32_t* down = lines[R + h] + off;
      const uint32_t* prev = col + size_t(h - 1) * stride;
      uint32_t* cur = col + size_t(h) * stride;
      for (size_t j = 0; j < n; ++j) cur[j] = prev[j] + uint32_t(up[j]) + uint32_t(down[j]);
    }
    uint32_t* sum = scratch->discSums.data() + size_t(c) * stride;
    for (size_t i = 0; i < width; ++i) sum[i] = 0;
    for (int32_t d = 0; d < columns; ++d) {
      const uint32_t* from = col + size_t(hs[d]) * stride + R + ks[d];
      for (size_t i = 0; i < width; ++i) sum[i] += from[i];
    }
  }
}

// The sums at line y from those at y - 1: each column adds its line that enters and takes off
// its line that leaves.
template <int C>
__attribute__((target("avx2"))) void DiscSumsDown(SAusmScratch* scratch, const int32_t* const* enter,
                                                  const int32_t* const* leave, int R, const int32_t* ks,
                                                  int32_t columns, size_t width, size_t stride) {
  const size_t span = scratch->sharp.span;
  const int32_t* in[2 * kGrid];
  for (int c = 0; c < C; ++c) {
    for (int32_t d = 0; d < columns; ++d) {
      in[2 * d] = enter[d] + size_t(c) * span + size_t(R + ks[d]);
      in[2 * d + 1] = leave[d] + size_t(c) * span + size_t(R + ks[d]);
    }
    uint32_t* sum = scratch->discSums.data() + size_t(c) * stride;
    // Four vectors at a time, so the additions of one do not wait for another's.
    for (size_t i = 0; i < width; i += 4 * kLanes) {
      __m256i acc[4];
      for (int v = 0; v < 4; ++v) acc[v] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(sum + i + v * kLanes));
      for (int32_t d = 0; d < columns; ++d) {
        const int32_t* e = in[2 * d] + i;
        const int32_t* l = in[2 * d + 1] + i;
        for (int v = 0; v < 4; ++v)
          acc[v] = _mm256_add_epi32(acc[v], _mm256_sub_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(e + v * kLanes)),
                                                             _mm256_loadu_si256(reinterpret_cast<const __m256i*>(l + v * kLanes))));
      }
      for (int v = 0; v < 4; ++v) _mm256_storeu_si256(reinterpret_cast<__m256i*>(sum + i + v * kLanes), acc[v]);
    }
  }
}

template <typename T, int C>
__attribute__((target("avx2"))) void Ausm6RowsAvx2(tagAUSM_INFO* info, const tagAUSM_IMAGE_INFO_EX* part,
                                                   SAusmScratch* scratch) {
  constexpr int kShift = sizeof(T) == 1 ? 0 : 8;
  constexpr size_t kPixel = C * sizeof(T);
  const tagSTAGE_INFO& s = info->stage;
  const tagAUSM_IMAGE_INFO_EX& w = s.window;
  const int R = info->disc.scope.up;
  const int64_t wy0 = w.yOrigin, wy1 = int64_t(w.yOrigin) + w.info.lines;
  const int64_t x0 = part->xOrigin;
  const size_t width = part->info.width;
  if (width == 0 || part->info.lines == 0) return;
  SLinePlanes& planes = scratch->sharp;
  if (Prepare<C>(planes, x0 - R, x0 + int64_t(width) + R, w.xOrigin, int64_t(w.xOrigin) + w.info.width))
    scratch->discLine = kNoLine;
  const size_t span = planes.span;
  const int64_t lastLine = int64_t(s.all->src.info.lines) - 1;
  // Rows of the sums and the column sums, with the lanes read beyond the part's and the disc's.
  const size_t stride = width + 2 * size_t(R) + kSpare;
  scratch->discSums.resize(C * stride);
  scratch->discColumns.resize(size_t(R + 1) * stride);

  int32_t ks[kGrid], hs[kGrid], columns = 0;
  for (int k = -R; k <= R; ++k)
    if (info->discHeight[k + kReach] >= 0) ks[columns] = k, hs[columns++] = info->discHeight[k + kReach];
  const tagFILTER_LIST& ring = info->ring.a;
  int32_t ringDx[8], ringDy[8];
  for (int t = 0; t < 8; ++t) ringDx[t] = ring.entry[t].dx, ringDy[t] = ring.entry[t].dy;
  const int16_t* table[3];
  for (int ch = 0; ch < 3; ++ch) table[ch] = info->dosage16[C == 1 ? 1 : ch];
  const bool oneTable = info->oneDosage || C == 1;

  const __m256i m = _mm256_set1_epi64x(int64_t(info->discMultiplier));
  const __m128i shift = _mm_cvtsi32_si128(int(info->discShift));
  const __m256i top = _mm256_set1_epi32(sizeof(T) == 1 ? 255 : 65535);
  // The plane of a line, taken at the nearest line of the window.
  auto line = [&](int64_t y) {
    y = std::clamp<int64_t>(y, wy0, wy1 - 1);
    return Plane<T, C>(planes, y, InputLine(s, uint32_t(y)));
  };
  // The plane of the image's line nearest to y: from the window, or kept from an earlier call
  // (null when it is not).
  auto imageLine = [&](int64_t y) -> const int32_t* {
    y = std::clamp<int64_t>(y, 0, lastLine);
    return y >= wy0 && y < wy1 ? line(y) : Kept<C>(planes, y);
  };

  for (uint32_t y = part->yOrigin; y < part->yOrigin + part->info.lines; ++y) {
    // The planes of lines y - R - 1 .. y + R, from index 0: the sums move on from the line
    // before when the lines that leave the disc are at hand (in this call, or at its first
    // line when the part made that line last call), else they are made afresh.
    const int32_t* at[kGrid + 1];
    bool down = scratch->discLine == int64_t(y) - 1;
    for (int k = -R - 1; k <= R; ++k) {
      const int64_t l = int64_t(y) + k;
      at[k + R + 1] = k < -R && !down ? nullptr : imageLine(l);
      down = down && at[k + R + 1];
    }
    if (down) {
      const int32_t *enter[kGrid], *leave[kGrid];
      for (int32_t d = 0; d < columns; ++d) {
        enter[d] = at[R + 1 + hs[d]];
        leave[d] = at[R - hs[d]];
      }
      DiscSumsDown<C>(scratch, enter, leave, R, ks, columns, width, stride);
    } else {
      DiscSumsAfresh<C>(scratch, at + 1, R, ks, hs, columns, width, stride);
    }
    scratch->discLine = y;
    const int32_t* centre = at[R + 1] + R;
    const int32_t* tap[8];
    for (int t = 0; t < 8; ++t) tap[t] = at[R + 1 + ringDy[t]] + R + ringDx[t];
    uint8_t* out = OutputLine(s, y) + size_t(x0) * kPixel;
    for (size_t i = 0; i < width; i += kLanes) {
      __m256i c[C], level[C], index = _mm256_setzero_si256();
      for (int ch = 0; ch < C; ++ch) {
        c[ch] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(centre + size_t(ch) * span + i));
        level[ch] = _mm256_srli_epi32(c[ch], kShift);
      }
      for (int t = 0; t < 8; ++t)
        for (int ch = 0; ch < C; ++ch) {
          const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(tap[t] + size_t(ch) * span + i));
          index = _mm256_add_epi32(index, _mm256_abs_epi32(_mm256_sub_epi32(_mm256_srli_epi32(v, kShift), level[ch])));
        }
      if (C == 1) index = _mm256_add_epi32(index, _mm256_add_epi32(index, index));
      const __m256i shared = Lookup8(table[1], index);
      alignas(32) int32_t result[C][kLanes];
      for (int ch = 0; ch < C; ++ch) {
        const __m256i sum =
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(scratch->discSums.data() + size_t(ch) * stride + i));
        const __m256i mean = MultiplyShift(sum, m, shift);
        const __m256i amount = oneTable || ch == 1 ? shared : Lookup8(table[ch], index);
        const __m256i product = _mm256_mullo_epi32(_mm256_sub_epi32(c[ch], mean), amount);
        const __m256i v = _mm256_add_epi32(c[ch], Hundredth(product));
        _mm256_store_si256(reinterpret_cast<__m256i*>(result[ch]),
                           _mm256_min_epi32(_mm256_max_epi32(v, _mm256_setzero_si256()), top));
      }
      const size_t n = std::min<size_t>(kLanes, width - i);
      for (size_t j = 0; j < n; ++j)
        for (int ch = 0; ch < C; ++ch) Put<T>(out + (i + j) * kPixel + ch * sizeof(T), uint32_t(result[ch][j]));
    }
  }
}

}  // namespace

AusmKernel Ausm6RowsFastFor(uint32_t bitsPerPixel) {
  static const bool avx2 = __builtin_cpu_supports("avx2");
  if (!avx2 || AusmPlainKernels()) return nullptr;
  switch (bitsPerPixel) {
    case 8: return Ausm6RowsAvx2<uint8_t, 1>;
    case 16: return Ausm6RowsAvx2<uint16_t, 1>;
    case 24: return Ausm6RowsAvx2<uint8_t, 3>;
    case 48: return Ausm6RowsAvx2<uint16_t, 3>;
    default: return nullptr;
  }
}

SeepKernel SeepRowsFastFor(uint32_t bitsPerPixel) {
  static const bool avx2 = __builtin_cpu_supports("avx2");
  if (!avx2) return nullptr;
  switch (bitsPerPixel) {
    case 8: return SeepRowsAvx2<uint8_t, 1>;
    case 16: return SeepRowsAvx2<uint16_t, 1>;
    case 24: return SeepRowsAvx2<uint8_t, 3>;
    case 48: return SeepRowsAvx2<uint16_t, 3>;
    default: return nullptr;
  }
}

}  // namespace Ausm

#else

namespace Ausm {
SeepKernel SeepRowsFastFor(uint32_t) { return nullptr; }
AusmKernel Ausm6RowsFastFor(uint32_t) { return nullptr; }
}  // namespace Ausm

#endif
