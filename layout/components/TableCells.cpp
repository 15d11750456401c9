/*
 * Turns the white areas of a table into cell records and gives each the text and non-text numbered
 * for it. table_group builds one cell per white, in the order of the whites, and fits its box to
 * the ink in the image. arrange_broken_table relies on that order: it walks cells and whites side
 * by side, then gathers text that belongs to no cell into extra cells. The remaining functions
 * judge blocks near a table or line: whether one is just part of the border, belongs to a thick
 * line, or can be flagged as a picture.
 */
#include "TableCells.h"

#include <algorithm>
#include <vector>

#include "BlockSelection.h"
#include "BlockTable.h"
#include "ComponentMeasures.h"
#include "Geometry.h"
#include "Nesting.h"
#include "RecordLists.h"
#include "bm.h"

namespace {

constexpr uint16_t kGreyHalftone = 0x20, kOpenCell = uint16_t(-1);

// Ink is bit 0 of the pixel byte; the other bits are ignored.
bool Black(uint8_t** image, int x, int y) { return image[y][x] & 1; }

bool RowInk(uint8_t** image, int y, int x0, int x1) {
  for (int x = x0; x <= x1; ++x)
    if (Black(image, x, y)) return true;
  return false;
}

bool ColumnInk(uint8_t** image, int x, int y0, int y1) {
  for (int y = y0; y <= y1; ++y)
    if (Black(image, x, y)) return true;
  return false;
}

white* NewWhite(int x0, int y0, int x1, int y1) {
  auto* w = static_cast<white*>(bm_zmem_man(sizeof(white)));
  set_rect(w, x0, y0, x1, y1);
  w->firstColumn = int16_t(x0);
  w->lastColumn = int16_t(x1);
  w->firstRow = int16_t(y0);
  w->lastRow = int16_t(y1);
  return w;
}

// A flat text cell moves its sides into the empty space around it.
void Widen(rectblock* c, const white* w, const rectblock* table, uint8_t** image, int rv, int rh) {
  // Each side moves through blank rows or columns for at most half a font unit and not past the
  // table. Rows go first, so the column scans cover the new height.
  int y = c->y0;
  for (int n = 0; n < VSFONT05 && y - 1 >= table->y0 && !RowInk(image, y - 1, c->x0, c->x1); ++n) --y;
  // The move counts only if the side stays more than rv inside the white; otherwise the old side
  // is kept, not a shortened move.
  if (y > w->y0 + rv) c->y0 = int16_t(y);
  y = c->y1;
  for (int n = 0; n < VSFONT05 && y + 1 <= table->y1 && !RowInk(image, y + 1, c->x0, c->x1); ++n) ++y;
  if (y < w->y1 - rv) c->y1 = int16_t(y);
  int x = c->x0;
  for (int n = 0; n < HSFONT05 && x - 1 >= table->x0 && !ColumnInk(image, x - 1, c->y0, c->y1); ++n) --x;
  if (x > w->x0 + rh) c->x0 = int16_t(x);
  x = c->x1;
  for (int n = 0; n < HSFONT05 && x + 1 <= table->x1 && !ColumnInk(image, x + 1, c->y0, c->y1); ++n) ++x;
  if (x < w->x1 - rh) c->x1 = int16_t(x);
}

void GrowRows(rectblock* c, const white* w, uint8_t** image, int rv) {
  // Blank rows are crossed while the scan is far from the white's edge, so separate ink is still
  // reached. Within rv of the edge the first blank row ends it: with w->y0 = 100 and rv = 3, a
  // blank row 120 is skipped but a blank row 103 stops the scan.
  for (int y = c->y0 - 1; y >= w->y0; --y) {
    if (RowInk(image, y, c->x0, c->x1)) c->y0 = int16_t(y);
    else if (y <= w->y0 + rv) break;
  }
  for (int y = c->y1 + 1; y <= w->y1; ++y) {
    if (RowInk(image, y, c->x0, c->x1)) c->y1 = int16_t(y);
    else if (y >= w->y1 - rv) break;
  }
}

// A cell without non-text grows over the ink of its white.
void GrowOverInk(rectblock* c, const white* w, uint8_t** image, int rv, int rh) {
  GrowRows(c, w, image, rv);
  for (int x = c->x0 - 1; x >= w->x0; --x) {
    if (ColumnInk(image, x, c->y0, c->y1)) c->x0 = int16_t(x);
    else if (x <= w->x0 + rh) break;
  }
  for (int x = c->x1 + 1; x <= w->x1; ++x) {
    if (ColumnInk(image, x, c->y0, c->y1)) c->x1 = int16_t(x);
    else if (x >= w->x1 - rh) break;
  }
  // The rows are scanned again because the wider column range may now cover ink above or below
  // that the first scan missed.
  GrowRows(c, w, image, rv);
}

}  // namespace

void table_group(rectblock* table, uint8_t** image) {
  // Tenths rounded to whole pixels: 24 gives 2, 25 gives 3.
  int rv = (VSPOINT10 + 5) / 10, rh = (HSPOINT10 + 5) / 10;
  // Unclassified children become text before cells are filled, so that they are shared out by
  // number like other text. This happens even if the table has no whites.
  for (rectblock* t = table->nonTextHead; t;) {
    rectblock* next = t->next;
    if (t->kind == kKindUnclassified) {
      if (rectblock* first = t->nonTextHead) {
        list_unlink(nontext_list(t), first);
        list_append(text_list(t), first);
        ++t->textCount;
      }
      list_unlink(nontext_list(table), t);
      list_append(text_list(table), t);
      ++table->textCount;
      t->kind = kKindText;
    }
    t = next;
  }
  std::vector<white*> whites;
  for (white* w = table->whiteHead; w; w = w->next) whites.push_back(w);
  const int n = int(whites.size());
  if (!n) return;
  rectblock* cells = bm_block_rect(size_t(n));
  for (rectblock* t = table->textHead; t;) {
    // Appending to a cell rewrites the links of t, which is still in the table's list, so its
    // successor is read beforehand.
    rectblock* next = t->next;
    if (t->groupIndex >= 1 && t->groupIndex <= n) {
      rectblock* c = &cells[t->groupIndex - 1];
      if (!c->textHead) copy_box(t, c);
      else grow_box(c, t);
      list_append(text_list(c), t);
      ++c->textCount;
    }
    t = next;
  }
  for (int k = 0; k < n; ++k) {
    rectblock* c = &cells[k];
    white* w = whites[size_t(k)];
    int16_t before[4] = {0, 0, 0, 0};
    if (!c->textHead) {
      // A cell without text starts as a one-pixel column in the middle of its white, one row in
      // from top and bottom: a white 100..199 wide gives column 149. Growth over ink starts from
      // there.
      int mid = (w->x0 + w->x1) / 2;
      set_rect(c, mid, w->y0 + 1, mid, w->y1 - 1);
      std::copy(rect_of(c), rect_of(c) + 4, before);
    }
    // A white with sub-areas passes on its first and last column and row instead of its outer box.
    white* own = w->subCount ? NewWhite(w->firstColumn, w->firstRow, w->lastColumn, w->lastRow)
                             : NewWhite(w->x0, w->y0, w->x1, w->y1);
    c->whiteHead = c->whiteTail = own;
    c->innerGroups = 1;
    if (c->textHead && c->y1 - c->y0 + 1 < VSPOINTI) Widen(c, w, table, image, rv, rh);
    bool holdsNonText = false;
    // Reads the table's non-text list by number, so those blocks may be moved into the cells only
    // after this loop.
    for (const rectblock* t = table->nonTextHead; t && !holdsNonText; t = t->next) holdsNonText = t->groupIndex == k + 1;
    if (!holdsNonText) GrowOverInk(c, w, image, rv, rh);
    // An unchanged box means no ink was found, or growth was skipped because of non-text. The cell
    // takes the whole white as a region for now.
    if (!c->textHead && std::equal(before, before + 4, rect_of(c))) {
      copy_box(w, c);
      c->kind = kKindRegion;
    }
    // The sides were written directly above; running set_rect over them brings the height and
    // other derived values up to date.
    set_rect(c, c->x0, c->y0, c->x1, c->y1);
  }
  for (int k = 0; k < n; ++k) {
    cells[k].seq = uint16_t(k + 1);
    cells[k].groupIndex = uint16_t(k + 1);
  }
  for (rectblock* t = table->nonTextHead; t;) {
    rectblock* next = t->next;
    if (t->groupIndex >= 1 && t->groupIndex <= n) {
      rectblock* c = &cells[t->groupIndex - 1];
      list_unlink(nontext_list(table), t);
      list_append(nontext_list(c), t);
      // The cell was taken for empty only because its text list was; with non-text inside it is no
      // longer a plain region.
      if (c->kind == kKindRegion) c->kind = kKindUnclassified;
      grow_box(c, t);
    }
    t = next;
  }
  // Text was linked into the cells without being unlinked here, so the old heads are stale and
  // must be cleared before the cells are appended.
  table->nonTextHead = table->nonTextTail = nullptr;
  table->textHead = table->textTail = nullptr;
  table->textCount = 0;
  for (int k = 0; k < n; ++k) {
    list_append(nontext_list(table), &cells[k]);
    make_blk_table(&cells[k]);
  }
}

// R holds x0, x1, y0, y1 of the table. Returns 1 for a block that crosses a side and is nothing
// but line there, and 0 for one that touches no side or has no rows to examine.
int edge_of_table(rectblock* b, const int16_t* R) {
  int rx0 = R[0], rx1 = R[1], ry0 = R[2], ry1 = R[3];
  bool topCross = ry0 >= b->y0 && ry0 <= b->y1, bottomCross = ry1 >= b->y0 && ry1 <= b->y1;
  rectblock* d = b->textHead ? b->textHead : b;
  if (topCross || bottomCross) {
    if (b->height <= VSPOINTI) return 1;
    if (!d->rows) return 0;
    for (int i = 0; i < d->height; ++i) {
      // Rows within a point of the crossed side are the border line itself and may be wide; the
      // other rows may hold only a thin stub.
      if ((topCross && i < VSPOINTI) || (bottomCross && i >= d->height - VSPOINTI)) continue;
      const uint16_t* r = d->rows[i];
      // r[1 + 2 * r[0]] is the end of the last run, r[5] for two runs, so the test spans the whole
      // row including gaps.
      if (r && r[0] && r[1 + 2 * r[0]] - r[2] > HSPOINTI) return 0;
    }
    return 1;
  }
  bool leftCross = rx0 >= b->x0 && rx0 <= b->x1, rightCross = rx1 >= b->x0 && rx1 <= b->x1;
  if (!leftCross && !rightCross) return 0;
  if (b->width <= HSPOINTI) return 1;
  if (!d->rows) return 0;
  max_vertical(d);
  // The same test turned sideways, on the top and bottom of each column; it is reached only when
  // neither top nor bottom side is crossed.
  for (int i = 0; i < d->width; ++i) {
    if ((leftCross && i < HSPOINTI) || (rightCross && i >= d->width - HSPOINTI)) continue;
    if (d->columnRuns[2 * (i + 1) + 1] - d->columnRuns[2 * (i + 1)] > VSPOINTI) return 0;
  }
  return 1;
}

namespace {

// Ink of the table itself (its outline less its whites) inside a rectangle.
bool TableInkWithin(const rectblock* t, int x0, int x1, int y0, int y1) {
  // Without rows there is no known ink, so nothing is held to separate the blocks.
  if (!t->rows) return false;
  std::vector<std::pair<int, int>> holes;
  for (int y = std::max<int>(y0, t->y0); y <= std::min<int>(y1, t->y1); ++y) {
    holes.clear();
    auto add = [&](const white* w) {
      if (!w->rows || y < w->y0 || y > w->y1) return;
      const uint16_t* r = w->rows[y - w->y0];
      for (int k = 0; r && k < r[0]; ++k) holes.emplace_back(r[2 + 2 * k], r[3 + 2 * k]);
    };
    for (const white* w = t->whiteHead; w; w = w->next) {
      add(w);
      for (int k = 0; k < w->subCount; ++k) add(&w->subAreas[k]);
    }
    const uint16_t* r = t->rows[y - t->y0];
    for (int k = 0; r && k < r[0]; ++k)
      for (int x = std::max<int>(r[2 + 2 * k], x0); x <= std::min<int>(r[3 + 2 * k], x1); ++x) {
        // A pixel counts as ruling only if no white or sub-area covers it in this row; one such
        // pixel is enough.
        bool hole = false;
        for (auto& h : holes) hole = hole || (x >= h.first && x <= h.second);
        if (!hole) return true;
      }
  }
  return false;
}

// Direct neighbours count as touching: a block ending at 9 touches an area starting at 10, but not
// one starting at 11.
bool Touches(const int16_t* a, int x0, int x1, int y0, int y1) {
  return a[0] <= x1 + 1 && x0 <= a[1] + 1 && a[2] <= y1 + 1 && y0 <= a[3] + 1;
}

void TakeInside(rectblock* from, rectblock* start, rectblock* table) {
  int16_t R[4] = {table->x0, table->x1, table->y0, table->y1};
  // Stopping at the first block below the table relies on the list being ordered by y0.
  for (rectblock* t = start; t && t->y0 <= table->y1;) {
    rectblock* next = t->next;
    if (within_block(t, table)) {
      remove_textblock(t, from);
      // The block has already left its old list; one that is only part of the border is not handed
      // to the table either.
      if (!edge_of_table(t, R)) {
        t->groupIndex = 0;
        list_append(text_list(table), t);
        ++table->textCount;
      }
    }
    t = next;
  }
}

}  // namespace

void arrange_broken_table(rectblock* parent, rectblock* holder, rectblock* table) {
  TakeInside(parent, get_firstblk_from_table(parent, table), table);
  if (holder) TakeInside(holder, holder->textHead, table);
  white* w = table->whiteHead;
  // Cells and whites are paired by position, so neither list may be reordered between table_group
  // and this call.
  for (rectblock* c = table->nonTextHead; c && w; c = c->next, w = w->next) {
    for (rectblock* t = c->textHead; t;) {
      rectblock* next = t->next;
      if (t->groupIndex != c->groupIndex) {
        // A text with a foreign number stays if it touches the cell's white, and for a white with
        // sub-areas also its first-to-last extent. It then takes the cell's number; otherwise it
        // returns to the table to be grouped anew.
        bool keep = Touches(rect_of(t), w->x0, w->x1, w->y0, w->y1) &&
                    (!w->subCount || Touches(rect_of(t), w->firstColumn, w->lastColumn, w->firstRow, w->lastRow));
        if (keep) {
          t->groupIndex = c->groupIndex;
        } else {
          list_unlink(text_list(c), t);
          --c->textCount;
          list_append(text_list(table), t);
          ++table->textCount;
        }
      }
      t = next;
    }
  }
  std::vector<rectblock*> groups;
  while (rectblock* first = table->textHead) {
    rectblock* g = bm_block_rect(1);
    list_unlink(text_list(table), first);
    copy_box(first, g);
    list_append(text_list(g), first);
    g->textCount = 1;
    for (rectblock* t = table->textHead; t;) {
      rectblock* next = t->next;
      int16_t u[4];
      combine_rect(rect_of(t), rect_of(g), u);
      // A text joins the group if it overlaps it or if no ruling lies in the rectangle around
      // both. The group grows at once, so later texts are compared with the larger box.
      if (if_bs_rect_overlap(rect_of(t), rect_of(g)) || !TableInkWithin(table, u[0], u[1], u[2], u[3])) {
        list_unlink(text_list(table), t);
        list_append(text_list(g), t);
        ++g->textCount;
        grow_box(g, t);
      }
      t = next;
    }
    groups.push_back(g);
  }
  table->textCount = 0;
  for (size_t i = 0; i < groups.size(); ++i) {
    if (!groups[i]) continue;
    for (size_t j = i + 1; j < groups.size(); ++j) {
      if (!groups[j] || !if_bs_rect_overlap(rect_of(groups[i]), rect_of(groups[j]))) continue;
      while (rectblock* t = groups[j]->textHead) {
        list_unlink(text_list(groups[j]), t);
        list_append(text_list(groups[i]), t);
        ++groups[i]->textCount;
      }
      grow_box(groups[i], groups[j]);
      groups[j] = nullptr;
      j = i;  // the grown group may meet an earlier one now
    }
  }
  for (rectblock* g : groups) {
    if (!g) continue;
    g->kind = kKindText;
    g->groupIndex = 0;
    set_rect(g, g->x0, g->y0, g->x1, g->y1);
    if (!g->whiteHead) {
      white* own = NewWhite(g->x0, g->y0, g->x1, g->y1);
      // 65535 narrows to -1 here, so this white has no real last column, unlike those table_group
      // makes.
      own->lastColumn = int16_t(kOpenCell);
      g->whiteHead = g->whiteTail = own;
    }
    // The new cells go behind the existing ones, which keeps the earlier cells in step with their
    // whites.
    list_append(nontext_list(table), g);
  }
  if (holder) one_nontext_contained(holder, parent);
}

namespace {

bool DenseLeaf(rectblock* t, uint8_t** image) {
  if (t->textHead || t->nonTextHead || !t->rows) return false;
  // A density of 0 is taken as not yet measured and computed on demand.
  if (!t->blackPercent) block_density(image, t);
  return t->blackPercent > 97;
}

}  // namespace

void collect_thick_hline(rectblock* parent, rectblock* line, uint8_t** image) {
  // How far a piece may stick out beyond either end of the line; its rows must still overlap the
  // line's almost completely.
  int d = (HSFONT05 + HSPOINTI) / 2;
  for (rectblock* t = get_firstblk_from_table(parent, line); t && t->y0 <= line->y1;) {
    rectblock* next = t->next;
    int16_t larger;
    if (t->y1 >= line->y0 && t->x0 >= line->x0 - d && t->x1 <= line->x1 + d &&
        min_overlap(t->y0, t->y1, line->y0, line->y1, &larger) > 9799 && DenseLeaf(t, image)) {
      transfer_block(1, 0, t, parent, parent);
      t->kind = kKindHLine;
    }
    t = next;
  }
}

void collect_thick_vline(rectblock* parent, rectblock* line, uint8_t** image) {
  int d = (VSPOINTI + VSFONT05) / 2;
  // Starts at the head of the list, so pieces ending up to d rows above the line are met as well.
  for (rectblock* t = parent->textHead; t && t->y0 <= line->y1 + d;) {
    rectblock* next = t->next;
    int16_t larger;
    if (t->y1 >= line->y0 - d && t->x1 >= line->x0 && t->x0 <= line->x1 &&
        min_overlap(t->x0, t->x1, line->x0, line->x1, &larger) > 9799 && DenseLeaf(t, image)) {
      transfer_block(1, 0, t, parent, parent);
      t->kind = kKindVLine;
    }
    t = next;
  }
}

void hpic_square(rectblock* parent, rectblock* c) {
  // Anything over half the image in height or width is left unflagged.
  if (2 * c->height > IMAGE_HEIGHT || 2 * c->width > IMAGE_WIDTH) return;
  // Only a block larger than the font limits is checked against text: one overlapping neighbour
  // bigger than a point in either direction prevents the flag. Smaller blocks are flagged without
  // this check.
  if (c->height > MAXFONT_VRI15 || c->width > MAXFONT_HRI15)
    for (rectblock* t = get_firstblk_from_table(parent, c); t && t->y0 <= c->y1; t = t->next)
      if (t != c && if_bs_rect_overlap(rect_of(t), rect_of(c)) && (t->width > HSPOINTI || t->height > VSPOINTI))
        return;
  c->flags |= kGreyHalftone;
}
