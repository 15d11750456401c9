// The text of a slightly skewed or loosely set page put back together under one parent.
//
//   combine_littleskew     overlapping text merged, titles poured in or absorbing, vertical
//                          stacks of characters of horizontal lines turned horizontal, the
//                          columns of both directions rebuilt, and no overlap of several lines
//                          left
//   combine_overlap_text   overlapping entries of an array merged unless something lies between
//   split_overlap_text     every text child overlapping another cut one section a line
//   combine_h_littleskew, combine_v_littleskew   the column analysis of one direction
#pragma once
#include "LayoutRecords.h"

void combine_littleskew(sectionblock* s);
void combine_overlap_text(sectionblock** a, int n, sectionblock* s);
void split_overlap_text(sectionblock* s);
void combine_h_littleskew(sectionblock* s);
void combine_v_littleskew(sectionblock* s);
