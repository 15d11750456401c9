// The matrix of a ruled table's places and the cells that cover them.
//
//   cell_make, mat_append, mat_hold, mat_flatten   making, placing and holding cells;
//                                                  places claimed by several cells resolved
//   mat_fixcord                                    cell rectangles inside their borders
//   mat_celldiv1, mat_do_div                       a cell split along a drawn border
//   mat_bd2cbd, mat_combine, cell_combine          ruled sides; cells no line separates joined
//   cell_append_cc, cell_append_cc_inside, cell_inchk2, cell_clip_cc_inside, cblk_dists
//                                                  contents, or their inside pieces, into cells
//   mat_finalize                                   the table's cells, border arrays and counts
//
// A place (c, r) lies between column borders c - 1 and c and row borders r - 1 and r; a cell
// covers the places of its record's cell range. Cells claiming one place are chained through
// their prev/next links. Rectangles given to the content operations are x0, x1, y0, y1.
#pragma once
#include <cstdint>

#include "RuledTables.h"

constexpr int kNonTextMode = 33022;

// Side fields of a cell record's side word.
enum : int { kSideLeft = 12, kSideTop = 8, kSideRight = 4, kSideBottom = 0 };
inline int cell_side(const white* w, int side) { return (w->sides >> side) & 0xF; }
inline void set_cell_side(white* w, int side, int v) {
  w->sides = uint16_t((w->sides & ~(0xF << side)) | ((v & 0xF) << side));
}

rectblock* cell_make();
void mat_append(cpform* f, rectblock* cell);
rectblock* mat_hold(cpform* f, rectblock* cell);
void mat_flatten(cpform* f, rectblock* chain);
void mat_fixcord(cpform* f);
rectblock* mat_do_div(rectblock* cell, const rl_list* list, int k);
void mat_celldiv1(cpform* f);
void mat_bd2cbd(cpform* f);
int mat_combine(cpform* f);
rectblock* cell_combine(rectblock* cell, rectblock* other);
void cblk_dists(int mode, cpform* f, rectblock* c);
void mat_finalize(cpform* f);
void cell_append_cc(int mode, rectblock* c, rectblock* cell);
int cell_append_cc_inside(int mode, rectblock* c, rectblock* cell, const int16_t* rect);
int cell_inchk2(const rectblock* c, const int16_t* rect);
void cell_clip_cc_inside(int mode, rectblock* c, rectblock* cell, const int16_t* rect);
// The first cell of the conflict chain a place's cell stands in.
rectblock* mat_chain_head(rectblock* cell);
// Places of a cell's record range cleared (where they hold it or its chain).
void mat_clear_places(cpform* f, rectblock* cell);
