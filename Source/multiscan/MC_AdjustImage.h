// Deskew and trimming of one found photo.
#pragma once
#include "MC_Image.h"
#include "MC_Param.h"

constexpr int kMCUnsupportedDepth = 3;
constexpr int kMCFixedOne = 4096;  // positions carry 12 fraction bits

// The photo's quadrilateral cut out upright and trimmed into a new packed block (kNewPtr, the
// caller's). Flags: 1 allows the white-frame pass, 2 halves the result. 0; 3 for a source of
// neither 8 nor 24 bits a pixel; 224 on any failure. After a failed trimming or halving the
// block of the step before is in *dstPixels. An empty quadrilateral or trimmed rectangle gives
// 0 with a width or height of 0 and no block.
int MC_AdjustImage(MC_IMAGE_INFO* src, void* srcPixels, MC_PICTURE_INFO* photo, MC_IMAGE_INFO* dst, void** dstPixels,
                   int flags);

// The quadrilateral resampled upright with margin pixels around it; 0 or 224.
template <class P>
int Rotate(MC_IMAGE_INFO* src, P* srcPixels, MC_IMAGE_INFO* dst, P** dstPixels, MC_PICTURE_INFO* photo,
           MC_POINT margin);
// The bilinear sample at a fixed-point position; 128 where the 2 x 2 block leaves the image.
template <class P>
P GetPixelColor(MC_IMAGE_INFO* info, P* pixels, int, int, int x, int y);
// Crops the image in place to the photo found inside it; 0 or 224 (the old block stays).
template <class P>
int Trimming(MC_IMAGE_INFO* info, P** pixels, MC_PARAM* p, int flags);
// Moves the four sides of rect (x1 and y1 exclusive) to the strongest luminance steps near them.
template <class P>
void Snakes(MC_IMAGE_INFO* info, P* pixels, MC_RECT* rect, MC_POINT start, MC_POINT range, MC_POINT adjust,
            double maxDiff, double whiteTh);
// 1 when rect has bright outer strips and darker ones further in, else 0.
template <class P>
int CheckWhiteFrame(MC_IMAGE_INFO* info, P* pixels, MC_RECT* rect, MC_POINT width, MC_POINT inner, double outerTh,
                    double innerTh);
// Mean 8-bit luminance over x0 <= x < x1, y0 <= y < y1, taken over the part inside the image;
// not a number when nothing of it is.
template <class P>
double CalcMean(MC_IMAGE_INFO* info, P* pixels, int x0, int y0, int x1, int y1);
// Halves the image in place by 2 x 2 means; 0 or 224 (the old block stays).
template <class P>
int Resampling(MC_IMAGE_INFO* info, P** pixels);
