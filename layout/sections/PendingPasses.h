// The passes of the section stage that are not built yet, in one place: each does nothing
// (a test answers 0, a measure "unknown") until its pass lands and takes it out of here. They
// stand grouped by the stage that builds them, each with the driver steps that call it.
#pragma once
#include <cstdint>

#include "LayoutRecords.h"

// Overlapping and broken sections, columns and little skew: 14 and 18, and the gap test of
// the text combining (no gap record between, for now).
void combine_littleskew(sectionblock* s);
void detect_textoverlap(sectionblock* s);
void check_text_direction(sectionblock* s);
void combine_broken_sec(sectionblock* s);
int line_gap_between(int dir, const sectionblock* a, const sectionblock* b, const sectionblock* s);
