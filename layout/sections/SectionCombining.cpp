/*
 * Joins small text sections to the text, titles, rules, tables or pictures beside them, and drops
 * specks that belong to none. combine_textsection drives it: it sorts a parent's two section
 * lists, merges overlapping text, sets size flags, then lets distance and noise votes choose
 * between each small section's nearest text and non-text partner. A text join runs through
 * smallsec_to_tsec and, where directions agree, combine_section, which moves lines and components
 * and merges the outline profiles. The searches stop early by y0, so they depend on that first
 * sort. A join can unlink the section being visited, so the walks take its successor beforehand.
 */
#include "SectionCombining.h"

#include <algorithm>

#include "BlockSelection.h"
#include "ColumnAnalysis.h"
#include "CrossingTests.h"
#include "FirstLevel.h"
#include "Geometry.h"
#include "MergeChecks.h"
#include "RecordLists.h"
#include "RecordSorts.h"
#include "SectionDistances.h"
#include "SectionMembership.h"
#include "SectionUtilities.h"
#include "TextLines.h"
#include "TitleCombining.h"
#include "WritingDirection.h"
#include "bm.h"

namespace {

// Bit of spm_flag. When it is set, a tiny text partner is ignored and a tiny section is dropped
// instead of being joined to text.
constexpr uint32_t kSpecTinyText = 0x20000;

// Both ends belong to the entry: left and right for a row, top and bottom for a column.
struct Entry {
  int16_t a, b;
};

// A section's profile entries, its rectangle standing in for a missing profile.
Entry RowAt(const sectionblock* s, int y) {
  // The upper bound alone is tested, so y must not lie above s->y0. A profile shorter than the
  // section falls back to the rectangle for the rows past its end.
  if (s->rowProfile && y - s->y0 < static_cast<const uint16_t*>(s->rowProfile)[0]) {
    const int16_t* e = profile_entries(s->rowProfile) + 2 * (y - s->y0);
    return {e[0], e[1]};
  }
  return {s->x0, s->x1};
}
Entry ColumnAt(const sectionblock* s, int x) {
  if (s->columnProfile && x - s->x0 < static_cast<const uint16_t*>(s->columnProfile)[0]) {
    const int16_t* e = profile_entries(s->columnProfile) + 2 * (x - s->x0);
    return {e[0], e[1]};
  }
  return {s->y0, s->y1};
}

uint16_t* NewZeroProfile(int n) {
  // Four header bytes hold the count twice, then each entry takes four bytes, so 10 rows need 44
  // bytes.
  auto* block = static_cast<uint16_t*>(bm_zmem_man(4 + 4 * size_t(n)));
  block[0] = block[1] = uint16_t(n);
  return block;
}

// The common part of two entries, else the span between them.
Entry Bridge(Entry e1, Entry e2) {
  Entry v{std::max(e1.a, e2.a), std::min(e1.b, e2.b)};
  // {10,30} and {20,50} share {20,30}. {10,20} and {40,50} share nothing: the first step gives
  // {40,20}, which is reversed, so the result becomes {20,40}, the stretch from one to the other.
  if (v.a > v.b) v = {std::min(e1.b, e2.b), std::max(e1.a, e2.a)};
  return v;
}

// One axis of the merge: rows (entries {left, right}, indexed by y) or columns.
template <typename At>
void MergeAxis(const sectionblock* first, const sectionblock* second, int lo, int firstLo, int firstHi,
               int secondLo, int secondHi, int16_t* e, At at, bool* met) {
  // The first section must start no later than the second, because its entries are written plainly
  // and the second's are then laid over them. Positions in a gap between the two are left as they
  // were, and met tells the caller to fill them.
  for (int i = firstLo; i <= firstHi; ++i) {
    Entry v = at(first, i);
    e[2 * (i - lo)] = v.a;
    e[2 * (i - lo) + 1] = v.b;
  }
  *met = secondLo <= firstHi;
  for (int i = secondLo; i <= secondHi; ++i) {
    Entry v = at(second, i);
    int16_t* p = e + 2 * (i - lo);
    // Only positions up to firstHi already hold an entry to widen. Beyond that there is nothing to
    // compare with, and taking a minimum against an unset 0 would pull the left end to 0.
    if (i <= firstHi) {
      p[0] = std::min(p[0], v.a);
      p[1] = std::max(p[1], v.b);
    } else {
      p[0] = v.a;
      p[1] = v.b;
    }
  }
}

bool Overlap(const sectionblock* a, const sectionblock* b) { return if_bs_rect_overlap(rect_of(a), rect_of(b)); }

bool InList(const sectionblock* s, const sectionblock* list) {
  for (; list; list = list->next)
    if (list == s) return true;
  return false;
}

}  // namespace

void pour_section_chain(sectionblock* x, sectionblock* t) {
  // x's own components are set aside before its lines' blocks are poured, then handed over one at
  // a time. The successor is read first because block_into_section relinks the component.
  rectblock* own = x->compHead;
  x->compHead = x->compTail = nullptr;
  block_of_line_to_sec(x, t);
  for (rectblock* c = own; c;) {
    rectblock* next = c->next;
    block_into_section(c, t);
    c = next;
  }
}

namespace {

// Moves everything b holds into a and leaves b an empty shell outside p's lists. The lines are
// sorted again afterwards because b's may belong before or between a's.
void Append(sectionblock* a, sectionblock* b, sectionblock* p, bool vertical) {
  leave_parent(p, b);
  for (sectionline* l = b->lineHead; l;) {
    sectionline* next = l->next;
    l->prev = l->next = nullptr;
    l->owner = a;
    if (vertical) add_vline_to_section(a, l);
    else add_hline_to_section(a, l);
    l = next;
  }
  if (vertical) sort_line_h(a);
  else sort_line_v(a);
  a->dir = vertical ? kDirVertical : kDirHorizontal;
  b->lineHead = b->lineTail = nullptr;
  b->lines = 0;
  // Both counts are taken before the move and their sum is written back at the end, so the total
  // does not depend on what block_into_section does to the counter.
  const int16_t before = a->compCount, moved = b->compCount;
  // Components outside b's lines go along too.
  for (rectblock* c = b->compHead; c;) {
    rectblock* next = c->next;
    block_into_section(c, a);
    c = next;
  }
  b->compHead = b->compTail = nullptr;
  a->compCount = int16_t(before + moved);
  // Without any profile, rectangles are enough. If just one section has a profile, the full merge
  // runs and the other's rectangle stands in for its missing outline.
  if (!a->rowProfile && !b->rowProfile) compare_erect(rect_of(b), rect_of(a));
  else combine_secboundary(a, b);
}

void MarkSmallUnlessBig(sectionblock* t) {
  // A section stays unmarked only if it exceeds C_SIZE4 in some dimension, has a direction and
  // does not consist of one line. A single long line is therefore still small and gets its turn in
  // the main walk.
  if (!((t->height > C_SIZE4 || t->width > C_SIZE4) && t->dir != kDirOpen && line_of(t) != 1))
    t->textQuality = uint8_t((t->textQuality & ~kQualityBig) | kQualitySmall);
}

// Tiny by the fine-text rule of the mode word (`spm_flag`).
bool Tiny(const sectionblock* n, int best) {
  // With both point sizes at 10, an 8 by 40 strip is tiny when its partner is 12 away but not at
  // 5. A 6 by 10 speck is tiny at any distance.
  return (best > std::max(HSPOINTI, VSPOINTI) && (n->height <= VSPOINTI || n->width <= HSPOINTI)) ||
         (n->height <= VSPOINTI / 2 + 1 && n->width <= HSPOINTI) || (n->width <= HSPOINTI / 2 + 1 && n->height <= VSPOINTI);
}

bool CoverBetween(int a0, int a1, int b0, int b1) {
  int c = cover_range(a0, a1, b0, b1);
  // Only a partial cover counts: 0 and 10000 both fail.
  return c >= 1 && c <= 9999;
}

// Whether B, one of A's possible text partners, is accepted by its writing direction.
bool AcceptedByDirection(sectionblock* a, sectionblock* b, sectionblock* p, int dx, int dy) {
  if (b->dir == kDirOpen) return true;
  const sectionline* first = b->lineHead;
  const sectionline* last = b->lineTail;
  if (b->dir == kDirVertical) {
    // The caller has ruled out diagonal pairs, so at most one gap is nonzero. A section above or
    // below vertical text may be up to one and a half times its width, say 60 against 40, and must
    // also line up as a neighbour with no line gap between.
    if (dy > 0)
      return a->width <= b->width * 3 / 2 && dy <= C_SIZE2 && line_gap_between(0, a, b, p) == 0 &&
             ((a->dir != kDirHorizontal && common_vneighbor(a, b, p)) || hline_belong_vsec(a, b));
    if (dx > 0) return false;
    // With no gap either way, a is refused if it reaches the middle of b's first or last line
    // while covering only part of that line's length.
    if (first && a->x0 > b->x0 && a->x1 >= (first->x0 + first->x1) / 2 && CoverBetween(a->y0, a->y1, first->y0, first->y1))
      return false;
    if (last && a->x1 < b->x1 && a->x0 <= (last->x0 + last->x1) / 2 && CoverBetween(a->y0, a->y1, last->y0, last->y1))
      return false;
    return a->dir != kDirHorizontal || b->height <= a->height * 3 / 2 || a->width <= C_SIZE2;
  }
  // The horizontal case mirrors the vertical one, with the roles of dx and dy, and of width and
  // height, exchanged.
  if (dx > 0)
    return a->height <= b->height * 3 / 2 && dx <= C_SIZE2 && line_gap_between(1, a, b, p) == 0 &&
           ((a->dir != kDirVertical && common_hneighbor(a, b, p)) || vline_belong_hsec(a, b));
  if (dy > 0) return false;
  if (first && a->y1 < b->y1 && a->y0 <= (first->y0 + first->y1) / 2 && CoverBetween(a->x0, a->x1, first->x0, first->x1))
    return false;
  if (last && a->y0 > b->y0 && a->y1 >= (last->y0 + last->y1) / 2 && CoverBetween(a->x0, a->x1, last->x0, last->x1))
    return false;
  return a->dir != kDirVertical || b->width <= a->width * 3 / 2 || a->height <= C_SIZE2;
}

// A text section other than the two that blocks their union.
bool Obstructed(sectionblock* a, sectionblock* b, sectionblock* p) {
  int16_t r[6];
  // Rectangles run x0, x1, y0, y1, so r[3] is the bottom of the union, and the y0 order of the
  // text list lets the loop end there.
  combine_erect(rect_of(a), rect_of(b), r);
  int16_t ex, ey;
  for (sectionblock* x = p->textHead; x && x->y0 <= r[3]; x = x->next) {
    if (x == a || x == b || !if_bs_rect_overlap(rect_of(x), r)) continue;
    if (x->textQuality & kQualityBig) return true;
    if (x->dir != b->dir && dist_sec_sec(x, b, &ex, &ey) >= HSFONT05 && dist_sec_sec(a, b, &ex, &ey) >= HSFONT05)
      return true;
    // Smaller text blocks only if it sticks out both sideways and up or down. With a union of x
    // 100..200, y 50..80 and a slack of 10, text at x 150..230 blocks from y 30..70 but not from y
    // 45..70.
    if (x->x0 >= r[0] - HSPOINTI && x->x1 <= r[1] + HSPOINTI) continue;
    if (x->y0 < r[2] - VSPOINTI || x->y1 > r[3] + VSPOINTI) return true;
  }
  for (sectionblock* n = p->nonTextHead; n; n = n->next)
    if (n->kind == kKindTitle2 && if_bs_rect_overlap(rect_of(n), r)) return true;
  return false;
}

// Another text section of P meeting both a's rows and q's columns.
bool OtherAcross(const sectionblock* a, const sectionblock* q, const sectionblock* p) {
  // Text standing beside a within q's columns suggests that a is part of a wider row and not a
  // caption of its own, so the callers then leave it in place.
  for (const sectionblock* t = p->textHead; t; t = t->next)
    if (t != a && t->y0 <= a->y1 && a->y0 <= t->y1 && t->x0 <= q->x1 && q->x0 <= t->x1) return true;
  return false;
}

// The section is only unlinked, so a walk must have read its successor before calling this.
void Drop(sectionblock* p, sectionblock* a) { remove_section(text_list(p), a); }

}  // namespace

void leave_parent(sectionblock* p, sectionblock* s) {
  // A null parent, or a section in neither list, leaves everything unchanged, so a section that is
  // already detached may be passed.
  if (!p) return;
  if (InList(s, p->textHead)) remove_section(text_list(p), s);
  else if (InList(s, p->nonTextHead)) remove_section(nontext_list(p), s);
}

// Gives a the union of both outlines. The row and column profiles are merged separately, then any
// gap between the sections is bridged in both, so that rows and columns describe the same shape.
void combine_secboundary(sectionblock* a, sectionblock* b) {
  int16_t u[6];
  combine_rect(rect_of(a), rect_of(b), u);
  const int uh = u[3] - u[2] + 1, uw = u[1] - u[0] + 1;
  uint16_t* rowBlock = NewZeroProfile(uh);
  uint16_t* colBlock = NewZeroProfile(uw);
  int16_t* rows = profile_entries(rowBlock);
  int16_t* cols = profile_entries(colBlock);
  a->width = int16_t(a->x1 - a->x0 + 1);
  a->height = int16_t(a->y1 - a->y0 + 1);
  b->width = int16_t(b->x1 - b->x0 + 1);
  b->height = int16_t(b->y1 - b->y0 + 1);

  const sectionblock* upper = b->y0 < a->y0 ? b : a;
  const sectionblock* lower = upper == a ? b : a;
  bool rowsMet = false, colsMet = false;
  MergeAxis(upper, lower, u[2], upper->y0, upper->y1, lower->y0, lower->y1, rows, RowAt, &rowsMet);
  const sectionblock* left = b->x0 < a->x0 ? b : a;
  const sectionblock* right = left == a ? b : a;
  MergeAxis(left, right, u[0], left->x0, left->x1, right->x0, right->x1, cols, ColumnAt, &colsMet);

  if (!colsMet) {
    // If the left section ends at x 19 with {5,20} and the right starts at x 30 with {12,40}, the
    // bridge is {12,20}. Columns 20..29 get that entry, and rows 12..20 are widened to include
    // 20..29.
    const Entry v = Bridge(ColumnAt(left, left->x1), ColumnAt(right, right->x0));
    const int g0 = left->x1 + 1, g1 = right->x0 - 1;
    for (int x = g0; x <= g1; ++x) {
      cols[2 * (x - u[0])] = v.a;
      cols[2 * (x - u[0]) + 1] = v.b;
    }
    for (int y = std::max<int>(v.a, u[2]); y <= std::min<int>(v.b, u[3]); ++y) {
      int16_t* e = rows + 2 * (y - u[2]);
      // Column 0 is the reduced page's white border, so a left end of 0 is an open row.
      if (e[0] == 0) continue;
      e[0] = int16_t(std::min<int>(e[0], g0));
      e[1] = int16_t(std::max<int>(e[1], g1));
    }
  }
  if (!rowsMet) {
    // For a diagonal pair the rows in this gap were still open above and are filled here. The
    // columns need no such test, since by now the merge or the step above has written each of
    // them.
    const Entry v = Bridge(RowAt(upper, upper->y1), RowAt(lower, lower->y0));
    const int g0 = upper->y1 + 1, g1 = lower->y0 - 1;
    for (int y = g0; y <= g1; ++y) {
      rows[2 * (y - u[2])] = v.a;
      rows[2 * (y - u[2]) + 1] = v.b;
    }
    for (int x = std::max<int>(v.a, u[0]); x <= std::min<int>(v.b, u[1]); ++x) {
      int16_t* e = cols + 2 * (x - u[0]);
      e[0] = int16_t(std::min<int>(e[0], g0));
      e[1] = int16_t(std::max<int>(e[1], g1));
    }
  }
  // Stored last, because RowAt and ColumnAt read a's old profiles and corners until here. set_rect
  // takes its corners as x0, y0, x1, y1, hence the changed order of u.
  a->rowProfile = rowBlock;
  a->columnProfile = colBlock;
  set_rect(a, u[0], u[2], u[1], u[3]);
}

void put_secline_into_secline(sectionblock* x, sectionblock* t, sectionblock* p) {
  put_secline_into_secline_sdir(x, t, p, 2);
}

// a survives and b is absorbed. An open section takes the other's direction, so its lines can
// simply be appended. Opposite directions, or two open sections, give no common line order and go
// through put_secline_into_secline.
void combine_section(sectionblock* a, sectionblock* b, sectionblock* p) {
  a->textQuality = 0;
  if (b->attr & kAttrDotted) a->attr |= kAttrDotted;
  const int da = a->dir, db = b->dir;
  if ((da == kDirHorizontal && db == kDirVertical) || (da == kDirVertical && db == kDirHorizontal) ||
      (da == kDirOpen && db == kDirOpen))
    put_secline_into_secline(b, a, p);
  else
    Append(a, b, p, da == kDirVertical || (da == kDirOpen && db == kDirVertical));
}

// The section that starts higher survives, n on a tie. The result is where the caller's walk goes
// on.
sectionblock* smallsec_to_tsec(sectionblock* a, sectionblock* n, sectionblock* p) {
  sectionblock* after = a->next;
  sectionblock* t = n->y0 <= a->y0 ? n : a;
  sectionblock* m = t == n ? a : n;
  const bool yMeet = m->y0 <= t->y1 && t->y0 <= m->y1, xMeet = m->x0 <= t->x1 && t->x0 <= m->x1;
  const bool rows = yMeet && ((m->dir == kDirHorizontal && t->dir != kDirVertical) ||
                              (m->dir == kDirOpen && t->dir == kDirHorizontal));
  const bool cols = xMeet && ((m->dir == kDirVertical && t->dir != kDirHorizontal) ||
                              (m->dir == kDirOpen && t->dir == kDirVertical));
  // The two cases need different directions and cannot hold together, so equality means that
  // neither does, and the lines have no shared order to append by.
  if (rows == cols) put_secline_into_secline(m, t, p);
  else combine_section(t, m, p);
  test_text_size(t);
  // The survivor's size and place have changed, so the text flags are worked out again before the
  // walk relies on them.
  for (sectionblock* k = p->textHead; k; k = k->next) good_textsec(k);
  test_neighbor_around2(p, t);
  const bool small = (t->height <= C_SIZE4 && t->width <= C_SIZE4) || t->dir == kDirOpen ||
                     (t->lineHead && t->lineHead == t->lineTail);
  if (small) t->textQuality = uint8_t((t->textQuality & ~kQualityBig) | kQualitySmall);
  // If n survived, a is gone and the saved successor is used. If a survived and is still small, it
  // is visited again, as its larger outline may reach new partners. Otherwise a->next is read
  // afresh, since the old one may have been n.
  if (t == n) return after;
  return small ? a : a->next;
}

void combine_textsection(sectionblock* p, rectblock* c, int mode) {
  // A tenth of the smaller measure, rounded: 42 gives 4 and 47 gives 5. It is the distance unit
  // for the votes and joins below.
  const int u = (std::min(c->measure1, c->measure2) + 5) / 10;
  sort_tntsec_of(text_list(p));
  sort_tntsec_of(nontext_list(p));

  // 1. Sections inside or over one another.
  for (sectionblock* a = p->textHead; a;) {
    sectionblock* next = a->next;
    for (sectionblock* b = p->textHead; b && b->y0 <= a->y1; b = b->next) {
      if (b == a || !Overlap(a, b)) continue;
      bool join = section_inside_section(a, b) || section_inside_section(b, a);
      if (!join)
        join = (line_overlap(a, b) || !touch_other_sec(a, b, p)) && cross_sec_secline(a, b, p) != 1;
      if (join) {
        // a goes into b and not the reverse, so the saved next stays valid even when it is b. The
        // inner loop must end because a is no longer in the list.
        put_secline_into_secline(a, b, p);
        break;
      }
    }
    a = next;
  }
  // 2 and 3. Sizes and neighbours.
  for (sectionblock* t = p->textHead; t; t = t->next) {
    test_text_size(t);
    MarkSmallUnlessBig(t);
    good_textsec(t);
  }
  // A separate pass, so that all sections have their size flags before neighbours are compared.
  for (sectionblock* t = p->textHead; t; t = t->next) test_neighbor_around2(p, t);

  // 4. The main walk.
  for (sectionblock* a = p->textHead; a;) {
    sectionblock* next = a->next;
    if (a->textQuality & kQualityBig) {
      a = next;
      continue;
    }
    // 4.1 The nearest text partner.
    int best = std::min(p->width, p->height);
    sectionblock* n = nullptr;
    for (sectionblock* b = p->textHead; b; b = b->next) {
      if (b == a || b->y1 < a->y0 - C_SIZE2) continue;
      if (b->y0 > a->y1 + C_SIZE2) break;
      int16_t dx, dy;
      const int d = dist_sec_sec(a, b, &dx, &dy);
      // Distance 0 passes even when best is already 0. Such ties are settled below, where b
      // replaces n only if its lines overlap a's and n's do not.
      if ((d != 0 && d >= best) || (dx && dy) || cross_sec_secline(b, a, p) == 1) continue;
      if (mode == 0 && Obstructed(a, b, p)) continue;
      if (!AcceptedByDirection(a, b, p, dx, dy)) continue;
      if (best == 0 && d == 0 && n && !(line_overlap(a, b) && !line_overlap(a, n))) continue;
      if (std::min(dist_v_sec(a, b), dist_h_sec(a, b)) <= C_SIZE2) {
        n = b;
        best = d;
      }
    }
    // 4.2 The nearest non-text partner.
    int pbest = std::min(p->width, p->height), m = -1;
    sectionblock* q = nullptr;
    int16_t qx = 0, qy = 0;
    for (sectionblock* mm = p->nonTextHead; mm; mm = mm->next) {
      if (!(mm->kind & 0x7F) || mm->kind == kKindTableHLine || (mm->kind & 0x800) || mm->y1 < a->y0 - C_SIZE15)
        continue;
      if (mm->y0 > a->y1 + C_SIZE15) break;
      // A picture around both a and its text partner, or around a and the current q, is passed
      // over, so it does not take a away from something closer inside it.
      if (mm->kind == kKindPicture && ((n && if_bs_rect_within(rect_of(n), rect_of(mm))) ||
                                       (q && if_bs_rect_within(rect_of(q), rect_of(mm)))) &&
          if_bs_rect_within(rect_of(a), rect_of(mm)))
        continue;
      int16_t ex, ey;
      const int e = dist_sec_sec(a, mm, &ex, &ey);
      // A non-text partner may be as far as the text partner but no farther. Together with the
      // test for one zero gap below, a horizontal rule counts only when a lies off its end, for
      // example with ex 6 and ey 0.
      if (e > best || e > C_SIZE15 || ((mm->kind & kKindHLine) && ex == 0) || ((mm->kind & kKindVLine) && ey == 0))
        continue;
      if (mm->kind & kKindText) {
        if (cross_sec_secline(mm, a, p) == 1 || (mode == 0 && touch_other_sec(mm, a, p))) continue;
      } else {
        if (e == 0 && (mm->kind == kKindPicture || (mm->kind & kKindHalftone)) && contain_big_textblock(mm, p) &&
            dist_pic_sec(mm, a, C_SIZE15) > C_SIZE15)
          continue;
        bool between = false;
        if (mm->attr & kAttrGroup) {
          for (sectionblock* g = mm->nonTextHead; g && !between; g = g->next)
            between = g->compHead && cross_blk_secline(a, mm, g->compHead, p) == 1;
        } else {
          between = mm->compHead && cross_blk_secline(a, mm, mm->compHead, p) == 1;
        }
        if (between) continue;
      }
      if (n && mm->kind == kKindHalftone && e == 0 && if_bs_rect_within(rect_of(n), rect_of(mm))) {
        // A halftone enclosing both sections gives way to good text. If they are close, one good
        // section is enough; if they are more than C_SIZE15 apart, both must be good.
        const int ga = good_textsec(a), gn = good_textsec(n);
        if ((best > C_SIZE15 && ga && gn) || (best <= C_SIZE15 && (ga || gn))) continue;
      }
      if (e >= pbest) {
        // A picture at distance 0 does not end the search, since a later section that touches it
        // may take its place. Any other kind at distance 0 does end it.
        if (pbest > 0 || !q) continue;
        if (q->kind != kKindPicture) {
          m = 0;
          break;
        }
        int16_t fx, fy;
        if (dist_sec_sec(mm, q, &fx, &fy) != 0) continue;
      }
      if (ex == 0 || ey == 0) {
        q = mm;
        pbest = e;
        qx = ex;
        qy = ey;
        if (pbest == 0 && q->kind != kKindPicture) {
          m = 0;
          break;
        }
      }
    }
    if (m < 0) m = pbest;
    // 4.3 to 4.7 Votes.
    if ((spm_flag & kSpecTinyText) && n && Tiny(n, best)) n = nullptr;
    // The nearer partner starts with 2 votes, the other with 1, and a tie gives 1 each. With best
    // 3, pbest 8 and u 4, text leads 2 to 1. Four pieces without noise make it 4 to 1, while a
    // single noisy piece turns it into 2 to 3.
    int tv = pbest > best ? 2 : 1, pv = pbest < best ? 2 : 1;
    if (!n || best > 2 * u) tv = 0;
    if (!q) pv = 0;
    int16_t pieces = 0;
    const int nd = noise_dominate(a, &pieces, q, m);
    if ((n && !q && a->height < VSPOINTI && a->width < HSPOINTI && best > std::max(HSFONT064, VSFONT064)) ||
        (tv == 0 && pv == 0)) {
      if (pieces == 1 && nd == 1) Drop(p, a);
      a = next;
      continue;
    }
    if (nd == 1) {
      a->textQuality |= kQualityPoor;
      if (pv) ++pv;
    } else if (tv) {
      ++tv;
    }
    if (pieces <= 2) {
      if (pv) ++pv;
    } else if (tv) {
      ++tv;
    }
    // Noise of many pieces that already leans to q and overlaps its components loses the text vote
    // entirely, so no later branch can fall back to n.
    if (nd && pieces > 2 && tv < pv && q && cc_overlap_allsec(q, a->x0, a->y0, a->x1, a->y1)) tv = 0;

    auto textPath = [&]() {
      if ((spm_flag & kSpecTinyText) && Tiny(a, best)) {
        Drop(p, a);
        return next;
      }
      if (nd == 1 && best > u && a->height <= C_SIZE2 && a->width <= C_SIZE2) {
        Drop(p, a);
        return next;
      }
      return smallsec_to_tsec(a, n, p);
    };
    int t = 0;
    // Used when q turns out not to fit. t is captured by reference, so the value worked out
    // further down is the one seen here.
    auto fallback = [&]() {
      if (tv) {
        if (nd == 1 && best > C_SIZE && a->height <= VSPOINTI && a->width <= HSPOINTI) {
          Drop(p, a);
          return next;
        }
        return smallsec_to_tsec(a, n, p);
      }
      if (nd == 1 && a->height <= VSPOINTI && a->width <= HSPOINTI) Drop(p, a);
      else if (t == 1) a->kind |= kKindTitle;
      return next;
    };
    // A nonzero tv implies that n is set, so textPath may use it. Past this test q is set as well:
    // either tv is 0 and pv is not, or pv is at least tv.
    if (tv != 0 && (tv > pv || (tv == pv && pieces > 2) || (a->textQuality & kQualityNearBig))) {
      a = textPath();
      continue;
    }
    if (tv == 0) {
      int16_t flag = 0;
      // The line must end just above q: with u 4 and q->y0 at 100, a->y1 has to be between 94 and
      // 99.
      t = (q->kind == kKindPicture || q->kind == kKindHalftone || q->kind == kKindFrameTable) &&
                  a->dir == kDirHorizontal && line_of(a) == 1 && q->y0 - u * 3 / 2 <= a->y1 && a->y1 <= q->y0 - 1 &&
                  max_overlap(a->x0, a->x1, q->x0, q->x1, &flag) > 7000 && !touch_other_sec(a, q, p) &&
                  !touch_other_ntsec(a, q, p, &flag)
              ? 1
              : 0;
    }
    // 4.12 The join by the partner's kind.
    const uint16_t k = q->kind;
    if (k == kKindTitle2) {
      // Only a section in line with the title joins it. Otherwise a goes to its text partner if it
      // has a vote for one, and noise is dropped.
      if ((q->dir == kDirHorizontal && qy == 0) || (q->dir == kDirVertical && qx == 0)) {
        const int near = q->dir == kDirVertical ? VSPOINTI : HSPOINTI;
        if ((spm_flag & kSpecTinyText) && a->dir != q->dir &&
            (nd == 1 || (pbest > near && (a->height <= VSPOINTI || a->width <= HSPOINTI))))
          Drop(p, a);
        else
          put_secline_into_sec(a, q, p);
      } else if (tv == 0) {
        if (nd == 1 && a->height <= VSPOINTI && a->width <= HSPOINTI) Drop(p, a);
      } else if (nd == 1 && best > u) {
        Drop(p, a);
      } else {
        next = smallsec_to_tsec(a, n, p);
      }
      a = next;
      continue;
    }
    // The rectangles must come within u of each other. With u 4 and q starting at x 100, a section
    // ending at 96 still counts and one ending at 95 does not.
    if (a->x1 < q->x0 - u || a->x0 > q->x1 + u || a->y1 < q->y0 - u || a->y0 > q->y1 + u) {
      a = fallback();
      continue;
    }
    if (k & kKindText) {
      if ((a->dir == kDirHorizontal && qx > 0 && qy == 0) || (a->dir == kDirVertical && qx == 0 && qy > 0)) {
        // Taking a's direction and the title kind means that later sections in the walk meet q
        // through the title branch above.
        q->dir = a->dir;
        put_secline_into_sec(a, q, p);
        q->kind = kKindTitle2;
      }
    } else if (k & (kKindHLine | kKindVLine)) {
      const bool h = k & kKindHLine;
      const bool labelled = q->compHead && q->compHead->textHead;
      bool absorb = false;
      if (h ? qx != 0 : qy != 0)
        absorb = h ? (a->height < VSPOINTI || (labelled && a->height <= q->height + VSPOINTI / 2))
                   : (a->width < HSPOINTI || (labelled && a->width <= q->width + HSPOINTI / 2));
      if (absorb) {
        // a is not merged into q: it moves to the non-text side as a separate section of the same
        // rule kind.
        remove_section(text_list(p), a);
        sec_to_ntsec(a, p);
        bundle_block_in_sec(a);
        a->kind = k;
      }
    } else if (k & (kKindTable | kKindFrameTable)) {
      if (line_of(a) == 1) {
        // A single line above or below the table and within its width, give or take u, becomes a
        // caption owned by the table. With other text beside it, it stays in p.
        if (qy > 0 && a->x0 >= q->x0 - u && a->x1 <= q->x1 + u && !OtherAcross(a, q, p)) {
          remove_section(text_list(p), a);
          a->attr |= kAttrCaption;
          add_section(text_list(q), a);
          a->parent = q;
        } else if (t == 1) {
          a->kind |= kKindTitle;
        }
      }
    } else {
      // What touches the picture, or is noise, and does not read as text becomes a part of it. It
      // goes under the grouping node, whose rectangle must then grow to cover it.
      if ((pbest == 0 || nd == 1) && !good_textsec(a) && !(a->textQuality & kQualityNearBig)) {
        sectionblock* g = get_dummy_level(p, q);
        remove_section(text_list(p), a);
        a->textQuality = 0;
        add_section(nontext_list(g), a);
        a->parent = g;
        compare_erect(rect_of(a), rect_of(g));
        a->kind = g->kind;
      } else if (list_count(a->lineHead) > 1) {
      } else if (qy > 0 && a->x0 >= q->x0 - u && a->x1 <= q->x1 + u && !OtherAcross(a, q, p)) {
        sectionblock* g = get_dummy_level(p, q);
        remove_section(text_list(p), a);
        // A line reaching C_SIZE in either dimension is kept as a caption in the text list. A
        // smaller one becomes a part of the picture and loses its text flags.
        if (a->height >= C_SIZE || a->width >= C_SIZE) {
          a->attr |= kAttrCaption;
          add_section(text_list(g), a);
        } else {
          a->textQuality = 0;
          add_section(nontext_list(g), a);
          a->kind = g->kind;
        }
        a->parent = g;
        compare_erect(rect_of(a), rect_of(g));
      } else if (t == 1) {
        a->kind |= kKindTitle;
      }
    }
    a = next;
  }
}
