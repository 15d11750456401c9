// Direction, lines and column splits of one text section.
//
//   angle_and_split          decides the direction and line length of a text section, moves
//                            what lies below an intruding picture of a vertical section into
//                            a section of its own, builds and merges the lines and splits
//   v_split, h_split         split a horizontally (vertically) written section before every
//                            line that breaks the column of the line before it
//   reconfigure_subsection   re-forms the pieces of a split and puts them where it stood
//
// A line breaks the column when it does not follow its predecessor across the writing
// direction, or when its start or end strays by more than a third of an inch, except for
// the indented first line of a paragraph and its short last line.
#pragma once
#include "LayoutRecords.h"

void angle_and_split(sectionblock* s, sectionblock* parent);
void v_split(sectionblock* s, sectionblock* parent);
void h_split(sectionblock* s, sectionblock* parent);
void reconfigure_subsection(sectionblock* s, sectionblock* parent);
