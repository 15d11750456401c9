// The photo search on a prescan of the glass.
#pragma once
#include "MC_Image.h"
#include "MC_Param.h"

// Finds the photos on an 8 or 24-bit image with the thresholds of param. 0 (count 1 when
// nothing was found), 2 when param does not fit the image (nothing written), 224 when out of
// memory or for another depth. The caller clears the result first.
int MC_SearchOnImage(MC_IMAGE_INFO* image, void* pixels, MC_SEARCH_RESULT* result);
