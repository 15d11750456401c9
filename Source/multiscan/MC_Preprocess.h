// The search's first stage: the prescan reduced to the linear-light work image.
#pragma once
#include "MC_Image.h"
#include "MC_Param.h"

// The work image (a kNewPtr block, packed Pixel48) with its width and height written to work,
// or null: no memory, a depth other than 8 or 24 bits, or an empty work image.
Pixel48* ImagePreprocessing(MC_IMAGE_INFO* image, void* pixels, MC_IMAGE_INFO* work, MC_PARAM* p);
