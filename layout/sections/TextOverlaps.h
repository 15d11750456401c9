// Text sections that overlap each other, and thin fragments written the other way.
//
//   detect_textoverlap          two overlapping text sections, one of several lines, cut into
//                               lines and regrouped so that no group meets the other's lines
//   group_seclist_no_overlap    the regrouping of one side against the other
//   put_seclist_to_head         the regrouped sections back into the parent's text list
//   check_text_direction        a thin one-line section merged with the section of the other
//                               direction whose line it belongs to
#pragma once
#include <cstdint>

#include "LayoutRecords.h"

void detect_textoverlap(sectionblock* p);
void group_seclist_no_overlap(sectionblock** a, int na, sectionblock** b, int nb);
void put_seclist_to_head(sectionblock* p, int n, sectionblock** a);
void check_text_direction(sectionblock* p);
