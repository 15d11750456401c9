// Rules cut out of pictures, and boxes drawn with lines turned into frames, before a caller's
// groups are applied.
//
//   separate_pic_into_lines   line drawings with non-text inside become frames; lines along
//                             their parent's border are marked; rules are cut out of pictures
//   cvt_picjsolid_to_frame, separate_pic, jpic_to_lines, sep_loop   its steps
//   is_vseparable, is_hseparable   a stripe of columns (rows) that only the rule occupies
//   separate                  the cut itself: a line component and the rest as a new picture
//   add_pair                  a run into a row, runs kept sorted and merged
//   is_inside_white_inner     a white (or a region) strictly inside the rest's runs
//   clean_table_edge          walks the non-table non-text children and changes nothing
//
// A cut is refused unless the rest stays one connected piece holding every region and white
// of the picture; the rest is examined again, so a picture loses one rule at a time.
#pragma once
#include <cstdint>
#include <vector>

#include "LayoutRecords.h"

// Rows of runs {start, end, start, end, ...} while a cut is worked out.
using RunRows = std::vector<std::vector<int>>;

enum : int { kAcrossColumns = 0, kAcrossRows = 1 };

int separate_pic_into_lines(rectblock* root);
void cvt_picjsolid_to_frame(rectblock* c);
void separate_pic(rectblock* c, int top);
int jpic_to_lines(rectblock* picture, rectblock* parent, int mode);
int sep_loop(int direction, rectblock* picture, rectblock* parent, const int16_t* profile, int low, int high,
             int jump, int widest, int mode);
// The stripe and rest rectangles are x0, x1, y0, y1; flags gets 1 when a crossing row (column)
// came before the stripe.
int is_vseparable(const rectblock* picture, int first, int last, int gapLimit, int16_t* stripe, int16_t* rest,
                  int* flags);
int is_hseparable(const rectblock* picture, int first, int last, int gapLimit, int16_t* stripe, int16_t* rest,
                  int* flags);
rectblock* separate(rectblock* picture, const int16_t* stripe, const int16_t* rest, rectblock* parent, int direction,
                    int mode);
void add_pair(RunRows& rows, int row, int xs, int xe);
int is_inside_white_inner(const int16_t* area, const RunRows& rows, int firstRow, int lastRow);
void clean_table_edge(rectblock* c);
