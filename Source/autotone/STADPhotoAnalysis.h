// Photo tone analysis of the automatic tone engine: tone points and a gamma from a working
// density heap, for the photo, illustration, through and colour-matched curves.
//
//   AnalyzeGammaPhoto_ver10   shadow and highlight (8-bit levels), gamma and the case that
//                             shaped the range, from the 256-bin heap
//   AnalyzeGammaPhoto_ver11   eight tone points (16-bit levels) and gamma from the 65536-bin
//                             heap
//
// One pass over the heap builds its cumulative table and finds the level of every threshold
// (the first level whose cumulative count reaches it) and the two levels around the half count.
// Version 1.0 clips a volume off each end and classifies where the median lies in the range
// (KD and KL grow as it nears the dark or the light end); the class moves the ends by a
// shortening rule that equalises the two ends' relative distances from 0 and 255, or pulls the
// light end in towards an enhanced median, and the code names the class. Version 1.1 takes the
// levels of twelve volumes and sets eight points from them and from a second set spaced over
// the span by four factors; the catchlight and solid lie beyond the outer points by the
// geometric mean of the widths between three thresholds. Either version limits the levels cut
// at both ends together (128 levels in 1.0, a parameter in 1.1) and adds 8 to the code when it
// moved an end.
//
// The gamma comes from the cumulative table between two levels: up to 11 points spaced evenly
// in level and up to 11 spaced evenly in count, a least-squares line through their natural
// logarithms, its slope turned into 1 / slope, raised to an effect percentage (one below 1, one
// from 1) and limited to [1/limit, limit]. A span of one level or none, or points that fit no
// line, give gamma 1 (and in version 1.0 the full range 0..255).
#pragma once
#include <cstdint>

#include "STADCurvePrimitives.h"

uint16_t AnalyzeGammaPhoto_ver10(const uint32_t* heap, uint32_t total, uint16_t effectBelow1, uint16_t effectFrom1,
                                 uint16_t gammaLimit, uint16_t exposureMode, uint16_t highlightClip,
                                 uint16_t shadowClip, float clipRatio, double* gamma, uint16_t* highlight,
                                 uint16_t* shadow);

// The integer parameters, k = 0..21.
enum : int {
  kPhotoEffectBelow1,
  kPhotoEffectFrom1,
  kPhotoGammaLimit,
  kPhotoChangeLimit,
  kPhotoHighlightMaxVolume,
  kPhotoHighlightMinVolume,
  kPhotoMidtoneMaxVolume,
  kPhotoMidtoneMinVolume,
  kPhotoShadowMaxVolume,
  kPhotoShadowMinVolume,
  kPhotoHighlightTh1Volume,
  kPhotoHighlightTh2Volume,
  kPhotoHighlightTh3Volume,
  kPhotoCatchlightWidth,
  kPhotoShadowTh1Volume,
  kPhotoShadowTh2Volume,
  kPhotoShadowTh3Volume,
  kPhotoSolidWidth,
  kPhotoHighlightMinFactor,
  kPhotoMidtoneMaxFactor,
  kPhotoMidtoneMinFactor,
  kPhotoShadowMaxFactor,
  kPhotoVer11Params
};

// Returns 0x3080, or 0x3088 when the change limit moved a pair of points.
uint16_t AnalyzeGammaPhoto_ver11(const uint32_t* heap, uint32_t total, double ratio,
                                 const int32_t params[kPhotoVer11Params], double* gamma, STonePoints* points);
