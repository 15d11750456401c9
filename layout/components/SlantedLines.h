// Late shape tests of the non-text search.
//
//   slant_line                 a thin dense straight stroke at a slant: kind 0x2010 or 0x2020
//   make_a_hline, make_a_vline the ideal edge between the ends, filled by bisection
//   if_JSOLID                  a picture of a few thin strokes joined at their ends (an L, a
//                              T, a bracket, a cross, an H, a box): flag 0x20; a box also
//                              takes the text it surrounds into a white area of its own
//
// Strokes are followed down the outline rows run by run; a run taken by a stroke carries a
// working mark in its start value while the test runs, and every mark is taken off before it
// returns.
#pragma once
#include <cstdint>

#include "LayoutRecords.h"

constexpr uint16_t kCompLineDrawing = 0x20;

void slant_line(rectblock* c);
void make_a_hline(const uint16_t* columnRuns, int lo, int hi, int16_t* out);
void make_a_vline(uint16_t** rows, int lo, int hi, int16_t* out);
void if_JSOLID(rectblock* c);
