// The pixel work of the dust-removal filter, private to it: the neighbourhood mask with its
// offset lists, the sliding local histogram, the level windows and the line kernels. See
// Prim2Kernels.cpp for the method.
#pragma once
#include <cstdint>

#include "FilterSamples.h"
#include "Prim2.h"

namespace prim2 {

constexpr int kMaskSide = 67;  // dx, dy in -33..33; only -32..32 can be inside
constexpr int kMaskCentre = 33;
constexpr int kMaskReach = 32;
constexpr int kMaskPoints = kMaskSide * kMaskSide;
constexpr int32_t kListEnd = INT32_MIN;

// Mask values: inside, and the sides on which the neighbour is outside.
enum : uint8_t { kInside = 1, kRightOut = 2, kLeftOut = 4, kAboveOut = 8, kBelowOut = 16 };
enum { kAllPoints, kInnerPoints, kRightEdge, kLeftEdge, kBorder, kListCount };

struct tagFILTER_INFO {
  uint8_t mask[kMaskSide][kMaskSide];  // [dy + 33][dx + 33]
  int32_t dx[kMaskPoints];
  int32_t dy[kMaskPoints];
  uint16_t count[kListCount];
  int32_t list[kListCount][kMaskPoints + 1];  // byte offsets, each ended by kListEnd
};

struct tagLOCAL_HISTOGRAM {
  uint32_t count[256];
  uint32_t total;
  uint32_t half;
  uint8_t median;
  uint8_t minimum;
  uint8_t maximum;
};

struct tagLINE_INFO {
  uint32_t firstX;
  uint32_t endX;  // excluded
  uint32_t y;     // whole-image line
};

// One step of a level window table; a table ends with an entry whose fields are all -1.
struct SLevelWindow {
  int32_t first;
  int32_t last;
  int32_t low;
  int32_t high;
};
constexpr int kLevelWindows = 258;

// What a kernel reads and writes: the call's window, the output band and the carried lines.
struct SPrim2Band {
  const tagPRIM2_PARAM* param;
  const tagPRIM2_IMAGE_INFO* work;
  const uint8_t* workBuffer;
  const tagPRIM2_IMAGE_INFO* dest;
  uint8_t* destBuffer;
  const tagPRIM2_IMAGE_INFO* keep;
  uint8_t* keepBuffer;
};

typedef uint32_t (*Prim2LineKernel)(const SPrim2Band& band, const tagLINE_INFO& line);

enum { kMarginTop, kMarginBottom, kMarginLeft, kMarginRight };

// What an image's first band fixes: the kernel, what it needs done once a band before its
// lines (or null), and the margins in which lines and columns pass unfiltered.
struct SPrim2Setup {
  Prim2LineKernel kernel;
  void (*prepare)(const SPrim2Band& band);
  uint16_t margin[4];
};

void FilterMakeCircle(tagFILTER_INFO* f, double radius);
void FilterMakeSquare(tagFILTER_INFO* f, double radius);
void FilterSetAttribute(tagFILTER_INFO* f);
void FilterCalcOffset(tagFILTER_INFO* f, const tagPRIM2_IMAGE_INFO* image);

void ResetLocalHistogram(tagLOCAL_HISTOGRAM* h);
void CalcMedianLevel(tagLOCAL_HISTOGRAM* h, uint8_t pixel);
bool IsMinLevel(tagLOCAL_HISTOGRAM* h, uint8_t level);
bool IsMaxLevel(tagLOCAL_HISTOGRAM* h, uint8_t level);
void CalcMaxLevel(tagLOCAL_HISTOGRAM* h);
void CalcMinLevel(tagLOCAL_HISTOGRAM* h);

void InitDiffernceTable();

// Where the photo kernels' jump test looks: the near and far neighbours on the left and above.
struct SJumpReach {
  size_t nearLeft, farLeft, nearUp, farUp;
};

template <int kBytes>
inline SJumpReach JumpReach(const tagPRIM2_PARAM& prm, size_t rowBytes) {
  return {size_t(prm.nearDistance) * kBytes, size_t(prm.farDistance) * kBytes, prm.nearDistance * rowBytes,
          prm.farDistance * rowBytes};
}

// Whether a run starts at px, whose levels are p: D, the sum of both differences (x 3 for
// grey, over the channels for colour), reaches the threshold across or down.
template <int C, int S>
inline bool JumpsAt(const uint8_t* px, const uint8_t* p, const SJumpReach& r, uint32_t threshold) {
  using FilterSamples::Level;
  auto diff = [](uint8_t a, uint8_t b) { return uint32_t(a > b ? a - b : b - a); };
  uint32_t across = 0, down = 0;
  for (int c = 0; c < C; ++c) {
    across += diff(p[c], Level<S>(px - r.nearLeft + c * S)) + diff(p[c], Level<S>(px - r.farLeft + c * S));
    down += diff(p[c], Level<S>(px - r.nearUp + c * S)) + diff(p[c], Level<S>(px - r.farUp + c * S));
  }
  if (C == 1) {
    across *= 3;
    down *= 3;
  }
  return across >= threshold || down >= threshold;
}

// For the fast kernels (Prim2Fast.cpp): the image's mask, the level windows of channel c (0
// red, 1 green, 2 blue) and the window test.
const tagFILTER_INFO& ImageFilter();
const SLevelWindow* LevelWindows(int channel);
bool HasDominantWindow(const tagLOCAL_HISTOGRAM& h, const SLevelWindow* table, uint32_t need);

uint8_t* CalcAdrsAt(const tagPRIM2_IMAGE_INFO* image, const void* buffer, int32_t x, int32_t y);

// The first-band set-up of the two filtering variants, for the image of the source band.
void SetupPhoto(const tagPRIM2_PARAM& param, const tagPRIM2_IMAGE_INFO& source, SPrim2Setup* setup);
void SetupText(const tagPRIM2_PARAM& param, const tagPRIM2_IMAGE_INFO& source, SPrim2Setup* setup);

uint32_t PhotoLine8(const SPrim2Band& band, const tagLINE_INFO& line);
uint32_t PhotoLine16(const SPrim2Band& band, const tagLINE_INFO& line);
uint32_t PhotoLine24(const SPrim2Band& band, const tagLINE_INFO& line);
uint32_t PhotoLine48(const SPrim2Band& band, const tagLINE_INFO& line);
// The photo kernels' fast form: the same output, the histograms built only where a run needs them.
uint32_t PhotoLineFast8(const SPrim2Band& band, const tagLINE_INFO& line);
uint32_t PhotoLineFast16(const SPrim2Band& band, const tagLINE_INFO& line);
uint32_t PhotoLineFast24(const SPrim2Band& band, const tagLINE_INFO& line);
uint32_t PhotoLineFast48(const SPrim2Band& band, const tagLINE_INFO& line);
void UseKernels(EPrim2Kernels kernels);
uint32_t TextLine8(const SPrim2Band& band, const tagLINE_INFO& line);
uint32_t TextLine16(const SPrim2Band& band, const tagLINE_INFO& line);
uint32_t TextLine24(const SPrim2Band& band, const tagLINE_INFO& line);
uint32_t TextLine48(const SPrim2Band& band, const tagLINE_INFO& line);

}  // namespace prim2
