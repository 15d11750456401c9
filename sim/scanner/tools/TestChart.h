// The test chart put on the simulated glass by default: a grid with known geometry (a black
// line 3 pixels wide on every inch, light lines every quarter inch), grey steps, colour
// patches, ramps, bar groups of known width and some text, drawn at a given resolution on
// a US letter page (8.5 x 11.69 inches, the glass).
#pragma once
#include <cstddef>
#include <vector>

#include "MacTypes.h"

struct TestChart {
  UInt32 width = 0, height = 0, dpi = 0;
  std::vector<UInt8> rgb;
};

TestChart MakeTestChart(UInt32 dpi);
// The chart's 5 x 7 glyph of a character (seven rows, bit 4 the leftmost column), or null.
const UInt8* TestChartGlyph(char c);
// Writes the chart as an 8-bit sRGB PNG that states its resolution; false on failure.
bool WriteTestChartPNG(const TestChart& chart, const char* path);
// Writes rows of pixels as a PNG that states its resolution: 8-bit RGB, or one bit a pixel
// with a set bit black; false on failure.
bool WritePngRows(const char* path, UInt32 width, UInt32 height, UInt32 dpi, bool rgb, const UInt8* rows,
                  size_t rowBytes);

// A glass image as a file holds it: encoded samples, grey or RGB, 8 or 16 bits, and what the
// file says of their encoding.
struct GlassFile {
  enum class Encoding : UInt8 { Unstated, SRGB, Gamma, Profile };
  UInt32 width = 0, height = 0, dpi = 0;
  UInt8 channels = 3;  // 1 or 3
  UInt8 bits = 8;      // 8 or 16
  bool interlaced = false;
  std::vector<UInt16> samples;  // row by row, 0 to 255 or 65535
  Encoding encoding = Encoding::SRGB;
  double gamma = 1.0;          // the gAMA chunk's: sample = reflectance ^ gamma
  std::vector<UInt8> profile;  // the iCCP chunk's ICC profile
};
bool WriteGlassPNG(const GlassFile& file, const char* path);
