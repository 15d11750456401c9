// One writing direction for the whole page, when the caller leaves it to the analysis.
//
//   direction_test   sets DOCUMENT_T to 0 (horizontal) or 1 (vertical) from the text
//                    children of a component, or from its non-text children when it holds
//                    too little text; returns 0 when it decided, 360 when it found nothing
//
// Long thin strokes vote first, then how widths and heights vary, and last the neighbour vote
// of the section stage on a section made for the purpose, which may leave 2 (open).
#pragma once
#include <cstdint>

#include "LayoutRecords.h"

constexpr int32_t kDirectionUndecided = 360;

int32_t direction_test(rectblock* component, int total);
