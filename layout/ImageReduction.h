// The reduced page: one byte a pixel, 1 black, with the white border every stage relies on.
//
//   build_reduced_image   reduces the target rectangle of scimg by 1, 2 or 4 into reduce_image
//   fill_reduced_gaps     closes one-pixel gaps at reduction 2 (rows, then columns)
//
// The covered width runs from the byte holding the target's left edge to the end of the byte
// holding its right edge; pixels outside the target count as white. Reduced column c >= 2 and
// row j >= 1 stand for r source columns from xorg + (c - 2) r and r rows from y0 + (j - 1) r;
// columns 0 and 1, row 0, the last row and the column right of the covered width are white.
// By 2 a pixel is black when any of its four is; by 4 a block of 16 is looked up in r_table4,
// with two per-byte overrides that keep thin vertical strokes: black across the byte's middle
// in all four rows makes both outputs black, black across the boundary to the next byte in all
// four rows makes the right one black. A last band shorter than r has its missing rows white
// and goes by the table alone.
#pragma once

void build_reduced_image(int r);
void fill_reduced_gaps();
