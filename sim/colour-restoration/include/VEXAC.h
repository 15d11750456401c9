// The colour restoration library: corrects the fading of old colour photographs. VEXACInciry
// measures an area of a finished image into a correction block; VEXACExecute corrects one
// line with that block. The block's contents are the library's own.
#pragma once
#include <cstdint>

#define VEXAC_EXPORT __attribute__((visibility("default")))

// The correction block: two records of 3288 bytes.
constexpr uint32_t kVEXACBlockSize = 6576;
constexpr uint32_t kVEXACRecordSize = 3288;

// The area measured: width and height in pixels, the distance between the starts of two
// rows, a spare word, samples (3) and bits per sample (8 or 16, 16-bit samples in the
// machine's byte order).
struct tagVEXAC_AREA_INFO {
  uint32_t width;
  uint32_t height;
  uint32_t rowBytes;
  uint32_t spare;
  uint8_t samplesPerPixel;
  uint8_t bitsPerSample;
};

// One line to correct.
struct tagVEXAC_LINE_INFO {
  uint32_t width;
  uint32_t rowBytes;
  uint8_t samplesPerPixel;  // 3
  uint8_t bitsPerSample;    // 8 or 16
};

// Result codes (0 is success).
enum : uint32_t {
  kVEXACNullArgument = 16,
  kVEXACBadSamples = 17,
  kVEXACBadBits = 18,
  kVEXACNoWidth = 19,
  kVEXACNoHeight = 20,
  kVEXACShortRows = 21,
  kVEXACBadLevel = 48,
  kVEXACBadBlock = 64,
};

extern "C" {
// flags: {film, negative film}; level 0 to 2, light to strong. The parameter data may be null.
VEXAC_EXPORT uint32_t VEXACInciry(void* paramData, uint32_t paramSize, const char* productName, const uint16_t flags[2],
                                  void* block, uint16_t level, const tagVEXAC_AREA_INFO* area, const void* firstPixel);
// Input and output may be the same line.
VEXAC_EXPORT uint32_t VEXACExecute(const void* block, const tagVEXAC_LINE_INFO* line, const void* input, void* output);
}
