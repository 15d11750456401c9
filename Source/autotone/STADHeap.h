// Input check and histograms (heaps) of the automatic tone engine.
//
//   AdaptiveGammaParamCheck1                  the image description and request, in a fixed
//                                             order; the first refused field gives the code
//   AdaptiveGammaCountHeap_MONO_8bit          grey, 8 bits
//   AdaptiveGammaCountHeap_MONO_Upper16bit    grey, 16 bits, low byte first
//   AdaptiveGammaCountHeap_MONO_Lower16bit    grey, 16 bits, high byte first
//   AdaptiveGammaCountHeap_RGB_24bit          colour, 8 bits a sample
//   AdaptiveGammaCountHeap_RGB_Upper48bit     colour, 16 bits, low byte first
//   AdaptiveGammaCountHeap_RGB_Lower48bit     colour, 16 bits, high byte first
//   ExpandHeap256_to_65536                    a 256-bin heap spread over 65536 bins
//
// One pass over the analysis area counts, per channel, the 8-bit density heap (the high byte
// of a 16-bit sample), the 16-bit density heap of 16-bit layouts, and two edge heaps of the
// absolute 8-bit difference to the left neighbour (x) and to the pixel above (y); a line
// buffer per channel keeps the previous line's values. Bin 0 of every edge heap is doubled at
// the end, and each edge count is the heap's total. Widening gives each of the 256 wide bins
// of a narrow bin an equal share and the remainder to the bins nearest the middle of the span,
// so the total is kept. The check guarantees that every byte read lies inside the image.
#pragma once
#include <cstdint>

#include "STADTypes.h"

constexpr uint32_t kMaxAreaWidth = 10200;  // the widest line the line buffers hold

uint8_t AdaptiveGammaParamCheck1(const uint8_t* requestType, const char* productId, const tagSTAD_IMAGE_INFO* info,
                                 uint16_t* samplesPerPixel, uint16_t* bitsPerSample, uint16_t* byteOrder);

// They fill the heaps and counts of the engine's state (STADState.h).
void AdaptiveGammaCountHeap_MONO_8bit(const tagSTAD_IMAGE_INFO* info, const void* pixels);
void AdaptiveGammaCountHeap_MONO_Upper16bit(const tagSTAD_IMAGE_INFO* info, const void* pixels);
void AdaptiveGammaCountHeap_MONO_Lower16bit(const tagSTAD_IMAGE_INFO* info, const void* pixels);
void AdaptiveGammaCountHeap_RGB_24bit(const tagSTAD_IMAGE_INFO* info, const void* pixels);
void AdaptiveGammaCountHeap_RGB_Upper48bit(const tagSTAD_IMAGE_INFO* info, const void* pixels);
void AdaptiveGammaCountHeap_RGB_Lower48bit(const tagSTAD_IMAGE_INFO* info, const void* pixels);

void ExpandHeap256_to_65536(const uint32_t* heap256, uint32_t* heap65536);
