// The black frame around a cluster of white cells, cut out of its component as a table.
//
//   extract_white_neighbors   finds the frame on the four sides and gives the table the
//                             component's black runs inside it as its outline
//   vertical_white_verges, horizontal_white_verges   the cells' outer boundary along a side,
//                             made piecewise constant
//   left_, right_, upper_, lower_edge_by_pairs        outward from the verge to where the
//                             black share drops below a quarter
//   black_pairratio           the black share of a row between two columns
//   validate_long_attach      a lone short ruling sticking out of a side takes its
//                             neighbour's edge
//   fix_slist_ends            a side's segments trimmed and stretched against the two sides
//                             across it
//   extract_pairs, flatten_edge, checkin_pair, validate_newblock   the row limits and the
//                             runs between them, entered as run-end marks
//
// A segment is {from, to, verge, edge}: rows and columns for the left and right sides,
// columns and rows for the upper and lower ones. The white working rectangle is the white's
// cell range (x0', x1', y0', y1').
#pragma once
#include <cstdint>

#include "ContourTracing.h"
#include "LayoutRecords.h"

enum WhiteSide { kSideLeft, kSideRight, kSideUpper, kSideLower };

struct white_segment {
  int16_t from, to, verge, edge;
};

int extract_white_neighbors(rectblock* t, rectblock* c, outline_entry* collector, const int16_t* bounds);
int vertical_white_verges(rectblock* t, WhiteSide side, int16_t* profile, int tolerance, int* start, int* end);
int horizontal_white_verges(rectblock* t, WhiteSide side, int16_t* profile, int tolerance, int* start, int* end);
int black_pairratio(const rectblock* t, int xa, int xb, int y);
int left_edge_by_pairs(const rectblock* t, int a, int b, int verge, int limit, int bound);
int right_edge_by_pairs(const rectblock* t, int a, int b, int verge, int limit, int bound);
int upper_edge_by_pairs(const rectblock* t, int a, int b, int verge, int limit, int bound);
int lower_edge_by_pairs(const rectblock* t, int a, int b, int verge, int limit, int bound);
void validate_long_attach(white_segment* list, int n, int verge, WhiteSide side);
void fix_slist_ends(white_segment* s, int n, int, int, const white_segment* a, int na, const white_segment* b, int nb);
int extract_pairs(rectblock* t, const rectblock* c, outline_entry* collector, const white_segment* left, int nl,
                  const white_segment* right, int nr, const white_segment* upper, int nu, const white_segment* lower,
                  int nd);
int flatten_edge(int16_t* profile, int from, int to, bool outwardLarger);
void checkin_pair(rectblock* t, outline_entry* collector, int y, int xs, int xe);
int validate_newblock(rectblock* t, const rectblock* c, const outline_entry* collector, int a, int b);

// Every white's working rectangle back to its rectangle.
void reset_white_working(rectblock* c);
