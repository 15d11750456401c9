// Small non-text things in or next to text.
//
//   handle_smallpic_overlap  a small picture overlapping text is a big initial or a symbol of
//                            the text (it becomes text and merges), or the text is its label
//                            (the text moves into the picture's group, first attribute 0x01
//                            wholly inside, 0x02 partly)
//   text_split_by_smallpic   a text section of three or more lines that a small picture or a
//                            frame table cuts into: the part clear of it stands alone
//   single_pixel_to_text     set-aside single pixels to the nearest line of the text they lie in
//   smalliso_to_text         set-aside specks to the text section they overlap
#pragma once
#include "LayoutRecords.h"

void handle_smallpic_overlap(sectionblock* s);
void text_split_by_smallpic(sectionblock* s);
void single_pixel_to_text(sectionblock* s);
void smalliso_to_text(sectionblock* s);
