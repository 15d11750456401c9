// The search's second stage: bare background told from objects.
#pragma once
#include "MC_Image.h"
#include "MC_Param.h"

// The object mask (a kNewPtr block, one byte a pixel: 255 background, 0 object), or null when
// out of memory. The caller keeps the border extension's start and end inside the image.
Pixel8* WhiteBlack4Book(MC_IMAGE_INFO* work, Pixel48* pixels, MC_PARAM* p);
