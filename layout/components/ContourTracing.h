// Contour tracing of the reduced page into components and white areas.
//
//   search_one, single_one, test_one_branch      black shapes, 8-connected
//   trace_shapes                                 every black shape of an image, in scan order
//   search_zero, test_zero_branch, right_most_zero   white areas inside a component, 4-connected
//   add_y_list, put_outline_into_element, sort_outl   row outlines from the collected run ends
//   pick_long_pair, pick_wlong_pair, pair_into_row, other_half   the long-run table
//
// A shape is traced by following its outer boundary with the direction tables; every boundary
// visit that leaves a run end is chained, per row, into the outline collector, and the row's
// outline is then the merge of its left and right ends: a hole does not split a row, so a
// ring's outline is a disc and what lies in a hole is found only through its white area.
// Tracing marks the image (the low bit still tells black from white) so that the scans skip
// what has been traced; runs of at least half an inch go into the long-run table and are
// skipped in one look-up. Outline cells live in the arena's locked part and vanish together
// when a trace ends.
#pragma once
#include <cstdint>

#include "LayoutRecords.h"

// Image marks of tracing.
enum : uint8_t {
  kMarkRightEnd = 0x11,
  kMarkLeftEnd = 0x21,
  kMarkPassed = 0x31,
  kMarkLongRun = 0x29,
  kMarkWhiteRightEnd = 0x10,
  kMarkWhiteLeftEnd = 0x20,
  kMarkWhitePassed = 0x30,
  kMarkWhiteLongRun = 0x28,
};

// End flags of a boundary visit.
enum : int { kEndRight = 16, kEndLeft = 32, kEndBoth = 48 };

// One row of the outline collector.
struct outline_entry {
  uint16_t rightCount;
  uint16_t leftCount;
  h_outline* right;
  h_outline* left;
};

// Values a long-run row holds besides its count.
extern int long_pair_capacity;

void search_one(uint8_t** image, int x, int y, rectblock* c, uint16_t** longRuns, outline_entry* collector);
int single_one(uint8_t** image, int x, int y);
// Scans the image's rows top down, each from the left, and traces every black shape it meets
// into a new text child of the holder (creation order); an isolated pixel goes to `lone`,
// which must leave it marked or cleared. Traced runs and long runs are passed over.
void trace_shapes(uint8_t** image, int width, int height, rectblock* holder, uint16_t** longRuns,
                  outline_entry* collector, void (*lone)(uint8_t** image, int x, int y, rectblock* holder));
int test_one_branch(uint8_t** image, int x, int y, int d);
int search_zero(uint8_t** image, int x, int y, rectblock* c, uint16_t** longRuns, outline_entry* collector);
int test_zero_branch(uint8_t** image, int x, int y, int d);
int right_most_zero(uint8_t** image, int d, int x, int y, int* dir, int* nx, int* ny, int* flag);

void add_y_list(int x, int y, int flag, outline_entry* collector);
void put_outline_into_element(rectblock* c, outline_entry* collector, int16_t* a, int16_t* b);
void put_outline_into_element(white* w, outline_entry* collector, int16_t* a, int16_t* b);
uint16_t* sort_outl(const int16_t* left, const int16_t* right);

int other_half(int x, int y, uint16_t** longRuns);
void pair_into_row(int xs, int xe, int y, uint16_t** longRuns);
void pick_long_pair(rectblock* c, uint16_t** longRuns, uint8_t** image);
void pick_wlong_pair(white* w, uint16_t** longRuns, uint8_t** image);
