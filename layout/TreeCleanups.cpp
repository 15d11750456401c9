/*
 * Walks the section tree three times, moving nodes between each section's text list and non-text
 * list by their links alone. The first pass takes texts whose order is kOrderIgnored or above out
 * of the text lists or lets them fill a table cell, the second lifts the children of noise groups
 * into the parent, and the third sorts the lists and writes seq. Numbering belongs last, since a
 * node unlinked afterwards would leave a gap in the sequence.
 */
#include "TreeCleanups.h"

#include <algorithm>

#include "Geometry.h"
#include "RecordLists.h"
#include "RecordSorts.h"
#include "bm.h"

namespace {

// The range is 1-based and inclusive, columns in r[0] to r[1] and rows in r[2] to r[3]. FillCell
// reads the borders at r - 1 and r, so a start of 0 must be refused here.
bool RangeInBorders(const sectionblock* table, const sectionblock* cell) {
  const uint16_t* r = cell->cellRange;
  return table->columnBorders && table->rowBorders && r[0] >= 1 && r[0] <= r[1] && r[1] <= table->columns &&
         r[2] >= 1 && r[2] <= r[3] && r[3] <= table->lines;
}

// The only text of a cell keeps the cell filled: it spans the cell inside the ruling lines.
// A cell whose range lies outside the table's borders keeps the text's own rectangle.
void FillCell(sectionblock* table, sectionblock* t, sectionblock* cell) {
  if (RangeInBorders(table, cell)) {
    const uint16_t* r = cell->cellRange;
    // Column c lies between columnBorders[c - 1] and columnBorders[c]. With borders at 100 and
    // 200, a cell from 98 to 205 gives the text x0 = 101, x1 = 199 and width 99.
    t->x0 = int16_t(std::max(table->columnBorders[r[0] - 1] + 1, int(cell->x0)));
    t->x1 = int16_t(std::min(int(cell->x1), table->columnBorders[r[1]] - 1));
    t->y0 = int16_t(std::max(table->rowBorders[r[2] - 1] + 1, int(cell->y0)));
    t->y1 = int16_t(std::min(int(cell->y1), table->rowBorders[r[3]] - 1));
    t->width = int16_t(t->x1 - t->x0 + 1);
    t->height = int16_t(t->y1 - t->y0 + 1);
  }
  t->kind = kKindText;
  t->attr = kAttrGroup;
  std::copy(cell->cellRange, cell->cellRange + 4, t->cellRange);
  t->lineHead = t->lineTail = nullptr;
}

void IgnoredInTable(sectionblock* table, sectionblock* t) {
  sectionblock* cell = t->cell;
  if (!cell) {
    list_unlink(text_list(table), t);
    return;
  }
  bool first = cell->textHead == t, last = cell->textTail == t;
  if (first && last) {
    FillCell(table, t, cell);
    return;
  }
  // A cell's run is a stretch of the table's own text list, so its end mark moves inward while t's
  // links still lead to its neighbours; only then is t unlinked.
  if (first) cell->textHead = t->next;
  else if (last) cell->textTail = t->prev;
  else return;  // inside a cell's run it stays
  list_unlink(text_list(table), t);
}

// Sorts a list by reading order (stably) and numbers it from `seq` on; returns the next number.
uint16_t Reorder(seclist list, bool sort, uint16_t seq) {
  int n = count_section(list.first);
  if (!n) return seq;
  auto** a = static_cast<sectionblock**>(bm_mem_man(size_t(n) * sizeof(sectionblock*)));
  int i = 0;
  for (sectionblock* s = list.first; s; s = s->next) a[i++] = s;
  if (sort) bbsort_wordoffset(reinterpret_cast<void**>(a), n, offsetof(sectionblock, order));
  list_relink(a, n, list.first, list.last);
  for (i = 0; i < n; ++i) a[i]->seq = seq++;
  // The release must name the newest high-end block with the size it was requested with, or the
  // arena refuses it and the analysis ends.
  bm_free_pmem(a, size_t(n) * sizeof(sectionblock*));
  return seq;
}

}  // namespace

// Returns 1 when a text moved into a group's non-text list here or deeper, and 0 when texts were
// only dropped or kept.
int rearrange_ignored_text(sectionblock* section) {
  int moved = 0;
  for (sectionblock *t = section->textHead, *next; t; t = next) {
    // The successor is read first because unlinking and appending rewrite t's links.
    next = t->next;
    if (t->order < kOrderIgnored) continue;
    if (section->kind & kKindTable) {
      IgnoredInTable(section, t);
    } else if (section->attr & kAttrGroup) {
      list_unlink(text_list(section), t);
      list_append(nontext_list(section), t);
      moved = 1;
    } else {
      list_unlink(text_list(section), t);
    }
  }
  for (sectionblock* n = section->nonTextHead; n; n = n->next)
    if (rearrange_ignored_text(n) == 1) moved = 1;
  return moved;
}

void clean_pnoise_dummynode(sectionblock* section) {
  sectionblock* last = section->nonTextTail;
  for (sectionblock *c = section->nonTextHead, *next; c; c = next) {
    // The tail noted before the loop ends the walk, so children appended from a dissolved group
    // are not visited again; the recursive call on c has already cleaned them.
    next = c == last ? nullptr : c->next;
    clean_pnoise_dummynode(c);
    if (c->kind != kKindNoise || !(c->attr & kAttrGroup)) continue;
    list_unlink(nontext_list(section), c);
    for (sectionblock *t = c->textHead, *tn; t; t = tn) {
      tn = t->next;
      list_append(text_list(section), t);
    }
    for (sectionblock *n = c->nonTextHead, *nn; n; n = nn) {
      nn = n->next;
      list_append(nontext_list(section), n);
    }
    c->textHead = c->textTail = c->nonTextHead = c->nonTextTail = nullptr;
  }
}

void reorder_tree(sectionblock* section) {
  // Non-text numbers continue after the text numbers: three texts and two non-text children get 1
  // to 3 and 4 to 5. A table's texts keep their link order, since sorting could tear apart the
  // runs its cells mark.
  uint16_t seq = Reorder(text_list(section), section->kind != kKindTable, 1);
  Reorder(nontext_list(section), true, seq);
  for (sectionblock* n = section->nonTextHead; n; n = n->next) reorder_tree(n);
}
