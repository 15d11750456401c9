#include "PendingPasses.h"

#include "RecordLists.h"
#include "bm.h"

void v4_t2f_conversion(sectionblock*, rectblock*) {}
void v4_indexing_xframe(sectionblock*) {}

void square_picture_test(sectionblock*) {}
void handle_overlap_textblock(sectionblock*) {}
void combine_same_text(sectionblock*, int, int) {}
void handle_small_text(sectionblock*, int) {}
void transfer_overlap_text_to_pic(sectionblock*) {}
void handle_smallpic_overlap(sectionblock*) {}
void check_pic_from_unknown(sectionblock*) {}
void final_piccombine(sectionblock*) {}
void text_split_by_smallpic(sectionblock*) {}
void detect_text_in_dummy(sectionblock*) {}
void text_into_pictures(sectionblock*) {}
void single_pixel_to_text(sectionblock*) {}
void smalliso_to_text(sectionblock*) {}
void check_nt_of_hpic(sectionblock*) {}

void combine_littleskew(sectionblock*) {}
void detect_textoverlap(sectionblock*) {}
void check_text_direction(sectionblock*) {}
void combine_broken_sec(sectionblock*) {}
int line_gap_between(int, const sectionblock*, const sectionblock*, const sectionblock*) { return 0; }
