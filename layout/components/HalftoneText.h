// Text printed on the light parts of a halftone: the large white areas of a halftone that hold
// a white lane and marks set like text (rows or columns of marks of like height on a common
// line, with regular gaps and no ink between words) become regions holding that text, and the
// halftone a grey picture (kind 2 with flag 0x10) until the stage ends.
#pragma once
#include <cstdint>

#include "ContourTracing.h"
#include "LayoutRecords.h"

void text_from_hpic(rectblock* e, uint8_t** image, uint16_t** longRuns, outline_entry* collector);
