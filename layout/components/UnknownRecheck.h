// Unknown shapes redrawn from the full-resolution page and traced again: text set so close
// that the reduction merged it falls apart there into its characters.
//
//   check_unknown_image   every unknown non-text child of moderate size is redrawn and traced;
//                         when it splits into pieces that look like text, they replace it
//   get_outline_from_cc   a piece's outline rows cut from its source's rows
//
// A shape is rechecked only when its redrawn map is no larger than the reduced page, so the
// tracing's page-sized buffers hold it. Pieces the walk adds carry the second mark word -1 and
// are passed over once.
#pragma once
#include "LayoutRecords.h"

void check_unknown_image(rectblock* parent);
void get_outline_from_cc(rectblock* piece, const rectblock* source);
