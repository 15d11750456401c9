// The crop searches of the multiple-document mode as the image class calls them: finding the
// photographs on an image and deskewing and trimming one area of it. The searches themselves
// come with the multiple-document mode; what stands here answers as they do for a glass with
// nothing on it.
#pragma once
#include <cstdint>

#include "SPoly.h"
#include "TArray.h"

// An image handed to the searches; the colour mode is 1 grey 8, 2 grey 16, 3 colour 24 or
// 5 colour 48.
struct SMCImageInfo {
  uint32_t colorMode;
  uint32_t width;
  uint32_t height;
  uint32_t rowBytes;
  uint32_t xResolution;
  uint32_t yResolution;
  uint32_t xOrigin;
  uint32_t yOrigin;
  unsigned char* pixels;
};

// What a search gives: bit 1 the polygon around all photographs, bit 2 one a photograph.
enum EGetCropMode : uint32_t { kCropOverall = 1, kCropEach = 2, kCropOverallAndEach = 3 };

constexpr short kErrNothingFound = -20015;
constexpr short kErrEmptyAdjustedImage = -20005;

class CMultiCropThread {
 public:
  CMultiCropThread() = delete;
  // Appends the polygons the mode asks for; 0 or an error code.
  static short DoSearchOnImage(const SMCImageInfo& image, EGetCropMode mode, TArray<SPoly>* crops,
                               unsigned long* found);
  // New pixels (the caller frees them with kDisposePtr) described by result; 0 on success.
  static short DoAdjustImage(SPoly& area, const SMCImageInfo& source, SMCImageInfo& result, uint8_t flag);
};
