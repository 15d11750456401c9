// Components inside the white areas of a component.
//
//   block_in_white         traces the untraced shapes inside one white area as new text
//                          children of the component; says whether the area is worth keeping
//   search_block_in_block  runs it over every white area and drops the areas not kept
//
// The main scan never enters a traced shape, so a letter inside a frame is reached only here:
// the area's outline runs are walked like the page, skipping traced runs by their end marks
// and long runs through the long-run table. A found shape remembers its area and the area's
// number among the kept ones.
#pragma once
#include <cstdint>

#include "ContourTracing.h"
#include "LayoutRecords.h"

int block_in_white(rectblock* c, uint8_t** image, white* w, uint16_t** longRuns, outline_entry* collector);
void search_block_in_block(rectblock* c, uint8_t** image, uint16_t** longRuns, outline_entry* collector);
