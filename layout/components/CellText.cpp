/*
 * Regroups the text in the cells of ruled tables so that lines follow the table's rows and
 * columns. Sections lying side by side in a cell are joined first. Then the text lines of all
 * cells are counted per pixel row and per column, and gaps shared across the table become cuts:
 * row cuts decide which non-horizontal sections are lined up again horizontally, column cuts split
 * lines with wide gaps. Both passes use pub_list1 to pub_list3 as scratch, indexed by page
 * position, and the row pass must run first because it stores the line height that the column pass
 * reads.
 */
#include "CellText.h"

#include <algorithm>
#include <cstring>

#include "BlockSelection.h"
#include "FirstLevel.h"
#include "Geometry.h"
#include "LineRefinement.h"
#include "RecordLists.h"
#include "RecordSorts.h"
#include "SectionCombining.h"
#include "SectionMembership.h"
#include "TextLines.h"
#include "bm.h"

namespace {

constexpr uint32_t kSpecNoColumnCuts = 0x400;

void SetLineHeight(sectionblock* t, uint16_t h) { std::memcpy(t->stageData, &h, sizeof h); }

template <typename F>
void ForLineChain(sectionline* l, F f) {
  // The chain is bounded by the line's last component, not by a null link. The successor is read
  // before the call, so the callback may relink its component.
  for (rectblock* c = l->first; c;) {
    rectblock* next = c == l->last ? nullptr : c->next;
    f(c);
    c = next;
  }
}

// A line without components keeps the box it had.
void LineBoxFromComponents(sectionline* l) {
  bool first = true;
  ForLineChain(l, [&](rectblock* c) {
    if (first) set_rect(l, c->x0, c->y0, c->x1, c->y1);
    else grow_box(l, c);
    first = false;
  });
}

// Counts the pixels strictly between two ranges: 10-20 and 25-30 give 4, while touching or
// overlapping ranges give 0.
int Gap(int a0, int a1, int b0, int b1) { return std::max(0, std::max(a0, b0) - std::min(a1, b1) - 1); }

// L's components go to the end of P's chain and L leaves the section.
void JoinInto(sectionblock* s, sectionline* p, sectionline* l) {
  if (l->first) {
    p->last->next = l->first;
    l->first->prev = p->last;
    p->last = l->last;
    p->last->next = nullptr;
  }
  grow_box(p, l);
  remove_line_from_sec(l, s);
}

bool Joins(const sectionline* p, const sectionline* l) {
  // Cover is in ten-thousandths, so above 4999 means about half. Near neighbours with no common
  // columns must share that much height. A flat first line that is no ruling joins what it fully
  // shares columns with if the pair stays low. Lines without common rows join only across a small
  // gap and when the second is flat.
  int cx = cover_range(p->x0, p->x1, l->x0, l->x1), cy = cover_range(p->y0, p->y1, l->y0, l->y1);
  int cx2 = cover_range(l->x0, l->x1, p->x0, p->x1), cy2 = cover_range(l->y0, l->y1, p->y0, p->y1);
  if (cx == 0 && cy == 0) return false;
  if (cx == 0 && Gap(p->x0, p->x1, l->x0, l->x1) < C_SIZE3) return cy > 4999 || cy2 > 4999;
  if (cx == 10000) {
    if (cy == 10000) return true;
    if (p->height <= VSPOINTI && p->first && !(p->first->kind & kKindHLine) && l->y1 - p->y0 <= C_SIZE2) return true;
  }
  if (!(cx2 == 10000 && cy2 == 10000) && cy < 1)
    return !(Gap(p->y0, p->y1, l->y0, l->y1) >= VSPOINTI || l->height >= VSPOINTI || l->width <= HSPOINTI || cx < 1);
  return true;
}

void JoinLines(sectionblock* s) {
  // Repeats until a pass joins nothing, since a grown box can reach a line it missed before. Each
  // join removes a line, so the loop ends.
  for (bool changed = true; changed;) {
    changed = false;
    for (sectionline* l = s->lineHead; l; l = l->next) LineBoxFromComponents(l);
    for (sectionline* l = s->lineHead ? s->lineHead->next : nullptr; l;) {
      sectionline* next = l->next;
      if (Joins(l->prev, l)) {
        JoinInto(s, l->prev, l);
        changed = true;
      }
      l = next;
    }
    uint16_t n = 0;
    for (sectionline* l = s->lineHead; l; l = l->next) l->number = ++n;
  }
}

// Takes the section's components out of their lines and forms horizontal lines anew. The old line
// list is cleared only after block_of_line_to_sec has been given the section. A section smaller
// than a point both ways ends as a temporary picture without lines.
void Reline(sectionblock* s) {
  s->compCount = 0;
  s->compHead = s->compTail = nullptr;
  block_of_line_to_sec(s, s);
  s->lineHead = s->lineTail = nullptr;
  s->lines = 0;
  s->dir = kDirHorizontal;
  int16_t len = get_len_for_make_line(s);
  get_horizontal_line(s, len);
  refine_textsection(s, len, 1);
  if (s->width < HSPOINTI && s->height < VSPOINTI) {
    s->attr = kAttrTempPicture;
    s->lineHead = s->lineTail = nullptr;
    s->lines = 0;
    return;
  }
  JoinLines(s);
}

// Averages per section first, so long sections weigh no more than short ones: lines of 10 and 12
// in one and a single 21 in another give 16. Returns 0 when no line counts.
int MeanLineHeight(const sectionblock* table) {
  int sum = 0, sections = 0;
  for (const sectionblock* cell = table->nonTextHead; cell; cell = cell->next)
    for (const sectionblock* t = cell->textHead; t; t = t->next) {
      if (t->dir == kDirVertical) continue;
      int h = 0, n = 0;
      for (const sectionline* l = t->lineHead; l; l = l->next)
        if (l->height >= VSPOINTI) {
          h += l->height;
          ++n;
        }
      if (!n) continue;
      sum += h / n;
      ++sections;
    }
  return sections ? sum / sections : 0;
}

// Joins the first two sections that share a row and lie close enough, then returns at once because
// the list has changed. The caller repeats until it gets false.
bool JoinOnePair(sectionblock* cell, int m) {
  for (sectionblock* a = cell->textHead; a; a = a->next)
    for (sectionblock* b = cell->textHead; b; b = b->next) {
      if (a == b || a->y1 < b->y0 || b->y1 < a->y0) continue;
      if (Gap(a->x0, a->x1, b->x0, b->x1) >= std::max<int>(HSPOINTI, m / 2)) continue;
      combine_section(a, b, cell);
      reconfigure_sec_of_line(a);
      return true;
    }
  return false;
}

// The cut pairs in cuts[from..] from the first starting beyond lo, up to the first ending at
// or beyond hi.
template <typename F>
int ForPairs(const int16_t* cuts, int from, int count, int lo, int hi, F f) {
  // The pairs must be in ascending order. With (5,8), (12,15), (30,33) and limits 10 and 33, only
  // (12,15) is visited.
  int n = 0;
  for (int k = from; k < count; ++k) {
    int start = cuts[2 * k], end = cuts[2 * k + 1];
    if (start <= lo) continue;
    if (end >= hi) break;
    f(start, end);
    ++n;
  }
  return n;
}

void SortLineByX(sectionline* l) {
  int n = 0;
  ForLineChain(l, [&](rectblock*) { ++n; });
  if (n < 2) return;
  auto** a = static_cast<rectblock**>(bm_tmpmem_man(size_t(n) * sizeof(rectblock*)));
  int k = 0;
  ForLineChain(l, [&](rectblock* c) { a[k++] = c; });
  hpsort_wordoffset(reinterpret_cast<void**>(a), n, offsetof(rectblock, x0));
  for (int i = 0; i < n; ++i) {
    a[i]->prev = i ? a[i - 1] : nullptr;
    a[i]->next = i + 1 < n ? a[i + 1] : nullptr;
  }
  l->first = a[0];
  l->last = a[n - 1];
  bm_free_tmpmem(a, size_t(n) * sizeof(rectblock*));
}

// The line keeps what lies before c; a new line after it takes c and the rest.
sectionline* SplitLine(sectionblock* s, sectionline* l, rectblock* c) {
  // Component c must not be the first of its line, as the one before it becomes the new end. The
  // caller checks this.
  rectblock* last = l->last;
  rectblock* before = c->prev;
  sectionline* n = new_sectionline(c);
  n->last = last;
  c->prev = before->next = nullptr;
  l->last = before;
  n->owner = l->owner;
  LineBoxFromComponents(l);
  LineBoxFromComponents(n);
  n->prev = l;
  n->next = l->next;
  if (l->next) l->next->prev = n;
  else s->lineTail = n;
  l->next = n;
  ++s->lines;
  return n;
}

}  // namespace

// Valid once sep_ongaps_v has stored the height in the first bytes of stageData.
uint16_t table_line_height(const sectionblock* t) {
  uint16_t h;
  std::memcpy(&h, t->stageData, sizeof h);
  return h;
}

// Turns each slope into a single step by raising it to its top, first the rises, then the falls. 2
// 1 0 1 2 becomes 2 2 0 2 2, so a valley shrinks to its floor and str_sep finds clear edges.
int bhis_fm(int16_t* p, int first, int last) {
  for (int i = first; i < last;) {
    if (p[i + 1] <= p[i]) {
      ++i;
      continue;
    }
    int top = i + 1;
    while (top < last && p[top + 1] >= p[top]) ++top;
    std::fill(p + i + 1, p + top, p[top]);
    i = top;
  }
  for (int i = last; i > first;) {
    if (p[i - 1] <= p[i]) {
      --i;
      continue;
    }
    int top = i - 1;
    while (top > first && p[top - 1] >= p[top]) --top;
    std::fill(p + top + 1, p + i, p[top]);
    i = top;
  }
  return p[first];
}

// Reports each valley as the last position before the fall and the first after the rise: 2 2 0 2 2
// gives (1,3). For 'H' an empty floor needs steps of at least 2 on both sides, a floor of 1 steps
// of 6, a floor of 2 steps of 7, and higher floors are refused.
void str_sep(char direction, sectionblock*, const int16_t* p, int first, int last, int16_t* cuts, int* count) {
  int open = -1;
  for (int i = first + 1; i <= last; ++i) {
    if (p[i] < p[i - 1]) {
      if (open < 0) open = i;
    } else if (p[i] > p[i - 1] && open >= 0) {
      bool keep = true;
      if (direction == 'H') {
        int d1 = p[open - 1] - p[open], d2 = p[i] - p[i - 1], b = p[open];
        if (i - open < 1) keep = false;
        else if (b == 0) keep = d1 >= 2 && d2 > 1;
        else if (b > 2) keep = false;
        else keep = std::min(d1, d2) - b >= 5;
      }
      if (keep) {
        cuts[2 * *count] = int16_t(open - 1);
        cuts[2 * *count + 1] = int16_t(i);
        ++*count;
      }
      open = -1;
    }
  }
}

// Accepts the section when more cuts pass freely between its components than are crossed by one: 3
// free and 2 crossed fit, a tie does not. Starting at 1 skips the table's top border.
int fit_hsection(sectionblock*, sectionblock* s, const int16_t* cuts, int count) {
  int crossed = 0, free = 0;
  int n = ForPairs(cuts, 1, count, s->y0, s->y1, [&](int start, int end) {
    bool cross = false;
    for (sectionline* l = s->lineHead; l && !cross; l = l->next)
      ForLineChain(l, [&](rectblock* c) { cross = cross || (c->y0 <= start && c->y1 >= end); });
    ++(cross ? crossed : free);
  });
  return n && crossed < free;
}

int cut_hlines(sectionblock* table, sectionblock* s, const int16_t* cuts, int count) {
  if (!ForPairs(cuts, 0, count, s->x0, s->x1, [](int, int) {})) return 0;
  const int g = std::max<int>(HSPOINTI, table_line_height(table) / 2);
  for (sectionline* l = s->lineHead; l; l = l->next) SortLineByX(l);
  for (sectionline* l = s->lineHead; l; l = l->next) {
    sectionline* cut = nullptr;
    ForPairs(cuts, 0, count, l->x0, l->x1, [&](int start, int end) {
      // ForPairs keeps calling after a split, so later cuts are ignored here; the new line meets
      // them on its own turn.
      if (cut) return;
      rectblock* c = l->first;
      while (c && c->x1 < end) c = c == l->last ? nullptr : c->next;
      // The cut holds only if the component past it starts beyond the cut's left edge and leaves a
      // gap wider than g before it.
      if (c && c->x0 > start && c != l->first && c->x0 - c->prev->x1 + 1 > g) cut = SplitLine(s, l, c);
    });
    if (cut) l = cut->prev;  // the walk goes on with the new line
  }
  return 1;
}

void sep_ongaps_v(sectionblock* table) {
  int16_t *sum = pub_list1, *count = pub_list2, *cuts = pub_list3;
  std::fill(sum + table->y0, sum + table->y1 + 1, int16_t(0));
  std::fill(count + table->y0, count + table->y1 + 1, int16_t(0));
  int64_t total = 0, adds = 0;
  for (sectionblock* cell = table->nonTextHead; cell; cell = cell->next) {
    sectionblock* t = cell->textHead;
    if (!t || t->dir != kDirHorizontal) continue;
    for (sectionline* l = t->lineHead; l; l = l->next) {
      if (l->height < VSPOINTI && l->width < HSFONT) continue;
      if (l->width < HSPOINTI && l->height < VSFONT) continue;
      for (int y = std::max(l->y0, table->y0); y <= std::min(l->y1, table->y1); ++y) {
        sum[y] = int16_t(sum[y] + l->width);
        ++count[y];
        // Added once per pixel row, so tall lines weigh more: heights 10 and 20 give 500 / 30 =
        // 16.
        total += l->height;
        ++adds;
      }
    }
  }
  SetLineHeight(table, uint16_t(std::max<int64_t>(adds ? total / adds : 0, VSFONT / 2)));
  bhis_fm(count, table->y0, table->y1);

  int n = 0;
  const int16_t* rb = table->rowBorders;
  // Borders enter as pairs of equal ends, with the valleys of each row between them, which keeps
  // the list ascending for ForPairs.
  cuts[2 * n] = cuts[2 * n + 1] = rb[0];
  ++n;
  for (int r = 1; r <= table->lines; ++r) {
    str_sep('V', table, count, rb[r - 1], rb[r], cuts, &n);
    cuts[2 * n] = cuts[2 * n + 1] = rb[r];
    ++n;
  }
  for (sectionblock* cell = table->nonTextHead; cell; cell = cell->next) {
    sectionblock* t = cell->textHead;
    if (!t || t->dir == kDirHorizontal || !t->lineHead || !fit_hsection(table, t, cuts, n)) continue;
    Reline(t);
  }
}

void sep_ongaps_h(sectionblock* table) {
  const int g = std::max<int>(table_line_height(table) / 2, HSPOINTI);
  int16_t *cover = pub_list1, *count = pub_list2, *cuts = pub_list3;
  std::fill(cover + table->x0, cover + table->x1 + 1, int16_t(0));
  std::fill(count + table->x0, count + table->x1 + 1, int16_t(0));
  for (sectionblock* cell = table->nonTextHead; cell; cell = cell->next) {
    sectionblock* t = cell->textHead;
    if (!t || t->dir != kDirHorizontal) continue;
    t->picFlag = 0;
    for (sectionline* l = t->lineHead; l; l = l->next) {
      if (l->width < HSFONT2) continue;
      std::fill(cover + l->x0, cover + l->x1 + 1, int16_t(0));
      ForLineChain(l, [&](rectblock* c) {
        // Widening by g bridges gaps of up to 2g blank columns: with g = 4, components ending at
        // 20 and starting at 29 leave no hole, starting at 30 they do.
        for (int x = std::max(c->x0 - g, int(l->x0)); x <= std::min(c->x1 + g, int(l->x1)); ++x) ++cover[x];
      });
      // Covered, then uncovered, then covered again: a wide gap inside the line.
      int state = 0;
      for (int x = l->x0; x <= l->x1; ++x) {
        bool covered = cover[x] > 0;
        if (covered) ++count[x];
        if (state == 0 && covered) state = 1;
        else if (state == 1 && !covered) state = 2;
        else if (state == 2 && covered) t->picFlag = 1;
      }
    }
  }
  bhis_fm(count, table->x0, table->x1);
  int n = 0;
  const int16_t* cb = table->columnBorders;
  for (int c = 1; c <= table->columns; ++c) str_sep('H', table, count, cb[c - 1], cb[c], cuts, &n);
  for (sectionblock* cell = table->nonTextHead; cell; cell = cell->next) {
    sectionblock* t = cell->textHead;
    // Only sections where some line showed such a hole are cut.
    if (t && t->dir == kDirHorizontal && t->lineHead && t->picFlag == 1) cut_hlines(table, t, cuts, n);
  }
}

void break_txcel(sectionblock* table) {
  if (table->attr != kAttrRuled) return;
  int m = MeanLineHeight(table);
  if (VSPOINTI < m && m < VSFONT2)
    for (sectionblock* cell = table->nonTextHead; cell; cell = cell->next)
      while (JoinOnePair(cell, m)) {
      }
  table->cell = table->nonTextHead;
  sep_ongaps_v(table);
  if (!(spm_flag & kSpecNoColumnCuts)) sep_ongaps_h(table);
  // Splitting and relining change the line lists, so each tail is found again by walking.
  for (sectionblock* cell = table->nonTextHead; cell; cell = cell->next) {
    sectionblock* t = cell->textHead;
    if (!t) continue;
    sectionline* l = t->lineHead;
    while (l && l->next) l = l->next;
    t->lineTail = l;
  }
}

// Descends through regions only; the inside of a frame table is not searched for further tables.
void ftable_break_txcel(sectionblock* section) {
  for (sectionblock* c = section->nonTextHead; c; c = c->next) {
    if (c->kind == kKindFrameTable && c->attr == kAttrRuled) break_txcel(c);
    else if (c->kind == kKindRegion) ftable_break_txcel(c);
  }
}
