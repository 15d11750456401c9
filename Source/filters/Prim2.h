// The dust-removal filter: removes dust specks and small scratches from an image sent band by
// band, top band first. See Prim2.cpp for the method; the pixel work is in Prim2Kernels.
#pragma once
#include <cstdint>

// A band: the source band the caller passes, or the output band the filter describes.
struct tagPRIM2_IMAGE_INFO {
  uint32_t width;
  uint32_t rowBytes;
  uint32_t lines;
  uint32_t xOrigin;      // the caller passes 0
  uint32_t yOrigin;      // the whole-image line of the first line; the caller passes 0xFFFFFFFF
  uint32_t xResolution;  // dpi, equal to the y resolution
  uint32_t yResolution;
  uint16_t bitsPerPixel;  // 8, 16 (grey), 24, 48 (RGB); 16-bit samples in the machine's order
  uint16_t flags;         // kPrim2FirstBand, kPrim2LastBand
};

constexpr uint16_t kPrim2FirstBand = 1;
constexpr uint16_t kPrim2LastBand = 2;
constexpr uint32_t kPrim2NoOrigin = 0xFFFFFFFF;

enum : uint8_t { kPrim2Copy = 0, kPrim2Photo = 1, kPrim2Text = 2 };

// One group of the text variant's speck test.
enum : int { kTextContrast = 0, kTextWindow = 1, kTextTolerance = 2, kTextPercent = 3 };

// The parameter set of an image, chosen by model, document type, resolution and level.
struct tagPRIM2_PARAM {
  uint8_t mode;  // kPrim2Copy, kPrim2Photo, kPrim2Text
  // photo
  uint8_t nearDistance;
  uint8_t farDistance;
  uint16_t jumpThreshold;
  uint8_t redWindow;
  uint8_t greenWindow;
  uint8_t blueWindow;
  uint8_t dominancePercent;
  double radius;
  uint8_t differenceThreshold;
  double windowExponent;
  // text
  double textRadius;
  uint8_t bright[4];  // contrast, window, tolerance, percent
  uint8_t dark[4];
  uint32_t timeStamp;
  uint16_t extraLines;  // lines an output band may exceed its input band by
};

// Filters one band into destBuffer, which holds (source lines + extra lines) x row bytes.
uint32_t Prim2Execute(tagPRIM2_IMAGE_INFO* destInfo, void* destBuffer, tagPRIM2_IMAGE_INFO* srcInfo,
                      void* srcBuffer, uint16_t level, uint16_t documentType, const char* productId,
                      void* paramBuffer, uint32_t paramSize);
// The extra lines of the set for these keys.
uint32_t Prim2BandHeight(uint32_t* extraLines, uint32_t xResolution, uint32_t yResolution, uint16_t level,
                         uint16_t documentType, const char* productId, void* paramBuffer, uint32_t paramSize);
// Releases the lines carried from an image that ended early.
uint32_t Prim2Cancel();
// Reads the set for the keys into the record (readFlag not 0) or writes the record back into it.
uint32_t Prim2Param(tagPRIM2_PARAM* param, uint32_t resolution, uint16_t level, uint16_t documentType,
                    const char* productId, void* paramBuffer, uint32_t paramSize, uint32_t readFlag);

// Test hook: which photo kernels serve the images started from now on. The plain kernels
// define the output; the others give the same bytes: the histogram kernels, for any
// neighbourhood; the sorting kernels as built for every x86-64 processor; the best this
// processor runs (the default: sorting in its widest vectors where they serve, else the
// histograms).
enum EPrim2Kernels { kPrim2PlainKernels, kPrim2HistogramKernels, kPrim2BaselineKernels, kPrim2BestKernels };
void Prim2UseKernels(EPrim2Kernels kernels);
