// Checks around the white-area table tests.
//
//   table_edge_thin        the outer border is a thin rule on all four sides
//   test_frame_for_table   a frame of two or three whites side by side, each holding text
//   most_cell_filled       enough cells of a broken table hold text
//
// The border is measured against the whites' cell rectangles: per row the innermost left and
// right cell sides, per column the innermost top and bottom, and the outline or column table
// of the component beside them. A thicker stretch is allowed only briefly in the middle of a
// side, where an inner ruling meets it, and a little longer where it reaches a corner.
#pragma once
#include "LayoutRecords.h"

int table_edge_thin(rectblock* c);
int test_frame_for_table(rectblock* c);
int most_cell_filled(const rectblock* c);
