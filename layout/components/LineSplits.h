// Marks traced together with a rule or a frame cut off it again as text.
//
//   split_top_of_line, split_bottom_of_line   a rule at the top or bottom of its box: the rows
//                                             beyond its body become text pieces
//   split_left_of_line, split_right_of_line   the same across columns
//   split_frame_vattach                       captions and marks touching a frame above or below
//   forbid_cutting_frame                      rows that belong to the frame itself
//   split_comp_h, split_comp_v                the cuts: rows into connected pieces; every row
//                                             at a column, the given-away part by row stretches
//
// The cut lies two pixels beyond the body's edge; it never reaches the middle of the line, so
// a line is never cut into two halves.
#pragma once
#include <cstdint>

#include "LayoutRecords.h"

void split_top_of_line(rectblock* line, rectblock* parent);
void split_bottom_of_line(rectblock* line, rectblock* parent);
void split_left_of_line(rectblock* line, rectblock* parent);
void split_right_of_line(rectblock* line, rectblock* parent);
void split_frame_vattach(rectblock* frame, rectblock* parent);
int forbid_cutting_frame(rectblock* frame, int r0, int r1);
void split_comp_h(int r0, int r1, rectblock* c, rectblock* parent);
int split_comp_v(int k, rectblock* c, rectblock* parent, int side);
