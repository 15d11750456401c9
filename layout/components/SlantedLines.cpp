/*
 * Recognises thin line work in components by following the ink runs of their outline rows.
 * slant_line measures one stroke: if it is dense, thin and nearly straight, the component's kind
 * becomes a slanted line. if_JSOLID splits a component into vertical strokes and then, from the
 * runs left over, horizontal pieces, and compares where their ends meet with a few known figures.
 * Both searches share a mark bit kept inside the rows themselves, so their order matters and the
 * marks must be cleared before other code reads the rows.
 */
#include "SlantedLines.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "BlockSelection.h"
#include "ComponentMeasures.h"
#include "FirstLevel.h"
#include "RecordLists.h"
#include "bm.h"

namespace {

// Sits in the top bit of a run's start, so starts are limited to 15 bits. Ends never carry it,
// which is why End needs no mask.
constexpr uint16_t kRunMark = 0x8000;
constexpr uint16_t kWhiteOfBox = 8;
constexpr int kMostShapes = 4, kLongPair = 59;

int Start(const uint16_t* row, int k) { return row[2 + 2 * k] & ~kRunMark; }
int End(const uint16_t* row, int k) { return row[3 + 2 * k]; }
bool Marked(const uint16_t* row, int k) { return row[2 + 2 * k] & kRunMark; }
void Mark(uint16_t* row, int k) { row[2 + 2 * k] |= kRunMark; }
int Width(const uint16_t* row, int k) { return End(row, k) - Start(row, k) + 1; }

// A row without runs yields 0, so a blank row counts as a jump to the page's left edge in the
// straightness test.
int FirstStart(uint16_t** rows, int i) { return rows[i][0] ? Start(rows[i], 0) : 0; }
int ColumnTop(const uint16_t* t, int i) { return t[2 * (i + 1)]; }

// Marked runs count as well; whether one may be taken is left to the caller's `take`.
bool Reaches(const uint16_t* row, int lo, int hi) {
  for (int k = 0; k < row[0]; ++k)
    if (Start(row, k) <= hi && End(row, k) >= lo) return true;
  return false;
}

// Rows relative to the component; columns in page x.
struct Shape {
  // Both ends of each range are inclusive: first 3 and last 5 make 3 rows.
  int first, last, lo, hi;
  int Rows() const { return last - first + 1; }
  int Centre() const { return (lo + hi) / 2; }
};

bool Near(int a, int b, int d) { return std::abs(a - b) <= d; }

// The walk down from run k of row i, a row at a time while `take` takes runs of the next row
// (and does not say stop there).
template <typename Take>
Shape Walk(const rectblock* c, int i, int k, Take take) {
  // The starting run is marked before the walk, so it is not used as a start again even if the
  // walk ends on its own row.
  Mark(c->rows[i], k);
  Shape s{i, i, Start(c->rows[i], k), End(c->rows[i], k)};
  for (int j = i + 1; j < c->height; ++j) {
    uint16_t* row = c->rows[j];
    bool stop = false;
    if (!Reaches(row, s.lo, s.hi) || !take(row, &s, &stop)) break;
    // The row is counted before the stop is honoured: a row that asks for a stop still belongs to
    // the shape if something was taken from it.
    s.last = j;
    if (stop) break;
  }
  return s;
}

// A stroke keeps within its first run's columns, a narrow run a row.
Shape Stroke(const rectblock* c, int i, int k, int P) {
  return Walk(c, i, k, [P](uint16_t* row, Shape* s, bool*) {
    // Runs are tried from left to right, so a start beyond s->hi means no later run can fit. The
    // limits in s are not moved, which keeps a slowly drifting edge from pulling the stroke
    // sideways.
    for (int q = 0; q < row[0]; ++q) {
      if (Marked(row, q)) {
        if (q == row[0] - 1) return false;
        continue;
      }
      if (Start(row, q) > s->hi) return false;
      if (End(row, q) < s->lo) continue;
      // With P = 3 and a first run of 100..104, a run 98..103 is taken (6 wide, at least 97, at
      // most 107), while 96..101 ends the stroke because 96 is below 97.
      if (Width(row, q) > 2 * P || Start(row, q) < s->lo - P || End(row, q) > s->hi + P) return false;
      Mark(row, q);
      return true;
    }
    return false;
  });
}

// A piece takes every run that meets its columns, and widens.
Shape Piece(const rectblock* c, int i, int k) {
  return Walk(c, i, k, [](uint16_t* row, Shape* s, bool* stop) {
    bool took = false;
    for (int q = 0; q < row[0]; ++q) {
      if (Marked(row, q)) continue;
      // A free run to the right of the piece stops the walk after this row, because something else
      // begins beside it. If nothing was taken before it, the row is not counted at all.
      if (Start(row, q) > s->hi) {
        *stop = true;
        break;
      }
      if (End(row, q) < s->lo) continue;
      Mark(row, q);
      s->lo = std::min(s->lo, Start(row, q));
      s->hi = std::max(s->hi, End(row, q));
      took = true;
    }
    if (!took && row[0] && Marked(row, row[0] - 1)) *stop = true;
    return took;
  });
}

// Must cover every row, since marks are also left by shapes that were dropped and by searches that
// gave up.
void Unmark(rectblock* c) {
  for (int i = 0; i < c->height; ++i)
    for (int k = 0; k < c->rows[i][0]; ++k) c->rows[i][2 + 2 * k] &= uint16_t(~kRunMark);
}

// Shapes of one kind, each started from a run not yet taken and walked down by `walk`; one
// that `joins` an earlier shape widens it, and a fifth ends the test (false). `keep` drops
// shapes too short to count; `fails` ends the test at once.
template <typename Start, typename Walk, typename Keep, typename Joins>
bool Collect(rectblock* c, std::vector<Shape>* shapes, Start start, Walk walk, Keep keep, bool (*fails)(const Shape&, int),
             Joins joins, int P) {
  // Passes repeat until one keeps no shape. Each walk marks at least its starting run, so the
  // search comes to an end.
  for (bool found = true; found;) {
    found = false;
    for (int i = 0; i < c->height; ++i)
      for (int k = 0; k < c->rows[i][0]; ++k) {
        if (Marked(c->rows[i], k) || !start(c->rows[i], k)) continue;
        Shape s = walk(c, i, k);
        // A dropped shape keeps its marks: its runs are neither tried again nor offered to the
        // search that follows.
        if (!keep(s)) continue;
        found = true;
        // The new shape is tested alone, before joining. A shape that grows past the limit through
        // joins is not tested again.
        if (fails(s, P)) return false;
        bool joined = false;
        for (Shape& o : *shapes)
          if ((joined = joins(o, s))) break;
        if (joined) continue;
        if (int(shapes->size()) == kMostShapes) return false;
        shapes->push_back(s);
      }
  }
  return true;
}

bool Never(const Shape&, int) { return false; }
bool TallerThanTwoP(const Shape& s, int P) { return s.Rows() > 2 * P; }

// Vertical strokes: narrow runs walked down within their columns, longer than 2P rows.
bool FindStrokes(rectblock* c, int P, std::vector<Shape>* strokes) {
  // A run may start a stroke if it is at most 2P wide, and the stroke counts from 2P + 1 rows on.
  // Shorter ones, such as specks, are dropped.
  return Collect(
      c, strokes, [P](const uint16_t* row, int k) { return Width(row, k) <= 2 * P; },
      [P](const rectblock* r, int i, int k) { return Stroke(r, i, k, P); },
      [P](const Shape& s) { return s.Rows() > 2 * P; }, Never,
      [](Shape& o, const Shape& s) {
        bool touch = s.first <= o.last + 1 && s.last >= o.first - 1 && s.lo <= o.hi + 1 && s.hi >= o.lo - 1;
        bool shared = s.lo <= o.hi && s.hi >= o.lo;
        // Strokes sharing a column join at once. Those merely side by side need over 59 rows
        // together: columns 10..12 and 13..15 join with 30 + 30 rows but not with 30 + 29. Only
        // the rows are widened, so the column range stays that of the earlier stroke.
        if (!touch || !(shared || s.Rows() + o.Rows() > kLongPair)) return false;
        o.first = std::min(o.first, s.first);
        o.last = std::max(o.last, s.last);
        return true;
      },
      P);
}

// Horizontal pieces: every run left, each no taller than 2P rows.
bool FindPieces(rectblock* c, int P, std::vector<Shape>* pieces) {
  return Collect(
      c, pieces, [](const uint16_t*, int) { return true; }, [](const rectblock* r, int i, int k) { return Piece(r, i, k); },
      [](const Shape&) { return true; }, TallerThanTwoP,
      [](Shape& o, const Shape& s) {
        if (!(s.lo <= o.hi && s.hi >= o.lo && s.first <= o.last + 1 && s.last >= o.first - 1)) return false;
        o = {std::min(o.first, s.first), std::max(o.last, s.last), std::min(o.lo, s.lo), std::max(o.hi, s.hi)};
        return true;
      },
      P);
}

// Takes copies because broken sides are merged first; after that there are exactly two strokes and
// two pieces.
bool Box(std::vector<Shape> v, std::vector<Shape> h, int P, int Q) {
  // Pieces come in order of their first row, so two halves of one broken edge are neighbours in
  // the list and comparing neighbours is enough.
  if (h.size() == 3) {
    if (Near(h[0].first, h[1].first, Q)) h[0].lo = std::min(h[0].lo, h[1].lo), h[0].hi = std::max(h[0].hi, h[1].hi), h.erase(h.begin() + 1);
    else if (Near(h[1].first, h[2].first, Q)) h[1].lo = std::min(h[1].lo, h[2].lo), h[1].hi = std::max(h[1].hi, h[2].hi), h.erase(h.begin() + 2);
    else return false;
  }
  if (v.size() == 3) {
    // The third stroke continues whichever of the first two starts at about the same column; if
    // neither does, the figure is no box.
    int into = Near(v[2].lo, v[0].lo, P) ? 0 : Near(v[2].lo, v[1].lo, P) ? 1 : -1;
    if (into < 0) return false;
    v[size_t(into)].first = std::min(v[size_t(into)].first, v[2].first);
    v[size_t(into)].last = std::max(v[size_t(into)].last, v[2].last);
    v.pop_back();
  }
  // One matching end is enough here, tops or bottoms; the outer limits are compared with the
  // pieces below.
  if (!Near(v[0].first, v[1].first, Q) && !Near(v[0].last, v[1].last, Q)) return false;
  if (!Near(h[0].lo, h[1].lo, P) && !Near(h[0].hi, h[1].hi, P)) return false;
  int T = std::min(v[0].first, v[1].first), B = std::max(v[0].last, v[1].last);
  int L = std::min(v[0].lo, v[1].lo), R = std::max(v[0].hi, v[1].hi);
  // The strokes run between the pieces. With pieces in rows 0..2 and 50..52 and strokes in 3..49,
  // the upper piece's last row 2 is compared with T = 3 and the lower one's first row 50 with B =
  // 49.
  int upperLast = std::min(h[0].last, h[1].last), lowerFirst = std::max(h[0].first, h[1].first);
  return Near(upperLast, T, Q) && Near(lowerFirst, B, Q) && Near(std::min(h[0].lo, h[1].lo), L, P) &&
         Near(std::max(h[0].hi, h[1].hi), R, P);
}

bool H(const std::vector<Shape>& v, const Shape& piece, int P, int Q) {
  static const int kPairings[3][4] = {{0, 2, 1, 3}, {0, 3, 1, 2}, {0, 1, 2, 3}};
  int use = 2;  // when no pairing holds, the last is taken as it is
  // Strokes belong to one column when their left sides agree within P; both columns must agree for
  // a pairing to hold.
  for (int p = 0; p < 2; ++p) {
    const int* a = kPairings[p];
    if (Near(v[size_t(a[0])].lo, v[size_t(a[1])].lo, P) && Near(v[size_t(a[2])].lo, v[size_t(a[3])].lo, P)) {
      use = p;
      break;
    }
  }
  const int* a = kPairings[use];
  // Each column: its upper and its lower stroke.
  auto column = [&](int x, int y, Shape* up, Shape* down) {
    *up = v[size_t(x)].first <= v[size_t(y)].first ? v[size_t(x)] : v[size_t(y)];
    *down = v[size_t(x)].first <= v[size_t(y)].first ? v[size_t(y)] : v[size_t(x)];
  };
  Shape u1, d1, u2, d2;
  column(a[0], a[1], &u1, &d1);
  column(a[2], a[3], &u2, &d2);
  // Puts the left column first, since the inner edges below are taken as right sides of the left
  // column and left sides of the right one.
  if (u1.lo > u2.lo) std::swap(u1, u2), std::swap(d1, d2);
  // The crossbar has to fill the gap: upper strokes end at its first row, lower strokes start at
  // its last, and it reaches from one inner edge to the other.
  bool ends = Near(u1.last, piece.first, Q) && Near(u2.last, piece.first, Q) && Near(d1.first, piece.last, Q) &&
              Near(d2.first, piece.last, Q);
  int leftInner = std::max(u1.hi, d1.hi), rightInner = std::min(u2.lo, d2.lo);
  return ends && Near(piece.lo, leftInner, P) && Near(piece.hi, rightInner, P);
}

bool Drawn(const std::vector<Shape>& v, const std::vector<Shape>& h, int P, int Q) {
  size_t nv = v.size(), nh = h.size();
  // A piece at the upper or lower end of the stroke; only rows are compared, so it may stick out
  // to either side.
  if (nv == 1 && nh == 1) {
    const Shape &s = v[0], &p = h[0];
    return p.first < s.first ? Near(s.first, p.last, P) : Near(p.first, s.last, P);
  }
  if (nv == 1 && nh == 2) {
    int leastLast = std::min(h[0].last, h[1].last), mostFirst = std::max(h[0].first, h[1].first);
    return Near(v[0].first, leastLast, P) && Near(v[0].last, mostFirst, P);
  }
  if (nv == 2 && nh == 1) {
    const Shape& p = h[0];
    // Strokes with clearly different centres are two legs joined by a bar at top or bottom.
    // Otherwise they are one line cut by the bar, and must end and resume at its rows.
    if (std::abs(v[0].Centre() - v[1].Centre()) > P / 2) {
      bool rows = p.first < v[0].first ? Near(p.last, v[0].first, P)
                                       : Near(p.first, v[0].last, P) && Near(p.first, v[1].last, P);
      int smallerEnd = std::min(v[0].hi, v[1].hi), greaterStart = std::max(v[0].lo, v[1].lo);
      return rows && Near(p.lo, smallerEnd, Q) && Near(p.hi, greaterStart, Q);
    }
    int earlierLast = std::min(v[0].last, v[1].last), laterFirst = std::max(v[0].first, v[1].first);
    return Near(earlierLast, p.first, P) && Near(laterFirst, p.last, P);
  }
  if ((nv == 2 && (nh == 2 || nh == 3)) || (nv == 3 && nh == 2)) return Box(v, h, P, Q);
  if (nv == 4 && nh == 1) return H(v, h[0], P, Q);
  return false;
}

// The box's inside as a white area of c, holding the text the component held.
void GiveInside(rectblock* component, rectblock* c) {
  auto* w = static_cast<white*>(bm_zmem_man(sizeof(white)));
  // The white starts one pixel inside the box and grows with each text moved, so its run and rows
  // are built only after the loop.
  set_rect(w, c->x0 + 1, c->y0 + 1, c->x1 - 1, c->y1 - 1);
  while (rectblock* t = component->textHead) {
    remove_textblock(t, component);
    t->groupIndex = 1;
    grow_box(w, t);
    list_append(text_list(c), t);
    ++c->textCount;
  }
  auto* run = static_cast<uint16_t*>(bm_mem_man(4 * sizeof(uint16_t)));
  run[0] = 1;
  run[1] = 0;
  run[2] = uint16_t(w->x0);
  run[3] = uint16_t(w->x1);
  w->rows = static_cast<uint16_t**>(bm_mem_man(size_t(w->height) * sizeof(uint16_t*)));
  // All rows point to the same run, so changing it for one row changes it for the whole white.
  for (int i = 0; i < w->height; ++i) w->rows[i] = run;
  w->number = 1;
  w->flags = kWhiteOfBox;
  w->firstColumn = w->x0;
  w->lastColumn = w->x1;
  w->firstRow = w->y0;
  w->lastRow = w->y1;
  c->whiteHead = c->whiteTail = w;
  c->innerGroups = 1;
}

}  // namespace

// Fills only the columns between lo and hi; the caller sets both ends. Each mean uses measured
// tops, not earlier entries of out: with tops 10 at column 0 and 18 at column 8, out[4] is 14, but
// out[2] then uses the measured top of column 4.
void make_a_hline(const uint16_t* columnRuns, int lo, int hi, int16_t* out) {
  if (hi - lo < 2) return;
  int mid = (lo + hi) / 2;
  out[mid] = int16_t((ColumnTop(columnRuns, lo) + ColumnTop(columnRuns, hi)) / 2);
  make_a_hline(columnRuns, lo, mid, out);
  make_a_hline(columnRuns, mid, hi, out);
}

void make_a_vline(uint16_t** rows, int lo, int hi, int16_t* out) {
  if (hi - lo < 2) return;
  int mid = (lo + hi) / 2;
  out[mid] = int16_t((FirstStart(rows, lo) + FirstStart(rows, hi)) / 2);
  make_a_vline(rows, lo, mid, out);
  make_a_vline(rows, mid, hi, out);
}

void slant_line(rectblock* c) {
  if (c->blackPercent < 95 || !c->rows) return;
  int w = c->width, h = c->height;
  int64_t R = 0;
  int L = 0;
  for (int i = 0; i < h; ++i)
    for (int k = 0; k < c->rows[i][0]; ++k) {
      ++R;
      L = std::max(L, Width(c->rows[i], k));
    }
  if (!R) return;
  // A shared buffer, overwritten here; it must hold one entry for each row or column of the
  // component.
  int16_t* out = pub_list1;
  // The edge keeps within tol of the line between its ends, filled in by bisection.
  auto straight = [&](int n, auto at, auto fill, int tol) {
    out[0] = int16_t(at(0));
    out[n - 1] = int16_t(at(n - 1));
    fill();
    for (int i = 0; i < n; ++i)
      if (std::abs(at(i) - out[i]) > tol) return false;
    return true;
  };
  if (h > w) {
    // At most about one run a row: for h = 100, 109 runs pass and 110 do not. The widest run must
    // also stay below a tenth of text_width.
    if (R * 10 >= 11 * int64_t(h) || L * 10 >= text_width) return;
    // A width up to 1.7% of the height needs no straightness test: 17 by 1000 passes directly, 18
    // by 1000 must have a straight left edge.
    if (int64_t(w) * 1000 <= 17 * int64_t(h) ||
        straight(h, [&](int i) { return FirstStart(c->rows, i); }, [&] { make_a_vline(c->rows, 0, h - 1, out); },
                 HSPOINTI))
      c->kind = kKindSlantedVLine;
    return;
  }
  // Has to run first, as maxVertical and columnRuns are read below.
  max_vertical(c);
  // Box area per run, in tenths. 8 * w stands for 0.8 of the width: 400 by 20 with 25 runs gives
  // 3200, just enough. The smaller limit applies, so a wide component may pass on the font measure
  // instead.
  if (int64_t(h) * w * 10 / R < std::min<int64_t>(3 * HSFONT10, 8 * int64_t(w)) || 10 * c->maxVertical >= text_length)
    return;
  if (int64_t(h) * 1000 <= 17 * int64_t(w) ||
      straight(w, [&](int i) { return ColumnTop(c->columnRuns, i); },
               [&] { make_a_hline(c->columnRuns, 0, w - 1, out); }, VSPOINTI))
    c->kind = kKindSlantedHLine;
}

void if_JSOLID(rectblock* component) {
  rectblock* c = component->nonTextHead ? component->nonTextHead : component;
  if (!c->rows) return;
  const int P = HSPOINTI, Q = VSPOINTI;
  std::vector<Shape> strokes, pieces;
  // Strokes must be sought first, because a piece accepts runs of any width and would take theirs.
  bool ok = FindStrokes(c, P, &strokes) && FindPieces(c, P, &pieces);
  // Done before any return, also after a failed search; a mark left behind would read elsewhere as
  // a start 32768 too large.
  Unmark(c);
  if (!ok || !Drawn(strokes, pieces, P, Q)) return;
  c->flags |= kCompLineDrawing;
  // These are the counts that Drawn sends to Box, so at this point the box test has held.
  bool box = (strokes.size() == 2 && (pieces.size() == 2 || pieces.size() == 3)) ||
             (strokes.size() == 3 && pieces.size() == 2);
  if (box && c != component) GiveInside(component, c);
}
