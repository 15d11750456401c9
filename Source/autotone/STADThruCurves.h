// Through and colour-matched curve generators of the automatic tone engine.
//
//   AdaptiveGammaThru_ver10   the full-range line, or the second base gamma stretched to the
//                             full range; also the colour-matched curve at version 1.0
//   AdaptiveGammaThru_ver11   the prescan's own tone range stretched, ends bent by the knees
//   AdaptiveGammaCMM_ver11    the same with the colour-matched parameters
//   AdaptiveGammaThruCalulateType1 .. Type4, AdaptiveGammaCMM_CalulateType3   the shapes
//
// Version 1.0 does not look at the image: at update level 17 or 34 every colour's base table
// is stretched between the lowest of the colours' outputs at level 0 and the highest at the
// highlight 255 x 256 + 127 (one normalisation keeps the base tables' grey balance), at any
// other level each table is the straight line over the full range. Version 1.1 runs the photo
// analysis with its gamma effects at 0, so its gamma is 1: a line (a power curve of gamma 1 at
// level 17 or 34) from 0 at the midtone minimum to full range at the midtone maximum, its ends
// bent into 0 and full range at the solid point and the catchlight. The midtone volumes and
// factors are fixed from the ratio (1 % and 0.01 %); the ratio is also the knee scale.
#pragma once
#include <cstdint>

#include "STADCurvePrimitives.h"
#include "STADTypes.h"

// The image description and the result record are not read. Returns 128.
uint16_t AdaptiveGammaThru_ver10(const uint32_t* heap, uint32_t samples, uint8_t level,
                                 const tagSTAD_IMAGE_INFO* info, const tagSTAD_GAMMA_INFO* result, void* tableR,
                                 void* tableG, void* tableB);
uint16_t AdaptiveGammaThru_ver11(const uint32_t* heap, uint32_t samples, uint8_t level,
                                 const tagSTAD_IMAGE_INFO* info, const tagSTAD_GAMMA_INFO* result, void* tableR,
                                 void* tableG, void* tableB);
uint16_t AdaptiveGammaCMM_ver11(const uint32_t* heap, uint32_t samples, const tagSTAD_IMAGE_INFO* info,
                                const tagSTAD_GAMMA_INFO* result, void* tableR, void* tableG, void* tableB);

// Highlight and shadow are 8-bit levels.
void AdaptiveGammaThruCalulateType1(uint16_t highlight, uint16_t shadow, void* table);
// Highlight and shadow are outputs of the base table; the range is carried, not read.
void AdaptiveGammaThruCalulateType2(int32_t highlight, int32_t shadow, int32_t range, const uint16_t* base,
                                    void* table);
void AdaptiveGammaThruCalulateType3(double gamma, const STonePoints& points, const SKneeShape& knee, void* table);
void AdaptiveGammaCMM_CalulateType3(double gamma, const STonePoints& points, const SKneeShape& knee, void* table);
// The base table is carried, not read: the photo shape with the gamma.
void AdaptiveGammaThruCalulateType4(double gamma, const STonePoints& points, const SKneeShape& knee,
                                    const uint16_t* base, void* table);
