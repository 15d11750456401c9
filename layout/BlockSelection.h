// The pipeline driver of one analysis.
//
//   BlockSelection   checks the page, starts the arena and returns the layout tree
//   BSSetSpecMode    the spec-mode bit set that selects variants of the stages
//   FreeBlockInfo    ends the analysis arena
//
// For now the driver stops after starting the arena: the tree is a root section over the
// target rectangle, reported as a page without layout elements.
#pragma once
#include <cstddef>
#include <cstdint>

#include "LayoutRecords.h"
#include "QBX4b.h"

// The spec-mode variant set that the mode word's value 2 selects.
constexpr uint32_t kSpecModeMode2 = 0x820730;

extern uint32_t spm_flag;

uint32_t BSSetSpecMode(uint32_t bits);
void FreeBlockInfo();
sectionblock* BlockSelection(const BSImage* image, const BSRect* rect, int documentType, int columnStyle,
                             int flowFlag, void* workArea, size_t workSize, int32_t* error);
