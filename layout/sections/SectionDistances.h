// How far apart two sections are, what lies in the way when two are joined, and whether the
// lines of one belong to another: the questions the merging and splitting passes keep asking.
//
//   dist_sec_sec, dist_v_sec, dist_h_sec, dist_tsec_tsec     distances by rectangle or outline
//   dist_ntblk_sec, dist_ntblk_ntblk                          distances of components by their runs
//   section_inside_section                                    one outline inside another
//   touch_other_sec, touch_other_hvsec, touch_other_bigsec,
//   touch_sec_vrange, touch_sec_hrange, touch_other_sec2,
//   touch_other_ntsec, touch_other_text, if_touch_picimage    a third section in the way
//   line_overlap, vline_belong_hsec, hline_belong_vsec        how the lines of two sections meet
//   common_hneighbor, common_vneighbor                        a section spanning the gap of two
//
// A gap between ranges [a0, a1] and [b0, b1] is b0 - a1 when b0 >= a1, a0 - b1 when b1 <= a0,
// else 0; a rectangle gap is the larger of the two axes' gaps. A section without outline
// profiles is measured by its rectangle. Nothing here changes the tree, except that
// touch_other_bigsec refreshes the size flags it reads and the component distances may build
// a component's column table.
#pragma once
#include <cstdint>

#include "LayoutRecords.h"

int16_t dist_sec_sec(const sectionblock* a, const sectionblock* b, int16_t* dx, int16_t* dy);
int16_t dist_v_sec(const sectionblock* a, const sectionblock* b);
int16_t dist_h_sec(const sectionblock* a, const sectionblock* b);
int16_t dist_tsec_tsec(const sectionblock* a, const sectionblock* b);
int16_t dist_ntblk_sec(const sectionblock* s, rectblock* b, int limit);
int16_t dist_ntblk_ntblk(rectblock* a, rectblock* b, int limit);
int section_inside_section(const sectionblock* a, const sectionblock* b);

sectionblock* touch_other_sec(const sectionblock* a, const sectionblock* b, const sectionblock* parent);
sectionblock* touch_other_hvsec(const sectionblock* a, const sectionblock* b, const sectionblock* parent);
sectionblock* touch_other_bigsec(const sectionblock* a, const sectionblock* b, const sectionblock* parent);
sectionblock* touch_sec_vrange(const sectionblock* a, const sectionblock* b, const sectionblock* parent);
sectionblock* touch_sec_hrange(const sectionblock* a, const sectionblock* b, const sectionblock* parent);
sectionblock* touch_other_sec2(const sectionblock* a, const sectionblock* b, const sectionblock* parent);
sectionblock* touch_other_ntsec(const sectionblock* a, const sectionblock* b, const sectionblock* parent,
                                int16_t* flag);
int touch_other_text(const sectionblock* a, const sectionblock* parent);
int if_touch_picimage(const sectionblock* n, const int16_t* rect);

int line_overlap(const sectionblock* a, const sectionblock* b);
int vline_belong_hsec(const sectionblock* a, const sectionblock* b);
int hline_belong_vsec(const sectionblock* a, const sectionblock* b);
int common_hneighbor(const sectionblock* a, const sectionblock* b, const sectionblock* parent);
int common_vneighbor(const sectionblock* a, const sectionblock* b, const sectionblock* parent);

// The gap between two inclusive ranges, 0 when they overlap.
inline int range_gap(int a0, int a1, int b0, int b1) {
  if (b0 >= a1) return b0 - a1;
  if (b1 <= a0) return a0 - b1;
  return 0;
}
