// Small marks among a parent's text children (dots, dashes, thin strokes) gathered into groups
// of touching or nearly touching marks, and each group decided: a line (horizontal, vertical
// or slanted), a chain of groups forming a dotted or dashed line, a grid-like picture, or
// ordinary text.
//
//   make_little_group                  the pass over one parent
//   reconfigure_block                  a component's outline rebuilt from its text children
//   bundle_block_vline, bundle_block_hline   a chain of groups merged into one line
//
// Groups are component records holding their marks as text children. While the pass runs,
// v_small holds the groups in the order they were made (by y0) and h_small the same groups by
// x0; each group keeps its index in v_small in its first mark word and in h_small in its
// second. Line groups become non-text children of the parent, flagged 0x40; the rest goes
// back to its text list.
#pragma once
#include <cstdint>

#include "LayoutRecords.h"

extern rectblock** v_small;
extern rectblock** h_small;

void make_little_group(rectblock* parent, uint8_t** image);
void reconfigure_block(rectblock* c);
void bundle_block_vline(rectblock** a, int i, int j);
void bundle_block_hline(rectblock** a, int i, int j);
