// The skew of the page, measured on the text lines of the sections under one section.
//
//   doc_skew      the mean angle of the longest lines, in hundredths of a degree, positive
//                 for content turned counter-clockwise; 30000 when nothing was measured
//   mean_square   the angle of the least-squares line through the points of one line
//
// A line is sampled at every abscissa from the start of each of its first sixteen
// components to the next one's start, at that component's bottom (horizontal writing) or
// left edge (vertical writing), plus the far end of the last one taken. Up to eight lines a
// section are measured, widest (tallest) sections first, until twenty lines a direction.
#pragma once
#include <cstdint>

#include "LayoutRecords.h"
#include "SectionForming.h"  // kSkewUnknown

int32_t doc_skew(const sectionblock* s, int16_t* lines);
// Points are abscissas[1..n], ordinates[1..n].
int32_t mean_square(const int16_t* abscissas, const int16_t* ordinates, int n);
