// The unsharp mask's machinery, private to its files: Ausm.cpp (entry points and the
// parameter set), AusmBand.cpp (tables, filter shapes, zones, band step), AusmKernels.cpp
// (the pixel kernels) and AusmFast.cpp (the AVX2 smoothing and sharpening kernels).
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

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

// The disc's row kernel works in chunks of pixels whose column sums stay in the first-level
// cache.
constexpr int kDiscChunk = 128;
constexpr int kDiscSpan = (kDiscChunk + 2 * kReach) * 3;

// Lines split into one plane of 32-bit samples a channel, pixels first..end - 1 (plane index
// x - first; columns outside lo..hi - 1 repeat the nearest of them), a vector's spare lanes
// after them; line L in slot L mod kPlaneSlots, more than the 34 lines one output line's disc
// reaches from the line before it.
constexpr int kPlaneSlots = kGrid + 3;
constexpr int64_t kNoLine = INT64_MIN;
struct SLinePlanes {
  int64_t first = 0, end = 0, lo = 0, hi = 0;
  size_t span = 0;
  int64_t line[kPlaneSlots];
  std::vector<int32_t> store;
};

// The smoothing's weights of pixel pairs, kept a while for the pixels at the other end: for each
// of the ring's four taps ahead, a row of bytes a line (indexed as the planes), line L in slot
// L mod kPairSlots.
constexpr int kPairSlots = kReach + 2;
struct SPairWeights {
  size_t span = 0;
  int64_t line[4][kPairSlots];
  std::vector<uint8_t> weights;
};

// The working memory of one part of a band (a strip of its columns) for the fast kernels: each
// part has its own, so the parts of a band may run at once on the threads of a team.
struct SAusmScratch {
  SLinePlanes seep, sharp;
  SPairWeights pairs;
  uint32_t columns[kReach + 1][kDiscSpan];  // the plain row kernel's
  uint32_t sums[kDiscChunk * 3];
  std::vector<uint32_t> discSums, discColumns;  // the AVX2 row kernel's
  int64_t discLine = kNoLine;                    // the line discSums are for
};

struct tagSEEP_INFO;
struct tagAUSM_INFO;
// Kernels take the stage, the part of the output to make and the part's working memory (null
// for the plain kernels, which keep to the stage's records).
typedef void (*SeepKernel)(tagSEEP_INFO*, const tagAUSM_IMAGE_INFO_EX*, SAusmScratch*);
typedef void (*AusmKernel)(tagAUSM_INFO*, const tagAUSM_IMAGE_INFO_EX*, SAusmScratch*);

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
  bool oneDosage;             // the three channels' dosage tables are the same
  int16_t dosage16[3][6121];  // the dosage tables in 16 bits, for the vector kernels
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
// The same offsets into the caller's array of count + 1 entries.
void FilterRealOffsets(const tagFILTER_LIST& list, const tagSTAGE_INFO& stage, uint32_t y, intptr_t* real);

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
// The smoothing's centre zone from per-line tap pointers; every zone eight pixels at once over
// planes of the ring's lines where the processor has AVX2 (AusmFast.cpp; null without it).
SeepKernel SeepRowKernelFor(uint32_t bitsPerPixel);
SeepKernel SeepRowsFastFor(uint32_t bitsPerPixel);
// The smoothing's and the four-point sharpening's border zones with the offsets of each line
// kept in the kernel, so that parts may run at once.
SeepKernel SeepBorderRowsFor(uint32_t bitsPerPixel);
const tagAUSM_KERNELS* Ausm5RowKernelsFor(uint32_t bitsPerPixel);
// The disc-and-ring sharpening over a part with AVX2: planes of the lines with the window's
// edge columns repeated, the disc's sums moved down the part a line at a time (AusmFast.cpp;
// null without AVX2 or with the plain kernels).
AusmKernel Ausm6RowsFastFor(uint32_t bitsPerPixel);
// The parts' working memory lives from an image's first band to its end.
SAusmScratch* PartScratch(size_t part);
void FastRelease();
// The disc and the ring as column sums over whole runs of a line, for every zone.
AusmKernel Ausm6RowKernelFor(uint32_t bitsPerPixel);
// Test hook: the plain kernels only, to hold the row kernels to them.
void AusmUsePlainKernels(bool plain);
bool AusmPlainKernels();
void Ausm5BlockCenter24MMX(tagAUSM_INFO* info, const tagAUSM_IMAGE_INFO_EX* part, SAusmScratch*);
void Ausm6BlockCenter24MMX(tagAUSM_INFO* info, const tagAUSM_IMAGE_INFO_EX* part, SAusmScratch*);
void Ausm6BlockCenter24EMMX(tagAUSM_INFO* info, const tagAUSM_IMAGE_INFO_EX* part, SAusmScratch*);

}  // namespace Ausm
