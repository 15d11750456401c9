// Whether something drawn lies between two sections, or between a section and a component,
// before the merging passes join them: the black pixels of the parent's lines and pictures
// that fall into the white gap between the operands' outlines, and the notches of stepped
// outlines (the hole tests).
//
//   cross_sec_secline                      section and section, over a parent section
//   cross_no_y, cross_no_x, cross_xy       operands apart in y, apart in x, overlapping
//   chk_v_hole_subfunc, chk_h_hole_subfunc  a record standing in the notch beside a step
//   cross_blk_secline, cross_blk_line, cross_blk_line_nofrm   section and component
//   cross_no_y_secblk, cross_no_x_secblk, cross_xy_secblk     their tests
//   cc_overlap_allsec                      a non-text section's black pixels in a rectangle
//
// The tests give 1 when the candidate separates the operands, 0 when it does not and -1 when
// it cannot (its kind separates only through the hole tests); callers test for 1. The parent
// section P or the parent component G gives the list the hole tests walk; a section without
// profiles is measured by its rectangle.
#pragma once
#include <cstdint>

#include "LayoutRecords.h"

int cross_sec_secline(sectionblock* a, sectionblock* b, sectionblock* parent);
int cross_no_y(const sectionblock* a, const sectionblock* b, rectblock* c, const sectionblock* parent,
               const rectblock* group, int sx0, int sx1, int ux0, int ux1, uint16_t kind);
int cross_no_x(const sectionblock* a, const sectionblock* b, rectblock* c, const sectionblock* parent,
               const rectblock* group, int sy0, int sy1, int uy0, int uy1, uint16_t kind);
int cross_xy(const sectionblock* a, const sectionblock* b, rectblock* c, const sectionblock* parent,
             const rectblock* group, int sx0, int sx1, int sy0, int sy1, uint16_t kind);
int chk_v_hole_subfunc(const int16_t* upper, const int16_t* lower, const sectionblock* list);
int chk_v_hole_subfunc(const int16_t* upper, const int16_t* lower, const rectblock* list);
int chk_h_hole_subfunc(const int16_t* left, const int16_t* right, const sectionblock* list);
int chk_h_hole_subfunc(const int16_t* left, const int16_t* right, const rectblock* list);

int cross_blk_secline(const sectionblock* s, const sectionblock* n0, const rectblock* c, const sectionblock* parent);
int cross_blk_line(const sectionblock* s, const rectblock* c, const rectblock* group);
int cross_blk_line_nofrm(const sectionblock* s, const rectblock* c, const rectblock* group);
int cross_no_y_secblk(const sectionblock* s, const rectblock* b, rectblock* c, const sectionblock* parent,
                      const rectblock* group, int sx0, int sx1, int ux0, int ux1, uint16_t kind);
int cross_no_x_secblk(const sectionblock* s, const rectblock* b, rectblock* c, const sectionblock* parent,
                      const rectblock* group, int sy0, int sy1, int uy0, int uy1, uint16_t kind);
int cross_xy_secblk(const sectionblock* s, const rectblock* b, rectblock* c, const sectionblock* parent,
                    const rectblock* group, int sx0, int sx1, int sy0, int sy1, uint16_t kind);
int cc_overlap_allsec(const sectionblock* n, int x0, int y0, int x1, int y1);

// The component a non-text record separates by: its first component, or that one's first
// non-text child when it has no outline rows of its own; null when there is none.
rectblock* crossing_candidate(rectblock* first);
