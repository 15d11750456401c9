// Measures of the photo search: luminance, saturation, lengths and angles.
#pragma once
#include <algorithm>

#include "MC_Image.h"

// Inline, since the search's passes take them for every pixel. First the measures of loose
// samples, as the block selection takes them.
inline int calcLuminance(int r, int g, int b) { return (3 * r + 6 * g + b) / 10; }
inline int calcSaturation(int r, int g, int b) { return std::max({r, g, b}) - std::min({r, g, b}); }
// (3R + 6G + B) / 10, integer division; a grey pixel's sample.
inline int CalcLuminance(const Pixel48& p) { return calcLuminance(p.r, p.g, p.b); }
inline int CalcLuminance(const Pixel24& p) { return calcLuminance(p.r, p.g, p.b); }
inline int CalcLuminance(const Pixel8& p) { return p.v; }
// Largest channel minus smallest.
inline int calcSaturation(const Pixel48& p) { return calcSaturation(p.r, p.g, p.b); }
double CalcLength(int x1, int y1, int x2, int y2);
// Angle in radians between vectors a and b; 2 pi when either is (0, 0).
double CalcAngle(int ax, int ay, int bx, int by);
