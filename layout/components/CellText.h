// Text of the cells of a ruled frame table, taken across the whole table.
//
//   ftable_break_txcel   walks the section tree to every ruled frame table
//   break_txcel          one table: joins pieces of one cell text, then the two gap passes
//   sep_ongaps_v         the row gaps of the table's text; vertical cell texts whose
//                        characters lie in those rows are lined again horizontally
//   sep_ongaps_h         the column gaps of the table's text; lines over one are cut
//   bhis_fm              squares off the slopes of a count profile
//   str_sep              the valleys of a profile between two borders, as cut pairs
//   fit_hsection         whether a section's components leave more row gaps free than crossed
//   cut_hlines           cuts a section's lines where they cross a column gap
//
// A cut pair is (start, end): the position before a valley and the first one rising out of
// it. The table's working word holds the typical line height of its cell texts between the
// two passes; a text section's mark byte says that one of its lines holds a wide inner gap.
#pragma once
#include <cstdint>

#include "LayoutRecords.h"

void ftable_break_txcel(sectionblock* section);
void break_txcel(sectionblock* table);
void sep_ongaps_v(sectionblock* table);
void sep_ongaps_h(sectionblock* table);
int bhis_fm(int16_t* profile, int first, int last);
void str_sep(char direction, sectionblock* table, const int16_t* profile, int first, int last, int16_t* cuts,
             int* count);
int fit_hsection(sectionblock* table, sectionblock* section, const int16_t* cuts, int count);
int cut_hlines(sectionblock* table, sectionblock* section, const int16_t* cuts, int count);

// The table's typical cell-text line height, kept in its working word.
uint16_t table_line_height(const sectionblock* table);
