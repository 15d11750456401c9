// Invisible lines: white lines along non-text blocks and through pictures, kept in the
// parent's gap list so that later passes treat them like ruled lines when they decide whether
// two blocks may be combined across them.
//
//   new_linegap                a gap appended to a component's list
//   make_gap                   gaps beside the parent's non-text children
//   make_pic_gap               gaps through a picture, from its outline
//   rearrange_invisible_line   neighbouring gaps merged, horizontal ones first
//
// A gap's rectangle is inclusive; after the merging a horizontal gap is one row high and a
// vertical one one column wide. Only types 0 (horizontal) and 1 (vertical) are merged: the
// dotted-line pieces of other types keep their place after them.
#pragma once
#include <cstdint>

#include "LayoutRecords.h"

enum : uint8_t { kGapHorizontal = 0, kGapVertical = 1 };

linegap* new_linegap(const int16_t* rect, int type, rectblock* c);
void make_gap(rectblock* parent, uint8_t** image);
void make_pic_gap(rectblock* parent, rectblock* picture);
void rearrange_invisible_line(rectblock* parent);
