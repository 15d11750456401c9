// The library's exported interface: the stored parameter set and the body of both analyses.
//
//   QBX4b_setParameter, QBX4b_doBlockSelection, QBX4b_doBlockSelection_ExtMem   (QBX4b.h)
//   checkParameter    the parameter set into the six analysis arguments
//   bp_RBMtoBlocks    checks, variant bits, work memory, analysis, result buffer, clean-up
//
// The parameter set lives as long as the library and is set to its defaults by the first call
// of any entry. Work memory is one relocatable handle, taken from the heap and else from
// temporary memory, locked for the analysis and given back before the entry returns; a
// caller's work buffer is used as it is. No exception leaves the entries.
#pragma once
#include <cstdint>

#include "QBX4b.h"

enum { kParamWords = 9, kArgWords = 6 };
enum { kArgWorkUnits, kArgDocumentType, kArgColumnStyle, kArgFlowFlag, kArgModeWord, kArgSpecWord };

constexpr int32_t kWorkUnitBytes = 65536;
constexpr int32_t kExtMemMinUnits = 16;
constexpr int32_t kExtMemMaxUnits = 1024;
constexpr int32_t kMaxImageSide = 10200;

extern int32_t mParam[kParamWords];
extern bool inited_mParam;

int checkParameter(const int32_t* set, int32_t* args);
int32_t bp_RBMtoBlocks(const BSImage* image, const BSRect* rect, int32_t workUnits, int32_t documentType,
                       int32_t columnStyle, int32_t flowFlag, int32_t modeWord, int32_t variantWord, void* outBuffer,
                       int32_t outSize, void* workBuffer);
