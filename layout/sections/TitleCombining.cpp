/*
 * Sections of one parent are merged in place once they have been formed. combine_nontextsection
 * first lets titles and lone marks absorb each other and short text, then moves small pictures
 * into text, titles into halftones and lone marks into what they overlap. final_combine joins text
 * sections that stack or stand side by side, using Blocked to refuse pairs with something between
 * them. Sections change lists during these walks, so the loops save the next pointer or work on an
 * array whose absorbed entries become null.
 */
#include "TitleCombining.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "BlockSelection.h"
#include "CrossingTests.h"
#include "FirstLevel.h"
#include "Geometry.h"
#include "RecordLists.h"
#include "RecordSorts.h"
#include "SectionCombining.h"
#include "SectionDistances.h"
#include "SectionForming.h"
#include "SectionMembership.h"
#include "SectionUtilities.h"
#include "bm.h"

namespace {

constexpr uint16_t kKindLoneMark = 16387;
constexpr uint32_t kSpecTinyText = 0x20000;

// This tests one bit, while other places compare the whole kind with kKindTitle2. A lone mark,
// 16387 or 0x4003, does not carry the bit.
bool IsTitle(const sectionblock* s) { return s->kind & 0x80; }
int XGap(const sectionblock* a, const sectionblock* b) { return range_gap(a->x0, a->x1, b->x0, b->x1); }
int YGap(const sectionblock* a, const sectionblock* b) { return range_gap(a->y0, a->y1, b->y0, b->y1); }

// The copy lets a caller move sections between lists while it iterates; it goes stale after such
// moves and must be taken again for a later pass.
std::vector<sectionblock*> NonTextArray(const sectionblock* p) {
  std::vector<sectionblock*> v;
  for (sectionblock* n = p->nonTextHead; n; n = n->next) v.push_back(n);
  return v;
}

bool NothingInTheWay(sectionblock* a, sectionblock* b, sectionblock* p) {
  int16_t flag = 0;
  return touch_other_ntsec(a, b, p, &flag) == nullptr;
}

// Another section joins title a, all its components moving over.
void JoinTitle(sectionblock* a, sectionblock* b, sectionblock* p, uint8_t dir) {
  // The components go from b to a, so b must not be used afterwards. combine_text_title clears its
  // array entry when PairJoins returns true.
  allblk_from_sec_to_sec(b, a, p);
  a->dir = dir;
  a->kind = kKindTitle2;
}

// Step 2 of the title combining for the pair; true when b joined a.
bool PairJoins(sectionblock* a, sectionblock* b, sectionblock* p, int mode) {
  // Marks pair only with marks and titles only with titles. Two titles whose directions are both
  // set and differ are refused at once.
  const bool aMark = a->kind == kKindLoneMark, bMark = b->kind == kKindLoneMark;
  if (aMark != bMark) return false;
  if (!aMark && a->dir != kDirOpen && b->dir != kDirOpen && a->dir != b->dir) return false;
  int16_t other;
  const int ox = max_overlap(a->x0, a->x1, b->x0, b->x1, &other);
  const int oy = max_overlap(a->y0, a->y1, b->y0, b->y1, &other);
  // For a column the two must share no rows, overlap well in x and lie closer than the larger
  // width: widths 30 and 28 allow a gap of up to 29. Mode 1 drops only the test for sections in
  // the way.
  if (a->dir != kDirHorizontal && b->dir != kDirHorizontal && oy == 0 && ox > 5000 && cross_sec_secline(a, b, p) != 1 &&
      size_diff_long(a->width, b->width) <= 15 && YGap(a, b) < std::max(a->width, b->width) &&
      (mode == 1 || NothingInTheWay(b, a, p))) {
    JoinTitle(a, b, p, kDirVertical);
    return true;
  }
  if (!(a->dir == kDirVertical && b->dir == kDirVertical) && ox == 0 && oy > 5000 && cross_sec_secline(a, b, p) != 1 &&
      size_diff_long(a->height, b->height) < 16) {
    const int dx = XGap(a, b);
    if (dx < std::max(a->height, b->height) && (mode == 1 || NothingInTheWay(b, a, p))) {
      JoinTitle(a, b, p, kDirHorizontal);
      return true;
    }
    // Two lone marks of like size and roughly equal sides get a second chance with a gap of up to
    // twice a's width. Here the obstruction tests apply in mode 1 too.
    if (aMark && size_diff_long(a->height, b->height) < 12 && size_diff_long(a->width, b->width) < 12 &&
        dx < 2 * a->width && size_diff_long(a->width, a->height) < 15 && size_diff_long(b->width, b->height) < 15 &&
        std::max(a->height, b->height) < C_SIZE2 && NothingInTheWay(b, a, p) && !touch_other_sec(a, b, p)) {
      JoinTitle(a, b, p, kDirHorizontal);
      return true;
    }
  }
  return false;
}

bool Clear(sectionblock* t, sectionblock* a, sectionblock* p, int mode) {
  // Mode 1 waives the obstruction tests but not the check for a separating line.
  if (mode != 1 && (!NothingInTheWay(t, a, p) || touch_other_sec(t, a, p))) return false;
  return cross_sec_secline(t, a, p) != 1;
}

// Step 3: a short text section beside, above or inside a; true when it joined.
bool TextJoins(sectionblock* a, sectionblock* t, sectionblock* p, int mode) {
  const int cx = cover_range(t->x0, t->x1, a->x0, a->x1), cy = cover_range(t->y0, t->y1, a->y0, a->y1);
  const bool tiny = spm_flag & kSpecTinyText;
  bool tryBelow = true;
  if (a->dir != kDirVertical && cx == 0 && cy >= 7000) {
    // Text less than half as tall as a must lie near its middle. With a 40 high, text 16 high and
    // C_SIZE 24, centres 15 apart are refused because 15 > 12.
    if (!(2 * t->height < a->height && std::abs((t->y0 + t->y1) / 2 - (a->y0 + a->y1) / 2) > C_SIZE / 2)) {
      tryBelow = false;
      // The reach is a's height capped at C_SIZE2, but at least loose_gap: height 30, cap 45 and
      // loose_gap 12 give 30.
      const int dx = XGap(t, a), reach = std::max<int>(std::min<int>(a->height, C_SIZE2), loose_gap);
      const bool fine = !tiny || (t->dir == kDirHorizontal && t->width > HSPOINTI && t->height > VSPOINTI);
      bool joins = fine && dx <= reach && 2 * t->height < 3 * a->height && Clear(t, a, p, mode);
      // A lone mark beside text of like size may join over a gap below twice the text's width, and
      // then the obstruction tests hold in every mode.
      if (!joins && fine && a->kind == kKindLoneMark && size_diff_long(a->height, t->height) <= 11 &&
          size_diff_long(a->width, t->width) <= 11 && dx < 2 * t->width && size_diff_long(a->width, a->height) <= 14 &&
          a->height < C_SIZE2 && NothingInTheWay(t, a, p) && !touch_other_sec(t, a, p))
        joins = true;
      if (joins) {
        put_secline_into_sec(t, a, p);
        a->dir = kDirHorizontal;
        a->kind = kKindTitle2;
        return true;
      }
    }
  }
  if (tryBelow && a->dir != kDirHorizontal && cy == 0 && cx >= 7000) {
    if (!(2 * t->width < a->width && std::abs((t->x0 + t->x1) / 2 - (a->x0 + a->x1) / 2) > C_SIZE / 2)) {
      const bool fine = !tiny || (t->dir == kDirVertical && t->height > VSPOINTI && t->width > HSPOINTI);
      if (fine && 2 * t->width < 3 * a->width && YGap(t, a) <= std::min<int>(a->width, C_SIZE3) && Clear(t, a, p, mode)) {
        put_secline_into_sec(t, a, p);
        a->dir = kDirVertical;
        a->kind = kKindTitle2;
        return true;
      }
    }
  }
  // Text covered fully on both axes joins a title whatever its size or direction, but not in mode
  // 1.
  if (cx == 10000 && cy == 10000 && mode != 1 && IsTitle(a)) {
    put_secline_into_sec(t, a, p);
    return true;
  }
  return false;
}

// s moves into the grouping node of picture or halftone h, taking the node's kind; h may
// already stand in a node made for an earlier one.
void IntoGroup(sectionblock* s, sectionblock* h, sectionblock* p) {
  // Once h stands in a grouping node, that node is passed on instead of h, so a second title or
  // mark does not ask for another level around h alone.
  sectionblock* holder = h->parent && h->parent != p && (h->parent->attr & kAttrGroup) ? h->parent : h;
  sectionblock* g = get_dummy_level(p, holder);
  remove_section(nontext_list(p), s);
  add_section(nontext_list(g), s);
  s->parent = g;
  compare_erect(rect_of(s), rect_of(g));
  s->kind = g->kind;
}

// True when the ranges still overlap after each end is drawn in by v. With v 3, 0 to 20 and 10 to
// 40 give true, since 13 <= 17 and 3 <= 37; with 18 to 40 the first test fails, 21 against 17.
bool Bands(int a0, int a1, int b0, int b1, int v) {
  return std::min(b0 + v, b1) <= std::max(a1 - v, a0) && std::min(a0 + v, a1) <= std::max(b1 - v, b0);
}

bool Blocked(sectionblock* a, sectionblock* b, sectionblock* p, int dy) {
  if (touch_other_sec2(a, b, p)) return true;
  int16_t r[6];
  combine_erect(rect_of(a), rect_of(b), r);
  // r is the rectangle around both sections. What overlaps it blocks when it is text or touches as
  // a picture; what lies outside can still block as a line that belongs to one of the two.
  for (const sectionblock* n = p->nonTextHead; n; n = n->next) {
    if (if_bs_rect_overlap(rect_of(n), r)) {
      if ((n->kind & kKindText) || if_touch_picimage(n, r)) return true;
    } else if (line_separate_two_sec(n, a, b, r)) {
      return true;
    }
  }
  // For two horizontal sections at least VSFONT apart, a narrow lower one stays separate when
  // all_sec_higher holds for it.
  if (a->dir == kDirHorizontal && b->dir == kDirHorizontal && dy >= VSFONT) {
    sectionblock* lower = b->y0 > a->y0 ? b : a;
    if (lower->width <= C_SIZE15 && all_sec_higher(lower, p)) return true;
  }
  return false;
}

}  // namespace

int contain_big_textblock(const sectionblock* s, const sectionblock* p) {
  for (const sectionblock* t = p->textHead; t; t = t->next)
    if ((t->textQuality & kQualityBig) && if_bs_rect_overlap(rect_of(t), rect_of(s))) return 1;
  return 0;
}

void combine_text_title(sectionblock* p, int mode) {
  std::vector<sectionblock*> arr;
  for (sectionblock* n = p->nonTextHead; n; n = n->next)
    if (n->kind == kKindTitle2 || n->kind == kKindLoneMark) arr.push_back(n);
  // The inner loop starts at 0, so a title handled earlier can still be absorbed by a later one;
  // null entries mark those already gone.
  for (size_t i = 0; i < arr.size(); ++i) {
    sectionblock* a = arr[i];
    if (!a) continue;
    // Each join enlarges a and may set its direction, which can make a refused neighbour
    // acceptable, so the round repeats until one brings nothing.
    for (bool merged = true; merged;) {
      merged = false;
      for (size_t j = 0; j < arr.size(); ++j) {
        if (j == i || !arr[j]) continue;
        if (PairJoins(a, arr[j], p, mode)) {
          arr[j] = nullptr;
          merged = true;
        }
      }
      for (sectionblock* t = p->textHead; t;) {
        sectionblock* next = t->next;
        if (((t->textQuality & kQualitySmall) || line_of(t) < 2) && TextJoins(a, t, p, mode)) merged = true;
        t = next;
      }
    }
  }
}

void combine_nontextsection(sectionblock* p, int mode) {
  combine_text_title(p, mode);
  // Small pictures inside the text they touch.
  for (sectionblock* t = p->textHead; t; t = t->next)
    for (sectionblock* n = p->nonTextHead; n;) {
      sectionblock* next = n->next;
      const bool kind = n->kind == kKindPicture || n->kind == kKindHalftone || n->kind == kKindNoise;
      // A picture or halftone is left out only if both sides exceed C_SIZE15, so a long thin one
      // may still go into the text. Noise has no size limit, but its section is broken up before
      // it moves.
      if (kind && !(n->attr & kAttrGroup) && if_bs_rect_within(rect_of(n), rect_of(t)) && dist_pic_sec(n, t, 0) == 0 &&
          !(n->kind != kKindNoise && n->height > C_SIZE15 && n->width > C_SIZE15)) {
        if (n->kind == kKindNoise) break_block_from_sec(n);
        put_sec_into_secline(n, t, p);
      }
      n = next;
    }
  // Titles inside halftones.
  std::vector<sectionblock*> arr = NonTextArray(p);
  // The entry of h cannot be cleared by the inner loop, because that loop clears only entries of
  // kind kKindTitle2.
  for (sectionblock* h : arr) {
    if (!h || h->kind != kKindHalftone) continue;
    for (sectionblock*& s : arr) {
      if (!s || s->kind != kKindTitle2 || !if_bs_rect_within(rect_of(s), rect_of(h))) continue;
      if (good_textsec(s) && touch_other_bigsec(s, h, p)) continue;
      bundle_block_in_sec(s);
      IntoGroup(s, h, p);
      s = nullptr;
    }
  }
  // Lone marks join what they overlap.
  arr = NonTextArray(p);
  for (sectionblock*& u : arr) {
    if (!u || u->kind != kKindLoneMark) continue;
    for (sectionblock* o : arr) {
      if (!o || o == u || o->kind == kKindLoneMark || (o->kind & 0x70)) continue;
      uint16_t share[2];
      cover_rect(rect_of(u), rect_of(o), share);
      // About half must be shared on one axis and at least something on the other. Mere alignment
      // in a row or column, with no shared area, is not enough.
      if (!((share[0] >= 5000 && share[1] > 0) || (share[1] > 5000 && share[0] > 0))) continue;
      if (o->kind & kKindText) {
        if (touch_other_sec(u, o, p)) continue;
        allblk_from_sec_to_sec(u, o, p);
      } else if (o->kind & (kKindPicture | kKindHalftone)) {
        if (touch_other_bigsec(u, o, p)) continue;
        IntoGroup(u, o, p);
      } else {
        continue;
      }
      // Clearing the entry keeps later marks from being tested against a section that has moved. A
      // refusal above goes on to the next section instead.
      u = nullptr;
      break;
    }
  }
}

void transform_title_to_text(sectionblock* p) {
  // The tolerance is at most 3. With tx 3, a horizontal title from 100 to 200 is covered by text
  // from 102 to 250, as 102 <= 103 and 250 >= 197.
  const int tx = std::min<int>(HSPOINTI, 3), ty = std::min<int>(VSPOINTI, 3);
  for (sectionblock* n = p->nonTextHead; n;) {
    sectionblock* next = n->next;
    if (IsTitle(n) && n->dir != kDirOpen) {
      for (const sectionblock* t = p->textHead; t; t = t->next) {
        const bool covers = n->dir == kDirHorizontal
                                ? t->dir == kDirHorizontal && t->x0 <= n->x0 + tx && t->x1 >= n->x1 - tx && YGap(n, t) <= ty
                                : t->dir == kDirVertical && t->y0 <= n->y0 + ty && t->y1 >= n->y1 - ty && XGap(n, t) <= tx;
        if (covers) {
          transfer_ntsec_to_sec(n, p, p);
          n->kind = kKindText;
          // The title has now changed lists, so the search for it stops and the outer loop goes on
          // from the saved next pointer.
          break;
        }
      }
    }
    n = next;
  }
}

void transform_tpic_to_pic(sectionblock* p) {
  for (sectionblock* n = p->nonTextHead; n; n = n->next) {
    // Lone marks carry this bit as well, 16387 being 0x4003, so any still on the list become
    // pictures here. Passes that look for lone marks have to run earlier.
    if (!(n->kind & 0x4000)) continue;
    if (n->compCount > 1) bundle_block_in_sec(n);
    n->kind = kKindPicture;
  }
}

int16_t final_combine(sectionblock* p, int xReach, int yReach) {
  int16_t result = 0;
  const bool tiny = spm_flag & kSpecTinyText;
  // The early exit for stacked pairs below needs the list ordered by top edge.
  sort_tntsec_of(text_list(p));
  for (sectionblock* a = p->textHead; a; a = a->next) {
    if (IsTitle(a)) continue;
    for (sectionblock* b = p->textHead; b;) {
      sectionblock* next = b->next;
      if (b == a || IsTitle(b)) {
        b = next;
        continue;
      }
      const bool h = a->dir == kDirHorizontal || b->dir == kDirHorizontal;
      const bool v = a->dir == kDirVertical || b->dir == kDirVertical;
      // One open direction follows the other section's; two open or two conflicting directions
      // match neither case, and the pair is left alone.
      const bool stack = h && !v && (a->dir != kDirOpen || b->dir != kDirOpen);
      const bool side = v && !h;
      int dy = YGap(a, b), dx = XGap(a, b);
      bool ok = false;
      if (stack) {
        // The pair is skipped in this order and comes up again with the roles exchanged, so a is
        // the upper section when a stack is joined.
        if (b->y0 < a->y0) {
          b = next;
          continue;
        }
        if (b->y0 > a->y1 + yReach) break;
        // Sections whose rows overlap by more than a small margin do not count as stacked. They
        // must share columns, and a lower one that starts far to the right is refused once dy
        // reaches C_SIZE.
        ok = !Bands(a->y0, a->y1, b->y0, b->y1, VSPOINTI) && a->x0 <= b->x1 && b->x0 <= a->x1 && dy <= yReach &&
             !(b->x0 > a->x0 + C_SIZE4 && dy >= C_SIZE);
        if (ok && tiny) {
          if (dy > VSFONT2 && (a->width <= HSFONT || b->width <= VSFONT)) ok = false;
          for (const sectionblock* q : {a, b})
            if (ok && q->height <= VSPOINTI && !(q->width > HSFONT && dy <= VSFONT064 && (dy == 0 || dx <= HSPOINTI)))
              ok = false;
        }
      } else if (side) {
        // Side by side is the mirror case for vertical text, with columns and rows exchanged. The
        // list order does not help here, so there is no early exit.
        ok = !Bands(a->x0, a->x1, b->x0, b->x1, HSPOINTI) && a->y0 <= b->y1 && b->y0 <= a->y1 && dx <= xReach;
        if (ok && tiny) {
          if (dx > HSFONT2 && (a->height <= VSFONT || b->height <= HSFONT)) ok = false;
          for (const sectionblock* q : {a, b})
            if (ok && q->width <= HSPOINTI && !(q->height > VSFONT && dx <= HSFONT064 && (dx == 0 || dy <= HSPOINTI / 2 + 1)))
              ok = false;
        }
      }
      if (ok && !Blocked(a, b, p, dy)) {
        // Both loops go on using a, so a has to be the section that survives the join.
        combine_section(a, b, p);
        result = 1;
      }
      b = next;
    }
  }
  // One-line sections into the section they overlap.
  for (sectionblock* s = p->textHead; s;) {
    sectionblock* next = s->next;
    if (s->lineHead && s->lineHead == s->lineTail) {
      for (sectionblock* t = p->textHead; t; t = t->next) {
        uint16_t rs = 0, rt = 0;
        if (t == s || !touch_bs_rect(rect_of(s), rect_of(t), &rs, &rt)) continue;
        const bool whole = rs == 10000 || rt == 10000;
        // Full cover of either section is enough; a partial overlap also needs line_overlap, or no
        // other section touched. A line between the two forbids the move in each case.
        if ((whole || (rs >= 1 && (line_overlap(s, t) || !touch_other_sec(s, t, p)))) && cross_sec_secline(s, t, p) != 1) {
          put_secline_into_secline(s, t, p);
          result = 1;
          break;
        }
      }
    }
    s = next;
  }
  return result;
}

// r is the rectangle around a and b, and only a's direction selects the case; an open direction
// gives 0.
int line_separate_two_sec(const sectionblock* n, const sectionblock* a, const sectionblock* b, const int16_t* r) {
  if (a->dir == kDirVertical) {
    if (!(n->kind & kKindHLine) || n->width <= HSFONT || range_gap(n->y0, n->y1, r[2], r[3]) > VSFONT2) return 0;
    const sectionblock* left = b->x0 < a->x0 ? b : a;
    const sectionblock* right = left == a ? b : a;
    const bool l = n->x0 <= left->x1 && left->x0 <= n->x1, rr = n->x0 <= right->x1 && right->x0 <= n->x1;
    // The line must lie along exactly one of the two sections. One that spans both, or neither,
    // does not divide them.
    if (l == rr) return 0;
    // The line must also run almost to the side facing the other section. With left 0 to 50, right
    // 60 to 110 and HSFONT 10, a line from 5 to 45 separates them, since 55 >= 50, but one from 5
    // to 35 does not.
    return l ? n->x1 + HSFONT >= left->x1 : right->x0 >= n->x0 - HSFONT;
  }
  if (a->dir == kDirHorizontal) {
    if (!(n->kind & kKindVLine) || n->height <= VSFONT || range_gap(n->x0, n->x1, r[0], r[1]) > HSFONT2) return 0;
    const sectionblock* upper = b->y0 < a->y0 ? b : a;
    const sectionblock* lower = upper == a ? b : a;
    const bool u = n->y0 <= upper->y1 && upper->y0 <= n->y1, w = n->y0 <= lower->y1 && lower->y0 <= n->y1;
    if (u == w) return 0;
    return u ? n->y1 + VSFONT >= upper->y1 : lower->y0 >= n->y0 - VSFONT;
  }
  return 0;
}
