// Titles, lone marks, small pictures and neighbouring text sections combined once a
// parent's sections have lines and directions.
//
//   combine_text_title       title pieces and lone marks into titles; short text beside them
//   combine_nontextsection   that, then small pictures into the text they touch, titles into
//                            the halftones that hold them, lone marks into what they overlap
//   transform_title_to_text  a title on a text column of its own width is text
//   transform_tpic_to_pic    lone marks left over are pictures
//   final_combine            text sections of one direction that nothing separates
//   line_separate_two_sec, contain_big_textblock
//
// A mode of 1 leaves out the tests against other sections in the way.
#pragma once
#include <cstdint>

#include "LayoutRecords.h"

void combine_text_title(sectionblock* parent, int mode);
void combine_nontextsection(sectionblock* parent, int mode);
void transform_title_to_text(sectionblock* parent);
void transform_tpic_to_pic(sectionblock* parent);
int16_t final_combine(sectionblock* parent, int xReach, int yReach);
int line_separate_two_sec(const sectionblock* n, const sectionblock* a, const sectionblock* b, const int16_t* r);
int contain_big_textblock(const sectionblock* s, const sectionblock* parent);
