// The fixed-point resampler: scales a stream of rows from one size to another with integer
// arithmetic only. See kImg_Zoom.cpp for the method.
#pragma once
#include <cstdint>

// Result codes.
constexpr long kZoomErrState = 769;      // call order, null block, or no memory
constexpr long kZoomErrParam = 1776;     // a size of 0 or a pixel layout not handled
constexpr long kZoomErrDivisor = 1777;   // a divisor above the bound of the sample size

// The state block of one open resampler; the caller owns it through the pointer that
// kImg_ZoomOpen sets and kImg_ZoomClose clears.
struct kZoomInfo {
  uint32_t bitsPerPixel;      // 8, 16, 24 or 48
  uint32_t srcWidth;
  uint32_t srcHeight;
  uint32_t dstWidth;
  uint32_t dstHeight;
  uint32_t dstSamples;        // samples per destination row
  uint32_t rowsSent;
  uint32_t rowsRead;          // also the index of the next destination row
  uint32_t rowsReady;
  uint32_t vCursor;           // next word of the vertical enlarge table
  uint32_t* hTable;
  uint32_t* vTable;
  uint32_t hDivisor;
  uint32_t vDivisor;
  uint32_t bufferSelector;    // enlarging vertically: 0 fills line A next, 1 line B
  uint32_t* lineA;
  uint32_t* lineB;
  uint32_t carry;             // reducing vertically: line B also belongs to the next row
  uint32_t pendingFirst;
  uint32_t pendingWhole;
  uint32_t pendingLast;
  // The fast path's row plan, made at open beside the tables (see kImg_ZoomFast.h).
  void* fast;
};

long kImg_ZoomOpen(kZoomInfo** info, long destinationWidth, long destinationHeight,
                   long sourceWidth, long sourceHeight, long bitsPerPixel);
long kImg_ZoomSend(kZoomInfo* info, unsigned char* sourceRow, long* ready);
long kImg_ZoomRead(kZoomInfo* info, unsigned char* destinationRow, long* remaining);
long kImg_ZoomRead2(kZoomInfo* info, unsigned char* destination, long pixelStep,
                    long* remaining);
long kImg_ZoomClose(kZoomInfo** info);

// The resampler's allocator: zero-filled blocks from kNewPtr; the context is not used.
long kMem_NewMemory(void* context, unsigned long size, void* result);
long kMem_DisMemory(void* context, void* pointer);
