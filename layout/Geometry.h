// Rectangle and range arithmetic of the stages.
//
//   if_bs_rect_overlap, if_bs_rect_within, within_block, if_rect_overlap
//   interact_seg, interact_rect, interact_field       intersections
//   cover_rect, cover_range, min_overlap, max_overlap, touch_bs_rect   shares
//   copy_rect_erect, compare_rect, compare_rect_erect, compare_erect,
//   combine_rect, combine_erect                        unions
//   max_of_array, size_diff_long, average, std_array, HasNoChildren
//
// A rectangle is four signed 16-bit values x0, x1, y0, y1 (inclusive), optionally followed by
// width and height; records hand theirs over through rect_of. Shares are integers: parts per
// 10000 of the first range, rounded to nearest ((common * 100000 + 5 * length) / (10 * length))
// and at least 1 when the ranges meet at all.
#pragma once
#include <cstdint>

#include "LayoutRecords.h"

int if_bs_rect_overlap(const int16_t* a, const int16_t* b);
int if_bs_rect_within(const int16_t* a, const int16_t* b);
int within_block(const rectblock* a, const rectblock* b);
int if_rect_overlap(int ax0, int ax1, int ay0, int ay1, int bx0, int bx1, int by0, int by1);
int interact_seg(const int16_t* a, const int16_t* b, int16_t* out);
int interact_rect(const int16_t* a, const int16_t* b, int16_t* out);
int interact_field(int a0, int a1, int b0, int b1, int16_t* lo, int16_t* hi);
int cover_rect(const int16_t* a, const int16_t* b, uint16_t* out);
int16_t cover_range(int a0, int a1, int b0, int b1);
int16_t min_overlap(int a0, int a1, int b0, int b1, int16_t* other);
int16_t max_overlap(int a0, int a1, int b0, int b1, int16_t* other);
int touch_bs_rect(const int16_t* a, const int16_t* b, uint16_t* ra, uint16_t* rb);

void copy_rect_erect(const int16_t* src, int16_t* dst);
void compare_rect(const int16_t* a, int16_t* b);
void compare_rect_erect(const int16_t* a, int16_t* b);
void compare_erect(const int16_t* a, int16_t* b);
void combine_rect(const int16_t* a, const int16_t* b, int16_t* out);
void combine_erect(const int16_t* a, const int16_t* b, int16_t* out);

int16_t max_of_array(int lo, int hi, const int16_t* a);
int16_t size_diff_long(int32_t a, int32_t b);
int32_t average(const int32_t* h, int n, int32_t* mean10);
int32_t std_array(const int32_t* h, int lo, int hi, int32_t* var);
int HasNoChildren(const sectionblock* section);
