// Steps the filters' AVX2 kernels share, eight pixels in 32-bit lanes. Callers are functions
// built for AVX2 (target attribute) and chosen at run time.
#pragma once
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>

#include <cstdint>

namespace FilterAvx2 {

// One neighbour into an edge-preserving weighted mean: its weight, looked up by the summed
// differences of its levels (samples >> kShift) from the pixels' (x 3 for grey), added to the
// total, and its samples v[c] times the weight added to the sums.
template <int C, int kShift>
__attribute__((target("avx2"))) inline void AddWeighted(const __m256i* v, const __m256i* level, const int32_t* weight,
                                                        __m256i* sum, __m256i* total) {
  __m256i index = _mm256_setzero_si256();
  for (int c = 0; c < C; ++c)
    index = _mm256_add_epi32(index, _mm256_abs_epi32(_mm256_sub_epi32(_mm256_srli_epi32(v[c], kShift), level[c])));
  if (C == 1) index = _mm256_add_epi32(index, _mm256_add_epi32(index, index));
  const __m256i w = _mm256_i32gather_epi32(weight, index, 4);
  for (int c = 0; c < C; ++c) sum[c] = _mm256_add_epi32(sum[c], _mm256_mullo_epi32(w, v[c]));
  *total = _mm256_add_epi32(*total, w);
}

// n / d truncated toward zero in each lane, as the integer division gives it: every 32-bit
// integer converts to double exactly, and a quotient of such integers that is not whole lies
// further from the next whole number than its rounding error.
__attribute__((target("avx2"))) inline __m256i Quotient(__m256i n, __m256i d) {
  const __m128i low = _mm256_cvttpd_epi32(
      _mm256_div_pd(_mm256_cvtepi32_pd(_mm256_castsi256_si128(n)), _mm256_cvtepi32_pd(_mm256_castsi256_si128(d))));
  const __m128i high = _mm256_cvttpd_epi32(_mm256_div_pd(_mm256_cvtepi32_pd(_mm256_extracti128_si256(n, 1)),
                                                         _mm256_cvtepi32_pd(_mm256_extracti128_si256(d, 1))));
  return _mm256_set_m128i(high, low);
}

}  // namespace FilterAvx2

#endif
