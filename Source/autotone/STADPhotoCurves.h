// Photo and illustration curve generators of the automatic tone engine.
//
//   AdaptiveGammaPhoto_ver10, AdaptiveGammaIllustration_ver10   version 1.0
//   AdaptiveGammaPhoto_ver11, AdaptiveGammaIllustration_ver11   version 1.1
//   AdaptiveGammaPhotoCalulateType1 .. Type4                    the curve shapes
//   STADFollowsBaseGamma                                        update levels 17 and 34
//
// The two types share all code and differ only in where their parameters come from
// (IPPforSTAD); an illustration at version 1.0 is always analysed in exposure mode 1. A
// generator runs the photo analysis on the working heap and writes one curve for each table in
// use, the first only or R, G and B. At update level 17 or 34 the curves follow the second
// base gamma of their colour: version 1.0 stretches the span of the base tables' output
// between the analysed shadow and highlight onto the full range with the gamma (one span for
// all colours, so their balance stays: Type2), version 1.1 draws the power curve between the
// midtone points over the base table's output and bends its ends on chords (Type4). Any other
// level draws directly: a power curve between shadow and highlight (Type1), or the power curve
// between the midtone points with knees on its tangents (Type3). A generator returns the
// analysis's exposure code.
#pragma once
#include <cstdint>

#include "STADCurvePrimitives.h"
#include "STADTypes.h"

inline bool STADFollowsBaseGamma(uint8_t level) { return level == 0x11 || level == 0x22; }

// The image description and the result record are not read.
uint16_t AdaptiveGammaPhoto_ver10(const uint32_t* heap, uint32_t samples, uint8_t level,
                                  const tagSTAD_IMAGE_INFO* info, const tagSTAD_GAMMA_INFO* result, void* tableR,
                                  void* tableG, void* tableB);
uint16_t AdaptiveGammaPhoto_ver11(const uint32_t* heap, uint32_t samples, uint8_t level,
                                  const tagSTAD_IMAGE_INFO* info, const tagSTAD_GAMMA_INFO* result, void* tableR,
                                  void* tableG, void* tableB);
uint16_t AdaptiveGammaIllustration_ver10(const uint32_t* heap, uint32_t samples, uint8_t level,
                                         const tagSTAD_IMAGE_INFO* info, const tagSTAD_GAMMA_INFO* result,
                                         void* tableR, void* tableG, void* tableB);
uint16_t AdaptiveGammaIllustration_ver11(const uint32_t* heap, uint32_t samples, uint8_t level,
                                         const tagSTAD_IMAGE_INFO* info, const tagSTAD_GAMMA_INFO* result,
                                         void* tableR, void* tableG, void* tableB);

// Highlight and shadow are 8-bit levels.
void AdaptiveGammaPhotoCalulateType1(double gamma, uint16_t highlight, uint16_t shadow, void* table);
// Highlight and shadow are outputs of the 65536-entry base table.
void AdaptiveGammaPhotoCalulateType2(double gamma, int32_t highlight, int32_t shadow, const uint16_t* base,
                                     void* table);
void AdaptiveGammaPhotoCalulateType3(double gamma, const STonePoints& points, const SKneeShape& knee, void* table);
void AdaptiveGammaPhotoCalulateType4(double gamma, const STonePoints& points, const SKneeShape& knee,
                                     const uint16_t* base, void* table);
