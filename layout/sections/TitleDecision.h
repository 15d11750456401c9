// What a grown title candidate is: a title, real text that goes back to the parent, or the
// picture or halftone its unknown component really is.
//
//   if_title            1 keep as a title candidate, 0 not a title; gives members back
//   ratio_of_thick_seg  the share of thick runs in a component's outline, in percent
//   give_back_member    a member returns to the parent component and, when text, to both
//                       of the forming's arrays at its two indexes
#pragma once
#include <cstdint>

#include "LayoutRecords.h"

int16_t if_title(sectionblock* s, rectblock* parent, sectionblock* parentSection, rectblock** ys, rectblock** xs);
int16_t ratio_of_thick_seg(const rectblock* c);
void give_back_member(rectblock* m, sectionblock* s, rectblock* parent, rectblock** ys, rectblock** xs);
