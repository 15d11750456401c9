/*
 * Builds text lines from a section's components and then joins line fragments. BuildLines takes
 * the components in sorted order and offers each to the existing lines, where TryHorizontal or
 * TryVertical says whether to pass on, give up, append or merge; a component no line takes starts
 * a new one. New lines are inserted by position, which lets the searches break off early.
 * SortLines is a separate step for afterwards: it computes the line sizes that building leaves
 * unset, merges neighbouring fragments and numbers the result.
 */
#include "TextLines.h"

#include <algorithm>

#include "BlockSelection.h"
#include "FirstLevel.h"
#include "Geometry.h"
#include "Nesting.h"
#include "RecordSorts.h"
#include "SectionForming.h"
#include "bm.h"

namespace {

// Set by Merge on the component that took others in, not on the pieces it received.
constexpr uint16_t kCompAbsorbed = 0x10;

// Distance between the facing edges of two inclusive ranges; 0 when they meet.
int Gap(int a0, int a1, int b0, int b1) { return std::max(0, std::max(a0, b0) - std::min(a1, b1)); }
int VGap(const rectblock* c, const rectblock* t) { return Gap(c->y0, c->y1, t->y0, t->y1); }
int HGap(const rectblock* c, const rectblock* t) { return Gap(c->x0, c->x1, t->x0, t->x1); }
int Overlap(int a0, int a1, int b0, int b1) {
  int16_t other = 0;
  return max_overlap(a0, a1, b0, b1, &other);
}
int MidY(const rectblock* c) { return (c->y0 + c->y1) / 2; }
int MidX(const rectblock* c) { return (c->x0 + c->x1) / 2; }

// Widens the line's rectangle; its sizes stay as they are until the lines are sorted.
void Widen(sectionline* l, const rectblock* c) {
  l->x0 = std::min(l->x0, c->x0);
  l->x1 = std::max(l->x1, c->x1);
  l->y0 = std::min(l->y0, c->y0);
  l->y1 = std::max(l->y1, c->y1);
}

void Append(sectionline* l, rectblock* c, bool vertical) {
  rectblock* t = l->last;
  t->next = c;
  c->prev = t;
  c->next = nullptr;
  // The slant functions compare l->last with its predecessor, so c has to be linked as the last
  // component before they run.
  l->last = c;
  if (vertical) v_slant(l);
  else h_slant(l);
  Widen(l, c);
}

// C goes into the line's last component T, which becomes a head block over the pieces.
void Merge(sectionline* l, rectblock* c, bool vertical) {
  rectblock* t = l->last;
  if (t != l->first) {
    // Take back the contribution of T's step: the grown T adds its own below.
    int mt = vertical ? MidX(t) : MidY(t), mp = vertical ? MidX(t->prev) : MidY(t->prev);
    int rising = vertical ? (mt > mp) - (mt < mp) : (mt < mp) - (mt > mp);
    l->slantCount = int16_t(l->slantCount - rising);
  }
  t->flags = uint16_t(t->flags & ~kCompAbsorbed);
  // The conversion must leave T with at least one text child, because the first child is written
  // on the next line.
  converto_headblock(t);
  t->textHead->kind = t->kind;
  c->prev = c->next = nullptr;
  // The pieces join T's children and are counted there.
  if (is_headblock(c)) {
    while (rectblock* piece = c->textHead) {
      // The next pointer is read before list_append relinks the piece. The emptied head block c
      // ends up in no list; only its rectangle is still needed, to grow T.
      c->textHead = piece->next;
      list_append(text_list(t), piece);
      ++t->textCount;
    }
    c->textHead = c->textTail = nullptr;
    c->textCount = 0;
  } else {
    list_append(text_list(t), c);
    ++t->textCount;
  }
  t->flags = uint16_t(t->flags | kCompAbsorbed);
  grow_box(t, c);
  if (vertical) v_slant(l);
  else h_slant(l);
  Widen(l, t);
}

// The nearest rival line after L: the one whose last component is closest to C across the
// writing direction, looked for while the lines can still be closer than the best so far.
// Beside it, how much of C's band it and its last component share, and C's step from that
// component along the line; all 0 without a rival.
struct Rival {
  sectionline* line = nullptr;
  int best = 0;
  int ovB = 0, ovBT = 0, step = 0;
};
Rival FindRival(const sectionline* l, const rectblock* c, int start, bool vertical) {
  Rival r;
  r.best = start;
  // Lines further on lie lower (or further left), so once one starts beyond the best distance the
  // search can end.
  for (sectionline* m = l->next; m && (vertical ? c->x0 - m->x1 : m->y0 - c->y1) <= r.best; m = m->next) {
    int d = vertical ? HGap(c, m->last) : VGap(c, m->last);
    // The first candidate may equal the start distance, later ones must be strictly closer, so on
    // a tie the earlier line stays the rival.
    if (r.line ? d < r.best : d <= r.best) {
      r.line = m;
      r.best = d;
    }
  }
  if (const sectionline* b = r.line) {
    const rectblock* bt = b->last;
    r.ovB = vertical ? Overlap(b->x0, b->x1, c->x0, c->x1) : Overlap(b->y0, b->y1, c->y0, c->y1);
    r.ovBT = vertical ? Overlap(bt->x0, bt->x1, c->x0, c->x1) : Overlap(bt->y0, bt->y1, c->y0, c->y1);
    r.step = vertical ? c->y0 - bt->y1 : c->x0 - bt->x1;
  }
  return r;
}

// kRefuse sends the component on to the next line, while kStop ends the search because later lines
// would be out of reach too. Either way, a component that ends up without a line starts its own.
enum Outcome { kRefuse, kStop, kAppend, kMerge };

// Tests run from cheap to fine: lines out of reach, then a component sharing no rows with the
// line, then the comparison with the rival line, and last the choice between append and merge. len
// is the greatest height two stacked pieces may have together and still merge on height alone.
Outcome TryHorizontal(const sectionblock* s, sectionline* l, rectblock* c, int len) {
  if (l->y0 > c->y1 + len) return kStop;
  if ((c->kind & kKindHLine) && l->y0 > c->y0) return kStop;
  if ((l->first->kind & kKindHLine) && l->y0 < c->y0) return kRefuse;
  rectblock* t = l->last;
  int ovL = Overlap(l->y0, l->y1, c->y0, c->y1), ovT = Overlap(t->y0, t->y1, c->y0, c->y1);
  Rival rival = FindRival(l, c, s->height, false);
  sectionline* b = rival.line;
  int gT = VGap(c, t), dx = c->x0 - t->x1;
  if (ovL == 0) {
    // The next line already starts above C's top, so C is left for that line to try.
    if (l->next && l->next->y0 < c->y0) return kRefuse;
    if (b && Gap(c->y0, c->y1, b->y0, b->y1) < Gap(c->y0, c->y1, l->y0, l->y1)) return kRefuse;
    // C starts left of T's right edge without sharing rows with the line, as a dot above a letter
    // does; it merges only if the pair stays within len and the gap within half a font.
    if (dx < 0)
      return std::max(c->y1, t->y1) - std::min(c->y0, t->y0) <= len && gT <= VSFONT05 ? kMerge : kRefuse;
    if (dx > HSFONT05) return kRefuse;
    // C may follow T slightly raised: with T's top at 100 and a point of 10, C's bottom must lie
    // in 90..100. The next test admits a low mark no taller than a point, starting at most one
    // pixel below T's bottom.
    if (t->y0 - VSPOINTI <= c->y1 && c->y1 <= t->y0) return kAppend;
    return c->height <= VSPOINTI && c->y0 <= t->y1 + 1 ? kAppend : kRefuse;
  }
  int ovB = rival.ovB, ovBT = rival.ovBT, dxB = rival.step;
  bool toFinal = false;
  if (ovL < 5000 && ovB >= 5000) {
    // ovB is 0 without a rival, so b is not null here. If either line has a negative slant count,
    // the weak overlap alone does not decide and the finer comparison follows.
    if (l->slantCount >= 0 && b->slantCount >= 0) return kRefuse;
  } else if (ovB == 0) {
    toFinal = true;
  }
  if (!toFinal && ovBT < ovT) toFinal = true;
  if (!toFinal) {
    // kMerge here only means "not refused"; the real outcome is chosen after the rival comparison.
    auto leftRule = [&] { return dxB > 0 || gT >= rival.best ? kRefuse : kMerge; };
    if (dx < 0) {
      if (leftRule() == kRefuse) return kRefuse;
    } else if (dx == 0) {
      if (!(ovT > 0 && dxB < 0) && leftRule() == kRefuse) return kRefuse;
    } else if (dxB <= 0) {
      if (!(dx <= HSFONT && ovT > 0 && dxB < 0)) return kRefuse;
    } else {
      // C lies to the right of both last components. It must be within a font of T or nearer to it
      // than to the rival's, and then either share rows with T while neither line rises, or share
      // rows with neither while T is closer vertically.
      bool near = dx <= HSFONT || dx < dxB;
      bool level = ovT >= 1 && l->slantCount <= 0 && b->slantCount <= 0;
      bool apart = ovT == 0 && ovBT == 0 && gT < rival.best;
      if (!(near && (level || apart))) return kRefuse;
    }
  }
  if (c->x0 <= t->x1) {
    int h = std::max(c->y1, t->y1) - std::min(c->y0, t->y0);
    if (h <= len || ovL >= 8000) return kMerge;
    if (ovT <= 5000 && (gT > VSPOINTI || c->height > VSPOINTI)) return kRefuse;
    // A component reaching beyond T on either side continues the line; one within T's columns
    // becomes part of T.
    return c->x0 < t->x0 || c->x1 > t->x1 ? kAppend : kMerge;
  }
  int g = HSFONT2;
  if (column_condition == 1) {
    g = loose_gap;
    bool small = (t->height <= VSPOINTI && t->width < C_SIZE) || (t->height < C_SIZE && t->width <= HSPOINTI);
    // A small first component, such as a list mark, may stand further from the text after it. This
    // limit replaces loose_gap, even a larger one.
    if (t == l->first && small) g = std::max(2 * C_SIZE2, int(HSFONT2));
  }
  if (c->x0 - t->x1 > g) return kRefuse;
  if (ovB <= 0 && ovT <= 0 && b && gT >= rival.best) return kRefuse;
  return kAppend;
}

// The decision of TryHorizontal turned by a quarter: lines run from right to left and dy takes the
// place of dx. There is no rule for horizontal strokes, no merging on a large overlap alone, and
// the step limit is fixed at VSFONT2.
Outcome TryVertical(const sectionblock* s, sectionline* l, rectblock* c, int len) {
  if (l->x1 < c->x0 - len) return kStop;
  rectblock* t = l->last;
  int ovL = Overlap(l->x0, l->x1, c->x0, c->x1), ovT = Overlap(t->x0, t->x1, c->x0, c->x1);
  Rival rival = FindRival(l, c, s->width, true);
  sectionline* b = rival.line;
  int gT = HGap(c, t), dy = c->y0 - t->y1;
  if (ovL == 0) {
    if (l->next && c->x0 < l->next->x1) return kRefuse;
    if (b && Gap(c->x0, c->x1, b->x0, b->x1) < Gap(c->x0, c->x1, l->x0, l->x1)) return kRefuse;
    if (dy < 0) return std::max(t->x1, c->x1) - std::min(t->x0, c->x0) <= len ? kMerge : kRefuse;
    if (dy > VSFONT05) return kRefuse;
    // Accepts a mark just right of the last component: with T's right edge at 200 and a point of
    // 10, C must start in 200..210.
    return t->x1 <= c->x0 && c->x0 <= t->x1 + HSPOINTI ? kAppend : kRefuse;
  }
  int ovB = rival.ovB, ovBT = rival.ovBT, dyB = rival.step;
  if (ovL < 5000 && ovB >= 5000 && l->slantCount >= 0 && b->slantCount >= 0) return kRefuse;
  if (ovB != 0 && ovBT >= ovT) {
    if (dy < 0) {
      if (dyB >= 0 || gT >= rival.best) return kRefuse;
    } else if (dy == 0) {
      if (!(ovT >= 1 && dyB < 0)) return kRefuse;
    } else if (dyB <= 0) {
      if (!(dy <= VSFONT && ovT > 0 && dyB < 0)) return kRefuse;
    } else {
      const sectionline* n = l->next;
      bool near = dy <= VSFONT || dy < dyB;
      bool level = ovT >= 1 && l->slantCount <= 0 && (!n || n->slantCount <= 0);
      bool apart = ovT == 0 && ovBT == 0 && gT < rival.best;
      if (!(near && (level || apart))) return kRefuse;
    }
  }
  if (t->y1 < c->y0) {
    if (t->y1 < c->y0 - VSFONT2) return kRefuse;
    if (ovB <= 0 && ovT <= 0 && b && gT > rival.best) return kRefuse;
    return kAppend;
  }
  int w = std::max(c->x1, t->x1) - std::min(c->x0, t->x0);
  if (w <= len) return kMerge;
  if (ovT <= 5000) return kRefuse;
  return c->y0 < t->y0 || c->y1 > t->y1 ? kAppend : kMerge;
}

void BuildLines(sectionblock* s, int16_t len, bool vertical) {
  int n = 0;
  rectblock** a = vertical ? hpsort_y_blocklist(s->compHead, &n) : hpsort_x_blocklist(s->compHead, &n);
  if (!a) return;
  int merged = 0;
  for (int i = 0; i < n; ++i) {
    rectblock* c = a[i];
    // With no lines yet the loop does not run, and this value makes the first component start a
    // line.
    Outcome done = kRefuse;
    sectionline* l = s->lineHead;
    for (; l; l = l->next) {
      done = vertical ? TryVertical(s, l, c, len) : TryHorizontal(s, l, c, len);
      if (done != kRefuse) break;
    }
    if (done == kAppend) Append(l, c, vertical);
    else if (done == kMerge) {
      Merge(l, c, vertical);
      ++merged;
    }
    else if (vertical) add_vline_to_section(s, new_sectionline(c));
    else add_hline_to_section(s, new_sectionline(c));
  }
  // The components now live in the lines and are counted there; merged pieces are not.
  s->compHead = s->compTail = nullptr;
  // Twelve components of which two were merged leave 10; the merged pieces are counted in their
  // head block's textCount instead.
  s->compCount = int16_t(n - merged);
  bm_free_tmpmem(a, size_t(n) * sizeof(rectblock*));
}

// Searches from the tail and stops at an equal key, so a line goes behind those with the same
// position. after is null when the line belongs in front of all others.
void InsertLine(sectionblock* s, sectionline* line, bool vertical) {
  sectionline* after = s->lineTail;
  if (vertical)
    while (after && after->x1 < line->x1) after = after->prev;
  else
    while (after && after->y0 > line->y0) after = after->prev;
  list_insert_after(reclist<sectionline>{s->lineHead, s->lineTail}, after, line);
  line->owner = s;
  ++s->lines;
}

// Merges the fragments of one row (or column), then numbers the lines.
void SortLines(sectionblock* s, bool vertical) {
  // Building only widened the edges, and the tests below read the height, so the sizes are brought
  // up to date first.
  for (sectionline* l = s->lineHead; l; l = l->next) set_rect(l, l->x0, l->y0, l->x1, l->y1);
  sectionline* p = s->lineHead;
  // After a merge p stays and meets the line that followed l, so a row broken into several
  // fragments closes up in one pass.
  for (sectionline* l = p ? p->next : nullptr; l; l = p->next) {
    uint16_t cP[2] = {0, 0}, cL[2] = {0, 0};
    cover_rect(rect_of(p), rect_of(l), cP);
    cover_rect(rect_of(l), rect_of(p), cL);
    bool inside = (cP[0] == 10000 && cP[1] == 10000) || (cL[0] == 10000 && cL[1] == 10000);
    bool merge;
    if (vertical) {
      merge = ((cP[0] >= 5000 || cL[0] >= 5000) && cP[1] == 0 && Gap(l->y0, l->y1, p->y0, p->y1) < C_SIZE3) ||
              inside;
    } else {
      bool row = cP[0] == 0 && Gap(l->x0, l->x1, p->x0, p->x1) < C_SIZE3 && (cP[1] >= 5000 || cL[1] >= 5000);
      // A flat fragment whose columns lie wholly within the next line, such as accents split off
      // above it, joins if both together stay within C_SIZE2. One that begins with a horizontal
      // stroke stays separate.
      bool marks = cP[0] == 10000 && p->height <= VSPOINTI && !(p->first->kind & kKindHLine) &&
                   l->y1 - p->y0 <= C_SIZE2;
      merge = row || inside || marks;
    }
    if (!merge) {
      p = l;
      continue;
    }
    p->last->next = l->first;
    l->first->prev = p->last;
    p->last = l->last;
    p->next = l->next;
    if (l->next) l->next->prev = p;
    else s->lineTail = p;
    grow_box(p, l);
    // The components belong to p now; the record l is only taken out of the list.
    l->prev = l->next = nullptr;
    --s->lines;
  }
  uint16_t number = 0;
  for (sectionline* l = s->lineHead; l; l = l->next) {
    l->number = ++number;
    s->lineTail = l;
  }
}

}  // namespace

sectionline* new_sectionline(rectblock* c) {
  sectionline* line = static_cast<sectionline*>(bm_zmem_man(sizeof(sectionline)));
  line->first = line->last = c;
  // This cuts C out of its old chain, so a caller going through a chain must hold the remaining
  // components some other way, as BuildLines does with its sorted array.
  c->prev = c->next = nullptr;
  line->x0 = c->x0;
  line->x1 = c->x1;
  line->y0 = c->y0;
  line->y1 = c->y1;
  return line;
}

void get_horizontal_line(sectionblock* s, int16_t len) { BuildLines(s, len, false); }
void get_vertical_line(sectionblock* s, int16_t len) { BuildLines(s, len, true); }

void h_slant(sectionline* line) {
  if (line->first == line->last) return;
  int m = MidY(line->last), p = MidY(line->last->prev);
  // y grows downwards, so middles at 50 and then 46 add +1, 46 and then 50 add -1, and equal ones
  // add nothing.
  line->slantCount = int16_t(line->slantCount + (m < p) - (m > p));
}

void v_slant(sectionline* line) {
  if (line->first == line->last) return;
  int m = MidX(line->last), p = MidX(line->last->prev);
  // For a column, a step to the right adds +1 and a step to the left -1.
  line->slantCount = int16_t(line->slantCount + (m > p) - (m < p));
}

void add_hline_to_section(sectionblock* s, sectionline* line) { InsertLine(s, line, false); }
void add_vline_to_section(sectionblock* s, sectionline* line) { InsertLine(s, line, true); }

void sort_line_v(sectionblock* s) { SortLines(s, false); }
void sort_line_h(sectionblock* s) { SortLines(s, true); }

int16_t get_len_for_make_line(const sectionblock* s) {
  int maxH = 0, maxW = 0, count = 0, sumH = 0, sumW = 0;
  for (const rectblock* c = s->compHead; c; c = c->next) {
    maxH = std::max(maxH, int(c->height));
    maxW = std::max(maxW, int(c->width));
    // Dots and thin strokes would pull the average down, so only components above a point both
    // ways are averaged.
    if (c->height > VSPOINTI && c->width > HSPOINTI) {
      ++count;
      sumH += c->height;
      sumW += c->width;
    }
  }
  bool vertical = s->dir == kDirVertical;
  int sum = vertical ? sumW : sumH, largest = vertical ? maxW : maxH;
  // A single counted component gives its own size, none gives 0.
  if (count < 2) return int16_t(sum);
  // One and a half times the average, rounded, but no more than the largest component. Sizes 20,
  // 20 and 50 give 10 * 90 / 3 = 300, then 450, then 455 / 10 = 45, which is under 50 and stands.
  return int16_t(std::min((3 * (10 * sum / count) / 2 + 5) / 10, largest));
}
