#include "PendingPasses.h"

#include "RecordLists.h"
#include "bm.h"

void v4_t2f_conversion(sectionblock*, rectblock*) {}
void v4_indexing_xframe(sectionblock*) {}
