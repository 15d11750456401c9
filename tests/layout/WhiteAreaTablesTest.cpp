// Tables cut out of components from their white cells, on hand-built components of solid
// outline rows (marks of 3 pixels, font 12).
#include "WhiteAreaTables.h"

#include <gtest/gtest.h>

#include "TableFixture.h"
#include "WhiteTableFrame.h"

namespace {

class WhiteAreaTables : public HandTable {
 protected:
  void SetUp() override {
    HandTable::SetUp();
    Temporaries(64, 64);
  }
  void Temporaries(int w, int h) {
    Blank(w, h);
    ComponentImage::Temporaries();
  }
  rectblock* Parent() {
    rectblock* p = HandBox(0, 0, 63, 63);
    p->blockTable = bm_block_table();
    return p;
  }
};

TEST_F(WhiteAreaTables, ThreeWhitesAreACandidateOnlyWithTheOptions) {
  for (uint32_t bits : {0u, 0x20u, 0x40u}) {
    spm_flag = bits;
    rectblock* c = Grid(3, 1, 19, 19);
    EXPECT_EQ(mextract_tables(c, Parent(), mRows.data(), mCollector), bits ? 1 : 0) << bits;
  }
}

// A table made here is not taken apart again; its mark stays only with the circle option.
TEST_F(WhiteAreaTables, ATableMadeHereIsNotProcessedAgain) {
  for (uint32_t bits : {0u, 0x1000u}) {
    spm_flag = bits;
    rectblock* c = Grid(3, 3, 19, 19);
    c->flags |= kCompWhiteTable;
    EXPECT_EQ(mextract_tables(c, Parent(), mRows.data(), mCollector), 0);
    EXPECT_EQ(bool(c->flags & kCompWhiteTable), bits != 0);
    EXPECT_EQ(count_white(c->whiteHead), 9);
  }
}

// The whites of a 2 x 2 grid form one cluster and pass the white-area table test, but the
// outline leaves the column of the middle ruling empty, so no table comes out: the component
// keeps its whites as they were.
TEST_F(WhiteAreaTables, OneClusterThatFailsKeepsTheWhites) {
  rectblock* c = Grid(2, 2, 19, 19);
  c->rows = HandComponent(0, 0, std::vector<std::vector<int>>(41, {0, 19, 21, 40}))->rows;
  white* a = c->whiteHead;
  white* d = c->whiteTail;
  rectblock* p = Parent();
  EXPECT_EQ(mextract_tables(c, p, mRows.data(), mCollector), 1);
  EXPECT_EQ(c->whiteHead, a);
  EXPECT_EQ(c->whiteTail, d);
  EXPECT_EQ(count_white(c->whiteHead), 4);
  EXPECT_EQ(c->innerGroups, 4);
  EXPECT_EQ(c->kind, kKindFrameTable);
  EXPECT_FALSE(c->flags & 0x800);
  EXPECT_EQ(p->nonTextHead, nullptr);
  for (white* w = c->whiteHead; w; w = w->next) EXPECT_EQ(w->firstColumn, w->x0) << "working rectangle reset";

  // With the ruling's column inked the same grid is a table of its own.
  rectblock* whole = Grid(2, 2, 19, 19);
  rectblock* q = Parent();
  EXPECT_EQ(mextract_tables(whole, q, mRows.data(), mCollector), 1);
  ASSERT_NE(q->nonTextHead, nullptr);
  EXPECT_TRUE(q->nonTextHead->flags & kCompWhiteTable);
  EXPECT_EQ(whole->kind, kKindPicture);
  EXPECT_TRUE(whole->flags & 0x800);
  EXPECT_EQ(whole->whiteHead, nullptr);
}

// Cells of one row across a thin ruling: a gap of at most two marks, each covering more than
// 80 % of the other's height.
TEST_F(WhiteAreaTables, CellsAcrossAThinRulingAreNeighbours) {
  const struct {
    int bx0, by0, bx1, by1, near;
  } cases[] = {
      {21, 1, 39, 9, 1},   // a ruling of 1, the same rows
      {26, 1, 44, 9, 1},   // 6: two marks
      {27, 1, 45, 9, 0},   // 7
      {21, 1, 39, 5, 0},   // 5 of 9 rows in common
      {1, 11, 19, 19, 1},  // the cell below, across a ruling
      {20, 1, 38, 9, 0},   // touching, no ruling between
      {10, 1, 28, 9, 0},   // overlapping
  };
  for (const auto& k : cases) {
    rectblock* c = Frame(0, 0, 60, 30);
    white* a = AddWhite(c, 1, 1, 19, 9);
    white* b = AddWhite(c, k.bx0, k.by0, k.bx1, k.by1);
    EXPECT_EQ(cond_near_white2(a, b), k.near) << k.bx0 << "," << k.by0;
  }
}

// Outward from the verge the edge is the first column whose black share is below a quarter:
// just past a ruling of three, or half a mark out when nothing surrounds the cells.
TEST_F(WhiteAreaTables, TheEdgeLiesPastTheRulingOrHalfAMarkOut) {
  // Rows 0..19: black at 10..12 (the ruling) and from the cell's side 16 on.
  std::vector<std::vector<int>> ruled(20, {10, 12, 16, 40}), bare(20, {16, 40});
  rectblock* r = HandComponent(0, 0, ruled);
  rectblock* b = HandComponent(0, 0, bare);
  // The cell starts at 16: the verge; h = 2.
  EXPECT_EQ(left_edge_by_pairs(b, 0, 19, 16, 0, 0), 14);
  EXPECT_EQ(left_edge_by_pairs(r, 0, 19, 14, 0, 0), 9);
  EXPECT_EQ(left_edge_by_pairs(r, 0, 19, 14, 11, 0), 9) << "the limit stops it";
  EXPECT_EQ(left_edge_by_pairs(r, 0, 19, 14, 0, 11), 11) << "so does the bound";
  EXPECT_EQ(black_pairratio(r, 8, 15, 3), 37);
}

// A column of the table's range that no kept run marks: the table is refused.
TEST_F(WhiteAreaTables, AColumnGapLeavingAColumnUnmarkedIsRefused) {
  for (bool gap : {false, true}) {
    spm_flag = 0x40;  // one white suffices, no sweep test
    std::vector<std::vector<int>> rows(30, gap ? std::vector<int>{0, 20, 22, 40} : std::vector<int>{0, 40});
    rectblock* c = HandComponent(0, 0, rows);
    AddWhite(c, 3, 3, 37, 26);
    rectblock* t = bm_block_rect(1);
    *t = *c;
    const int16_t bounds[4] = {0, 40, 0, 29};
    EXPECT_EQ(extract_white_neighbors(t, c, mCollector, bounds), gap ? 0 : 1) << gap;
    if (!gap) {
      EXPECT_EQ(t->x0, 0);
      EXPECT_EQ(t->x1, 40);
      EXPECT_NE(t->rows, c->rows) << "an outline of its own";
    }
  }
}

// A lone short segment far outside its side's verge takes its neighbour's edge.
TEST_F(WhiteAreaTables, ARulingStickingOutTakesItsNeighboursEdge) {
  const struct {
    const char* what;
    std::vector<white_segment> in;
    int16_t edge;  // the outlier's edge after
    size_t at;
  } cases[] = {
      {"a middle one", {{0, 40, 20, 17}, {41, 45, 20, 2}, {46, 90, 20, 16}}, 16, 1},
      {"the last one", {{0, 40, 20, 17}, {41, 45, 20, 2}}, 17, 1},
      {"the first one", {{0, 4, 20, 2}, {5, 90, 20, 17}}, 17, 0},
      {"a long one stays", {{0, 40, 20, 17}, {41, 60, 20, 2}, {61, 90, 20, 16}}, 2, 1},
  };
  for (const auto& k : cases) {
    std::vector<white_segment> s = k.in;
    validate_long_attach(s.data(), int(s.size()), 20, kSideLeft);
    EXPECT_EQ(s[k.at].edge, k.edge) << k.what;
  }
}

}  // namespace
