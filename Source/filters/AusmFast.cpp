// The unsharp mask's fast kernels, for processors with AVX2.
//
// Entry points (for AusmKernels.cpp, which takes them when the processor has AVX2):
//   SeepRowsFastFor    the smoothing's centre zone, with the output of the plain kernels
//   Ausm6FastFor       the disc-and-ring sharpening's pixels where the ring lies inside
//
// The row kernel reads each of the ring's eight taps of a pixel through its own pointer and
// looks its weight up one pixel at a time. Here each line the ring reaches is first split into
// one plane of 32-bit samples a channel, and eight pixels are smoothed at once: a tap's
// samples are one load a channel, its weights one gather, its products one multiply a channel.
// A pixel's sum stays below 2^26 (nine samples at weights up to 100), so it converts to double
// exactly and the truncated quotient is the integer quotient, which is also what the plain
// kernel's multiply and shift give for such sums. The sharpening's pixels go the same way once
// the disc's sums are made: the ring's differences from planes, the disc's mean by the plain
// kernel's multiply and shift in 64-bit lanes, the amount by a gather from the dosage table,
// and the division by 100 in double precision, exact for products below 2^31.
#include <algorithm>
#include <cstring>
#include <vector>

#include "AusmPrivate.h"
#include "FilterSamples.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>

namespace Ausm {

namespace {

constexpr int kLanes = 8;

template <typename T>
inline void Put(uint8_t* p, uint32_t v) {
  const T t = T(std::min<uint32_t>(v, sizeof(T) == 1 ? 255 : 65535));
  std::memcpy(p, &t, sizeof t);
}

// Pixels first..end - 1 of a line into one plane a channel.
template <typename T, int C>
inline void Split(const uint8_t* line, int32_t* const* to, size_t first, size_t end) {
  const T* p = reinterpret_cast<const T*>(line);
  if (reinterpret_cast<uintptr_t>(line) % alignof(T) == 0) {
    for (size_t x = first; x < end; ++x)
      for (int c = 0; c < C; ++c) to[c][x] = int32_t(p[x * C + c]);
    return;
  }
  for (size_t x = first; x < end; ++x)
    for (int c = 0; c < C; ++c) to[c][x] = int32_t(FilterSamples::Get<T>(line + (x * C + c) * sizeof(T)));
}

template <typename T, int C>
__attribute__((target("avx2"))) void SeepRowsAvx2(tagSEEP_INFO* info, const tagAUSM_IMAGE_INFO_EX* part) {
  constexpr int kShift = sizeof(T) == 1 ? 0 : 8;
  constexpr size_t kPixel = C * sizeof(T);
  const tagSTAGE_INFO& s = info->stage;
  const tagFILTER_LIST& ring = info->ring.a;
  const int32_t width = int32_t(part->info.width);
  if (width <= 0 || ring.count != 8) return;
  alignas(32) int32_t weight[768] = {};
  for (int d = 0; d < 766; ++d) weight[d] = info->data.weight[d];

  // The ring's lines, each once, and the reach across.
  int32_t lineOf[8], dys[8], lines = 0, reach = 0;
  for (int t = 0; t < 8; ++t) {
    const int32_t dy = ring.entry[t].dy;
    int32_t k = 0;
    while (k < lines && dys[k] != dy) ++k;
    if (k == lines) dys[lines++] = dy;
    lineOf[t] = k;
    reach = std::max(reach, std::abs(ring.entry[t].dx));
  }
  int32_t centreLine = -1;
  for (int32_t k = 0; k < lines; ++k)
    if (dys[k] == 0) centreLine = k;
  if (centreLine < 0) dys[centreLine = lines++] = 0;

  // Planes: for each line and channel, the pixels from reach left of the part to reach right,
  // and a vector's spare lanes.
  const size_t span = size_t(width) + 2 * size_t(reach) + kLanes;
  static std::vector<int32_t> planes;
  planes.resize(span * size_t(lines) * C);
  auto plane = [&](int32_t line, int c) { return planes.data() + (size_t(line) * C + size_t(c)) * span; };
  for (int32_t k = 0; k < lines; ++k)
    for (int c = 0; c < C; ++c) std::fill(plane(k, c) + span - kLanes, plane(k, c) + span, 0);

  for (uint32_t y = part->yOrigin; y < part->yOrigin + part->info.lines; ++y) {
    for (int32_t k = 0; k < lines; ++k) {
      int32_t* to[C];
      for (int c = 0; c < C; ++c) to[c] = plane(k, c);
      Split<T, C>(InputLine(s, uint32_t(int64_t(y) + dys[k])) + (int64_t(part->xOrigin) - reach) * int64_t(kPixel), to, 0,
                  span - kLanes);
    }
    const int32_t* tap[8][C];
    for (int t = 0; t < 8; ++t)
      for (int c = 0; c < C; ++c) tap[t][c] = plane(lineOf[t], c) + reach + ring.entry[t].dx;
    const int32_t* centre[C];
    for (int c = 0; c < C; ++c) centre[c] = plane(centreLine, c) + reach;
    uint8_t* out = OutputLine(s, y) + size_t(part->xOrigin) * kPixel;

    for (int32_t i = 0; i < width; i += kLanes) {
      __m256i level[C], sum[C];
      for (int c = 0; c < C; ++c) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(centre[c] + i));
        level[c] = _mm256_srli_epi32(v, kShift);
        sum[c] = _mm256_mullo_epi32(v, _mm256_set1_epi32(100));
      }
      __m256i total = _mm256_set1_epi32(100);
      for (int t = 0; t < 8; ++t) {
        __m256i v[C], index = _mm256_setzero_si256();
        for (int c = 0; c < C; ++c) {
          v[c] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(tap[t][c] + i));
          index = _mm256_add_epi32(index, _mm256_abs_epi32(_mm256_sub_epi32(_mm256_srli_epi32(v[c], kShift), level[c])));
        }
        if (C == 1) index = _mm256_add_epi32(index, _mm256_add_epi32(index, index));
        const __m256i w = _mm256_i32gather_epi32(weight, index, 4);
        for (int c = 0; c < C; ++c) sum[c] = _mm256_add_epi32(sum[c], _mm256_mullo_epi32(w, v[c]));
        total = _mm256_add_epi32(total, w);
      }
      const __m256d totalLow = _mm256_cvtepi32_pd(_mm256_castsi256_si128(total));
      const __m256d totalHigh = _mm256_cvtepi32_pd(_mm256_extracti128_si256(total, 1));
      alignas(32) int32_t mean[C][kLanes];
      for (int c = 0; c < C; ++c) {
        const __m128i low = _mm256_cvttpd_epi32(_mm256_div_pd(_mm256_cvtepi32_pd(_mm256_castsi256_si128(sum[c])), totalLow));
        const __m128i high =
            _mm256_cvttpd_epi32(_mm256_div_pd(_mm256_cvtepi32_pd(_mm256_extracti128_si256(sum[c], 1)), totalHigh));
        _mm256_store_si256(reinterpret_cast<__m256i*>(mean[c]), _mm256_set_m128i(high, low));
      }
      const int32_t n = std::min(kLanes, width - i);
      for (int32_t j = 0; j < n; ++j)
        for (int c = 0; c < C; ++c) Put<T>(out + size_t(i + j) * kPixel + c * sizeof(T), uint32_t(mean[c][j]));
    }
  }
}

// The sharpening's line: planes of the ring's lines over the whole window, made when a line
// starts and read by every run of it.
struct SAusm6Line {
  int32_t dx[8];
  int32_t lineOf[8];
  int32_t lines;
  size_t span;
  std::vector<int32_t> planes;
};
SAusm6Line s_Ausm6;

template <typename T, int C>
void Ausm6BeginLine(const uint8_t* const* ringRows, const int32_t* dx, int64_t windowStart, int64_t windowEnd) {
  SAusm6Line& a = s_Ausm6;
  a.lines = 0;
  const uint8_t* distinct[9];
  for (int t = 0; t < 8; ++t) {
    int32_t k = 0;
    while (k < a.lines && distinct[k] != ringRows[t]) ++k;
    if (k == a.lines) distinct[a.lines++] = ringRows[t];
    a.lineOf[t] = k;
    a.dx[t] = dx[t];
  }
  a.span = size_t(windowEnd) + kLanes;
  a.planes.resize(a.span * size_t(a.lines) * C);
  for (int32_t k = 0; k < a.lines; ++k) {
    int32_t* to[C];
    for (int c = 0; c < C; ++c) {
      to[c] = a.planes.data() + (size_t(k) * C + size_t(c)) * a.span;
      std::fill(to[c] + windowEnd, to[c] + a.span, 0);
    }
    Split<T, C>(distinct[k], to, size_t(windowStart), size_t(windowEnd));
  }
}

// (sum x m) >> shift in each lane, sums and m below 2^32.
__attribute__((target("avx2"))) inline __m256i MultiplyShift(__m256i sum, __m256i m, __m128i shift) {
  const __m256i even = _mm256_srl_epi64(_mm256_mul_epu32(sum, m), shift);
  const __m256i odd = _mm256_srl_epi64(_mm256_mul_epu32(_mm256_srli_epi64(sum, 32), m), shift);
  return _mm256_blend_epi32(even, _mm256_slli_epi64(odd, 32), 0xAA);
}

template <typename T, int C>
__attribute__((target("avx2"))) void Ausm6PixelsAvx2(const SAusm6Args& job) {
  constexpr int kShift = sizeof(T) == 1 ? 0 : 8;
  constexpr size_t kPixel = C * sizeof(T);
  const SAusm6Line& a = s_Ausm6;
  auto plane = [&](int32_t line, int c) { return a.planes.data() + (size_t(line) * C + size_t(c)) * a.span; };
  int32_t centreLine = -1;
  for (int t = 0; t < 8 && centreLine < 0; ++t)
    if (job.ringRows[t] == job.in) centreLine = a.lineOf[t];
  const __m256i m = _mm256_set1_epi64x(int64_t(job.multiplier));
  const __m128i shift = _mm_cvtsi32_si128(int(job.shift));
  const __m256i top = _mm256_set1_epi32(sizeof(T) == 1 ? 255 : 65535);
  const __m256i lanes = _mm256_setr_epi32(0, C, 2 * C, 3 * C, 4 * C, 5 * C, 6 * C, 7 * C);
  for (int32_t i = 0; i < job.n; i += kLanes) {
    const int64_t x = job.firstX + i;
    const int32_t n = std::min(kLanes, job.n - i);
    // The disc's sums end with the run: the lanes past it read none.
    const __m256i live = _mm256_cmpgt_epi32(_mm256_set1_epi32(n), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    __m256i c[C], level[C], index = _mm256_setzero_si256();
    for (int ch = 0; ch < C; ++ch) {
      c[ch] = centreLine >= 0 ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(plane(centreLine, ch) + x))
                              : _mm256_setzero_si256();
      level[ch] = _mm256_srli_epi32(c[ch], kShift);
    }
    if (centreLine < 0) {  // no tap on the pixel's own line: read the pixels themselves
      alignas(32) int32_t own[C][kLanes] = {};
      for (int32_t j = 0; j < n; ++j)
        for (int ch = 0; ch < C; ++ch)
          own[ch][j] = int32_t(FilterSamples::Get<T>(job.in + size_t(x + j) * kPixel + ch * sizeof(T)));
      for (int ch = 0; ch < C; ++ch) {
        c[ch] = _mm256_load_si256(reinterpret_cast<const __m256i*>(own[ch]));
        level[ch] = _mm256_srli_epi32(c[ch], kShift);
      }
    }
    for (int t = 0; t < 8; ++t)
      for (int ch = 0; ch < C; ++ch) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(plane(a.lineOf[t], ch) + x + a.dx[t]));
        index = _mm256_add_epi32(index, _mm256_abs_epi32(_mm256_sub_epi32(_mm256_srli_epi32(v, kShift), level[ch])));
      }
    if (C == 1) index = _mm256_add_epi32(index, _mm256_add_epi32(index, index));
    alignas(32) int32_t result[C][kLanes];
    for (int ch = 0; ch < C; ++ch) {
      const __m256i sum = _mm256_mask_i32gather_epi32(_mm256_setzero_si256(),
                                                      reinterpret_cast<const int*>(job.discSums + size_t(i) * C + ch),
                                                      lanes, live, 4);
      const __m256i mean = MultiplyShift(sum, m, shift);
      const __m256i amount = _mm256_i32gather_epi32(job.table[ch], index, 4);
      const __m256i product = _mm256_mullo_epi32(_mm256_sub_epi32(c[ch], mean), amount);
      const __m256d hundred = _mm256_set1_pd(100.0);
      const __m128i low = _mm256_cvttpd_epi32(_mm256_div_pd(_mm256_cvtepi32_pd(_mm256_castsi256_si128(product)), hundred));
      const __m128i high =
          _mm256_cvttpd_epi32(_mm256_div_pd(_mm256_cvtepi32_pd(_mm256_extracti128_si256(product, 1)), hundred));
      const __m256i v = _mm256_add_epi32(c[ch], _mm256_set_m128i(high, low));
      _mm256_store_si256(reinterpret_cast<__m256i*>(result[ch]),
                         _mm256_min_epi32(_mm256_max_epi32(v, _mm256_setzero_si256()), top));
    }
    for (int32_t j = 0; j < n; ++j)
      for (int ch = 0; ch < C; ++ch) Put<T>(job.out + size_t(x + j) * kPixel + ch * sizeof(T), uint32_t(result[ch][j]));
  }
}

}  // namespace

const SAusm6Fast* Ausm6FastFor(uint32_t bitsPerPixel) {
  static const bool avx2 = __builtin_cpu_supports("avx2");
  static const SAusm6Fast kFast[4] = {{Ausm6BeginLine<uint8_t, 1>, Ausm6PixelsAvx2<uint8_t, 1>},
                                      {Ausm6BeginLine<uint16_t, 1>, Ausm6PixelsAvx2<uint16_t, 1>},
                                      {Ausm6BeginLine<uint8_t, 3>, Ausm6PixelsAvx2<uint8_t, 3>},
                                      {Ausm6BeginLine<uint16_t, 3>, Ausm6PixelsAvx2<uint16_t, 3>}};
  if (!avx2 || AusmPlainKernels()) return nullptr;
  switch (bitsPerPixel) {
    case 8: return &kFast[0];
    case 16: return &kFast[1];
    case 24: return &kFast[2];
    case 48: return &kFast[3];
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
const SAusm6Fast* Ausm6FastFor(uint32_t) { return nullptr; }
}  // namespace Ausm

#endif
