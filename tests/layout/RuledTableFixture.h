// Hand-built ruled tables: a context whose border lists, matrix and cells are given by hand,
// over a drawn image, with the scale of a page at 300 dpi reduced by four.
#pragma once
#include <gtest/gtest.h>

#include <vector>

#include "BorderLists.h"
#include "RuledTables.h"
#include "TableFixture.h"
#include "TableMatrix.h"

class RuledGrid : public HandTable {
 protected:
  cpform f{};
  std::vector<int16_t> X, Y;

  // Column borders at xs and row borders at ys, an empty matrix, a table box over them and
  // a blank image reaching past them by `margin`.
  void Grid(const std::vector<int>& xs, const std::vector<int>& ys, int margin = 4) {
    Blank(xs.back() + margin + 1, ys.back() + margin + 1);
    f.image = mRows.data();
    f.maxX = uint16_t(IMAGE_WIDTH - 1);
    f.maxY = uint16_t(IMAGE_HEIGHT - 1);
    f.table = HandBox(xs.front(), ys.front(), xs.back(), ys.back());
    f.table->kind = kKindTable;
    f.parent = HandBox(0, 0, xs.back() + margin, ys.back() + margin);
    rl_init(&f.cols, 'H', HSFONT2, 2 * HSPOINTI, 512, 0);
    rl_init(&f.rows, 'V', VSFONT2, 2 * VSPOINTI, 512, 0);
    for (int x : xs) rl_entry(&f.cols, x, nullptr, nullptr, kRlCellSide);
    for (int y : ys) rl_entry(&f.rows, y, nullptr, nullptr, kRlCellSide);
    for (auto& v : f.cols.flag) v = 0;
    for (auto& v : f.rows.flag) v = 0;
    f.columns = int(xs.size()) - 1;
    f.rowCount = int(ys.size()) - 1;
    f.stride = f.columns + 1;
    f.matrix = static_cast<mat_entry*>(bm_zmem_man(sizeof(mat_entry) * xs.size() * ys.size()));
    f.removed = nullptr;
  }
  // A cell over columns c0..c1 and rows r0..r1, inside its borders, placed in the matrix.
  rectblock* Cell(int c0, int c1, int r0, int r1, bool place = true) {
    rectblock* x = cell_make();
    white* w = x->whiteHead;
    set_rect(w, f.cols.pos[size_t(c0 - 1)] + 1, f.rows.pos[size_t(r0 - 1)] + 1, f.cols.pos[size_t(c1)] - 1,
             f.rows.pos[size_t(r1)] - 1);
    copy_box(w, x);
    x->kind = kCellBoxIsRecord;
    w->firstColumn = int16_t(c0), w->lastColumn = int16_t(c1), w->firstRow = int16_t(r0), w->lastRow = int16_t(r1);
    wc_first_col(x) = int16_t(c0), wc_last_col(x) = int16_t(c1), wc_first_row(x) = int16_t(r0),
    wc_last_row(x) = int16_t(r1);
    if (place) mat_append(&f, x);
    return x;
  }
  // A solid text child of the cell.
  static rectblock* Text(rectblock* cell, int x0, int y0, int x1, int y1) {
    rectblock* t = HandBox(x0, y0, x1, y1);
    t->kind = kKindText;
    cell_append_cc(1, t, cell);
    return t;
  }
  void Fill(int x0, int y0, int x1, int y1) {
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) mRows[size_t(y)][x] = 1;
  }
};
