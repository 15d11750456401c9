// The search's third stage: the objects of the mask as numbered components.
#pragma once
#include "MC_Image.h"

// The label image (a kNewPtr block, one label a pixel: 0 background, 1 .. n the components in
// the raster order of their first pixels) and count = n + 1, or null when out of memory.
int* Labeling(MC_IMAGE_INFO* work, Pixel8* mask, int* count);
// Renumbers the labels present 1, 2, ... in the order of their old values; count becomes the
// number of labels + 1. 0, or 224 when out of memory (the labels are then unchanged).
int NomalizeLabel(MC_IMAGE_INFO* work, int* labels, int& count);
