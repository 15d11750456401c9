// The grain filter: reduces grain line by line, blending an edge-preserving weighted mean of a
// small circle with the median of a larger one. See VexaG.cpp for the protocol; the pixel work
// is in VexaGKernels.
#pragma once
#include <cstdint>

struct tagVEXAG_IMAGE_INFO {
  uint32_t width;
  uint32_t lines;  // the image's total
  uint32_t xResolution;
  uint32_t yResolution;
  uint16_t samplesPerPixel;  // 1 grey, 3 RGB interleaved
  uint16_t bitsPerSample;    // 8 or 16, 16-bit samples in the machine's order
};

// The line exchange: the filter says where the next input line goes (null when it wants no
// more), the caller where an output line goes; ready is 1 when the call wrote one.
struct tagVEXAG_LINE_INFO {
  uint8_t* inputLine;
  uint8_t* outputLine;
  uint16_t outputReady;
};

// The selector of the caller: mode 0 or 1, sub-mode 0 or 1 (read with mode 1), document type.
enum { kVexaGMode, kVexaGSubMode, kVexaGDocumentType };

struct SVexaGPoint {
  double x;  // relative difference 0..1
  double y;  // weight 0..1
};

constexpr int kVexaGWeights = 766;

struct tagVEXAG_PARAM {
  uint16_t classId;   // from the class table, by document type
  uint32_t function;  // 0 copy, 1 filter
  uint8_t blend;      // share of the median part out of 16
  double meanRadius;
  uint32_t pointSetIndex;
  SVexaGPoint point[5];
  uint8_t weight[kVexaGWeights];  // percent, by difference 0..765
  double medianRadius;
  double medianRatio;
  uint32_t medianStrength;  // trunc(256 x ratio)
  uint8_t carried;          // kept with the set, not used
};

enum : uint32_t { kVexaGRead = 0, kVexaGWrite = 1, kVexaGReadPoints = 2 };

// The answer to an image width the filter cannot take.
constexpr uint32_t kVexaGBadWidth = 32;

uint32_t VexaGInit(void* paramBuffer, uint32_t paramSize, const char* productId, const uint16_t selector[3],
                   const tagVEXAG_IMAGE_INFO* image, uint16_t level, tagVEXAG_LINE_INFO* line);
uint32_t VexaGLine(tagVEXAG_LINE_INFO* line);
uint32_t VexaGEnd();
// Reads the set for the keys into the record, writes the record back, or reads only the point
// set the record names.
uint32_t VexaGAccess(void* paramBuffer, uint32_t paramSize, const char* productId, const uint16_t selector[3],
                     const tagVEXAG_IMAGE_INFO* image, uint16_t level, tagVEXAG_PARAM* param, uint32_t accessMode);

// Test hook: the plain kernels define the output; the fast ones, the default, give the same
// bytes, and cut a line among the threads of a team the caller lends (FilterTeam.h).
void VexaGUsePlainKernels(bool plain);
