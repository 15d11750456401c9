// The direction tables of contour tracing.
//
//   around_center   offset (dx, dy) of each of the eight neighbours, entry 0 the centre
//   search_map      per direction of the last step: how many neighbours to try, and which
//   map_inf         per direction of the last step and tried position: the end flag of the
//                   pixel being left (16 right end, 32 left end, 48 both, 0 neither)
//
// Neighbours are numbered 1 to 8 counterclockwise on the page, y growing downward, from the
// upper left. Rows of search_map and map_inf are those of directions 1 to 8; each search
// ends with the direction back to the pixel just left, so a step always finds one.
#pragma once
#include <cstdint>

extern const int16_t around_center[9][2];
extern const uint8_t search_map[8][8];
extern const uint8_t map_inf[8][8];
