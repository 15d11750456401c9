// The search's last stage: a quadrilateral fitted to each component and the photos chosen.
#pragma once
#include "MC_Image.h"
#include "MC_Param.h"

// Fills result from the label image (count = labels + 1); always 0.
int Selection(MC_IMAGE_INFO* work, int* labels, int count, MC_SEARCH_RESULT* result, MC_PARAM* p);

// The label's extreme pixels, each the first in raster order: q0 by the diagonals (smallest
// x + y, smallest y - x, largest x + y, largest y - x), q1 by the axes (smallest x, smallest y,
// largest x, largest y).
void GetRectanglePoint(MC_IMAGE_INFO* work, int* labels, int label, MC_POINT q0[4], MC_POINT q1[4]);
// Chooses q0 or q1 by the tilt and makes it a parallelogram on its best corner: 0, or 1 with
// out = q0 when that corner's angle is not strictly between minAngle and maxAngle (degrees).
int NomalizeRect(MC_POINT out[4], MC_POINT const q0[4], MC_POINT const q1[4], double minAngle, double maxAngle);
// The bounding box of the entry's corners.
void CalcPointMinMax(MC_PICTURE_INFO* entry);
// 1 when a corner of a lies inside or on the quadrilateral of b, else 0.
int ColigionDetect(MC_PICTURE_INFO a, MC_PICTURE_INFO b);
// 1 when both sides at the first corner are at least MinLength long, else 0.
int CheckRect(MC_PICTURE_INFO* entry, MC_PARAM* p);
