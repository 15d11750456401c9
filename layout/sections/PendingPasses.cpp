#include "PendingPasses.h"

#include "RecordLists.h"
#include "bm.h"

void combine_littleskew(sectionblock*) {}
void detect_textoverlap(sectionblock*) {}
void check_text_direction(sectionblock*) {}
void combine_broken_sec(sectionblock*) {}
int line_gap_between(int, const sectionblock*, const sectionblock*, const sectionblock*) { return 0; }
