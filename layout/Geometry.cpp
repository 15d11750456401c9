/*
 * Integer helpers for rectangles, ranges and histograms, used by the layout stages. A rectangle is
 * six int16 values, x0, x1, y0, y1, width and height, with inclusive ends. Shares are in parts per
 * 10000, where 0 means no overlap and a real overlap gives at least 1. Functions that change only
 * corners leave the stored sizes stale; their erect counterparts recompute them.
 */
#include "Geometry.h"

#include <algorithm>

namespace {

enum { X0, X1, Y0, Y1, W, H };

// Share of a range of `length` pixels that `common` pixels make, in parts per 10000.
int16_t Share(int common, int length) {
  // Rounds to nearest: 2 of 3 pixels gives 200015 / 30 = 6667. One pixel of 30000 would round to 0
  // and is raised to 1, so callers can test the share as a flag.
  int64_t r = (int64_t(common) * 100000 + 5 * int64_t(length)) / (10 * int64_t(length));
  return int16_t(std::max<int64_t>(r, 1));
}

// Zero or negative for disjoint ranges, so callers check for overlap first. Ranges 10..19 and
// 15..30 share 19 - 15 + 1 = 5.
int Common(int a0, int a1, int b0, int b1) { return std::min(a1, b1) - std::max(a0, b0) + 1; }

void SetSizes(int16_t* r) {
  r[W] = int16_t(r[X1] - r[X0] + 1);
  r[H] = int16_t(r[Y1] - r[Y0] + 1);
}

}  // namespace

int if_bs_rect_overlap(const int16_t* a, const int16_t* b) {
  return if_rect_overlap(a[X0], a[X1], a[Y0], a[Y1], b[X0], b[X1], b[Y0], b[Y1]);
}

int if_bs_rect_within(const int16_t* a, const int16_t* b) {
  return a[X0] >= b[X0] && a[X1] <= b[X1] && a[Y0] >= b[Y0] && a[Y1] <= b[Y1];
}

int within_block(const rectblock* a, const rectblock* b) { return if_bs_rect_within(rect_of(a), rect_of(b)); }

// Sharing a single pixel counts as overlap; merely adjacent ranges such as 0..9 and 10..19 do not.
int if_rect_overlap(int ax0, int ax1, int ay0, int ay1, int bx0, int bx1, int by0, int by1) {
  return ax1 >= bx0 && bx1 >= ax0 && ay1 >= by0 && by1 >= ay0;
}

int interact_seg(const int16_t* a, const int16_t* b, int16_t* out) { return interact_field(a[0], a[1], b[0], b[1], &out[0], &out[1]); }

// Bit 0 reports a common x range and bit 1 a common y range, so only 3 means the rectangles
// intersect. The sizes in out are not written.
int interact_rect(const int16_t* a, const int16_t* b, int16_t* out) {
  int r = interact_field(a[X0], a[X1], b[X0], b[X1], &out[X0], &out[X1]);
  r |= interact_field(a[Y0], a[Y1], b[Y0], b[Y1], &out[Y0], &out[Y1]) << 1;
  return r;
}

// When the ranges are disjoint, lo becomes -1 and hi keeps its old value, so test the result
// before using hi.
int interact_field(int a0, int a1, int b0, int b1, int16_t* lo, int16_t* hi) {
  if (a1 < b0 || b1 < a0) {
    *lo = -1;
    return 0;
  }
  *lo = int16_t(std::max(a0, b0));
  *hi = int16_t(std::min(a1, b1));
  return 1;
}

int cover_rect(const int16_t* a, const int16_t* b, uint16_t* out) {
  out[0] = uint16_t(cover_range(a[X0], a[X1], b[X0], b[X1]));
  out[1] = uint16_t(cover_range(a[Y0], a[Y1], b[Y0], b[Y1]));
  return (out[0] ? 1 : 0) | (out[1] ? 2 : 0);
}

// The share is of the first range, so argument order matters: 0..9 against 5..24 gives 5000, the
// reverse 2500. min_overlap returns the 2500 and stores 5000 in other; max_overlap does the
// opposite.
int16_t cover_range(int a0, int a1, int b0, int b1) {
  if (a1 < b0 || b1 < a0) return 0;
  return Share(Common(a0, a1, b0, b1), a1 - a0 + 1);
}

int16_t min_overlap(int a0, int a1, int b0, int b1, int16_t* other) {
  int16_t ra = cover_range(a0, a1, b0, b1), rb = cover_range(b0, b1, a0, a1);
  *other = std::max(ra, rb);
  return std::min(ra, rb);
}

int16_t max_overlap(int a0, int a1, int b0, int b1, int16_t* other) {
  int16_t ra = cover_range(a0, a1, b0, b1), rb = cover_range(b0, b1, a0, a1);
  *other = std::min(ra, rb);
  return std::max(ra, rb);
}

int touch_bs_rect(const int16_t* a, const int16_t* b, uint16_t* ra, uint16_t* rb) {
  *ra = 0;
  *rb = 0;
  if (!if_bs_rect_overlap(a, b)) return 0;
  int64_t area = int64_t(Common(a[X0], a[X1], b[X0], b[X1])) * Common(a[Y0], a[Y1], b[Y0], b[Y1]);
  // The areas come from the stored sizes, so these must be current. An area of zero is reported as
  // fully covered, 10000.
  int64_t areaA = int64_t(uint16_t(a[W])) * uint16_t(a[H]), areaB = int64_t(uint16_t(b[W])) * uint16_t(b[H]);
  *ra = uint16_t(std::max<int64_t>(areaA ? area * 10000 / areaA : 10000, 1));
  *rb = uint16_t(std::max<int64_t>(areaB ? area * 10000 / areaB : 10000, 1));
  return 1;
}

void copy_rect_erect(const int16_t* src, int16_t* dst) {
  std::copy(src, src + 4, dst);
  SetSizes(dst);
}

// Grows b to enclose a and leaves b's width and height as they were.
void compare_rect(const int16_t* a, int16_t* b) {
  b[X0] = std::min(b[X0], a[X0]);
  b[X1] = std::max(b[X1], a[X1]);
  b[Y0] = std::min(b[Y0], a[Y0]);
  b[Y1] = std::max(b[Y1], a[Y1]);
}

void compare_rect_erect(const int16_t* a, int16_t* b) {
  compare_rect(a, b);
  SetSizes(b);
}

// A height of 0 marks an empty rectangle: an empty a changes nothing, and an empty b takes a's
// corners. This lets a union start from a zeroed rectangle without pulling in the origin.
void compare_erect(const int16_t* a, int16_t* b) {
  if (a[H] == 0) return;
  if (b[H] == 0) std::copy(a, a + 4, b);
  else compare_rect(a, b);
  SetSizes(b);
}

// An output corner depends on the same corner of a and b alone, so out may be either input.
void combine_rect(const int16_t* a, const int16_t* b, int16_t* out) {
  out[X0] = std::min(a[X0], b[X0]);
  out[X1] = std::max(a[X1], b[X1]);
  out[Y0] = std::min(a[Y0], b[Y0]);
  out[Y1] = std::max(a[Y1], b[Y1]);
}

void combine_erect(const int16_t* a, const int16_t* b, int16_t* out) {
  combine_rect(a, b, out);
  SetSizes(out);
}

// Both bounds are inclusive, and lo must not exceed hi.
int16_t max_of_array(int lo, int hi, const int16_t* a) { return *std::max_element(a + lo, a + hi + 1); }

// The ratio saturates: a zero or a ratio beyond 16 bits would be no size difference at all.
int16_t size_diff_long(int32_t a, int32_t b) {
  // The result is in tenths: 20 and 30 give 15, in either order.
  int64_t lo = std::min(a, b), hi = std::max(a, b);
  if (lo == 0) return INT16_MAX;
  return int16_t(std::min<int64_t>(hi * 10 / lo, INT16_MAX));
}

// Mean index of a histogram counted from 1, in tenths and truncated: counts 1 and 2 give 5 * 10 /
// 3 = 16. An empty histogram gives 0.
int32_t average(const int32_t* h, int n, int32_t* mean10) {
  int64_t sum = 0, moment = 0;
  for (int i = 1; i <= n; ++i) {
    sum += h[i];
    moment += int64_t(i) * h[i];
  }
  *mean10 = sum ? int32_t(moment * 10 / sum) : 0;
  return *mean10;
}

int32_t std_array(const int32_t* h, int lo, int hi, int32_t* var) {
  int64_t sum = 0, moment = 0;
  for (int i = lo; i <= hi; ++i) {
    sum += h[i];
    moment += int64_t(i) * h[i];
  }
  if (!sum) {
    *var = 0;
    return 0;
  }
  int64_t mean10 = moment * 10 / sum, acc = 0;
  // Deviations are in tenths, so their squares are in hundredths, and dividing by 10 * sum leaves
  // ten times the variance; no root is taken. One count at 1 and one at 3 give 200 / 20 = 10, a
  // variance of 1.
  for (int i = lo; i <= hi; ++i) acc += h[i] * (10 * i - mean10) * (10 * i - mean10);
  *var = int32_t(acc / (10 * sum));
  return *var;
}

// Text and line kinds count as childless without a look at their lists; pictures and halftones are
// judged by theirs. For other kinds bit 0x80 decides, so a kind without it returns 0 even when its
// lists are empty.
int HasNoChildren(const sectionblock* s) {
  switch (s->kind) {
    case kKindText:
    case kKindHLine:
    case kKindVLine:
    case kKindSlantedHLine:
    case kKindSlantedVLine:
      return 1;
    case kKindPicture:
    case kKindHalftone:
      return !s->textHead && !s->nonTextHead;
    default:
      return (s->kind & 0x80) ? 1 : 0;
  }
}
