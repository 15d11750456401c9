/*
 * Joins text sections that stand side by side and carry parts of the same lines, horizontal ones
 * first, then vertical ones. Both directions use the same Pass, which sees the page in a turned
 * frame so that one set of rules can serve both. For a section it looks up neighbours above, below
 * and beside, then asks line_align, touch_other_ntsec and ShouldMerge in turn; one refusal keeps
 * the pair apart. A merge goes through combine_section and clears a slot of the working array, so
 * loops over it must expect null entries.
 */
#include "BrokenSections.h"

#include <algorithm>
#include <cstdlib>

#include "BlockSelection.h"
#include "FirstLevel.h"
#include "Geometry.h"
#include "NonTextSections.h"
#include "RecordLists.h"
#include "SectionCombining.h"
#include "SectionDistances.h"
#include "SectionUtilities.h"
#include "bm.h"

namespace {

// A rectangle seen in the pass's own frame: "x" runs along the lines of the pair (across the
// gap between partners), "y" across them. Vertical text is turned so that right is up.
struct Box {
  int x0, x1, y0, y1;
  int w() const { return x1 - x0 + 1; }
  int h() const { return y1 - y0 + 1; }
};

template <typename T>
Box Frame(const T* r, bool v) {
  // A vertical section at x 100..140, y 10..500 becomes x 10..500, y -140..-100, and one further
  // right gets a smaller y and so counts as above it.
  if (v) return {r->y0, r->y1, -r->x1, -r->x0};
  return {r->x0, r->x1, r->y0, r->y1};
}

// Back to page coordinates, as the rectangle operations take them.
void Page(const Box& b, bool v, int16_t* out) {
  // The negated ends trade places on the way back: x 10..500, y -140..-100 gives page x 100..140,
  // y 10..500 again, with width 41 and height 491.
  if (v) {
    out[0] = int16_t(-b.y1);
    out[1] = int16_t(-b.y0);
    out[2] = int16_t(b.x0);
    out[3] = int16_t(b.x1);
  } else {
    out[0] = int16_t(b.x0);
    out[1] = int16_t(b.x1);
    out[2] = int16_t(b.y0);
    out[3] = int16_t(b.y1);
  }
  out[4] = int16_t(out[1] - out[0] + 1);
  out[5] = int16_t(out[3] - out[2] + 1);
}

int Gap(int a0, int a1, int b0, int b1) { return std::max(0, std::max(a0, b0) - std::min(a1, b1)); }
bool Meet(int a0, int a1, int b0, int b1) { return a0 <= b1 && b0 <= a1; }
Box Union(const Box& a, const Box& b) {
  return {std::min(a.x0, b.x0), std::max(a.x1, b.x1), std::min(a.y0, b.y0), std::max(a.y1, b.y1)};
}
// Sections with this bit are left out by Fill, so they are neither merged nor seen as neighbours.
bool IsTitle(const sectionblock* s) { return (s->kind & 0xff) & 0x80; }

// The scale values of the pass's frame.
struct Scale {
  bool v;
  int pageW;     // the page along x
  int maxFont;   // one inch along x
  int pointY;    // a point across the lines
  int pointX;    // a point along them
};

Scale ScaleOf(bool v) {
  // Turning the frame swaps the page sides and the horizontal and vertical resolutions, so
  // thresholds built on points or inches must come from here.
  if (v) return {true, IMAGE_HEIGHT, MAXFONT_VRI, HSPOINTI, VSPOINTI};
  return {false, IMAGE_WIDTH, MAXFONT_HRI, VSPOINTI, HSPOINTI};
}

// The strip between the pair and a neighbour is free of the parent's non-text children;
// pictures and halftones count by their black runs.
bool StripFree(const sectionblock* p, const Box& pair, const Box& n, bool above, bool v) {
  Box strip{std::max(pair.x0, n.x0), std::min(pair.x1, n.x1), 0, 0};
  // Without common columns there is no strip in which anything could stand between them.
  if (strip.x0 > strip.x1) return true;
  if (above) strip = {strip.x0, strip.x1, n.y1, pair.y0};
  else strip = {strip.x0, strip.x1, pair.y1, n.y0};
  // The pair and the neighbour may overlap in y, which would leave the strip upside down for the
  // overlap test.
  if (strip.y0 > strip.y1) std::swap(strip.y0, strip.y1);
  int16_t r[6];
  Page(strip, v, r);
  for (const sectionblock* t = p->nonTextHead; t; t = t->next) {
    if (!if_bs_rect_overlap(r, rect_of(t))) continue;
    const bool picture = t->kind == kKindPicture || (t->kind & kKindHalftone);
    if (!picture || area_interfere(r, t)) return false;
  }
  return true;
}

// The smallest gap between consecutive lines of a section, 0 for one line record.
int SmallestLineGap(const sectionblock* s, bool v) {
  int best = -1;
  for (const sectionline* l = s->lineHead; l && l->next; l = l->next) {
    Box a = Frame(l, v), b = Frame(l->next, v);
    int g = Gap(a.y0, a.y1, b.y0, b.y1);
    if (best < 0 || g < best) best = g;
  }
  return best < 0 ? 0 : best;
}

// Another one-line section of the array, of the pass's direction or open, lying in r's rows
// and meeting the neighbour's columns.
bool OneLineBeside(sectionblock** a, int n, const sectionblock* r, const sectionblock* a0, const Box& vb, bool v) {
  const Box rb = Frame(r, v);
  for (int k = 0; k < n; ++k) {
    const sectionblock* t = a[k];
    if (!t || t == r || t == a0 || t->dir == (v ? kDirHorizontal : kDirVertical) || line_of(t) != 1) continue;
    Box tb = Frame(t, v);
    if (tb.y0 >= rb.y0 && tb.y1 <= rb.y1 && Meet(tb.x0, tb.x1, vb.x0, vb.x1)) return true;
  }
  return false;
}

// Whether a and its partner r make one block, given the neighbours above and below; the
// rules of a page read in columns, with the centre column of the page as the usual gutter.
bool ShouldMerge(sectionblock** arr, int n, sectionblock* a, sectionblock* r, const sectionblock* u,
                 const sectionblock* d, int h, const sectionblock* p, const Scale& sc) {
  const bool v = sc.v;
  if (COLUMN_STYLE == 1) return true;
  const Box ab = Frame(a, v), rb = Frame(r, v), pair = Union(ab, rb);
  const int la = line_of(a), lr = line_of(r);
  const int ratio = size_diff_long(ab.w(), rb.w());
  const int wider = std::max(ab.w(), rb.w()), narrower = std::min(ab.w(), rb.w());
  const sectionblock* left = ab.x0 <= rb.x0 ? a : r;
  const sectionblock* right = left == a ? r : a;
  auto alone = [&]() {
    if (la == 1 && lr == 1 && h <= C_SIZE2) return true;
    if (ratio >= 21 && wider > sc.pageW / 2 && h < C_SIZE4 && la <= 2 && lr <= 2) return true;
    if (!v && line_of(left) == 2 && line_of(right) == 1 && h < C_SIZE15 &&
        ab.w() + rb.w() > 2 * Frame(p, v).w() / 3)
      return true;
    return false;
  };
  // A neighbour behind a rule or picture says nothing about the pair and is dropped; with both
  // gone the pair is judged by its own sizes alone.
  if (u && !StripFree(p, pair, Frame(u, v), true, v)) u = nullptr;
  if (d && !StripFree(p, pair, Frame(d, v), false, v)) d = nullptr;
  if (!u && !d) return alone();

  // For a pair that stands apart, these are the two edges of the gap: 100..400 and 430..700 give
  // xl 400 and xr 430.
  const int xl = std::min(ab.x1, rb.x1), xr = std::max(ab.x0, rb.x0);
  const sectionblock* vn;
  if (!u) vn = d;
  else if (!d) vn = u;
  else {
    const Box ub = Frame(u, v), db = Frame(d, v);
    if (v) {
      vn = db.w() > ub.w() ? d : u;
    } else {
      const bool span = ub.x0 < xl && ub.x1 > xr && db.x0 < xl && db.x1 > xr;
      // The wider neighbour wins and u wins ties. For horizontal text u also wins over a slightly
      // wider d when both span the gap and d is more than twice as high.
      vn = (db.w() <= ub.w() || (span && std::abs(ub.w() - db.w()) < C_SIZE4 && 2 * ub.h() < db.h())) ? u : d;
    }
  }
  const Box vb = Frame(vn, v);
  const int dv = Gap(vb.y0, vb.y1, pair.y0, pair.y1);
  // The neighbour lies wholly to one side of the gap and cannot show that text runs across it, so
  // the conditions are strict.
  if (vb.x0 > xr || vb.x1 < xl) return ratio > 20 && wider > sc.pageW / 2 && h <= C_SIZE2;
  if (h > C_SIZE2 && std::min(ab.h(), rb.h()) > 3 * C_SIZE2) return false;

  const int mid = sc.pageW / 2;
  // With the gap at 400..430, a page 1000 wide has its centre at 500 and the gap is on one side;
  // at 830 the centre 415 falls inside it.
  const bool oneSide = mid < xl || xr < mid;
  if (vb.w() > sc.pageW / 2 && oneSide) {
    if (ratio > 15 && (h <= C_SIZE2 || (h < sc.maxFont && ratio > 100 && narrower < C_SIZE15) ||
                       (la == 1 && lr == 1 && h < C_SIZE4)))
      return true;
    const int t = 3 * (C_SIZE15 + C_SIZE2);
    const int g = std::max(SmallestLineGap(a, v), SmallestLineGap(r, v));
    // Many lines, or tightly set lines in a tall section, look like a column of their own, so the
    // gap allowed shrinks to half of C_SIZE.
    if (std::max(la, lr) >= 4 || (g <= sc.pointY && std::max(ab.h(), rb.h()) > t / 2)) {
      if (h > C_SIZE / 2) return false;
    }
    return h < C_SIZE2;
  }
  if (vb.w() > sc.pageW / 2) {
    // The gap holds the centre column: two columns unless the lines say one block.
    const sectionblock *x = nullptr, *y = nullptr;
    if (v) {
      if (la == 2 && lr < 3) return h <= C_SIZE15;
      if (la == 1 && lr >= 3) x = a, y = r;
      else if (la == 3 && lr == 1) x = r, y = a;
      else return false;
    } else {
      if (la < 3 && lr < 3) return std::max(la, lr) == 1 ? h <= C_SIZE2 : h < C_SIZE15;
      if (la == 1) x = a, y = r;
      else if (la == 3 && lr == 1) x = r, y = a;
      else return false;
    }
    const sectionline* second = y->lineHead ? y->lineHead->next : nullptr;
    const sectionline* beforeLast = y->lineTail ? y->lineTail->prev : nullptr;
    if (!second || !beforeLast) return false;
    const Box xb = Frame(x, v);
    // The single line x has to meet the inner lines of y. With lines at 0..20, 30..50 and 60..80,
    // x at 35..45 passes, while x at 62..78 stands beside the last line alone and fails.
    return h < sc.maxFont && Frame(beforeLast, v).y1 >= xb.y0 && xb.y1 >= Frame(second, v).y0;
  }
  if (pair.w() > sc.pageW / 2 && oneSide && h < sc.maxFont && ratio > 100 && narrower < C_SIZE2) return true;
  const bool many = v ? std::max(la, lr) >= 4 : std::max(la, lr) > 4;
  // Here a merge needs a section of one line; two sections of several lines each stay apart.
  if ((many && h > 2 * C_SIZE / 3) || (dv >= C_SIZE4 && ratio < 20)) {
    const sectionblock *one = nullptr, *other = nullptr;
    if (la == 1) one = a, other = r;
    else if (lr == 1) one = r, other = a;
    else return false;
    if (ratio < 20 || (h > C_SIZE2 && Frame(one, v).w() >= C_SIZE4)) return OneLineBeside(arr, n, other, one, vb, v);
    return true;
  }
  return h < C_SIZE2 || (la == 1 && lr == 1 && h < C_SIZE4);
}

void Pass(sectionblock* p, sectionblock** arr, int n, bool v) {
  const Scale sc = ScaleOf(v);
  const uint8_t own = v ? kDirVertical : kDirHorizontal, other = v ? kDirHorizontal : kDirVertical;
  const Box pb = Frame(p, v);
  for (int i = 0; i < n; ++i) {
    sectionblock* a = arr[i];
    if (!a || a->dir != own) continue;
    const Box ab = Frame(a, v);
    sectionblock *u = nullptr, *d = nullptr, *r = nullptr;
    // The parent's own size is the starting limit, so the first candidate with a smaller gap is
    // accepted.
    int ri = -1, bestV = pb.h(), bestH = pb.w();
    for (int j = 0; j < n; ++j) {
      sectionblock* b = arr[j];
      if (j == i || !b || b->dir == other) continue;
      const Box bb = Frame(b, v);
      // This early exit relies on the array being ordered along the frame's y; in another order a
      // nearer partner further on would be missed.
      if (d) {
        const Box db = Frame(d, v);
        if (bb.y0 > db.y1 && bb.y0 > ab.y1) break;
      }
      if (!Meet(ab.y0, ab.y1, bb.y0, bb.y1)) {
        if (!Meet(ab.x0, ab.x1, bb.x0, bb.x1)) continue;
        const int g = Gap(ab.y0, ab.y1, bb.y0, bb.y1);
        if (g >= bestV) continue;
        // One limit serves both sides: once u is found at gap 40, a section below at gap 50 is
        // passed over and does not become d.
        bestV = g;
        if (bb.y1 < ab.y0) u = b;
        else d = b;
      } else {
        const int h = Gap(ab.x0, ab.x1, bb.x0, bb.x1);
        if (h < bestH && !touch_other_sec2(a, b, p)) {
          bestH = h;
          r = b;
          ri = j;
        }
      }
    }
    if (!r || !line_align(a, r)) continue;
    int16_t flag = 0;
    touch_other_ntsec(a, r, p, &flag);
    if (flag) continue;
    if (!ShouldMerge(arr, n, a, r, u, d, bestH, p, sc)) continue;
    // The section earlier in the array takes in the other, which keeps the order of the remaining
    // entries, and the slot of the absorbed one is cleared.
    if (ri < i) {
      combine_section(r, a, p);
      arr[i] = nullptr;
    } else {
      combine_section(a, r, p);
      arr[ri] = nullptr;
      // The merged section has a new box and perhaps new neighbours. Each merge clears a slot, so
      // the repetition comes to an end.
      --i;  // a is looked at again
    }
  }
}

int Fill(sectionblock* p, sectionblock** a) {
  int n = 0;
  for (sectionblock* t = p->textHead; t; t = t->next)
    if (!IsTitle(t)) a[n++] = t;
  return n;
}

}  // namespace

void combine_broken_sec(sectionblock* p) {
  // Counts the sections Fill leaves out as well, so the array is large enough for both passes.
  const int all = count_section(p->textHead);
  if (all < 2) return;
  const size_t bytes = size_t(all) * sizeof(sectionblock*);
  auto** a = static_cast<sectionblock**>(bm_tmpmem_man(bytes));
  const int n = Fill(p, a);
  sort_y_sec(a, n);
  Pass(p, a, n, false);
  combine_broken_vsec(p, a);
  bm_free_tmpmem(a, bytes);
}

// The array is scratch space whose old contents are discarded; it needs room for the text sections
// of p. Refilling it picks up the list as the horizontal pass left it.
void combine_broken_vsec(sectionblock* p, sectionblock** a) {
  const int n = Fill(p, a);
  sort_x_sec(a, n);
  Pass(p, a, n, true);
}

int line_align(sectionblock* a, sectionblock* r) {
  // Nothing can be compared here, so the answer is 1 and the decision is left to the later tests.
  if (a->dir != r->dir || a->dir == kDirOpen || !a->lineHead || !r->lineHead) return 1;
  const bool v = a->dir == kDirVertical;
  const Scale sc = ScaleOf(v);
  if (v) {
    vline_rearrange(a);
    vline_rearrange(r);
  } else {
    hline_rearrange(a);
    hline_rearrange(r);
  }
  const Box ab = Frame(a, v), rb = Frame(r, v);
  const sectionblock* f = ab.y0 <= rb.y0 ? a : r;
  const sectionblock* s = f == a ? r : a;
  const sectionline* m = s->lineHead;
  const Box s1 = Frame(m, v);
  const sectionline* l = f->lineHead;
  // Finds the line of f that faces the first line of s. With f at 0..20 and 30..50, a first line
  // at 15..35 starts below the middle of the upper one and pairs with the lower; one at 22..28
  // falls between them and gives 0.
  for (; l; l = l->next) {
    const Box lb = Frame(l, v);
    if (lb.y1 < s1.y0) continue;
    if (s1.y1 < lb.y0) return 0;
    if (s1.y0 <= (lb.y0 + lb.y1) / 2) break;
  }
  const int sectionsApart = Gap(ab.x0, ab.x1, rb.x0, rb.x1);
  auto small = [&](const Box& b) { return b.h() < (C_SIZE + sc.pointY) / 2 && b.w() < C_SIZE15; };
  int pairs = 0, near = 0;
  while (l && m) {
    const Box lb = Frame(l, v), mb = Frame(m, v);
    // Small pieces such as stray marks may lack a counterpart, so they are stepped over instead of
    // refusing the pair.
    if (small(lb) && lb.y1 < mb.y0) {
      l = l->next;
      continue;
    }
    if (small(mb) && mb.y1 < lb.y0) {
      m = m->next;
      continue;
    }
    int16_t less = 0;
    if (max_overlap(lb.y0, lb.y1, mb.y0, mb.y1, &less) > 8000 || std::abs(lb.y0 - mb.y0) <= sc.pointY) {
      ++pairs;
      if (Gap(lb.x0, lb.x1, mb.x0, mb.x1) <= C_SIZE15) ++near;
      l = l->next;
      m = m->next;
      continue;
    }
    const bool lUpper = lb.y0 < mb.y0;
    const Box& lower = lUpper ? mb : lb;
    if (!Meet(lb.y0, lb.y1, mb.y0, mb.y1)) {
      if (!small(lower)) return 0;
      if (lUpper) m = m->next;
      else l = l->next;
      continue;
    }
    // A partial overlap is tolerated just between sections less than a point apart whose lines are
    // both at least C_SIZE high; the upper line is then passed and the lower one tried again.
    if (sectionsApart >= sc.pointX || lb.h() < C_SIZE || mb.h() < C_SIZE || lb.y0 == mb.y0 || lb.y1 == mb.y1)
      return 0;
    if (lUpper) l = l->next;
    else m = m->next;
  }
  // Of 6 pairs, 3 close ones suffice for 1. With 2, the widths decide: a pair covering more than
  // half the page with size_diff_long under 16 is kept apart as two columns.
  if (pairs < 4 || 2 * near >= pairs) return 1;
  if (ab.w() + rb.w() > sc.pageW / 2 && size_diff_long(ab.w(), rb.w()) < 16) return 0;
  return 1;
}
