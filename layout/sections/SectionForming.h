// The section stage's driver: the tree of sections formed from the tree of components.
//
//   ini_section_block    one level and, by recursion, the frames, tables, regions and
//                        grouped pictures below it; the page's closing passes at the top
//   sectionblock_form    the passes of one level in their fixed order
//
// The page skew and its line count add up over every level of a page; the column condition
// and the noise list live for one level. COLUMN_STYLE and DOCUMENT_T are changed for one
// level and restored on a normal return; after an error exit the frame sets both again at
// the start of the next analysis.
#pragma once
#include <cstdint>

#include "LayoutRecords.h"

constexpr int32_t kSkewUnknown = 30000;

extern int32_t page_skew;  // hundredths of a degree
extern int16_t total_line;
extern uint16_t column_condition;
extern uint16_t loose_gap;
extern sectionblock *first_del, *current_del;

// The out flag gets 1 when the page skew is known and beyond 1.5 degrees either way.
void ini_section_block(sectionblock* s, rectblock* c, int16_t* outFlag, int mode);
void sectionblock_form(sectionblock* s, rectblock* c);

