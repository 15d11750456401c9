// A caller's rough layout of the page, applied to the traced components.
//
//   BGroup               one node of the caller's tree (frames, pictures, text groups)
//   bgroup_init          keeps the tree and the analysed rectangle for one analysis
//   apply_bin_groups     after the first-level analysis: the groups into reduced coordinates,
//                        ordered; frame groups become frames with an inner region, picture
//                        groups one picture each that takes in what lies under it
//   bgrp_convert, reorder_child_bgrp, bgrp_picture, acc_square_pic, combine_or_cut,
//   overlap_pairs, combine_picts, chk_cfrm_block, base_of_group   its steps
//
// The tree belongs to the caller; the analysis rewrites its rectangles and row bounds in
// place, sets flags and leaves in each group's link the component made for it or matched
// with it, which the section labels read back and clear. Without a tree nothing here runs.
#pragma once
#include <cstddef>
#include <cstdint>

#include "LayoutRecords.h"

struct BGroup {
  uint16_t x0, y0, x1, y1;  // image coordinates, reduced ones once converted
  uint32_t type;            // bit 1 frame group, 2 picture group, bit 4 passed on to the labels
  uint32_t flags;
  uint16_t* left;  // optional row bounds, one x a reduced row of the group
  uint16_t* right;
  BGroup* next;
  BGroup* child;
  uint8_t textId[3];   // written into the text sections in reverse order
  uint8_t groupId[3];  // written into the frame, region and table sections in reverse order
  rectblock* link;     // the component made for the group or matched with it
};
// The record crosses only between our own components: native pointers in the order the
// callers fill it, no padding words.
static_assert(offsetof(BGroup, x0) == 0 && offsetof(BGroup, y1) == 6, "BGroup rectangle first");
static_assert(offsetof(BGroup, type) == 8 && offsetof(BGroup, flags) == 12, "BGroup type and flags");
static_assert(offsetof(BGroup, left) == 16 && offsetof(BGroup, right) == 16 + sizeof(void*), "BGroup bounds");
static_assert(offsetof(BGroup, next) == 16 + 2 * sizeof(void*) && offsetof(BGroup, child) == 16 + 3 * sizeof(void*),
              "BGroup links");
static_assert(offsetof(BGroup, textId) == 16 + 4 * sizeof(void*) && offsetof(BGroup, groupId) == offsetof(BGroup, textId) + 3,
              "BGroup identifiers");
static_assert(offsetof(BGroup, link) == 16 + 5 * sizeof(void*), "BGroup link last");

enum : uint32_t {
  kGroupFrame = 0x1,
  kGroupPicture = 2,
  kGroupLabelBit = 0x4,
  kGroupMayCut = 0x1000,            // with a side mask in bits 16 to 19
  kGroupLeftIndented = 0x100000,
  kGroupRightIndented = 0x200000,
  kGroupUnder = 0x400000,  // lies under an overlapping sibling
  kGroupOver = 0x800000,
};

// Component flags of this option.
enum : uint16_t {
  kCompGroupFrame = 0x1000,
  kCompGroupPicture = 0x2000,
  kCompGroupLabel = 0x4000,
  kCompAlongBorder = 0x8000,
};

extern BGroup* rootBG;
extern uint16_t HLINEW, VLINEW;
extern uint16_t *xhist, *yhist;

void bgroup_init(void* groupTree, int16_t x0, int16_t y0, int16_t x1, int16_t y1);
int apply_bin_groups(rectblock* root);
void bgrp_convert(BGroup* g);
void reorder_child_bgrp(BGroup* g);
void bgrp_picture(BGroup* g, rectblock* root);
void acc_square_pic(BGroup* g, rectblock* root);
int combine_or_cut(BGroup* g, rectblock* picture, rectblock* parent, int allowCut);
int overlap_pairs(const rectblock* a, const rectblock* b);
int combine_picts(rectblock* picture, rectblock* c);
void chk_cfrm_block(rectblock* c);
rectblock* base_of_group(rectblock* parent, const int16_t* rect, int fallback);

// A group's rectangle as x0, x1, y0, y1 for the rectangle operations.
void group_rect(const BGroup* g, int16_t* rect);
