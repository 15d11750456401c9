// The 8-connected pieces of a component's outline runs inside a rectangle (mode 1) or outside
// it (mode 2), one at a time, each optionally built as a component of its own.
//
//   b4pc_init, b4pc_new_pair, b4pc_gather_pairs, b4pc_cc_size, b4pc_make_cc, b4pc_next,
//   b4pc_clean            the iterator, called in that order
//   b4pc_count_cc         the number of pieces of a range of outline rows
//   b4p_pickup_xr, b4p_pickup_os   the gatherers of modes 1 and 2
//   b4p_minimum, b4p_maximum       the x extent of a range of outline rows
//
// Runs are marked in the sign bit of their own words while the iterator runs: a negative end
// word belongs to the piece being gathered, a negative start word to a piece finished before.
// That needs every coordinate below 32768, which the reduced page keeps. b4pc_clean takes
// every mark away again.
#pragma once
#include <cstdint>

#include "LayoutRecords.h"

enum : uint32_t { kPickupInside = 1, kPickupOutside = 2 };

struct b4pc_context {
  uint32_t mode;
  rectblock* source;
  int16_t x0, y0, x1, y1;  // rows relative to the source's y0, clipped to its rows
  int16_t* rowCounts;      // per source row, the run parts of the current piece; may be null
  int16_t box[4];          // x0, y0, x1, y1 of the current piece, rows relative
};
extern b4pc_context b4pc;

void b4pc_init(uint32_t mode, rectblock* source, int x0, int y0, int x1, int y1, int16_t* rowCounts);
int b4pc_new_pair(int* row, int* index);
int b4pc_gather_pairs(int row, int index);
void b4pc_cc_size(int16_t* box);
rectblock* b4pc_make_cc();
void b4pc_next();
void b4pc_clean();
int b4pc_count_cc(uint16_t** rows, int first, int last);
int b4p_pickup_xr(uint16_t** rows, int y0, int y1, int row, int index, int x0, int x1);
int b4p_pickup_os(uint16_t** rows, int first, int last, int row, int index, int x0, int y0, int x1, int y1);
int b4p_minimum(uint16_t** rows, int first, int last);
int b4p_maximum(uint16_t** rows, int first, int last);
