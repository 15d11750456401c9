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
// Writes the chart as an 8-bit RGB PNG that states its resolution; false on failure.
bool WriteTestChartPNG(const TestChart& chart, const char* path);
// Writes rows of pixels as a PNG that states its resolution: 8-bit RGB, or one bit a pixel
// with a set bit black; false on failure.
bool WritePngRows(const char* path, UInt32 width, UInt32 height, UInt32 dpi, bool rgb, const UInt8* rows,
                  size_t rowBytes);
