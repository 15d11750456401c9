// Writing direction of a text section, and the line-making length that goes with it.
//
//   detect_direction2    decides the section's direction byte (0 horizontal, 1 vertical,
//                        2 open) and returns the length for line building
//   detect_direction     the same without a parent
//   on_horizontal_line   whether a chain of components lies on one horizontal line
//   on_vertical_line     whether it lies on one vertical line (1), clearly not (0), or looks
//                        like stacked rows of one column (2)
//   dist_neighbor        votes by nearest neighbours, checked against projection profiles
//   get_line_wc          counts the runs of a projection that look like text lines
//
// A page-wide document type decides at once. Otherwise long thin strokes vote (tall ones
// for vertical, wide ones for horizontal); then the shape of the whole section as one line;
// then how widths and heights vary; last the neighbour vote and the empty stretches of the
// two projections. A bulky box in the middle of the text is taken out first when a parent
// can hold it.
#pragma once
#include <cstdint>

#include "LayoutRecords.h"

// Both return the direction they set.
int detect_direction2(sectionblock* s, int16_t* len, sectionblock* parent);
int detect_direction(sectionblock* s, int16_t* len);
int on_horizontal_line(const rectblock* first, const rectblock* last);
int on_vertical_line(const rectblock* first, const rectblock* last);
template <typename Chain>
int on_horizontal_line(const Chain* c) {
  return on_horizontal_line(c->first, c->last);
}
template <typename Chain>
int on_vertical_line(const Chain* c) {
  return on_vertical_line(c->first, c->last);
}
inline int on_horizontal_line(const sectionblock* s) { return on_horizontal_line(s->compHead, s->compTail); }
inline int on_vertical_line(const sectionblock* s) { return on_vertical_line(s->compHead, s->compTail); }
void dist_neighbor(sectionblock* s);
// The number of text-like runs times the peak in profile[from..to]; the peak goes to *peak.
int32_t get_line_wc(const int16_t* profile, int from, int to, int32_t* peak);
