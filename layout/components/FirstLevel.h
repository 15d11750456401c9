// The first analysis stage: the reduced page traced into a tree of components.
//
//   block_circumulate   traces every black shape of the page into a text child of a root
//                       over the whole page, nests the contained ones, tells text from
//                       non-text and sets the page-wide character size
//
// A raster scan meets each untraced shape at its first pixel and traces it; traced runs are
// skipped from their left-end mark to their right-end mark (long ones in one look-up), so
// the scan never enters a shape or its holes, and isolated pixels go to the single-pixel list
// instead of becoming components. The globals below keep their values until the next
// analysis; later stages read them.
#pragma once
#include <cstdint>

#include "LayoutRecords.h"

// An isolated pixel taken off the page.
struct single_pixel {
  uint16_t x, y;
  single_pixel* next;
};

extern rectblock* root_rectblock;
extern int16_t *pub_list1, *pub_list2, *pub_list3, *pub_list4;
extern uint16_t LIST_SIZE;
extern uint16_t text_length, text_width, total_text;
extern uint16_t C_SIZE, C_SIZE15, C_SIZE2, C_SIZE3, C_SIZE4;
extern single_pixel *first_single, *current_single;
extern int16_t block_inside;

// Without `nonText` the non-text children are left as the split from text gave them, for a
// look at the traced tree.
rectblock* block_circumulate(uint8_t** rows, int width, int height, bool nonText = true);

// Passes of later stages that the first stage calls; each does nothing until its stage is built.
void b5_table_preformat(rectblock* root, uint8_t** image);
