/*
 * Holds the storage behind the extern declarations that the engine's functions use to pass data to
 * each other. Nothing has an initialiser, so numbers start at zero and pointers at null; the heap
 * and base table pointers must be aimed at buffers before a generator or recognition reads through
 * them.
 */
#include "STADState.h"

uint16_t RequestedGammaInputBits;
uint16_t RequestedGammaOutputBits;
uint16_t RequestedGammaColors;
uint32_t GenerateGammaUnitSize;
uint32_t GenerateGammaUnitRange;
uint32_t GenerateGammaTableSize;
uint32_t GenerateNumberOfGammaTable;

void* pvAdaptiveGammaR;
void* pvAdaptiveGammaG;
void* pvAdaptiveGammaB;

uint8_t GammaAlgorithmPhoto;
uint8_t GammaAlgorithmText;
uint8_t GammaAlgorithmOther;
uint8_t GammaAlgorithmThru;
uint8_t GammaAlgorithmCMM;

tagIPPforSTAD IPPforSTAD;

uint8_t* pBaseGammaBuffer;
uint32_t BaseGammaSize;
uint16_t* pBaseGammaR;
uint16_t* pBaseGammaG;
uint16_t* pBaseGammaB;
uint16_t* pBaseGammaM;

uint32_t* HeapDensityR;
uint32_t* HeapDensityG;
uint32_t* HeapDensityB;
uint32_t* HeapDensityM;
uint32_t* HeapDensityW;
uint32_t* HeapDensityR2;
uint32_t* HeapDensityG2;
uint32_t* HeapDensityB2;
uint32_t* HeapDensityM2;
uint32_t* HeapDensityW2;
double* LogHeap;
uint32_t* HeapEdgeRx;
uint32_t* HeapEdgeGx;
uint32_t* HeapEdgeBx;
uint32_t* HeapEdgeRy;
uint32_t* HeapEdgeGy;
uint32_t* HeapEdgeBy;
uint32_t* HeapEdgeMx;
uint32_t* HeapEdgeMy;

// Recognition uses this one count for the R, G and B density heaps, while each edge heap has its
// own.
uint32_t SampleOfDensityRGB;
uint32_t SampleOfDensityMONO;
uint32_t SampleOfDensityW;
uint32_t SampleOfDensityW2;
uint32_t SampleOfEdgeRx;
uint32_t SampleOfEdgeGx;
uint32_t SampleOfEdgeBx;
uint32_t SampleOfEdgeRy;
uint32_t SampleOfEdgeGy;
uint32_t SampleOfEdgeBy;
uint32_t SampleOfEdgeMx;
uint32_t SampleOfEdgeMy;
