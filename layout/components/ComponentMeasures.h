// Measures of one component, from its outline rows and the marked image, cached in it.
//
//   density_of_object   black share under the outline and in the box, the rows holding a long
//                       run, mean black and white runs; traces the white areas it meets
//   block_density       black share under the outline alone
//   max_vertical, max_horizontal   tallest column and widest row, with the column table
//   size_square, cc_overlap_inside, block_around_clean, multi_layer_clean
//   min_in_array, max_in_array
//
// The walk keeps the current black run and white gap along each row; a white pixel that no
// trace has met starts the tracing of its white area, traced white runs are walked as they
// are and long white runs jumped through the long-run table. The tallest column is found by
// giving each row's runs only the columns still without a top (or bottom), jumping over the
// stretches already given.
#pragma once
#include <cstdint>

#include "ContourTracing.h"
#include "LayoutRecords.h"

int density_of_object(rectblock* c, uint16_t** longRuns, uint8_t** image, uint8_t* inside, uint8_t* inBox,
                      uint16_t* longRows, uint16_t* meanBlack, uint16_t* meanWhite, outline_entry* collector);
void block_density(uint8_t** image, rectblock* c);
int16_t max_vertical(rectblock* c);
int16_t max_horizontal(rectblock* c);
int size_square(const rectblock* c);
int cc_overlap_inside(const rectblock* c, int x0, int y0, int x1, int y1);
int block_around_clean(uint8_t** image, const rectblock* c);
int multi_layer_clean(uint8_t** image, const rectblock* c, int d);
int16_t min_in_array(const int16_t* a);
int16_t max_in_array(const int16_t* a);
