// Records of the photo search: pixels, image descriptions, points, rectangles and the found
// photos. Coordinates of a result are work-image pixels (BasisResolution dpi), x to the right
// and y downwards from the prescan's top-left pixel.
#pragma once
#include <cstdint>

// Results of the search and its stages besides 0.
constexpr int kMCFailure = 224;         // out of memory, an unsupported depth, an empty work image
constexpr int kMCParamOutOfRange = 2;   // a parameter outside the work image or resolutions

struct Pixel8 {
  uint8_t v;
};
struct Pixel24 {
  uint8_t r, g, b;
};
struct Pixel48 {
  uint16_t r, g, b;
};

// Input rows are rowBytes apart; the images the search makes are packed. The origin is the
// image's place on the glass, read only by the trimming of a found photo.
struct MC_IMAGE_INFO {
  uint16_t width;
  uint16_t height;
  uint16_t xResolution;
  uint16_t yResolution;
  uint16_t rowBytes;
  uint16_t bitsPerPixel;  // 8 or 24 for an input image, 48 for the work image
  uint16_t xOrigin;
  uint16_t yOrigin;
};

struct MC_POINT {
  int32_t x;
  int32_t y;
};

struct MC_RECT {
  int32_t x0, y0, x1, y1;
};

// Bounding box (inclusive), then the corners from the one nearest the top-left, clockwise on
// the screen for an upright photo: top-left, top-right, bottom-right, bottom-left.
struct MC_PICTURE_INFO {
  int32_t x0, y0, x1, y1;
  MC_POINT corner[4];
};

// Entry 0 is the area of all found photos, entries 1 .. count - 1 the photos.
constexpr int kMCMaxPictures = 16;
struct MC_SEARCH_RESULT {
  uint16_t count;
  MC_PICTURE_INFO info[kMCMaxPictures];
};

static_assert(sizeof(Pixel8) == 1 && sizeof(Pixel24) == 3 && sizeof(Pixel48) == 6, "packed pixels");
static_assert(sizeof(MC_IMAGE_INFO) == 16, "eight 16-bit fields");
static_assert(sizeof(MC_POINT) == 8 && sizeof(MC_RECT) == 16, "32-bit coordinates");
static_assert(sizeof(MC_PICTURE_INFO) == 48, "box and four corners");
static_assert(sizeof(MC_SEARCH_RESULT) == 4 + 16 * 48, "count, padding, sixteen entries");
static_assert(sizeof(int) == 4, "labels are 32-bit");
