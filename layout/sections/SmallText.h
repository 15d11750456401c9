// Text too small or too scattered to stand alone.
//
//   combine_same_text        sections of one direction continuing each other with aligned
//                            left edges (tops, for vertical text) joined
//   check_single_line2       a one-line section joined to an aligned neighbour
//   handle_small_text, small_text   small text and marks given to the picture they sit on, or
//                            made picture fragments, lone unknown marks or nothing; thin
//                            stripes made pictures
//   check_pic_from_unknown   pictures from unknown components put back into the text they lie
//                            in, unless at its upper-left (upper-right) corner
//   cc_touch_halftable, if_touch_halftable_sec   a table's cell text meeting a rectangle
#pragma once
#include <cstdint>

#include "LayoutRecords.h"

void combine_same_text(sectionblock* parent, int xReach, int yReach);
int check_single_line2(sectionblock* s, sectionblock* parent);
void handle_small_text(sectionblock* parent, int mode);
void small_text(sectionblock* s, sectionblock* parent, int listKind);
void check_pic_from_unknown(sectionblock* parent);
int cc_touch_halftable(const rectblock* c, int x0, int y0, int x1, int y1);
int if_touch_halftable_sec(const sectionblock* s, int x0, int y0, int x1, int y1);
