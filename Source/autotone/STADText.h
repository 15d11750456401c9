// Text tone curves of the automatic tone engine.
//
//   AnalyzeGammaText    shadow, middle and highlight points and a gamma from the 256-bin
//                       working heap
//   AdaptiveGammaText   the text curve into the first table
//
// The analysis cuts a clip volume off each end of the heap (a fraction of the sample count
// times the highlight or shadow clip factor), takes log10 of the bin counts inside, and finds
// on the cumulative log mass the window of levels that carry it and the level where half of it
// lies. No more than 128 levels are cut from both ends together: a window that would cut more
// is widened on the side that cut more (result 0x1008 instead of 0x1000). The window is split
// at the half level and half-way to each end into four zones; the share of log mass in the two
// outer zones is the measured gamma, raised to an effect percentage and limited to
// [1/2.80, 2.80]. A heap whose window holds no bin of two or more samples has no log mass to
// measure: its middle is half-way between shadow and highlight and its gamma 1.
//
// The curve is 0 up to the shadow point and full range from the highlight point on; between
// them two power segments with the gamma meet at the middle point, and a second gamma set in
// the parameters bends the whole span further. The parameters are those of IPPforSTAD; the
// analysis writes LogHeap.
#pragma once
#include <cstdint>

#include "STADTypes.h"

uint16_t AnalyzeGammaText(const uint32_t* heap, uint32_t samples, double* gamma, uint16_t* highlight,
                          uint16_t* middle, uint16_t* shadow);

// The image description and the result record are not read. Returns 0x1000 or 0x1008.
uint32_t AdaptiveGammaText(const uint32_t* heap, uint32_t samples, const tagSTAD_IMAGE_INFO* info,
                           const tagSTAD_GAMMA_INFO* result, void* table);
