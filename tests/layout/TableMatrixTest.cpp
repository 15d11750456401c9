// The matrix of a ruled table: conflicts, splits along drawn borders, joins, and the result.
#include <gtest/gtest.h>

#include "RecordLists.h"
#include "RuledTableFixture.h"

namespace {

using TableMatrix = RuledGrid;

bool OnRemoved(const cpform& f, const rectblock* x) {
  for (const rectblock* y = f.removed; y; y = y->next)
    if (y == x) return true;
  return false;
}

// Both claim column 2; the first still claims it after re-entry and goes, its word reaching
// the cell it lies in.
TEST_F(TableMatrix, OfTwoCellsClaimingAPlaceTheOneStillConflictingGoes) {
  Grid({0, 50, 100}, {0, 30});
  rectblock* a = Cell(1, 2, 1, 1);
  rectblock* b = Cell(2, 2, 1, 1);
  rectblock* word = Text(a, 60, 10, 80, 18);
  a->kind = b->kind = 0;
  ASSERT_EQ(f.at(2, 1).cell, a);
  ASSERT_EQ(a->next, b);
  mat_flatten(&f, a);
  EXPECT_TRUE(OnRemoved(f, a));
  EXPECT_EQ(f.at(1, 1).cell, nullptr);
  EXPECT_EQ(f.at(2, 1).cell, b);
  EXPECT_EQ(b->prev, nullptr);
  EXPECT_EQ(b->next, nullptr);
  for (rectblock* t = a->textHead; t;) {
    rectblock* next = t->next;
    cblk_dists(1, &f, t);
    t = next;
  }
  EXPECT_EQ(b->textHead, word);
  EXPECT_EQ(b->textCount, 1);
}

// A cell over two columns whose border is drawn at its row: two cells, the word across the
// border cut into a piece for each.
TEST_F(TableMatrix, ACellSpanningADrawnBorderIsSplitWithItsContents) {
  Grid({0, 50, 100}, {0, 30});
  rectblock* x = Cell(1, 2, 1, 1);
  Text(x, 30, 10, 70, 20);
  bd_set_state(f.at(1, 1).colBorder, kBdPresent);
  mat_celldiv1(&f);
  rectblock* left = f.at(1, 1).cell;
  rectblock* right = f.at(2, 1).cell;
  ASSERT_NE(left, right);
  EXPECT_EQ(left, x);
  EXPECT_EQ(left->whiteHead->lastColumn, 1);
  EXPECT_EQ(right->whiteHead->firstColumn, 2);
  EXPECT_EQ(left->whiteHead->x1, 49);
  EXPECT_EQ(right->whiteHead->x0, 51);
  ASSERT_EQ(left->textCount, 1);
  ASSERT_EQ(right->textCount, 1);
  EXPECT_EQ(left->textHead->x0, 30);
  EXPECT_EQ(left->textHead->x1, 49);
  EXPECT_EQ(right->textHead->x0, 51);
  EXPECT_EQ(right->textHead->x1, 70);
}

TEST_F(TableMatrix, NeighboursWithoutARuleBetweenJoinWhenTheirSidesAgree) {
  for (bool sameBottom : {true, false}) {
    Grid({0, 50, 100}, {0, 30});
    rectblock* a = Cell(1, 1, 1, 1);
    rectblock* b = Cell(2, 2, 1, 1);
    set_cell_side(a->whiteHead, kSideTop, 1);
    set_cell_side(b->whiteHead, kSideTop, 1);
    set_cell_side(a->whiteHead, kSideBottom, 1);
    set_cell_side(b->whiteHead, kSideBottom, sameBottom ? 1 : 0);
    EXPECT_EQ(mat_combine(&f), sameBottom ? 1 : 0);
    EXPECT_EQ(f.at(2, 1).cell == a, sameBottom);
    if (sameBottom) {
      EXPECT_EQ(a->whiteHead->lastColumn, 2);
    }
  }
}

// Column border 1 lies inside one cell at every row: it goes, and so does a column.
TEST_F(TableMatrix, ABorderThatSeparatesNothingDisappears) {
  Grid({0, 40, 80, 120}, {0, 30, 60});
  rectblock* wide = Cell(1, 2, 1, 2);
  rectblock* right = Cell(3, 3, 1, 2);
  mat_finalize(&f);
  EXPECT_EQ(f.table->columns, 2);
  EXPECT_EQ(f.table->rowCount, 1);
  const int16_t xs[] = {0, 80, 120}, ys[] = {0, 60};
  for (int i = 0; i < 3; ++i) EXPECT_EQ(f.table->columnBorders[i], xs[i]);
  for (int j = 0; j < 2; ++j) EXPECT_EQ(f.table->rowBorders[j], ys[j]);
  EXPECT_EQ(wide->whiteHead->lastColumn, 1);
  EXPECT_EQ(right->whiteHead->firstColumn, 2);
  EXPECT_EQ(right->whiteHead->lastRow, 1);
  EXPECT_EQ(count_block(f.table->nonTextHead), 2);
}

TEST_F(TableMatrix, OneCellGivesTwoEntryArraysAndCountsOfOne) {
  Grid({5, 45}, {7, 27});
  Cell(1, 1, 1, 1);
  mat_finalize(&f);
  EXPECT_EQ(f.table->columns, 1);
  EXPECT_EQ(f.table->rowCount, 1);
  EXPECT_EQ(f.table->columnBorders[0], 5);
  EXPECT_EQ(f.table->columnBorders[1], 45);
  EXPECT_EQ(f.table->rowBorders[0], 7);
  EXPECT_EQ(f.table->rowBorders[1], 27);
}

}  // namespace
