// The pixel work of the grain filter, private to it: the two circular masks with their offset
// lists, the ring raster, the zones and the line functions. See VexaGKernels.cpp for the method.
#pragma once
#include <cstdint>

#include "VexaG.h"

namespace vexag {

constexpr int kMaskSide = 33;  // dx, dy in -16..16
constexpr int kMaskCentre = 16;
constexpr int kMaskPoints = kMaskSide * kMaskSide;
constexpr int kPhases = 33;  // ring slots at the most
constexpr int32_t kNoOffset = INT32_MIN;

enum { kAllPoints, kInnerPoints, kRightEdge, kLeftEdge, kListCount };
enum { kTop, kBottom, kLeft, kRight };

// A mask point and, for each ring phase, the byte distance from the pixel of the line in that
// slot to the point's pixel.
struct SMaskPoint {
  int32_t dx;
  int32_t dy;
  int32_t offset[kPhases];
};

struct tagFILTER_INFO {
  uint8_t mask[kMaskSide][kMaskSide];  // [dy + 16][dx + 16]
  uint8_t reach[4];                    // top, bottom, left, right
  uint16_t count;
  uint16_t listCount[kListCount];
  SMaskPoint list[kListCount][kMaskPoints + 1];  // each ended by {0, 0, kNoOffset...}
  int16_t index[kListCount][kMaskSide][kMaskSide];  // a point's place in a list, -1 for none
};

struct tagRASTER_INFO {
  uint32_t width;
  uint32_t ringLines;
  uint32_t xResolution;
  uint32_t yResolution;
  uint16_t samplesPerPixel;
  uint16_t bitsPerSample;
  uint32_t lineBytes;
  uint32_t size;
  uint8_t* buffer;
  uint8_t* slot[kPhases];
  uint32_t inputSlot;
  uint32_t outputSlot;
};

// Pixels in [xInnerStart, xInnerEnd) of lines in [yInnerStart, yInnerEnd) have both masks
// wholly inside the image.
struct SZoneInfo {
  uint32_t xStart;
  uint32_t xInnerStart;
  uint32_t xInnerEnd;
  uint32_t width;
  uint32_t yStart;
  uint32_t yInnerStart;
  uint32_t yInnerEnd;
  uint32_t lines;
  uint32_t linesRead;
  uint32_t linesWritten;
};

struct tagHISTOGRAM1 {
  uint32_t count[256];
  uint32_t total;
  uint8_t median;
};

void FilterSet(tagFILTER_INFO* f, int32_t x, int32_t y, uint8_t value);
uint8_t FilterGet(const tagFILTER_INFO* f, int32_t x, int32_t y);
void FilterClear(tagFILTER_INFO* f);
void FilterSetCircleSeep(tagFILTER_INFO* f, double radius);
void FilterSetCircle(tagFILTER_INFO* f, double radius);
void FilterScope(tagFILTER_INFO* f);
void FilterCalcOffset(tagFILTER_INFO* f, const tagRASTER_INFO* raster);

void ClearHistogram(tagHISTOGRAM1* h);
void SearchMedianLevel(tagHISTOGRAM1* h);

void InitAbsDiff();

// An image's masks, zones, ring raster and offsets for the set; 241 while a raster is still
// held, 224 without memory for it. The caller's first input line goes to *firstSlot.
uint32_t SetUpImage(const tagVEXAG_PARAM* param, const tagVEXAG_IMAGE_INFO& image, uint8_t** firstSlot);
bool RasterHeld();
// Releases the raster and starts the counts again.
void EndImage();

typedef uint32_t (*VexaGLineFunction)(tagVEXAG_LINE_INFO* line);
VexaGLineFunction ChooseLineFunction(uint32_t function, const tagVEXAG_IMAGE_INFO& image);

// The line functions; the caller has checked the record against the last one returned.
uint32_t CopyLine(tagVEXAG_LINE_INFO* line);
uint32_t VexaGLine8(tagVEXAG_LINE_INFO* line);
uint32_t VexaGLine16(tagVEXAG_LINE_INFO* line);
uint32_t VexaGLine24(tagVEXAG_LINE_INFO* line);
uint32_t VexaGLine48(tagVEXAG_LINE_INFO* line);

}  // namespace vexag
