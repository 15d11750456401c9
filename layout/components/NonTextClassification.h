// What a non-text component is: a frame, a solid line (plain or with something on one side),
// a halftone, a picture or still unknown.
//
//   nt_class, nontext_classify   every non-text child of a parent, or one component
//   frame_discriminate           the frame test for big ones, then the line tests by shape
//   frame_test                   outline rows near the full width, a hollow middle, sides
//                                that do not wave
//   if_hsolid, if_hsolid_subfunc, if_vsolid   solid lines and their long edges
//   if_halftone                  mostly specks inside: a halftone of dots
//
// A line is told from a bar by how evenly its columns (rows) are filled, and an edge is
// straight when it keeps close to the box side and never jumps by more than a pixel.
#pragma once
#include <cstdint>

#include "ContourTracing.h"
#include "LayoutRecords.h"

constexpr uint16_t kCompHalftoneDots = 0x40;

void nt_class(uint8_t** image, rectblock* parent, uint16_t** longRuns, outline_entry* collector);
void nontext_classify(uint8_t** image, rectblock* c, rectblock* parent, uint16_t** longRuns,
                      outline_entry* collector);
void frame_discriminate(uint8_t** image, rectblock* c, int size);
int frame_test(rectblock* c, int mode, uint8_t** image);
int if_hsolid(uint8_t** image, rectblock* c);  // 32768: not a line
int if_hsolid_subfunc(const rectblock* c, int edge, int r, int first, int last);
int if_vsolid(uint8_t** image, rectblock* c);
int if_halftone(rectblock* c);
