// Columns of one writing direction rebuilt under a parent section.
//
//   h_column_analysis, v_column_analysis   the parent cut into bands at its non-text
//                          sections, each band's columns found in a profile of its text, the
//                          pieces of a column merged, and nearby text of the other directions
//                          taken in; text lying on a picture is analysed by itself
//   column_modification    a profile's column list refined: outer columns widened, gutters
//                          placed, narrow columns merged into a neighbour
//   line_gap_between       whether a gap record of the parent separates two sections
//
// The vertical variant is the horizontal one turned: its columns stand one above the other
// and are read right to left.
#pragma once
#include <cstdint>

#include "LayoutRecords.h"

void h_column_analysis(sectionblock** a, int n, sectionblock* s);
void v_column_analysis(sectionblock** a, int n, sectionblock* s);
// Profile cells are 32-bit: a sum of section heights over a tall band does not fit 16 bits.
void column_modification(int16_t* starts, int16_t* ends, int* count, const int32_t* p, int w, int g, int lo,
                         int hi);
int line_gap_between(int dir, const sectionblock* a, const sectionblock* b, const sectionblock* s);
