// The unsharp mask's fast smoothing kernel.
//
// Entry point (for AusmKernels.cpp, which takes it when the processor has AVX2):
//   SeepRowsFastFor    the smoothing's centre zone, with the output of the plain kernels
//
// The row kernel reads each of the ring's eight taps of a pixel through its own pointer and
// looks its weight up one pixel at a time. Here each line the ring reaches is first split into
// one plane of 32-bit samples a channel, and eight pixels are smoothed at once: a tap's
// samples are one load a channel, its weights one gather, its products one multiply a channel.
// A pixel's sum stays below 2^26 (nine samples at weights up to 100), so it converts to double
// exactly and the truncated quotient is the integer quotient, which is also what the plain
// kernel's multiply and shift give for such sums.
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
  planes.assign(span * size_t(lines) * C, 0);
  auto plane = [&](int32_t line, int c) { return planes.data() + (size_t(line) * C + size_t(c)) * span; };

  for (uint32_t y = part->yOrigin; y < part->yOrigin + part->info.lines; ++y) {
    for (int32_t k = 0; k < lines; ++k) {
      const uint8_t* from = InputLine(s, uint32_t(int64_t(y) + dys[k])) + (int64_t(part->xOrigin) - reach) * int64_t(kPixel);
      for (int c = 0; c < C; ++c) {
        int32_t* to = plane(k, c);
        for (size_t j = 0; j + kLanes < span; ++j) to[j] = int32_t(FilterSamples::Get<T>(from + j * kPixel + c * sizeof(T)));
      }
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

}  // namespace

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
}  // namespace Ausm

#endif
