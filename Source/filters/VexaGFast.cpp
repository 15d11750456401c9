// The fast centre kernel of the grain filter.
//
// Entry points (for VexaGKernels.cpp):
//   FastPrepare, FastRelease   an image's sample planes, one for each ring slot and channel
//   FastTakeLine               a line just written into the ring, split into its planes
//   FastCentre                 the pixels of an output line whose masks lie inside across
//
// The plain kernels visit each neighbour of each pixel in turn through byte offsets into the
// interleaved ring. Here every ring line is also kept as one plane of 16-bit samples per
// channel, and the weighted mean runs the other way round: for each neighbour of the mask, one
// loop over a chunk of pixels, whose loads are contiguous and whose weight look-ups the
// compiler turns into vector gathers. The sums are the same integers in the same order of
// neighbours, so the means are exact. The median's histograms slide along the line as in the
// plain kernel, but the median is followed as the edges move (the count below it kept up to
// date) instead of being searched from level 0 at every pixel. Lines within the masks' reach
// of the top or bottom take the clamped line for each row of the mask, which is what the plain
// edge kernel's clamped offsets read for pixels inside across. While the caller lends a team of
// worker threads (FilterTeam.h) the pixels of a line are cut into parts among them; each part
// starts its own histograms, so the output is the same whatever the cut.
#include "VexaGFast.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "FilterAvx2.h"
#include "FilterSamples.h"
#include "FilterTeam.h"
#include "kNewPtr.h"

namespace vexag {

namespace {

constexpr int kChunk = 64;
constexpr uint32_t kMinPart = 192;  // pixels a part is worth
constexpr int kRows = kMaskSide;    // dy in -16..16

SFastImage s_Image;
char* s_Buffer = nullptr;
uint16_t* s_Plane[kPhases];  // each slot's samples, one plane a channel
uint8_t* s_LevelPlane[kPhases];  // and their 8-bit levels
size_t s_PlaneLength;  // samples from one channel's plane to the next
int32_t s_Weight[kVexaGWeights + 2];

struct SPoint {
  int32_t dx, dy;
};

struct SPoints {
  int n;
  SPoint p[kMaskPoints];
};

SPoints s_MeanPoints, s_Inner, s_Right, s_Left;

void Collect(const tagFILTER_INFO& f, int list, SPoints* out) {
  out->n = f.listCount[list];
  for (int i = 0; i < out->n; ++i) out->p[i] = {f.list[list][i].dx, f.list[list][i].dy};
}

// A channel's histogram with its median followed: below counts the levels under it.
struct SMedian {
  uint32_t count[256];
  uint32_t below;
  uint32_t half;
  uint32_t median;

  void Add(uint32_t l) {
    ++count[l];
    below += l < median;
  }
  void Remove(uint32_t l) {
    --count[l];
    below -= l < median;
  }
  // The lowest level at which the running count reaches half.
  uint32_t Resolve() {
    while (below + count[median] < half) below += count[median++];
    while (median > 0 && below >= half) below -= count[--median];
    return median;
  }
};

// The weighted mean of channel c for pixels i of a chunk, in mean[c][i]. p is the pixels'
// channel 0 plane at the chunk, q each neighbour's; channel c lies c planes on.
template <int C, int S>
inline void MeanChunkOf(uint32_t (*__restrict mean)[kChunk], const uint16_t* p, const uint16_t* const* q, int points,
                        const int32_t* weight, int n) {
  constexpr int kShift = S == 1 ? 0 : 8;
  const size_t plane = s_PlaneLength;
  uint32_t sum[C][kChunk], weights[kChunk];
  for (int c = 0; c < C; ++c)
    for (int i = 0; i < n; ++i) sum[c][i] = 100u * p[c * plane + i];
  for (int i = 0; i < n; ++i) weights[i] = 100;
  for (int k = 0; k < points; ++k) {
    const uint16_t* qk = q[k];
    for (int i = 0; i < n; ++i) {
      int32_t index = 0;
      for (int c = 0; c < C; ++c)
        index += std::abs(int32_t(qk[c * plane + i] >> kShift) - int32_t(p[c * plane + i] >> kShift));
      const uint32_t w = uint32_t(weight[C == 1 ? 3 * index : index]);
      for (int c = 0; c < C; ++c) sum[c][i] += w * qk[c * plane + i];
      weights[i] += w;
    }
  }
  for (int c = 0; c < C; ++c)
    for (int i = 0; i < n; ++i) mean[c][i] = sum[c][i] / weights[i];
}

#if defined(__x86_64__) && defined(__GNUC__)
#define KORA_GRAIN_AVX2 1
// The same sums eight pixels at a time, every neighbour's weight fetched by one gather. Lanes
// past n read the planes' spare samples and are not used. A sum stays below 2^31 (at most 197
// samples x 100 x 65535), so it converts to double exactly, and the quotient of two such
// integers never lies within rounding of the next integer up: its truncation is the integer
// division's.
template <int C, int S>
__attribute__((target("avx2"))) void MeanChunkAvx2(uint32_t (*mean)[kChunk], const uint16_t* p,
                                                   const uint16_t* const* q, int points, const int32_t* weight, int n) {
  constexpr int kShift = S == 1 ? 0 : 8;
  const size_t plane = s_PlaneLength;
  for (int i = 0; i < n; i += 8) {
    __m256i level[C], s[C];
    for (int c = 0; c < C; ++c) {
      const __m256i v = _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + c * plane + i)));
      level[c] = _mm256_srli_epi32(v, kShift);
      s[c] = _mm256_mullo_epi32(v, _mm256_set1_epi32(100));
    }
    __m256i w = _mm256_set1_epi32(100);
    for (int k = 0; k < points; ++k) {
      const uint16_t* qk = q[k] + i;
      __m256i v[C];
      for (int c = 0; c < C; ++c)
        v[c] = _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(qk + c * plane)));
      FilterAvx2::AddWeighted<C, kShift>(v, level, weight, s, &w);
    }
    for (int c = 0; c < C; ++c)
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(mean[c] + i), FilterAvx2::Quotient(s[c], w));
  }
}
#endif

typedef void (*MeanChunkFunction)(uint32_t (*)[kChunk], const uint16_t*, const uint16_t* const*, int, const int32_t*,
                                  int);

template <int C, int S>
MeanChunkFunction MeanChunk() {
#ifdef KORA_GRAIN_AVX2
  static const bool avx2 = __builtin_cpu_supports("avx2");
  if (avx2) return MeanChunkAvx2<C, S>;
#endif
  return MeanChunkOf<C, S>;
}

// The mask's rows for one output line: the channel 0 planes of row y + dy at [dy + 16].
struct SRows {
  const uint16_t* sample[kRows];
  const uint8_t* level[kRows];
};

// Each point of a list as the channel 0 plane of its row, moved by its dx.
template <typename T>
void Pointers(const T* const* rows, const SPoints& list, const T** out) {
  for (int k = 0; k < list.n; ++k) out[k] = rows[list.p[k].dy + kMaskCentre] + list.p[k].dx;
}

template <int C>
inline void AddAll(SMedian* h, const uint8_t* const* points, int n, int32_t x) {
  const size_t plane = s_PlaneLength;
  for (int k = 0; k < n; ++k)
    for (int c = 0; c < C; ++c) h[c].Add(points[k][c * plane + x]);
}
template <int C>
inline void RemoveAll(SMedian* h, const uint8_t* const* points, int n, int32_t x) {
  const size_t plane = s_PlaneLength;
  for (int k = 0; k < n; ++k)
    for (int c = 0; c < C; ++c) h[c].Remove(points[k][c * plane + x]);
}

// floor(v / 256) for either sign.
inline int32_t FloorShift8(int32_t v) { return v >= 0 ? v >> 8 : -((-v + 255) >> 8); }

template <int C, int S>
void RunPart(const SRows& rows, int32_t firstX, int32_t endX, uint8_t* line) {
  const tagVEXAG_PARAM& prm = *s_Image.param;
  const MeanChunkFunction meanChunk = MeanChunk<C, S>();
  const size_t plane = s_PlaneLength;
  std::vector<const uint16_t*> meanPoints(size_t(s_MeanPoints.n) + 1), q(size_t(s_MeanPoints.n) + 1);
  std::vector<const uint8_t*> edges(size_t(s_Inner.n + s_Right.n + s_Left.n) + 1);
  const uint8_t** inner = edges.data();
  const uint8_t** right = inner + s_Inner.n;
  const uint8_t** left = right + s_Right.n;
  Pointers(rows.sample, s_MeanPoints, meanPoints.data());
  Pointers(rows.level, s_Inner, inner);
  Pointers(rows.level, s_Right, right);
  Pointers(rows.level, s_Left, left);

  SMedian h[C] = {};
  for (int c = 0; c < C; ++c) h[c].half = (uint32_t(s_Image.median->count) + 1) / 2;
  AddAll<C>(h, inner, s_Inner.n, firstX);
  uint32_t mean[C][kChunk];
  for (int32_t x = firstX; x < endX; x += kChunk) {
    const int n = std::min<int32_t>(kChunk, endX - x);
    const uint16_t* p = rows.sample[kMaskCentre] + x;
    for (int k = 0; k < s_MeanPoints.n; ++k) q[size_t(k)] = meanPoints[size_t(k)] + x;
    meanChunk(mean, p, q.data(), s_MeanPoints.n, s_Weight, n);
    for (int i = 0; i < n; ++i) {
      const int32_t X = x + i;
      AddAll<C>(h, right, s_Right.n, X);
      uint8_t* out = line + size_t(X) * C * S;
      for (int c = 0; c < C; ++c) {
        const uint32_t median = h[c].Resolve();
        const int32_t m = S == 1 ? int32_t(median) : int32_t(median) * 257;
        const int32_t v0 = p[c * plane + i];
        const int32_t v = v0 + FloorShift8(int32_t(prm.medianStrength) * (m - v0));
        const uint32_t o = (uint32_t(prm.blend) * uint32_t(v) + (16u - prm.blend) * mean[c][i]) >> 4;
        if (S == 1)
          out[c] = uint8_t(o);
        else
          FilterSamples::Store16(out + 2 * c, uint16_t(o));
      }
      RemoveAll<C>(h, left, s_Left.n, X);
    }
  }
}

typedef void (*PartFunction)(const SRows&, int32_t, int32_t, uint8_t*);

PartFunction PartFor(uint32_t samples, uint32_t bits) {
  if (samples == 1) return bits == 8 ? RunPart<1, 1> : RunPart<1, 2>;
  return bits == 8 ? RunPart<3, 1> : RunPart<3, 2>;
}

}  // namespace

bool FastPrepare(const SFastImage& image) {
  FastRelease();
  const tagRASTER_INFO& r = *image.raster;
  const size_t planeLength = size_t(r.width) + 8;  // room for a vector's spare lanes
  const size_t length = planeLength * r.samplesPerPixel * r.ringLines;
  if (length * 3 > INT32_MAX) return false;
  s_Buffer = kNewPtr(long(length * 3));
  if (!s_Buffer) return false;
  uint16_t* samples = reinterpret_cast<uint16_t*>(s_Buffer);
  uint8_t* levels = reinterpret_cast<uint8_t*>(s_Buffer + 2 * length);
  s_Image = image;
  s_PlaneLength = planeLength;
  for (uint32_t slot = 0; slot < r.ringLines; ++slot) {
    s_Plane[slot] = samples + size_t(slot) * r.samplesPerPixel * planeLength;
    s_LevelPlane[slot] = levels + size_t(slot) * r.samplesPerPixel * planeLength;
  }
  for (int d = 0; d < kVexaGWeights; ++d) s_Weight[d] = image.param->weight[d];
  Collect(*image.mean, kAllPoints, &s_MeanPoints);
  Collect(*image.median, kInnerPoints, &s_Inner);
  Collect(*image.median, kRightEdge, &s_Right);
  Collect(*image.median, kLeftEdge, &s_Left);
  return true;
}

void FastRelease() {
  kDisposePtr(s_Buffer);
  s_Buffer = nullptr;
}

bool FastReady() { return s_Buffer != nullptr; }

void FastTakeLine(uint32_t slot) {
  const tagRASTER_INFO& r = *s_Image.raster;
  const uint8_t* line = r.slot[slot];
  const uint32_t channels = r.samplesPerPixel;
  for (uint32_t c = 0; c < channels; ++c) {
    uint16_t* plane = s_Plane[slot] + c * s_PlaneLength;
    uint8_t* levels = s_LevelPlane[slot] + c * s_PlaneLength;
    if (r.bitsPerSample == 8) {
      for (uint32_t x = 0; x < r.width; ++x) levels[x] = uint8_t(plane[x] = line[x * channels + c]);
    } else {
      for (uint32_t x = 0; x < r.width; ++x) {
        plane[x] = FilterSamples::Load16(line + 2 * (x * channels + c));
        levels[x] = uint8_t(plane[x] >> 8);
      }
    }
  }
}

void FastCentre(uint32_t y, uint32_t firstX, uint32_t endX, uint8_t* line) {
  if (firstX >= endX) return;
  const tagRASTER_INFO& r = *s_Image.raster;
  const int32_t lines = int32_t(s_Image.zone->lines);
  SRows rows = {};
  const int32_t top = std::max(s_Image.median->reach[kTop], s_Image.mean->reach[kTop]);
  const int32_t bottom = std::max(s_Image.median->reach[kBottom], s_Image.mean->reach[kBottom]);
  for (int32_t dy = -top; dy <= bottom; ++dy) {
    const uint32_t row = uint32_t(std::clamp<int32_t>(int32_t(y) + dy, 0, lines - 1));
    rows.sample[dy + kMaskCentre] = s_Plane[row % r.ringLines];
    rows.level[dy + kMaskCentre] = s_LevelPlane[row % r.ringLines];
  }
  const PartFunction part = PartFor(r.samplesPerPixel, r.bitsPerSample);
  const uint32_t width = endX - firstX;
  // Several parts a thread, so a thread the system holds back delays only a small one.
  const unsigned threads = StFilterTeam::Size();
  const unsigned parts = threads == 1 ? 1 : std::max(1u, std::min(4 * threads, width / kMinPart));
  auto cut = [&](unsigned i) { return int32_t(firstX + uint64_t(width) * i / parts); };
  StFilterTeam::Run(parts, [&](unsigned i) { part(rows, cut(i), cut(i + 1), line); });
}

}  // namespace vexag
