/*
 * Measures gaps between sections or components and looks for a third section in the way of a join.
 * Distances of sections compare outlines position by position and fall back on rectangles;
 * distances of components compare their pixel runs. The touch functions that take two sections
 * build the union rectangle of both and walk the parent's lists, text before non-text where both
 * are searched. Several rules are written once with a flag for the axis, which the horizontal and
 * vertical entry points choose.
 */
#include "SectionDistances.h"

#include <algorithm>

#include "BlockSelection.h"
#include "ComponentMeasures.h"
#include "FirstLevel.h"
#include "Geometry.h"
#include "SectionMembership.h"
#include "SectionUtilities.h"

namespace {

// Start value for the minimum searches: no gap between two things on the page exceeds the longer
// page side.
int Far() { return std::max(IMAGE_WIDTH, IMAGE_HEIGHT); }

// The extent of a section across an axis at a position along the other: its column profile's
// {top, bottom} at column `at` (vertical), its row profile's {left, right} at row `at`, or
// its rectangle's range without a profile.
void ExtentAt(const sectionblock* s, bool columns, int at, int* lo, int* hi) {
  void* profile = columns ? s->columnProfile : s->rowProfile;
  if (!profile) {
    *lo = columns ? s->y0 : s->x0;
    *hi = columns ? s->y1 : s->x1;
    return;
  }
  // One {low, high} pair per row or column, counted from the section's first; `at` must lie within
  // the section.
  const int16_t* e = profile_entries(profile) + 2 * (at - (columns ? s->x0 : s->y0));
  *lo = e[0];
  *hi = e[1];
}

int RectGap(const int16_t* a, const int16_t* b) {
  // Rectangles are ordered x0, x1, y0, y1. Gaps of 12 across and 5 down give 12.
  return std::max(range_gap(a[0], a[1], b[0], b[1]), range_gap(a[2], a[3], b[2], b[3]));
}

// The distance across one axis by the profiles over the positions both share along the other.
int16_t ProfileDistance(const sectionblock* a, const sectionblock* b, bool columns) {
  int lo = columns ? std::max(a->x0, b->x0) : std::max(a->y0, b->y0);
  int hi = columns ? std::min(a->x1, b->x1) : std::min(a->y1, b->y1);
  // With no shared position there are no profile entries to compare, so the rectangles' gap along
  // the measured axis stands in.
  if (lo > hi) return int16_t(columns ? range_gap(a->y0, a->y1, b->y0, b->y1) : range_gap(a->x0, a->x1, b->x0, b->x1));
  int best = Far();
  // Stops at the first 0, since no gap can be smaller. If the facing edges are 15 apart at one
  // position and 5 at the next, the answer is 5.
  for (int at = lo; at <= hi && best > 0; ++at) {
    int a0, a1, b0, b1;
    ExtentAt(a, columns, at, &a0, &a1);
    ExtentAt(b, columns, at, &b0, &b1);
    best = std::min(best, range_gap(a0, a1, b0, b1));
  }
  return int16_t(best);
}

// Only u's rectangle is filled in; nothing else may be read from the scratch section.
const sectionblock* Union(const sectionblock* a, const sectionblock* b, sectionblock* u) {
  combine_erect(rect_of(a), rect_of(b), rect_of(u));
  return u;
}

bool Overlap(const void* a, const void* b) {
  return if_bs_rect_overlap(static_cast<const int16_t*>(a), static_cast<const int16_t*>(b));
}

bool IsTitleKind(uint16_t kind) { return (kind & 0x80) != 0; }

// The first text child (passing the ones `skip` names) and then the first title among the
// non-text children, other than a and b, overlapping their union.
template <typename Skip>
sectionblock* FirstInTheWay(const sectionblock* a, const sectionblock* b, const sectionblock* p, Skip skip,
                            bool anyTitle) {
  sectionblock u{};
  Union(a, b, &u);
  for (sectionblock* t = p->textHead; t; t = t->next)
    if (t != a && t != b && !skip(t) && Overlap(rect_of(t), rect_of(&u))) return t;
  for (sectionblock* n = p->nonTextHead; n; n = n->next)
    if (n != a && n != b && (anyTitle ? IsTitleKind(n->kind) : n->kind == kKindTitle2) &&
        Overlap(rect_of(n), rect_of(&u)))
      return n;
  return nullptr;
}

// A text child or title overlapping the union and reaching beyond it along one axis.
sectionblock* ReachingBeyond(const sectionblock* a, const sectionblock* b, const sectionblock* p, bool vertical) {
  sectionblock u{};
  Union(a, b, &u);
  auto beyond = [&](const sectionblock* t) {
    if (t == a || t == b || !Overlap(rect_of(t), rect_of(&u))) return false;
    return vertical ? t->y0 < u.y0 - VSPOINTI || t->y1 > u.y1 + VSPOINTI
                    : t->x0 < u.x0 - HSPOINTI || t->x1 > u.x1 + HSPOINTI;
  };
  for (sectionblock* t = p->textHead; t; t = t->next)
    if (beyond(t)) return t;
  for (sectionblock* n = p->nonTextHead; n; n = n->next)
    if (n->kind == kKindTitle2 && beyond(n)) return n;
  return nullptr;
}

// Coordinates along an axis: x when `y` is false.
template <typename T>
int Lo(const T* r, bool y) {
  return y ? r->y0 : r->x0;
}
template <typename T>
int Hi(const T* r, bool y) {
  return y ? r->y1 : r->x1;
}
template <typename T, typename U>
bool Meet(const T* a, const U* b, bool y) {
  return Lo(a, y) <= Hi(b, y) && Lo(b, y) <= Hi(a, y);
}

// Runs of a component on an absolute row; a component without a run table is one run.
int RunsOn(const rectblock* c, int y, const uint16_t** runs, uint16_t* single) {
  if (!c->rows) {
    single[0] = uint16_t(c->x0);
    single[1] = uint16_t(c->x1);
    *runs = single;
    return 1;
  }
  const uint16_t* row = c->rows[y - c->y0];
  *runs = row + 2;
  return row[0];
}

// The distance of two rows of runs: within a gap of the other, the nearer side; else the gap
// between their outermost runs.
int RowDistance(const uint16_t* a, int na, const uint16_t* b, int nb) {
  // Looks for the whole row q inside one gap of p, which needs at least two runs in p. With p at
  // 10-20 and 80-90 and q at 30-40, the answer is min(30 - 20, 80 - 40) = 10, where the outer
  // ranges alone would give 0.
  auto inGap = [](const uint16_t* p, int np, const uint16_t* q, int nq, int* d) {
    int q0 = q[0], q1 = q[2 * nq - 1];
    for (int k = 0; k + 1 < np; ++k)
      if (q0 > p[2 * k + 1] && q1 < p[2 * k + 2]) {
        *d = std::min(q0 - p[2 * k + 1], p[2 * k + 2] - q1);
        return true;
      }
    return false;
  };
  int d;
  // Tried both ways, as either row may enclose the other. Both counts must be above 0, because the
  // last run's end is read at 2 * n - 1.
  if (inGap(a, na, b, nb, &d) || inGap(b, nb, a, na, &d)) return d;
  return range_gap(a[0], a[2 * na - 1], b[0], b[2 * nb - 1]);
}

// Horizontal and vertical neighbours share one rule with the axes swapped: `y` true measures
// the vertical distances of sections side by side (common_hneighbor).
int CommonNeighbor(const sectionblock* a, const sectionblock* b, const sectionblock* p, bool y) {
  const bool x = !y;  // the axis of the gap
  sectionblock u{};
  Union(a, b, &u);
  const sectionblock* first = Lo(a, x) <= Lo(b, x) ? a : b;
  const sectionblock* second = first == a ? b : a;
  int gs = Hi(first, x), ge = Lo(second, x);
  int reach = y ? HSFONT : VSFONT;
  int start = y ? MAXFONT_VRI : MAXFONT_HRI;
  int best = start, dA = start, dB = start, bestSize = 0;
  auto dist = [&](const sectionblock* t, const sectionblock* s) { return y ? dist_v_sec(t, s) : dist_h_sec(t, s); };
  auto spans = [&](const sectionblock* t) {
    // True when t, clipped to the union, bridges the gap: it reaches `reach` deep into one
    // section, or to that section's far edge, and past the near edge of the other. With a on 0 to
    // 100, b on 120 to 220 and a reach of 30, t on 60 to 130 qualifies, since 60 <= 70 and 130 >
    // 120.
    int s0 = std::max(Lo(t, x), Lo(&u, x)), s1 = std::min(Hi(t, x), Hi(&u, x));
    return (s0 <= std::max(Lo(&u, x), gs - reach) && s1 > ge) || (s0 < gs && s1 >= std::min(Hi(&u, x), ge + reach));
  };
  // Lowers the distances by one section; true when it decides the answer at once.
  auto look = [&](const sectionblock* t, bool strict) {
    if (t == a || t == b || !Meet(t, &u, x)) return false;
    if (spans(t)) {
      // The distance is to the nearer of the two. The size kept with it is the extent along the
      // gap axis of the nearest spanning section.
      int d = std::min(dist(t, a), dist(t, b));
      if (d < best) {
        best = d;
        bestSize = y ? t->width : t->height;
      }
      int early = y ? C_SIZE2 : HSFONT;
      return strict ? best < early : best <= early;
    }
    if (Meet(t, a, x)) dA = std::min<int>(dA, dist(t, a));
    if (Meet(t, b, x)) dB = std::min<int>(dB, dist(t, b));
    return false;
  };
  for (const sectionblock* t = p->textHead; t; t = t->next)
    if (look(t, false)) return 1;
  int near = y ? VSFONT : HSFONT;
  // Both sections have a close neighbour that does not span the gap, so the search ends without a
  // common one.
  if (dA < near && dB < near) return 0;
  int k = 0;
  // Gives the 1-based index of the first line covering most of `of`, or 0; the final test asks
  // whether it is above 1.
  auto firstCovering = [&](const sectionblock* of, const sectionblock* by) {
    int i = 1;
    for (const sectionline* l = by->lineHead; l; l = l->next, ++i)
      if (cover_range(Lo(of, y), Hi(of, y), Lo(l, y), Hi(l, y)) > 8000) return i;
    return 0;
  };
  if (line_of(a) == 1) k = firstCovering(a, b);
  else if (b->lineHead) k = firstCovering(b, a);
  // Non-text sections are consulted only when such a line was found. One that encloses the whole
  // union is passed over, as it would span the gap in any case.
  if (k)
    for (const sectionblock* n = p->nonTextHead; n; n = n->next)
      if (!if_bs_rect_within(rect_of(&u), rect_of(n)) && look(n, y)) return 1;
  int wide = y ? IMAGE_WIDTH / 2 : IMAGE_HEIGHT / 2;
  // A spanning section must lie nearer than the start value, and one of three things must hold:
  // the matching line is not the first, the section is longer than half the page, or it is nearer
  // than the closest non-spanning neighbours of both a and b.
  return best < start && (k > 1 || bestSize > wide || (best < dA && best < dB));
}

// The belonging of a's line components to b's lines, across axis `y` (rows when true).
int LinesBelong(const sectionblock* a, const sectionblock* b, bool y, int reach) {
  const bool x = !y;
  if (Lo(a, y) < Lo(b, y) - C_SIZE2 || Hi(a, y) > Hi(b, y) + C_SIZE2) return 0;
  if (range_gap(Lo(a, x), Hi(a, x), Lo(b, x), Hi(b, x)) >= reach) return 0;
  int result = 1;
  for (const sectionline* l = a->lineHead; l; l = l->next)
    for (const rectblock* c = l->first; c; c = c == l->last ? nullptr : c->next) {
      if (!Meet(c, b, y)) {
        result = 0;
        continue;
      }
      // One line of b must pass the threshold on its own; the shares of two lines are not added.
      bool covered = false;
      for (const sectionline* m = b->lineHead; m && !covered; m = m->next)
        covered = cover_range(Lo(c, y), Hi(c, y), Lo(m, y), Hi(m, y)) > 5000;
      if (!covered) return 0;
      result = 1;
    }
  return result;
}

}  // namespace

int16_t dist_sec_sec(const sectionblock* a, const sectionblock* b, int16_t* dx, int16_t* dy) {
  *dx = int16_t(range_gap(a->x0, a->x1, b->x0, b->x1));
  *dy = int16_t(range_gap(a->y0, a->y1, b->y0, b->y1));
  // Sections that overlap on one axis get the gap of the other.
  return std::max(*dx, *dy);
}

int16_t dist_v_sec(const sectionblock* a, const sectionblock* b) { return ProfileDistance(a, b, true); }

int16_t dist_h_sec(const sectionblock* a, const sectionblock* b) { return ProfileDistance(a, b, false); }

int16_t dist_tsec_tsec(const sectionblock* a, const sectionblock* b) {
  int16_t h = dist_h_sec(a, b), v = dist_v_sec(a, b);
  // Overlapping rectangles may still hold outlines that interlock without touching, and there the
  // smaller gap counts. When they lie apart, the axis on which they overlap yields 0: side by side
  // and 12 apart, h = 12 and v = 0, so the larger is taken.
  return Overlap(rect_of(a), rect_of(b)) ? std::min(h, v) : std::max(h, v);
}

int16_t dist_ntblk_sec(const sectionblock* s, rectblock* b, int limit) {
  if (!b->rows && b->nonTextHead) b = b->nonTextHead;
  int16_t shared[4];
  if (!interact_rect(rect_of(s), rect_of(b), shared)) return int16_t(RectGap(rect_of(s), rect_of(b)));
  int d = Far();
  if (shared[2] >= 0 && b->rows)
    for (int y = shared[2]; y <= shared[3]; ++y) {
      const uint16_t* row = b->rows[y - b->y0];
      int left, right;
      ExtentAt(s, false, y, &left, &right);
      for (int k = 0; k < row[0]; ++k) {
        int r0 = row[2 + 2 * k], r1 = row[3 + 2 * k];
        // Against a profile, a run that just touches the edge counts 1: with right = 50, a run
        // starting at 50 gives 1 and one starting at 55 gives 6. By rectangle the same runs give 0
        // and 5.
        int g = s->rowProfile ? (r0 >= right ? r0 - right + 1 : r1 <= left ? left - r1 + 1 : 0)
                              : range_gap(s->x0, s->x1, r0, r1);
        d = std::min(d, g);
      }
      // Any distance within the limit is good enough, so the result is then the first one found
      // and not necessarily the smallest.
      if (d <= limit) return int16_t(d);
    }
  if (shared[0] >= 0 && b->rows) {
    if (!b->columnRuns) {
      b->maxVertical = 0;
      max_vertical(b);
    }
    for (int x = shared[0]; x <= shared[1]; ++x) {
      const uint16_t* col = b->columnRuns + 2 * (x - b->x0 + 1);
      int top, bottom;
      ExtentAt(s, true, x, &top, &bottom);
      d = std::min(d, range_gap(top, bottom, col[0], col[1]));
      if (d <= limit) return int16_t(d);
    }
  }
  return int16_t(d);
}

int16_t dist_ntblk_ntblk(rectblock* a, rectblock* b, int limit) {
  if (!a->rows && a->nonTextHead && b->nonTextHead) {
    a = a->nonTextHead;
    b = b->nonTextHead;
  }
  bool rows = a->y0 <= b->y1 && b->y0 <= a->y1, cols = a->x0 <= b->x1 && b->x0 <= a->x1;
  // Runs are compared only if an axis is shared and at least one side has them; RunsOn treats a
  // side without them as a solid rectangle.
  if ((!rows && !cols) || (!a->rows && !b->rows)) return int16_t(RectGap(rect_of(a), rect_of(b)));
  int d = Far();
  int y0 = std::max(a->y0, b->y0), y1 = std::min(a->y1, b->y1);
  if (rows)
    for (int y = y0; y <= y1; ++y) {
      const uint16_t *ra, *rb;
      uint16_t sa[2], sb[2];
      int na = RunsOn(a, y, &ra, sa), nb = RunsOn(b, y, &rb, sb);
      if (!na || !nb) continue;
      d = std::min(d, RowDistance(ra, na, rb, nb));
      if (d <= limit) return int16_t(d);
    }
  if (!rows) return int16_t(std::min(d, range_gap(a->y0, a->y1, b->y0, b->y1)));
  if (cols) {
    // The rows of the traced one beyond the shared rows, up to the first reaching the other.
    const rectblock* t = a->rows ? a : b;
    const rectblock* o = t == a ? b : a;
    auto reaches = [&](int y) {
      const uint16_t* row = t->rows[y - t->y0];
      for (int k = 0; k < row[0]; ++k)
        if (row[2 + 2 * k] <= o->x1 && row[3 + 2 * k] >= o->x0) return true;
      return false;
    };
    // Walks away from the shared rows and stops at the first hit, as later rows are only farther.
    // With shared rows starting at 50 and a run over o's columns at row 46, the distance is 4.
    for (int y = y0 - 1; y >= t->y0; --y)
      if (reaches(y)) {
        d = std::min(d, y0 - y);
        break;
      }
    for (int y = y1 + 1; y <= t->y1; ++y)
      if (reaches(y)) {
        d = std::min(d, y - y1);
        break;
      }
  }
  return int16_t(d);
}

int section_inside_section(const sectionblock* a, const sectionblock* b) {
  // Besides refusing early, this keeps every position below inside b, whose profiles are indexed
  // without a check.
  if (!if_bs_rect_within(rect_of(a), rect_of(b))) return 0;
  for (int x = a->x0; x <= a->x1; ++x) {
    int a0, a1, b0, b1;
    ExtentAt(a, true, x, &a0, &a1);
    ExtentAt(b, true, x, &b0, &b1);
    if (a0 < b0 || a1 > b1) return 0;
  }
  for (int y = a->y0; y <= a->y1; ++y) {
    int a0, a1, b0, b1;
    ExtentAt(a, false, y, &a0, &a1);
    ExtentAt(b, false, y, &b0, &b1);
    if (a0 < b0 || a1 > b1) return 0;
  }
  return 1;
}

sectionblock* touch_other_sec(const sectionblock* a, const sectionblock* b, const sectionblock* p) {
  return FirstInTheWay(a, b, p, [](const sectionblock*) { return false; }, false);
}

sectionblock* touch_other_hvsec(const sectionblock* a, const sectionblock* b, const sectionblock* p) {
  return FirstInTheWay(a, b, p, [](const sectionblock* t) { return t->dir == kDirOpen; }, false);
}

sectionblock* touch_other_bigsec(const sectionblock* a, const sectionblock* b, const sectionblock* p) {
  // The size test refreshes the flag just before it is read, for each text child reached other
  // than a and b.
  return FirstInTheWay(
      a, b, p,
      [](const sectionblock* t) {
        test_text_size(const_cast<sectionblock*>(t));
        return !(t->textQuality & kQualityBig);
      },
      true);
}

sectionblock* touch_sec_vrange(const sectionblock* a, const sectionblock* b, const sectionblock* p) {
  return ReachingBeyond(a, b, p, true);
}

sectionblock* touch_sec_hrange(const sectionblock* a, const sectionblock* b, const sectionblock* p) {
  return ReachingBeyond(a, b, p, false);
}

sectionblock* touch_other_sec2(const sectionblock* a, const sectionblock* b, const sectionblock* p) {
  sectionblock u{};
  Union(a, b, &u);
  // An open direction on either side falls back to the horizontal rule, even when the other
  // section is vertical.
  bool across = a->dir != kDirOpen && b->dir != kDirOpen && (a->dir == kDirVertical || b->dir == kDirVertical);
  for (sectionblock* t = p->textHead; t; t = t->next) {
    if (t == a || t == b) continue;
    // `y` is the axis T must reach, the other the one it must share.
    bool y = across;
    if (!Meet(t, &u, y) || !Meet(t, &u, !y)) continue;
    int shared = std::min(Hi(t, !y), Hi(&u, !y)) - std::max(Lo(t, !y), Lo(&u, !y)) + 1;
    if (shared > (across ? HSPOINTI : VSPOINTI)) return t;
    if (Lo(t, !y) >= Lo(&u, !y) && Hi(t, !y) <= Hi(&u, !y)) return t;
    // What is left only grazes an edge of the union; it passes when it runs alongside both a and b
    // and blocks otherwise.
    if (Lo(t, y) > Hi(a, y) || Hi(t, y) < Lo(a, y) || Lo(t, y) > Hi(b, y) || Hi(t, y) < Lo(b, y)) return t;
  }
  for (sectionblock* n = p->nonTextHead; n; n = n->next)
    if (n != a && n != b && n->kind == kKindTitle2 && Overlap(rect_of(n), rect_of(&u))) return n;
  return nullptr;
}

sectionblock* touch_other_ntsec(const sectionblock* a, const sectionblock* b, const sectionblock* p,
                                int16_t* flag) {
  sectionblock u{};
  Union(a, b, &u);
  *flag = 0;
  sectionblock* kept = nullptr;
  for (sectionblock* n = p->nonTextHead; n; n = n->next) {
    if (n == a || n == b || !Overlap(rect_of(n), rect_of(&u))) continue;
    bool picture = (n->kind & kKindHalftone) || n->kind == kKindPicture;
    // Flag 1 ends the search at once: anything but a picture blocks, and so does a picture for
    // which area_interfere answers yes.
    if (!picture || area_interfere(rect_of(&u), n)) {
      *flag = 1;
      return n;
    }
    // A picture met only by rectangle is remembered and returned with flag 0, unless a later
    // section blocks. One enclosing the whole union is ignored.
    if (!kept && !if_bs_rect_within(rect_of(&u), rect_of(n))) kept = n;
  }
  return kept;
}

int touch_other_text(const sectionblock* a, const sectionblock* p) {
  for (const sectionblock* t = p->textHead; t; t = t->next)
    if (t != a && Overlap(rect_of(t), rect_of(a))) return 1;
  return 0;
}

int if_touch_picimage(const sectionblock* n, const int16_t* rect) {
  return n->y0 <= rect[3] && rect[2] <= n->y1 && area_interfere(rect, n);
}

int line_overlap(const sectionblock* a, const sectionblock* b) {
  // Two single lines have no neighbouring lines, and the final test below needs one.
  if (a->lineHead == a->lineTail && b->lineHead == b->lineTail) return 0;
  if ((a->dir == kDirHorizontal && b->dir == kDirVertical) || (a->dir == kDirVertical && b->dir == kDirHorizontal))
    return 0;
  if (a->dir == kDirOpen && b->dir == kDirOpen) return 0;
  // Horizontal lines stand side by side along x; vertical ones along y.
  const bool y = a->dir == kDirVertical || b->dir == kDirVertical;
  const bool x = !y;
  const int far = y ? VSFONT2 : HSFONT2;
  for (const sectionline* l = a->lineHead; l; l = l->next)
    for (const sectionline* m = b->lineHead; m; m = m->next) {
      // Relies on the order of the line list: horizontal lines run downwards and vertical ones
      // from right to left, so once m has passed l no later m can match.
      if (y ? m->x1 < l->x0 : m->y0 > l->y1) break;
      if (Meet(l, m, x)) continue;
      int d = range_gap(Lo(l, x), Hi(l, x), Lo(m, x), Hi(m, x));
      if (d == 0 || d > far) continue;
      int16_t other;
      if (max_overlap(Lo(l, y), Hi(l, y), Lo(m, y), Hi(m, y), &other) <= 4999) continue;
      // l and m are stacked apart, yet a neighbour of one shares the other's band, so the lines of
      // the two sections interleave.
      if ((l->prev && Meet(l->prev, m, x)) || (l->next && Meet(l->next, m, x)) || (m->prev && Meet(m->prev, l, x)) ||
          (m->next && Meet(m->next, l, x)))
        return 1;
    }
  return 0;
}

int vline_belong_hsec(const sectionblock* a, const sectionblock* b) {
  return LinesBelong(a, b, true, (C_SIZE + HSPOINTI) / 2);
}

int hline_belong_vsec(const sectionblock* a, const sectionblock* b) {
  return LinesBelong(a, b, false, (VSPOINTI + C_SIZE) / 2);
}

int common_hneighbor(const sectionblock* a, const sectionblock* b, const sectionblock* p) {
  return CommonNeighbor(a, b, p, true);
}

int common_vneighbor(const sectionblock* a, const sectionblock* b, const sectionblock* p) {
  return CommonNeighbor(a, b, p, false);
}
