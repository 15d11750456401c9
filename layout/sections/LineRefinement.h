// Stray specks taken out of the lines of a text section.
//
//   refine_textsection   cleans every line, then drops lines too thin to be text, always
//                        keeping one; strict (cell text) also weighs thin lines by the length
//   clean_line_vside     small marks outside the band of a line's characters
//   clean_line_hside     small marks at the ends of a line
//   check_dot_hside, check_dot_vside   whether an end mark is a stray dot or punctuation
//
// A mark at a line's end is judged against the nearest solid component inward: one far off,
// or off the characters' top and bottom, goes; a full stop on the baseline stays.
#pragma once
#include <cstdint>

#include "LayoutRecords.h"

void refine_textsection(sectionblock* s, int len, int strict);
int clean_line_vside(sectionline* line, sectionblock* s, int len);
int clean_line_hside(sectionline* line, sectionblock* s, int len, int strict);
int check_dot_hside(const rectblock* mark, const rectblock* anchor, const sectionline* line, int gap, int len);
int check_dot_vside(const rectblock* mark, const rectblock* anchor, const sectionline* line, int gap, int len);
