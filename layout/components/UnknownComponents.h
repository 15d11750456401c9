// The last word on the non-text children a parent's search left unclassified: picture,
// halftone, text, or still unknown.
//
//   check_unknown        settles every unknown non-text child of a parent
//   if_nontext           an elongated solid bar
//   no_unknown_around    nothing unknown or textual beside a component (mode 0 left and
//                        right, 1 above and below, 2 both)
//   no_text_around       1 when the text around a component does not make it text
//   side_two             the same for text on two sides
//   thin_enough          16 or 32 for thin strokes, 32768 otherwise
//
// A component that text continues through (characters of its size close on both sides) is
// text; one that text flows around is a picture. The neighbours are the parent's text
// children within a font gap, at most five a side.
#pragma once
#include <cstdint>

#include "LayoutRecords.h"

// The text neighbours of one side.
struct side_list {
  int count;
  int touching;
  rectblock* members[5];
};

void check_unknown(rectblock* parent, uint8_t** image);
int if_nontext(const rectblock* c);
int no_unknown_around(rectblock* parent, const rectblock* c, int gapDown, int gapAcross, int mode);
int no_text_around(rectblock* c, rectblock* parent, uint8_t** image);
int side_two(rectblock* c, rectblock* parent, uint8_t** image, int nonText, int gapDown, int gapAcross,
             const side_list* left, const side_list* right, const side_list* top, const side_list* bottom);
int thin_enough(rectblock* c);
