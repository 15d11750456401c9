// Cutting a text section where a ruling crosses it: at the parent's invisible lines that run
// clean through it, and at its solid lines.
//
//   split_section_vert, split_section_hori   components beyond a position into a new section
//   split_section_by_line                     the same at a gap
//   if_full_cut                               1 when a gap parts the section's text cleanly
//   split_by_solidline                        cuts at a solid or slanted line
//
// A cut that would take every component, or none, leaves the section as it was and answers
// 0. The part cut off is a new horizontal text section at the end of the parent's text list.
#pragma once

#include "LayoutRecords.h"

int split_section_vert(int x, sectionblock* t, sectionblock* parent);
int split_section_hori(int y, sectionblock* t, sectionblock* parent);
int split_section_by_line(const linegap* gap, sectionblock* t, sectionblock* parent);
int if_full_cut(const linegap* gap, const sectionblock* t);
int split_by_solidline(rectblock* line, sectionblock* t, sectionblock* parent);
