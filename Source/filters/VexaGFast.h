// The fast form of the grain filter's centre kernel, private to the filter: the same output as
// the plain kernels in VexaGKernels.cpp, by other means. See VexaGFast.cpp for the method.
#pragma once
#include <cstdint>

#include "VexaGKernels.h"

namespace vexag {

// What the fast kernel reads of an image: the masks, the zones and the set.
struct SFastImage {
  const tagVEXAG_PARAM* param;
  const tagFILTER_INFO* mean;
  const tagFILTER_INFO* median;
  const tagRASTER_INFO* raster;
  const SZoneInfo* zone;
};

// Planes for every ring slot of the image; false without memory for them (the plain kernels
// then serve the image).
bool FastPrepare(const SFastImage& image);
void FastRelease();
bool FastReady();
// The line the caller has just written into a ring slot, split into its planes.
void FastTakeLine(uint32_t slot);
// Pixels firstX..endX - 1 of output line y, every one with both masks inside the image across
// (lines near the top and bottom repeat their edge lines, as the plain edge kernel does).
void FastCentre(uint32_t y, uint32_t firstX, uint32_t endX, uint8_t* outputLine);

}  // namespace vexag
