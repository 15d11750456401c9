// The first cut of a parent's text into sections: the two joining distances measured from
// its children, the loose-column test, and the growing of one section from a seed.
//
//   gap_finding              line gap (vertical) and character gap (horizontal) from the
//                            histograms of neighbour gaps
//   one_column_type          1 when the text is one loose column with ragged line ends
//   put_block_into_section   the parent's first remaining child and all that joins it
//
// The Y array holds the children in list order (ascending y0), the X array by x0; a child's
// Y index is in its first mark word, and a placed child's Y entry becomes null. Children no
// larger than 1/24 inch both ways are specks and are not measured.
#pragma once
#include <cstdint>

#include "LayoutRecords.h"

constexpr uint16_t kCompGroupOfText = 64;  // a component standing for a group of text children

// The height and width arguments are not used. An out value is left as it was when its
// histogram gives no cut-off, and always when it counted nothing.
void gap_finding(rectblock** ys, rectblock** xs, int n, int height, int width, int16_t* lineGap,
                 int16_t* charGap);
uint16_t one_column_type(rectblock** ys, int n, rectblock* c);
void put_block_into_section(rectblock* c, sectionblock* s, rectblock** ys, int n, int lineGap, int charGap);
