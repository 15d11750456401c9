// Large white areas of a component divided at rulings of ink that cross them, for tables
// drawn with broken or faint rulings.
//
//   divide_large_whites   every white of the component, when their union is large enough
//   check_wsize           whether a white is large enough to divide (flag 1 when too small)
//   xydiv_white           one white, at most two levels deep: the ruling is drawn into the
//                         image and the whites on both sides traced again
//   search_zero_b3        the white-area tracer, under the name this pass calls it by
//
// The ruling stays in the image: later stages read it as ink.
#pragma once
#include <cstdint>

#include "ContourTracing.h"
#include "LayoutRecords.h"

constexpr uint16_t kWhiteTooSmall = 1;

void divide_large_whites(rectblock* c, uint8_t** image, outline_entry* collector);
int check_wsize(white* w);
int xydiv_white(rectblock* c, int unionWidth, int unionHeight, white* w, uint8_t** image, outline_entry* collector,
                int depth);
inline int search_zero_b3(uint8_t** image, int x, int y, rectblock* holder, uint16_t** longRuns,
                          outline_entry* collector) {
  return search_zero(image, x, y, holder, longRuns, collector);
}
