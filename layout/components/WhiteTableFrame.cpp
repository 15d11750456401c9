/*
 * Cuts the frame of a table out of a larger component, guided by the white cells of the table.
 * extract_white_neighbors turns the outermost cell limits of each side into a profile and the
 * profile into segments, each with a verge, where the white ends, and an edge, found by following
 * black outward. The segments of the four sides are fitted together at the corners and then span a
 * region that clips the component's runs into t. Profiles and row limits share the pub_list
 * arrays, so all sides must be done before extract_pairs starts.
 */
#include "WhiteTableFrame.h"

#include <algorithm>
#include <cstdlib>

#include "BlockSelection.h"
#include "FirstLevel.h"
#include "TextRecovery.h"
#include "WhiteTables.h"
#include "bm.h"

namespace {

constexpr uint32_t kSpecOneWhite = 0x20, kSpecLoose = 0x40;

// Looks in the outline runs of t, not in the image. Points outside its rows or between runs are
// not black.
bool Black(const rectblock* t, int x, int y) {
  if (y < t->y0 || y > t->y1 || !t->rows) return false;
  const uint16_t* row = t->rows[y - t->y0];
  for (int k = 0; k < row[0]; ++k)
    if (x >= row[2 + 2 * k] && x <= row[3 + 2 * k]) return true;
  return false;
}

int Whites(const rectblock* c) {
  int n = 0;
  for (const white* w = c->whiteHead; w; w = w->next) ++n;
  return n;
}

bool Vertical(WhiteSide side) { return side == kSideLeft || side == kSideRight; }
// Inward is toward larger values on the left and upper sides.
bool InwardLarger(WhiteSide side) { return side == kSideLeft || side == kSideUpper; }

// A side's profile over the rows (left, right) or columns (upper, lower) of t.
int Verges(rectblock* t, WhiteSide side, int16_t* p, int tol, int* start, int* end) {
  const bool larger = InwardLarger(side), vertical = Vertical(side);
  const int shortRun = vertical ? VSPOINTI : HSPOINTI;
  const int from = vertical ? t->y0 : t->x0, to = vertical ? t->y1 : t->x1;
  // The fill value is the far inward end, so any white lying further out replaces it, and places
  // without a white can be recognised later.
  const int empty = vertical ? (side == kSideLeft ? t->x1 : t->x0) : (side == kSideUpper ? t->y1 : t->y0);
  std::fill(p + from, p + to + 1, int16_t(empty));
  int s = 1 << 30, e = -1, overall = empty;
  bool any = false;
  for (const white* w = t->whiteHead; w; w = w->next) {
    int lo = vertical ? w->firstRow : w->firstColumn, hi = vertical ? w->lastRow : w->lastColumn;
    int v = side == kSideLeft ? w->firstColumn : side == kSideRight ? w->lastColumn : side == kSideUpper ? w->firstRow : w->lastRow;
    for (int i = std::max(lo, from); i <= std::min(hi, to); ++i)
      p[i] = int16_t(larger ? std::min<int>(p[i], v) : std::max<int>(p[i], v));
    s = std::min(s, lo);
    e = std::max(e, hi);
    overall = !any ? v : larger ? std::min(overall, v) : std::max(overall, v);
    any = true;
  }
  s = std::max(s, from);
  e = std::min(e, to);
  *start = s;
  *end = e;
  if (!any || s > e) return overall;
  // The tolerance goes inward only: on the left side with base 20 and tolerance 3, the values 20
  // to 23 belong to the run and 19 ends it.
  auto within = [&](int c, int base) { return larger ? (c >= base && c <= base + tol) : (c <= base && c >= base - tol); };
  int rs = s, rv = p[s], pv = p[s];
  bool first = true;
  // Evens out the profile: a short run takes the value of the run before it. With tolerance 3 and
  // shortRun 5, six rows at 20, two at 30 and more at 20 all become 20.
  for (int y = s + 1; y <= e; ++y) {
    const int c = p[y];
    if (y < e && within(c, rv)) continue;
    // Places without a white do not end a run and are painted over with it.
    if (c == empty) continue;
    const bool isShort = y - rs < shortRun;
    // Short runs before the first long one have no earlier value to take, so they wait until the
    // first long run paints everything from s on.
    if (isShort && first) {
      rs = y;
      rv = pv = c;
      continue;
    }
    const int f = isShort ? pv : rv;
    int paintFrom = rs;
    if (!isShort && first) {
      paintFrom = s;
      first = false;
    }
    std::fill(p + paintFrom, p + y, int16_t(f));
    rs = y;
    pv = f;
    rv = within(c, f) ? f : c;
  }
  // Painting stops before y, so the last position is set here.
  p[e] = int16_t(pv);
  return overall;
}

// Black pixels of column x over rows a..b of t's outline.
int ColumnBlack(const rectblock* t, int x, int a, int b) {
  int n = 0;
  for (int y = a; y <= b; ++y) n += Black(t, x, y);
  return n;
}

// Outward from the verge to where the black share drops below a quarter. `out` is -1 or +1;
// rows a..b are the run along the side.
int EdgeSearch(const rectblock* t, WhiteSide side, int a, int b, int v, int limit, int bound) {
  // The search begins h beyond the verge and ends at the latest h beyond limit, or at bound if
  // that comes first. Over 40 rows, 9 black pixels make 22 percent and end it, while 10 make 25
  // and let it go on.
  const int out = InwardLarger(side) ? -1 : 1;
  const int h = Vertical(side) ? (HSPOINTI + 1) / 2 : (VSPOINTI + 1) / 2;
  const int start = v + out * h;
  const int stop = out < 0 ? std::max(bound, limit - h) : std::min(bound, limit + h);
  // With the start already past the stop, the loop could never meet x == stop.
  if (out < 0 ? start < stop : start > stop) return stop;
  for (int x = start;; x += out) {
    if (x == stop) return x;
    int share = Vertical(side) ? ColumnBlack(t, x, a, b) * 100 / (b - a + 1) : black_pairratio(t, a, b, x);
    if (share < 25) return x;
  }
}

// The stroke refinement: a ruling sticking outward at the edge moves the edge over its rows.
// Returns the new number of segments of the list.
int RefineStroke(const rectblock* t, WhiteSide side, white_segment* list, int n, int at, int bound, int capacity) {
  const bool vertical = Vertical(side);
  const int out = InwardLarger(side) ? -1 : 1;
  const int lim = vertical ? HSFONT : VSFONT;
  const int tol = vertical ? (2 * VSPOINTI) / 3 : (2 * HSPOINTI) / 3;
  const int sideEnd = vertical ? (out < 0 ? t->x0 : t->x1) : (out < 0 ? t->y0 : t->y1);
  const int alongLo = vertical ? t->y0 : t->x0, alongHi = vertical ? t->y1 : t->x1;
  auto black = [&](int along, int across) { return vertical ? Black(t, across, along) : Black(t, along, across); };
  // Counts the distances from the edge out to the side of t, both ends included. In the fill
  // below, k is such a distance, with 0 on the edge itself.
  const int span = std::abs(sideEnd - list[at].edge) + 1, alongN = alongHi - alongLo + 1;
  if (span <= 0) return n;
  int16_t* first = static_cast<int16_t*>(bm_tmpmem_man(size_t(span) * 2 * sizeof(int16_t)));
  int16_t* last = first + span;
  uint8_t* seen = static_cast<uint8_t*>(bm_ztmpmem_man(size_t(span) * size_t(alongN)));
  // Because seen admits each place once, one pair per place is enough for the stack.
  int16_t* stack = static_cast<int16_t*>(bm_tmpmem_man(size_t(span) * size_t(alongN) * 2 * sizeof(int16_t)));
  for (int r = list[at].from; r <= list[at].to && n < capacity;) {
    white_segment seg = list[at];
    const int edge = seg.edge;
    if (!black(r, edge) || seen[size_t(r - alongLo) * size_t(span)]) {
      ++r;
      continue;
    }
    std::fill(first, first + span, int16_t(-1));
    std::fill(last, last + span, int16_t(-1));
    int sp = 0, top = r, bottom = r;
    auto push = [&](int along, int k) {
      if (along < alongLo || along > alongHi || k < 0 || k >= span) return;
      uint8_t& s = seen[size_t(along - alongLo) * size_t(span) + size_t(k)];
      if (s || !black(along, edge + out * k)) return;
      s = 1;
      stack[2 * sp] = int16_t(along);
      stack[2 * sp + 1] = int16_t(k);
      ++sp;
    };
    push(r, 0);
    while (sp) {
      --sp;
      int along = stack[2 * sp], k = stack[2 * sp + 1];
      if (first[k] < 0 || along < first[k]) first[k] = int16_t(along);
      if (last[k] < 0 || along > last[k]) last[k] = int16_t(along);
      top = std::min(top, along);
      bottom = std::max(bottom, along);
      // All eight neighbours are tried, so strokes joined only diagonally are followed too; push
      // drops whatever is outside, white or already seen.
      for (int d = -1; d <= 1; ++d) {
        push(along + d, k - 1);
        push(along + d, k);
        push(along + d, k + 1);
      }
    }
    // A shape that runs out of the segment along the side is no separate stroke, unless the
    // segment already ends at the limit of t.
    const bool leaves = (top < seg.from && seg.from != alongLo) || (bottom > seg.to && seg.to != alongHi);
    int len = 0;
    while (len < span && first[len] >= 0) ++len;
    bool straight = !leaves && len > lim;
    if (straight) {
      int64_t mu = 0, ml = 0;
      for (int k = 0; k < len; ++k) {
        mu += first[k];
        ml += last[k];
      }
      // Both borders must stay within tol of their mean, with both sides multiplied by len to
      // avoid dividing. Values 10, 11 and 12 sum to 33; the first gives 30, a difference of 3,
      // which tolerance 1 just allows.
      for (int k = 0; k < len && straight; ++k)
        straight = std::abs(first[k] * len - mu) <= int64_t(tol) * len && std::abs(last[k] * len - ml) <= int64_t(tol) * len;
    }
    if (!straight) {
      r = std::max(r + 1, bottom + 1);
      continue;
    }
    // The edge itself is counted in len, hence the minus one; the new edge never passes bound.
    const int moved = out < 0 ? std::max(bound, edge - (len - 1)) : std::min(bound, edge + (len - 1));
    // Split the segment around rows top..bottom.
    white_segment parts[3];
    // A segment of 10 to 50 with a stroke at 20 to 24 becomes 10 to 19, 20 to 24 and 25 to 50, and
    // the middle piece alone gets the new edge.
    int np = 0;
    if (seg.from < top) parts[np++] = {seg.from, int16_t(top - 1), seg.verge, seg.edge};
    parts[np++] = {int16_t(std::max<int>(top, seg.from)), int16_t(std::min<int>(bottom, seg.to)), seg.verge, int16_t(moved)};
    if (bottom < seg.to) parts[np++] = {int16_t(bottom + 1), seg.to, seg.verge, seg.edge};
    if (n + np - 1 > capacity) break;
    // Makes room for np - 1 more segments, copying from the back because source and target
    // overlap.
    std::copy_backward(list + at + 1, list + n, list + n + np - 1);
    std::copy(parts, parts + np, list + at);
    n += np - 1;
    if (bottom >= seg.to) break;
    // Goes on in the piece after the stroke. It keeps the old edge, so span and the marks in seen
    // still fit.
    at += np - 1;
    r = bottom + 1;
  }
  bm_free_tmpmem(stack, size_t(span) * size_t(alongN) * 2 * sizeof(int16_t));
  bm_free_tmpmem(seen, size_t(span) * size_t(alongN));
  bm_free_tmpmem(first, size_t(span) * 2 * sizeof(int16_t));
  return n;
}

// One side's segments: the profile cut into runs of equal value, each with its edge.
int Side(rectblock* t, WhiteSide side, const int16_t* bounds, white_segment* list, int capacity, int* overall) {
  const bool vertical = Vertical(side);
  int s, e;
  int16_t* p = pub_list1;
  *overall = vertical ? vertical_white_verges(t, side, p, HSPOINTI, &s, &e)
                      : horizontal_white_verges(t, side, p, VSPOINTI, &s, &e);
  if (s > e) return 0;
  const int lim = std::min<int>((e - s) / 3, vertical ? MAXFONT_VRI : MAXFONT_HRI);
  const int bound = bounds[side == kSideLeft ? 0 : side == kSideRight ? 1 : side == kSideUpper ? 2 : 3];
  const int pad = vertical ? 2 * VSPOINTI : 2 * HSPOINTI;
  const int lo = vertical ? t->y0 : t->x0, hi = vertical ? t->y1 : t->x1;
  int n = 0;
  for (int ys = s; ys <= e && n < capacity;) {
    int ye = ys;
    while (ye < e && p[ye + 1] == p[ys]) ++ye;
    const int v = p[ys];
    // A run longer than lim may be followed out to bound, a shorter one only to about the
    // outermost verge of the side, so that a small piece cannot run far off.
    const int limit = ye - ys + 1 > lim ? bound : *overall;
    int edge = side == kSideLeft    ? left_edge_by_pairs(t, ys, ye, v, limit, bound)
               : side == kSideRight ? right_edge_by_pairs(t, ys, ye, v, limit, bound)
               : side == kSideUpper ? upper_edge_by_pairs(t, ys, ye, v, limit, bound)
                                    : lower_edge_by_pairs(t, ys, ye, v, limit, bound);
    // The padding can make neighbouring segments overlap, which fix_slist_ends has to settle
    // later.
    list[n] = {int16_t(std::max(ys - pad, lo)), int16_t(std::min(ye + pad, hi)), int16_t(v), int16_t(edge)};
    ++n;
    if (edge != bound) n = RefineStroke(t, side, list, n, n - 1, bound, capacity);
    ys = ye + 1;
  }
  return n;
}

bool Meets(int a0, int a1, int b0, int b1) { return a0 <= b1 && b0 <= a1; }
// The edge lies below the verge on the left and upper sides and above it on the others, so the two
// are put in order here.
int BandLo(const white_segment& s) { return std::min(s.verge, s.edge); }
int BandHi(const white_segment& s) { return std::max(s.verge, s.edge); }
// P meets S: P's range meets S's band.
bool Touches(const white_segment& p, const white_segment& s) { return Meets(p.from, p.to, BandLo(s), BandHi(s)); }

}  // namespace

// Verges reads these four fields and not the box, so they have to match the boxes before the sides
// are measured.
void reset_white_working(rectblock* c) {
  for (white* w = c->whiteHead; w; w = w->next) {
    w->firstColumn = w->x0;
    w->lastColumn = w->x1;
    w->firstRow = w->y0;
    w->lastRow = w->y1;
  }
}

int vertical_white_verges(rectblock* t, WhiteSide side, int16_t* profile, int tolerance, int* start, int* end) {
  return Verges(t, side, profile, tolerance, start, end);
}

int horizontal_white_verges(rectblock* t, WhiteSide side, int16_t* profile, int tolerance, int* start, int* end) {
  return Verges(t, side, profile, tolerance, start, end);
}

// Gives a percentage rounded down, and 0 for an empty range, which also avoids dividing by zero.
int black_pairratio(const rectblock* t, int xa, int xb, int y) {
  if (xb < xa) return 0;
  int n = 0;
  for (int x = xa; x <= xb; ++x) n += Black(t, x, y);
  return n * 100 / (xb - xa + 1);
}

int left_edge_by_pairs(const rectblock* t, int a, int b, int v, int limit, int bound) {
  return EdgeSearch(t, kSideLeft, a, b, v, limit, bound);
}
int right_edge_by_pairs(const rectblock* t, int a, int b, int v, int limit, int bound) {
  return EdgeSearch(t, kSideRight, a, b, v, limit, bound);
}
int upper_edge_by_pairs(const rectblock* t, int a, int b, int v, int limit, int bound) {
  return EdgeSearch(t, kSideUpper, a, b, v, limit, bound);
}
int lower_edge_by_pairs(const rectblock* t, int a, int b, int v, int limit, int bound) {
  return EdgeSearch(t, kSideLower, a, b, v, limit, bound);
}

// Acts when exactly one short segment reaches more than t beyond the overall verge v. It takes the
// edge of a neighbour with the same verge, trying the following one first. With t 20 and v 100 on
// the left side, an edge of 70 stands out; a neighbour at 95 differs by more than 10, so the edge
// becomes 95.
void validate_long_attach(white_segment* list, int n, int v, WhiteSide side) {
  if (n <= 1) return;
  const int t = Vertical(side) ? HSFONT : VSFONT;
  const bool outLow = InwardLarger(side);
  int outliers = 0, s = -1;
  for (int i = 0; i < n; ++i) {
    bool outward = outLow ? list[i].edge < v - t : list[i].edge > v + t;
    if (list[i].to - list[i].from <= t && outward) {
      ++outliers;
      s = i;
    }
  }
  if (outliers != 1) return;
  auto takes = [&](int from) {
    if (list[from].verge != list[s].verge || std::abs(list[from].edge - list[s].edge) <= t / 2) return false;
    list[s].edge = list[from].edge;
    return true;
  };
  if (s > 0 && s < n - 1 && takes(s + 1)) return;
  if (s > 0) takes(s - 1);
  else takes(s + 1);
}

// The lists a and b are the sides crossing s at its low and high end. Their verge and edge lie on
// the axis along which s runs, so the ends of s can be set from them directly.
void fix_slist_ends(white_segment* s, int n, int, int, const white_segment* a, int na, const white_segment* b, int nb) {
  if (n <= 0) return;
  for (int i = 0; i + 1 < n; ++i) {
    white_segment &cur = s[i], &next = s[i + 1];
    if (!(next.from < cur.to)) continue;
    int lo = next.from, hi = cur.to;
    bool loMoved = false, hiMoved = false;
    auto raise = [&](int v) {
      if (v > lo) {
        lo = v;
        loMoved = true;
      }
    };
    auto lower = [&](int v) {
      if (v < hi) {
        hi = v;
        hiMoved = true;
      }
    };
    for (int k = 0; k < na; ++k) {
      const white_segment& p = a[k];
      if (!Meets(BandLo(p), BandHi(p), next.from, cur.to)) continue;
      if (Touches(p, cur)) raise(p.verge);
      if (Touches(p, next)) lower(p.edge);
    }
    for (int k = 0; k < nb; ++k) {
      const white_segment& p = b[k];
      if (!Meets(BandLo(p), BandHi(p), next.from, cur.to)) continue;
      if (Touches(p, cur)) raise(p.edge);
      if (Touches(p, next)) lower(p.verge);
    }
    // Say cur is 10 to 40 and next 36 to 70. A segment of a with verge 39 and edge 37 that touches
    // both raises lo to 39 and lowers hi to 37, so cur ends at 39 and next starts at 37. If only
    // one limit moved, both ends stay.
    if (hi <= lo && loMoved && hiMoved) {
      cur.to = int16_t(lo);
      next.from = int16_t(hi);
    }
  }
  bool any = false;
  int e = 0;
  for (int k = 0; k < na; ++k)
    if (Meets(BandLo(a[k]), BandHi(a[k]), s[0].from, s[0].to) && Touches(a[k], s[0])) {
      e = any ? std::min<int>(e, a[k].edge) : a[k].edge;
      any = true;
    }
  // Reaching out to the outermost edge that meets the first segment covers the corner between the
  // two sides.
  if (any && e < s[0].to) s[0].from = int16_t(e);
  white_segment& l = s[n - 1];
  any = false;
  for (int k = 0; k < nb; ++k)
    if (Meets(BandLo(b[k]), BandHi(b[k]), l.from, l.to) && Touches(b[k], l)) {
      e = any ? std::max<int>(e, b[k].edge) : b[k].edge;
      any = true;
    }
  if (any && e > l.from) l.to = int16_t(e);
  // Even if nothing touched, the side is stretched to the outermost verge of a, and below to that
  // of b.
  for (int k = 0; k < na; ++k) s[0].from = std::min(s[0].from, a[k].verge);
  // Closes gaps by stretching the earlier segment; overlapping ones are left as they are.
  for (int i = 0; i + 1 < n; ++i)
    if (s[i].to < s[i + 1].from) s[i].to = s[i + 1].from;
  for (int k = 0; k < nb; ++k) l.to = std::max(l.to, b[k].verge);
}

int flatten_edge(int16_t* p, int from, int to, bool outwardLarger) {
  // Each position moves outward to the shallower of the most outward values on its two
  // sides: what lies inward of both is a notch. Two ends walked toward each other.
  auto key = [&](int v) { return outwardLarger ? v : -v; };
  if (to - from < 2) return 0;
  int l = from, r = to, lmax = p[from], rmax = p[to], changed = 0;
  auto level = [&](int i, int& best) {
    if (key(p[i]) >= key(best)) {
      best = p[i];
    } else {
      p[i] = int16_t(best);
      ++changed;
    }
  };
  // The end with the less outward maximum moves, because the other side is then known to reach at
  // least as far out. With larger values outward, 50, 30, 45, 60 becomes 50, 50, 50, 60 and the
  // result is 2.
  while (l + 1 < r) {
    if (key(lmax) <= key(rmax)) level(++l, lmax);
    else level(--r, rmax);
  }
  return changed;
}

// The box of t only grows here, so it must start inverted, as extract_pairs sets it.
void checkin_pair(rectblock* t, outline_entry* collector, int y, int xs, int xe) {
  add_y_list(xs, y, kEndLeft, collector);
  add_y_list(xe, y, kEndRight, collector);
  t->x0 = int16_t(std::min<int>(t->x0, xs));
  t->x1 = int16_t(std::max<int>(t->x1, xe));
  t->y0 = int16_t(std::min<int>(t->y0, y));
  t->y1 = int16_t(std::max<int>(t->y1, y));
}

int extract_pairs(rectblock* t, const rectblock* c, outline_entry* collector, const white_segment* left, int nl,
                  const white_segment* right, int nr, const white_segment* upper, int nu, const white_segment* lower,
                  int nd) {
  // From here on the old box of t is lost, even if 0 is returned. t must not be the same record as
  // c, whose box is still read below.
  t->x0 = c->x1;
  t->y0 = c->y1;
  t->x1 = t->y1 = 0;
  int16_t *lo = pub_list3, *hi = pub_list4, *marks = pub_list1;
  // Rows start with lo at the right end and hi at the left, so the first segment covering a row
  // sets both limits.
  for (int y = c->y0; y <= c->y1; ++y) {
    lo[y] = c->x1;
    hi[y] = c->x0;
  }
  int ymin = 1 << 30, ymax = -(1 << 30);
  auto widen = [&](int r0, int r1, int x0, int x1) {
    if (r0 > r1) std::swap(r0, r1);
    if (x0 > x1) std::swap(x0, x1);
    // These keep the unclipped rows, so a segment reaching outside c makes the whole call fail
    // below instead of being cut off.
    ymin = std::min(ymin, r0);
    ymax = std::max(ymax, r1);
    for (int y = std::max(r0, int(c->y0)); y <= std::min(r1, int(c->y1)); ++y) {
      lo[y] = int16_t(std::min<int>(lo[y], x0));
      hi[y] = int16_t(std::max<int>(hi[y], x1));
    }
  };
  for (int i = 0; i < nd; ++i) widen(lower[i].verge, lower[i].edge, lower[i].from, lower[i].to);
  for (int i = 0; i < nu; ++i) widen(upper[i].edge, upper[i].verge, upper[i].from, upper[i].to);
  for (int i = 0; i < nl; ++i) widen(left[i].from, left[i].to, left[i].edge, left[i].verge);
  for (int i = 0; i < nr; ++i) widen(right[i].from, right[i].to, right[i].verge, right[i].edge);
  if (ymin > ymax || ymin < c->y0 || ymax > c->y1) return 0;
  // Both limits move outward until a pass changes nothing, which fills notches and rows that no
  // segment covered.
  while (flatten_edge(lo, ymin, ymax, false)) {
  }
  while (flatten_edge(hi, ymin, ymax, true)) {
  }
  std::fill(marks + c->x0, marks + c->x1 + 1, int16_t(0));
  for (int y = ymin; y <= ymax; ++y) {
    if (lo[y] > hi[y]) continue;
    const uint16_t* row = c->rows[y - c->y0];
    for (int k = 0; k < row[0]; ++k) {
      // Clips the component's own runs to the region: a run of 5 to 90 within limits 10 to 60
      // gives the pair 10 to 60.
      int xs = std::max<int>(row[2 + 2 * k], lo[y]), xe = std::min<int>(row[3 + 2 * k], hi[y]);
      if (xs > xe) continue;
      checkin_pair(t, collector, y, xs, xe);
      std::fill(marks + xs, marks + xe + 1, int16_t(1));
    }
  }
  if (t->x0 > t->x1) return 0;
  // A column without any black would leave the block in separate pieces, so it is refused.
  for (int x = t->x0; x <= t->x1; ++x)
    if (!marks[x]) return 0;
  return 1;
}

// Walks up from a - 1 and down from b + 1 and ends t before the first row that lacks a left or
// right end. With rows 10 to 12 and 14 to 60 marked and a at 20, y0 becomes 14. A gap between a
// and b is not cut away and gives 0.
int validate_newblock(rectblock* t, const rectblock*, const outline_entry* collector, int a, int b) {
  auto marked = [&](int y) { return collector[y].leftCount && collector[y].rightCount; };
  for (int y = std::min<int>(a - 1, t->y1); y >= t->y0; --y)
    if (!marked(y)) {
      t->y0 = int16_t(y + 1);
      break;
    }
  for (int y = std::max<int>(b + 1, t->y0); y <= t->y1; ++y)
    if (!marked(y)) {
      t->y1 = int16_t(y - 1);
      break;
    }
  if (t->y0 > t->y1) return 0;
  for (int y = t->y0; y <= t->y1; ++y)
    if (!marked(y)) return 0;
  return 1;
}

int extract_white_neighbors(rectblock* t, rectblock* c, outline_entry* collector, const int16_t* bounds) {
  // Four whites are needed by default and one with either flag; kSpecLoose also skips the test by
  // if_table.
  if (Whites(t) < ((spm_flag & (kSpecOneWhite | kSpecLoose)) ? 1 : 4)) return 0;
  int accepted = 1;
  if (!(spm_flag & kSpecLoose)) accepted = if_table(t);
  // Both calls run before a refused table returns, so its cell ranges match the boxes again in
  // that case too.
  recover_combined_white(t);
  reset_white_working(t);
  if (!accepted) return 0;

  const int capacity = 2 * std::max<int>(t->width, t->height) + 16;
  auto* lists = static_cast<white_segment*>(bm_tmpmem_man(size_t(capacity) * 4 * sizeof(white_segment)));
  white_segment *left = lists, *right = lists + capacity, *upper = lists + 2 * capacity, *lower = lists + 3 * capacity;
  int vl, vr, vu, vd;
  int nl = Side(t, kSideLeft, bounds, left, capacity, &vl);
  int nr = Side(t, kSideRight, bounds, right, capacity, &vr);
  int nu = Side(t, kSideUpper, bounds, upper, capacity, &vu);
  int nd = Side(t, kSideLower, bounds, lower, capacity, &vd);
  validate_long_attach(left, nl, vl, kSideLeft);
  validate_long_attach(right, nr, vr, kSideRight);
  validate_long_attach(upper, nu, vu, kSideUpper);
  validate_long_attach(lower, nd, vd, kSideLower);
  // Upper and lower are settled first, and left and right are then fitted to the result, so the
  // order matters.
  fix_slist_ends(upper, nu, 0, 0, left, nl, right, nr);
  fix_slist_ends(lower, nd, 0, 0, left, nl, right, nr);
  fix_slist_ends(left, nl, 0, 0, upper, nu, lower, nd);
  fix_slist_ends(right, nr, 0, 0, upper, nu, lower, nd);

  const size_t entries = 2 * size_t(IMAGE_WIDTH) + 3;
  auto* buffer = static_cast<int16_t*>(bm_tmpmem_man(2 * entries * sizeof(int16_t)));
  bm_ini_houtline();
  int result = 0;
  if (extract_pairs(t, c, collector, left, nl, right, nr, upper, nu, lower, nd) &&
      validate_newblock(t, c, collector, vu, vd)) {
    t->width = uint16_t(t->x1 - t->x0 + 1);
    t->height = uint16_t(t->y1 - t->y0 + 1);
    // Has to come while the collector still holds the pairs, before it is emptied below.
    put_outline_into_element(t, collector, buffer, buffer + entries);
    result = 1;
  }
  // Emptied on failure as well, since pairs already checked in would otherwise mix with those of
  // the next use.
  for (int y = c->y0; y <= c->y1; ++y) collector[y] = outline_entry{0, 0, nullptr, nullptr};
  bm_quit_houtline();
  bm_free_tmpmem(buffer, 2 * entries * sizeof(int16_t));
  bm_free_tmpmem(lists, size_t(capacity) * 4 * sizeof(white_segment));
  return result;
}
