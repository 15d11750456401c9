// The fast row kernels of the resampler: the same results as the plain ones in kImg_Zoom.cpp,
// by other means (reciprocal division, vector instructions where the processor has them).
// Each kernel answers false for a case it does not take; the plain kernel then runs.
#pragma once
#include <cstdint>

#include "kImg_Zoom.h"

// Works out the row plan of an opened block (kept in its fast field); false when out of memory.
bool kImg_ZoomFastPrepare(kZoomInfo& z);
bool kImg_ZoomFastHorizontal(const kZoomInfo& z, const unsigned char* row, uint32_t* h);
bool kImg_ZoomFastWrite(const kZoomInfo& z, const uint32_t* cur, const uint32_t* prev,
                        uint32_t pw, uint32_t cw, unsigned char* out, long step);

// Test hook: false makes every kernel answer false, so the plain kernels run.
void kImg_ZoomUseFastPath(bool on);
