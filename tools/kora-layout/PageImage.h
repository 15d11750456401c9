// kora-layout's page images.
//   ReadPageImage     a PNG made into the one-bit page the layout library takes
//   WritePageOverlay  an RGB picture written as a whole PNG or not at all
// A page the library cannot analyse (a side above 10200 pixels) is refused from the file's
// header, before anything is allocated for it. A one-bit grey PNG goes straight into the
// library's rows; any other is made one-bit (below half grey is black). libpng's errors come
// back as one line of text
// and its warnings are dropped; the functions that hold libpng's jump keep no object with a
// destructor. The overlay goes into a new file beside the target, renamed over it once whole.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct PageImage {
  int width = 0, height = 0, rowBytes = 0;
  int dpi = 0;                // from the file's pHYs chunk; 0 when it states none in metres
  std::vector<uint8_t> bits;  // one bit a pixel, the leftmost the top bit, set for black
  bool Black(int x, int y) const { return bits[size_t(y) * size_t(rowBytes) + size_t(x) / 8] & (0x80 >> (x % 8)); }
};

// The largest side of a page the layout library analyses.
constexpr int kMostPageSide = 10200;

// Reads the PNG at PATH. False, with why in *error, for a
// file that is not a whole PNG or holds a page larger than the library takes.
bool ReadPageImage(const char* path, PageImage* page, std::string* error);
// Same, from bytes in memory.
bool ReadPageImage(const uint8_t* bytes, size_t size, PageImage* page, std::string* error);

// Writes WIDTH x HEIGHT pixels of RGB at DPI as a PNG at PATH. False, with why in *error,
// when the file could not be written whole; PATH is then as it was before.
bool WritePageOverlay(const char* path, int width, int height, int dpi, const std::vector<uint8_t>& rgb,
                      std::string* error);
