// The passes of the section stage that are not built yet, in one place: each does nothing
// (a test answers 0, a measure "unknown") until its pass lands and takes it out of here. They
// stand grouped by the stage that builds them, each with the driver steps that call it.
#pragma once
#include <cstdint>

#include "LayoutRecords.h"

// Ruled-line tables and frame-table finishing: the table of the forming's start, step 2.
void v4_t2f_conversion(sectionblock* s, rectblock* c);
void v4_indexing_xframe(sectionblock* s);

// Captions, small text, small pictures and grouping nodes: step 21, the pictures, overlaps
// and same text of 14, the small text, small pictures and clusters of 18, the picture passes
// of 20 and 23 and the page's closing group passes (the frame's placeholders hold
// clean_dummy_node and check_nt_of_pic).
void square_picture_test(sectionblock* s);
void handle_overlap_textblock(sectionblock* s);
void combine_same_text(sectionblock* s, int xReach, int yReach);
void handle_small_text(sectionblock* s, int mode);
void transfer_overlap_text_to_pic(sectionblock* s);
void handle_smallpic_overlap(sectionblock* s);
void check_pic_from_unknown(sectionblock* s);
void final_piccombine(sectionblock* s);
void text_split_by_smallpic(sectionblock* s);
void detect_text_in_dummy(sectionblock* s);
void text_into_pictures(sectionblock* s);  // step 21: text inside pictures joins their groups
void single_pixel_to_text(sectionblock* s);
void smalliso_to_text(sectionblock* s);
void check_nt_of_hpic(sectionblock* s);

// Overlapping and broken sections, columns and little skew: 14 and 18, and the gap test of
// the text combining (no gap record between, for now).
void combine_littleskew(sectionblock* s);
void detect_textoverlap(sectionblock* s);
void check_text_direction(sectionblock* s);
void combine_broken_sec(sectionblock* s);
int line_gap_between(int dir, const sectionblock* a, const sectionblock* b, const sectionblock* s);
