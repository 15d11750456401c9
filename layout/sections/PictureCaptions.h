// Pictures and halftones with the sections close to them: short text just above or below a
// picture becomes its caption, small text and marks around it become its parts, all under the
// picture's grouping node.
//
//   square_picture_test              the pass over a parent's pictures and halftones
//   get_close_text, get_close_ntext  sections within 3/2 of the small-point size of a picture
//   get_gaprect_of                   the rectangle of the gap between two sections
//
// While a picture P is looked at, the low three bits of a close section's first attribute byte
// tell its place (1 inside P, 2 overlapping, 4 near), its mark byte is 1, and bit 0x40 of its
// second attribute byte says it is collected; the place bits and the mark byte are cleared
// again once P is done.
#pragma once
#include <cstdint>

#include "LayoutRecords.h"

void square_picture_test(sectionblock* parent);
void get_close_text(sectionblock* parent, const sectionblock* p, int16_t* count, sectionblock** a);
void get_close_ntext(sectionblock* parent, const sectionblock* p, int16_t* count, sectionblock** a);
int get_gaprect_of(const sectionblock* a, const sectionblock* b, int16_t* x0, int16_t* y0, int16_t* x1, int16_t* y1);
