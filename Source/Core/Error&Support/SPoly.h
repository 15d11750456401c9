// A crop polygon: its bounding rectangle and four corners, in the order the crop tools keep.
#pragma once
#include "TRect.h"

struct SPoly {
  TRect<double> bounds;
  TPoint<double> corners[4];
};
