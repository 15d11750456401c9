/*
 * Keeps a table's cells in a matrix of places and splits, joins and fills them until the table
 * record can be written. Columns and rows count from 1, the borders around them from 0, and a
 * cell's white record holds its ranges, box and drawn sides. Cells that meet on a place are linked
 * through prev and next into one chain; the place may point at any member, so walks start at the
 * head. A cell's places are cleared before its range changes and appended again afterwards.
 * mat_finalize comes last, since it reuses the links for the table's list and renumbers the
 * ranges.
 */
#include "TableMatrix.h"

#include <algorithm>
#include <vector>

#include "BlockSelection.h"
#include "ComponentPickup.h"
#include "RecordLists.h"
#include "bm.h"

namespace {

rectblock* ChainHead(rectblock* x) {
  while (x && x->prev) x = x->prev;
  return x;
}
bool InChain(rectblock* member, rectblock* any) {
  for (rectblock* x = ChainHead(any); x; x = x->next)
    if (x == member) return true;
  return false;
}
bool Shared(const rectblock* x) { return x->prev || x->next; }

// An empty place takes the cell. On an occupied one the cell's whole chain is hung behind the
// chain already there, and the place keeps its pointer. The membership test comes first because
// linking a chain to itself would make a loop that no walk could leave.
void AppendRange(cpform* f, rectblock* cell, int c0, int c1, int r0, int r1) {
  for (int r = r0; r <= r1; ++r)
    for (int c = c0; c <= c1; ++c) {
      mat_entry& e = f->at(c, r);
      if (!e.cell) {
        e.cell = cell;
        continue;
      }
      if (InChain(cell, e.cell)) continue;
      rectblock* end = e.cell;
      while (end->next) end = end->next;
      rectblock* head = ChainHead(cell);
      end->next = head;
      head->prev = end;
    }
}

bool TopLeft(const rectblock* x, int c, int r) {
  const white* w = x->whiteHead;
  return w->firstColumn == c && w->firstRow == r;
}

// Every cell of the matrix once, at its top-left place, in matrix order.
std::vector<rectblock*> TopLeftCells(cpform* f) {
  std::vector<rectblock*> v;
  for (int r = 1; r <= f->rowCount; ++r)
    for (int c = 1; c <= f->columns; ++c)
      for (rectblock* x = ChainHead(f->at(c, r).cell); x; x = x->next)
        if (TopLeft(x, c, r)) v.push_back(x);
  return v;
}

// The neighbours are joined to each other before the links are cleared, so the rest of the chain
// stays whole.
void Unlink(rectblock* x) {
  if (x->prev) x->prev->next = x->next;
  if (x->next) x->next->prev = x->prev;
  x->prev = x->next = nullptr;
}

// The order is x0, x1, y0, y1, unlike the x0, y0, x1, y1 that set_rect takes; the functions taking
// an inner rectangle rely on it.
void Shrunk(const white* w, int16_t* r) {
  r[0] = int16_t(w->x0 + 3);
  r[1] = int16_t(w->x1 - 3);
  r[2] = int16_t(w->y0 + 3);
  r[3] = int16_t(w->y1 - 3);
}

// Keeps a list sorted by y0, then x0. A component with the same corner as one in the list goes in
// front of it.
void InsertOrdered(blocklist l, rectblock* c) {
  rectblock* at = l.first;
  while (at && !(at->y0 > c->y0 || (at->y0 == c->y0 && at->x0 >= c->x0))) at = at->next;
  list_insert_after(l, at ? at->prev : l.last, c);
}

}  // namespace

rectblock* mat_chain_head(rectblock* cell) { return ChainHead(cell); }

rectblock* cell_make() {
  rectblock* c = bm_block_rect(1);
  auto* w = static_cast<white*>(bm_zmem_man(sizeof(white)));
  c->whiteHead = c->whiteTail = w;
  return c;
}

// A place is emptied when the cell is anywhere in its chain, so cells sharing the place lose it
// too and must be appended again. The chain links themselves stay.
void mat_clear_places(cpform* f, rectblock* cell) {
  const white* w = cell->whiteHead;
  for (int r = std::max<int>(w->firstRow, 1); r <= std::min<int>(w->lastRow, f->rowCount); ++r)
    for (int c = std::max<int>(w->firstColumn, 1); c <= std::min<int>(w->lastColumn, f->columns); ++c) {
      mat_entry& e = f->at(c, r);
      if (e.cell && InChain(cell, e.cell)) e.cell = nullptr;
    }
}

void mat_append(cpform* f, rectblock* cell) {
  const white* w = cell->whiteHead;
  AppendRange(f, cell, w->firstColumn, w->lastColumn, w->firstRow, w->lastRow);
}

// Takes one cell out of the matrix and returns the head of what is left of its chain, or null. The
// places of all chain members are emptied, so the caller has to append the rest again as well as
// the cell. The rest is found before Unlink, which wipes the links leading to it.
rectblock* mat_hold(cpform* f, rectblock* cell) {
  std::vector<rectblock*> chain;
  for (rectblock* x = ChainHead(cell); x; x = x->next) chain.push_back(x);
  for (rectblock* x : chain) mat_clear_places(f, x);
  rectblock* rest = cell->prev ? ChainHead(cell) : cell->next;
  Unlink(cell);
  return rest;
}

// Resolves a chain so that no two of its cells share a place. All members are taken out and those
// with content are appended by their wc_ ranges, which may link them anew. While a cell is still
// linked it is removed; once it stands alone its record takes the wc_ range. If A and B still
// meet, A goes and B, later in the order, stays.
void mat_flatten(cpform* f, rectblock* chain) {
  std::vector<rectblock*> cells;
  for (rectblock* x = ChainHead(chain); x; x = x->next) cells.push_back(x);
  for (rectblock* x : cells) mat_clear_places(f, x);
  for (rectblock* x : cells) x->prev = x->next = nullptr;
  for (rectblock* x : cells) {
    // A cell whose box is only its record holds nothing and is not placed again.
    if (x->kind & kCellBoxIsRecord) continue;
    AppendRange(f, x, wc_first_col(x), wc_last_col(x), wc_first_row(x), wc_last_row(x));
  }
  for (rectblock* x : cells) {
    if (x->kind & kCellBoxIsRecord) continue;
    white* w = x->whiteHead;
    if (!Shared(x)) {
      w->firstColumn = wc_first_col(x);
      w->lastColumn = wc_last_col(x);
      w->firstRow = wc_first_row(x);
      w->lastRow = wc_last_row(x);
      continue;
    }
    // Its places go to the chain's other cells that cover them, else stay empty.
    rectblock* other = x->prev ? ChainHead(x) : x->next;
    Unlink(x);
    for (int r = wc_first_row(x); r <= wc_last_row(x); ++r)
      for (int c = wc_first_col(x); c <= wc_last_col(x); ++c) {
        mat_entry& e = f->at(c, r);
        if (e.cell != x) continue;
        e.cell = nullptr;
        for (rectblock* y = other; y && !e.cell; y = y->next)
          if (wc_first_col(y) <= c && c <= wc_last_col(y) && wc_first_row(y) <= r && r <= wc_last_row(y)) e.cell = y;
      }
    cp_remove(f, x);
  }
}

void mat_fixcord(cpform* f) {
  const std::vector<int16_t>& X = f->cols.pos;
  const std::vector<int16_t>& Y = f->rows.pos;
  for (rectblock* x : TopLeftCells(f)) {
    white* w = x->whiteHead;
    // Column c lies between borders c - 1 and c, exclusive of both. With borders at 10, 50 and 90,
    // a cell over column 2 gets 51 to 89, and one over columns 1 and 2 gets 11 to 89.
    set_rect(w, X[size_t(w->firstColumn - 1)] + 1, Y[size_t(w->firstRow - 1)] + 1, X[size_t(w->lastColumn)] - 1,
             Y[size_t(w->lastRow)] - 1);
  }
}

// Splits a cell at border k of the list: the cell keeps the side before the border, and the
// returned new cell takes the side behind it. With columns 1 to 3 and k = 1 the cell keeps column
// 1 and the part gets 2 to 3. The cell must already be out of the matrix, as mat_hold leaves it,
// because its range changes here and neither half is placed.
rectblock* mat_do_div(rectblock* cell, const rl_list* list, int k) {
  const bool columns = list->tag == 'H';
  const int p = list->pos[size_t(k)];
  white* rec = cell->whiteHead;
  rectblock* texts = cell->textHead;
  rectblock* nonTexts = cell->nonTextHead;
  // The contents are detached before the cell is copied below; otherwise both halves would hold
  // the same lists.
  cell->textHead = cell->textTail = cell->nonTextHead = cell->nonTextTail = nullptr;
  cell->textCount = 0;
  cell->blockTable = nullptr;
  cell->kind = kCellBoxIsRecord;
  copy_box(rec, cell);

  rectblock* part = cell_make();
  white* prec = part->whiteHead;
  *part = *cell;
  *prec = *rec;
  // The structure copy overwrote the part's own record pointer with the cell's, so it is put back.
  // Without this both halves would change one record.
  part->whiteHead = part->whiteTail = prec;
  part->prev = part->next = nullptr;
  part->seq = uint16_t(cell->seq + 100 * k);
  if (columns) {
    set_rect(prec, p + 1, prec->y0, prec->x1, prec->y1);
    prec->firstColumn = int16_t(k + 1);
    set_rect(rec, rec->x0, rec->y0, p - 1, rec->y1);
    rec->lastColumn = int16_t(k);
  } else {
    set_rect(prec, prec->x0, p + 1, prec->x1, prec->y1);
    prec->firstRow = int16_t(k + 1);
    set_rect(rec, rec->x0, rec->y0, rec->x1, p - 1);
    rec->lastRow = int16_t(k);
  }
  copy_box(rec, cell);
  copy_box(prec, part);

  const int size = columns ? HSPOINTI / 2 : VSPOINTI / 2;
  const int tol = (columns ? HSPOINTI : VSPOINTI) > 5 ? size : 2;
  int16_t inCell[4], inPart[4];
  Shrunk(rec, inCell);
  Shrunk(prec, inPart);
  for (int pass = 0; pass < 2; ++pass) {
    const int mode = pass ? kNonTextMode : 1;
    for (rectblock* t = pass ? nonTexts : texts; t;) {
      rectblock* next = t->next;
      t->prev = t->next = nullptr;
      int lo = columns ? t->x0 : t->y0, hi = columns ? t->x1 : t->y1;
      // Pieces on one side of the border move whole, but those that stay within tol of it are
      // dropped. With p = 100 and tol = 2, a piece from 101 to 102 goes, while one from 101 to 103
      // is offered to the part. A piece touching the border is clipped into both halves.
      if (lo > p) {
        if (hi > p + tol) cell_append_cc_inside(mode, t, part, inPart);
      } else if (hi < p) {
        if (lo < p - tol) cell_append_cc_inside(mode, t, cell, inCell);
      } else {
        cell_clip_cc_inside(mode, t, cell, inCell);
        cell_clip_cc_inside(mode, t, part, inPart);
      }
      t = next;
    }
  }
  // Non-text alone has already replaced the box and cleared the flag in cell_append_cc; a half
  // without text gets both back.
  for (rectblock* x : {cell, part})
    if (!x->textHead) {
      x->kind = kCellBoxIsRecord;
      copy_box(x->whiteHead, x);
    }
  rl_set_bi(list, cell, cell);
  rl_set_bi(list, part, part);
  return part;
}

// Splits cells along drawn borders, first at column borders, then at row borders. A border counts
// only if it is drawn along the cell's full extent. Both halves return to the matrix at once, so a
// part reaching over further borders is met again at a later k: columns 1 to 3 split at 1, then 2
// to 3 at 2.
void mat_celldiv1(cpform* f) {
  for (int pass = 0; pass < 2; ++pass) {
    const bool columns = pass == 0;
    const int inner = columns ? f->columns : f->rowCount, across = columns ? f->rowCount : f->columns;
    for (int k = 1; k < inner; ++k)
      for (int j = 1; j <= across; ++j) {
        std::vector<rectblock*> here;
        mat_entry& e = columns ? f->at(k, j) : f->at(j, k);
        for (rectblock* x = ChainHead(e.cell); x; x = x->next) here.push_back(x);
        for (rectblock* x : here) {
          const white* w = x->whiteHead;
          int first = columns ? w->firstColumn : w->firstRow, last = columns ? w->lastColumn : w->lastRow;
          if (first > k || last <= k) continue;
          int lo = columns ? w->firstRow : w->firstColumn, hi = columns ? w->lastRow : w->lastColumn;
          bool drawn = true;
          for (int i = lo; i <= hi && drawn; ++i)
            drawn = bd_present(columns ? f->at(k, i).colBorder : f->at(i, k).rowBorder);
          if (!drawn) continue;
          rectblock* rest = mat_hold(f, x);
          rectblock* part = mat_do_div(x, columns ? &f->cols : &f->rows, k);
          std::vector<rectblock*> held;
          for (rectblock* y = ChainHead(rest); y; y = y->next) held.push_back(y);
          // mat_append links a cell together with its whole chain, so the old links are cut first
          // and only cells that still meet are linked again.
          for (rectblock* y : held) y->prev = y->next = nullptr;
          for (rectblock* y : held) mat_append(f, y);
          mat_append(f, x);
          mat_append(f, part);
          break;  // the place's chain changed
        }
      }
  }
}

// Turns the matrix's border words into sides of cells. A border drawn at one place is enough to
// mark the whole side of the cell there, and sides already set keep their value.
void mat_bd2cbd(cpform* f) {
  for (int r = 1; r <= f->rowCount; ++r)
    for (int c = 1; c <= f->columns; ++c) {
      rectblock* x = f->at(c, r).cell;
      if (!x) continue;
      white* w = x->whiteHead;
      if (w->lastColumn == c && bd_present(f->at(c, r).colBorder) && !cell_side(w, kSideRight))
        set_cell_side(w, kSideRight, 1);
      if (w->lastRow == r && bd_present(f->at(c, r).rowBorder) && !cell_side(w, kSideBottom))
        set_cell_side(w, kSideBottom, 1);
      if (w->firstRow == r && bd_present(f->at(c, r - 1).rowBorder) && !cell_side(w, kSideTop))
        set_cell_side(w, kSideTop, 1);
      if (w->firstColumn == c && bd_present(f->at(c - 1, r).colBorder) && !cell_side(w, kSideLeft))
        set_cell_side(w, kSideLeft, 1);
    }
  auto any = [&](int c0, int c1, int r0, int r1, int side) {
    for (int r = std::max(r0, 1); r <= std::min(r1, int(f->rowCount)); ++r)
      for (int c = std::max(c0, 1); c <= std::min(c1, int(f->columns)); ++c)
        if (rectblock* y = f->at(c, r).cell)
          if (cell_side(y->whiteHead, side)) return true;
    return false;
  };
  // A marked side also marks the facing sides of its neighbours, and that can travel: the top of
  // one narrow cell marks the bottom of a wide cell above, which marks the top of the next narrow
  // cell. Sides only go from unset to set here, so the loop ends.
  for (bool changed = true; changed;) {
    changed = false;
    for (rectblock* x : TopLeftCells(f)) {
      white* w = x->whiteHead;
      struct Rule {
        int side, c0, c1, r0, r1, other;
      } rules[] = {
          {kSideLeft, w->firstColumn - 1, w->firstColumn - 1, w->firstRow, w->lastRow, kSideRight},
          {kSideRight, w->lastColumn + 1, w->lastColumn + 1, w->firstRow, w->lastRow, kSideLeft},
          {kSideTop, w->firstColumn, w->lastColumn, w->firstRow - 1, w->firstRow - 1, kSideBottom},
          {kSideBottom, w->firstColumn, w->lastColumn, w->lastRow + 1, w->lastRow + 1, kSideTop},
      };
      for (const Rule& q : rules)
        if (!cell_side(w, q.side) && any(q.c0, q.c1, q.r0, q.r1, q.other)) {
          set_cell_side(w, q.side, 1);
          changed = true;
        }
    }
  }
}

// Joins neighbours with no ruling between them, if they cover the same rows (or columns) and their
// outer sides agree. Only the first cell's side is tested, which is enough once mat_bd2cbd has
// made facing sides agree. Of three open cells A, B, C in a row, the first pass joins A and B but
// not C, since the start of the joined cell is already behind the scan. The returned count tells a
// caller whether anything changed.
int mat_combine(cpform* f) {
  int joins = 0;
  auto join = [&](rectblock* x, rectblock* y) {
    mat_clear_places(f, x);
    mat_clear_places(f, y);
    cell_combine(x, y);
    mat_append(f, x);
    ++joins;
  };
  for (int r = 1; r <= f->rowCount; ++r)
    for (int c = 1; c <= f->columns; ++c) {
      rectblock* x = f->at(c, r).cell;
      if (!x || !TopLeft(x, c, r)) continue;
      const white* w = x->whiteHead;
      if (w->lastColumn >= f->columns) continue;
      rectblock* y = f->at(w->lastColumn + 1, r).cell;
      if (!y || y == x) continue;
      const white* v = y->whiteHead;
      if (v->firstRow == w->firstRow && v->lastRow == w->lastRow && !cell_side(w, kSideRight) &&
          cell_side(w, kSideTop) == cell_side(v, kSideTop) && cell_side(w, kSideBottom) == cell_side(v, kSideBottom))
        join(x, y);
    }
  for (int r = 1; r < f->rowCount; ++r)
    for (int c = 1; c <= f->columns; ++c) {
      rectblock* x = f->at(c, r).cell;
      if (!x || !TopLeft(x, c, r)) continue;
      const white* w = x->whiteHead;
      if (w->lastRow >= f->rowCount) continue;
      rectblock* y = f->at(c, w->lastRow + 1).cell;
      if (!y || y == x) continue;
      const white* v = y->whiteHead;
      if (v->firstColumn == w->firstColumn && v->lastColumn == w->lastColumn && !cell_side(w, kSideBottom) &&
          cell_side(w, kSideLeft) == cell_side(v, kSideLeft) && cell_side(w, kSideRight) == cell_side(v, kSideRight))
        join(x, y);
    }
  return joins;
}

// Moves the contents of the other cell over and widens the range to cover both. The other cell is
// expected to the right or below, as its right or bottom side becomes the joined one's. Places are
// left to the caller, and the record's coordinates are not updated; mat_fixcord derives them from
// the range.
rectblock* cell_combine(rectblock* cell, rectblock* other) {
  for (int pass = 0; pass < 2; ++pass)
    for (rectblock* t = pass ? other->nonTextHead : other->textHead; t;) {
      rectblock* next = t->next;
      cell_append_cc(pass ? kNonTextMode : 1, t, cell);
      t = next;
    }
  other->textHead = other->textTail = other->nonTextHead = other->nonTextTail = nullptr;
  other->textCount = 0;
  white* w = cell->whiteHead;
  const white* v = other->whiteHead;
  // Compared before the minimum is taken, after which the first columns and rows could no longer
  // tell on which side the other cell lay.
  const bool otherColumn = w->firstColumn != v->firstColumn, otherRow = w->firstRow != v->firstRow;
  w->firstColumn = std::min(w->firstColumn, v->firstColumn);
  w->lastColumn = std::max(w->lastColumn, v->lastColumn);
  w->firstRow = std::min(w->firstRow, v->firstRow);
  w->lastRow = std::max(w->lastRow, v->lastRow);
  if (otherColumn) set_cell_side(w, kSideRight, cell_side(v, kSideRight));
  if (otherRow) set_cell_side(w, kSideBottom, cell_side(v, kSideBottom));
  return cell;
}

// Puts a component into the text list for mode 1, else into the non-text list. The first component
// replaces the cell's box, which until then was its record's; later ones only grow it. The
// component's links are overwritten, so a caller walking its old list must have saved the next
// one.
void cell_append_cc(int mode, rectblock* c, rectblock* cell) {
  if (cell->kind & kCellBoxIsRecord) {
    cell->kind &= uint16_t(~kCellBoxIsRecord);
    copy_box(c, cell);
  } else {
    grow_box(cell, c);
  }
  c->prev = c->next = nullptr;
  if (mode == 1) {
    InsertOrdered(text_list(cell), c);
    ++cell->textCount;
  } else {
    InsertOrdered(nontext_list(cell), c);
  }
}

int cell_append_cc_inside(int mode, rectblock* c, rectblock* cell, const int16_t* r) {
  if (!(c->y1 > r[2] && c->y0 < r[3] && c->x1 > r[0] && c->x0 < r[1])) return 0;
  if (!cell_inchk2(c, r)) return 0;
  cell_append_cc(mode, c, cell);
  return 1;
}

// Tells whether a component reaches into the rectangle. For one over three fonts tall or wide, the
// rectangle is first narrowed by 3 on the sides it runs along, so that one merely grazing a side
// does not count: a range of 100 to 200 becomes 103 to 197. With row runs, one row whose span from
// first to last run crosses the range is enough, gaps included; without them the box decides.
int cell_inchk2(const rectblock* c, const int16_t* rect) {
  int x0 = rect[0], x1 = rect[1], y0 = rect[2], y1 = rect[3];
  if (c->x0 > x0 && c->x1 < x1 && c->y0 > y0 && c->y1 < y1) return 1;
  if (c->height > 3 * VSFONT && x1 - x0 > 18) x0 += 3, x1 -= 3;
  if (c->width > 3 * HSFONT && y1 - y0 > 18) y0 += 3, y1 -= 3;
  if (c->rows) {
    for (int y = std::max<int>(c->y0, y0); y <= std::min<int>(c->y1, y1); ++y) {
      const uint16_t* row = c->rows[y - c->y0];
      if (!row || !row[0]) continue;
      int s = row[2], e = row[3 + 2 * (row[0] - 1)];
      if (e > x0 && s < x1) return 1;
    }
    return 0;
  }
  return c->x1 > x0 && c->x0 < x1 && c->y1 > y0 && c->y0 < y1;
}

void cell_clip_cc_inside(int mode, rectblock* c, rectblock* cell, const int16_t* rect) {
  // A head block is clipped through its texts, one by one, and these go in as text whatever the
  // mode.
  if (c->flags & kCompHeadBlock) {
    for (rectblock* t = c->textHead; t;) {
      rectblock* next = t->next;
      cell_clip_cc_inside(1, t, cell, rect);
      t = next;
    }
    return;
  }
  if (!c->rows) return;
  const white* w = cell->whiteHead;
  // The pickup window is the whole record, while the narrower rectangle only selects pieces. What
  // reaches the cell are new components; the source is not put in, so mat_do_div can clip the same
  // one into both halves.
  b4pc_init(kPickupInside, c, w->x0, w->y0, w->x1, w->y1, nullptr);
  std::vector<rectblock*> pieces;
  int row = 0, index = 0;
  while (b4pc_new_pair(&row, &index)) {
    b4pc_gather_pairs(row, index);
    int16_t box[4];
    b4pc_cc_size(box);
    // The pickup box is ordered x0, y0, x1, y1, the rectangle x0, x1, y0, y1.
    if (box[2] > rect[0] && box[0] < rect[1] && box[3] > rect[2] && box[1] < rect[3])
      if (rectblock* p = b4pc_make_cc()) {
        p->kind = c->kind;
        pieces.push_back(p);
      }
    b4pc_next();
  }
  b4pc_clean();
  for (rectblock* p : pieces)
    if (cell_inchk2(p, rect)) cell_append_cc(mode, p, cell);
}

// Hands a component to the cells it lies on: whole if a cell's record contains it, otherwise as
// clipped pieces for each cell met. The loops stop at the first border beyond the component, so
// the border positions must ascend.
void cblk_dists(int mode, cpform* f, rectblock* c) {
  const std::vector<int16_t>& X = f->cols.pos;
  const std::vector<int16_t>& Y = f->rows.pos;
  for (int r = 1; r <= f->rowCount && Y[size_t(r - 1)] <= c->y1; ++r)
    for (int col = 1; col <= f->columns && X[size_t(col - 1)] <= c->x1; ++col) {
      rectblock* x = f->at(col, r).cell;
      if (!x) continue;
      const white* w = x->whiteHead;
      if (!TopLeft(x, col, r)) {
        // The place belongs to a cell starting elsewhere, so the scan jumps to that cell's last
        // column.
        col = std::max<int>(col, w->lastColumn);
        continue;
      }
      int16_t inner[4];
      Shrunk(w, inner);
      if (w->x0 <= c->x0 && w->x1 >= c->x1 && w->y0 <= c->y0 && w->y1 >= c->y1) {
        c->prev = c->next = nullptr;
        cell_append_cc_inside(mode, c, x, inner);
      } else if (w->x0 <= c->x1 && w->x1 >= c->x0 && w->y0 <= c->y1 && w->y1 >= c->y0) {
        cell_clip_cc_inside(mode, c, x, inner);
      }
    }
}

void mat_finalize(cpform* f) {
  rectblock* t = f->table;
  t->nonTextHead = t->nonTextTail = nullptr;
  const std::vector<rectblock*> cells = TopLeftCells(f);
  for (rectblock* x : cells) {
    white* w = x->whiteHead;
    if (x->kind & kCellBoxIsRecord) {
      copy_box(w, x);
    } else {
      for (int pass = 0; pass < 2; ++pass)
        for (rectblock* y = pass ? x->nonTextHead : x->textHead; y; y = y->next) grow_box(w, y);
    }
    // From here the links serve the table's list, so chains no longer exist.
    x->prev = x->next = nullptr;
    list_append(nontext_list(t), x);
  }
  const int C = f->columns, R = f->rowCount;
  for (int r = 1; r <= R; ++r)
    for (int c = 0; c <= C; ++c) f->at(c, r).colBorder = 0;
  for (int r = 0; r <= R; ++r)
    for (int c = 1; c <= C; ++c) f->at(c, r).rowBorder = 0;
  // The border words start at zero and are raised to the sides' values, while lower sides are
  // raised to the words. Cells with sides 1 and 2 on one border both end with 2. Values only rise,
  // so the loop ends, and each side has one value along its whole length.
  for (bool changed = true; changed;) {
    changed = false;
    for (rectblock* x : cells) {
      white* w = x->whiteHead;
      auto sync = [&](int side, uint16_t& word) {
        int v = cell_side(w, side);
        if (word < v) word = uint16_t(v), changed = true;
        if (word > v) set_cell_side(w, side, word), changed = true;
      };
      for (int r = w->firstRow; r <= w->lastRow; ++r) {
        sync(kSideLeft, f->at(w->firstColumn - 1, r).colBorder);
        sync(kSideRight, f->at(w->lastColumn, r).colBorder);
      }
      for (int c = w->firstColumn; c <= w->lastColumn; ++c) {
        sync(kSideTop, f->at(c, w->firstRow - 1).rowBorder);
        sync(kSideBottom, f->at(c, w->lastRow).rowBorder);
      }
    }
  }
  // Borders that separate no two cells go.
  std::vector<int> colIndex(size_t(C + 1), 0), rowIndex(size_t(R + 1), 0);
  int n = 0;
  for (int c = 0; c <= C; ++c) {
    bool keep = c == 0 || c == C;
    for (int r = 1; r <= R && !keep; ++r) keep = f->at(c, r).cell != f->at(c + 1, r).cell;
    colIndex[size_t(c)] = keep ? n++ : -1;
    // Positions are compacted in place; the new index is never above the old one, so nothing is
    // overwritten before it is read.
    if (keep) f->cols.pos[size_t(colIndex[size_t(c)])] = f->cols.pos[size_t(c)];
  }
  f->cols.count = n;
  n = 0;
  for (int r = 0; r <= R; ++r) {
    bool keep = r == 0 || r == R;
    for (int c = 1; c <= C && !keep; ++c) keep = f->at(c, r).cell != f->at(c, r + 1).cell;
    rowIndex[size_t(r)] = keep ? n++ : -1;
    if (keep) f->rows.pos[size_t(rowIndex[size_t(r)])] = f->rows.pos[size_t(r)];
  }
  f->rows.count = n;
  // If border 1 of 0 to 3 goes, the index becomes 0, -1, 1, 2. A cell over columns 1 to 2 is then
  // in column 1, and one in column 3 moves to column 2. The places of the matrix keep their old
  // numbering.
  for (rectblock* x : cells) {
    white* w = x->whiteHead;
    w->firstColumn = int16_t(colIndex[size_t(w->firstColumn - 1)] + 1);
    w->lastColumn = int16_t(colIndex[size_t(w->lastColumn)]);
    w->firstRow = int16_t(rowIndex[size_t(w->firstRow - 1)] + 1);
    w->lastRow = int16_t(rowIndex[size_t(w->lastRow)]);
  }
  int16_t* cv = bm_svector(size_t(f->cols.count), 0);
  int16_t* rv = bm_svector(size_t(f->rows.count), 0);
  std::copy(f->cols.pos.begin(), f->cols.pos.begin() + f->cols.count, cv);
  std::copy(f->rows.pos.begin(), f->rows.pos.begin() + f->rows.count, rv);
  t->columnBorders = cv;
  t->rowBorders = rv;
  // There is one border more than there are columns or rows.
  t->columns = int16_t(f->cols.count - 1);
  t->rowCount = int16_t(f->rows.count - 1);
}
