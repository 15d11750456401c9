/*
 * Every unclassified component taken from the parent's non-text list starts a section, and that
 * section gathers neighbours until a full round adds none. title_scan drives the path: the
 * direction comes from the document setting or the shape, then from DecideByMarks, then from
 * DecideByNeighbours, and Grow runs only once a direction is known. The reach of the growth lives
 * in the globals gapw and gapl, which Grow sets and TextJoins reads. The arrays ys and xs must be
 * ordered by top and by left edge, because the scans stop early on that order.
 */
#include "TitleCandidates.h"

#include <algorithm>
#include <vector>

#include "BlockSelection.h"
#include "CrossingTests.h"
#include "FirstLevel.h"
#include "Geometry.h"
#include "RecordLists.h"
#include "SectionDistances.h"
#include "SectionMembership.h"
#include "TitleDecision.h"

// Grow resets these for each candidate and narrows gapl while it runs, so a value left here
// belongs to the last candidate grown. TextJoins takes its limits from gapw and gapl rather than
// from parameters, so they must be set before it is called.
int16_t gapw = 0, gapl = 0, gapl_changed = 0;

namespace {

constexpr uint16_t kKindLoneMark = 16387;
constexpr uint16_t kCompBarrier = 0x40;
constexpr uint32_t kSpecTinyText = 0x20000;

// The search restarts at the list head on each call. The loop in title_scan therefore ends only
// because a component placed in a section is no longer found here as unclassified.
rectblock* FirstUnknown(const rectblock* parent) {
  for (rectblock* k = parent->nonTextHead; k; k = k->next)
    if (k->kind == kKindUnclassified) return k;
  return nullptr;
}

// Marks and counts along one axis of the parent.
struct Axis {
  // Both ends are inclusive, so lo 10 and hi 14 give five positions.
  int lo, hi;
  std::vector<int16_t> mark, count;
  Axis(int lo_, int hi_) : lo(lo_), hi(hi_), mark(size_t(hi_ - lo_ + 1), 0), count(size_t(hi_ - lo_ + 1), 0) {}
  // The range is clipped to the axis, so Mark(-5, 3) on an axis from 0 writes positions 0 to 3. A
  // later mark replaces an earlier one at the same position, while the count keeps adding up; the
  // order of the marking loops therefore decides which value a walk sees.
  void Mark(int a, int b, int16_t v, bool counted) {
    for (int i = std::max(a, lo); i <= std::min(b, hi); ++i) {
      mark[size_t(i - lo)] = v;
      if (counted) ++count[size_t(i - lo)];
    }
  }
  // There is no range check here or in C and Clear; callers keep i between lo and hi.
  int M(int i) const { return mark[size_t(i - lo)]; }
  int C(int i) const { return count[size_t(i - lo)]; }
  void Clear(int i) { mark[size_t(i - lo)] = count[size_t(i - lo)] = 0; }
};

// nearest and smallestGap start at the limit passed to Walk, so a value equal to the parent's size
// means that nothing was met.
struct Run {
  int edge;         // the farthest accepted position
  int nearest;      // the distance to the nearest accepted mark
  int smallestGap;  // the smallest gap met
  bool elongated = false;
};

// The walk from an edge outward (step -1 towards the parent's low edge, +1 towards its high
// one): marked positions are accepted while few marks stack there; a gap ends the walk unless
// `bridged(gap, position ending it)` holds.
template <typename Bridged>
Run Walk(const Axis& a, int from, int step, int edge, int limitSize, Bridged bridged) {
  // With edge 100, step -1 and marks on 90 to 95, positions 99 to 96 form a gap of 4. If it is
  // bridged, edge becomes 90, nearest is 5 and smallestGap is 4. A mark right beside the edge
  // gives a nearest of 1, not 0.
  Run r{edge, limitSize, limitSize};
  const int end = step < 0 ? a.lo : a.hi;
  auto inside = [&](int i) { return step < 0 ? i >= end : i <= end; };
  for (int i = from; inside(i);) {
    if (a.M(i)) {
      // A position shared by four or more counted neighbours ends the walk and stays outside the
      // accepted extent.
      if (a.C(i) > 3) break;
      r.edge = i;
      r.nearest = std::min(r.nearest, std::abs(i - edge));
      r.elongated |= a.M(i) > 2;
      i += step;
      continue;
    }
    int g = 0, k = i;
    for (; inside(k) && !a.M(k); k += step) ++g;
    if (!inside(k)) break;
    // The gap is recorded before the bridging test, so the gap that stops the walk also counts as
    // the smallest. Empty space running to the end of the axis has already left the loop and is
    // not recorded.
    r.smallestGap = std::min(r.smallestGap, g);
    if (!bridged(g, k)) break;
    i = k;
  }
  return r;
}

// Across: a gap ends at a character-like or elongated mark beyond both the bridge width and a
// quarter inch, or at a small-text mark beyond the bridge width.
Run Across(const Axis& a, int from, int step, int edge, int limitSize, int bridge) {
  return Walk(a, from, step, edge, limitSize, [&](int g, int k) {
    const int m = a.M(k);
    return !((m >= 2 && g > HSFONT15 && g > bridge) || (m == 1 && g > bridge));
  });
}

// Along: a gap is bridged wider when tall marks follow it within a third of an inch.
Run Along(const Axis& a, int from, int step, int edge, int limitSize) {
  const int end = step < 0 ? a.lo : a.hi;
  const int wide = (VSFONT2 + C_SIZE2) / 2, narrow = std::min(VSFONT2, C_SIZE2) * 64 / 100;
  return Walk(a, from, step, edge, limitSize, [&](int g, int k) {
    bool tall = false;
    // The look-ahead starts at the mark that ends the gap and covers at most VSFONT2 positions;
    // one value above 1 is enough to choose the wide limit.
    for (int n = 0, w = k; n < VSFONT2 && (step < 0 ? w >= end : w <= end) && a.M(w); ++n, w += step)
      tall |= a.M(w) > 1;
    return tall ? (step < 0 ? g <= wide : g < wide) : g < narrow;
  });
}

// The distance from an edge to the nearest marked position outward, or `none`.
int NearestMark(const Axis& a, int from, int step, int edge, int none) {
  // Unlike Walk, this ignores stacking and gap limits and reports the first mark of any value.
  for (int i = from; i >= a.lo && i <= a.hi; i += step)
    if (a.M(i)) return std::abs(i - edge);
  return none;
}

// The array holds x0, x1, y0, y1 in that order. Both axes must be in reach, so a reach of 0 on one
// axis asks for a range_gap of 0 there.
bool WithinReach(const int16_t* a, const rectblock* b, int reachX, int reachY) {
  return range_gap(a[0], a[1], b->x0, b->x1) <= reachX && range_gap(a[2], a[3], b->y0, b->y1) <= reachY;
}

// Testing single members keeps out a component that is near only an empty corner of the section's
// bounding rectangle.
bool MemberWithin(const sectionblock* s, const rectblock* b, int reachX, int reachY) {
  for (const rectblock* m = s->compTail; m; m = m->prev)
    if (WithinReach(rect_of(m), b, reachX, reachY)) return true;
  return false;
}

// Decides the direction of an open candidate from the marks of its neighbours; gives the gap.
int DecideByMarks(rectblock* parent, sectionblock* s, rectblock** ys, rectblock** xs, int n, rectblock* c,
                  sectionblock* cand) {
  // Below the size_diff_long limit the bridge is half the longer side, capped at HSFONT: a 40 by
  // 24 component gets 20 if HSFONT is at least that.
  const int bridge = size_diff_long(c->height, c->width) > 13 ? HSFONT : std::min<int>(std::max(c->width, c->height) / 2, HSFONT);
  // X collects neighbours that share the candidate's rows, Y those that share its columns. The
  // mark values are 1 for small text, 2 for a character-like shape, 3 for an elongated one and 4
  // for a barrier, which is put on Y only.
  Axis X(parent->x0, parent->x1), Y(parent->y0, parent->y1);
  const int t64v = MAXFONT_VRI * 64 / 100, t64h = MAXFONT_HRI * 64 / 100;
  int16_t other;
  for (rectblock* v = parent->nonTextHead; v; v = v->next) {
    if (v->kind != kKindUnclassified) continue;
    // The width limit keeps a broad component from posing as part of a column: a candidate 10 wide
    // ignores anything wider than 30 here.
    if (v->width <= 3 * c->width && max_overlap(v->x0, v->x1, c->x0, c->x1, &other) > 3000)
      Y.Mark(v->y0, v->y1, int16_t(v->height <= 3 * v->width || v->height <= t64v ? 2 : 3), true);
    if (v->height <= 3 * c->height && max_overlap(v->y0, v->y1, c->y0, c->y1, &other) > 3000)
      X.Mark(v->x0, v->x1, int16_t(v->width <= 3 * v->height || v->width <= t64h ? 2 : 3), true);
  }
  for (sectionblock* t = s->nonTextHead; t; t = t->next) {
    if (!(t->kind & 0x80)) continue;
    if (t->dir == kDirVertical && t->x0 <= c->x1 && c->x0 <= t->x1) Y.Mark(t->y0, t->y1, 3, true);
    if (t->dir == kDirHorizontal && t->y0 <= c->y1 && c->y0 <= t->y1) X.Mark(t->x0, t->x1, 3, true);
  }
  for (int i = 0; i < n; ++i) {
    rectblock* t = ys[i];
    if (!t) continue;
    // The early exit relies on ys being ordered by top edge; the loop over xs relies on left edges
    // in the same way. Null entries are components already taken by a section.
    if (t->y0 > c->y1) break;
    if (t->y1 < c->y0) continue;
    if (t->height <= std::max<int>(c->height, C_SIZE2) * 3 / 2)
      X.Mark(t->x0, t->x1, int16_t(t->width <= 3 * t->height || t->width <= t64h ? 1 : 3), true);
  }
  const int wide = std::max<int>(c->width, C_SIZE2) * 3 / 2;
  for (int i = 0; i < n; ++i) {
    rectblock* t = xs[i];
    if (!t) continue;
    if (t->x0 > c->x1) break;
    if (t->x1 < c->x0) continue;
    // A barrier wider than the candidate is marked without being counted. A narrower one is marked
    // like ordinary text and is exempt from the width limit.
    const bool barrier = t->flags & kCompBarrier;
    if (!barrier && t->width > wide) continue;
    if (barrier && t->width > cand->width) {
      Y.Mark(t->y0, t->y1, 4, false);
      continue;
    }
    const bool first = t->height <= 3 * t->width || t->height <= t64v;
    const bool smallSide = t->height <= C_SIZE2 || t->width <= C_SIZE2;
    Y.Mark(t->y0, t->y1, int16_t(first ? (smallSide ? 1 : 2) : 3), true);
  }
  // Barriers close off everything beyond them.
  for (int y = c->y0 - 1; y >= Y.lo; --y)
    if (Y.M(y) == 4) {
      // Clearing from the nearest barrier outward, its own rows included, leaves only empty space
      // up to the parent's edge, so the walk ends there without bridging.
      for (int k = y; k >= Y.lo; --k) Y.Clear(k);
      break;
    }
  for (int y = c->y1 + 1; y <= Y.hi; ++y)
    if (Y.M(y) == 4) {
      for (int k = y; k <= Y.hi; ++k) Y.Clear(k);
      break;
    }

  // The extents include the candidate itself: a left edge of 60 and a right edge of 149 give lh =
  // 90. The candidate is then weighed as a row of length lh against a column of length lv.
  const Run left = Across(X, c->x0 - 1, -1, c->x0, parent->width, bridge);
  const Run right = Across(X, c->x1 + 1, +1, c->x1, parent->width, bridge);
  const int lh = right.edge - left.edge + 1;
  const int dh = std::min(left.nearest, right.nearest), gh = std::min(left.smallestGap, right.smallestGap);
  const Run up = Along(Y, c->y0 - 1, -1, c->y0, parent->height);
  const Run down = Along(Y, c->y1 + 1, +1, c->y1, parent->height);
  const int lv = down.edge - up.edge + 1;
  const int dv = std::min(up.nearest, down.nearest), gv = std::min(up.smallestGap, down.smallestGap);
  const int mh = MAXFONT_HRI, mv = MAXFONT_VRI;

  int dir = kDirOpen;
  // The first decision, as a chain of steps.
  int step = 1;
  // Steps 2 to 4 test for a column, 5 and 6 for a row, and 7 leaves the question open. With both
  // font limits at 40, lv 120 and lh 30 go from step 1 to 2 and give vertical, since 120 > 60 and
  // 40 > 30. With lv 30 and lh 120, step 1 jumps to 5 and gives horizontal, since 120 > 45 and 40
  // > 30.
  while (dir == kDirOpen && step <= 6) {
    switch (step) {
      case 1: step = mv >= lv ? 5 : 2; break;
      case 2:
        if (lv > 2 * lh) {
          if (mh > lh) dir = kDirVertical;
          else step = dh >= dv ? 4 : 3;
        } else {
          step = 3;
        }
        break;
      case 3:
        if (lh >= lv || (dv > VSPOINTI && dh < dv)) step = 5;
        else if (mh > lh) dir = kDirVertical;
        else step = 4;
        break;
      case 4:
        if (gh > gv) dir = kDirVertical;
        else step = 5;
        break;
      case 5:
        if (mh >= lh) step = 7;
        else if (lh > lv * 3 / 2) {
          if (mv > lv) dir = kDirHorizontal;
          else if (dh <= dv) {
            if (gh <= gv) dir = kDirHorizontal;
            step = 7;
          } else {
            step = 6;
          }
        } else {
          step = 6;
        }
        break;
      default:
        if (lh <= lv || (dh > HSPOINTI && dh > dv)) step = 7;
        else if (mv > lv || gh <= gv) dir = kDirHorizontal;
        else step = 7;
        break;
    }
  }
  // The second decision.
  const bool across = left.elongated || right.elongated, along = up.elongated || down.elongated;
  // These three tests run in order of precedence, each only while the direction is open. A dh or
  // dv of 1 means a mark directly beside the candidate. A row or column no longer than the font
  // limit cannot win here either.
  if (dir == kDirOpen && mh < lh && !along && (across || dh == 1)) dir = kDirHorizontal;
  if (dir == kDirOpen && mv < lv &&
      !((across || (!along && dv != 1)) && c->height <= 3 * c->width && (dv >= C_SIZE || dh <= C_SIZE)))
    dir = kDirVertical;
  if (dir == kDirOpen && mh < lh && !(c->width <= 3 * c->height && (dh >= C_SIZE || dv <= C_SIZE))) dir = kDirHorizontal;
  cand->dir = uint8_t(dir);

  // The distance to the nearest mark along the chosen direction becomes the base of Grow's reach.
  // When no mark exists it turns into 0, and Grow falls back on the font size.
  int gap = 0;
  if (dir == kDirHorizontal) {
    gap = std::min(NearestMark(X, c->x0 - 1, -1, c->x0, parent->width), NearestMark(X, c->x1 + 1, 1, c->x1, parent->width));
    if (gap == parent->width) gap = 0;
  } else if (dir == kDirVertical) {
    gap = std::min(NearestMark(Y, c->y0 - 1, -1, c->y0, parent->height), NearestMark(Y, c->y1 + 1, 1, c->y1, parent->height));
    if (gap == parent->height) gap = 0;
  }
  return gap;
}

// The nearest neighbours of a candidate still open: its direction, or none for no growth.
void DecideByNeighbours(rectblock* parent, sectionblock* s, rectblock** ys, int n, rectblock* c, sectionblock* cand) {
  int nv = parent->height, nh = parent->width;
  bool vText = false, hText = false;
  // More overlap in x than in y makes k a neighbour above or below, and the reverse one beside;
  // equal overlaps count for neither. With c ending at row 119 and k starting at row 130 without
  // shared rows, d is 11. Shared rows make it 0.
  auto consider = [&](const rectblock* k, uint16_t ox, uint16_t oy, bool text) {
    if (!ox && !oy) return;
    if (ox > oy) {
      const int d = oy > 0 ? 0 : std::max(k->y0 - c->y1, c->y0 - k->y1);
      if (d < nv && !cross_blk_line(cand, k, parent)) {
        nv = d;
        vText = text;
      }
    } else if (oy > ox) {
      const int d = ox > 0 ? 0 : std::max(k->x0 - c->x1, c->x0 - k->x1);
      if (d < nh && !cross_blk_line(cand, k, parent)) {
        nh = d;
        hText = text;
      }
    }
  };
  auto near = [&](const rectblock* k) { return k->y1 >= c->y0 - VSFONT2 && k->y0 <= c->y1 + VSFONT2; };
  for (rectblock* k = parent->nonTextHead; k; k = k->next) {
    if (k->kind != kKindUnclassified || !near(k)) continue;
    uint16_t o[2];
    cover_rect(rect_of(k), rect_of(c), o);
    consider(k, o[0], o[1], false);
  }
  // Components already judged as lone marks have left the parent's list, so they are looked up
  // through their sections to count as neighbours.
  for (sectionblock* m = s->nonTextHead; m; m = m->next) {
    if (m->kind != kKindLoneMark || m->compCount != 1 || !m->compHead || m == cand) continue;
    const rectblock* k = m->compHead;
    if (!near(k)) continue;
    consider(k, uint16_t(cover_range(k->x0, k->x1, c->x0, c->x1)), uint16_t(cover_range(k->y0, k->y1, c->y0, c->y1)),
             false);
  }
  for (int i = 0; i < n; ++i) {
    rectblock* t = ys[i];
    if (!t) continue;
    if (t->y0 > c->y1 + VSFONT2) break;
    if (!near(t)) continue;
    uint16_t o[2];
    cover_rect(rect_of(t), rect_of(c), o);
    // Under this flag a speck loses its overlap on an axis and can no longer vote for a column,
    // and by the next line for a row.
    if ((spm_flag & kSpecTinyText) && (t->width <= HSPOINTI || t->height <= VSPOINTI / 2)) o[0] = 0;
    if ((spm_flag & kSpecTinyText) && (t->width <= HSPOINTI / 2 || t->height <= VSPOINTI)) o[1] = 0;
    // The reset follows the order of ys, so text further down can set nv again. The barrier itself
    // is not considered as a neighbour.
    if (t->flags & kCompBarrier) {
      // A wide barrier clears what was found above and below.
      if (t->width > c->width) nv = parent->height;
      continue;
    }
    consider(t, o[0], o[1], true);
  }
  // On a tie the row wins, unless the nearest neighbour beside is text and the one above or below
  // is not. A neighbour too far away leaves the direction open, and title_scan then skips the
  // growth.
  if (nv >= nh && !(nv == nh && hText && !vText)) {
    if (nh <= MAXFONT / (HSCALE_RATIO * 8)) cand->dir = kDirHorizontal;
  } else if (nv <= VSFONT) {
    cand->dir = kDirVertical;
  }
}

// A text child the candidate may take in this pass.
bool TextJoins(const sectionblock* cand, const rectblock* t, const rectblock* parent) {
  if (!MemberWithin(cand, t, gapw, gapl)) return false;
  if ((spm_flag & kSpecTinyText) &&
      ((t->height <= VSFONT && t->width <= HSPOINTI) || (t->width <= HSFONT && t->height <= HSPOINTI))) {
    // Such small text must come within 1 of the candidate's rectangle on both axes, whatever gapw
    // and gapl allow.
    const bool xTouch = range_gap(t->x0, t->x1, cand->x0, cand->x1) <= 1;
    const bool yTouch = range_gap(t->y0, t->y1, cand->y0, cand->y1) <= 1;
    if (!xTouch || !yTouch) return false;
  }
  return !cross_blk_line_nofrm(cand, t, parent);
}

// The last member of a vertical candidate is a small mark below and right of the rest.
bool SmallTail(const sectionblock* cand) {
  if (cand->compCount <= 1) return false;
  const rectblock* first = cand->compHead;
  const rectblock* last = cand->compTail;
  if (last->kind != kKindText || last->y0 <= first->y1 || last->x0 <= (cand->x0 + cand->x1) / 2) return false;
  if (last->width >= C_SIZE || last->height >= C_SIZE || last->width < HSPOINTI || last->height < VSPOINTI) return false;
  // Each earlier member must end no lower than the top of the last one; a single overlap in rows
  // means the tail does not stand alone.
  for (const rectblock* m = first; m != last; m = m->next)
    if (m->y1 > last->y0) return false;
  return true;
}

// Rounds alternate between unknown components and text, because each join enlarges the rectangle
// and may bring others into reach. textBefore starts as true so that text gets one pass even when
// no unknown component joins.
void Grow(rectblock* parent, sectionblock* cand, rectblock** ys, rectblock** xs, int n, int gap) {
  const bool vertical = cand->dir == kDirVertical;
  const int base = vertical ? std::max<int>(gap, VSFONT) : std::max<int>(gap, HSFONT);
  gapl = int16_t(vertical ? base : 0);
  gapw = int16_t(vertical ? 0 : base);
  gapl_changed = 0;
  bool textBefore = true;
  for (;;) {
    // This value is kept from before the widening below and before any narrowing in the loop, so a
    // pass that joins nothing unknown leaves the text pass with the old reach.
    const int16_t start = gapl;
    if (textBefore && gapl != 0 && gapl < std::max<int>(gap, VSFONT)) gapl = int16_t(std::max<int>(gapl, C_SIZE2));
    // Both reaches are fixed before the pass and do not follow the candidate as it grows, except
    // where narrowing resets reachY. A horizontal candidate has gapl 0, so reachY is 0 and
    // components must share its rows.
    int reachY = vertical ? (gapl_changed ? gapl : std::max<int>(2 * gapl, cand->width)) : 2 * gapl;
    const int reachX = vertical ? 2 * gapw : std::max<int>(cand->height, gapw);
    bool unknownJoined = false;
    for (rectblock* v = parent->nonTextHead; v;) {
      rectblock* next = v->next;
      if (v->kind == kKindUnclassified) {
        // A component close below tightens the reach to the mean of distance and gapl: 6 and 20
        // give 13, but not less than VSFONT064. This happens before the join test, so it applies
        // even if v is then refused.
        if (vertical && v->y0 >= cand->y1 && v->y0 - cand->y1 < gapl / 2) {
          gapl = int16_t(std::max<int>((v->y0 - cand->y1 + gapl) / 2, VSFONT064));
          gapl_changed = 1;
          reachY = gapl;
        }
        if (WithinReach(rect_of(cand), v, reachX, reachY) && MemberWithin(cand, v, reachX, reachY) &&
            !cross_blk_line_nofrm(cand, v, parent)) {
          update_ntsection(v, parent, cand);
          unknownJoined = true;
        }
      }
      v = next;
    }
    if (!unknownJoined) {
      gapl = start;
      if (!textBefore) return;
    }
    bool textJoined = false;
    int16_t saved = gapl;
    bool widened = false;
    for (int i = 0; i < n; ++i) {
      rectblock* t = ys[i];
      if (!t) continue;
      // A small last member earns one longer look downward, capped at C_SIZE2. The old reach
      // returns with the next join or after the loop.
      if (t->y0 > cand->y1 + gapl && !widened && vertical && SmallTail(cand)) {
        saved = gapl;
        gapl = int16_t(std::min<int>(gapl + C_SIZE, C_SIZE2));
        widened = true;
      }
      // Because y1 moves down with each join, later entries can come into reach within the same
      // pass; entries already passed wait for the next round.
      if (t->y0 > cand->y1 + gapl) break;
      if (t->y1 < cand->y0 - gapl || range_gap(t->x0, t->x1, cand->x0, cand->x1) > gapw) continue;
      if (!TextJoins(cand, t, parent)) continue;
      if (vertical && widened) {
        gapl = saved;
        widened = false;
      }
      // The distance is measured before the join, since afterwards the candidate's rectangle would
      // contain t.
      const int d = range_gap(t->y0, t->y1, cand->y0, cand->y1);
      update_section(t, parent, cand);
      t->kind = kKindText;
      // sortMark1 and sortMark2 must hold the component's own indices in ys and xs. Both entries
      // are cleared together so that neither array offers it to a later candidate.
      ys[t->sortMark1] = nullptr;
      xs[t->sortMark2] = nullptr;
      textJoined = true;
      if (vertical && d < gapl / 2) {
        gapl = int16_t(std::max<int>((d + gapl) / 2, VSFONT064));
        gapl_changed = 1;
      }
    }
    if (widened) gapl = saved;
    if (!unknownJoined && !textJoined) return;
    textBefore = textJoined;
  }
}

}  // namespace

void title_scan(rectblock* parent, sectionblock* s, rectblock** ys, rectblock** xs, int n) {
  while (rectblock* c = FirstUnknown(parent)) {
    sectionblock* cand = new_ntsection(s);
    cand->kind = kKindUnclassified;
    initial_sectionblock(c, cand);
    block_from_ntblk_to_sec(c, parent, cand);
    // A fixed document direction skips the tests of shape and neighbours, and gap stays 0.
    cand->dir = DOCUMENT_T == 0 ? kDirHorizontal : DOCUMENT_T == 1 ? kDirVertical : kDirOpen;
    int gap = 0;
    bool grow = true;
    if (cand->dir == kDirOpen) {
      // With both font limits at 40, a component 130 by 30 is taken as horizontal at once, while
      // 100 by 35 goes on to the marks because 100 is less than 105.
      if (c->height < MAXFONT_VRI && c->width > MAXFONT_HRI && c->width > 3 * c->height) cand->dir = kDirHorizontal;
      else if (c->height > MAXFONT_VRI && c->width < MAXFONT_HRI && c->height > 3 * c->width) cand->dir = kDirVertical;
      else {
        gap = DecideByMarks(parent, s, ys, xs, n, c, cand);
        if (cand->dir == kDirOpen) DecideByNeighbours(parent, s, ys, n, c, cand);
        grow = cand->dir != kDirOpen;
      }
    }
    if (grow) Grow(parent, cand, ys, xs, n, gap);

    // Classification.
    if (cand->compCount <= 1) {
      cand->kind = kKindLoneMark;
      cand->dir = kDirOpen;
    } else if (if_title(cand, parent, s, ys, xs) == 1) {
      cand->kind = kKindTitle2;
      // if_title can give components back, so the count is tested again; a title of one component
      // is treated as a lone mark.
      if (cand->compCount <= 1) {
        cand->kind = kKindLoneMark;
        cand->dir = kDirOpen;
      }
    } else if (!(cand->kind & (kKindPicture | kKindHalftone))) {
      // new_ntsection put the candidate on the non-text list, so it has to leave that list before
      // it joins the text list.
      cand->kind = kKindText;
      remove_section(nontext_list(s), cand);
      add_section(text_list(s), cand);
    }
    if (cand->kind == kKindPicture || cand->kind == kKindHalftone) copy_box(cand->compHead, cand);
    else reconfigure_section_of_block(cand);
    // Coordinates are inclusive, so 10 to 19 is a width of 10. The sizes are taken last because
    // the rectangle was just rebuilt.
    cand->width = int16_t(cand->x1 - cand->x0 + 1);
    cand->height = int16_t(cand->y1 - cand->y0 + 1);
    cand->parent = s;
  }
}
