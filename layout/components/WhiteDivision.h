// Whites of a table divided at the thin lines that cross them.
//
//   b5_div_white          every white of a table: ragged ones kept whole, the others divided
//   div_white, div_m      cuts along rows and columns, alternately, into parts
//   chk_white_nonrect     a white too ragged to be a rectangle
//   sep_available_pos     the first separator of a white-pixel profile
//   make_bhis_x, make_bhis_y   white pixels per column and per row of a part
//   go_sep_x, go_sep_y, set_xminmax, set_yminmax, new_white_as   cutting one part in two
//   b5_rearrange_whites   the cell range of each white: its bounding rectangle
//
// A thin ruling that does not quite reach the frame leaves two cells in one white; across
// such a ruling the count of white pixels of a column (or row) drops to a few pixels while
// its neighbours hold nearly the whole height. A cut makes two parts, whose extents are
// pulled in to the outline; the side a cut makes carries a border, a side that moved in far
// from the white's own does not. Parts are linked into the white's part chain; each cut part
// keeps the white's outline rows, offset to its own first row.
#pragma once
#include <cstdint>

#include "LayoutRecords.h"

extern uint32_t dsw_mode;

int b5_div_white(rectblock* table, uint8_t** image, uint32_t mode);
int div_white(white* w, uint8_t** image);
int div_m(int direction, white* part, rectblock* tmp, uint8_t** image);
int chk_white_nonrect(const white* w);
int sep_available_pos(int direction, const white* part, const int16_t* profile);
int make_bhis_x(const white* part, const rectblock* tmp, int16_t* profile, int16_t* extents, uint8_t** image);
int make_bhis_y(const white* part, const rectblock* tmp, int16_t* profile, int16_t* extents, uint8_t** image);
white* go_sep_x(white* part, const rectblock* tmp, int x);
white* go_sep_y(white* part, const rectblock* tmp, int y);
void set_xminmax(white* part, const rectblock* tmp);
void set_yminmax(white* part, const rectblock* tmp);
white* new_white_as(const white* w);
void b5_rearrange_whites(rectblock* c);
