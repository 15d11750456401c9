// Marks that a non-text head block holds, given back to its parent, and how much text an
// unclassified shape holds.
//
//   text_recover, big_text_recover   the nested marks of a head block go back to the parent
//                                    as text or non-text, judged by the parent's text scale
//                                    (the page's for the big variant)
//   block_contained                  0 nothing, 1 a shape, 2 text with a rule, 3 a speck cluster
//   recover_combined_white           white areas a table test combined, split again
//
// A mark small enough for the scale and passing the text rules is text; the rest stays
// non-text. Without a scale of its own the parent takes every mark back and tells its text
// apart again.
#pragma once
#include <cstdint>

#include "LayoutRecords.h"

void text_recover(rectblock* parent, rectblock* c, uint8_t** image);
void big_text_recover(rectblock* parent, rectblock* c, uint8_t** image);
int block_contained(rectblock* c, rectblock* parent, int mask, uint8_t** image);
void recover_combined_white(rectblock* c);
