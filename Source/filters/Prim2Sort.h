// The photo kernels of the dust filter for small neighbourhoods by sorting, private to the
// filter: the same output as the plain kernels, many pixels at once. See Prim2Sort.cpp.
#pragma once
#include <cstddef>
#include <cstdint>

#include "Prim2Kernels.h"

namespace prim2 {

// What the sorting kernels know of an image's set, fixed on its first band.
struct SSortImage {
  int channels;     // 1 grey, 3 colour
  int sampleBytes;  // 1 or 2
  int columns;      // the square's side, 0 for the cross
  uint32_t points;  // the neighbourhood's point count
  uint32_t need;    // points a dominant level window holds at the least
  uint32_t nearDistance, farDistance;
  uint32_t jumpThreshold;
  uint32_t differenceThreshold;
  // For channel c, the top of the widest window whose bottom is at or below each level, and
  // the least and the most that top stands above the level (a window that reaches 255 left
  // out of the least; a least below 0 proves nothing).
  int16_t top[3][256];
  int rise[3][2];
  // For the larger squares, by bins of sixteen levels: the last bin a window whose bottom lies
  // in a bin can reach, and the bins a window from the bin's first level covers whole.
  uint8_t lastBin[3][16];
  uint8_t wholeBins[3][16];
  int runLength;
  // The run through four pixels, by their jumps and whether each may be replaced: for each
  // count of the run's pixels left on entry (0 to 3), six bits at 6 x that count, the pixels
  // replaced and above them the pixels left after.
  uint32_t runStep[16][16];
};

// One line for the kernels: channel c's levels of the line at plane[c], those of the line dy
// below at plane[c] + dy x rowStep, each row readable 128 bytes past its width; the output
// line at out.
struct SSortLine {
  const uint8_t* plane[3];
  ptrdiff_t rowStep;
  uint8_t* out;
  uint32_t firstX;
  uint32_t endX;
};

struct SSortKernels {
  void (*line)(const SSortImage& image, const SSortLine& line);
  // Rows first..end - 1 of a band (rowBytes apart) into their level planes: channel c of row r
  // at planes + (r x channels + c) x stride.
  void (*planes)(const SSortImage& image, const uint8_t* rows, size_t rowBytes, uint32_t first, uint32_t end,
                 uint32_t width, uint8_t* planes, size_t stride);
};

// The kernels of the processor's baseline and, on processors that have it, of AVX2.
const SSortKernels* SortKernelsBase();
const SSortKernels* SortKernelsAvx2();

// Whether the plane kernels serve the image: level windows whose bottoms and tops both rise,
// and a processor they are built for (the cross and the squares up to 7 x 7 by sorting, the
// larger squares by histograms).
bool SortServes();
// Fixes the image's set for the sorting kernels (SetupPhoto, on the first band); baseline
// keeps to the build every x86-64 processor runs.
void SortSetup(const tagPRIM2_PARAM& param, const tagPRIM2_IMAGE_INFO& source, int reach, bool baseline);
// Before a band's lines: the level planes of its work window, cut among a lent team.
void SortBand(const SPrim2Band& band);
// Releases the planes at an image's end.
void SortEnd();
// The photo line kernel of the sorting kernels, at every depth.
uint32_t PhotoLineSort(const SPrim2Band& band, const tagLINE_INFO& line);

}  // namespace prim2
