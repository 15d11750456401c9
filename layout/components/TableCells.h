// Cells of a table, broken tables and the pieces of thick lines.
//
//   table_group            one cell component per white of a table, holding what lies in it
//   edge_of_table          a scrap of ruling on a table's border
//   arrange_broken_table   a broken table's border scraps dropped, its loose text grouped
//   collect_thick_hline, collect_thick_vline   dense pieces continuing a thick line join it
//   hpic_square            a halftone whose overlapping text is only specks is marked
//
// A cell starts as the box of its text and grows: a flat text line into the empty rows around
// it, a cell without non-text over the ink of its white, so that the cell covers what the
// later passes must find in it. A cell that stays empty takes its white's box and becomes an
// empty region. The loose text of a broken table is grouped where nothing of the table's own
// ink separates two pieces.
#pragma once
#include <cstdint>

#include "LayoutRecords.h"

void table_group(rectblock* table, uint8_t** image);
int edge_of_table(rectblock* block, const int16_t* rect);
void arrange_broken_table(rectblock* parent, rectblock* holder, rectblock* table);
void collect_thick_hline(rectblock* parent, rectblock* line, uint8_t** image);
void collect_thick_vline(rectblock* parent, rectblock* line, uint8_t** image);
void hpic_square(rectblock* parent, rectblock* c);
