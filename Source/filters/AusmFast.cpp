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
#include "FilterAvx2.h"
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

// Lines split into planes, kept from call to call of one image (AusmEnd frees them), since
// each serves several output lines and a line's samples are the same whichever buffer holds
// it: line L in slot L mod 33, so the lines one output line reaches (at most 33 in a row) never
// share a slot, and a slot is taken over only once its line is past, the image going top to
// bottom.
template <typename T, int C>
class CLinePlanes {
 public:
  // Pixels first..end - 1 of every line, and a vector's spare lanes after them.
  void Prepare(size_t first, size_t end) {
    if (first == mFirst && end == mEnd && !mStore.empty()) return;
    mFirst = first;
    mEnd = end;
    mSpan = end + kLanes;
    mStore.resize(mSpan * C * kGrid);
    for (int64_t& line : mLine) line = -1;
    for (size_t plane = 0; plane < size_t(C) * kGrid; ++plane)
      std::fill(mStore.data() + plane * mSpan + end, mStore.data() + (plane + 1) * mSpan, 0);
  }
  // Channel 0's plane of a line (channel c lies c spans on), indexed by the pixel's x.
  const int32_t* Get(int64_t line, const uint8_t* row) {
    const size_t slot = size_t(((line % kGrid) + kGrid) % kGrid);
    int32_t* base = mStore.data() + slot * C * mSpan;
    if (mLine[slot] != line) {
      int32_t* to[C];
      for (int c = 0; c < C; ++c) to[c] = base + size_t(c) * mSpan;
      Split<T, C>(row, to, mFirst, mEnd);
      mLine[slot] = line;
    }
    return base;
  }
  size_t Span() const { return mSpan; }
  void Release() { std::vector<int32_t>().swap(mStore); }

 private:
  size_t mFirst = 0, mEnd = 0, mSpan = 0;
  int64_t mLine[kGrid];
  std::vector<int32_t> mStore;
};

template <typename T, int C>
CLinePlanes<T, C>& SeepPlanes() {
  static CLinePlanes<T, C> planes;
  return planes;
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

  int32_t reach = 0;
  for (int t = 0; t < 8; ++t) reach = std::max(reach, std::abs(ring.entry[t].dx));
  CLinePlanes<T, C>& planes = SeepPlanes<T, C>();
  planes.Prepare(size_t(part->xOrigin) - size_t(reach), size_t(part->xOrigin) + size_t(width) + size_t(reach));
  const size_t span = planes.Span();

  for (uint32_t y = part->yOrigin; y < part->yOrigin + part->info.lines; ++y) {
    const int32_t* tap[8][C];
    for (int t = 0; t < 8; ++t) {
      const int64_t line = int64_t(y) + ring.entry[t].dy;
      const int32_t* base = planes.Get(line, InputLine(s, uint32_t(line))) + part->xOrigin + ring.entry[t].dx;
      for (int c = 0; c < C; ++c) tap[t][c] = base + size_t(c) * span;
    }
    const int32_t* centre[C];
    const int32_t* own = planes.Get(y, InputLine(s, y)) + part->xOrigin;
    for (int c = 0; c < C; ++c) centre[c] = own + size_t(c) * span;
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
        __m256i v[C];
        for (int c = 0; c < C; ++c) v[c] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(tap[t][c] + i));
        FilterAvx2::AddWeighted<C, kShift>(v, level, weight, sum, &total);
      }
      alignas(32) int32_t mean[C][kLanes];
      for (int c = 0; c < C; ++c)
        _mm256_store_si256(reinterpret_cast<__m256i*>(mean[c]), FilterAvx2::Quotient(sum[c], total));
      const int32_t n = std::min(kLanes, width - i);
      for (int32_t j = 0; j < n; ++j)
        for (int c = 0; c < C; ++c) Put<T>(out + size_t(i + j) * kPixel + c * sizeof(T), uint32_t(mean[c][j]));
    }
  }
}

// The sharpening's line: the planes of the pixel's line and of the ring's eight, kept over a
// kernel call.
struct SAusm6Line {
  const int32_t* centre;
  const int32_t* tap[8];
  size_t span;
};
SAusm6Line s_Ausm6;

template <typename T, int C>
CLinePlanes<T, C>& Ausm6Planes() {
  static CLinePlanes<T, C> planes;
  return planes;
}

template <typename T, int C>
void Ausm6BeginPart(int64_t windowStart, int64_t windowEnd) {
  Ausm6Planes<T, C>().Prepare(size_t(windowStart), size_t(windowEnd));
  s_Ausm6.span = Ausm6Planes<T, C>().Span();
}

template <typename T, int C>
void Ausm6BeginLine(int64_t y, const uint8_t* in, const int64_t* ringLines, const uint8_t* const* ringRows,
                    const int32_t* dx) {
  CLinePlanes<T, C>& planes = Ausm6Planes<T, C>();
  s_Ausm6.centre = planes.Get(y, in);
  for (int t = 0; t < 8; ++t) s_Ausm6.tap[t] = planes.Get(ringLines[t], ringRows[t]) + dx[t];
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
      c[ch] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a.centre + size_t(ch) * a.span + x));
      level[ch] = _mm256_srli_epi32(c[ch], kShift);
    }
    for (int t = 0; t < 8; ++t)
      for (int ch = 0; ch < C; ++ch) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a.tap[t] + size_t(ch) * a.span + x));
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
      const __m256i v = _mm256_add_epi32(c[ch], FilterAvx2::Quotient(product, _mm256_set1_epi32(100)));
      _mm256_store_si256(reinterpret_cast<__m256i*>(result[ch]),
                         _mm256_min_epi32(_mm256_max_epi32(v, _mm256_setzero_si256()), top));
    }
    for (int32_t j = 0; j < n; ++j)
      for (int ch = 0; ch < C; ++ch) Put<T>(job.out + size_t(x + j) * kPixel + ch * sizeof(T), uint32_t(result[ch][j]));
  }
}

template <typename T, int C>
void ReleasePlanes() {
  SeepPlanes<T, C>().Release();
  Ausm6Planes<T, C>().Release();
}

}  // namespace

void FastRelease() {
  ReleasePlanes<uint8_t, 1>();
  ReleasePlanes<uint16_t, 1>();
  ReleasePlanes<uint8_t, 3>();
  ReleasePlanes<uint16_t, 3>();
}

const SAusm6Fast* Ausm6FastFor(uint32_t bitsPerPixel) {
  static const bool avx2 = __builtin_cpu_supports("avx2");
  static const SAusm6Fast kFast[4] = {
      {Ausm6BeginPart<uint8_t, 1>, Ausm6BeginLine<uint8_t, 1>, Ausm6PixelsAvx2<uint8_t, 1>},
      {Ausm6BeginPart<uint16_t, 1>, Ausm6BeginLine<uint16_t, 1>, Ausm6PixelsAvx2<uint16_t, 1>},
      {Ausm6BeginPart<uint8_t, 3>, Ausm6BeginLine<uint8_t, 3>, Ausm6PixelsAvx2<uint8_t, 3>},
      {Ausm6BeginPart<uint16_t, 3>, Ausm6BeginLine<uint16_t, 3>, Ausm6PixelsAvx2<uint16_t, 3>}};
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
void FastRelease() {}
}  // namespace Ausm

#endif
