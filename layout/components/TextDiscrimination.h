// Text and non-text among a parent's text children.
//
//   text_discriminate   learns the parent's character scale from its children (a median size
//                       and the mean height and width), moves what is too large or fails
//                       if_text to the non-text list, and keeps the page-wide text scale
//   if_text             the per-component rules: small marks are text; long thin shapes are
//                       lines; other long shapes are judged by their runs and density; the
//                       rest by their tallest column or widest row against the scale
//
// Means are in tenths of pixels and kept in the parent's two statistic words. The page-wide
// scale (text_length, text_width, total_text) comes from the parent with the most measured
// text.
#pragma once
#include <cstdint>

#include "LayoutRecords.h"

void text_discriminate(rectblock* p, uint8_t** image);
int if_text(rectblock* c, int meanHeight, int meanWidth, uint8_t** image);
