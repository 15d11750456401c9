// The fast row kernels of the resampler: the same results as the plain ones in kImg_Zoom.cpp,
// by other means (reciprocal division, vector instructions where the processor has them).
// Each kernel answers false for a case it does not take; the plain kernel then runs.
#pragma once
#include <cstdint>

#include "kImg_Zoom.h"

// Works out the row plan of an opened block (kept in its fast field); false when out of memory.
bool kImg_ZoomFastPrepare(kZoomInfo& z);
void kImg_ZoomFastRelease(kZoomInfo& z);
bool kImg_ZoomFastHorizontal(const kZoomInfo& z, const unsigned char* row, uint32_t* h);
bool kImg_ZoomFastWrite(const kZoomInfo& z, const uint32_t* cur, const uint32_t* prev,
                        uint32_t pw, uint32_t cw, unsigned char* out, long step);
// a = b x w, or a += b x w, over one row of accumulators.
bool kImg_ZoomFastAccumulate(const kZoomInfo& z, uint32_t* a, const uint32_t* b, uint32_t w,
                             bool add);

// Halving both axes without the fold (decided at open): a source row kept as its horizontal
// halves, and a destination row made of the last two. False for any other block.
bool kImg_ZoomFastSendHalf(kZoomInfo& z, const unsigned char* row);
bool kImg_ZoomFastReadHalf(const kZoomInfo& z, unsigned char* out, long step);

// Test hook: which kernels run. The best are those built for this processor.
enum EZoomKernels { kZoomPlainKernels, kZoomBaseKernels, kZoomBestKernels };
void kImg_ZoomUseKernels(EZoomKernels kernels);
