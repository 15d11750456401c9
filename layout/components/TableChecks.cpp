/*
 * Answers three yes-or-no questions about a component whose whites may be the cells of a table.
 * The tests set the white list against the ink or against the text list, where a text's groupIndex
 * is the 1-based position of its white. The frame test settles overlap, text and arrangement first
 * and asks for the thin border last. That border test overwrites the shared buffers pub_list1 and
 * pub_list2 and resets the component's maxVertical, so a caller must not keep values there across
 * a call.
 */
#include "TableChecks.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "BlockSelection.h"
#include "ComponentMeasures.h"
#include "FirstLevel.h"
#include "Geometry.h"
#include "WhiteTables.h"

namespace {

constexpr uint32_t kSpecCellTables = 0x10, kSpecWideWhites = 0x20, kSpecHalftoneDots = 0x40;

// Stretches of items that are not thin: one inside may be `inner` long, one touching either
// end `end` long.
template <typename Thin>
bool StretchesShort(int n, Thin thin, int inner, int end) {
  for (int i = 0; i < n;) {
    if (thin(i)) {
      ++i;
      continue;
    }
    int s = i;
    while (i < n && !thin(i)) ++i;
    int t = i - 1, len = t - s + 1;
    if (len > (s == 0 || t == n - 1 ? end : inner)) return false;
    // Item t + 1 either ended the stretch by being thin or lies past the end, so the scan resumes
    // behind it.
    i = t + 2;
  }
  return true;
}

// Runs are pairs starting at index 2, so with three runs the last one ends at r[7]. A row without
// ink yields the opposite side, which is also the start value of l or r; a row with neither ink
// nor white therefore counts as thin.
int FirstRun(const rectblock* c, int i, bool last) {
  const uint16_t* r = c->rows[i];
  if (!r || !r[0]) return last ? c->x0 : c->x1;
  return last ? r[1 + 2 * r[0]] : r[2];
}

}  // namespace

int table_edge_thin(rectblock* c) {
  if (!c->rows) return 0;
  int e = 2 * HSPOINTI, f = 2 * VSPOINTI;
  // In integers, a width of 1000 allows 17 at a corner, unless e is larger.
  int ex = std::max(e, c->width * 17 / 1000), ey = std::max(f, c->height * 17 / 1000);
  int16_t *l = pub_list1, *r = pub_list2;
  for (int y = c->y0; y <= c->y1; ++y) {
    l[y] = c->x1;
    r[y] = c->x0;
  }
  for (const white* w = c->whiteHead; w; w = w->next)
    for (int y = std::max<int>(w->firstRow, c->y0); y <= std::min<int>(w->lastRow, c->y1); ++y) {
      l[y] = std::min(l[y], w->firstColumn);
      r[y] = std::max(r[y], w->lastColumn);
    }
  int h = c->height, w = c->width;
  if (!StretchesShort(h, [&](int i) { return std::abs(l[c->y0 + i] - FirstRun(c, i, false)) <= e; }, f, ex)) return 0;
  if (!StretchesShort(h, [&](int i) { return std::abs(r[c->y0 + i] - FirstRun(c, i, true)) <= e; }, f, ex)) return 0;
  c->maxVertical = 0;
  max_vertical(c);
  // The same two buffers serve again, now indexed by column, so both side tests must be finished
  // here.
  int16_t *t = pub_list1, *b = pub_list2;
  for (int x = c->x0; x <= c->x1; ++x) {
    t[x] = c->y1;
    b[x] = c->y0;
  }
  for (const white* a = c->whiteHead; a; a = a->next)
    for (int x = std::max<int>(a->firstColumn, c->x0); x <= std::min<int>(a->lastColumn, c->x1); ++x) {
      t[x] = std::min(t[x], a->firstRow);
      b[x] = std::max(b[x], a->lastRow);
    }
  auto top = [&](int i) { return int(c->columnRuns[2 * (i + 1)]); };
  auto bottom = [&](int i) { return int(c->columnRuns[2 * (i + 1) + 1]); };
  if (!StretchesShort(w, [&](int i) { return std::abs(top(i) - t[c->x0 + i]) <= f; }, e, ey)) return 0;
  if (!StretchesShort(w, [&](int i) { return std::abs(bottom(i) - b[c->x0 + i]) <= f; }, e, ey)) return 0;
  return 1;
}

namespace {

bool PlainFrameTable(rectblock* c) {
  std::vector<white*> v;
  for (white* w = c->whiteHead; w; w = w->next) v.push_back(w);
  for (size_t i = 0; i < v.size(); ++i)
    for (size_t j = i + 1; j < v.size(); ++j)
      if (if_rect_overlap(v[i]->x0, v[i]->x1, v[i]->y0, v[i]->y1, v[j]->x0, v[j]->x1, v[j]->y0, v[j]->y1)) return false;
  for (size_t k = 0; k < v.size(); ++k) {
    bool held = false;
    for (const rectblock* t = c->textHead; t && !held; t = t->next) held = t->groupIndex == k + 1 && t->width > HSPOINTI;
    if (!held) return false;
  }
  size_t left = 0;
  for (size_t k = 1; k < v.size(); ++k)
    if (v[k]->x0 < v[left]->x0) left = k;
  // The first white sharing too little width with the leftmost one settles the answer. With fewer
  // than two whites there is none, and the result is false.
  for (size_t k = 0; k < v.size(); ++k) {
    if (k == left) continue;
    int16_t other;
    if (max_overlap(v[left]->x0, v[left]->x1, v[k]->x0, v[k]->x1, &other) < 5001)
      return fill_white_into_bound(c) > 60 && table_edge_thin(c);
  }
  return false;  // stacked one above the other
}

// Whites of a cell's size that no other white overlaps by a font size both ways.
int FreeCells(const rectblock* c) {
  int n = 0;
  for (const white* a = c->whiteHead; a; a = a->next) {
    if (a->lastColumn - a->firstColumn + 1 < HSFONT05 || a->lastRow - a->firstRow + 1 < VSFONT05) continue;
    bool covered = false;
    // Two large whites that overlap this much cover each other, so neither is counted.
    for (const white* b = c->whiteHead; b && !covered; b = b->next) {
      if (b == a) continue;
      int ox = std::min(a->x1, b->x1) - std::max(a->x0, b->x0) + 1;
      int oy = std::min(a->y1, b->y1) - std::max(a->y0, b->y0) + 1;
      covered = ox >= HSFONT && oy >= VSFONT;
    }
    if (!covered) ++n;
  }
  return n;
}

}  // namespace

int test_frame_for_table(rectblock* c) {
  if (!(spm_flag & (kSpecWideWhites | kSpecHalftoneDots))) return PlainFrameTable(c);
  if (c->width >= 2 * MAXFONT_HRI && c->height >= 2 * MAXFONT_VRI) return PlainFrameTable(c);
  // Reached only by a component that is under twice the largest font in at least one direction.
  if (spm_flag & kSpecHalftoneDots) return 1;
  if (FreeCells(c) >= 2) return 1;
  return PlainFrameTable(c);
}

int most_cell_filled(const rectblock* c) {
  if (spm_flag & kSpecCellTables) return 1;
  int big = 0, count = 0;
  for (const white* w = c->whiteHead; w; w = w->next, ++count)
    if (w->height >= HSFONT05 && w->width >= HSFONT05) ++big;
  int filled = 0;
  for (int k = 1; k <= count; ++k)
    for (const rectblock* t = c->textHead; t; t = t->next)
      if (t->groupIndex == k && (t->height >= HSFONT05 || t->width >= VSFONT05)) {
        ++filled;
        break;
      }
  // With four big whites, two filled ones are needed; with nine, 9 / 2 asks for four.
  return !((filled < 2 && big < 5) || (big > 4 && filled < big / 2));
}
