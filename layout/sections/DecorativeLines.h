// Line-like things among the sections of one level.
//
//   check_decorative_line   very elongated sections re-lined; one-line strokes and ornaments
//                           become noise (kind 2050)
//   split_secline_by_line   a text section cut at a solid line crossing it
//   check_thin_textline     a tall section one character wide: a dotted rule, or a column of
//                           characters of horizontal text
//   combine_littleline      underlines and short rules join the text they belong to
#pragma once

#include "LayoutRecords.h"

void check_decorative_line(sectionblock* p);
void split_secline_by_line(sectionblock* p);
void check_thin_textline(sectionblock* p);
void combine_littleline(sectionblock* p);
