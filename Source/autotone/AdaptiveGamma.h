// The automatic tone and document-type engine: what kind of document a small prescan shows,
// and which tone curves make it look right.
//
//   AdaptiveGammaGenerate            document type and tone curves
//   DocumentTypeRecognize            document type only
//   AdaptiveImageOptimize_DocType    input check, histograms, document type
//   AdaptiveImageOptimize_Gamma      the curve generator of a document type
//   allocate_ImageProcessingBufferStrage, release_ImageProcessingBufferStrage   work buffers
//   AdaptiveGammaParamCheck2         the output description of the tables
//
// A call loads the engine's parameters for the scanner model and device-type option from the
// image-processing parameter file, takes its work buffers, checks the image description and
// counts the density and edge histograms of the analysis area, and recognises the document
// type (or takes the one the request names). For curves it then loads the second base gamma,
// rebuilds the working histogram with the document type's update level and runs the type's
// generator in the version the parameters choose; the generator's result is merged into the
// low bits of the document-type code. Everything lives in module variables for the length of
// one call (STADState.h): the engine is not re-entrant.
#pragma once
#include <cstdint>

#include "STADTypes.h"

extern "C" {

// Tables go into the caller's buffer: R (or the only table) first, G and B each unit size x
// table size further on. Returns 0, 16..35 (the image refused: the type is undetermined and
// identity curves are written when their sizes were accepted), 80/81 (second base gamma),
// 208..216 (parameter file, nothing written), 224 (out of memory, nothing written) or 240 (a
// null argument).
uint32_t AdaptiveGammaGenerate(const uint8_t* requestType, const char* productId, const tagSTAD_IMAGE_INFO* info,
                               const void* pixels, tagSTAD_GAMMA_INFO* result, void* tables, uint32_t parameterSize,
                               const void* parameterFile);

// Writes only the document-type code.
uint8_t DocumentTypeRecognize(uint8_t requestType, const char* productId, const tagSTAD_IMAGE_INFO* info,
                              const void* pixels, uint16_t* documentType, uint32_t parameterSize,
                              const void* parameterFile);
}

uint8_t AdaptiveImageOptimize_DocType(const uint8_t* requestType, const char* productId,
                                      const tagSTAD_IMAGE_INFO* info, const void* pixels, uint16_t* documentType,
                                      uint16_t* samplesPerPixel);
// Always 0. With a table size or count that the input check would refuse nothing is written
// but a result record of zero sizes.
uint8_t AdaptiveImageOptimize_Gamma(uint16_t documentType, uint16_t samplesPerPixel, const char* productId,
                                    const tagSTAD_IMAGE_INFO* info, tagSTAD_GAMMA_INFO* result, void* tables);

// 0, or 224 after giving back what was obtained (those pointers are null again).
uint8_t allocate_ImageProcessingBufferStrage(const tagSTAD_IMAGE_INFO* info, uint8_t** baseGamma,
                                             uint32_t** densityR, uint32_t** densityG, uint32_t** densityB,
                                             uint32_t** densityM, uint32_t** densityW, uint32_t** densityR2,
                                             uint32_t** densityG2, uint32_t** densityB2, uint32_t** densityM2,
                                             uint32_t** densityW2, double** logHeap, uint32_t** edgeRx,
                                             uint32_t** edgeGx, uint32_t** edgeBx, uint32_t** edgeRy,
                                             uint32_t** edgeGy, uint32_t** edgeBy, uint32_t** edgeMx,
                                             uint32_t** edgeMy);
// Null pointers are skipped.
uint8_t release_ImageProcessingBufferStrage(uint8_t* baseGamma, uint32_t* densityR, uint32_t* densityG,
                                            uint32_t* densityB, uint32_t* densityM, uint32_t* densityW,
                                            uint32_t* densityR2, uint32_t* densityG2, uint32_t* densityB2,
                                            uint32_t* densityM2, uint32_t* densityW2, double* logHeap,
                                            uint32_t* edgeRx, uint32_t* edgeGx, uint32_t* edgeBx, uint32_t* edgeRy,
                                            uint32_t* edgeGy, uint32_t* edgeBy, uint32_t* edgeMx, uint32_t* edgeMy);

uint8_t AdaptiveGammaParamCheck2(const tagSTAD_IMAGE_INFO* info);
