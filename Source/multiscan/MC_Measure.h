// Measures of the photo search: luminance, saturation, lengths and angles.
#pragma once
#include "MC_Image.h"

// (3R + 6G + B) / 10, integer division; a grey pixel's sample.
int CalcLuminance(const Pixel48& p);
int CalcLuminance(const Pixel24& p);
int CalcLuminance(const Pixel8& p);
// Largest channel minus smallest.
int calcSaturation(const Pixel48& p);
// The same measures of loose samples, as the block selection takes them.
int calcLuminance(int r, int g, int b);
int calcSaturation(int r, int g, int b);
double CalcLength(int x1, int y1, int x2, int y2);
// Angle in radians between vectors a and b; 2 pi when either is (0, 0).
double CalcAngle(int ax, int ay, int bx, int by);
