// Tables found from the white areas of a frame or picture: each white a cell.
//
//   if_table                 the column and row sweeps agree on a cell count
//   if_broken_table          compact or framed whites filling the component: kind 8, flag 0x80
//   test_horizontal, test_vertical, second_run   the two sweeps and their alternation
//   combine_white, comb_full_overlap_white, copy_white   merging whites into one cell
//   fill_white_into_bound, if_cell_compact, cell_overlapped   measures of the whites
//
// A sweep walks the whites in order along one axis and keeps a band list across the other:
// a white that lies in a band's rows either belongs to the band's cell (merged) or starts the
// next column (it replaces the band's white); when the column boundary is passed the bands
// are settled and the next boundary taken from their ends. Both sweeps merge as they go, so
// a table is one whose count no longer changes between a column and a row sweep. The cell
// rectangle (the white's cell range) is what the sweeps move; the boxes stay as traced.
#pragma once
#include <cstdint>

#include "LayoutRecords.h"

extern int16_t OFFSET2;
extern int16_t wide_cell_gap;

int if_table(rectblock* c);
void if_broken_table(rectblock* c);
int test_horizontal(rectblock* c);
int test_vertical(rectblock* c);
void second_run(int* h, int* v, int* state, int n, rectblock* c);
void combine_white(rectblock* c, white* a, white* b);
void comb_full_overlap_white(rectblock* c);
int fill_white_into_bound(const rectblock* c);
int if_cell_compact(const rectblock* c);
int cell_overlapped(const rectblock* c);
void copy_white(white* to, white* from);
