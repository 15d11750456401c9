// Clusters of overlapping text sections, text inside pictures and the tidying of picture
// groups.
//
//   handle_overlap_textblock   clusters of small overlapping text become pictures (kind 2050)
//   transfer_overlap_text_to_pic, overlap_text_to_pic   a cluster rebuilt as one text section,
//                              handed to the picture it lies in, merged, or made a picture
//   split_secline_by_pic       a text section cut at the rows of a picture beside it; 0 when
//                              it (or its part next to the picture) belongs to the picture
//   text_into_pictures         text in or at pictures moved into their groups, sweep by sweep
//   final_piccombine           overlapping pictures joined in one grouping node; lines holding
//                              text attached to them
//   detect_text_in_dummy       which text members of grouping nodes stay text
//
// A cluster starts at a pair of overlapping sections and takes in every section meeting its
// union; after each cluster the search starts again over the sections not yet taken.
#pragma once
#include <cstdint>

#include "LayoutRecords.h"

void handle_overlap_textblock(sectionblock* parent);
void transfer_overlap_text_to_pic(sectionblock* parent);
void overlap_text_to_pic(sectionblock* parent, sectionblock** cluster, int n);
int16_t split_secline_by_pic(sectionblock* x, sectionblock* t, sectionblock* parent);
void text_into_pictures(sectionblock* parent);
void final_piccombine(sectionblock* parent);
void detect_text_in_dummy(sectionblock* parent);
