// Frames made for a caller's frame groups: an outer frame O (kind 64) whose inner region I
// (kind 4096) takes in everything that lies inside the group.
//
//   bgrp_frame          every frame group of a sibling chain, the groups inside first
//   acc_virtual_frame   one group: match a frame or table the analysis found, or find the
//                       drawn border from projections and build O and I
//   select_cframe_cc    sorts what concerns the group into the four lists below
//   take_frame_parts    a border component into the projections and an edge list
//   match_edge, chk_edge_v, chk_edge_h, on_edge, on_edge_grp, frame_noise, contacted_text
//                       the tests of border components
//   pick_cc_inside, pick_cc_outside   the pieces of a border component inside I or outside O
//   getdivp             the outer and inner position of a border line in a projection
//
// The border strokes themselves are dropped; what is taken out of a parent and not put back
// stays unlinked in the arena.
#pragma once
#include <cstdint>

#include "GroupTree.h"
#include "LayoutRecords.h"

struct cclist {
  rectblock* first;
  rectblock* last;
};
struct hisrect {
  uint16_t x0, y0, x1, y1;
};

extern cclist edge_txt, edge_nt, inner_txt, inner_nt;
extern hisrect his_rect;

constexpr int kEdgeText = 1;
constexpr int kEdgeNonText = 0x80FE;
enum : int { kSideRight = 0, kSideLeft = 1, kSideBottom = 0, kSideTop = 1 };

// Rectangles below are x0, x1, y0, y1.
int bgrp_frame(BGroup* g, rectblock* root);
int acc_virtual_frame(BGroup* g, rectblock* root);
void select_cframe_cc(const int16_t* rect, rectblock* parent);
int take_frame_parts(rectblock* c, const int16_t* rect, int list);
int match_edge(rectblock* c, const int16_t* rect);
int chk_edge_v(const rectblock* k, const int16_t* rect, int side);
int chk_edge_h(const rectblock* k, const int16_t* rect, int side);
int on_edge(const int16_t* outer, const int16_t* inner, const rectblock* c);
int on_edge_grp(const int16_t* rect, const rectblock* c);
int frame_noise(const rectblock* c, const int16_t* outer, const int16_t* inner);
int contacted_text(const rectblock* c, const int16_t* inner);
int getdivp(const uint16_t* histogram, int from, int to, int threshold, int* edge, int* inner);
void pick_cc_inside(rectblock* c, const int16_t* inner);
void pick_cc_outside(rectblock* c, const int16_t* outer, rectblock* parent, int useGroupFrames);
