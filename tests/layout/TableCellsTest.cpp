// Cells of tables, broken tables, thick line pieces and the rebuilt cell contents.
#include "TableCells.h"

#include <gtest/gtest.h>

#include "CellContents.h"
#include "TableFixture.h"
#include "WhiteTables.h"

namespace {

using TableCells = HandTable;

TEST_F(TableCells, TwoByTwoTableWithThreeWordsGivesFourCells) {
  Blank(80, 60);
  rectblock* t = Grid(2, 2, 29, 19);
  t->kind = kKindTable;
  AddText(t, 1, 5, 5, 20, 12);
  AddText(t, 2, 35, 5, 50, 12);
  AddText(t, 4, 35, 25, 50, 32);
  table_group(t, mRows.data());
  ASSERT_EQ(count_block(t->nonTextHead), 4);
  EXPECT_EQ(t->textHead, nullptr);
  rectblock* c = t->nonTextHead;
  EXPECT_EQ(c->kind, kKindUnclassified);
  EXPECT_EQ(c->textCount, 1);
  rectblock* empty = c->next->next;
  EXPECT_EQ(empty->kind, kKindRegion);
  EXPECT_EQ(empty->textHead, nullptr);
  EXPECT_EQ(std::vector<int>({empty->x0, empty->x1, empty->y0, empty->y1}), std::vector<int>({1, 29, 21, 39}));
  EXPECT_EQ(empty->seq, 3);
}

TEST_F(TableCells, BorderTicksAreScrapsAndCrossingWordsStay) {
  const int16_t R[4] = {0, 60, 0, 30};
  EXPECT_EQ(edge_of_table(HandBox(10, 0, 12, 8), R), 1);   // a tick three wide, eight deep
  EXPECT_EQ(edge_of_table(HandBox(10, 0, 24, 8), R), 0);   // a word across the border
  EXPECT_EQ(edge_of_table(HandBox(10, 10, 12, 20), R), 0);  // inside, away from the border
}

TEST_F(TableCells, BrokenTableGroupsTextThatNoRulingSeparates) {
  rectblock* parent = Frame(0, 0, 200, 100);
  rectblock* t = Frame(0, 0, 60, 20);
  t->kind = kKindTable;
  AddWhite(t, 1, 1, 29, 19);
  AddWhite(t, 31, 1, 59, 19);  // the ink of column 30 parts the two whites
  for (const auto& b : {std::vector<int>{5, 5, 10, 10}, {15, 5, 20, 10}, {40, 5, 45, 10}}) {
    rectblock* w = HandBox(b[0], b[1], b[2], b[3]);
    list_append(text_list(parent), w);
  }
  rectblock* tick = HandBox(50, 0, 51, 8);
  list_append(text_list(parent), tick);
  arrange_broken_table(parent, nullptr, t);
  EXPECT_EQ(parent->textHead, nullptr);
  ASSERT_EQ(count_block(t->nonTextHead), 2);
  EXPECT_EQ(t->nonTextHead->textCount, 2);  // the two words of the left cell
  EXPECT_EQ(t->nonTextTail->textCount, 1);
  EXPECT_EQ(t->nonTextHead->kind, kKindText);
  ASSERT_NE(t->nonTextHead->whiteHead, nullptr);
  EXPECT_EQ(t->nonTextHead->whiteHead->lastColumn, -1);
}

// A dense piece beside the end of a thick line 40 rows high: as tall as the line it joins
// it; one row shorter (97.5 %) it stays text.
TEST_F(TableCells, DensePieceAsTallAsAThickLineJoinsIt) {
  for (int rows : {40, 39}) {
    rectblock* parent = Frame(0, 0, 300, 100);
    rectblock* line = HandBox(10, 20, 200, 59);
    line->kind = kKindHLine;
    list_append(nontext_list(parent), line);
    rectblock* piece = HandBox(201, 20, 204, 20 + rows - 1);
    piece->kind = kKindText;
    piece->blackPercent = 100;
    list_append(text_list(parent), piece);
    collect_thick_hline(parent, line, nullptr);
    EXPECT_EQ(piece->kind, rows == 40 ? kKindHLine : kKindText) << rows;
  }
}

TEST_F(TableCells, HalftoneOverHalfThePageIsNeverMarked) {
  IMAGE_WIDTH = 400;
  IMAGE_HEIGHT = 400;
  rectblock* parent = Frame(0, 0, 399, 399);
  for (int side : {201, 200, 100}) {
    rectblock* h = HandBox(0, 0, side - 1, 50);
    h->kind = kKindHalftone;
    hpic_square(parent, h);
    EXPECT_EQ(bool(h->flags & 0x20), side <= 200) << side;
  }
  rectblock* big = HandBox(0, 0, 150, 150);
  list_append(text_list(parent), HandBox(10, 10, 20, 20));  // a word, not a speck
  hpic_square(parent, big);
  EXPECT_FALSE(big->flags & 0x20);
}

TEST(CellContents, RearrangeOutlSortsAndMerges) {
  uint16_t row[8] = {3, 3, 5, 9, 1, 3, 8, 12};
  rearrange_outl(row);
  EXPECT_EQ(row[0], 2);
  EXPECT_EQ(std::vector<int>({row[2], row[3], row[4], row[5]}), std::vector<int>({1, 3, 5, 12}));
}

// A cell between two sub-areas of its white: the rows between them are ink. Three rows are a
// ruling and vanish; five rows are a piece of the cell.
TEST_F(TableCells, ThinRulingCrossingACellDisappears) {
  for (int gap : {3, 5}) {
    Blank(60, 40);
    mid_h = 3;
    rectblock* holder = Frame(0, 0, 40, 20 + gap);
    white* w = AddWhite(holder, 0, 0, 40, 8);
    white* lower = AddWhite(holder, 0, 9 + gap, 40, 17 + gap);
    combine_white(holder, w, lower);
    rectblock* cell = HandBox(0, 0, 40, 17 + gap);
    cell->rows = nullptr;
    auto* own = static_cast<white*>(bm_zmem_man(sizeof(white)));
    set_rect(own, 0, 0, 40, 17 + gap);
    cell->whiteHead = cell->whiteTail = own;
    whitepair_to_cc(cell, w, mRows.data());
    if (gap == 3) {
      EXPECT_EQ(cell->textHead, nullptr);
      EXPECT_EQ(cell->kind, kKindRegion);
    } else {
      ASSERT_EQ(count_block(cell->textHead), 1);
      EXPECT_EQ(cell->textHead->height, 5);
      EXPECT_EQ(cell->y0, 9);
    }
  }
}

// Whites narrower than half the table over all its rows: every cell lies in a band of more
// ink than white, the table loses them and becomes a picture. A table without text measures
// its text height as a point.
TEST_F(TableCells, TableOfInkBandsBecomesAPicture) {
  Blank(120, 40);
  rectblock* root = Frame(0, 0, 119, 39);
  rectblock* t = Frame(0, 0, 100, 30);
  t->kind = kKindTable;
  for (int x : {10, 60}) {
    AddWhite(t, x, 1, x + 10, 29);
    rectblock* cell = HandBox(x, 1, x + 10, 29);
    cell->rows = nullptr;
    cell->whiteHead = cell->whiteTail = HandTable::AddWhite(HandBox(0, 0, 1, 1), x, 1, x + 10, 29);
    list_append(nontext_list(t), cell);
  }
  list_append(nontext_list(root), t);
  mid_h = 0;
  table_manipulation(root, mRows.data());
  EXPECT_EQ(mid_h, VSPOINTI);
  EXPECT_EQ(t->kind, kKindPicture);
  EXPECT_EQ(t->nonTextHead, nullptr);
}

}  // namespace

namespace {

// A drawn 2 x 2 table of one-pixel rules with a word in three of its cells, through the
// first stage: a table of four cells, the empty one holding nothing, its box its own record.
TEST_F(TableCells, DrawnTableBecomesATableOfCells) {
  std::vector<std::string> rows(41, std::string(81, ' '));
  for (int y = 0; y < 41; ++y)
    for (int x = 0; x < 81; ++x)
      if (y == 0 || y == 20 || y == 40 || x == 0 || x == 40 || x == 80) rows[size_t(y)][size_t(x)] = '#';
  for (const auto& w : {std::pair<int, int>{10, 8}, {50, 8}, {50, 28}})
    for (int y = w.second; y < w.second + 5; ++y)
      for (int x = w.first; x < w.first + 10; x += 2) rows[size_t(y)][size_t(x)] = '#';
  Image(rows);
  rectblock* root = Stage(true);
  rectblock* table = nullptr;
  for (rectblock* c = root->nonTextHead; c; c = c->next)
    if (c->kind == kKindTable) table = c;
  ASSERT_NE(table, nullptr);
  ASSERT_EQ(count_block(table->nonTextHead), 4);
  int regions = 0, withText = 0;
  for (rectblock* c = table->nonTextHead; c; c = c->next) {
    regions += !c->textHead && (c->kind & 32) && c->x0 == c->whiteHead->x0 && c->y1 == c->whiteHead->y1;
    withText += c->textHead != nullptr;
  }
  EXPECT_EQ(regions, 1);
  EXPECT_EQ(withText, 3);
}

}  // namespace

namespace {

// With rulings sorted from text (the option bits of cells without the ruled-table analysis):
// a narrow stroke left of the cell's white is a vertical ruling unless a wider neighbour beside
// it overlaps it across more than half its length.
TEST_F(TableCells, NarrowStrokeBelongsToAWiderNeighbourOverlappingItAcross) {
  const struct {
    int neighbourRows;  // rows of the neighbour beside the ten-row stroke; 0 for none
    bool ruling;
  } cases[] = {{0, true}, {6, false}, {5, true}};
  for (const auto& k : cases) {
    Blank(60, 30);
    spm_flag = 0x400000;
    mid_h = 6;
    Paint(3, 5, 4, 14);  // the stroke, two wide and ten high
    rectblock* holder = Frame(0, 0, 40, 20);
    white* w = AddWhite(holder, 10, 0, 40, 20);
    rectblock* cell = HandBox(0, 0, 40, 20);
    cell->rows = nullptr;
    auto* own = static_cast<white*>(bm_zmem_man(sizeof(white)));
    set_rect(own, 0, 0, 40, 20);
    cell->whiteHead = cell->whiteTail = own;
    if (k.neighbourRows) AddText(cell, 1, 6, 5, 9, 5 + k.neighbourRows - 1);
    whitepair_to_cc(cell, w, mRows.data());
    int lines = 0;
    for (linegap* g = static_cast<linegap*>(cell->gapHead); g; g = g->next) lines += g->type == 1;
    EXPECT_EQ(lines, k.ruling ? 1 : 0) << k.neighbourRows;
    EXPECT_EQ(count_block(cell->textHead), (k.ruling ? 0 : 1) + (k.neighbourRows ? 1 : 0)) << k.neighbourRows;
  }
}

}  // namespace
