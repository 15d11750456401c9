/*
 * Turns the cells of a ruled table into a grid of rows and columns. init_cpform makes a cell list
 * from the table's children and their white areas, and Analyse derives the borders of each
 * direction from the cells' sides, numbers the cells by them and enters them in a matrix. Places
 * claimed twice are then resolved, empty ones filled, cells combined, and the contents of removed
 * cells handed out again. The cells' prev and next links are reused at each stage, so the order of
 * the stages matters. A table that cannot be analysed loses its children and becomes a picture.
 */
#include "RuledTables.h"

#include <algorithm>
#include <cstdlib>

#include "BlockSelection.h"
#include "BorderDecisions.h"
#include "BorderMeasures.h"
#include "DottedLines.h"
#include "FirstLevel.h"
#include "RecordLists.h"
#include "TableMatrix.h"
#include "WhiteDivision.h"
#include "bm.h"

namespace {

// The limit on places already follows from the sum: 128 borders give the most places when split 64
// by 64, which is 4096.
constexpr int kMostBordersOneWay = 127, kMostBorders = 128, kMostPlaces = 4096;

// Why a table cannot be analysed; it becomes a picture.
struct Rejected {};

// Border i has the cells ending at it in after[i], chained by prev, and those starting behind it
// in before[i], chained by next, so a cell can be in both at once. Rows and columns count from 1:
// a cell in before[2] and after[4] covers 3 to 4.
void Renumber(rl_list* l) {
  const bool rows = l->tag == 'V';
  for (int i = 0; i < l->count; ++i) {
    for (rectblock* x = l->after[size_t(i)]; x; x = x->prev) (rows ? wc_last_row(x) : wc_last_col(x)) = int16_t(i);
    for (rectblock* x = l->before[size_t(i)]; x; x = x->next)
      (rows ? wc_first_row(x) : wc_first_col(x)) = int16_t(i + 1);
  }
}

// A negative answer from the list gives up the whole table; table_preformat catches it.
void Enter(rl_list* l, int value, rectblock* after, rectblock* before, uint16_t flag) {
  if (rl_entry(l, value, after, before, flag) < 0) throw Rejected{};
}

// The border positions of one direction from the cells' sides.
void BorderPass(cpform* f, rl_list* l) {
  const bool rows = l->tag == 'V';
  rectblock* t = f->table;
  // The edge bits are 1 left, 2 top, 4 right and 8 bottom. A side whose bit is set proposes no
  // border of its own and is attached to an existing one further down.
  const uint8_t nearEdge = rows ? 2 : 1, farEdge = rows ? 8 : 4;
  Enter(l, rows ? t->y0 : t->x0, nullptr, nullptr, kRlFrame);
  Enter(l, rows ? t->y1 : t->x1, nullptr, nullptr, kRlFrame);
  for (rectblock* x : f->cells) x->prev = x->next = nullptr;
  for (rectblock* x : f->cells) {
    const white* w = x->whiteHead;
    // Borders lie just outside the white: one past its far side and one before its near side.
    if (!(w->edgeFlags & farEdge)) Enter(l, (rows ? w->y1 : w->x1) + 1, x, nullptr, kRlCellSide);
    if (!(w->edgeFlags & nearEdge)) Enter(l, (rows ? w->y0 : w->x0) - 1, nullptr, x, kRlCellSide);
  }
  rl_dotline(l, t);

  rl_reduce(l, l->minGap);
  l->skew = int32_t(rl_getskew(l, f->cellCount) * 10000);
  const long extent = rows ? t->width : t->height;
  l->skew = rl_limit_skew(l->skew, extent, l->unit);
  if (rl_mintv_fix(l, t)) rl_reduce(l, l->minGap);
  rl_thickline(l, t);
  // The loops below compare a cell's two numbers, so these must match the borders left after the
  // reductions above.
  Renumber(l);

  for (rectblock* x : f->cells) {
    if (!(x->whiteHead->edgeFlags & farEdge)) continue;
    int i = 0;
    if (rl_search(l, 0, rows ? x->y1 : x->x1, &i) >= 0) {
      int16_t& first = rows ? wc_first_row(x) : wc_first_col(x);
      // The far side cannot lie on border 0, nor before the cell's first row or column: if first
      // is 4 and border 2 was found, the cell is put at 4 and covers just that one.
      if (i == 0) i = 1;
      else if (first >= 1 && i < first) i = first;
      i = std::min(i, l->count - 1);
      x->prev = l->after[size_t(i)];
      l->after[size_t(i)] = x;
      (rows ? wc_last_row(x) : wc_last_col(x)) = int16_t(i);
    } else {
      Enter(l, rows ? t->y1 : t->x1, x, nullptr, kRlFrameAdded);
      // The new entry can shift the borders after it, so the numbers are taken again before the
      // next cell is looked at.
      Renumber(l);
    }
  }
  for (rectblock* x : f->cells) {
    if (!(x->whiteHead->edgeFlags & nearEdge)) continue;
    const int i0 = rl_last_at_or_before(l, rows ? x->y0 : x->x0);
    if (i0 >= 0) {
      int i = i0;
      const int last = rows ? wc_last_row(x) : wc_last_col(x);
      // Far sides were settled in the loop above, so a near side can give way to them: with last 3
      // and border 3 found, border 2 is taken and the cell starts at 3.
      if (last >= 1 && last <= i) i = last - 1;
      x->next = l->before[size_t(i)];
      l->before[size_t(i)] = x;
      (rows ? wc_first_row(x) : wc_first_col(x)) = int16_t(i + 1);
    } else {
      Enter(l, rows ? t->y0 : t->x0, nullptr, x, kRlFrameAdded);
      Renumber(l);
    }
  }
  rl_compact(l);
  Renumber(l);
  for (rectblock* x : f->cells) {
    // These cells take their range in this direction from their white record, whatever the chains
    // gave them.
    if (x->kind & kCellBoxIsRecord) {
      const white* w = x->whiteHead;
      if (rows) wc_first_row(x) = w->firstRow, wc_last_row(x) = w->lastRow;
      else wc_first_col(x) = w->firstColumn, wc_last_col(x) = w->lastColumn;
    } else {
      rl_set_bi(l, x, nullptr);
    }
  }
}

bool Fits(cpform* f, rectblock* x) {
  const int fc = wc_first_col(x), lc = wc_last_col(x), fr = wc_first_row(x), lr = wc_last_row(x);
  // Tested before the positions are read, as the numbers serve as indexes there. The white then
  // only has to touch the area between its borders; it need not lie within it.
  if (!(1 <= fc && fc <= lc && lc <= f->columns && 1 <= fr && fr <= lr && lr <= f->rowCount)) return false;
  const white* w = x->whiteHead;
  const std::vector<int16_t>& X = f->cols.pos;
  const std::vector<int16_t>& Y = f->rows.pos;
  return w->x1 >= X[size_t(fc - 1)] && w->x0 <= X[size_t(lc)] && w->y1 >= Y[size_t(fr - 1)] && w->y0 <= Y[size_t(lr)];
}

// The mean gap between different cells on either side of each inner border.
void Thickness(cpform* f, bool columns) {
  rl_list* l = columns ? &f->cols : &f->rows;
  const int inner = columns ? f->columns : f->rowCount, across = columns ? f->rowCount : f->columns;
  const int pointi = columns ? HSPOINTI : VSPOINTI;
  for (int k = 1; k < inner; ++k) {
    long sum = 0, n = 0;
    for (int j = 1; j <= across; ++j) {
      rectblock* a = columns ? f->at(k, j).cell : f->at(j, k).cell;
      rectblock* b = columns ? f->at(k + 1, j).cell : f->at(j, k + 1).cell;
      // A cell spanning the border lies on both sides of it and says nothing about its thickness.
      if (!a || !b || a == b) continue;
      const white* wa = a->whiteHead;
      const white* wb = b->whiteHead;
      if (wa->edgeFlags & (columns ? 4 : 8) || wb->edgeFlags & (columns ? 1 : 2)) continue;
      const int gap = columns ? wb->x0 - wa->x1 - 1 : wb->y0 - wa->y1 - 1;
      if (gap > 0 && gap < 2 * pointi) sum += gap, ++n;
    }
    // The mean is rounded up: gaps of 3, 4 and 4 give (11 + 2) / 3 = 4. A border without a usable
    // gap gets 0, as do the two outer ones.
    l->flag[size_t(k)] = uint16_t(n ? (sum + n - 1) / n : 0);
  }
  l->flag[0] = 0;
  l->flag[size_t(l->count - 1)] = 0;
}

// Borders under objects of the parent that overlap the table.
void Obscured(cpform* f) {
  rectblock* t = f->table;
  const std::vector<int16_t>& X = f->cols.pos;
  const std::vector<int16_t>& Y = f->rows.pos;
  const int C = f->columns, R = f->rowCount;
  for (rectblock* o = f->parent->nonTextHead; o; o = o->next) {
    if (o == t || (o->kind & (16 | 32))) continue;
    if (o->x1 < t->x0 || o->x0 > t->x1 || o->y1 < t->y0 || o->y0 > t->y1) continue;
    if (!(o->width >= VSFONT || o->height >= HSFONT)) continue;
    for (int r = 1; r <= R; ++r) {
      // The stretch tested is shortened at both ends by up to a sixth of the row, so objects that
      // only touch a neighbouring border near a corner count less.
      const int th = std::min<int>(VSPOINTI, (Y[size_t(r)] - Y[size_t(r - 1)]) / 6);
      for (int c = 0; c <= C; ++c) {
        const int x = X[size_t(c)];
        // The object is looked for no further from the border than halfway to the next one: with
        // borders at 100 and 140 the search from 140 stops at 120 or sooner. An outer border has
        // -1 on the side without a neighbour.
        const int lo = c > 0 ? std::max(x - HSFONT05, (X[size_t(c - 1)] + x) / 2) : -1;
        const int hi = c < C ? std::min(x + HSFONT05, (x + X[size_t(c + 1)]) / 2) : -1;
        // colBorder belongs to the right side of column c and rowBorder to the lower side of row
        // r, so column 0 and row 0 hold the table's left and top borders.
        if (ov_pair('V', o, Y[size_t(r - 1)] + th, Y[size_t(r)] - th, lo, x, hi)) f->at(c, r).colBorder = kBdObscured;
      }
    }
    for (int c = 1; c <= C; ++c) {
      const int th = std::min<int>(HSPOINTI, (X[size_t(c)] - X[size_t(c - 1)]) / 6);
      for (int r = 0; r <= R; ++r) {
        const int y = Y[size_t(r)];
        const int lo = r > 0 ? std::max(y - VSFONT05, (Y[size_t(r - 1)] + y) / 2) : -1;
        const int hi = r < R ? std::min(y + VSFONT05, (y + Y[size_t(r + 1)]) / 2) : -1;
        if (ov_pair('H', o, X[size_t(c - 1)] + th, X[size_t(c)] - th, lo, y, hi)) f->at(c, r).rowBorder = kBdObscured;
      }
    }
  }
}

bool Conflict(cpform* f) {
  for (int r = 1; r <= f->rowCount; ++r)
    for (int c = 1; c <= f->columns; ++c) {
      rectblock* x = f->at(c, r).cell;
      // Here the links chain the cells that claim the same place. One such place is flattened per
      // call and the scan starts afresh, as the matrix may have changed.
      if (x && (x->prev || x->next)) {
        while (x->prev) x = x->prev;
        mat_flatten(f, x);
        return true;
      }
    }
  return false;
}

void FillHoles(cpform* f) {
  for (int r = 1; r <= f->rowCount; ++r)
    for (int c = 1; c <= f->columns; ++c) {
      if (f->at(c, r).cell) continue;
      rectblock* x = cell_make();
      white* w = x->whiteHead;
      w->firstColumn = w->lastColumn = int16_t(c);
      w->firstRow = w->lastRow = int16_t(r);
      wc_first_col(x) = wc_last_col(x) = int16_t(c);
      wc_first_row(x) = wc_last_row(x) = int16_t(r);
      // The new cell covers one place and its box runs from border to border.
      set_rect(w, f->cols.pos[size_t(c - 1)], f->rows.pos[size_t(r - 1)], f->cols.pos[size_t(c)], f->rows.pos[size_t(r)]);
      copy_box(w, x);
      x->kind = kCellHole;
      f->at(c, r).cell = x;
    }
}

int Analyse(cpform* f) {
  rectblock* t = f->table;
  const int capacity = std::min(LIST_SIZE / 2, 512);
  const uint32_t mode = f->mode;
  rl_init(&f->rows, 'V', VSFONT2, (mode & kModeNearBorder) ? VSPOINTI : 2 * VSPOINTI, capacity, mode);
  rl_init(&f->cols, 'H', HSFONT2, (mode & kModeNearBorder) ? HSPOINTI : 2 * HSPOINTI, capacity, mode);
  BorderPass(f, &f->rows);
  BorderPass(f, &f->cols);
  // The positions outlive the lists.
  const int H = f->cols.count, V = f->rows.count;
  if (H > kMostBordersOneWay || V > kMostBordersOneWay || H + V > kMostBorders || H * V > kMostPlaces) throw Rejected{};
  f->columns = H - 1;
  f->rowCount = V - 1;
  f->stride = f->columns + 1;
  // One column and one row more than the grid has, for the borders at index 0; the places start
  // out zeroed.
  f->matrix = static_cast<mat_entry*>(bm_zmem_man(sizeof(mat_entry) * size_t(H) * size_t(V)));

  // The links still hold the chains of the column pass and must be cleared before mat_append uses
  // the cells.
  for (rectblock* x : f->cells) x->prev = x->next = nullptr;
  for (rectblock* x : f->cells) {
    if (Fits(f, x)) {
      white* w = x->whiteHead;
      w->firstColumn = wc_first_col(x);
      w->lastColumn = wc_last_col(x);
      w->firstRow = wc_first_row(x);
      w->lastRow = wc_last_row(x);
      mat_append(f, x);
      mbd_onfrmchild(f, x);
    } else if (!(x->kind & kCellBoxIsRecord)) {
      cp_remove(f, x);
    }
  }
  // This list also holds the cells init_cpform took out. Their numbers are cleared so that none
  // points into the grid.
  for (rectblock* x = f->removed; x; x = x->next) {
    white* w = x->whiteHead;
    if (w) w->firstColumn = w->lastColumn = w->firstRow = w->lastRow = 0;
    wc_first_col(x) = wc_last_col(x) = wc_first_row(x) = wc_last_row(x) = 0;
    mbd_onfrmchild(f, x);
  }
  Thickness(f, true);
  Thickness(f, false);
  Obscured(f);
  rl_mkfilter(&f->cols, &f->rows);
  rl_mkfilter(&f->rows, &f->cols);
  mat_setbd(f);
  mat_fixcord(f);
  mat_celldiv1(f);
  while (Conflict(f)) {
  }
  // From here every place of the grid has a cell, which the steps that follow can count on.
  FillHoles(f);
  mat_bd2cbd(f);
  while (mat_combine(f) > 0) {
  }
  mat_fixcord(f);
  for (rectblock* x = f->removed; x; x = x->next) {
    for (int pass = 0; pass < 2; ++pass)
      for (rectblock* y = pass ? x->nonTextHead : x->textHead; y;) {
        // The next child is fetched first, since handing out y can change its links.
        rectblock* next = y->next;
        cblk_dists(pass ? kNonTextMode : 1, f, y);
        y = next;
      }
  }
  mat_finalize(f);
  (void)t;
  return 1;
}

}  // namespace

// For an extent of 2000 and a skew of 300 the drift is 2000 * 300 / 10000 = 60; with a unit of 40
// that is over 20, so 20 is returned, a drift of only 4.
int rl_limit_skew(int skew, long extent, int unit) {
  // Half the unit taken as a skew value, not as a drift: a strongly skewed table is taken as
  // almost level.
  if (std::labs(extent * skew) / 10000 > unit / 2) return skew > 0 ? unit / 2 : -(unit / 2);
  return skew;
}

// Removed cells form a stack through next, so a cell must be out of any other list before it comes
// here.
void cp_remove(cpform* f, rectblock* cell) {
  cell->prev = nullptr;
  cell->next = f->removed;
  f->removed = cell;
}

void init_cpform(cpform* f, rectblock* table, rectblock* parent, uint8_t** image, uint32_t mode) {
  f->image = image;
  f->maxX = uint16_t(IMAGE_WIDTH - 1);
  f->maxY = uint16_t(IMAGE_HEIGHT - 1);
  f->table = table;
  f->parent = parent;
  f->mode = mode;
  f->removed = nullptr;
  f->matrix = nullptr;
  f->columns = f->rowCount = f->stride = 0;
  size_t count = 0;
  for (rectblock* x = table->nonTextHead; x; x = x->next) {
    const white* w = x->whiteHead;
    if (w && (w->flags & kCellSubAreas)) count += size_t(list_count(w->parts));
    else ++count;
  }
  f->cells.clear();
  f->cells.reserve(std::max<size_t>(64, count));
  auto enter = [&](rectblock* x) {
    x->seq = uint16_t(f->cells.size());
    x->whiteHead->sides = 0;
    wc_first_col(x) = wc_last_col(x) = wc_first_row(x) = wc_last_row(x) = 0;
    f->cells.push_back(x);
  };
  for (rectblock* x = table->nonTextHead; x;) {
    rectblock* next = x->next;
    white* w = x->whiteHead;
    if (!w) {
      x = next;
      continue;
    }
    // A white one pixel wide or high cannot be a cell; its contents are handed out at the end of
    // Analyse.
    if (w->x0 == w->x1 || w->y0 == w->y1) {
      list_unlink(nontext_list(table), x);
      cp_remove(f, x);
    } else if (w->flags & kCellWhole) {
      if (x->kind == kKindRegion) x->kind = kCellBoxIsRecord;
      // With all four bits set no side of this cell proposes a border.
      w->edgeFlags = 15;
      enter(x);
    } else {
      x->kind = x->kind == kKindRegion ? kCellBoxIsRecord : 0;
      if (w->lastColumn == -1) w->edgeFlags = 15;
      if (!(w->flags & kCellSubAreas)) {
        enter(x);
      } else {
        x->kind |= kCellDivided;
        // Each part becomes a cell with its own edge bits. The divided cell itself goes to the
        // removed list, so its contents are later shared out over the grid.
        for (white* p = w->parts; p; p = p->next) {
          rectblock* cell = cell_make();
          white* rec = cell->whiteHead;
          set_rect(rec, p->x0, p->y0, p->x1, p->y1);
          copy_box(rec, cell);
          cell->kind = kCellSubArea;
          rec->edgeFlags = p->edgeFlags;
          enter(cell);
        }
        list_unlink(nontext_list(table), x);
        cp_remove(f, x);
      }
    }
    x = next;
  }
  f->cellCount = int32_t(f->cells.size());
  for (rectblock* x : f->cells) {
    white* w = x->whiteHead;
    if (w->x0 <= table->x0) w->edgeFlags |= 1;
    if (w->y0 <= table->y0) w->edgeFlags |= 2;
    if (w->x1 >= table->x1) w->edgeFlags |= 4;
    if (w->y1 >= table->y1) w->edgeFlags |= 8;
    // Only parts of a divided cell can still be this thin here; both opposite sides are flagged, 5
    // being left and right, 10 top and bottom.
    if (w->x0 == w->x1) w->edgeFlags |= 5;
    if (w->y0 == w->y1) w->edgeFlags |= 10;
  }
}

int table_preformat(rectblock* table, rectblock* parent, uint8_t** image) {
  const uint32_t mode = (spm_flag & kSpecRuledVariants) ? 0x1f : 0;
  b5_dotlines(table, int(mode));
  b5_div_white(table, image, mode);
  cpform f;
  init_cpform(&f, table, parent, image, mode);
  try {
    return Analyse(&f);
  } catch (const Rejected&) {
    // The children's links may have been reused as chains by now, so the list cannot be kept; the
    // missing white tells b5_table_preformat to make the table a picture.
    table->nonTextHead = table->nonTextTail = nullptr;
    table->whiteHead = table->whiteTail = nullptr;
    return 0;
  }
}

void b5_table_preformat(rectblock* c, uint8_t** image) {
  for (rectblock* x = c->nonTextHead; x; x = x->next) {
    if (x->kind == kKindTable) {
      table_preformat(x, c, image);
      if (x->whiteHead) {
        // Tables nested in a cell are children of that cell, so each cell is walked in the same
        // way as c.
        for (rectblock* cell = x->nonTextHead; cell; cell = cell->next) b5_table_preformat(cell, image);
      } else {
        x->kind = kKindPicture;
      }
    } else if (x->kind == kKindRegion || x->kind == kKindPicture || x->kind == kKindFrameTable ||
               x->kind == kKindHalftone) {
      b5_table_preformat(x, image);
    }
  }
}
