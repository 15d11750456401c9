/*
 * Cuts tables from one component by grouping its white rectangles and running the black-frame
 * search on a copy of the component for each group. Each white starts as its own cluster; clusters
 * merge by touch, then across thin rulings. One remaining cluster is tried with the whole
 * component; several are filtered by size, given bounds and tried in list order, and a table made
 * can narrow the bounds of later ones. The steps share the whites' working rectangles, which are
 * grown, reused as bounds and reset just before extraction, so their order matters.
 */
#include "WhiteAreaTables.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>

#include "BlockSelection.h"
#include "ComponentMeasures.h"
#include "FirstLevel.h"
#include "LargeWhites.h"
#include "NonTextSearch.h"
#include "RecordLists.h"
#include "RecordSorts.h"
#include "WhiteTableFrame.h"
#include "bm.h"

namespace {

// Bits of spm_flag. The loose bit accepts a single white, lowers the size limits, keeps clusters
// of one white and adds a merge step.
constexpr uint32_t kSpecOneWhite = 0x20, kSpecLoose = 0x40, kSpecDivideWhites = 0x200, kSpecFrameCells = 0x1000;

whitefortable*& ClusterNext(whitefortable* l) { return l->prev; }
whitefortable*& MemberNext(whitefortable* l) { return l->next; }

int Whites(const rectblock* c) {
  int n = 0;
  for (const white* w = c->whiteHead; w; w = w->next) ++n;
  return n;
}

void Union(white* a, const white* b) {
  a->firstColumn = std::min(a->firstColumn, b->firstColumn);
  a->lastColumn = std::max(a->lastColumn, b->lastColumn);
  a->firstRow = std::min(a->firstRow, b->firstRow);
  a->lastRow = std::max(a->lastRow, b->lastRow);
}

void AppendMember(whitefortable* a, whitefortable* b) {
  whitefortable* m = a;
  while (MemberNext(m)) m = MemberNext(m);
  MemberNext(m) = b;
}

int Clusters(whitefortable* list) {
  int n = 0;
  for (whitefortable* k = list; k; k = ClusterNext(k)) ++n;
  return n;
}

bool MeetsX(const white* a, const white* b) { return a->firstColumn <= b->lastColumn && b->firstColumn <= a->lastColumn; }
bool MeetsY(const white* a, const white* b) { return a->firstRow <= b->lastRow && b->firstRow <= a->lastRow; }
int WorkW(const white* w) { return w->lastColumn - w->firstColumn + 1; }
int WorkH(const white* w) { return w->lastRow - w->firstRow + 1; }

void Reset(white* w) {
  w->firstColumn = w->x0;
  w->lastColumn = w->x1;
  w->firstRow = w->y0;
  w->lastRow = w->y1;
}

// The copy is shallow and shares the source's white list until one of them is given another.
rectblock* CopyOf(const rectblock* c) {
  rectblock* t = bm_block_rect(1);
  *t = *c;
  t->prev = t->next = nullptr;
  return t;
}

void DivideWhenAsked(rectblock* t, uint8_t** image, outline_entry* collector) {
  if (!(spm_flag & kSpecDivideWhites)) return;
  if ((spm_flag & kSpecLoose) && chk_big_frame(t)) return;
  divide_large_whites(t, image, collector);
}

// The table flag makes mextract_tables return early if it meets this record later.
void Made(rectblock* t, const rectblock* c, rectblock* parent) {
  t->flags |= kCompWhiteTable;
  if (c->flags & kCompCopy) t->flags = uint16_t((t->flags & ~kCompCopy) | 0x2);
  if (t->maxVertical) t->maxVertical = uint16_t(max_vertical(t));
  add_rectblock(0x80FE, t, parent);
}

void LoseWhites(rectblock* c) {
  c->whiteHead = c->whiteTail = nullptr;
  c->innerGroups = 0;
  c->kind = kKindPicture;
}

// The pair merges of the loose option: cells of one row or one column close together.
bool LooseMerge(const white* a, const white* b) {
  int gapX = std::max(a->firstColumn, b->firstColumn) - std::min(a->lastColumn, b->lastColumn);
  int gapY = std::max(a->firstRow, b->firstRow) - std::min(a->lastRow, b->lastRow);
  if (std::max(WorkH(a), WorkH(b)) < MAXFONT_VRI && gapX < HSFONT2 && std::abs(a->firstRow - b->firstRow) < VSPOINTI &&
      std::abs(a->lastRow - b->lastRow) < VSPOINTI)
    return true;
  return std::max(WorkW(a), WorkW(b)) < MAXFONT_VRI && gapY < VSFONT2 &&
         std::abs(a->firstColumn - b->lastColumn) < HSPOINTI;
}

}  // namespace

void recover_white_modified_coords(rectblock* c) {
  for (white* w = c->whiteHead; w; w = w->next) Reset(w);
}

// Compares each value with the mean without dividing, by scaling both sides by n. For 10, 10, 13
// the sum is 33, and 13 * 3 - 33 = 6 fails tolerance 1 (limit 3) but passes 2 (limit 6). No values
// count as straight.
int check_straight(const int16_t* v, int n, int tolerance) {
  if (n <= 0) return 1;
  int64_t sum = 0;
  for (int i = 0; i < n; ++i) sum += v[i];
  for (int i = 0; i < n; ++i)
    if (std::abs(int64_t(v[i]) * n - sum) > int64_t(tolerance) * n) return 0;
  return 1;
}

// Both need n of at least 1, since an empty range has no element to read.
int16_t minof(const int16_t* v, int n) { return *std::min_element(v, v + n); }
int16_t maxof(const int16_t* v, int n) { return *std::max_element(v, v + n); }

int valid_size(const white* w) {
  const bool loose = spm_flag & kSpecLoose;
  return WorkH(w) >= (loose ? VSFONT : VSFONT2) && WorkW(w) >= (loose ? HSFONT : HSFONT2);
}

// Measures how far the larger whites are from filling their bounding box; 0 means a full fill or
// no white large enough. Unpainted pixels count once, and those outside a row's left and right
// ends once more: a 10 by 10 box lacking its right 4 columns in 5 rows gives 20 + 20 = 40.
int32_t fill_white_into_semi_rect(const rectblock* c) {
  // The larger whites: at least a font size both ways.
  int x0 = 1 << 30, x1 = -1, y0 = 1 << 30, y1 = -1;
  for (const white* w = c->whiteHead; w; w = w->next) {
    if (w->width < HSFONT || w->height < VSFONT) continue;
    x0 = std::min<int>(x0, w->x0);
    x1 = std::max<int>(x1, w->x1);
    y0 = std::min<int>(y0, w->y0);
    y1 = std::max<int>(y1, w->y1);
  }
  if (x1 < 0) return 0;
  const int w = x1 - x0 + 1, h = y1 - y0 + 1;
  // Notches of the left and right profiles of the whites' row spans.
  int16_t *left = pub_list1, *right = pub_list2;
  // The inverted ends mark a row no white has reached, which later adds the full width.
  for (int y = y0; y <= y1; ++y) {
    left[y] = int16_t(x1 + 1);
    right[y] = int16_t(x0 - 1);
  }
  uint8_t** m = bm_cmatrix(h, w);
  int32_t painted = 0;
  for (const white* wh = c->whiteHead; wh; wh = wh->next) {
    if (wh->width < HSFONT || wh->height < VSFONT) continue;
    for (int y = wh->y0; y <= wh->y1; ++y) {
      left[y] = std::min(left[y], wh->x0);
      right[y] = std::max(right[y], wh->x1);
      for (int x = wh->x0; x <= wh->x1; ++x) {
        uint8_t& cell = m[y - y0][x - x0];
        if (!cell) {
          cell = 1;
          ++painted;
        }
      }
    }
  }
  int32_t notches = 0;
  for (int y = y0; y <= y1; ++y)
    if (left[y] <= right[y]) notches += (left[y] - x0) + (x1 - right[y]);
    else notches += w;
  bm_free_cmatrix(m, h, w);
  return notches + (int32_t(w) * h - painted);
}

// Both axes must be near, so close corners pass too. With a tolerance of 3, a white ending at
// column 100 reaches one starting at 103 but not at 104.
int cond_near_white(const white* a, const white* b) {
  const int tx = std::max<int>(HSPOINTI, 3), ty = std::max<int>(VSPOINTI, 3);
  return b->lastColumn + tx >= a->firstColumn && a->lastColumn >= b->firstColumn - tx && b->lastRow + ty >= a->firstRow &&
         a->lastRow >= b->firstRow - ty;
}

// The gap counts the pixels strictly between: rows ending at 100 and starting at 104 give 3. The
// shared stretch must exceed 80 percent of both sides, so 81 passes against widths 90 and 100,
// while 80 fails.
int cond_near_white2(const white* a, const white* b) {
  if (MeetsX(a, b)) {
    if (MeetsY(a, b)) return 0;
    // The ruling between them, in pixels.
    int g = (a->lastRow < b->firstRow ? b->firstRow - a->lastRow : a->firstRow - b->lastRow) - 1;
    int common = std::min(a->lastColumn, b->lastColumn) - std::max(a->firstColumn, b->firstColumn) + 1;
    return g >= 1 && g <= 2 * VSPOINTI && 100 * common > 80 * WorkW(a) && 100 * common > 80 * WorkW(b);
  }
  if (!MeetsY(a, b)) return 0;
  int g = (a->lastColumn < b->firstColumn ? b->firstColumn - a->lastColumn : a->firstColumn - b->lastColumn) - 1;
  int common = std::min(a->lastRow, b->lastRow) - std::max(a->firstRow, b->firstRow) + 1;
  return g >= 1 && g <= 2 * HSPOINTI && 100 * common > 80 * WorkH(a) && 100 * common > 80 * WorkH(b);
}

// Returns 1 when more than one cluster is left; the early 0 makes the caller try the component as
// one table.
int cluster_white(rectblock* c, whitefortable** list, int (*near)(const white*, const white*)) {
  if ((spm_flag & kSpecLoose) && c->width < MAXFONT_HRI / 2 && c->height < MAXFONT_VRI / 2) return 0;
  // A grown union can come near a cluster passed over earlier, so passes repeat until one merges
  // nothing.
  for (bool merged = true; merged;) {
    merged = false;
    for (whitefortable* a = *list; a; a = ClusterNext(a))
      for (whitefortable *before = a, *b = ClusterNext(a); b;) {
        whitefortable* after = ClusterNext(b);
        if (near(a->area, b->area)) {
          Union(a->area, b->area);
          ClusterNext(before) = after;
          ClusterNext(b) = nullptr;
          AppendMember(a, b);
          merged = true;
        } else {
          before = b;
        }
        b = after;
      }
  }
  return Clusters(*list) > 1;
}

// Needs a first member, whose working rectangle is overwritten; the head already holds the union.
// The region starts as the whole component, and a neighbour ending at row 100 above a cluster
// starting at 110 moves its first row to 102. Neighbours sharing columns limit rows, those sharing
// only rows limit columns, and diagonal ones limit nothing.
void set_expandable_region(whitefortable* a, whitefortable* list, const rectblock* c) {
  white* r = MemberNext(a)->area;
  r->firstColumn = c->x0;
  r->lastColumn = c->x1;
  r->firstRow = c->y0;
  r->lastRow = c->y1;
  const white* w = a->area;
  for (whitefortable* k = list; k; k = ClusterNext(k)) {
    if (k == a || !k->count) continue;
    const white* o = k->area;
    if (MeetsX(w, o)) {
      if (o->lastRow + 2 < w->firstRow && o->lastRow > r->firstRow) r->firstRow = int16_t(o->lastRow + 2);
      if (o->firstRow - 2 > w->lastRow && o->firstRow < r->lastRow) r->lastRow = int16_t(o->firstRow - 2);
    } else if (MeetsY(w, o)) {
      if (o->lastColumn + 2 < w->firstColumn && o->lastColumn > r->firstColumn) r->firstColumn = int16_t(o->lastColumn + 2);
      if (o->firstColumn - 2 > w->lastColumn && o->firstColumn < r->lastColumn) r->lastColumn = int16_t(o->firstColumn - 2);
    }
  }
}

// Only a table wholly to one side of the cluster's union trims its region: one ending at row 80
// above a cluster starting at 90 moves the first row to 81.
void update_expandable_region(const rectblock* t, whitefortable* list) {
  for (whitefortable* k = list; k; k = ClusterNext(k)) {
    if (!k->count || !MemberNext(k)) continue;
    white* r = MemberNext(k)->area;
    const white* o = k->area;
    if (t->x0 <= r->lastColumn && r->firstColumn <= t->x1) {
      if (r->firstRow <= t->y1 && t->y1 < o->firstRow) r->firstRow = int16_t(t->y1 + 1);
      if (t->y0 <= r->lastRow && t->y0 > o->lastRow) r->lastRow = int16_t(t->y0 - 1);
    }
    // Uses the rows as just trimmed, so a table already cut off above or below leaves the columns
    // alone.
    if (t->y0 <= r->lastRow && r->firstRow <= t->y1) {
      if (r->firstColumn <= t->x1 && t->x1 < o->firstColumn) r->firstColumn = int16_t(t->x1 + 1);
      if (r->lastColumn >= t->x0 && t->x0 > o->lastColumn) r->lastColumn = int16_t(t->x0 - 1);
    }
  }
}

// Returns 1 once the component was tried, even if no table came out, and 0 when it was skipped.
int mextract_tables(rectblock* c, rectblock* parent, uint8_t** image, outline_entry* collector) {
  if (c->flags & kCompWhiteTable) {
    if (!(spm_flag & kSpecFrameCells)) c->flags &= uint16_t(~kCompWhiteTable);
    return 0;
  }
  if (Whites(c) < ((spm_flag & (kSpecOneWhite | kSpecLoose)) ? 1 : 4)) return 0;

  int n = 0;
  white** sorted = bbsort_whitelist(c->whiteHead, &n, offsetof(white, firstRow));
  whitefortable* list = nullptr;
  for (int i = n - 1; i >= 0; --i) {
    whitefortable* l = bm_whitefortable(sorted[i]);
    ClusterNext(l) = list;
    list = l;
  }
  // The ruling test runs only if touching left several clusters.
  const bool several = cluster_white(c, &list, cond_near_white) && cluster_white(c, &list, cond_near_white2);
  if (!several) {
    recover_white_modified_coords(c);
    rectblock* t = CopyOf(c);
    const int16_t b[4] = {c->x0, c->x1, c->y0, c->y1};
    DivideWhenAsked(t, image, collector);
    if (extract_white_neighbors(t, c, collector, b)) {
      Made(t, c, parent);
      LoseWhites(c);
      c->flags |= kCompDroppedByTables;
    } else {
      // The copy's list may have been changed during the attempt, so c takes it over as it now
      // stands.
      c->whiteHead = t->whiteHead;
      c->whiteTail = t->whiteTail;
      c->innerGroups = t->innerGroups;
    }
    bm_free_tmpmem(sorted, size_t(n) * sizeof(white*));
    return 1;
  }

  if (spm_flag & kSpecLoose)
    for (bool merged = true; merged;) {
      merged = false;
      for (whitefortable* a = list; a && !merged; a = ClusterNext(a))
        for (whitefortable *before = a, *b = ClusterNext(a); b && !merged; before = b, b = ClusterNext(b))
          if (LooseMerge(a->area, b->area)) {
            Union(a->area, b->area);
            ClusterNext(before) = ClusterNext(b);
            ClusterNext(b) = nullptr;
            AppendMember(a, b);
            merged = true;
          }
    }
  const bool loose = spm_flag & kSpecLoose;
  // A zero count retires a cluster without unlinking it; later loops skip it.
  for (whitefortable* a = list; a; a = ClusterNext(a))
    if (WorkH(a->area) < (loose ? VSFONT : VSFONT2) || WorkW(a->area) < (loose ? HSFONT : HSFONT2)) a->count = 0;
  for (whitefortable* a = list; a; a = ClusterNext(a)) {
    if (!a->count) continue;
    if (!MemberNext(a)) {
      if (!loose) {
        a->count = 0;
        continue;
      }
      // A lone white has no member to hold the region, so it gets a zeroed one, whose zero count
      // keeps it from being collected as a white below.
      auto* m = static_cast<whitefortable*>(bm_zmem_man(sizeof(whitefortable)));
      m->area = static_cast<white*>(bm_zmem_man(sizeof(white)));
      MemberNext(a) = m;
    }
    set_expandable_region(a, list, c);
  }
  int made = 0;
  for (whitefortable* a = list; a; a = ClusterNext(a)) {
    if (!a->count) continue;
    rectblock* t = CopyOf(c);
    const white* w = a->area;
    const white* r = MemberNext(a)->area;
    // Must be read before the members are reset, since both rectangles live in them. The bounds
    // reach at least one pixel past the union on every side: a union starting at column 40 gives
    // 39 or less.
    const int16_t b[4] = {int16_t(std::min(r->firstColumn, int16_t(w->firstColumn - 1))),
                          int16_t(std::max(r->lastColumn, int16_t(w->lastColumn + 1))),
                          int16_t(std::min(r->firstRow, int16_t(w->firstRow - 1))),
                          int16_t(std::max(r->lastRow, int16_t(w->lastRow + 1)))};
    t->whiteHead = t->whiteTail = nullptr;
    reclist<white> whites{t->whiteHead, t->whiteTail};
    int count = 0;
    // Relinking overwrites the chain these whites had in c, so c's old list cannot be walked
    // afterwards.
    for (whitefortable* m = a; m; m = MemberNext(m)) {
      if (!m->count) continue;
      Reset(m->area);
      m->area->prev = m->area->next = nullptr;
      list_append(whites, m->area);
      ++count;
    }
    t->innerGroups = int16_t(count);
    DivideWhenAsked(t, image, collector);
    if (extract_white_neighbors(t, c, collector, b)) {
      Made(t, c, parent);
      ++made;
      update_expandable_region(t, ClusterNext(a));
    }
  }
  // Done even when no table came out, because the whites of every tried cluster were relinked into
  // its copy.
  LoseWhites(c);
  if (made) c->flags |= kCompDroppedByTables;
  bm_free_tmpmem(sorted, size_t(n) * sizeof(white*));
  return 1;
}
