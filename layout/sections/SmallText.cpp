/*
 * Settles what happens to text and marks too small or too thin to stand alone in a region.
 * handle_small_text runs its passes in a fixed order: one-line sections are joined to neighbours,
 * small text and then small marks go through small_text, and tall thin stripes leave the text
 * last. small_text looks for a picture first; failing that, it drops the section, keeps it, or
 * turns it into noise or a lone mark. The other entry points join sections once tests for
 * something in the way have passed. They all edit the parent's linked lists in place, so a loop
 * reads the next pointer before a call that may unlink the current section.
 */
#include "SmallText.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "BlockSelection.h"
#include "CrossingTests.h"
#include "FirstLevel.h"
#include "Geometry.h"
#include "RecordLists.h"
#include "SectionCombining.h"
#include "SectionDistances.h"
#include "SectionMembership.h"
#include "SectionUtilities.h"
#include "TitleCombining.h"
#include "bm.h"

namespace {

constexpr uint32_t kSpecNoTitleChaining = 0x1000000;
constexpr uint32_t kSpecTinyText = 0x20000;
constexpr uint16_t kKindLoneMark = 16387;
constexpr uint16_t kCompCellTable = 0x80;

bool Overlap(const int16_t* a, const int16_t* b) { return if_bs_rect_overlap(a, b); }
bool IsPictureLike(const sectionblock* s) { return s->kind == kKindPicture || s->kind == kKindHalftone; }

// Whether two ranges overlap by more than about twice the point size: the lines of the
// two are side by side, not one above the other.
bool SideBySide(int a0, int a1, int b0, int b1, int v) {
  // With v = 10 and a = 0..100, b = 85..200 shares 15 and fails, since 95 > 90; b = 75..200 shares
  // 25 and passes, since 85 <= 90 and 10 <= 190. The inner limits keep a range shorter than v from
  // being shifted past its own far edge.
  return std::min(b0 + v, b1) <= std::max(a1 - v, a0) && std::min(a0 + v, a1) <= std::max(b1 - v, b0);
}

bool BigTextOverlaps(const sectionblock* parent, const sectionblock* x) {
  for (const sectionblock* t = parent->textHead; t; t = t->next)
    if ((t->textQuality & kQualityBig) && Overlap(rect_of(t), rect_of(x))) return true;
  return false;
}

// A non-text section outside the joint rectangle can still block the join by separating the two;
// one that overlaps it blocks when its kind has the text bit or when its picture or table cell
// text touches the rectangle.
bool JoinBlocked(sectionblock* a, sectionblock* b, sectionblock* p) {
  if (touch_other_sec(a, b, p)) return true;
  int16_t r[6];
  combine_erect(rect_of(a), rect_of(b), r);
  for (const sectionblock* n = p->nonTextHead; n; n = n->next) {
    if (!Overlap(rect_of(n), r)) {
      if (line_separate_two_sec(n, a, b, r)) return true;
      continue;
    }
    if ((n->kind & kKindText) || if_touch_picimage(n, r)) return true;
    // Rectangles are stored as x0, x1, y0, y1 but the function takes x0, y0, x1, y1, hence the
    // crossed indices.
    if (if_touch_halftable_sec(n, r[0], r[2], r[1], r[3])) return true;
  }
  return false;
}

int Pieces(const sectionblock* s) {
  int n = 0;
  for_each_section_piece(s, [&](rectblock*, bool) { ++n; });
  return n;
}

// s leaves its list and joins the grouping node of picture x.
void JoinPicture(sectionblock* s, sectionblock* x, sectionblock* parent, int listKind, bool asText) {
  if (listKind == kKindText) {
    list_unlink(text_list(parent), s);
  } else {
    list_unlink(nontext_list(parent), s);
    bundle_block_in_sec(s);
  }
  sectionblock* g = get_dummy_level(parent, x);
  if (asText) {
    add_section(text_list(g), s);
  } else {
    add_section(nontext_list(g), s);
    // Inside the group the section counts as part of the picture, so it gives up its text quality
    // and takes the group's kind.
    s->textQuality = 0;
    s->kind = g->kind;
  }
  s->parent = g;
  compare_erect(rect_of(s), rect_of(g));
}

// s into the parent's non-text list; a section without lines keeps its own chain.
void ToNonText(sectionblock* s, sectionblock* p) {
  if (s->lineHead) {
    sec_to_ntsec(s, p);
    return;
  }
  s->textQuality = 0;
  add_section(nontext_list(p), s);
  compare_erect(rect_of(s), rect_of(p));
}

// With the fine-text option a speck goes to a picture only when it is not a mere dot beside
// it: no temporary picture unless under it, more than a point both ways or within a point
// of it, and more than half a point one way.
bool FineTextMayJoin(const sectionblock* s, const sectionblock* x) {
  if ((x->attr & kAttrTempPicture) && !Overlap(rect_of(x), rect_of(s))) return false;
  const int point = std::max(HSPOINTI, VSPOINTI);
  const bool larger = s->height > VSPOINTI && s->width > HSPOINTI;
  if (!larger && dist_pic_sec(x, s, point) > point) return false;
  return s->height > VSPOINTI / 2 || s->width > HSPOINTI / 2;
}

// Compares addresses only and never reads through s, so it can be asked about a section that has
// already left the list.
bool InList(const sectionblock* head, const sectionblock* s) {
  for (; head; head = head->next)
    if (head == s) return true;
  return false;
}

}  // namespace

int cc_touch_halftable(const rectblock* c, int x0, int y0, int x1, int y1) {
  for (const rectblock* k = c->nonTextHead; k; k = k->next)
    for (const rectblock* t = k->textHead; t; t = t->next)
      if (if_rect_overlap(t->x0, t->x1, t->y0, t->y1, x0, x1, y0, y1)) return 1;
  return 0;
}

int if_touch_halftable_sec(const sectionblock* s, int x0, int y0, int x1, int y1) {
  // Only a table whose first component carries the cell flag is searched; an empty section or a
  // table without the flag answers 0.
  if (s->kind != kKindTable || !s->compHead || !(s->compHead->flags & kCompCellTable)) return 0;
  return cc_touch_halftable(s->compHead, x0, y0, x1, y1);
}

void combine_same_text(sectionblock* p, int hr, int vr) {
  for (sectionblock* t = p->textHead; t; t = t->next) t->lines = line_of(t);
  for (sectionblock* a = p->textHead; a; a = a->next) {
    // b must have a's direction, so skipping an open a keeps open sections out of these joins
    // altogether.
    if (a->dir == kDirOpen) continue;
    for (sectionblock* b = p->textHead; b;) {
      sectionblock* next = b->next;
      if (b == a || b->dir != a->dir) {
        b = next;
        continue;
      }
      // With hr = 20, horizontal sections starting at x 100 and 115 may join, those at 100 and 125
      // may not. Vertical text swaps the axes, so vr then limits the difference of the tops and hr
      // the gap.
      bool ok;
      if (a->dir == kDirHorizontal)
        ok = !SideBySide(a->y0, a->y1, b->y0, b->y1, VSPOINTI) && a->x0 <= b->x1 && b->x0 <= a->x1 &&
             range_gap(a->y0, a->y1, b->y0, b->y1) <= vr && std::abs(a->x0 - b->x0) <= hr;
      else
        ok = !SideBySide(a->x0, a->x1, b->x0, b->x1, HSPOINTI) && a->y0 <= b->y1 && b->y0 <= a->y1 &&
             range_gap(a->x0, a->x1, b->x0, b->x1) <= hr && std::abs(a->y0 - b->y0) <= vr;
      // The loop carries on with a, which has to be the section that survives the join; b is gone
      // afterwards.
      if (ok && !JoinBlocked(a, b, p)) combine_section(a, b, p);
      b = next;
    }
  }
}

// Finds the nearest neighbour beside s (h) and the nearest one sharing columns with it (v); one
// that overlaps s both ways counts as v. Vertical text may join v, horizontal text h, and only if
// that neighbour has exactly one line. On 1, s has been merged into the neighbour and must not be
// used again.
int check_single_line2(sectionblock* s, sectionblock* p) {
  sectionblock* h = nullptr;
  sectionblock* v = nullptr;
  int gH = p->width, gV = p->height;
  for (sectionblock* t = p->textHead; t; t = t->next) {
    if (t == s) continue;
    const bool xs = t->x0 <= s->x1 && s->x0 <= t->x1, ys = t->y0 <= s->y1 && s->y0 <= t->y1;
    if (!xs && ys) {
      const int g = range_gap(s->x0, s->x1, t->x0, t->x1);
      if (g < gH && cross_sec_secline(s, t, p) != 1) {
        gH = g;
        h = t;
      }
    } else if (xs) {
      const int g = range_gap(s->y0, s->y1, t->y0, t->y1);
      if (g < gV && cross_sec_secline(s, t, p) != 1) {
        gV = g;
        v = t;
      }
    }
  }
  if (v && s->dir == kDirVertical && v->dir != kDirHorizontal && v->lineHead && v->lineHead == v->lineTail) {
    const int cut = p->height / 10;
    auto inRows = [&](const sectionblock* q) { return q->y0 >= p->y0 + cut && q->y1 <= p->y1 - cut; };
    // Beyond half a font the join needs a parent hardly wider than one column, edges aligned
    // within a point, and both sections clear of the outer tenths. With p->y0 = 0, p->y1 = 999 and
    // height 1000, cut is 100 and both must lie within 100..899.
    bool merge = gV < VSFONT05 ||
                 (p->width <= HSFONT2 && gV < p->height / 2 && std::abs(s->x0 - v->x0) <= HSPOINTI &&
                  std::abs(s->x1 - v->x1) <= HSPOINTI && inRows(s) && inRows(v));
    if (merge && !touch_other_sec(s, v, p)) {
      combine_section(v, s, p);
      return 1;
    }
  }
  if (h && s->dir == kDirHorizontal && h->dir != kDirVertical && h->lineHead && h->lineHead == h->lineTail) {
    bool merge = true;
    if (gH >= HSFONT05) {
      const int cut = p->width / 10;
      auto inColumns = [&](const sectionblock* q) { return q->x0 >= p->x0 + cut && q->x1 <= p->x1 - cut; };
      merge = p->height <= VSFONT2 && gH < p->width / 2 && std::abs(s->y0 - h->y0) <= VSPOINTI &&
              std::abs(s->y1 - h->y1) <= VSPOINTI && inColumns(s) && inColumns(h);
    }
    if (merge && !touch_other_sec(s, h, p)) {
      combine_section(h, s, p);
      return 1;
    }
  }
  return 0;
}

void small_text(sectionblock* s, sectionblock* p, int listKind) {
  good_textsec(s);
  const bool poor = s->textQuality & kQualityPoor;
  int16_t around[4] = {int16_t(s->x0 - C_SIZE15), int16_t(s->x1 + C_SIZE15), int16_t(s->y0 - C_SIZE15),
                       int16_t(s->y1 + C_SIZE15)};
  const bool tiny = s->height <= C_SIZE && s->width <= C_SIZE;
  // 1 and 2: a speck next to a picture belongs to it.
  if (tiny || poor) {
    for (sectionblock* x = p->nonTextHead; x; x = x->next) {
      if (!IsPictureLike(x) || !Overlap(rect_of(x), around) || left_to_groups(x, kSpecGroups)) continue;
      if ((spm_flag & kSpecTinyText) && !FineTextMayJoin(s, x)) continue;
      if (tiny) {
        // Big text over the picture makes a speck near it doubtful, so the speck must then be
        // within C_SIZE4 of the picture itself, not just near its rectangle.
        if (BigTextOverlaps(p, x) && dist_pic_sec(x, s, C_SIZE4) > C_SIZE4) continue;
        // Tiny text of good quality stays text within the picture's group; poor text and marks
        // become part of the picture.
        JoinPicture(s, x, p, listKind, listKind == kKindText && !poor);
        return;
      }
      if (BigTextOverlaps(p, x) &&
          ((s->height > HSFONT064 && s->width > VSFONT064) || dist_pic_sec(x, s, C_SIZE4) > C_SIZE4))
        continue;
      JoinPicture(s, x, p, listKind, false);
      return;
    }
  }
  const bool atLeast = s->height >= C_SIZE && s->width >= C_SIZE;
  // Sections of C_SIZE or more both ways go on only if neither side exceeds C_SIZE15, and then
  // only for the picture test below; without a picture they stay unchanged.
  if (atLeast && (s->height > C_SIZE15 || s->width > C_SIZE15)) return;
  // 4: a picture under it.
  for (sectionblock* x = p->nonTextHead; x; x = x->next) {
    if (!IsPictureLike(x) || !Overlap(rect_of(x), rect_of(s))) continue;
    if (!BigTextOverlaps(p, x) || dist_pic_sec(x, s, C_SIZE) <= C_SIZE) {
      JoinPicture(s, x, p, listKind, false);
      return;
    }
  }
  if (atLeast) return;
  if (listKind != kKindText) {
    list_unlink(nontext_list(p), s);
    add_section(nontext_list(p), s);
    compare_erect(rect_of(s), rect_of(p));
    bundle_block_in_sec(s);
    s->kind = kKindNoise;
    return;
  }
  const bool larger = s->height > VSPOINTI && s->width > HSPOINTI;
  // A single piece never stays as text here, unless it is poor and larger than a point both ways,
  // which leaves it to the size test below. A good one of that size becomes a lone mark; a smaller
  // one is unlinked and put in no list.
  if (Pieces(s) == 1 && !(poor && larger)) {
    list_unlink(text_list(p), s);
    if (larger) {
      ToNonText(s, p);
      if (s->compHead) initial_section_on_block(s->compHead, s);
      s->kind = kKindLoneMark;
      s->parent = p;
    }
    return;
  }
  // Several pieces stay text from halfway between a point and half a font. If these were 10 and 20
  // both ways, the limit is 15: a section of 16 by 16 stays, but a poor one needs more than 20
  // both ways.
  const bool keeps = s->height >= (VSPOINTI + VSFONT05) / 2 && s->width >= (HSPOINTI + HSFONT05) / 2 &&
                     (!poor || (s->height > VSFONT05 && s->width > HSFONT05));
  if (keeps) return;
  list_unlink(text_list(p), s);
  ToNonText(s, p);
  bundle_block_in_sec(s);
  s->kind = kKindNoise;
  s->parent = p;
}

void handle_small_text(sectionblock* p, int mode) {
  if (p->kind == kKindRegion && p->parent && p->parent->kind == kKindFrameTable &&
      (p->width < MAXFONT_HRI || p->height < MAXFONT_VRI))
    return;
  if (!(spm_flag & kSpecNoTitleChaining) && mode == 0)
    for (sectionblock* t = p->textHead; t;) {
      sectionblock* next = t->next;
      // A join shrinks the list, so starting again ends.
      if (t->lineHead && t->lineHead == t->lineTail && check_single_line2(t, p)) next = p->textHead;
      t = next;
    }
  for (sectionblock* t = p->textHead; t; t = t->next) test_text_size(t);
  for (sectionblock* t = p->textHead; t;) {
    sectionblock* next = t->next;
    if (t->height < VSPOINTI || t->width < HSPOINTI || (t->height < C_SIZE4 && t->width < C_SIZE4))
      small_text(t, p, kKindText);
    t = next;
  }
  // small_text takes marks out of this list and may add them again, so the candidates are gathered
  // before the first call.
  std::vector<sectionblock*> marks;
  for (sectionblock* n = p->nonTextHead; n; n = n->next)
    if ((n->kind & 3) == 3 && n->height < C_SIZE4 && n->width < C_SIZE4) marks.push_back(n);
  for (sectionblock* n : marks)
    if (InList(p->nonTextHead, n)) small_text(n, p, 33022);
  for (sectionblock* t = p->textHead; t;) {
    sectionblock* next = t->next;
    // With C_SIZE = 30, a stripe 19 wide needs only more than MAXFONT_VRI in height, while one 20
    // to 29 wide must exceed half the image height. Wide flat stripes are not tested.
    if ((t->width < 2 * C_SIZE / 3 && t->height > MAXFONT_VRI) || (t->width < C_SIZE && t->height > IMAGE_HEIGHT / 2)) {
      list_unlink(text_list(p), t);
      ToNonText(t, p);
      bundle_block_in_sec(t);
      t->kind = kKindNoise;
      t->parent = p;
    }
    t = next;
  }
}

void check_pic_from_unknown(sectionblock* p) {
  for (sectionblock* n = p->nonTextHead; n;) {
    sectionblock* next = n->next;
    if (!IsPictureLike(n) || !n->compHead || n->compHead->kind != kKindUnclassified) {
      n = next;
      continue;
    }
    // Only the first overlapping text in list order is considered; if it fails the tests below, no
    // other text is tried.
    sectionblock* t = p->textHead;
    while (t && !Overlap(rect_of(t), rect_of(n))) t = t->next;
    bool join = false;
    if (t) {
      if (t->dir == kDirHorizontal) join = n->height <= 3 * C_SIZE2 && !left_upper_corner(rect_of(n), t);
      else if (t->dir == kDirVertical) join = n->width <= 3 * C_SIZE2 && !right_upper_corner(rect_of(n), t);
      else join = true;
    }
    if (join && !touch_other_sec(n, t, p)) {
      int16_t flag = 0;
      // Touching another non-text section prevents the move only when the call also sets the flag
      // to 1.
      if (!touch_other_ntsec(n, t, p, &flag) || flag != 1) put_sec_into_secline(n, t, p);
    }
    n = next;
  }
}
