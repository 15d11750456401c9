/*
 * Measures how far apart the children of a text block stand, tests whether they form one loose
 * column, and grows a section outward from the block's first remaining child. The two measured
 * gaps are the joining distances that put_block_into_section takes. Both measuring functions work
 * in the shared pub_list buffers, so a call of either overwrites what the other left there.
 * Growing needs the Y array in list order and the first child's index in its mark word; children
 * move from the block's list to the section's as they join.
 */
#include "BlockPlacement.h"

#include <algorithm>
#include <cstdlib>

#include "BlockSelection.h"
#include "FirstLevel.h"
#include "Geometry.h"
#include "RecordLists.h"
#include "SectionMembership.h"
#include "bm.h"

namespace {

constexpr int kMostMeasured = 599;
// Ten start and end pairs plus two leading entries make up the 22 entries of best in
// one_column_type, so the two sizes have to change together.
constexpr int kMostColumns = 10;

bool Speck(const rectblock* c) { return c->height <= HSPOINTI && c->width <= VSPOINTI; }

// Entries measured: up to where more than 599 non-specks have been seen.
int Measured(rectblock** a, int n) {
  int seen = 0;
  for (int i = 0; i < n; ++i) {
    if (seen > kMostMeasured) return i;
    if (!Speck(a[i])) ++seen;
  }
  return n;
}

struct Histogram {
  int span = 0, total = 0;
};

// Gaps from each non-speck to its first later neighbour along the axis whose other range
// meets its own.
Histogram Gaps(rectblock** a, int n, int16_t* h, bool across) {
  Histogram r;
  const int m = Measured(a, n);
  auto lo = [&](const rectblock* c) { return across ? c->x0 : c->y0; };
  auto hi = [&](const rectblock* c) { return across ? c->x1 : c->y1; };
  auto olo = [&](const rectblock* c) { return across ? c->y0 : c->x0; };
  auto ohi = [&](const rectblock* c) { return across ? c->y1 : c->x1; };
  // From the first entry to the last in a list in order; taken over all of them, so that a
  // list out of order cannot make the span negative.
  int least = lo(a[0]), most = lo(a[0]);
  for (int i = 1; i < m; ++i) {
    least = std::min<int>(least, lo(a[i]));
    most = std::max<int>(most, lo(a[i]));
  }
  // The largest gap possible is most - least, one less than span, so h[span] stays 0 and CutOff
  // may read it. The buffer behind h needs room for span + 1 entries.
  r.span = most - least + 1;
  std::fill(h, h + r.span + 1, int16_t(0));
  for (int i = 0; i < m; ++i) {
    const rectblock* c = a[i];
    if (Speck(c)) continue;
    for (int j = i + 1; j < m; ++j) {
      const rectblock* d = a[j];
      // A neighbour may touch c, which gives gap 0, but may not start before c ends. In a list
      // ordered along the axis the first match is also the nearest, hence the break below.
      if (Speck(d) || lo(d) < hi(c) || ohi(d) < olo(c) || ohi(c) < olo(d)) continue;
      int g = lo(d) - hi(c);
      if (g < r.span) {
        ++h[g];
        ++r.total;
      }
      break;
    }
  }
  return r;
}

// The cut-off of one histogram; false when it gives none.
bool CutOff(const int16_t* h, const Histogram& mine, const Histogram& other, int window, int16_t* out) {
  if (mine.total == 0) return false;
  const int span = mine.span;
  int max = 0, peak = 0;
  for (int g = 0; g <= span; ++g)
    if (h[g] > max) {
      max = h[g];
      peak = g;
    }
  // Finds the densest five neighbouring bins near the peak; lim is the last of them. With fewer
  // than five bins no window fits and lim stays at span.
  int bestSum = 0, lim = span;
  for (int s = std::max(0, peak - window); s <= peak + window && s <= span - 4; ++s) {
    int sum = 0;
    for (int k = s; k <= s + 4; ++k) sum += h[k];
    if (sum > bestSum) {
      bestSum = sum;
      lim = s + 4;
    }
  }
  // Take counts of 10, 8, 4 and 1 at gaps 2 to 5 and 7 at gap 9: total 30, t 20, half 15, and cap
  // 5 if the other span allows it. At gap 3 the sum 18 passes half but lies before lim; at gap 4
  // the sum is 22 and the next bin holds 1, so the result is 4.
  const int t = 2 * mine.total / 3, half = mine.total / 2;
  const int cap = std::min(3 * (other.span / C_SIZE2) + 1, max / 2);
  int sum = 0;
  for (int g = 0; g <= span; ++g) {
    sum += h[g];
    // The low next bin keeps the cut from falling inside a cluster of gaps. At g == span the sum
    // is the whole total, so a histogram that counted anything yields a value at the latest there.
    if ((sum >= t || (g >= lim && sum > half)) && (g >= span || h[g + 1] < cap)) {
      *out = int16_t(g);
      return true;
    }
  }
  return false;
}

bool Near(int r, int px) { return std::abs(r - px) <= C_SIZE2; }

}  // namespace

void gap_finding(rectblock** ys, rectblock** xs, int n, int, int, int16_t* lineGap, int16_t* charGap) {
  // Both histograms must exist before the first cut-off, since each CutOff also reads the span of
  // the other; that is why they lie in different buffers.
  Histogram across = Gaps(xs, n, pub_list1, true);
  Histogram down = Gaps(ys, n, pub_list2, false);
  CutOff(pub_list1, across, down, HSPOINTI, charGap);
  CutOff(pub_list2, down, across, VSPOINTI, lineGap);
}

// Works in three stages, each able to end the test: the heights and right ends of the bands, the
// column layouts of the paragraphs, and last how well the right ends agree on one position.
uint16_t one_column_type(rectblock** ys, int n, rectblock* c) {
  if (c->width < IMAGE_WIDTH / 2 || n == 0) return 0;
  for (rectblock* k = c->nonTextHead; k; k = k->next)
    if (k->kind == kKindPicture || k->kind == kKindHalftone) return 0;
  // The buffers change roles on the way: rowc is indexed by row first and by x later, and bands is
  // overwritten by hist once lens has been filled from it.
  int16_t *rowc = pub_list1, *bands = pub_list2, *lens = pub_list3, *rowx = pub_list4;
  // best[0] is compared before anything is stored in it, so the choice of the first layout relies
  // on the vector starting at zero.
  int16_t* best = bm_svector(22, 1);  // column count, peak, then {start, end} per column

  for (int y = c->y0; y <= c->y1; ++y) rowc[y] = rowx[y] = 0;
  int16_t box[6];
  copy_rect_erect(rect_of(ys[0]), box);
  for (int i = 0; i < n; ++i) {
    const rectblock* k = ys[i];
    compare_rect_erect(rect_of(k), box);
    // Just the rows of c were cleared above, so the children have to lie within c's box for these
    // counts to mean anything.
    for (int y = k->y0; y <= k->y1; ++y) {
      ++rowc[y];
      rowx[y] = std::max(rowx[y], k->x1);
    }
  }
  const int bx0 = box[0], bx1 = box[1], by0 = box[2], by1 = box[3];
  if (bx1 - bx0 < std::max(IMAGE_WIDTH / 2, int(C_SIZE2))) return 0;

  // Bands: rows with two or more children, across short runs of rows with one.
  int nb = 0;
  for (int y = c->y0; y <= c->y1;) {
    if (rowc[y] <= 1) {
      ++y;
      continue;
    }
    int start = y, end = y;
    for (int k = y + 1; k <= c->y1;) {
      if (rowc[k] > 1) {
        end = k++;
        continue;
      }
      if (rowc[k] == 0) break;
      int q = k;
      while (q <= c->y1 && rowc[q] == 1) ++q;
      // A run of single rows up to C_SIZE long is taken into the band, even if a blank row follows
      // it; a longer run ends the band before the run.
      if (q - k > C_SIZE) break;
      end = q - 1;
      k = q;
    }
    if (end - start >= VSPOINTI) {
      bands[2 * nb] = int16_t(start);
      bands[2 * nb + 1] = int16_t(end);
      ++nb;
    }
    y = end + 1;
  }

  // Band lengths and right ends; rowc becomes the histogram of right ends.
  for (int x = c->x0; x <= c->x1; ++x) rowc[x] = 0;
  int maxlen = 0, tall = 0, tallSum = 0, ragged = 0;
  for (int i = 0; i < nb; ++i) {
    int len = bands[2 * i + 1] - bands[2 * i] + 1;
    maxlen = std::max(maxlen, len);
    if (len > C_SIZE2) {
      ++tall;
      tallSum += len;
    }
    int r = max_of_array(bands[2 * i], bands[2 * i + 1], rowx);
    lens[2 * i] = int16_t(len);
    lens[2 * i + 1] = int16_t(r);
    ++rowc[r];
    // lens[2 * i - 1] is the right end of the band before, so ragged counts the jumps between
    // consecutive bands.
    if (i > 0 && std::abs(r - lens[2 * i - 1]) > C_SIZE4) ++ragged;
  }
  // With 7 bands, 4 jumps out of 6 are enough. With no band at all both conditions hold, so text
  // in which no rows are shared is reported as a loose column.
  if (tall == 0 && ragged >= 2 * nb / 3) return 1;
  if (tallSum >= (by1 - by0) / 2 || maxlen > 3 * C_SIZE2) return 0;

  // Column layouts of the paragraphs: the group with the most columns, the tallest of equals.
  const int wmin = (C_SIZE + HSPOINTI) / 2, hmin = (C_SIZE + VSPOINTI) / 2, step = VSPOINTI + C_SIZE2;
  int16_t* hist = pub_list2;
  int bestHeight = 0, lastK = 0;
  for (int i = 0; i < n;) {
    const int top = ys[i]->y0;
    int ymax = top;
    for (int x = c->x0; x <= c->x1; ++x) hist[x] = 0;
    int j = i;
    // ymax starts at the first child's own top, so that child passes the test and i moves on with
    // each group.
    for (; j < n && ys[j]->y0 < ymax + step; ++j) {
      const rectblock* k = ys[j];
      ymax = std::max(ymax, int(k->y1));
      // Small children still stretch the group downwards through ymax but leave no mark in the
      // column histogram.
      if (k->width >= wmin && k->height >= hmin)
        for (int x = k->x0; x <= k->x1; ++x) ++hist[x];
    }
    i = j;
    int16_t cols[2 * kMostColumns];
    int k = 0, colStart = -1;
    for (int x = c->x0; x <= c->x1;) {
      if (hist[x] == 0) {
        ++x;
        continue;
      }
      if (colStart < 0) colStart = x;
      int e = x;
      while (e + 1 <= c->x1 && hist[e + 1]) ++e;
      int q = e + 1;
      while (q <= c->x1 && !hist[q]) ++q;
      const int g = q - e - 1;
      const bool edge = q > c->x1;
      // A run this narrow is no column of its own: colStart is kept, so it merges with the next
      // run. At the right edge there is no next run, and it extends the last column or becomes the
      // sole one.
      if (e - colStart + 1 <= C_SIZE2) {
        if (edge) {
          if (k == 0) {
            cols[0] = int16_t(colStart);
            cols[1] = int16_t(e);
            k = 1;
          } else {
            cols[2 * k - 1] = int16_t(e);
          }
        }
      } else {
        // A gap of C_SIZE separates columns by itself; a smaller one above HSPOINTI does so if ten
        // or more children overlap somewhere in the column. Otherwise the column continues across
        // the gap.
        bool close = g >= C_SIZE || edge;
        if (!close && g > HSPOINTI && max_of_array(colStart, e, hist) > 9) close = true;
        if (close) {
          if (k < kMostColumns) {
            cols[2 * k] = int16_t(colStart);
            cols[2 * k + 1] = int16_t(e);
            ++k;
          }
          colStart = -1;
        }
      }
      x = q;
    }
    const int height = ymax - top;
    const int bestK = best[0];
    bool better = k > bestK || (k == bestK && height > bestHeight);
    // A taller two-column group replaces an earlier one just when its own two widths are within
    // C_SIZE2 of each other.
    if (better && k == 2 && bestK == 2 && std::abs((cols[1] - cols[0]) - (cols[3] - cols[2])) > C_SIZE2)
      better = false;
    if (better) {
      best[0] = int16_t(k);
      best[1] = max_of_array(c->x0, c->x1, hist);
      std::copy(cols, cols + 2 * k, best + 2);
      bestHeight = height;
    }
    lastK = k;
  }
  // Two nearly equal columns, each wider than a quarter of c, count as a real two-column layout if
  // their group is tall or dense enough, and the text is then not one loose column.
  if (lastK == 2 && best[0] >= 2) {
    const int w0 = best[3] - best[2] + 1, w1 = best[5] - best[4] + 1;
    if (std::abs(w0 - w1) <= C_SIZE2 && w0 > c->width / 4 && (bestHeight > (by1 - by0) / 2 || best[1] > nb / 2))
      return 0;
  }

  // Right-end alignment: right ends counted in a sliding window of C_SIZE2 columns.
  for (int x = bx1; x >= bx0 + C_SIZE2 - 1; --x) {
    int sum = 0;
    for (int q = x - C_SIZE2 + 1; q <= x; ++q) sum += rowc[q];
    rowc[x] = int16_t(sum);
  }
  int px = bx0;
  for (int x = bx0; x <= bx1; ++x)
    if (rowc[x] > rowc[px]) px = x;
  int near = 0;
  for (int i = 0; i < nb; ++i) near += Near(lens[2 * i + 1], px);
  int runs = 0;
  auto nearBand = [&](int b) { return Near(lens[2 * (b - 1) + 1], px); };  // b from 1
  for (int i = 1; i <= nb - 1;) {
    if (!nearBand(i) || !nearBand(i + 1)) {
      ++i;
      continue;
    }
    runs += 2;
    int j = i + 2;
    while (j <= nb && nearBand(j)) {
      ++runs;
      ++j;
    }
    i = j <= nb ? j : i + 2;
  }
  // With 12 bands, 4 or fewer near px give 1 at once and 7 or more go on to the next test; for 5
  // or 6 the value of runs decides.
  if (near <= nb / 2 && (near <= nb / 3 || runs < 8)) return 1;
  if (runs < 2 * near / 3) return 1;
  return 0;
}

namespace {

// Distance of k from a box: 0 when they overlap, else the larger of the two gaps (or the one
// gap when the other axis overlaps).
int DistanceTo(const rectblock* k, int x0, int x1, int y0, int y1) {
  int dx = k->x1 < x0 ? x0 - k->x1 : k->x0 > x1 ? k->x0 - x1 : 0;
  int dy = k->y1 < y0 ? y0 - k->y1 : k->y0 > y1 ? k->y0 - y1 : 0;
  return std::max(dx, dy);
}

// A rebuilt component's outline: its box, one run a row.
void BoxOutline(rectblock* c) {
  // The box must be final by now, as its height and both x ends are copied into the rows and a
  // later change of the box would not reach them.
  auto** rows = static_cast<uint16_t**>(bm_mem_man(sizeof(uint16_t*) * c->height));
  for (int r = 0; r < c->height; ++r) {
    rows[r] = static_cast<uint16_t*>(bm_mem_man(4 * sizeof(uint16_t)));
    rows[r][0] = rows[r][1] = 1;
    rows[r][2] = uint16_t(c->x0);
    rows[r][3] = uint16_t(c->x1);
  }
  c->rows = rows;
  c->flags |= kCompRebuilt;
}

// The children of a grouped c near s join the section alone when the rest lies at least
// C_SIZE2 away; 1 when c was split, 0 when it joins whole, -1 when nothing of it joins here.
int PartialTake(rectblock* c, const rectblock* s, sectionblock* sec, int a, int b) {
  if (!(c->flags & kCompGroupOfText) || c->textCount < 2 || c->nonTextHead) return 0;
  const int x0 = s->x0 - b, x1 = s->x1 + b, y0 = s->y0 - a, y1 = s->y1 + a;
  int dmin = MAXFONT_HRI;
  bool counted = false;
  for (rectblock* k = c->textHead; k; k = k->next) {
    int d = DistanceTo(k, x0, x1, y0, y1);
    if (d == 0) continue;
    counted = true;
    dmin = std::min(dmin, d);
  }
  // Distances of 0, 0 and C_SIZE2 + 3 let the first two children go alone; 0, 0 and C_SIZE2 - 1
  // give 0, and c joins whole.
  if (!counted || dmin < C_SIZE2) return 0;
  int moved = 0;
  for (rectblock* k = c->textHead; k;) {
    rectblock* next = k->next;
    if (DistanceTo(k, x0, x1, y0, y1) == 0) {
      remove_textblock(k, c);
      back_block_into_section(k, sec);
      grow_box(sec, k);
      ++moved;
    }
    k = next;
  }
  if (!moved) return -1;
  // What stays behind gets a box shrunk to its own children, so later distance tests no longer see
  // the part that left.
  if (c->textHead) {
    copy_box(c->textHead, c);
    for (rectblock* k = c->textHead->next; k; k = k->next) grow_box(c, k);
    if (c->rows) BoxOutline(c);
  }
  return 1;
}

}  // namespace

void put_block_into_section(rectblock* c, sectionblock* s, rectblock** ys, int n, int lineGap, int charGap) {
  const int a = lineGap, b = charGap;
  rectblock* seed = c->textHead;
  const int from = seed->sortMark1 + 1;
  ys[seed->sortMark1] = nullptr;
  copy_box(seed, s);
  block_from_blk_to_sec(seed, c, s);
  // Passes repeat until one adds nothing, because a child that joins enlarges the section and can
  // bring entries skipped earlier within reach.
  for (bool added = true; added;) {
    added = false;
    for (int i = from; i < n; ++i) {
      rectblock* k = ys[i];
      if (!k) continue;
      if (k->x1 + b < s->x0 || k->x0 - b > s->x1) continue;
      // Entries further on start no higher, so none of them can reach the section in this pass
      // either.
      if (k->y0 - a > s->y1) break;
      if (k->y1 + a < s->y0) continue;
      for (rectblock* t = s->compTail; t; t = t->prev) {
        if (k->y0 - a > t->y1) break;
        if (k->y1 + a < t->y0) continue;
        const bool rowsMeet = t->y1 >= k->y0 && t->y0 <= k->y1;
        // The sideways reach b applies just to children sharing rows with t; others must overlap
        // it in x. With b 6 and t at x 0..100, y 0..20, a child at x 104..150 joins from y 5..25
        // but not from y 25..45.
        const bool touch = rowsMeet ? k->x1 + b >= t->x0 && t->x1 >= k->x0 - b : k->x1 >= t->x0 && t->x1 >= k->x0;
        if (!touch) continue;
        int part = PartialTake(k, t, s, a, b);
        if (part < 0) continue;
        if (part == 0) {
          remove_textblock(k, c);
          back_block_into_section(k, s);
          grow_box(s, k);
          ys[i] = nullptr;
        } else if (!k->textHead) {
          ys[i] = nullptr;
        }
        added = true;
        break;
      }
    }
  }
  reconfigure_section_of_block(s);
}
