/*
 * Measures how much of each table border is really drawn in the image and stores the result as
 * bits in the table matrix. mat_setbd drives everything: it marks cell sides and dotted lines, has
 * mat_chkbd measure the pixels of each border place, then passes the words to the ebd_ functions
 * in a fixed order. Both directions share the code, with A as the list of the measured border and
 * B as the list that divides it into places. The profile buffers live in the matrix and are
 * overwritten by each measurement.
 */
#include "BorderMeasures.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "BlockSelection.h"
#include "BorderDecisions.h"
#include "TableMatrix.h"

namespace {

bool Cols(const rl_list* l) { return l->tag == 'H'; }

// Black at position q across border list A's lines and position y along them.
bool Black(const cpform* f, const rl_list* A, int q, int y) {
  int x = Cols(A) ? q : y, yy = Cols(A) ? y : q;
  if (x < 0 || yy < 0 || x > f->maxX || yy > f->maxY) return false;
  return f->image[yy][x] & 1;
}

// A's lines of the table's dotted records: horizontal ones for the row list.
template <typename Fn>
void DottedOf(const cpform* f, const rl_list* A, Fn fn) {
  const int orientation = Cols(A) ? 1 : 0;
  for (const linegap* g = static_cast<const linegap*>(f->table->gapHead); g; g = g->next)
    if ((g->type & 0x80) && (g->type & 1) == orientation) fn(g);
}

// Joins neighbouring places whose state is still zero into one run, so a long line is judged over
// its full length and not in small pieces.
void MeasureRuns(cpform* f, rl_list* A, rl_list* B, int k) {
  for (int j = 1; j < B->count;) {
    if (bd_state(bd_word(f, A, k, j))) {
      ++j;
      continue;
    }
    int e = j;
    while (e + 1 < B->count && !bd_state(bd_word(f, A, k, e + 1))) ++e;
    mat_chkbd(f, A, B, nullptr, k, j, e);
    j = e + 1;
  }
}

}  // namespace

// Border k is stored with the cell just before it: the right side of column k or the lower side of
// row k. Index 0 therefore holds the table's left or upper edge.
uint16_t& bd_word(cpform* f, const rl_list* L, int k, int j) {
  return Cols(L) ? f->at(k, j).colBorder : f->at(j, k).rowBorder;
}

// Tells whether every place in the range has a state already; a kind other than 'R' or 'B' counts
// as filled.
int mat_bdfilled(int kind, cpform* f, int c0, int r0, int c1, int r1) {
  if (kind != 'R' && kind != 'B') return 1;
  for (int r = r0; r <= r1; ++r)
    for (int c = c0; c <= c1; ++c)
      if (!bd_state(kind == 'R' ? f->at(c, r).colBorder : f->at(c, r).rowBorder)) return 0;
  return 1;
}

// Adds up how far dotted lines near low to high cover start to end, and returns their mean centre,
// or -1. A length of 200 above the unit needs more than 100 pixels: overlaps of 60 and 50 pass.
int dtl_match(cpform* f, const rl_list* A, const rl_list* B, int low, int high, int start, int end) {
  long overlap = 0, centres = 0, n = 0;
  DottedOf(f, A, [&](const linegap* g) {
    int n0 = Cols(A) ? g->x0 : g->y0, n1 = Cols(A) ? g->x1 : g->y1;
    int a0 = Cols(A) ? g->y0 : g->x0, a1 = Cols(A) ? g->y1 : g->x1;
    if (n1 < low || n0 > high) return;
    int o = std::min(a1, end) - std::max(a0, start) + 1;
    if (o < 1) return;
    overlap += o;
    centres += (n0 + n1) / 2;
    ++n;
  });
  const int len = end - start + 1;
  const int p = len > B->unit ? 50 : 35;
  if (!n || overlap * 100 <= long(p) * len) return -1;
  return int(centres / n);
}

// Marks the places of the border nearest to a dotted line, a tie going to the earlier border. A
// line beyond the last border, or one whose ends are not enclosed by B's borders, marks nothing.
void mat_bddotl(cpform* f, rl_list* A, rl_list* B, int value, int low, int high) {
  int i = rl_first_at_or_after(A, value);
  if (i < 0) return;
  if (i > 0 && value - A->pos[size_t(i - 1)] <= A->pos[size_t(i)] - value) --i;
  if (std::abs(A->pos[size_t(i)] - value) > A->minGap) return;
  int b0 = rl_last_at_or_before(B, low), b1 = rl_first_at_or_after(B, high);
  if (b0 < 0 || b1 < 0) return;
  for (int j = b0 + 1; j <= b1; ++j) {
    int lo = B->pos[size_t(j - 1)], hi = B->pos[size_t(j)], len = hi - lo;
    int o = std::min(high, hi) - std::max(low, lo);
    if (o < 0) o = 0;
    // A place from 100 to 200, longer than the unit, is marked by a line starting at 160 and
    // running past it, since 40 of 100 exceeds the 30 percent needed.
    if (long(o) * 100 >= long(len > B->unit ? 30 : 50) * len) bd_word(f, A, i, j) |= kBdDotted;
  }
}

// Measures border k over places s to e as one run and gives them all the same result. It finds the
// strongest black ridge near the expected position, locates the ridge's two edges, and turns their
// coverage, thickness and place into bits.
void mat_chkbd(cpform* f, rl_list* A, rl_list* B, rectblock*, int k, int s, int e) {
  const bool cols = Cols(A);
  const int p = A->pos[size_t(k)];
  const int pointi = cols ? HSPOINTI : VSPOINTI, font05 = cols ? HSFONT05 : VSFONT05;
  const int unit = B->unit;
  const int start = B->pos[size_t(s - 1)], end = B->pos[size_t(e)];
  const long L = end - start + 1;
  uint16_t newBits = 0;
  int level = 0;
  // Every way out goes through here, so even a failed search leaves the places marked as measured.
  // A place may be measured again as part of another run: the highest level wins and bits 2 to 13
  // accumulate, while the top two are replaced.
  auto write = [&]() {
    for (int j = s; j <= e; ++j) {
      uint16_t& w = bd_word(f, A, k, j);
      int lv = std::max(bd_level(w), level);
      w = uint16_t(lv | (w & 0x3FFC) | (newBits & 0x3FFC) | kBdMeasured);
    }
  };

  bool dotted = false;
  for (int j = s; j <= e; ++j) dotted |= (bd_word(f, A, k, j) & kBdDotted) != 0;
  const int maxCoord = cols ? f->maxX : f->maxY;
  // Stopping halfway to the neighbouring borders keeps their lines from being taken for this one.
  int lowLimit = k > 0 ? (A->pos[size_t(k - 1)] + p) / 2 : std::max(p - font05, 0);
  int highLimit = k + 1 < A->count ? (p + A->pos[size_t(k + 1)]) / 2 : std::min(p + font05, maxCoord);

  const long skew = A->skew;
  // D is the drift over the whole border, m the signed shift expected at the run's middle, and g
  // the drift within the run, at least one percent of its length.
  const int D = int(std::labs((B->pos[size_t(B->count - 1)] - B->pos[0] + 1) * skew / 10000));
  const int m = int((B->pos[size_t((s + e) / 2)] - B->pos[0] + 1) * skew / 10000);
  const int t = std::max<int>(A->flag[size_t(k)], 2);
  const int g = int(std::max(std::labs(skew * L / 10000), L / 100));

  const int w = (pointi + D + g) / 2 + t;
  // The window is centred on p + m: with p = 100, w = 8 and m = 3 it runs from 95 to 111. The
  // limit of 19 matches the last index of the filter.
  int low = std::max(lowLimit, p - std::min(w - m, 19));
  int high = std::min(highLimit, p + std::min(w + m, 19));
  const int low2 = std::max(lowLimit, low - 2 * t), high2 = std::min(highLimit, high + 2 * t);
  if (low2 > high2 || low > high) return write();

  std::vector<int>& prof = f->profile;
  // One spare entry on each side of the wider window lets the profile be indexed from low2 without
  // touching its ends.
  prof.assign(size_t(high2 - low2 + 3), 0);
  auto P = [&](int q) -> int& { return prof[size_t(q - low2 + 1)]; };
  for (int q = low2; q <= high2; ++q)
    for (int y = start; y < end; ++y) P(q) += Black(f, A, q, y);

  // The peak, searched outward from the window's centre.
  const bool weighted = !(L > unit && !dotted);
  // Searching outward with a strict comparison makes ties go to the position nearest the centre.
  // The filter favours near positions only for short or dotted runs; long solid ones compete on
  // raw counts.
  const int centre = (low + high) / 2;
  int peak = -1;
  long best = -1;
  for (int d = 0; centre - d >= low || centre + d <= high; ++d)
    for (int side = 0; side < (d ? 2 : 1); ++side) {
      const int q = side ? centre + d : centre - d;
      if (q < low || q > high) continue;
      long v = P(q);
      if (weighted) v = long(A->filter[std::min(d, 19)]) * v / 8;
      if (v > best) best = v, peak = q;
    }
  if (peak < 0) return write();
  const long peakV = P(peak);
  const long h = peakV / 2;
  // The ridge extends to both sides as long as the profile keeps at least half the peak.
  int left = peak, right = peak;
  while (left - 1 >= low2 && P(left - 1) >= h) --left;
  while (right + 1 <= high2 && P(right + 1) >= h) ++right;
  // On a short run without drift, a ridge wider than twice the thickness is given up unless its
  // peak covers more than 80 percent.
  if (g == 0 && L < 2 * unit && right - left + 1 > 2 * t && !(peakV * 100 > L * 80)) return write();

  const int reach = (t + g + 1) / 2;
  const int c = dotted ? dtl_match(f, A, B, left - reach, right + reach, start, end) : -1;
  if (peak < low || peak > high) return write();
  // The peak must cover over 30 percent of the run, or over 10 percent when a dotted line matches
  // and the run exceeds four units.
  if (peakV * 100 <= L * ((c >= 0 && L > 4 * unit) ? 10 : 30)) return write();
  // A clear ridge is framed closely, whereas a weak one only has its window widened around the
  // peak, so that both of its edges can still be found.
  if (peakV * 100 > L * 80 || c >= 0) {
    low = std::max(low2, left - reach);
    high = std::min(high2, right + reach);
  } else {
    const int half = (high - low + 2) / 2;
    if (low > std::max(low2, peak - half)) low = std::max(low2, peak - half);
    if (high < std::min(high2, peak + half)) high = std::min(high2, peak + half);
  }
  if (low > high) return write();

  std::vector<int>& along = f->along;
  along.assign(size_t(L), 0);
  std::fill(prof.begin(), prof.end(), 0);
  // Counts upper edges, white followed by black one or two positions on. The tolerance of one
  // position keeps a slightly ragged or slanted edge from being split between rows of the profile.
  for (int q = low + 1; q < high; ++q)
    for (int y = start; y <= end; ++y)
      if (!Black(f, A, q - 1, y) && (Black(f, A, q, y) || Black(f, A, q + 1, y))) ++P(q), ++along[size_t(y - start)];
  int top = -1, Te = 0;
  for (int q = low + 1; q < high; ++q)
    if (P(q) > Te) Te = P(q), top = q;
  std::fill(prof.begin(), prof.end(), 0);
  for (int q = low + 1; q < high; ++q)
    for (int y = start; y <= end; ++y)
      if ((Black(f, A, q - 1, y) || Black(f, A, q, y)) && !Black(f, A, q + 1, y)) ++P(q), ++along[size_t(y - start)];
  int bottom = -1, Be = 0;
  // Ties move the lower edge outward, just as the strict comparison above keeps the first upper
  // edge. A solid line on 100 to 102 gives top 99 and bottom 103, a difference of 4 for 3 pixels,
  // hence the thick - 1 below.
  for (int q = low + 1; q < high; ++q)
    if (P(q) >= Be && P(q) > 0) Be = P(q), bottom = q;

  long covered = 0;
  for (int a : along) covered += a > 0;
  const long cover = covered * 100 / L;
  const long E = std::max(Te, Be) * 100L / L, ee = std::min(Te, Be) * 100L / L;
  const int thick = bottom - top;
  bool badThick = bottom < top || thick - 1 > t + g;
  bool offPlace = bottom < p - (t + D + g) || top > p + t + D + g;
  if (!badThick && !offPlace && c < 0) {
    // On a long run without skew both edges should show, so a weaker edge of 24 percent or less
    // rules the line out.
    if (D == 0 && L > 4 * unit && ee <= 24) {
      badThick = true;
    } else {
      const int tlo = cols ? f->table->x0 : f->table->y0, thi = cols ? f->table->x1 : f->table->y1;
      if ((k == 0 && top < tlo) || (k == A->count - 1 && bottom > thi)) offPlace = true;
    }
  }
  // The level follows the stronger edge alone: 40 to 65 percent gives 1, 66 to 79 gives 2, and 80
  // or more gives 3.
  level = (E > 39) + (E >= 66) + (E >= 80);
  if (!badThick && !offPlace) newBits |= kBdLine;
  if (cover >= 95) newBits |= kBdCover95;
  if (L < unit) newBits |= kBdShort;
  if (cover > 69 && L > 4 * unit) newBits |= kBdCover69;
  if (g == 0) {
    const int fr = std::max(t, D);
    if (bottom < p + m - fr || top > p + m + fr) newBits |= kBdOffSkew;
  }
  // The edges must be strong enough before a dotted match counts. With E = 35 and ee = 22, a run
  // over four units passes, while a shorter one fails because ee is below 33.
  if ((newBits & kBdLine) && !(E <= 39 && ee < 33 && (L <= 4 * unit || ee < 20)))
    if (c >= 0 || (dotted && dtl_match(f, A, B, top, bottom, start, end) >= 0)) newBits |= kBdDotMatch;
  write();
}

void mat_setbd(cpform* f) {
  rl_list* R = &f->rows;
  rl_list* C = &f->cols;
  const int cols = f->columns, rows = f->rowCount;
  // Cell sides.
  for (int r = 1; r <= rows; ++r)
    for (int c = 1; c <= cols; ++c)
      for (rectblock* x = mat_chain_head(f->at(c, r).cell); x; x = x->next) {
        const white* w = x->whiteHead;
        // A spanning cell turns up at each place it covers; handling it only at its first column
        // and row does the work once. Sides on the table's frame, given by the edge flags, get no
        // mark.
        if (w->firstColumn != c || w->firstRow != r) continue;
        for (int j = w->firstColumn; j <= w->lastColumn; ++j) {
          if (!(w->edgeFlags & 2)) f->at(j, w->firstRow - 1).rowBorder |= kBdCellSide;
          if (!(w->edgeFlags & 8)) f->at(j, w->lastRow).rowBorder |= kBdCellSide;
        }
        for (int i = w->firstRow; i <= w->lastRow; ++i) {
          if (!(w->edgeFlags & 1)) f->at(w->firstColumn - 1, i).colBorder |= kBdCellSide;
          if (!(w->edgeFlags & 4)) f->at(w->lastColumn, i).colBorder |= kBdCellSide;
        }
      }
  // Dotted lines.
  for (const linegap* g = static_cast<const linegap*>(f->table->gapHead); g; g = g->next) {
    if (!(g->type & 0x80)) continue;
    if (g->type & 1) mat_bddotl(f, C, R, (g->x0 + g->x1) / 2, g->y0, g->y1);
    else mat_bddotl(f, R, C, (g->y0 + g->y1) / 2, g->x0, g->x1);
  }
  // Cell by cell.
  for (int r = 1; r <= rows; ++r)
    for (int c = 1; c <= cols; ++c) {
      rectblock* x = f->at(c, r).cell;
      if (!x) {
        if (c == 1) mat_chkbd(f, C, R, nullptr, 0, r, r);
        if (r == 1) mat_chkbd(f, R, C, nullptr, 0, c, c);
        mat_chkbd(f, C, R, nullptr, c, r, r);
        mat_chkbd(f, R, C, nullptr, r, c, c);
        continue;
      }
      for (x = mat_chain_head(x); x; x = x->next) {
        const white* w = x->whiteHead;
        if (w->firstColumn != c || w->firstRow != r) continue;
        const int fc = w->firstColumn, lc = w->lastColumn, fr = w->firstRow, lr = w->lastRow;
        // The left and upper sides were usually measured by earlier cells and are repeated only if
        // some place lacks a state. The loops after this also cover the borders running through a
        // spanning cell.
        if (!(c > 1 && mat_bdfilled('R', f, c - 1, fr, c - 1, lr))) mat_chkbd(f, C, R, x, c - 1, fr, lr);
        if (!(r > 1 && mat_bdfilled('B', f, fc, r - 1, lc, r - 1))) mat_chkbd(f, R, C, x, r - 1, fc, lc);
        for (int k = c; k <= lc; ++k) mat_chkbd(f, C, R, x, k, fr, lr);
        for (int k = r; k <= lr; ++k) mat_chkbd(f, R, C, x, k, fc, lc);
      }
    }
  // What is left, in runs.
  MeasureRuns(f, R, C, 0);
  for (int k = 1; k <= rows; ++k) MeasureRuns(f, R, C, k);
  MeasureRuns(f, C, R, 0);
  for (int k = 1; k <= cols; ++k) MeasureRuns(f, C, R, k);

  // The decisions.
  for (int i = 1; i <= cols; ++i) {
    ebd_outfrm(f, R, i, 0);
    ebd_outfrm(f, R, i, 1);
  }
  for (int i = 1; i <= rows; ++i) {
    ebd_outfrm(f, C, i, 0);
    ebd_outfrm(f, C, i, 1);
  }
  // Each step finishes both directions before the next begins, as the later ones build on words
  // the earlier ones have settled.
  for (int k = 0; k <= cols; ++k) ebd_onrl(f, C, R, k);
  for (int k = 0; k <= rows; ++k) ebd_onrl(f, R, C, k);
  if (!(f->mode & kModeVerdict)) {
    for (int k = 0; k <= cols; ++k) ebd_onrl2(f, C, R, k);
    for (int k = 0; k <= rows; ++k) ebd_onrl2(f, R, C, k);
  }
  if (f->mode & kModeNearBorder) {
    for (int k = 0; k < rows; ++k)
      if (R->pos[size_t(k + 1)] - R->pos[size_t(k)] <= R->minGap + 1) ebd_vnearl(f, R, C, k);
    for (int k = 0; k < cols; ++k)
      if (C->pos[size_t(k + 1)] - C->pos[size_t(k)] <= C->minGap + 1) ebd_vnearl(f, C, R, k);
  }
  for (int k = 0; k <= rows; ++k) ebd_expand(f, R, C, k);
  for (int k = 0; k <= cols; ++k) ebd_expand(f, C, R, k);
  if (f->mode & kModeDotSeparator)
    for (int k = 0; k <= cols; ++k) ebd_sdotl(f, C, R, k);
}
