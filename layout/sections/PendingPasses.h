// The passes of the section stage that are not built yet, in one place: each does nothing
// (a test answers 0, a measure "unknown") until its pass lands and takes it out of here. They
// stand grouped by the stage that builds them, each with the driver steps that call it.
#pragma once
#include <cstdint>

#include "LayoutRecords.h"

// Ruled-line tables and frame-table finishing: the table of the forming's start, step 2.
void v4_t2f_conversion(sectionblock* s, rectblock* c);
void v4_indexing_xframe(sectionblock* s);
