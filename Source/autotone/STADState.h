// The working state of the automatic tone engine. The engine is a set of plain functions that
// share these module variables during one call: it serves one call at a time and is not
// re-entrant. Every call sets what it reads; values left behind by a call are stale.
#pragma once
#include <cstdint>

#include "STADParam.h"

constexpr uint32_t kHeapBins8 = 256;
constexpr uint32_t kHeapBins16 = 65536;
constexpr uint32_t kBaseGammaBufferSize = 0x60000;  // three tables of 65536 16-bit entries
constexpr uint32_t kBaseGammaTableBytes = 0x20000;

// Output description, set by AdaptiveGammaParamCheck2.
extern uint16_t RequestedGammaInputBits;
extern uint16_t RequestedGammaOutputBits;
extern uint16_t RequestedGammaColors;
extern uint32_t GenerateGammaUnitSize;
extern uint32_t GenerateGammaUnitRange;
extern uint32_t GenerateGammaTableSize;
extern uint32_t GenerateNumberOfGammaTable;

// The three table places in the caller's buffer; with one table all are its start.
extern void* pvAdaptiveGammaR;
extern void* pvAdaptiveGammaG;
extern void* pvAdaptiveGammaB;

// Generator versions, loaded from the parameter sub-block on every call: 1 selects version
// 1.0, anything else 1.1.
extern uint8_t GammaAlgorithmPhoto;
extern uint8_t GammaAlgorithmText;
extern uint8_t GammaAlgorithmOther;
extern uint8_t GammaAlgorithmThru;
extern uint8_t GammaAlgorithmCMM;

extern tagIPPforSTAD IPPforSTAD;

// The second base gamma: the buffer, the bytes loaded into it (0 when none) and its tables.
extern uint8_t* pBaseGammaBuffer;
extern uint32_t BaseGammaSize;
extern uint16_t* pBaseGammaR;
extern uint16_t* pBaseGammaG;
extern uint16_t* pBaseGammaB;
extern uint16_t* pBaseGammaM;

// Histograms (heaps), the work buffers of one call.
extern uint32_t* HeapDensityR;
extern uint32_t* HeapDensityG;
extern uint32_t* HeapDensityB;
extern uint32_t* HeapDensityM;
extern uint32_t* HeapDensityW;
extern uint32_t* HeapDensityR2;
extern uint32_t* HeapDensityG2;
extern uint32_t* HeapDensityB2;
extern uint32_t* HeapDensityM2;
extern uint32_t* HeapDensityW2;
extern double* LogHeap;
extern uint32_t* HeapEdgeRx;
extern uint32_t* HeapEdgeGx;
extern uint32_t* HeapEdgeBx;
extern uint32_t* HeapEdgeRy;
extern uint32_t* HeapEdgeGy;
extern uint32_t* HeapEdgeBy;
extern uint32_t* HeapEdgeMx;
extern uint32_t* HeapEdgeMy;

extern uint32_t SampleOfDensityRGB;
extern uint32_t SampleOfDensityMONO;
extern uint32_t SampleOfDensityW;
extern uint32_t SampleOfDensityW2;
extern uint32_t SampleOfEdgeRx;
extern uint32_t SampleOfEdgeGx;
extern uint32_t SampleOfEdgeBx;
extern uint32_t SampleOfEdgeRy;
extern uint32_t SampleOfEdgeGy;
extern uint32_t SampleOfEdgeBy;
extern uint32_t SampleOfEdgeMx;
extern uint32_t SampleOfEdgeMy;
