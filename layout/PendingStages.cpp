// Placeholders of the component and section stages.
#include "PendingStages.h"

#include "bm.h"

void ftable_break_txcel(sectionblock*) {}
void finalize_xframe_objects(sectionblock*) {}
int check_tree(sectionblock*) { return 1; }

int b6_check_f2t_ok(rectblock*) { return 0; }
void mextract_tables(rectblock*, rectblock*) {}
