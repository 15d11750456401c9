/*
 * Returns the marks held by a non-text head block to its parent, and estimates how much text an
 * unclassified shape holds. Both recover functions renest the marks, derive limits from a text
 * scale and let GiveBack sort them; text_recover instead hands all marks over and reruns
 * text_discriminate when the parent's scale is missing or rests on too few children.
 * block_contained counts the marks inside a shape and weighs their area against its white space.
 * recover_combined_white is independent of the others and only edits the white list.
 */
#include "TextRecovery.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "BlockSelection.h"
#include "BlockTable.h"
#include "ComponentMeasures.h"
#include "FirstLevel.h"
#include "Geometry.h"
#include "Nesting.h"
#include "RecordLists.h"
#include "TextDiscrimination.h"

namespace {

// The nested marks, plain again and nested among themselves.
void Renest(rectblock* c) {
  for (rectblock* t = c->textHead; t; t = t->next) t->flags = uint16_t(t->flags & ~kCompRoleMask);
  rearrange_rectblock(c);
}

// A snapshot, since transfer_block relinks the children while the caller walks them.
std::vector<rectblock*> TextChildren(const rectblock* c) {
  std::vector<rectblock*> v;
  for (rectblock* t = c->textHead; t; t = t->next) v.push_back(t);
  return v;
}

// Gives the marks of c to p: text when small enough and text-like, else non-text.
void GiveBack(rectblock* p, rectblock* c, uint8_t** image, int hl, int wl, int a, int b, bool skipSpecks) {
  for (rectblock* t : TextChildren(c)) {
    // Skipped specks stay in c.
    if (skipSpecks && t->height <= VSPOINTI && t->width <= HSPOINTI) continue;
    t->groupIndex = c->groupIndex;
    t->sortMark2 = 0;
    // One dimension within its limit is enough, so a long mark of text height still reaches
    // if_text, which makes the final choice.
    if ((t->height <= hl || t->width <= wl) && if_text(t, a, b, image)) {
      t->kind = kKindText;
      transfer_block(1, 1, t, c, p);
      continue;
    }
    if (t->kind == kKindText) t->kind = kKindUnclassified;
    transfer_block(1, 0, t, c, p);
    if (!is_headblock(t)) continue;
    // The block's own copy belongs in its non-text list once it is non-text; the walk stops there
    // because r has been relinked.
    for (rectblock* r = t->textHead; r; r = r->next)
      if ((r->flags & kCompRoleMask) == kCompCopy) {
        transfer_block(1, 0, r, t, t);
        break;
      }
  }
}

}  // namespace

void text_recover(rectblock* p, rectblock* c, uint8_t** image) {
  // A parent with fewer text children than c has marks is not trusted for a scale: the marks would
  // outweigh it.
  if (p->measure1 && p->textCount >= c->textCount) {
    int mh = p->measure1, mw = p->measure2;
    // In tenths: means more than 3.9 pixels apart use the smaller one. With s = 200, t / 20 = 30
    // is one and a half times the mean in pixels, and t / 2 = 300 is the same size in tenths.
    int s = std::abs(mh - mw) > 39 ? std::min(mh, mw) : std::max(mh, mw), t = 3 * s;
    int wl = t / 2 <= HSFONT10 ? HSFONT : t / 20;
    int hl = t / 2 <= VSFONT10 ? VSFONT : t / 20;
    Renest(c);
    GiveBack(p, c, image, hl, wl, mh, mw, false);
    return;
  }
  Renest(c);
  for (rectblock* t : TextChildren(c)) {
    t->groupIndex = c->groupIndex;
    transfer_block(1, 1, t, c, p);
  }
  text_discriminate(p, image);
}

void big_text_recover(rectblock* p, rectblock* c, uint8_t** image) {
  int s = std::abs(int(text_length) - int(text_width)) <= 30 ? std::max(text_length, text_width)
                                                              : std::min(text_length, text_width);
  int t = 3 * s;
  int wl = t / 2 <= HSFONT10 ? HSFONT : t / 20;
  int hl = t / 2 <= VSFONT10 ? VSFONT : t / 20;
  int mh = p->measure1, mw = p->measure2;
  // Without means of the parent's own, the limits are turned into tenths and used instead.
  if (!mh) mh = 10 * hl, mw = 10 * wl;
  Renest(c);
  // The means go in swapped against text_recover, which changes nothing because if_text uses only
  // the smaller.
  GiveBack(p, c, image, hl, wl, mw, mh, true);
}

// Bit 1 of mask asks for text marks, the other bits select kinds of non-text. The tests run in
// order and the first that fits decides, so moving one changes results.
int block_contained(rectblock* c, rectblock* p, int mask, uint8_t** image) {
  int16_t other = 0;
  int overlapping = 0;
  if (mask & ~1) {
    // Stopping at the first block below c needs the list ordered by y0.
    for (rectblock* o = p->nonTextHead; o && o->y0 <= c->y1; o = o->next) {
      if (o == c || !(o->kind & mask)) continue;
      if (max_overlap(c->x0, c->x1, o->x0, o->x1, &other) > 7999 &&
          max_overlap(c->y0, c->y1, o->y0, o->y1, &other) > 7999)
        ++overlapping;
    }
    if (overlapping > 2) return 1;
  }
  int big = 0, small = 0, Wt = 0, Ht = 0;
  int64_t A = 0;
  if (mask & 1) {
    for (rectblock* t = get_firstblk_from_table(p, c); t && t->y0 <= c->y1; t = t->next) {
      int ox = std::min(c->x1, t->x1) - std::max(c->x0, t->x0) + 1;
      int oy = std::min(c->y1, t->y1) - std::max(c->y0, t->y0) + 1;
      // A mark counts when at least 80 percent of it lies inside in both directions: 16 of 20
      // pixels.
      if (ox <= 0 || oy <= 0 || ox * 10 < t->width * 8 || oy * 10 < t->height * 8) continue;
      ++(t->height > VSPOINTI || t->width > HSPOINTI ? big : small);
      A += int64_t(ox) * oy;
      Wt = std::max<int>(Wt, t->width);
      Ht = std::max<int>(Ht, t->height);
    }
  }
  const int W = c->width, H = c->height;
  const int64_t box = int64_t(W) * H;
  bool flat = H < std::min<int>(VSFONT15, text_length / 4) && W > MAXFONT;
  bool thin = W < std::min<int>(HSFONT15, text_width / 4) && H > MAXFONT;
  if (big + small && (flat || thin)) {
    block_density(image, c);
    return (A + c->blackCount) * 100 > 50 * box ? 2 : 1;
  }
  if (W > MAXFONT_HRI15) {
    // Called for the column extents it leaves in columnRuns; its result is not used.
    max_vertical(c);
    int shortColumns = 0;
    for (int i = 0; i < W; ++i)
      if (c->columnRuns[2 * (i + 1) + 1] - c->columnRuns[2 * (i + 1)] + 1 < VSPOINTI) ++shortColumns;
    if (shortColumns >= W - HSPOINTI) return 1;
    if (shortColumns > W / 2 && H <= 3 * Ht) return 2;
  }
  // Width from the first run's start to the last run's end: runs 10 to 14 and 30 to 39 give 30. An
  // empty row gives 0.
  auto extent = [&](int i) {
    const uint16_t* row = c->rows[i];
    return row[0] ? row[1 + 2 * row[0]] - row[2] + 1 : 0;
  };
  if (H > MAXFONT_VRI15) {
    int shortRows = 0;
    for (int i = 0; i < H; ++i)
      if (extent(i) < HSPOINTI) ++shortRows;
    if (shortRows >= H - VSPOINTI) return 1;
    if (shortRows > H / 2 && W <= 3 * Wt) return 2;
  }
  for (single_pixel* s = first_single; s; s = s->next)
    if (s->x >= c->x0 && s->x <= c->x1 && s->y >= c->y0 && s->y <= c->y1) ++small, ++A;
  int B = big + overlapping;
  // Mostly specks: a large shape is still a shape, a small one a speck cluster.
  if (small >= 6 && small > B) return H > MAXFONT_VRI / 2 || W > MAXFONT_HRI / 2 ? 1 : 3;
  if (small + B < 4) return 0;
  int64_t E = 0, R = 0;
  for (int i = 0; i < H; ++i) {
    E += extent(i);
    const uint16_t* row = c->rows[i];
    for (int k = 0; k < row[0]; ++k) R += row[3 + 2 * k] - row[2 + 2 * k] + 1;
  }
  // E is the area between the outer edges of the rows, R the black area alone. Rows reaching
  // almost across the box on a shape above text size mean a shape.
  if (E * 100 >= 95 * box && W > 3 * p->measure2 / 20 && H > 3 * p->measure1 / 20) return 1;
  // Text over half the white area means text with a rule: box 10000 and R 2000 give 4000, so A =
  // 4500 returns 2.
  if ((box - R) / 2 < A) return 2;
  if (overlapping) return 1;
  block_density(image, c);
  if (H > VSFONT2 && W > HSFONT2) return 1;
  if (c->blackPercent < 50) return 1;
  if ((box - E) / 2 < A) return 2;
  if (c->blackPercent > 89) return 1;
  return big > 5 ? 2 : 1;
}

void recover_combined_white(rectblock* c) {
  for (white* w = c->whiteHead; w;) {
    white* next = w->next;
    if (w->subCount > 0 && w->subAreas) {
      white* before = w->prev;
      remove_white(c, w);
      // The ends are read after remove_white, which may change them; before moves along, so the
      // pieces take w's place in their stored order.
      reclist<white> l{c->whiteHead, c->whiteTail};
      for (int k = 0; k < w->subCount; ++k) {
        list_insert_after(l, before, &w->subAreas[k]);
        before = &w->subAreas[k];
      }
      w->subCount = 0;
      w->subAreas = nullptr;
    }
    w = next;
  }
}
