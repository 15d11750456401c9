// From reduced to full-resolution coordinates, and back to the full-resolution pixels.
//
//   table_for_axis       the axis tables h1/h2 (per reduced column) and v1/v2 (per row)
//   all_axis_conversion  every rectangle, outline, border and run of a section subtree
//   outline_conversion   a component's outline runs, and where its first band starts
//   Oimage_map           a component redrawn from the full-resolution page under its outline
//
// A reduced column stands for the full-resolution columns h1[c] .. h2[c] and a row for
// v1[j] .. v2[j], clamped to the target: a converted rectangle takes the first pixel of its
// first column and row and the last of its last ones.
#pragma once
#include <cstdint>

#include "LayoutRecords.h"

void table_for_axis(int hr, int vr);
void all_axis_conversion(sectionblock* section);
void outline_conversion(rectblock* component);
void Oimage_map(uint16_t** rows, const int16_t* rect, int* width, int* height, uint8_t** matrix);
