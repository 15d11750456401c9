// Dotted and dashed rulings of tables.
//
//   b5_prepare_dotline     a cell's pieces sorted into text, pictures and dot or stroke pieces
//   check_text_cc_b5       marks the pieces that line up in a column or a row
//   cc_sizechk_v, cc_sizechk_h   a dot of a vertical (horizontal) line; long strokes marked
//   cc_sort_by_x, cc_sort_by_y   orders of the candidates
//   b5_dotlines            dotted lines of a table from its cells' dot pieces
//   is_grouped, dotline, insert_dotline   the histogram cuts and the table's new gaps
//
// Each dot or stroke piece of a cell becomes a typed gap record of the cell (1 horizontal
// candidate, 2 vertical, 3 both, 11 and 12 thin strokes). For a table, a column histogram of
// the vertical candidates shows where dots pile up; a narrow pile is then cut along the rows
// into runs of dots with short blanks between, and each run is a dotted line (gap type 129,
// or 128 for a horizontal one, at the head of the table's gap list).
//
// Marks live in the pieces' trace start words while the preparation runs.
#pragma once
#include <cstdint>

#include "LayoutRecords.h"

// Thresholds of one b5_dotlines call.
extern int16_t nCC_Min, nCC_Enough, th_Wid, th_Len, th_Blank;

// Marks kept in the trace start x word.
enum : int16_t {
  kDotHorizontal = -1,
  kDotVertical = -2,
  kDotBoth = -3,
  kStrokeTall = -11,
  kStrokeFlat = -12,
  kPieceHuge = -100,
};
constexpr int16_t kDotLone = -1;  // in the trace start y word

// The thresholds of one direction (vertical true) for a table's options and piece count.
void set_dotline_thresholds(bool vertical, int options, int pieces);

int cc_sizechk_v(rectblock* c);
int cc_sizechk_h(rectblock* c);
bool cc_sort_by_x(const rectblock* a, const rectblock* b);
bool cc_sort_by_y(const rectblock* a, const rectblock* b);
void check_text_cc_b5(rectblock* pieces, rectblock* cell, int d, bool narrow);
void b5_prepare_dotline(rectblock* cell, rectblock* pieces, int d);
void b5_dotlines(rectblock* table, int options);
int is_grouped(const int16_t* h, int* first, int* last, int w);
int dotline(const int16_t* h, int from, int to, int* first, int* last);
void insert_dotline(rectblock* table, int x0, int y0, int x1, int y1, int type);
