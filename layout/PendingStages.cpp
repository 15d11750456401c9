// Placeholders of the component and section stages.
#include "PendingStages.h"

#include "bm.h"

void bgroup_init(void*, int16_t, int16_t, int16_t, int16_t) {}
void apply_bin_groups(rectblock*) {}
void assign_bgroups(sectionblock*) {}
void ftable_break_txcel(sectionblock*) {}

void mextract_tables(rectblock*, rectblock*) {}
