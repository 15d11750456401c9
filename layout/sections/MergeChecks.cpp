/*
 * Joins neighbouring sections of one parent into titles and text lines, and holds the geometric
 * tests that permit a join. title_chaining places lone marks through the along_secline tests and
 * lets combines_chained follow as the lines grow, then glues marks to each other. title_absorption
 * asks comb_chk_h or comb_chk_v about size and reach and touch_sec about a clear gap before it
 * pours anything. Joins change boxes and the parent's lists at the same time, so passes repeat
 * until one of them changes nothing.
 */
#include "MergeChecks.h"

#include <algorithm>

#include "BlockSelection.h"
#include "FirstLevel.h"
#include "Geometry.h"
#include "RecordLists.h"
#include "RecordSorts.h"
#include "SectionCombining.h"
#include "SectionDistances.h"
#include "SectionMembership.h"
#include "SectionUtilities.h"

namespace {

// 16387 is 0x4003 and so contains kLoneMarkBit. Comparing with the whole value picks this one
// kind, while testing the bit also accepts other kinds that carry it.
constexpr uint16_t kKindLoneMark = 16387;
constexpr uint16_t kLoneMarkBit = 0x4000;

bool IsTitle(const sectionblock* s) { return s->kind & 0x80; }
bool Overlap(const sectionblock* a, const sectionblock* b) { return if_bs_rect_overlap(rect_of(a), rect_of(b)); }
int XGap(const sectionblock* x, int x0, int x1) { return range_gap(x->x0, x->x1, x0, x1); }
int YGap(const sectionblock* x, int y0, int y1) { return range_gap(x->y0, x->y1, y0, y1); }
int RealLines(const sectionblock* s) { return list_count(s->lineHead); }

// The size rule of the title checks: a candidate not much lower than the line, or short.
bool SizeFits(int xAcross, int xAlong, int lineAcross) { return 2 * xAcross >= lineAcross || xAlong <= 3 * lineAcross; }

// A component's row runs over the rows it shares with the rectangle.
int RunsMeet(const rectblock* c, const int16_t* r) {
  // A component without run rows meets nothing.
  if (!c->rows) return 0;
  for (int y = std::max<int>(c->y0, r[2]); y <= std::min<int>(c->y1, r[3]); ++y) {
    // row[0] holds the number of runs, and run k spans row[2 + 2k] to row[3 + 2k], both ends
    // included and in the same coordinates as r. With r at columns 50 to 60, a run from 40 to 55
    // meets it.
    const uint16_t* row = c->rows[y - c->y0];
    for (int k = 0; k < row[0]; ++k)
      if (row[2 + 2 * k] <= r[1] && row[3 + 2 * k] >= r[0]) return 1;
  }
  return 0;
}

// The merged head components of a section stand for their pieces again.
void HeadsBackToText(sectionblock* n) {
  for (rectblock* c = n->compHead; c; c = c->next) {
    if (!(c->flags & kCompHeadBlock)) continue;
    for (rectblock* k = c->nonTextHead; k;) {
      rectblock* next = k->next;
      // The links are cleared before k enters another list, which is why next is read first.
      k->prev = k->next = nullptr;
      add_rectblock(1, k, c);
      k = next;
    }
    // The pieces were relinked without being taken out of this list one by one, so both ends must
    // be cleared or the head would still lead to them.
    c->nonTextHead = c->nonTextTail = nullptr;
  }
}

// Unwraps a grouping node about to be joined; null when there is nothing to join.
sectionblock* Unwrapped(sectionblock* n, sectionblock* p) {
  // A section that is no group passes through unchanged. Of a group only the first member comes
  // back for joining; the others stay behind as children of p.
  if (!(n->attr & kAttrGroup)) return n;
  return pop_from_dummy(n, p);
}

}  // namespace

// Takes the larger overhang of the reference range on either side, as a percentage of the length
// of lo to hi. For 100 to 139 against 96 to 141 the overhangs of 4 and 2 give 10 and 5, so the
// result is 10. A reference inside the range gives 0.
int16_t over_range(int lo, int hi, int refLo, int refHi) {
  const int n = hi - lo + 1;
  // An inverted range has no length to divide by and counts as no overhang.
  if (n < 1) return 0;
  const int a = lo > refLo ? (lo - refLo) * 100 / n : 0;
  const int b = hi < refHi ? (refHi - hi) * 100 / n : 0;
  return int16_t(std::max(a, b));
}

int comb_chk_h(const sectionblock* q, const sectionblock* x, int careful) {
  if (x->height < VSFONT05 || x->height > MAXFONT_VRI) return 0;
  const int reach = careful ? 10 : 20;
  if (q->dir == kDirHorizontal)
    for (const sectionline* l = q->lineHead; l; l = l->next) {
      const int r = over_range(l->y0, l->y1, x->y0, x->y1), d = XGap(x, l->x0, l->x1);
      if (r <= reach && d <= (careful ? HSFONT05 : HSFONT2) && SizeFits(x->height, x->width, l->height)) return 1;
    }
  if (over_range(q->y0, q->y1, x->y0, x->y1) > reach) return 0;
  return XGap(x, q->x0, q->x1) <= (careful ? HSFONT05 : HSFONT) && SizeFits(x->height, x->width, q->height);
}

// The same test with the axes exchanged: the overhang is measured in columns against the line's
// width, and the gap in rows.
int comb_chk_v(const sectionblock* q, const sectionblock* x, int careful) {
  if (x->width < HSFONT || x->width > MAXFONT_HRI) return 0;
  const int reach = careful ? 10 : 20;
  if (q->dir == kDirVertical)
    for (const sectionline* l = q->lineHead; l; l = l->next) {
      const int r = over_range(l->x0, l->x1, x->x0, x->x1), d = YGap(x, l->y0, l->y1);
      if (r <= reach && d <= (careful ? VSFONT05 : VSFONT2) && SizeFits(x->width, x->height, l->width)) return 1;
    }
  if (over_range(q->x0, q->x1, x->x0, x->x1) > reach) return 0;
  return YGap(x, q->y0, q->y1) <= (careful ? VSFONT05 : VSFONT) && SizeFits(x->width, x->height, q->width);
}

int exist_sec(const int16_t* r, const sectionblock* list, int careful, const sectionblock* a, const sectionblock* b) {
  for (const sectionblock* y = list; y; y = y->next) {
    if (y == a || y == b || !if_bs_rect_overlap(rect_of(y), r)) continue;
    // A section that already overlaps a or b does not count as lying between them.
    if ((a && Overlap(y, a)) || (b && Overlap(y, b))) continue;
    // Without careful, overlapping boxes are enough. With it the contents of y are tested against
    // the rectangle, so a box that overlaps only with empty space need not block a join.
    if (!careful) return 1;
    if ((y->kind & kKindText) ? area_interfere_text(r, y) : area_interfere(r, y)) return 1;
  }
  return 0;
}

int area_interfere_text(const int16_t* r, const sectionblock* s) {
  for (const rectblock* c = s->compHead; c; c = c->next) {
    if (!(c->flags & kCompHeadBlock)) {
      if (RunsMeet(c, r)) return 1;
      continue;
    }
    for (const rectblock* k = c->textHead; k; k = k->next)
      if (RunsMeet(k, r)) return 1;
  }
  return 0;
}

// Tests the strip between a and b and then their union. Mode 1 is for stacked sections, other
// modes for sections side by side: a at columns 10 to 50 and b at 60 to 90 leave the strip 51 to
// 59 over the rows of both. Text blocks by its box alone, non-text only by its contents.
int touch_sec(int mode, const sectionblock* a, const sectionblock* b, const sectionblock* p) {
  int16_t g[4];
  if (mode == 1) {
    g[0] = std::min(a->x0, b->x0);
    g[1] = std::max(a->x1, b->x1);
    g[2] = int16_t(std::min(a->y1, b->y1) + 1);
    g[3] = int16_t(std::max(a->y0, b->y0) - 1);
  } else {
    g[0] = int16_t(std::min(a->x1, b->x1) + 1);
    g[1] = int16_t(std::max(a->x0, b->x0) - 1);
    g[2] = std::min(a->y0, b->y0);
    g[3] = std::max(a->y1, b->y1);
  }
  // Sections that overlap or adjoin give an inverted strip, which is not tested. Neither a nor b
  // can reach into a real strip, so they need no exclusion here, unlike in the union below.
  if (g[0] <= g[1] && g[2] <= g[3] &&
      (exist_sec(g, p->textHead, 0, nullptr, nullptr) || exist_sec(g, p->nonTextHead, 1, nullptr, nullptr)))
    return 1;
  int16_t u[4];
  combine_rect(rect_of(a), rect_of(b), u);
  return exist_sec(u, p->textHead, 0, a, b) || exist_sec(u, p->nonTextHead, 1, a, b);
}

// Only a horizontal section averages its lines. Those no higher than VSPOINTI are left out so that
// fragments do not pull the mean down; lines of 30 and 34 give 32. If no line qualifies, the
// section's height stands in.
int16_t avr_lineheight(const sectionblock* t) {
  if (t->dir == kDirVertical) return t->width;
  if (t->dir != kDirHorizontal) return t->height;
  int n = 0, sum = 0;
  for (const sectionline* l = t->lineHead; l; l = l->next)
    if (l->height > VSPOINTI) {
      ++n;
      sum += l->height;
    }
  return n && sum / n ? int16_t(sum / n) : t->height;
}

// The mark must lie within a line's rows, widened by a fifth of the line height but at least by
// VSPOINTI. A mean height of 40 gives a tolerance of 8 if VSPOINTI is no larger.
int along_secline_h(const sectionblock* x, const sectionblock* t) {
  const int tol = std::max<int>(VSPOINTI, avr_lineheight(t) / 5);
  for (const sectionline* l = t->lineHead; l; l = l->next)
    if (l->y0 - tol <= x->y0 && x->y1 <= l->y1 + tol && XGap(x, l->x0, l->x1) <= HSFONT) return 1;
  // A mark that fits no single line may still fit the section as a whole, but only if it is lower
  // than VSFONT2.
  if (x->height >= VSFONT2 || x->y0 < t->y0 - tol || x->y1 > t->y1 + tol || XGap(x, t->x0, t->x1) > HSFONT) return 0;
  return 1;
}

int along_secline_v(const sectionblock* x, const sectionblock* t) {
  const int tol = std::max<int>(VSPOINTI, avr_lineheight(t) / 5);
  for (const sectionline* l = t->lineHead; l; l = l->next)
    if (l->x0 - tol <= x->x0 && x->x1 <= l->x1 + tol && YGap(x, l->y0, l->y1) <= VSFONT) return 1;
  if (x->width >= HSFONT2 || x->x0 < t->x0 - tol || x->x1 > t->x1 + tol || YGap(x, t->y0, t->y1) > VSFONT) return 0;
  return 1;
}

// The count is zeroed before the two pours and taken again from the finished chain. The lines are
// rebuilt last, once chain and box include x.
void put_sec_into_secline_sdir(sectionblock* x, sectionblock* t, sectionblock* p, int direction) {
  leave_parent(p, x);
  t->compCount = 0;
  pour_section_chain(t, t);
  pour_section_chain(x, t);
  t->compCount = int16_t(count_block(t->compHead));
  grow_box(t, x);
  t->textQuality = 0;
  reconfigure_section_of_block(t);
  rebuild_section_lines(t, direction);
}

// Differs from the join above in leaving the new bounds to combine_secboundary and going straight
// on to the lines, without reconfiguring the section first.
void put_secline_into_secline_sdir(sectionblock* x, sectionblock* t, sectionblock* p, int direction) {
  leave_parent(p, x);
  t->textQuality = 0;
  t->compCount = 0;
  pour_section_chain(t, t);
  pour_section_chain(x, t);
  t->compCount = int16_t(count_block(t->compHead));
  combine_secboundary(t, x);
  rebuild_section_lines(t, direction);
}

// Returns the first member, or null when g is no group or has no members; in that case nothing has
// been changed.
sectionblock* pop_from_dummy(sectionblock* g, sectionblock* p) {
  if (!(g->attr & kAttrGroup) || !g->nonTextHead) return nullptr;
  sectionblock* first = g->nonTextHead;
  // Every member and caption stays in the parent: the members where the node stood.
  sectionblock* at = g->prev;
  remove_section(nontext_list(p), g);
  for (sectionblock* m = g->nonTextHead; m;) {
    sectionblock* next = m->next;
    list_insert_after(nontext_list(p), at, m);
    m->parent = p;
    // Moving the insertion point along keeps the members in order: X, g holding A and B, Y becomes
    // X, A, B, Y.
    at = m;
    m = next;
  }
  for (sectionblock* c = g->textHead; c;) {
    sectionblock* next = c->next;
    c->prev = c->next = nullptr;
    add_section(text_list(p), c);
    c->parent = p;
    c = next;
  }
  // Without this g would still point at sections that now belong to p.
  g->nonTextHead = g->nonTextTail = g->textHead = g->textTail = nullptr;
  return first;
}

// Each join enlarges t and may bring it into contact with further sections, hence the repeated
// passes. A section has to overlap t and also lie along its lines.
void combines_chained(sectionblock* t, sectionblock* p) {
  auto along = [&](const sectionblock* x) {
    return (t->dir == kDirHorizontal && along_secline_h(x, t)) || (t->dir == kDirVertical && along_secline_v(x, t));
  };
  for (bool merged = true; merged;) {
    merged = false;
    for (sectionblock* x = p->textHead; x;) {
      sectionblock* next = x->next;
      if (x != t && Overlap(x, t) && along(x)) {
        combine_section(t, x, p);
        merged = true;
      }
      x = next;
    }
    for (sectionblock* n = p->nonTextHead; n;) {
      sectionblock* next = n->next;
      if (n != t && n->kind != kKindFrameTable && n->kind != kKindTable && n->kind != kKindLoneMark && Overlap(n, t) &&
          along(n)) {
        // The members of an unwrapped group are linked in before next, so this pass does not meet
        // the remaining ones; setting merged makes another pass look at them.
        if (sectionblock* m = Unwrapped(n, p)) {
          HeadsBackToText(m);
          put_sec_into_secline_sdir(m, t, p, t->dir);
          merged = true;
        }
      }
      n = next;
    }
  }
}

void title_chaining(sectionblock* s) {
  // Marks along lines.
  for (bool took = true; took;) {
    took = false;
    for (sectionblock* mark = s->nonTextHead; mark && !took; mark = mark->next) {
      if (mark->kind != kKindLoneMark) continue;
      for (sectionblock* t = s->textHead; t; t = t->next) {
        if (t == mark || !Overlap(t, mark)) continue;
        if ((t->dir == kDirVertical && along_secline_v(mark, t)) || (t->dir == kDirHorizontal && along_secline_h(mark, t))) {
          put_sec_into_secline_sdir(mark, t, s, t->dir);
          combines_chained(t, s);
          took = true;
          break;
        }
      }
    }
  }
  // Glued marks.
  for (sectionblock* m = s->nonTextHead; m; m = m->next) {
    if (!(m->kind & kLoneMarkBit)) continue;
    const int side = std::max(m->width, m->height);
    if (side < C_SIZE || side > C_SIZE2) continue;
    // A tenth of the mark's longer side, but at least 1: a side of 45 gives 4, a side of 12 gives
    // 1. It is set once per mark, before any join.
    const int tol = side > 19 ? side / 10 : 1;
    for (sectionblock* o = s->nonTextHead; o;) {
      sectionblock* next = o->next;
      if (o == m) {
        o = next;
        continue;
      }
      // The mode follows the position: 0 when o lies within the mark's rows and the gap runs
      // across columns, 1 when it lies within the mark's columns. touch_sec needs it to find the
      // right strip.
      int mode;
      if (o->y0 >= m->y0 - tol && o->y1 <= m->y1 + tol) {
        // Overlapping columns count as gap 0. A mark at 100 to 140 and o at 150 to 170 are 10
        // apart.
        const int gap = o->x0 < m->x1 && o->x1 > m->x0 ? 0 : o->x1 <= m->x0 ? m->x0 - o->x1 : o->x0 - m->x1;
        if (o->width > C_SIZE2 || gap > HSFONT) {
          o = next;
          continue;
        }
        mode = 0;
      } else {
        const int gap = o->y0 >= m->y1 ? o->y0 - m->y1 : m->y0 < o->y1 ? 0 : m->y0 - o->y1;
        if (o->x0 < m->x0 - tol || o->x1 > m->x1 + tol || o->height > C_SIZE2 || gap > VSFONT) {
          o = next;
          continue;
        }
        mode = 1;
      }
      if (!touch_sec(mode, m, o, s)) {
        if (o->attr & kAttrGroup) {
          sectionblock* first = pop_from_dummy(o, s);
          // The node's other members now stand where it stood, after the first.
          if (first) next = first->next;
          if (first && first->compHead) {
            allblk_from_sec_to_sec(first, m, s);
            m->kind = kKindTitle2;
            reconfigure_section_of_block(m);
          }
        } else if (o->kind != kKindText) {
          allblk_from_sec_to_sec(o, m, s);
          m->kind = kKindTitle2;
        }
      }
      o = next;
    }
  }
}

void title_absorption(sectionblock* s) {
  for (int changes = 1; changes;) {
    changes = 0;
    // The loops for horizontal titles stop at the first section starting below the title, which is
    // right only while both lists are ordered by top. Joins change boxes, so every round sorts
    // again.
    sort_tntsec_of(text_list(s));
    sort_tntsec_of(nontext_list(s));
    for (sectionblock* q = s->textHead; q; q = q->next) {
      if (!IsTitle(q)) continue;
      // An open section with a single line is treated like a horizontal one.
      const bool along = q->dir == kDirHorizontal || (q->dir == kDirOpen && line_of(q) == 1);
      const bool across = q->dir == kDirVertical;
      if (along && q->height >= VSFONT && q->height <= MAXFONT_VRI) {
        for (sectionblock* t = s->textHead; t;) {
          sectionblock* next = t->next;
          if (t == q || t->y0 < q->y0 - VSFONT05) {
            t = next;
            continue;
          }
          if (t->y0 > q->y1) break;
          // A section of several lines at right angles to the title is held to the stricter
          // limits.
          const int careful = t->dir == kDirVertical && RealLines(t) > 1;
          if (comb_chk_h(q, t, careful) && !touch_sec(0, q, t, s)) {
            if (q->dir == kDirHorizontal && t->dir == kDirVertical) put_secline_into_secline_sdir(t, q, s, 0);
            else combine_section(q, t, s);
            ++changes;
          }
          t = next;
        }
        for (sectionblock* n = s->nonTextHead; n;) {
          sectionblock* next = n->next;
          if (n->kind == kKindFrameTable || n->kind == kKindTable || ((n->attr & kAttrTempPicture) && n->width > HSFONT2) ||
              n->y0 < q->y0 - VSFONT05) {
            n = next;
            continue;
          }
          if (n->y0 > q->y1) break;
          if (comb_chk_h(q, n, 0) && !touch_sec(0, q, n, s)) {
            // A group without members yields null and stays in the list. Counting it as a change
            // would keep the outer loop running forever.
            if (sectionblock* m = Unwrapped(n, s)) {
              HeadsBackToText(m);
              put_sec_into_secline_sdir(m, q, s, 0);
              ++changes;
            }
          }
          n = next;
        }
      } else if (across && q->width >= HSFONT && q->width <= MAXFONT_HRI) {
        // There is no early exit here: the order by top says nothing about how columns lie, so the
        // whole list is walked.
        for (sectionblock* t = s->textHead; t;) {
          sectionblock* next = t->next;
          const int careful = t->dir == kDirHorizontal && RealLines(t) > 1;
          if (t != q && comb_chk_v(q, t, careful) && !touch_sec(1, q, t, s)) {
            if (t->dir == kDirHorizontal) put_secline_into_secline_sdir(t, q, s, 1);
            else combine_section(q, t, s);
            ++changes;
          }
          t = next;
        }
        for (sectionblock* n = s->nonTextHead; n;) {
          sectionblock* next = n->next;
          if (n->kind != kKindFrameTable && n->kind != kKindTable &&
              !((n->attr & kAttrTempPicture) && n->height > VSFONT2) && comb_chk_v(q, n, 0) && !touch_sec(1, q, n, s)) {
            if (sectionblock* m = Unwrapped(n, s)) {
              HeadsBackToText(m);
              put_sec_into_secline_sdir(m, q, s, 1);
              ++changes;
            }
          }
          n = next;
        }
      }
    }
  }
}
