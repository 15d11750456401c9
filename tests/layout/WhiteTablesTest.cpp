// The white-area table tests and the frame and table checks on hand-built components.
#include "WhiteTables.h"

#include <gtest/gtest.h>

#include "TableChecks.h"
#include "TableFixture.h"

namespace {

using WhiteTables = HandTable;

TEST_F(WhiteTables, EqualGridAgreesAtTheFirstComparison) {
  rectblock* c = Grid(3, 3, 19, 19);
  OFFSET2 = int16_t(VSPOINT10 / 5);
  EXPECT_EQ(test_horizontal(c), 9);
  EXPECT_EQ(test_vertical(c), 9);
  EXPECT_EQ(if_table(Grid(3, 3, 19, 19)), 1);
  EXPECT_EQ(count_white(c->whiteHead), 9);
}

// Two whites are too few cells unless an option lowers the least count.
TEST_F(WhiteTables, TwoWhitesAreATableOnlyWithTheOptions) {
  const struct {
    uint32_t bits;
    int table;
  } cases[] = {{0, 0}, {0x20, 1}, {0x40, 1}};
  for (const auto& k : cases) {
    spm_flag = k.bits;
    rectblock* c = Frame(0, 0, 60, 20);
    AddWhite(c, 1, 1, 29, 19);
    AddWhite(c, 31, 1, 59, 19);
    EXPECT_EQ(if_table(c), k.table) << k.bits;
  }
}

// The middle cell of a 3 x 3 grid of flat cells split by a stray stroke: the halves merge in
// the column sweep, as no neighbour is aligned with the split.
TEST_F(WhiteTables, ColumnSweepMergesACellSplitByAStroke) {
  rectblock* c = Frame(0, 0, 60, 33);
  for (int r = 0; r < 3; ++r)
    for (int k = 0; k < 3; ++k) {
      int x0 = 1 + 20 * k, y0 = 1 + 11 * r;
      if (r == 1 && k == 1) {
        AddWhite(c, x0, y0, x0 + 8, y0 + 9);
        AddWhite(c, x0 + 10, y0, x0 + 18, y0 + 9);
      } else {
        AddWhite(c, x0, y0, x0 + 18, y0 + 9);
      }
    }
  OFFSET2 = int16_t(VSPOINT10 / 5);
  EXPECT_EQ(test_horizontal(c), 9);
  white* merged = nullptr;
  for (white* w = c->whiteHead; w; w = w->next)
    if (w->subCount) merged = w;
  ASSERT_NE(merged, nullptr);
  EXPECT_EQ(merged->subCount, 2);
  EXPECT_EQ(merged->x0, 21);
  EXPECT_EQ(merged->x1, 39);
}

// The fill of a 3 x 3 grid is tuned by outline rows below it: 60 % is not tested further,
// 61 % makes a broken table.
TEST_F(WhiteTables, BrokenTableNeedsMoreThanSixtyPercent) {
  // Whites 9 x 190 pixels, the largest 190: min(1710 / C, 1520 / (C - 190)) in percent.
  for (int outline : {2710, 2674}) {
    rectblock* c = Grid(3, 3, 19, 10);
    std::vector<std::vector<int>> rows(34, {0, 60});
    int extra = outline - 34 * 61;
    for (; extra >= 61; extra -= 61) rows.push_back({0, 60});
    if (extra) rows.push_back({0, extra - 1});
    c->rows = HandComponent(0, 0, rows)->rows;
    set_rect(c, 0, 0, 60, int(rows.size()) - 1);
    int fill = fill_white_into_bound(c);
    if_broken_table(c);
    if (outline == 2710) {
      EXPECT_EQ(fill, 60);
      EXPECT_EQ(c->kind, kKindFrameTable);
    } else {
      EXPECT_EQ(fill, 61);
      EXPECT_EQ(c->kind, kKindTable);
      EXPECT_TRUE(c->flags & 0x80);
    }
  }
}

// Tiny whites whose cell ranges overlap: the sweeps merge them all, so only the count of
// compact whites can make the table.
TEST_F(WhiteTables, FiftyOneCompactWhitesNeedNoSweeps) {
  for (int n : {51, 50}) {
    rectblock* c = Frame(0, 0, 152, 1);
    c->kind = kKindPicture;
    for (int k = 0; k < n; ++k) AddWhite(c, 3 * k, 0, 3 * k + 1, 1)->lastColumn = int16_t(3 * k + 10);
    if_broken_table(c);
    EXPECT_EQ(c->kind, n == 51 ? kKindTable : kKindPicture) << n;
  }
}

TEST_F(WhiteTables, SmallWhitesInsideOthersMergeBelowAThirdOfAnInch) {
  for (int h : {HSFONT2 - 1, int(HSFONT2)}) {
    rectblock* c = Frame(0, 0, 100, 100);
    AddWhite(c, 1, 1, 99, 99);
    AddWhite(c, 10, 10, 20, 10 + h - 1);
    comb_full_overlap_white(c);
    EXPECT_EQ(count_white(c->whiteHead), h < HSFONT2 ? 1 : 2) << h;
  }
}

TEST_F(WhiteTables, OneWhiteFillingTheOutlineGivesAFiniteFill) {
  rectblock* c = Frame(0, 0, 20, 10);
  AddWhite(c, 0, 0, 20, 10);
  EXPECT_EQ(fill_white_into_bound(c), 100);
}

// A wide frame of one white with a one-pixel border, its left side bulging outwards by seven
// pixels over the given rows.
rectblock* Bulged(int from, int to) {
  std::vector<std::vector<int>> rows;
  for (int y = 0; y < 420; ++y) rows.push_back({y >= from && y <= to ? 2 : 8, 507});
  rectblock* c = HandComponent(2, 0, rows);
  set_rect(c, 2, 0, 507, 419);
  HandTable::AddWhite(c, 9, 1, 506, 418);
  return c;
}

TEST_F(WhiteTables, ThickeningIsAllowedLongerAtACorner) {
  // ex = max(6, 506 * 17 / 1000) = 8 rows at a corner (the top rule's row counts), 6 inside.
  const struct {
    int from, to, thin;
  } cases[] = {{0, 0, 1}, {200, 205, 1}, {200, 206, 0}, {0, 7, 1}, {0, 8, 0}};
  for (const auto& k : cases) EXPECT_EQ(table_edge_thin(Bulged(k.from, k.to)), k.thin) << k.from << ".." << k.to;
}

TEST_F(WhiteTables, FrameOfTwoWhitesSideBySideHoldingWords) {
  rectblock* side = Frame(0, 0, 61, 21);
  AddWhite(side, 1, 1, 29, 20);
  AddWhite(side, 31, 1, 60, 20);
  AddText(side, 1, 5, 5, 20, 12);
  AddText(side, 2, 35, 5, 50, 12);
  EXPECT_EQ(test_frame_for_table(side), 1);

  rectblock* stacked = Frame(0, 0, 61, 21);
  AddWhite(stacked, 1, 1, 60, 10);
  AddWhite(stacked, 1, 12, 60, 20);
  AddText(stacked, 1, 5, 3, 20, 8);
  AddText(stacked, 2, 5, 14, 20, 19);
  EXPECT_EQ(test_frame_for_table(stacked), 0);

  rectblock* three = Frame(0, 0, 92, 21);
  AddWhite(three, 1, 1, 29, 20);
  AddWhite(three, 31, 1, 60, 20);
  AddWhite(three, 62, 1, 91, 20);
  AddText(three, 1, 5, 5, 20, 12);
  AddText(three, 2, 35, 5, 50, 12);
  AddText(three, 3, 65, 5, 66, 12);  // no wider than a point
  EXPECT_EQ(test_frame_for_table(three), 0);
}

TEST_F(WhiteTables, MostCellFilledCountsTextInBigCells) {
  const struct {
    int big, filled, enough;
  } cases[] = {{4, 1, 0}, {4, 2, 1}, {10, 4, 0}, {10, 5, 1}};
  for (const auto& k : cases) {
    rectblock* c = Frame(0, 0, 20 * k.big, 20);
    for (int i = 0; i < k.big; ++i) AddWhite(c, 20 * i + 1, 1, 20 * i + 18, 18);
    for (int i = 0; i < k.filled; ++i) AddText(c, i + 1, 20 * i + 3, 3, 20 * i + 12, 12);
    EXPECT_EQ(most_cell_filled(c), k.enough) << k.big << " " << k.filled;
  }
}

}  // namespace
