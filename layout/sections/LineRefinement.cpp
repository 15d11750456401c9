/*
 * Cleans the lines of a text section and then drops whole lines that are too thin.
 * refine_textsection drives it: a line thicker than len first loses marks beside its characters'
 * band, then every line is tested at its ends, where CleanEnd picks an anchor and CheckDot
 * decides. The cleaning functions return how many components they removed, and a nonzero total has
 * the section reconfigured once, at the end.
 */
#include "LineRefinement.h"

#include <algorithm>
#include <cstdlib>

#include "BlockSelection.h"
#include "RecordLists.h"
#include "SectionMembership.h"

namespace {

int Tx() { return HSPOINTI / 2 + 1; }
int Ty() { return VSPOINTI / 2 + 1; }
bool Solid(const rectblock* c) { return c->width > Tx() && c->height > Ty(); }
// Lines keep their sizes only once sorted: thickness comes from the rectangle.
int Thickness(const sectionline* l, bool vertical) { return vertical ? l->x1 - l->x0 + 1 : l->y1 - l->y0 + 1; }

template <typename F>
void ForLine(const sectionline* l, F f) {
  for (rectblock* c = l->first; c;) {
    // Read before f runs, so that f may unlink c.
    rectblock* next = c == l->last ? nullptr : c->next;
    f(c);
    c = next;
  }
}

// Small enough along the line to be a dot, and, strictly, not thick beside the line either.
bool Candidate(const rectblock* c, const sectionline* l, int len, int strict, bool vertical) {
  int along = vertical ? c->height : c->width, across = vertical ? c->width : c->height;
  int point = vertical ? VSPOINTI : HSPOINTI, thin = vertical ? Tx() : Ty();
  if (!(along <= Tx() || (along <= point && across <= thin))) return false;
  return !strict || 3 * across <= 2 * std::max(len, Thickness(l, vertical)) + 2;
}

rectblock* SolidInward(rectblock* from, const sectionline* l, bool forward) {
  for (rectblock* c = from; c;) {
    c = forward ? (c == l->last ? nullptr : c->next) : (c == l->first ? nullptr : c->prev);
    if (c && Solid(c)) return c;
  }
  return nullptr;
}

// Removes the end marks at one end while they test as dots against the same anchor.
int CleanEnd(sectionline* l, int len, int strict, bool vertical, bool front) {
  int removed = 0;
  rectblock* anchor = nullptr;
  bool searched = false;
  for (;;) {
    rectblock* c = front ? l->first : l->last;
    // The last remaining component is never taken, so a line cannot be emptied here.
    if (!c || c == (front ? l->last : l->first)) break;
    int edge = vertical ? l->y1 : front ? l->x0 : l->x1;
    int at = vertical ? c->y1 : front ? c->x0 : c->x1;
    // After a removal the loop goes on only if the line's rectangle now ends at the new end
    // component.
    if (at != edge || !Candidate(c, l, len, strict, vertical)) break;
    // One search serves the whole end: the first mark's nearest solid component inward stays the
    // anchor, and without one nothing is removed.
    if (!searched) {
      anchor = SolidInward(c, l, front);
      searched = true;
    }
    if (!anchor || c == anchor) break;
    int gap = vertical ? c->y0 - anchor->y1 : front ? anchor->x0 - c->x1 : c->x0 - anchor->x1;
    int dot = vertical ? check_dot_vside(c, anchor, l, gap, len) : check_dot_hside(c, anchor, l, gap, len);
    if (!dot) break;
    remove_block_from_line(c, l);
    ++removed;
  }
  return removed;
}

// The dot test of both axes: mid and edges are taken across the line.
int CheckDot(const rectblock* c, const rectblock* a, const sectionline* l, int gap, int len, bool vertical) {
  if (gap < 1) return 0;
  int point = vertical ? HSPOINTI : VSPOINTI;
  auto lo = [&](const auto* r) { return vertical ? int(r->x0) : int(r->y0); };
  auto hi = [&](const auto* r) { return vertical ? int(r->x1) : int(r->y1); };
  auto mid = [&](const auto* r) { return (lo(r) + hi(r)) / 2; };
  bool single = c->width == 1 && c->height == 1;
  // A mark level with the middle of the anchor or the line stays, unless it is far off: with len
  // 30, a single pixel skips this test from gap 15, other marks from gap 30.
  if (!((single || gap >= len) && gap >= len / 2)) {
    if (2 * std::abs(mid(c) - mid(a)) < point || 2 * std::abs(mid(c) - mid(l)) < point) return 0;
  }
  int u = point > 5 ? point >> 1 : 2;
  bool large = vertical ? c->width > point || c->height > point : c->width >= point || c->height >= point;
  if (large || gap > len / 3) return 1;
  // A small, near mark goes only when both its edges are off the anchor's. With point 8, u is 4,
  // so a mark whose bottom is 3 rows from the anchor's stays.
  return std::abs(hi(c) - hi(a)) >= u && std::abs(lo(c) - lo(a)) >= u;
}

}  // namespace

void refine_textsection(sectionblock* s, int len, int strict) {
  if (s->dir == kDirOpen) return;
  bool vertical = s->dir == kDirVertical;
  int removed = 0;
  for (sectionline* l = s->lineHead; l; l = l->next) {
    if (Thickness(l, vertical) > len) removed += clean_line_vside(l, s, len);
    removed += clean_line_hside(l, s, len, strict);
  }
  if (s->lineHead && s->lineHead != s->lineTail) {
    int t = vertical ? Tx() : Ty(), lines = 0, thick = 0;
    for (sectionline* l = s->lineHead; l; l = l->next) {
      ++lines;
      if (Thickness(l, vertical) >= t) ++thick;
    }
    bool allowed = strict ? lines >= 2 : thick >= 1;
    // Grows with len but at most doubles: t 5 and len 36 give 12, capped to 10.
    if (strict) t = std::min(std::max(t, len / 3), 2 * t);
    int dropped = 0;
    // If every line is thin, the last in the list is the one left.
    for (sectionline* l = s->lineHead; allowed && l && dropped < lines - 1;) {
      sectionline* next = l->next;
      if (Thickness(l, vertical) <= t) {
        remove_line_from_sec(l, s);
        ++dropped;
        ++removed;
      }
      l = next;
    }
  }
  if (removed) reconfigure_sec_of_line(s);
}

int clean_line_vside(sectionline* l, sectionblock* s, int len) {
  bool vertical = s->dir == kDirVertical;
  auto big = [&](const rectblock* c) { return vertical ? c->width > Tx() : c->height > Ty(); };
  int bigs = 0, smalls = 0, lo = 0, hi = 0;
  ForLine(l, [&](rectblock* c) {
    if (!big(c)) {
      ++smalls;
      return;
    }
    int a = vertical ? c->x0 : c->y0, b = vertical ? c->x1 : c->y1;
    lo = bigs ? std::min(lo, a) : a;
    hi = bigs ? std::max(hi, b) : b;
    ++bigs;
  });
  if (!(bigs > 2 && smalls <= bigs && smalls < 9)) return 0;
  // The band must be about one character high: with len 40, hi - lo from 31 to 41.
  if (!(hi - lo > 3 * len / 4 && hi - lo <= len + 1)) return 0;
  int removed = 0;
  ForLine(l, [&](rectblock* c) {
    if (big(c)) return;
    int a = vertical ? c->x0 : c->y0, b = vertical ? c->x1 : c->y1;
    // One pixel of slack: with lo at 50, a mark ending at 49 stays and one ending at 48 goes.
    if (b < lo - 1 || a > hi + 1) {
      remove_block_from_line(c, l);
      ++removed;
    }
  });
  return removed;
}

int clean_line_hside(sectionline* l, sectionblock* s, int len, int strict) {
  // A vertical line is cleaned at its lower end only.
  if (s->dir == kDirVertical) return CleanEnd(l, len, strict, true, false);
  return CleanEnd(l, len, strict, false, true) + CleanEnd(l, len, strict, false, false);
}

int check_dot_hside(const rectblock* mark, const rectblock* anchor, const sectionline* line, int gap, int len) {
  return CheckDot(mark, anchor, line, gap, len, false);
}

int check_dot_vside(const rectblock* mark, const rectblock* anchor, const sectionline* line, int gap, int len) {
  return CheckDot(mark, anchor, line, gap, len, true);
}
