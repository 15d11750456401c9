/*
 * Measures components from their run rows and the marked image: black share, mean run lengths,
 * column and row extents, squareness, overlap and the clearance around them. Several results are
 * stored in the component, where a nonzero blackPercent, maxVertical or widestRow makes a later
 * block_density, max_vertical or max_horizontal return at once. Runs hold inclusive image columns,
 * and the low bit of a pixel tells black from white. max_vertical overwrites pub_list1.
 */
#include "ComponentMeasures.h"

#include <algorithm>

#include "BlockSelection.h"
#include "FirstLevel.h"
#include "bm.h"

namespace {

// Run statistics: a histogram's mean is its total over its count, kept exact in wide sums.
struct Runs {
  int64_t total = 0, count = 0;
  // Zero lengths are ignored, so a caller may add a run that was not opened without lowering the
  // mean.
  void Add(int length) {
    if (length <= 0) return;
    total += length;
    ++count;
  }
  // Ten times the mean keeps one decimal in an integer: lengths 3 and 4 give 35.
  uint16_t Mean10() const { return count ? uint16_t(total * 10 / count) : 0; }
};

// A share that truncates to 0 becomes 1, because block_density reads a blackPercent of 0 as not
// measured.
uint8_t AtLeastOne(int64_t percent) { return uint8_t(percent ? percent : 1); }

// Next column without a value at or after i, through a path-halved jump table.
int Free(int16_t* next, int i) {
  while (next[i] != i) {
    next[i] = next[next[i]];
    i = next[i];
  }
  return i;
}

// Gives each column under the row's runs, still without one, the row as its end; rows in the
// given order, stopping when every column has one.
void ColumnPass(const rectblock* c, uint16_t* table, int first, int step, int which) {
  int w = c->width;
  int16_t* next = pub_list1;
  // The extra entry at w stays free and points to itself, so Free stops there once the columns to
  // its left are used up.
  for (int i = 0; i <= w; ++i) next[i] = int16_t(i);
  int left = w;
  for (int r = first; r >= 0 && r < c->height && left; r += step) {
    const uint16_t* row = c->rows[r];
    for (int k = 0; k < row[0] && left; ++k) {
      int s = row[2 + 2 * k] - c->x0, e = row[3 + 2 * k] - c->x0;
      for (int i = Free(next, s); i <= e; i = Free(next, i + 1)) {
        // Column i is stored in pair i + 1, since pair 0 holds the width.
        table[2 * (i + 1) + which] = uint16_t(c->y0 + r);
        next[i] = int16_t(i + 1);
        --left;
      }
    }
  }
}

}  // namespace

int density_of_object(rectblock* c, uint16_t** longRuns, uint8_t** image, uint8_t* inside, uint8_t* inBox,
                      uint16_t* longRows, uint16_t* meanBlack, uint16_t* meanWhite, outline_entry* collector) {
  for (int y = c->y0; y <= c->y1; ++y) longRuns[y][0] = 0;
  Runs black, gaps;
  int rowsLong = 0;
  for (int i = 0; i < c->height; ++i) {
    const uint16_t* row = c->rows[i];
    int y = c->y0 + i;
    uint8_t* p = image[y];
    int b = 0, g = 0;
    bool counted = false, inWhite = false;
    // Each row counts once at most towards rowsLong. A run ended by a white pixel counts from
    // HSFONT on, one ended by the run's border only above it.
    auto endBlack = [&](bool strict) {
      if (!b) return;
      black.Add(b);
      if (!counted && (strict ? b > HSFONT : b >= HSFONT)) {
        ++rowsLong;
        counted = true;
      }
      b = 0;
    };
    for (int k = 0; k < row[0]; ++k) {
      int xs = row[2 + 2 * k], xe = row[3 + 2 * k];
      for (int x = xs; x <= xe; ++x) {
        if (p[x] & 1) {
          ++b;
          // A gap is added only when black follows it. It may carry over from one run of the row
          // to the next, and what remains at the row's end is dropped.
          gaps.Add(g);
          g = 0;
          continue;
        }
        ++g;
        endBlack(false);
        if (inWhite) {
          if (p[x] == kMarkWhiteRightEnd) inWhite = false;
          continue;
        }
        if (p[x] == kMarkWhiteLongRun) {
          int e = other_half(x, y, longRuns);
          if (e > x && e <= xe) {
            // The pixel at x is already counted, so a white run from 10 to 40 adds 30 here and 31
            // in all.
            g += e - x;
            x = e;
          }
        } else if (p[x] == kMarkWhiteLeftEnd) {
          inWhite = true;
        } else if (p[x] == 0) {
          if (search_zero(image, x, y, c, longRuns, collector)) c->whiteTail->number = uint16_t(++c->innerGroups);
          // The rest of the stretch is counted without reading its marks, so the search starts
          // only once for it.
          while (x < xe && !(p[x + 1] & 1)) {
            ++x;
            ++g;
          }
        }
      }
      endBlack(true);
    }
  }
  // Of a 10 by 10 box with 30 black and 20 gap pixels, blackPercent is 60 and fillPercent 30: the
  // first leaves out white that no black closes off in its row, the second takes the whole box.
  int64_t pixels = black.total + gaps.total;
  c->blackPercent = AtLeastOne(pixels ? black.total * 100 / pixels : 0);
  c->fillPercent = AtLeastOne(black.total * 100 / (int64_t(c->width) * c->height));
  c->measure1 = uint16_t(rowsLong * 100 / c->height);
  c->measure3 = black.Mean10();
  c->measure4 = gaps.Mean10();
  if (inside) *inside = c->blackPercent;
  if (inBox) *inBox = c->fillPercent;
  if (longRows) *longRows = c->measure1;
  if (meanBlack) *meanBlack = c->measure3;
  if (meanWhite) *meanWhite = c->measure4;
  return c->measure4;
}

void block_density(uint8_t** image, rectblock* c) {
  if (c->blackPercent) return;
  int64_t black = c->blackCount, whites = 0;
  // A nonzero blackCount means some black was counted before. Then the end pixels of each run are
  // left out and only pixels of value 1 are added, so marked black is not counted again.
  bool traced = black != 0;
  for (int i = 0; i < c->height; ++i) {
    const uint16_t* row = c->rows[i];
    const uint8_t* p = image[c->y0 + i];
    for (int k = 0; k < row[0]; ++k) {
      int xs = row[2 + 2 * k], xe = row[3 + 2 * k];
      for (int x = traced ? xs + 1 : xs; x <= (traced ? xe - 1 : xe); ++x) {
        if (traced ? p[x] == 1 : (p[x] & 1)) ++black;
        else if (!(p[x] & 1)) ++whites;
      }
    }
  }
  c->blackCount = uint32_t(black);
  c->blackPercent = uint8_t(black + whites ? black * 100 / (black + whites) : 0);
}

// Pair i + 1 of the table receives the first and last row of column i, from one pass downwards and
// one upwards. The height includes gaps between them: runs at rows 100 and 140 give 41.
int16_t max_vertical(rectblock* c) {
  if (c->maxVertical) return int16_t(c->maxVertical);
  int w = c->width;
  uint16_t* t = static_cast<uint16_t*>(bm_mem_man((2 + 2 * size_t(w)) * sizeof(uint16_t)));
  t[0] = t[1] = uint16_t(w);
  std::fill(t + 2, t + 2 + 2 * w, uint16_t(0xFFFF));
  if (c->rows) {
    ColumnPass(c, t, 0, 1, 0);
    ColumnPass(c, t, c->height - 1, -1, 1);
  } else {
    // A head block gave its outline to its copy: it covers its rectangle.
    for (int i = 0; i < w; ++i) {
      t[2 * (i + 1)] = uint16_t(c->y0);
      t[2 * (i + 1) + 1] = uint16_t(c->y1);
    }
  }
  int best = 0;
  // The maximum is taken before bridging, so invented rows do not affect it.
  for (int i = 0; i < w; ++i)
    if (t[2 * (i + 1)] != 0xFFFF) best = std::max(best, t[2 * (i + 1) + 1] - t[2 * (i + 1)] + 1);
  // Outlines rebuilt from children can leave columns uncovered: bridge them.
  for (int i = 1; i < w; ++i) {
    if (t[2 * (i + 1)] != 0xFFFF) continue;
    int a = i, q = i;
    while (q < w && t[2 * (q + 1)] == 0xFFFF) ++q;
    // From the top of the column before to the bottom of the next covered one (or of the
    // column before when none follows).
    int from = t[2 * a], to = q < w ? t[2 * (q + 1) + 1] : t[2 * a + 1];
    // Three missing columns between rows 100 and 130 get 100, 110 and 120, with top and bottom
    // equal.
    for (int j = a; j < q; ++j) {
      int v = from + (to - from) * (j - a) / (q - a);
      t[2 * (j + 1)] = t[2 * (j + 1) + 1] = uint16_t(v);
    }
    i = q;
  }
  c->columnRuns = t;
  c->maxVertical = uint16_t(best);
  return int16_t(best);
}

// The extent runs from the first start to the last end, inner gaps included: runs 10 to 12 and 20
// to 25 give 16.
int16_t max_horizontal(rectblock* c) {
  if (c->widestRow) return int16_t(c->widestRow);
  int best = 0;
  for (int i = 0; i < c->height; ++i) {
    const uint16_t* row = c->rows[i];
    if (row[0]) best = std::max(best, row[1 + 2 * row[0]] - row[2] + 1);
  }
  c->widestRow = uint16_t(best);
  return int16_t(best);
}

// The longer side may be up to 1.3 times the shorter: 10 by 13 passes, 10 by 14 does not.
int size_square(const rectblock* c) {
  int lo = std::min(c->width, c->height), hi = std::max(c->width, c->height);
  return hi * 10 <= lo * 13;
}

// Tests the runs rather than the box, so a rectangle lying in a hollow of the component does not
// overlap it.
int cc_overlap_inside(const rectblock* c, int x0, int y0, int x1, int y1) {
  for (int y = std::max<int>(y0, c->y0); y <= std::min<int>(y1, c->y1); ++y) {
    const uint16_t* row = c->rows[y - c->y0];
    for (int k = 0; k < row[0]; ++k)
      if (row[3 + 2 * k] >= x0 && row[2 + 2 * k] <= x1) return 1;
  }
  return 0;
}

// Reads one pixel beyond the box on every side, so the component must not touch the image border.
int block_around_clean(uint8_t** image, const rectblock* c) {
  for (int y = c->y0; y <= c->y1; ++y)
    if ((image[y][c->x0 - 1] & 1) || (image[y][c->x1 + 1] & 1)) return 0;
  for (int x = c->x0 - 1; x <= c->x1 + 1; ++x)
    if ((image[c->y0 - 1][x] & 1) || (image[c->y1 + 1][x] & 1)) return 0;
  return 1;
}

int multi_layer_clean(uint8_t** image, const rectblock* c, int d) {
  int n = 0;
  auto count = [&](int xa, int xb, int ya, int yb) {
    xa = std::max(xa, 0);
    ya = std::max(ya, 0);
    xb = std::min(xb, IMAGE_WIDTH - 1);
    yb = std::min(yb, IMAGE_HEIGHT - 1);
    for (int y = ya; y <= yb; ++y)
      for (int x = xa; x <= xb; ++x) n += image[y][x] & 1;
  };
  // The corners belong to the top and bottom strips only, so no pixel counts twice. With d = 3, up
  // to 5 black pixels are accepted.
  count(c->x0 - d, c->x1 + d, c->y0 - d, c->y0 - 1);
  count(c->x0 - d, c->x1 + d, c->y1 + 1, c->y1 + d);
  count(c->x0 - d, c->x0 - 1, c->y0, c->y1);
  count(c->x1 + 1, c->x1 + d, c->y0, c->y1);
  return n < 2 * d;
}

// Entry 0 is the count and the values start at 1. Entry 1 is read unconditionally, so the array
// needs at least one value.
int16_t min_in_array(const int16_t* a) {
  int16_t v = a[1];
  for (int i = 2; i <= a[0]; ++i) v = std::min(v, a[i]);
  return v;
}

int16_t max_in_array(const int16_t* a) {
  int16_t v = a[1];
  for (int i = 2; i <= a[0]; ++i) v = std::max(v, a[i]);
  return v;
}
