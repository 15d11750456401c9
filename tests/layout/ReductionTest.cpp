// The reduced page: its factor, geometry and border, the tables and overrides by 4, the gap fill.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "BlockSelection.h"
#include "DrawnPage.h"
#include "ImageReduction.h"
#include "ReductionTables.h"
#include "bm.h"

namespace {

TEST(Reduction, FactorFollowsTheResolutionAndTheSize) {
  struct Case {
    int dpi, width, height, r;
  } cases[] = {
      {75, 100, 100, 1},    {149, 100, 100, 1},    {150, 100, 100, 2},   {299, 100, 100, 2},
      {300, 100, 100, 4},   {600, 100, 100, 4},    {75, 10200, 100, 2},  {75, 100, 10200, 2},
      {75, 21600, 100, 4},  {600, 21600, 100, 4},  {600, 21604, 100, 0}, {75, 5400, 5400, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(reduction_factor(c.dpi, c.width, c.height), c.r) << c.dpi << " " << c.width;
}

TEST(Reduction, OnlyAPageBeyondReductionByFourEndsWithNine) {
  // Room for the reduced rows and the component stage's scratch lists of a 5400-pixel side.
  std::vector<uint64_t> work(2 * 65536 / 8);
  DrawnPage page(21604, 8, 600);
  BSImage image = page.Image();
  BSRect whole{0, 0, 21603, 7};
  int32_t error = 0;
  EXPECT_EQ(BlockSelection(&image, &whole, 2, 2, 0, work.data(), work.size() * 8, &error), nullptr);
  EXPECT_EQ(error, kErrResolution);
  EXPECT_EQ(mem1, nullptr) << "the arena is dropped";
  BSRect part{0, 0, 21599, 7};
  EXPECT_NE(BlockSelection(&image, &part, 2, 2, 0, work.data(), work.size() * 8, &error), nullptr);
  EXPECT_EQ(error, kErrNothingFound);
  FreeBlockInfo();
}

class Reduce : public ::testing::Test {
 protected:
  void SetUp() override { bm_init(mWork.data(), mWork.size() * 8); }
  void TearDown() override { bm_free_allmem(); }
  // Reduces the target of a page and returns the reduced rows as text, '#' for black.
  std::vector<std::string> Run(const DrawnPage& page, int x0, int y0, int x1, int y1, int r, int documentType = 2) {
    mImage = page.Image();
    scimg = ScanImage{mImage.baseAddr, mImage.rowBytes, 0, mImage.height, mImage.resolution};
    trect = TargetRect{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
    DOCUMENT_T = uint16_t(documentType);
    build_reduced_image(r);
    std::vector<std::string> rows;
    for (int j = 0; j < reduce_image.height; ++j) {
      std::string s;
      for (int c = 0; c < reduce_image.width; ++c) s += reduce_image.rows[j][c] ? '#' : '.';
      rows.push_back(s);
    }
    bm_free_rimg();
    return rows;
  }

 private:
  std::vector<uint64_t> mWork = std::vector<uint64_t>(1 << 16);
  BSImage mImage{};
};

TEST_F(Reduce, TheTargetStartsOnAByteAndIsFramedInWhite) {
  DrawnPage black(40, 8, 150);
  black.Fill(0, 0, 39, 7);
  // x0 = 13, x1 = 20 at r = 2: origin 8, covered 16, reduced width 11; source columns 8..12
  // lie outside the target and count as white, as does the pair 22, 23 past x1.
  std::vector<std::string> rows = Run(black, 13, 2, 20, 5, 2);
  EXPECT_EQ(reduce_image.x, 8);
  EXPECT_EQ(reduce_image.y, 2);
  EXPECT_EQ(rows, (std::vector<std::string>{"...........", "....#####..", "....#####..", "..........."}));
  // By 1 every column counts, with two white columns left and one right.
  rows = Run(black, 8, 0, 15, 0, 1);
  EXPECT_EQ(rows, (std::vector<std::string>{"...........", "..########.", "..........."}));
}

TEST(ReductionTables, TheBlocksOfFourFollowTheirRule) {
  auto block = [](std::initializer_list<int> pixels) {
    unsigned b = 0;
    for (int p : pixels) b |= 0x8000u >> p;  // p = 4 * row + column
    return b;
  };
  EXPECT_FALSE(r4_black(0));
  EXPECT_FALSE(r4_black(block({0, 15})));
  EXPECT_FALSE(r4_black(block({5, 6})));
  EXPECT_TRUE(r4_black(block({0, 2, 5, 7, 8, 10, 13, 15})));  // 8 scattered
  EXPECT_TRUE(r4_black(block({4, 5, 6})));                     // along a row
  EXPECT_TRUE(r4_black(block({1, 5, 9})));                     // down a column
  EXPECT_TRUE(r4_black(block({3, 6, 9})));                     // along a diagonal
  EXPECT_FALSE(r4_black(block({0, 2, 8})));                    // three specks
  EXPECT_FALSE(r4_black(block({0, 1, 4, 5, 11, 14, 15})));     // two opposite corners
  EXPECT_TRUE(r4_black(block({0, 1, 4, 5, 10, 11, 14})));      // joined at the centre

  int black[17] = {};
  for (unsigned i = 0; i < 65536; ++i) black[__builtin_popcount(i)] += r4_black(i);
  EXPECT_EQ(std::vector<int>(black + 3, black + 8), (std::vector<int>{132, 999, 3572, 7626, 11436}));
  auto fnv = [](const uint8_t* p, size_t n) {
    uint32_t h = 2166136261u;
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 16777619u;
    return h;
  };
  EXPECT_EQ(fnv(r_table4(), kRTable4Bytes), 0x7f75cadau);
  EXPECT_EQ(fnv(r_table2(), kRTable2Bytes), 0xb4559185u);
}

TEST_F(Reduce, ByFourKeepsThinStrokesAcrossAByteAndDecidesAShortBandByTheTable) {
  DrawnPage page(24, 6, 300);
  for (int y = 0; y < 4; ++y) {
    page.Set(y % 2 ? 4 : 3, y);    // either side of byte 0's middle: two pixels a block
    page.Set(y % 2 ? 16 : 15, y);  // either side of the boundary from byte 1 to byte 2
  }
  // Rows 4 and 5, a band of two: a run of three, and two specks in one block.
  page.Fill(0, 4, 2, 4);
  page.Set(12, 4);
  page.Set(15, 5);
  std::vector<std::string> rows = Run(page, 0, 0, 23, 5, 4);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[1], "..##.#...");
  EXPECT_EQ(rows[2], "..#......");
  EXPECT_EQ(rows[3], ".........");
}

TEST_F(Reduce, GapsCloseAtTwoHundredDpiByTheDocumentType) {
  // Reduced by 2: a row gap at columns 2 _ 4 of row 1, a column gap at rows 3 _ 5 of column 8.
  struct Case {
    int dpi, documentType;
    bool rows, columns;
  } cases[] = {{200, 0, true, false}, {200, 1, false, true}, {200, 2, true, true}, {150, 2, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.documentType);
    DrawnPage page(24, 12, c.dpi);
    page.Fill(0, 0, 1, 1);
    page.Fill(4, 0, 5, 1);
    page.Fill(12, 4, 13, 5);
    page.Fill(12, 8, 13, 9);
    std::vector<std::string> rows = Run(page, 0, 0, 23, 11, 2, c.documentType);
    EXPECT_EQ(rows[1].substr(2, 3), c.rows ? "###" : "#.#");
    EXPECT_EQ(rows[4][8], c.columns ? '#' : '.');
  }
}

}  // namespace
