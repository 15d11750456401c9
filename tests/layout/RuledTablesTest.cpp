// The ruled-line analysis of whole tables: grids from drawn rules, the size limits, tables
// nested in cells and the skew limit.
#include <gtest/gtest.h>

#include "DottedLines.h"
#include "FirstLevel.h"
#include "RecordLists.h"
#include "RuledTableFixture.h"

namespace {

class RuledTables : public RuledGrid {
 protected:
  // A table of cols x rows cells of w x h pixels between one-pixel rules drawn in the image,
  // each cell a component holding a dot of text, the table a child of a page root.
  rectblock* Drawn(int cols, int rows, int w, int h, int ox = 2, int oy = 2) {
    const int W = cols * (w + 1), H = rows * (h + 1);
    if (mRows.empty() || mWidth < ox + W + 3 || mHeight < oy + H + 3) Blank(ox + W + 3, oy + H + 3);
    for (int i = 0; i <= cols; ++i) Fill(ox + i * (w + 1), oy, ox + i * (w + 1), oy + H);
    for (int j = 0; j <= rows; ++j) Fill(ox, oy + j * (h + 1), ox + W, oy + j * (h + 1));
    rectblock* t = Frame(ox, oy, ox + W, oy + H);
    t->kind = kKindTable;
    for (int r = 0; r < rows; ++r)
      for (int k = 0; k < cols; ++k) {
        const int x0 = ox + 1 + k * (w + 1), y0 = oy + 1 + r * (h + 1);
        white* area = AddWhite(t, x0, y0, x0 + w - 1, y0 + h - 1);
        rectblock* cell = HandBox(x0, y0, x0 + w - 1, y0 + h - 1);
        cell->kind = kKindUnclassified;
        auto* rec = static_cast<white*>(bm_zmem_man(sizeof(white)));
        *rec = *area;
        rec->prev = rec->next = nullptr;
        cell->whiteHead = cell->whiteTail = rec;
        rectblock* dot = HandBox(x0 + w / 2, y0 + h / 2, x0 + w / 2, y0 + h / 2);
        dot->kind = kKindText;
        list_append(text_list(cell), dot);
        cell->textCount = 1;
        list_append(nontext_list(t), cell);
      }
    return t;
  }
  rectblock* Root(rectblock* t) {
    rectblock* root = HandBox(0, 0, IMAGE_WIDTH - 1, IMAGE_HEIGHT - 1);
    list_append(nontext_list(root), t);
    return root;
  }
};

TEST_F(RuledTables, OneCellWithoutInnerLinesIsOneColumnAndOneRow) {
  rectblock* t = Drawn(1, 1, 40, 20);
  ASSERT_EQ(table_preformat(t, Root(t), mRows.data()), 1);
  EXPECT_EQ(t->columns, 1);
  EXPECT_EQ(t->rowCount, 1);
  ASSERT_NE(t->columnBorders, nullptr);
  EXPECT_EQ(t->columnBorders[0], 2);
  EXPECT_EQ(t->columnBorders[1], 43);
  EXPECT_EQ(t->rowBorders[0], 2);
  EXPECT_EQ(t->rowBorders[1], 23);
  ASSERT_EQ(count_block(t->nonTextHead), 1);
  EXPECT_EQ(t->nonTextHead->textCount, 1);
}

// The same with the variant mode of bit 0x800000 of the mode word.
TEST_F(RuledTables, AThreeByTwoGridKeepsItsRulesAndCells) {
  for (uint32_t mode : {0u, 0x800000u}) {
    SetUp();
    spm_flag = mode;
    rectblock* t = Drawn(3, 2, 30, 16);
    ASSERT_EQ(table_preformat(t, Root(t), mRows.data()), 1);
    ASSERT_EQ(t->columns, 3);
    ASSERT_EQ(t->rowCount, 2);
    const int xs[] = {2, 33, 64, 95}, ys[] = {2, 19, 36};
    for (int i = 0; i <= 3; ++i) EXPECT_EQ(t->columnBorders[i], xs[i]) << i;
    for (int j = 0; j <= 2; ++j) EXPECT_EQ(t->rowBorders[j], ys[j]) << j;
    ASSERT_EQ(count_block(t->nonTextHead), 6);
    int k = 0;
    for (rectblock* c = t->nonTextHead; c; c = c->next, ++k) {
      const white* w = c->whiteHead;
      EXPECT_EQ(w->firstColumn, k % 3 + 1);
      EXPECT_EQ(w->lastColumn, k % 3 + 1);
      EXPECT_EQ(w->firstRow, k / 3 + 1);
      EXPECT_EQ(w->sides, 0x1111) << "every side ruled";
      EXPECT_EQ(c->textCount, 1);
  }
  TearDown();
  }
}

// A cell crossed by a row of 2 x 2 dots two pixels apart, its pieces given to the dotted-line
// stage as the cell contents are: the dotted line becomes a row border, found present, and the
// cell is split along it, each half ruled on all four sides.
TEST_F(RuledTables, ADottedRuleAcrossACellSplitsItIntoTwoRuledCells) {
  rectblock* t = Drawn(1, 1, 60, 40);
  rectblock* cell = t->nonTextHead;
  std::vector<rectblock*> dots;
  for (int x = 4; x + 1 <= 60; x += 4) {
    Fill(x, 22, x + 1, 23);
    dots.push_back(HandBox(x, 22, x + 1, 23));
  }
  for (size_t i = 0; i < dots.size(); ++i) {
    dots[i]->prev = i ? dots[i - 1] : nullptr;
    dots[i]->next = i + 1 < dots.size() ? dots[i + 1] : nullptr;
  }
  b5_prepare_dotline(cell, dots[0], 6);
  ASSERT_EQ(table_preformat(t, Root(t), mRows.data()), 1);
  EXPECT_EQ(t->columns, 1);
  ASSERT_EQ(t->rowCount, 2);
  EXPECT_EQ(t->rowBorders[0], 2);
  EXPECT_NEAR(t->rowBorders[1], 22, 1) << "on the dots";
  EXPECT_EQ(t->rowBorders[2], 43);
  ASSERT_EQ(count_block(t->nonTextHead), 2);
  int row = 1;
  for (rectblock* c = t->nonTextHead; c; c = c->next, ++row) {
    EXPECT_EQ(c->whiteHead->firstRow, row);
    EXPECT_EQ(c->whiteHead->sides, 0x1111) << "every side ruled, the dotted one too";
  }
}

// An open cell whose box starts left of the table has no range between the borders: it leaves
// the matrix and its word reaches the cell it lies in.
TEST_F(RuledTables, ACellOutsideTheBordersGivesItsContentsToTheCellsTheyOverlap) {
  rectblock* t = Drawn(2, 1, 30, 16);
  rectblock* open = HandBox(0, 3, 20, 17);
  open->kind = kKindUnclassified;
  open->whiteHead = open->whiteTail = static_cast<white*>(bm_zmem_man(sizeof(white)));
  set_rect(open->whiteHead, 0, 3, 20, 17);
  open->whiteHead->lastColumn = -1;
  rectblock* word = HandBox(40, 8, 50, 12);
  word->kind = kKindText;
  list_append(text_list(open), word);
  open->textCount = 1;
  list_append(nontext_list(t), open);
  ASSERT_EQ(table_preformat(t, Root(t), mRows.data()), 1);
  ASSERT_EQ(t->columns, 2);
  ASSERT_EQ(count_block(t->nonTextHead), 2);
  rectblock* second = t->nonTextHead->next;
  EXPECT_EQ(second->textCount, 2);
  bool has = false;
  for (rectblock* x = second->textHead; x; x = x->next) has |= x == word;
  EXPECT_TRUE(has);
}

// 64 column and 64 row borders: a sum of 128 and a product of 4096 are allowed; one column
// more is not, and the table becomes a picture without cells, whites or walked contents.
TEST_F(RuledTables, SixtyFourBordersEachWayAreAnalysedAndOneMoreIsRejected) {
  rectblock* t = Drawn(63, 63, 2, 2);
  ASSERT_EQ(table_preformat(t, Root(t), mRows.data()), 1);
  EXPECT_EQ(t->columns, 63);
  EXPECT_EQ(t->rowCount, 63);

  bm_free_allmem();
  bm_init(mWork.data(), mWork.size() * 8);
  SetUp();
  rectblock* big = Drawn(64, 63, 2, 2);
  // A table nested in the first cell, which the walk would analyse after this one.
  rectblock* inner = Frame(3, 3, 4, 4);
  inner->kind = kKindTable;
  list_append(nontext_list(big->nonTextHead), inner);
  rectblock* root = Root(big);
  b5_table_preformat(root, mRows.data());
  EXPECT_EQ(big->kind, kKindPicture);
  EXPECT_EQ(big->nonTextHead, nullptr);
  EXPECT_EQ(big->whiteHead, nullptr);
  EXPECT_EQ(big->columnBorders, nullptr);
  EXPECT_EQ(inner->columnBorders, nullptr) << "not walked";
  EXPECT_EQ(inner->kind, kKindTable);
}

TEST_F(RuledTables, ATableInACellIsAnalysedAfterItsTable) {
  rectblock* outer = Drawn(2, 1, 120, 60);
  rectblock* inner = Drawn(2, 1, 30, 20, 10, 20);
  rectblock* cell = outer->nonTextHead;
  cell_append_cc(kNonTextMode, inner, cell);
  b5_table_preformat(Root(outer), mRows.data());
  ASSERT_EQ(outer->kind, kKindTable);
  ASSERT_NE(outer->columnBorders, nullptr);
  EXPECT_EQ(outer->columns, 2);
  ASSERT_NE(inner->columnBorders, nullptr);
  EXPECT_EQ(inner->columns, 2);
  EXPECT_EQ(inner->rowCount, 1);
  // The inner table's rules cross no border of the outer one's first cell.
  EXPECT_EQ(count_block(outer->nonTextHead), 2);
}

// A skew whose drift over the table exceeds half the font unit is replaced by half the font
// unit itself, as a value in 1/10000: a table that seems strongly skewed is taken as level.
TEST_F(RuledTables, AnExcessiveSkewBecomesHalfTheFontUnitAsASkewValue) {
  struct Case {
    int skew;
    long extent;
    int unit, kept;
  } cases[] = {
      {500, 400, 25, 12},   // drift 20 > 12
      {-500, 400, 25, -12},
      {250, 400, 25, 250},  // drift 10
      {300, 400, 25, 300},  // drift 12, not above
      {0, 4000, 25, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(rl_limit_skew(c.skew, c.extent, c.unit), c.kept) << c.skew;
}

}  // namespace
