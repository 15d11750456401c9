/*
 * Rebuilds the text sections under one parent by merging those that overlap and cutting what still
 * overlaps into single lines. combine_littleskew fixes the order: texts merge in an array whose
 * entries turn null once absorbed, titles are poured using that same array, and later steps read
 * the parent's text list afresh. Stacks are turned into horizontal lines before the directions are
 * counted, so they enter the column analysis as horizontal text.
 */
#include "LittleSkew.h"

#include <algorithm>
#include <vector>

#include "BlockSelection.h"
#include "ColumnAnalysis.h"
#include "DecorativeLines.h"
#include "FirstLevel.h"
#include "Geometry.h"
#include "RecordLists.h"
#include "RecordSorts.h"
#include "SectionCombining.h"
#include "SectionDistances.h"
#include "SectionMembership.h"
#include "SectionUtilities.h"
#include "TextLines.h"
#include "bm.h"

namespace {

bool IsTitle(const sectionblock* s) { return (s->kind & 0xff) & 0x80; }
bool Overlap(const void* a, const void* b) {
  return if_bs_rect_overlap(static_cast<const int16_t*>(a), static_cast<const int16_t*>(b)) != 0;
}

std::vector<sectionblock*> TextsOf(sectionblock* s) {
  std::vector<sectionblock*> v;
  for (sectionblock* t = s->textHead; t; t = t->next) v.push_back(t);
  return v;
}

// One line of x made a section of its own, appended to s's text list.
void CutLines(sectionblock* x, sectionblock* s) {
  // x keeps its first line, so a section already cut is left alone by later calls.
  if (!x->lineHead || x->lineHead == x->lineTail) return;
  while (x->lineHead->next) {
    sectionline* l = x->lineHead->next;
    remove_line_from_sec(l, x);
    sectionblock* nsec = bm_sectionblock(1);
    if (x->dir == kDirVertical) add_vline_to_section(nsec, l);
    else add_hline_to_section(nsec, l);
    reconfigure_sec_of_line(nsec);
    nsec->dir = x->dir;
    nsec->parent = s;
    add_section(text_list(s), nsec);
  }
  x->textQuality = 0;
  reconfigure_sec_of_line(x);
}

// Pours the titles into the text they overlap, or the one-line text into them.
void PourTitles(sectionblock* s, std::vector<sectionblock*>& t) {
  std::vector<sectionblock*> m;
  // Collected first, because pouring moves sections while the loops below run; a null entry has
  // been absorbed.
  for (sectionblock* n = s->nonTextHead; n; n = n->next)
    if (IsTitle(n)) m.push_back(n);
  for (sectionblock*& title : m) {
    if (!title) continue;
    for (sectionblock*& e : t) {
      if (!e || !Overlap(rect_of(e), rect_of(title))) continue;
      // A one-line text goes into the title, which then looks further; any other text takes the
      // title and ends its search. A title overlapping a one-line and then a three-line text
      // absorbs the first and is poured into the second.
      if (line_of(e) != 1) {
        put_sec_into_secline(title, e, s);
        title = nullptr;
        break;
      }
      put_secline_into_sec(e, title, s);
      e = nullptr;
    }
    if (!title) continue;
    for (sectionblock*& k : m)
      if (k && k != title && Overlap(rect_of(k), rect_of(title))) {
        allblk_from_sec_to_sec(k, title, s);
        k = nullptr;
      }
  }
}

// Nothing of s's text other than t and o lies between the two.
bool NothingBetween(const sectionblock* s, const sectionblock* t, const sectionblock* o) {
  const int stop = std::min(t->y1, o->y1);
  for (const sectionblock* q = s->textHead; q; q = q->next) {
    if (q == t || q == o) continue;
    // Stopping here needs the list in order of y0, so StacksToLines sorts it before the walk.
    if (q->y0 > stop) break;
    // With t at columns 10 to 20 and o at 60 to 200, a section in the way must touch columns 20 to
    // 60 as well as the rows the two share or leave between them.
    if (q->y1 >= std::max(t->y0, o->y0) && q->x1 >= std::min(t->x1, o->x1) && q->x0 <= std::max(t->x0, o->x0))
      return false;
  }
  return true;
}

bool Neighbour(const sectionblock* s, const sectionblock* t, const sectionblock* o, const rectblock* c) {
  if (o == t || c->y0 > o->y1 || o->dir == kDirVertical) return false;
  if (o->dir == kDirOpen && o->height >= C_SIZE2) return false;
  if (std::max(t->x0, o->x0) - std::min(t->x1, o->x1) >= MAXFONT_HRI) return false;
  return NothingBetween(s, t, o);
}

rectblock* NextComponent(const sectionline* line, rectblock* c) { return c == line->last ? nullptr : c->next; }

// Whether each character of t's one line sits on a line of a horizontal neighbour. The
// neighbour search moves on to the next section once a character lies below every line of
// the current one, so the walk always ends.
bool StackOnLines(const sectionblock* s, const sectionblock* t) {
  const sectionline* line = t->lineHead;
  rectblock* c = line->first;
  const sectionblock* o = s->textHead;
  while (c) {
    for (; o; o = o->next) {
      if (o->y0 > c->y1) return false;
      if (Neighbour(s, t, o, c)) break;
    }
    if (!o) return false;
    const sectionline* l = o->lineHead;
    while (l && c->y0 > l->y1) l = l->next;
    if (!l) {
      // Below every line of o while within its rows: o can hold nothing more for c.
      o = o->next;
      continue;
    }
    for (;;) {
      int16_t less = 0;
      const int m = max_overlap(c->y0, c->y1, l->y0, l->y1, &less);
      // A weaker overlap is enough when character and line together span no more than C_SIZE2
      // rows.
      const bool match = (c->height < C_SIZE2 && m >= 7000) ||
                         (m >= 1 && std::max(c->y1, l->y1) - std::min(c->y0, l->y0) <= C_SIZE2);
      if (!match) return false;
      rectblock* before = c;
      c = NextComponent(line, c);
      // Components starting above the bottom of the line or of the previous component count as
      // part of the same character and are not tested. With a line at rows 100 to 130 matched by a
      // component at 102 to 115, one starting at 118 is skipped and one at 150 must match a later
      // line.
      while (c && (c->y0 < l->y1 || c->y0 < before->y1)) {
        before = c;
        c = NextComponent(line, c);
      }
      if (!c) return true;
      for (l = l->next; l && c->y0 > l->y1;) l = l->next;
      if (!l) break;  // the search resumes at o itself
    }
  }
  return true;
}

bool Candidate(const sectionblock* t) {
  // A section 20 wide qualifies from a height of 160; a squatter one needs two wide gaps between
  // successive components.
  if (8 * t->width <= t->height) return true;
  const sectionline* line = t->lineHead;
  int far = 0;
  for (rectblock* c = line->first; c && c != line->last; c = c->next) {
    const rectblock* d = c->next;
    if (std::max(0, std::max(c->y0, d->y0) - std::min(c->y1, d->y1)) >= C_SIZE15) ++far;
  }
  return far >= 2;
}

void StacksToLines(sectionblock* s) {
  sort_tntsec_of(text_list(s));
  for (sectionblock* t = s->textHead; t; t = t->next) {
    if (t->dir != kDirVertical || t->seq == 0 || !t->lineHead || t->lineHead != t->lineTail) continue;
    if (!Candidate(t) || !StackOnLines(s, t)) continue;
    // Once this chain is cleared the line is the only hold on the components, so they must go back
    // to the section before lineHead is cleared.
    t->compCount = 0;
    t->compHead = t->compTail = nullptr;
    block_of_line_to_sec(t, t);
    t->lineHead = t->lineTail = nullptr;
    t->lines = 0;
    // From here on t can also serve as a neighbour for stacks later in the list.
    t->dir = kDirHorizontal;
    get_horizontal_line(t, get_len_for_make_line(t));
    sort_line_v(t);
  }
}

void Columns(sectionblock* s, uint8_t dir) {
  std::vector<sectionblock*> a;
  for (sectionblock* t = s->textHead; t; t = t->next)
    if (t->dir == dir) a.push_back(t);
  // Non-text sections alone start no analysis.
  if (a.empty()) return;
  const uint8_t otherTitle = dir == kDirHorizontal ? kDirVertical : kDirHorizontal;
  for (sectionblock* n = s->nonTextHead; n; n = n->next)
    if (!(IsTitle(n) && n->dir == otherTitle)) a.push_back(n);
  if (dir == kDirHorizontal) h_column_analysis(a.data(), int(a.size()), s);
  else v_column_analysis(a.data(), int(a.size()), s);
}

}  // namespace

void combine_overlap_text(sectionblock** a, int n, sectionblock* s) {
  // A merged section may overlap entries already passed, so passes repeat until one merges
  // nothing. Each merge nulls an entry, which bounds the passes.
  for (bool merged = true; merged;) {
    merged = false;
    for (int i = 0; i < n; ++i) {
      if (!a[i]) continue;
      for (int j = 0; j < n; ++j) {
        if (j == i || !a[j] || !a[i] || !Overlap(rect_of(a[i]), rect_of(a[j]))) continue;
        int16_t flag = 0;
        const sectionblock* in = touch_other_ntsec(a[i], a[j], s, &flag);
        if (!flag) in = nullptr;
        // A non-text section in between keeps the two apart only if both have a settled direction
        // and it is neither a title nor flagged in 0x300.
        const bool apart = in && a[i]->dir != kDirOpen && a[j]->dir != kDirOpen && !IsTitle(in) &&
                           !(in->kind & 0x300);
        if (apart) continue;
        combine_section(a[i], a[j], s);
        a[j] = nullptr;
        merged = true;
      }
    }
  }
}

void split_overlap_text(sectionblock* s) {
  for (sectionblock* t = s->textHead; t; t = t->next)
    for (sectionblock* u = s->textHead; u; u = u->next) {
      // Cutting adds sections to the list being walked; the loops still end because one-line
      // sections are not cut again.
      if (u == t || !Overlap(rect_of(t), rect_of(u))) continue;
      CutLines(t, s);
      CutLines(u, s);
    }
}

void combine_h_littleskew(sectionblock* s) { Columns(s, kDirHorizontal); }
void combine_v_littleskew(sectionblock* s) { Columns(s, kDirVertical); }

void combine_littleskew(sectionblock* s) {
  if (!count_section(s->textHead)) return;
  std::vector<sectionblock*> t = TextsOf(s);
  combine_overlap_text(t.data(), int(t.size()), s);
  PourTitles(s, t);
  combine_littleline(s);
  split_overlap_text(s);
  if (DOCUMENT_T == 2) StacksToLines(s);
  int h = 0, v = 0;
  for (const sectionblock* k = s->textHead; k; k = k->next) {
    if (k->dir == kDirHorizontal) ++h;
    else if (k->dir == kDirVertical) ++v;
  }
  // The commoner direction goes first, horizontal on a tie, and the second analysis works on what
  // the first left.
  if (h < v) {
    combine_v_littleskew(s);
    combine_h_littleskew(s);
  } else {
    combine_h_littleskew(s);
    combine_v_littleskew(s);
  }
  if (!s->textHead) return;
  // The earlier array may name sections merged away since, so it is gathered again.
  t = TextsOf(s);
  combine_overlap_text(t.data(), int(t.size()), s);
  split_overlap_text(s);
}
