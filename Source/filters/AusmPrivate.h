// The unsharp mask's machinery, private to its files: Ausm.cpp (entry points and the
// parameter set), AusmBand.cpp (tables, filter shapes, zones, band step), AusmKernels.cpp
// (the pixel kernels) and AusmFast.cpp (the AVX2 smoothing kernel).
#pragma once
#include <cstddef>
#include <cstdint>

#include "Ausm.h"

namespace Ausm {

// An image or a band with its place in the whole image (line 0 is the image's first line).
struct tagAUSM_IMAGE_INFO_EX {
  tagAUSM_IMAGE_INFO info;
  uint32_t xOrigin;
  uint32_t yOrigin;
};

constexpr int kReach = 16;
constexpr int kGrid = 2 * kReach + 1;
constexpr int kListSize = kGrid * kGrid + 1;  // every cell and the end entry
constexpr intptr_t kEndOffset = intptr_t(0x80000000u);

enum : uint8_t { kTap = 0x1, kLeftEdge = 0x2, kRightEdge = 0x4 };

struct tagFILTER_ENTRY {
  int32_t dx, dy, weight;
};

// Offsets are pointer-wide: the carried lines and the band may lie anywhere.
struct tagFILTER_LIST {
  int32_t count;
  tagFILTER_ENTRY entry[kListSize];
  intptr_t basicOffset[kListSize];
  intptr_t realOffset[kListSize];
};

struct tagFILTER_SCOPE {
  int32_t up, down, left, right;
};

struct tagFILTER_INFO {
  int32_t weight[kGrid][kGrid];     // row dy + 16, column dx + 16
  uint8_t attribute[kGrid][kGrid];
  int32_t total;
  tagFILTER_SCOPE scope;
  tagFILTER_LIST a;  // all taps
  tagFILTER_LIST b;  // taps with a tap to their right
  tagFILTER_LIST c;  // right-edge taps
  tagFILTER_LIST d;  // left-edge taps
};

struct tagZONE_INFO {
  tagAUSM_IMAGE_INFO_EX top, left, centre, right, bottom;
};

// The whole images and the running counts of one image.
struct tagALL_IMAGE {
  tagAUSM_IMAGE_INFO_EX src, dst;
  tagAUSM_IMAGE_INFO_EX band, output;
  tagAUSM_IMAGE_INFO_EX consumed, produced;  // their line counts
};

// What the smoothing and the sharpening stage share: the band of a call, the carried lines,
// the lines produced and the zones. The carried lines lie one after another in a buffer with
// room for twice their number, so most calls only append the band's lines.
struct tagSTAGE_INFO {
  tagALL_IMAGE* all;
  const uint8_t* srcBuffer;
  uint32_t srcSize;
  const tagAUSM_IMAGE_INFO_EX* srcInfo;
  uint8_t* dstBuffer;
  uint32_t dstSize;
  tagAUSM_IMAGE_INFO_EX* dstInfo;
  uint8_t* keepBuffer;
  uint32_t keepSize;
  tagAUSM_IMAGE_INFO keepGeometry;  // the image's, lines = capacity = reach up + reach down
  uint8_t* keepFirst;               // the first carried line
  tagAUSM_IMAGE_INFO_EX keep;       // lines: the carried count
  tagAUSM_IMAGE_INFO_EX window;     // the carried lines followed by the band
  tagAUSM_IMAGE_INFO_EX produced;   // the whole destination, lines = lines output so far
  tagZONE_INFO zones;
  uint32_t keepRows;  // rows of the carried buffer
};

struct tagSEEP_INFO;
struct tagAUSM_INFO;
typedef void (*SeepKernel)(tagSEEP_INFO*, const tagAUSM_IMAGE_INFO_EX*);
typedef void (*AusmKernel)(tagAUSM_INFO*, const tagAUSM_IMAGE_INFO_EX*);

struct tagSEEP_INFO {
  tagSTAGE_INFO stage;
  tagSEEP_DATA data;
  tagFILTER_INFO ring;
  SeepKernel pfnBorder, pfnCenter;
};

struct tagAUSM_INFO {
  tagSTAGE_INFO stage;
  tagAUSM_DATA data;
  tagFILTER_INFO active;  // a copy of the cross or of the disc: its reach is the stage's
  tagFILTER_INFO cross, diagonal, disc, ring;
  AusmKernel pfnBorder, pfnCenter;
  uint64_t discMultiplier;  // division by the disc's taps as a multiply and shift
  uint32_t discShift;
  int32_t discHeight[kGrid];  // by dx + 16: the disc's reach up and down in that column, -1 none
};

struct tagCOPY_INFO {
  tagALL_IMAGE* all;
  const uint8_t* fromBuffer;
  uint32_t fromSize;
  const tagAUSM_IMAGE_INFO_EX* from;
  uint8_t* toBuffer;
  uint32_t toSize;
  tagAUSM_IMAGE_INFO_EX* to;
};

inline uint32_t BytesPerPixel(const tagAUSM_IMAGE_INFO& i) { return uint32_t(i.samplesPerPixel) * i.bitsPerSample / 8; }

// Tables.
extern uint8_t s_bAbsDiffByte[256 * 256];
void InitAbsDiff();
void InitWeightTable(tagSEEP_DATA* seep);
void InitDosageTable(tagAUSM_DATA* ausm);
// Exact division of sums below 2^26 by divisors up to 1024: multiplier and shift.
void DivisionBy(uint32_t divisor, uint64_t* multiplier, uint32_t* shift);
extern uint64_t s_WeightDivMultiplier[1024];
extern uint8_t s_WeightDivShift[1024];

// Filter shapes.
void FilterSet4a(tagFILTER_INFO* f, double radius);
void FilterSet4b(tagFILTER_INFO* f, double radius);
void FilterSet8(tagFILTER_INFO* f, double radius);
void FilterSetCircle(tagFILTER_INFO* f, double radius);
void FilterSetAttribute(tagFILTER_INFO* f);
void FilterCheckEdge(tagFILTER_INFO* f);
void FilterCalcBasicOffset(tagFILTER_INFO* f, const tagAUSM_IMAGE_INFO_EX& image);
void FilterCalcRealOffset(tagFILTER_LIST* list, const tagSTAGE_INFO& stage, uint32_t y);

// Zones, band step and copies.
void DivideImage(const tagAUSM_IMAGE_INFO_EX& image, const tagFILTER_SCOPE& scope, tagZONE_INFO* zones);
void ResizeZone(tagAUSM_IMAGE_INFO_EX* zone, const tagAUSM_IMAGE_INFO_EX& limit);
void SeepBandExec(tagSEEP_INFO* seep);
void AusmBandExec(tagAUSM_INFO* ausm);
void CopyBandExec(tagCOPY_INFO* copy);
void CopyBandBack(tagCOPY_INFO* copy);

// Where line y of the window starts: among the carried lines or in the band.
inline const uint8_t* InputLine(const tagSTAGE_INFO& s, uint32_t y) {
  if (y < s.srcInfo->yOrigin) return s.keepFirst + size_t(y - s.keep.yOrigin) * s.keepGeometry.rowBytes;
  return s.srcBuffer + size_t(y - s.srcInfo->yOrigin) * s.srcInfo->info.rowBytes;
}

inline uint8_t* OutputLine(const tagSTAGE_INFO& s, uint32_t y) {
  return s.dstBuffer + size_t(y - s.dstInfo->yOrigin) * s.dstInfo->info.rowBytes;
}

// Kernels, by bits per pixel (8, 16, 24, 48).
struct tagSEEP_KERNELS {
  SeepKernel border, center;
};
struct tagAUSM_KERNELS {
  AusmKernel border, center;
};
const tagSEEP_KERNELS* SeepKernelsFor(uint32_t bitsPerPixel);
const tagAUSM_KERNELS* Ausm5KernelsFor(uint32_t bitsPerPixel);
const tagAUSM_KERNELS* Ausm6KernelsFor(uint32_t bitsPerPixel);
// The smoothing's centre zone from per-line tap pointers, or eight pixels at once over planes
// of the ring's lines where the processor has AVX2 (AusmFast.cpp; null without it).
SeepKernel SeepRowKernelFor(uint32_t bitsPerPixel);
SeepKernel SeepRowsFastFor(uint32_t bitsPerPixel);
// The disc-and-ring row kernel's pixels where the ring lies inside, eight at once (AusmFast.cpp):
// beginPart for each call with the window across, beginLine at each line with the pixel's line
// and the ring's eight (clamped into the window) and offsets across, then pixels for each run,
// whose disc sums (sample by sample) are made. Null without AVX2 or with the plain kernels.
struct SAusm6Args {
  uint8_t* out;
  int64_t firstX;
  int32_t n;
  const uint32_t* discSums;
  uint64_t multiplier;
  uint32_t shift;
  const int32_t* const* table;
};
struct SAusm6Fast {
  void (*beginPart)(int64_t windowStart, int64_t windowEnd);
  void (*beginLine)(int64_t y, const uint8_t* in, const int64_t* ringLines, const uint8_t* const* ringRows,
                    const int32_t* dx);
  void (*pixels)(const SAusm6Args& job);
};
const SAusm6Fast* Ausm6FastFor(uint32_t bitsPerPixel);
// The fast kernels keep planes of lines from call to call of an image; its end frees them.
void FastRelease();
// The disc and the ring as column sums over whole runs of a line, for every zone.
AusmKernel Ausm6RowKernelFor(uint32_t bitsPerPixel);
// Test hook: the plain kernels only, to hold the row kernels to them.
void AusmUsePlainKernels(bool plain);
bool AusmPlainKernels();
void Ausm5BlockCenter24MMX(tagAUSM_INFO* info, const tagAUSM_IMAGE_INFO_EX* part);
void Ausm6BlockCenter24MMX(tagAUSM_INFO* info, const tagAUSM_IMAGE_INFO_EX* part);
void Ausm6BlockCenter24EMMX(tagAUSM_INFO* info, const tagAUSM_IMAGE_INFO_EX* part);

}  // namespace Ausm
