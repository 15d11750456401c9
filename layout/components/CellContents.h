// Contents of table cells rebuilt from the ink between their whites.
//
//   table_manipulation   every table of the tree: false-cell bands dropped, cells rebuilt
//   whitepair_to_cc      one cell's outline from the image outside its white, cut into pieces
//   rearrange_outl       a row's runs sorted and merged
//
// A cell's text was found inside its white; what the white leaves out of the cell's box is
// ink of the rulings around it and of anything that touches them. That ink is re-traced from
// the image, long thin rulings are taken out, and the rest is cut into connected pieces that
// the dotted-line stage sorts into text, dots and strokes. Bands of rows where a table holds
// more ink than white are not cells: the cells lying wholly in such a band are dropped, and a
// table left without cells is a picture.
#pragma once
#include <cstdint>

#include "LayoutRecords.h"

extern int16_t mid_h;

void table_manipulation(rectblock* c, uint8_t** image);
void whitepair_to_cc(rectblock* cell, white* w, uint8_t** image);
void rearrange_outl(uint16_t* row);
