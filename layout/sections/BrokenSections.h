// One text block cut into two sections side by side, put back together.
//
//   combine_broken_sec    horizontal text: the nearest partner in the same rows rejoined when
//                         the lines line up and the sections above and below do not argue for
//                         two columns; then the vertical pass
//   combine_broken_vsec   the same for vertical text, right to left, partners one above the
//                         other
//   line_align            whether the lines of two sections line up as one block's
#pragma once
#include "LayoutRecords.h"

void combine_broken_sec(sectionblock* p);
void combine_broken_vsec(sectionblock* p, sectionblock** scratch);
int line_align(sectionblock* a, sectionblock* r);
