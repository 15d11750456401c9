// The descreen filter: removes the moire of a printed halftone screen from a scan taken at a
// higher resolution, smoothing and reducing it by whole factors in one pass, band by band.
// See Moire.cpp for the method.
#pragma once
#include <cstdint>

// A band of the source or of the destination.
struct tagMOIRE_IMAGE_INFO {
  uint16_t samplesPerPixel;  // 1 grey, 3 RGB interleaved
  uint16_t bitsPerSample;    // 8 or 16 (16-bit samples in the machine's byte order)
  uint32_t width;
  uint32_t rowBytes;
  uint32_t lines;
  uint32_t xResolution;
  uint32_t yResolution;
  uint16_t alignment;  // row bytes are a multiple of it; never 0
};

// The destination of a whole band reduced by the factors, and its size in bytes; 0 when the
// source is not valid (16 and 17 for its samples and bits, as MoireExecute reports them).
uint32_t MoireCalcDestImage(tagMOIRE_IMAGE_INFO* dst, const tagMOIRE_IMAGE_INFO* src, uint16_t reduceX,
                            uint16_t reduceY);
// Filters and reduces one band of an image, top band first; the first and last band flags
// are 0 or 1. Only dst's alignment is read; on success dst describes the rows written.
uint16_t MoireExecute(tagMOIRE_IMAGE_INFO* dst, void* dstBuffer, const tagMOIRE_IMAGE_INFO* src,
                      const void* srcBuffer, uint16_t reduceX, uint16_t reduceY, uint16_t firstBand,
                      uint16_t lastBand, const char* modelCode);
// Ends an image early and frees the lines carried between bands.
uint16_t MoireCancel();

// The model table and the patterns; nothing in the driver calls them.
int32_t MoireGetTable(uint32_t xResolution, uint32_t yResolution, uint16_t reduceX, uint16_t reduceY,
                      const char* modelCode);
int32_t MoireSetTable(uint32_t xResolution, uint32_t yResolution, uint16_t reduceX, uint16_t reduceY,
                      uint8_t pattern, const char* modelCode);
int32_t MoireGetFilterPattern(int32_t index, uint8_t* pattern169);
int32_t MoireSetFilterPattern(int32_t index, const uint8_t* pattern169);

// Result codes of MoireExecute.
enum : uint16_t {
  kMoireBadSamples = 16,
  kMoireBadBits = 17,
  kMoireNoWidth = 18,
  kMoireShortRows = 19,
  kMoireNoLines = 20,
  kMoireBadXResolution = 21,
  kMoireBadYResolution = 22,
  kMoireNoTableRow = 23,
  kMoireBadReduce = 32,
  kMoireNarrow = 33,
  kMoireBadFirstFlag = 48,
  kMoireBadLastFlag = 49,
  kMoireUnknownModel = 64,
  kMoireNoMemory = 224,
  kMoireBadState = 240,
};

// Test hook: run the plain centre kernels (weighted sum over the tap list with per-line byte
// offsets, or the running sum) in place of the row kernels, to hold both to the same output.
void MoireUsePlainKernels(bool plain);
