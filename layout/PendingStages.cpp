// Placeholders of the component and section stages.
#include "PendingStages.h"

#include "bm.h"

void ftable_break_txcel(sectionblock*) {}

void mextract_tables(rectblock*, rectblock*) {}
