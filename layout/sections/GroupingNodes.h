// Grouping nodes resolved before the tree is handed on, and the regions of pictures that hold
// no text.
//
//   clean_dummy_node              the members of each grouping node folded into its picture (or
//                                 a temporary picture framing them kept with a region holding them)
//   compose_block, compose_block2, compose_block_subfunc   a chain rebuilt into one component,
//                                 in reduced rows or, after the reading order, through reduc_y1/2
//   reduc_y1, reduc_y2            an input-image row back to a reduced row
//   text_inside, check_nt_of_hpic, check_nt_of_pic         empty regions of halftones and pictures
//
// Mode 0 runs in reduced coordinates at the end of forming; mode 1 after the reading order,
// when rectangles are in the input image's scale but outline rows are still reduced.
#pragma once
#include <cstdint>

#include "LayoutRecords.h"

void clean_dummy_node(sectionblock* s, int mode);
void compose_block(sectionblock* s);
void compose_block2(sectionblock* s);
void compose_block_subfunc(sectionblock* s, uint16_t** rows, int n);
int16_t reduc_y1(int16_t y);
int16_t reduc_y2(int16_t y);
int text_inside(const sectionblock* n);
void check_nt_of_hpic(sectionblock* s);
void check_nt_of_pic(sectionblock* s);
// A text section leaves the parent's text list for the grouping node g: as text, or as a
// non-text member of g's kind without its quality flags; g grows over it.
void join_group(sectionblock* parent, sectionblock* g, sectionblock* t, bool asText);
