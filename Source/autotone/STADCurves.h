// The tone-curve generators that the engine's dispatcher calls, one per document type and
// algorithm version. Each fills the tables in use (the first only, or R, G and B) from the
// working heap and returns a result whose low bits go into GammaCode.
//
//   AdaptiveGammaText                 text curve into the first table
//   AdaptiveGammaPhoto_ver10, _ver11  photo
//   AdaptiveGammaIllustration_ver10, _ver11   illustration
//   AdaptiveGammaThru_ver10, _ver11   through (and colour-matched at version 1.0)
//   AdaptiveGammaCMM_ver11            colour-matched
#pragma once
#include <cstdint>

#include "STADTypes.h"

uint32_t AdaptiveGammaText(const uint32_t* heap, uint32_t samples, const tagSTAD_IMAGE_INFO* info,
                           const tagSTAD_GAMMA_INFO* result, void* table);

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
uint16_t AdaptiveGammaThru_ver10(const uint32_t* heap, uint32_t samples, uint8_t level,
                                 const tagSTAD_IMAGE_INFO* info, const tagSTAD_GAMMA_INFO* result, void* tableR,
                                 void* tableG, void* tableB);
uint16_t AdaptiveGammaThru_ver11(const uint32_t* heap, uint32_t samples, uint8_t level,
                                 const tagSTAD_IMAGE_INFO* info, const tagSTAD_GAMMA_INFO* result, void* tableR,
                                 void* tableG, void* tableB);
uint16_t AdaptiveGammaCMM_ver11(const uint32_t* heap, uint32_t samples, const tagSTAD_IMAGE_INFO* info,
                                const tagSTAD_GAMMA_INFO* result, void* tableR, void* tableG, void* tableB);
