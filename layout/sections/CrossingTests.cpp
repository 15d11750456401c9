/*
 * Tests whether a rule, picture or other non-text item stands between two sections, or between a
 * section and a component. The walks join both operands' rectangles, pick the non-text neighbours
 * that touch the joined area and pass each to the test that fits how the operands lie: sharing
 * columns, rows, both or neither. Each test looks for holes first and then for the candidate's
 * pixel runs, and gives 1 for a crossing, 0 for none and -1 where it does not apply; the walks act
 * only on 1. XY borrows the shared lists pub_list1 and pub_list2 as scratch.
 */
#include "CrossingTests.h"

#include <algorithm>
#include <vector>

#include "BlockSelection.h"
#include "ComponentMeasures.h"
#include "FirstLevel.h"
#include "Geometry.h"
#include "SectionMembership.h"

namespace {

// One operand: its rectangle and, for a section, its outline profiles (absent ones, and a
// component's, read as the rectangle).
struct Side {
  // The four coordinates come first because SideOf sets them by position; the profile fields then
  // keep their empty defaults.
  int x0, x1, y0, y1;
  const int16_t* rows = nullptr;
  const int16_t* cols = nullptr;
  int nRows = 0, nCols = 0;

  // Profile entries are pairs counted from the side's own origin: with y0 = 50, row 53 reads
  // entries 6 and 7. Rows outside the profile fall back to the rectangle.
  int Left(int y) const { return InRows(y) ? rows[2 * (y - y0)] : x0; }
  int Right(int y) const { return InRows(y) ? rows[2 * (y - y0) + 1] : x1; }
  int Top(int x) const { return InCols(x) ? cols[2 * (x - x0)] : y0; }
  int Bottom(int x) const { return InCols(x) ? cols[2 * (x - x0) + 1] : y1; }
  void Rect(int16_t* r) const {
    r[0] = int16_t(x0);
    r[1] = int16_t(x1);
    r[2] = int16_t(y0);
    r[3] = int16_t(y1);
  }

 private:
  bool InRows(int y) const { return rows && y - y0 >= 0 && y - y0 < nRows; }
  bool InCols(int x) const { return cols && x - x0 >= 0 && x - x0 < nCols; }
};

Side SideOf(const sectionblock* s) {
  Side v{s->x0, s->x1, s->y0, s->y1};
  if (s->rowProfile) {
    v.rows = profile_entries(s->rowProfile);
    // The first word of a profile is its entry count. It is capped at the section's height, so
    // that a longer profile is not read past the rectangle.
    v.nRows = std::min<int>(static_cast<const uint16_t*>(s->rowProfile)[0], s->y1 - s->y0 + 1);
  }
  if (s->columnProfile) {
    v.cols = profile_entries(s->columnProfile);
    v.nCols = std::min<int>(static_cast<const uint16_t*>(s->columnProfile)[0], s->x1 - s->x0 + 1);
  }
  return v;
}
Side SideOf(const rectblock* c) { return Side{c->x0, c->x1, c->y0, c->y1}; }

// The list the hole tests walk: a parent section's non-text sections or a parent
// component's non-text children, or none.
struct Holes {
  const sectionblock* secs = nullptr;
  const rectblock* comps = nullptr;
  // The rectangles are passed in the order x0, x1, y0, y1, and the upper operand must come first,
  // since the hole test treats the two differently.
  int V(const Side& upper, const Side& lower) const {
    int16_t a[4], b[4];
    upper.Rect(a);
    lower.Rect(b);
    return (secs && chk_v_hole_subfunc(a, b, secs)) || (comps && chk_v_hole_subfunc(a, b, comps));
  }
  int H(const Side& left, const Side& right) const {
    int16_t a[4], b[4];
    left.Rect(a);
    right.Rect(b);
    return (secs && chk_h_hole_subfunc(a, b, secs)) || (comps && chk_h_hole_subfunc(a, b, comps));
  }
};
// When both parents are given, the component's children win here; SecblkList below prefers the
// section and turns to the component only for vertical lines.
Holes ListOf(const sectionblock* p, const rectblock* g) {
  Holes h;
  if (g) h.comps = g->nonTextHead;
  else if (p) h.secs = p->nonTextHead;
  return h;
}
Holes SecblkList(const sectionblock* p, const rectblock* g, uint16_t kind) {
  Holes h;
  if (p) h.secs = p->nonTextHead;
  else if (g && (kind & kKindVLine)) h.comps = g->nonTextHead;
  return h;
}

// The mask keeps a second bit besides the line's own, so a kind that also carries that other bit
// does not count as a horizontal line.
bool HLineKind(uint16_t kind) { return (kind & 0x110) == kKindHLine; }
bool Separating(uint16_t kind) { return kind == kKindPicture || (kind & kKindVLine) || HLineKind(kind); }

// The row must lie within c's own y range, so callers clip with interact_field first. A row holds
// its run count in word 0 and the runs from word 2 on, as pairs of first and last column.
const uint16_t* RowOf(const rectblock* c, int y) { return c->rows[y - c->y0]; }

// A run of c on a row of [r0, r1] that reaches into the columns [b0, b1].
int RunsInto(const rectblock* c, int r0, int r1, int b0, int b1) {
  int16_t lo, hi;
  if (!interact_field(c->y0, c->y1, r0, r1, &lo, &hi)) return 0;
  for (int y = lo; y <= hi; ++y) {
    const uint16_t* row = RowOf(c, y);
    for (int k = 0; k < row[0]; ++k) {
      // Runs are ordered from left to right, so the first one starting beyond b1 ends the search
      // of this row.
      if (row[2 + 2 * k] > b1) break;
      if (row[3 + 2 * k] >= b0) return 1;
    }
  }
  return 0;
}

// For operands that share no rows. A start of -1 for the shared columns means there are none, and
// the joined rectangle's columns are searched instead.
int NoY(const Side& a, const Side& b, const rectblock* c, const Holes& holes, int sx0, int sx1, int ux0, int ux1,
        uint16_t kind) {
  const Side& upper = b.y0 < a.y0 ? b : a;
  const Side& lower = b.y0 < a.y0 ? a : b;
  if (holes.V(upper, lower)) return 1;
  // Holes count for a candidate of whatever kind, which is why they come first; other kinds than
  // these have no say beyond that point.
  if (!Separating(kind)) return -1;
  // These are the rows between the facing edges, both edges included: an upper operand ending at
  // 40 and a lower one starting at 60 give 40..60.
  int r0 = std::min(upper.y1, lower.y1), r1 = std::max(upper.y0, lower.y0), c0 = ux0, c1 = ux1;
  if (sx0 != -1) {
    c0 = sx0;
    c1 = sx1;
    r0 = INT16_MAX;
    r1 = INT16_MIN;
    // The outlines widen the strip to the deepest recess on either side. With upper bottoms of 38
    // and 40 and lower tops of 55 and 60, the rows searched are 38..60.
    for (int x = sx0; x <= sx1; ++x) {
      r0 = std::min(r0, upper.Bottom(x));
      r1 = std::max(r1, lower.Top(x));
    }
  }
  return RunsInto(c, r0, r1, c0, c1);
}

// NoY with the axes exchanged, for operands that share no columns; here the strip lies between the
// left operand's right edge and the right operand's left edge.
int NoX(const Side& a, const Side& b, const rectblock* c, const Holes& holes, int sy0, int sy1, int uy0, int uy1,
        uint16_t kind) {
  const Side& left = b.x0 < a.x0 ? b : a;
  const Side& right = b.x0 < a.x0 ? a : b;
  if (holes.H(left, right)) return 1;
  if (!Separating(kind)) return -1;
  int c0 = std::min(left.x1, right.x1), c1 = std::max(left.x0, right.x0), r0 = uy0, r1 = uy1;
  if (sy0 != -1) {
    r0 = sy0;
    r1 = sy1;
    c0 = INT16_MAX;
    c1 = INT16_MIN;
    for (int y = sy0; y <= sy1; ++y) {
      c0 = std::min(c0, left.Right(y));
      c1 = std::max(c1, right.Left(y));
    }
  }
  return RunsInto(c, r0, r1, c0, c1);
}

// Overlapping operands; `refuse` is what a line reaching beyond both on its first shared row
// or column gives.
int XY(const Side& a, const Side& b, rectblock* c, const Holes& holes, int sx0, int sx1, int sy0, int sy1,
       uint16_t kind, int refuse) {
  {
    const Side& upper = b.y0 < a.y0 ? b : a;
    const Side& lower = b.y0 < a.y0 ? a : b;
    if (holes.V(upper, lower)) return 1;
    const Side& left = b.x0 < a.x0 ? b : a;
    const Side& right = b.x0 < a.x0 ? a : b;
    if (holes.H(left, right)) return 1;
  }
  // Only the first row shared by the line and both operands is looked at. A line whose runs go
  // past both operands on the same side gives the refuse value.
  if (kind & kKindVLine) {
    int16_t lo, hi;
    if (interact_field(c->y0, c->y1, sy0, sy1, &lo, &hi)) {
      const uint16_t* row = RowOf(c, lo);
      if (row[0] > 0) {
        int last = row[3 + 2 * (row[0] - 1)], first = row[2];
        if ((last > a.Right(lo) && last > b.Right(lo)) || (first < a.Left(lo) && first < b.Left(lo))) return refuse;
      }
    }
  } else if (HLineKind(kind)) {
    int16_t lo, hi;
    if (interact_field(c->x0, c->x1, sx0, sx1, &lo, &hi)) {
      // The table is fetched after max_vertical because this code counts on that call to supply it
      // when it was missing. Its pairs of top and bottom start at word 2, hence the i + 1.
      if (!c->columnRuns) c->maxVertical = 0;
      max_vertical(c);
      const uint16_t* t = c->columnRuns;
      int i = lo - c->x0, top = t[2 * (i + 1)], bottom = t[2 * (i + 1) + 1];
      if ((top < a.Top(lo) && top < b.Top(lo)) || (bottom > a.Bottom(lo) && bottom > b.Bottom(lo))) return refuse;
    }
  } else if (kind != kKindPicture) {
    return -1;
  }
  // Column gaps.
  const int n = sx1 - sx0 + 1;
  std::vector<int16_t> spare;
  int16_t *los = pub_list1, *his = pub_list2;
  // The shared lists serve only if they exist and hold all the columns; otherwise one vector is
  // split into two halves.
  if (n > LIST_SIZE || !los || !his) {
    spare.resize(2 * size_t(n));
    los = spare.data();
    his = los + n;
  }
  int minLo = INT16_MAX, maxHi = INT16_MIN;
  for (int x = sx0; x <= sx1; ++x) {
    // Each column keeps the stretch between the outlines. A bottom of 50 facing a top of 58 gives
    // rows 50..58; where the outlines overlap, say a lowest bottom of 70 and a highest top of 60,
    // no row fits and the column cannot report a hit.
    los[x - sx0] = int16_t(std::min(a.Bottom(x), b.Bottom(x)));
    his[x - sx0] = int16_t(std::max(a.Top(x), b.Top(x)));
    minLo = std::min<int>(minLo, los[x - sx0]);
    maxHi = std::max<int>(maxHi, his[x - sx0]);
  }
  int16_t r0, r1;
  if (!interact_field(minLo, maxHi, c->y0, c->y1, &r0, &r1)) return -1;
  for (int y = r0; y <= r1; ++y) {
    const uint16_t* row = RowOf(c, y);
    for (int k = 0; k < row[0]; ++k) {
      // The run is clipped to the shared columns, as the two lists have entries only for those.
      int s = std::max<int>(row[2 + 2 * k], sx0), e = std::min<int>(row[3 + 2 * k], sx1);
      for (int x = s; x <= e; ++x)
        if (los[x - sx0] <= y && y <= his[x - sx0]) return 1;
    }
  }
  // Row gaps.
  if (!interact_field(sy0, sy1, c->y0, c->y1, &r0, &r1)) return -1;
  for (int y = r0; y <= r1; ++y) {
    int al = a.Left(y), ar = a.Right(y), bl = b.Left(y), br = b.Right(y);
    // A row where the two outlines meet has no gap. For spans 10..40 and 60..90 the gap searched
    // is 40..60, ends included.
    if (ar >= bl && al <= br) continue;
    int g0 = al < bl ? ar : br, g1 = al < bl ? bl : al;
    const uint16_t* row = RowOf(c, y);
    for (int k = 0; k < row[0]; ++k)
      if (row[2 + 2 * k] <= g1 && row[3 + 2 * k] >= g0) return 1;
  }
  return 0;
}

// Looks for an item in the corner left free where one operand reaches further out than the other.
// Take an upper one at columns 0..100, rows 0..50 and a lower one at columns 40..100, rows
// 60..120: an item at columns 5..30, rows 70..90 lies below the first and left of the second, and
// counts. Where the edges on a side are level, that side has no corner to test.
template <typename T>
int VHole(const int16_t* a, const int16_t* b, const T* list) {
  for (const T* x = list; x; x = x->next) {
    const int x0 = x->x0, x1 = x->x1, y0 = x->y0, y1 = x->y1;
    bool left = false, right = false;
    if (b[0] > a[0]) left = a[0] < x1 && x1 <= b[0] && a[3] <= y0 && y0 < b[3];
    else if (a[0] > b[0]) left = b[0] < x1 && x1 <= a[0] && a[2] < y1 && y1 <= b[2];
    if (a[1] > b[1]) right = b[1] <= x0 && x0 < a[1] && a[3] <= y0 && y0 < b[3];
    else if (a[1] < b[1]) right = a[1] <= x0 && x0 < b[1] && a[2] < y1 && y1 <= b[2];
    if (left || right) return 1;
  }
  return 0;
}

// The same corner test for a left operand a and a right operand b, where the uneven edges are the
// tops and bottoms.
template <typename T>
int HHole(const int16_t* a, const int16_t* b, const T* list) {
  for (const T* x = list; x; x = x->next) {
    const int x0 = x->x0, x1 = x->x1, y0 = x->y0, y1 = x->y1;
    bool top = false, bottom = false;
    if (b[2] > a[2]) top = a[1] <= x0 && x0 < b[1] && a[2] < y1 && y1 <= b[2];
    else if (b[2] < a[2]) top = a[0] < x1 && x1 <= b[0] && b[2] < y1 && y1 <= a[2];
    if (a[3] > b[3]) bottom = a[1] <= x0 && x0 < b[1] && b[3] <= y0 && y0 < a[3];
    else if (a[3] < b[3]) bottom = a[0] < x1 && x1 <= b[0] && a[3] <= y0 && y0 < b[3];
    if (top || bottom) return 1;
  }
  return 0;
}

// One candidate against the two operands by how their rectangles meet.
template <typename Test>
int ByRelation(int rel, const int16_t* r, const int16_t* u, Test test) {
  // The relation says what the rectangles share: 3 both axes, 1 columns only, 2 rows only, 0
  // nothing. The range in r is passed only for a shared axis, and u fills in the other.
  switch (rel) {
    case 3: return test(3, r[0], r[1], r[2], r[3]);
    case 1: return test(1, r[0], r[1], u[0], u[1]);
    case 0: {
      // Operands that share nothing are tried both ways, with -1 for the missing range. The second
      // test runs only after a plain 0; a hit or a -1 from the first is final.
      int v = test(1, -1, -1, u[0], u[1]);
      if (v == -1 || v == 1) return v;
      return test(2, -1, -1, u[2], u[3]);
    }
    default: return test(2, r[2], r[3], u[2], u[3]);
  }
}

// The section-against-component walk over a parent section's non-text children, or over a
// parent component's.
int BlkWalk(const sectionblock* s, const rectblock* b, const sectionblock* p, const sectionblock* n0,
            const rectblock* g, bool nofrm) {
  int16_t u[6], r[4];
  combine_rect(rect_of(s), rect_of(b), u);
  const int rel = interact_rect(rect_of(s), rect_of(b), r);
  auto one = [&](rectblock* c, uint16_t kind) {
    return ByRelation(rel, r, u, [&](int how, int s0, int s1, int t0, int t1) {
      if (how == 3) return cross_xy_secblk(s, b, c, p, g, s0, s1, t0, t1, kind);
      if (how == 1) return cross_no_y_secblk(s, b, c, p, g, s0, s1, t0, t1, kind);
      return cross_no_x_secblk(s, b, c, p, g, s0, s1, t0, t1, kind);
    });
  };
  // Either p or g must be given: with p the walk goes over its sections and ends here, and g is
  // read only without it.
  if (p) {
    for (const sectionblock* n = p->nonTextHead; n; n = n->next) {
      if (n == s || n == n0 || !if_bs_rect_overlap(rect_of(n), u)) continue;
      // A group is tested through its members, each with its own rectangle, but the kind handed on
      // is that of the group.
      if (n->attr & kAttrGroup) {
        for (const sectionblock* m = n->nonTextHead; m; m = m->next) {
          rectblock* c = m->compHead ? crossing_candidate(m->compHead) : nullptr;
          if (c && if_bs_rect_overlap(rect_of(m), u) && one(c, n->kind) == 1) return 1;
        }
      } else if (rectblock* c = n->compHead ? crossing_candidate(n->compHead) : nullptr) {
        if (one(c, n->kind) == 1) return 1;
      }
    }
    return 0;
  }
  for (rectblock* x = g->nonTextHead; x; x = x->next) {
    if (x == b || !if_bs_rect_overlap(rect_of(x), u)) continue;
    rectblock* c = crossing_candidate(x);
    if (!c) continue;
    // The rectangle u is stored as x0, x1, y0, y1 while this call takes both starts before both
    // ends, hence the order 0, 2, 1, 3.
    if (nofrm && rel != 0 && cc_overlap_inside(c, u[0], u[2], u[1], u[3])) {
      bool blocks = false;
      if (c->kind == kKindFrameTable) blocks = true;
      else if (c->kind == kKindTable && !(c->flags & 0x80)) blocks = true;
      else if (c->kind == kKindTable) {
        // A table with the 0x80 flag blocks only if some text inside its non-text children lies
        // within the joined area.
        for (const rectblock* k = c->nonTextHead; k && !blocks; k = k->next)
          for (const rectblock* t = k->textHead; t && !blocks; t = t->next)
            blocks = if_rect_overlap(t->x0, t->x1, t->y0, t->y1, u[0], u[1], u[2], u[3]);
      } else if (c->kind == kKindPicture) {
        // One large side is enough for a picture to block, while a halftone has to exceed C_SIZE2
        // in both height and width.
        blocks = c->height > MAXFONT_VRI / 2 || c->width > MAXFONT_HRI / 2;
      } else if (c->kind == kKindHalftone) {
        blocks = c->height > C_SIZE2 && c->width > C_SIZE2;
      }
      if (blocks) return 1;
    }
    // A component that did not block by its kind and size still goes through the ordinary crossing
    // test.
    if (one(c, x->kind) == 1) return 1;
  }
  return 0;
}

}  // namespace

// Finds the component that carries pixel rows: the given one, or else its first non-text child.
// Later children are not searched, and null means the item cannot be tested.
rectblock* crossing_candidate(rectblock* first) {
  if (!first) return nullptr;
  if (first->rows) return first;
  rectblock* k = first->nonTextHead;
  return k && k->rows ? k : nullptr;
}

int chk_v_hole_subfunc(const int16_t* a, const int16_t* b, const sectionblock* list) { return VHole(a, b, list); }
int chk_v_hole_subfunc(const int16_t* a, const int16_t* b, const rectblock* list) { return VHole(a, b, list); }
int chk_h_hole_subfunc(const int16_t* a, const int16_t* b, const sectionblock* list) { return HHole(a, b, list); }
int chk_h_hole_subfunc(const int16_t* a, const int16_t* b, const rectblock* list) { return HHole(a, b, list); }

int cross_no_y(const sectionblock* a, const sectionblock* b, rectblock* c, const sectionblock* p, const rectblock* g,
               int sx0, int sx1, int ux0, int ux1, uint16_t kind) {
  return NoY(SideOf(a), SideOf(b), c, ListOf(p, g), sx0, sx1, ux0, ux1, kind);
}
int cross_no_x(const sectionblock* a, const sectionblock* b, rectblock* c, const sectionblock* p, const rectblock* g,
               int sy0, int sy1, int uy0, int uy1, uint16_t kind) {
  return NoX(SideOf(a), SideOf(b), c, ListOf(p, g), sy0, sy1, uy0, uy1, kind);
}
int cross_xy(const sectionblock* a, const sectionblock* b, rectblock* c, const sectionblock* p, const rectblock* g,
             int sx0, int sx1, int sy0, int sy1, uint16_t kind) {
  // The 0 here and the -1 in cross_xy_secblk are what a line reaching past both operands yields;
  // the walks treat the two alike, as neither is 1.
  return XY(SideOf(a), SideOf(b), c, ListOf(p, g), sx0, sx1, sy0, sy1, kind, 0);
}
int cross_no_y_secblk(const sectionblock* s, const rectblock* b, rectblock* c, const sectionblock* p,
                      const rectblock* g, int sx0, int sx1, int ux0, int ux1, uint16_t kind) {
  return NoY(SideOf(s), SideOf(b), c, SecblkList(p, g, kind), sx0, sx1, ux0, ux1, kind);
}
int cross_no_x_secblk(const sectionblock* s, const rectblock* b, rectblock* c, const sectionblock* p,
                      const rectblock* g, int sy0, int sy1, int uy0, int uy1, uint16_t kind) {
  return NoX(SideOf(s), SideOf(b), c, SecblkList(p, g, kind), sy0, sy1, uy0, uy1, kind);
}
// The parent component is accepted but not used, so without a parent section no holes are tested
// and only the runs decide.
int cross_xy_secblk(const sectionblock* s, const rectblock* b, rectblock* c, const sectionblock* p,
                    const rectblock*, int sx0, int sx1, int sy0, int sy1, uint16_t kind) {
  Holes h;
  if (p) h.secs = p->nonTextHead;
  return XY(SideOf(s), SideOf(b), c, h, sx0, sx1, sy0, sy1, kind, -1);
}

int cross_sec_secline(sectionblock* a, sectionblock* b, sectionblock* p) {
  // A missing profile would make b count as its bare rectangle, so b is reconfigured first unless
  // both sections are text. This can change b, which is why it is not const; a is used as it
  // stands.
  if (!b->columnProfile && !(a->kind == kKindText && b->kind == kKindText) && b->compHead)
    reconfigure_section_of_block(b);
  int16_t u[6], r[4];
  combine_rect(rect_of(a), rect_of(b), u);
  const int rel = interact_rect(rect_of(a), rect_of(b), r);
  auto one = [&](rectblock* c, uint16_t kind) {
    return ByRelation(rel, r, u, [&](int how, int s0, int s1, int t0, int t1) {
      if (how == 3) return cross_xy(a, b, c, p, nullptr, s0, s1, t0, t1, kind);
      if (how == 1) return cross_no_y(a, b, c, p, nullptr, s0, s1, t0, t1, kind);
      return cross_no_x(a, b, c, p, nullptr, s0, s1, t0, t1, kind);
    });
  };
  for (const sectionblock* n = p->nonTextHead; n; n = n->next) {
    // The operands are themselves among the parent's sections, so they are skipped; otherwise each
    // could be found to cross itself.
    if (n == a || n == b || !if_bs_rect_overlap(rect_of(n), u)) continue;
    if (n->attr & kAttrGroup) {
      for (const sectionblock* m = n->nonTextHead; m; m = m->next) {
        rectblock* c = m->compHead ? crossing_candidate(m->compHead) : nullptr;
        if (c && if_bs_rect_overlap(rect_of(m), u) && one(c, n->kind) == 1) return 1;
      }
    } else if (rectblock* c = crossing_candidate(n->compHead)) {
      if (one(c, n->kind) == 1) return 1;
    }
  }
  return 0;
}

int cross_blk_secline(const sectionblock* s, const sectionblock* n0, const rectblock* c, const sectionblock* p) {
  return BlkWalk(s, c, p, n0, nullptr, false);
}
int cross_blk_line(const sectionblock* s, const rectblock* c, const rectblock* g) {
  return BlkWalk(s, c, nullptr, nullptr, g, false);
}
int cross_blk_line_nofrm(const sectionblock* s, const rectblock* c, const rectblock* g) {
  return BlkWalk(s, c, nullptr, nullptr, g, true);
}

// A group overlaps if one of its members does, at whatever depth groups are nested. The bounds
// come as x0, y0, x1, y1, unlike the rectangle arrays used elsewhere here, and a section with no
// component carrying rows gives 0.
int cc_overlap_allsec(const sectionblock* n, int x0, int y0, int x1, int y1) {
  if (n->attr & kAttrGroup) {
    for (const sectionblock* m = n->nonTextHead; m; m = m->next)
      if (cc_overlap_allsec(m, x0, y0, x1, y1)) return 1;
    return 0;
  }
  const rectblock* c = crossing_candidate(n->compHead);
  return c && cc_overlap_inside(c, x0, y0, x1, y1);
}
