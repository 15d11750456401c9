// White lines kept beside and through non-text blocks.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "BlockSelection.h"
#include "ComponentFixture.h"
#include "HandComponent.h"
#include "InvisibleLines.h"
#include "QBX4b.h"
#include "RecordLists.h"
#include "TestPage.h"

namespace {

struct G {
  int type, x0, x1, y0, y1;
  bool operator==(const G& o) const {
    return type == o.type && x0 == o.x0 && x1 == o.x1 && y0 == o.y0 && y1 == o.y1;
  }
};
void PrintTo(const G& g, std::ostream* os) {
  *os << (g.type ? "v " : "h ") << g.x0 << ".." << g.x1 << " x " << g.y0 << ".." << g.y1;
}

class InvisibleLines : public ComponentImage {
 protected:
  static std::vector<G> Gaps(const rectblock* p) {
    std::vector<G> v;
    for (auto* g = static_cast<const linegap*>(p->gapHead); g; g = g->next) v.push_back({g->type, g->x0, g->x1, g->y0, g->y1});
    return v;
  }
  // A parent over the whole 100 x 100 image with one solid non-text child.
  rectblock* Parent(rectblock* child) {
    rectblock* p = HandBox(0, 0, 99, 99);
    list_append(nontext_list(p), child);
    return p;
  }
  void Gap(rectblock* p, int type, int x0, int x1, int y0, int y1) {
    int16_t r[4] = {int16_t(x0), int16_t(x1), int16_t(y0), int16_t(y1)};
    new_linegap(r, type, p);
  }
};

// The picture covers columns 30..59 and rows 40..69 of a 100-pixel square page.
TEST_F(InvisibleLines, APictureInWhiteSpaceGetsItsFourSidesInOrder) {
  struct Case {
    const char* what;
    int blackBesideLeft;  // pixels set in column 29 over the picture's rows
    std::vector<G> gaps;
  } cases[] = {
      {"clean", 0, {{1, 29, 29, 40, 79}, {1, 60, 60, 40, 99}, {0, 30, 99, 39, 39}, {0, 30, 99, 70, 70}}},
      {"three specks beside it", 3, {{1, 29, 29, 40, 79}, {1, 60, 60, 40, 99}, {0, 30, 99, 39, 39}, {0, 30, 99, 70, 70}}},
      {"four specks beside it", 4, {{1, 60, 60, 40, 99}, {0, 30, 99, 39, 39}, {0, 30, 99, 70, 70}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    Blank(100, 100);
    Paint(30, 40, 59, 69);
    Paint(29, 80, 29, 80);  // ends the left gap's run down the page
    for (int k = 0; k < c.blackBesideLeft; ++k) Paint(29, 42 + 5 * k, 29, 42 + 5 * k);
    rectblock* pic = HandBox(30, 40, 59, 69);
    pic->kind = kKindPicture;
    rectblock* p = Parent(pic);
    make_gap(p, mRows.data());
    EXPECT_EQ(Gaps(p), c.gaps);
    TearDown();
  }
}

TEST_F(InvisibleLines, OnlyTheSidesTheKindNamesGetGaps) {
  struct Case {
    uint16_t kind, flags;
    size_t gaps;
  } cases[] = {
      {kKindHLine, 0, 2},  // above and below
      {kKindVLine, 0, 2},  // left and right
      {kKindHalftone, 0x20, 0},
      {kKindUnclassified, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    SetUp();
    Blank(100, 100);
    rectblock* b = HandBox(30, 40, 59, 69);
    b->kind = c.kind;
    b->flags = c.flags;
    rectblock* p = Parent(b);
    make_gap(p, mRows.data());
    std::vector<G> g = Gaps(p);
    ASSERT_EQ(g.size(), c.gaps);
    for (const G& one : g) EXPECT_EQ(one.type, c.kind == kKindVLine ? 1 : 0);
    TearDown();
  }
}

TEST_F(InvisibleLines, NeighbouringGapsMergeIntoOneLine) {
  Blank(100, 100);
  struct Case {
    const char* what;
    std::vector<G> in, out;
  } cases[] = {
      {"adjacent rows, nearly equal", {{0, 12, 52, 21, 21}, {0, 10, 50, 20, 20}}, {{0, 10, 52, 20, 20}}},
      {"adjacent rows, starts four apart", {{0, 10, 50, 20, 20}, {0, 14, 50, 21, 21}},
       {{0, 10, 50, 20, 20}, {0, 14, 50, 21, 21}}},
      {"one row apart", {{0, 10, 50, 20, 20}, {0, 10, 50, 22, 22}}, {{0, 10, 50, 20, 20}, {0, 10, 50, 22, 22}}},
      {"same row, one pixel between", {{0, 10, 20, 20, 20}, {0, 22, 40, 20, 20}}, {{0, 10, 40, 20, 20}}},
      {"same row, two pixels between", {{0, 10, 20, 20, 20}, {0, 23, 40, 20, 20}},
       {{0, 10, 20, 20, 20}, {0, 23, 40, 20, 20}}},
      {"a run of rows", {{0, 10, 50, 20, 20}, {0, 11, 51, 21, 21}, {0, 12, 52, 22, 22}}, {{0, 10, 52, 20, 20}}},
      {"vertical, adjacent columns", {{1, 31, 31, 5, 60}, {1, 30, 30, 7, 58}}, {{1, 30, 30, 5, 60}}},
      {"horizontal first, both sorted",
       {{1, 70, 70, 0, 9}, {0, 0, 9, 50, 50}, {1, 20, 20, 0, 9}, {0, 0, 9, 10, 10}},
       {{0, 0, 9, 10, 10}, {0, 0, 9, 50, 50}, {1, 20, 20, 0, 9}, {1, 70, 70, 0, 9}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    rectblock* p = HandBox(0, 0, 99, 99);
    for (const G& g : c.in) Gap(p, g.type, g.x0, g.x1, g.y0, g.y1);
    rearrange_invisible_line(p);
    EXPECT_EQ(Gaps(p), c.out);
    ASSERT_NE(p->gapTail, nullptr);
    EXPECT_EQ(static_cast<linegap*>(p->gapTail)->next, nullptr);
  }
  rectblock* empty = HandBox(0, 0, 99, 99);
  rearrange_invisible_line(empty);
  EXPECT_EQ(empty->gapHead, nullptr);
  EXPECT_EQ(empty->gapTail, nullptr);
}

// MAXFONT_VRI / 2 is 37 rows: a chain that long down a picture is a vertical gap; every row at
// least MAXFONT_HRI / 2 - 1 = 36 long (end - start) is a horizontal one, merged afterwards.
TEST_F(InvisibleLines, APictureIsCutThroughItsLongWhiteRuns) {
  Blank(100, 100);
  rectblock* p = HandBox(0, 0, 99, 99);
  rectblock* tall = HandBox(30, 40, 69, 79);  // 40 x 40
  make_pic_gap(p, tall);
  rearrange_invisible_line(p);
  EXPECT_EQ(Gaps(p), (std::vector<G>{{0, 30, 69, 40, 40}, {1, 49, 49, 40, 79}}));
  EXPECT_EQ(tall->rows[0][2], 30) << "the visit marks are cleared";

  rectblock* q = HandBox(0, 0, 99, 99);
  rectblock* low = HandBox(10, 10, 45, 45);  // 36 rows, runs 35 long: neither gap
  make_pic_gap(q, low);
  EXPECT_EQ(q->gapHead, nullptr);

  // Two columns: the left one reaches down all 40 rows, the right one starts three rows lower
  // and is one row short of a gap.
  std::vector<std::vector<int>> rows(40, {0, 3, 20, 23});
  for (int i = 0; i < 3; ++i) rows[size_t(i)] = {0, 3};
  rectblock* r = HandBox(0, 0, 99, 99);
  make_pic_gap(r, HandComponent(0, 0, rows));
  EXPECT_EQ(Gaps(r), (std::vector<G>{{1, 1, 1, 0, 39}}));
}

// The pages through the whole analysis: the root keeps the gaps its non-text children made,
// in reduced positions (page column x is reduced column x / 4 + 2, row y row y / 4 + 1).
TEST(PageGaps, TheRuleAndThePictureHaveTheirGaps) {
  for (TestPageKind kind : {TestPageKind::Articles, TestPageKind::Picture}) {
    SCOPED_TRACE(int(kind));
    TestPage page = MakeTestPage(kind, TestPaper::A4, 300);
    const TestPageRect* block = nullptr;
    for (const TestPageBlock& b : page.blocks)
      if (b.kind == (kind == TestPageKind::Articles ? "rule" : "picture")) block = &b.rect;
    ASSERT_NE(block, nullptr);
    std::vector<uint64_t> work(1 << 20);
    BSImage image{page.bits.data(), page.rowBytes, page.width, page.height, page.dpi, 1};
    BSRect whole{0, 0, page.width - 1, page.height - 1};
    int32_t error = 0;
    ASSERT_NE(BlockSelection(&image, &whole, 2, 2, 0, work.data(), work.size() * 8, &error), nullptr);
    int below = block->y1 / 4 + 1 + 1, right = block->x1 / 4 + 2;
    bool under = false, beside = false;
    for (auto* g = static_cast<const linegap*>(firstblock->gapHead); g; g = g->next) {
      // A horizontal gap along the block's lower side, reaching its right end (a halftone's
      // light left end may fall away).
      if (g->type == kGapHorizontal && std::abs(g->y0 - below) <= 2 && g->x0 <= right && g->x1 >= right - 2)
        under = true;
      // A vertical gap beside the picture's right side.
      if (g->type == kGapVertical && std::abs(g->x0 - (right + 1)) <= 2) beside = true;
    }
    EXPECT_TRUE(under);
    if (kind == TestPageKind::Picture) {
      EXPECT_TRUE(beside);
    }
    FreeBlockInfo();
  }
}

}  // namespace
