// From reduced to full resolution: outlines, redrawing from the page, and drawn pages through
// the whole analysis.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <cstdint>
#include <vector>

#include "AxisConversion.h"
#include "BlockSelection.h"
#include "DrawnPage.h"
#include "TestPage.h"
#include "Geometry.h"
#include "LayoutInterface.h"
#include "PageRecords.h"
#include "GroupTree.h"
#include "SectionForming.h"
#include "QBX4b.h"
#include "RecordLists.h"
#include "bm.h"

namespace {

class Axes : public ::testing::Test {
 protected:
  void SetUp() override { bm_init(mWork.data(), mWork.size() * 8); }
  void TearDown() override { bm_free_allmem(); }
  // Axis tables for a target at reduction r with the reduced image's origin and size.
  void Tables(int r, int xorg, int x0, int y0, int x1, int y1, int width, int height) {
    HSCALE_RATIO = VSCALE_RATIO = uint16_t(r);
    trect = TargetRect{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
    reduce_image = ReducedImage{uint16_t(xorg), uint16_t(y0), uint16_t(width), uint16_t(height), nullptr};
    table_for_axis(r, r);
  }

 private:
  std::vector<uint64_t> mWork = std::vector<uint64_t>(1 << 14);
};

TEST_F(Axes, OutlineRunsTakeTheFirstAndLastPixelsTheyStandFor) {
  Tables(2, 8, 9, 5, 30, 20, 14, 10);
  uint16_t row0[] = {1, 1, 2, 3}, row1[] = {2, 2, 2, 2, 4, 11};
  uint16_t* rows[] = {row0, row1};
  rectblock c{};
  c.x0 = 2;
  c.x1 = 13;
  c.y0 = 1;
  c.y1 = 2;
  c.width = 12;
  c.height = 2;
  c.rows = rows;
  outline_conversion(&c);
  EXPECT_EQ(c.reducedHeight, 2);
  EXPECT_EQ(c.innerGroups, 2) << "the first band is two rows";
  // Column 2 stands for 8, 9 (8 lies left of the target), 3 for 10, 11, 4 for 12, 13 and
  // 11 for 26, 27.
  EXPECT_EQ(std::vector<uint16_t>(row0, row0 + 4), (std::vector<uint16_t>{1, 1, 9, 11}));
  EXPECT_EQ(std::vector<uint16_t>(row1, row1 + 6), (std::vector<uint16_t>{2, 2, 9, 9, 12, 27}));
  EXPECT_EQ(h2_table[14], 30) << "clamped to the target";
  EXPECT_EQ(v2_table[9], 20);
}

TEST_F(Axes, ARedrawnPixelAtFourIsSixBySixWithOnlyThePixelsUnderIt) {
  DrawnPage page(32, 16, 300);
  page.Fill(12, 5, 15, 5);  // under the reduced pixel (3, 2): columns 12..15, rows 5..8
  page.Set(13, 8);
  page.Fill(16, 5, 20, 8);  // beside it
  page.Set(12, 4);          // above it
  BSImage image = page.Image();
  scimg = ScanImage{image.baseAddr, image.rowBytes, 0, image.height, image.resolution};
  Tables(4, 8, 8, 1, 31, 15, 9, 6);
  uint16_t run[] = {1, 1, 3, 3};
  uint16_t* rows[] = {run};
  const int16_t rect[] = {3, 3, 2, 2};
  uint8_t** m = bm_cmatrix(6, 6);
  int width = 0, height = 0;
  Oimage_map(rows, rect, &width, &height, m);
  EXPECT_EQ(width, 6);
  EXPECT_EQ(height, 6);
  std::vector<std::string> got;
  for (int y = 0; y < 6; ++y) {
    std::string s;
    for (int x = 0; x < 6; ++x) s += m[y][x] ? '#' : '.';
    got.push_back(s);
  }
  EXPECT_EQ(got, (std::vector<std::string>{"......", ".####.", "......", "......", "..#...", "......"}));
}

class PrintedPages : public ::testing::Test {
 protected:
  void SetUp() override {
    QBX4b_setParameter(kBSParamReset, 1);
    QBX4b_setParameter(kBSParamWorkUnits, 128);
  }
  void TearDown() override { QBX4b_setParameter(kBSParamReset, 1); }
  int32_t Analyse(const TestPage& page, const BSRect* target = nullptr) {
    BSImage image{page.bits.data(), page.rowBytes, page.width, page.height, page.dpi, 1};
    return QBX4b_doBlockSelection(&image, target, mOut.data(), int32_t(mOut.size()), 0);
  }
  std::vector<uint8_t> mOut = std::vector<uint8_t>(1 << 20);
};

bool Black(const TestPage& page, int x, int y) {
  return page.bits[size_t(y) * page.rowBytes + size_t(x / 8)] & (0x80 >> (x % 8));
}

// Back at full resolution, each record sits on the ink it covers, within the reduction's
// slack on every side, and every drawn block is met by a record; the reading order counts
// the records other than regions and groups one by one.
TEST_F(PrintedPages, EveryRecordComesBackOnItsInk) {
  struct Case {
    TestPageKind kind;
    int dpi, r;
    bool insideAByte;
  } cases[] = {{TestPageKind::Combined, 300, 4, false}, {TestPageKind::Combined, 150, 2, false},
               {TestPageKind::Articles, 300, 4, true},  {TestPageKind::Vertical, 150, 2, true},
               {TestPageKind::Table, 150, 2, false},    {TestPageKind::Picture, 300, 4, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.kind) * 1000 + c.dpi);
    TestPage page = MakeTestPage(c.kind, TestPaper::A4, c.dpi);
    BSRect target{c.insideAByte ? 13 : 0, c.insideAByte ? 7 : 0, page.width - 1, page.height - 1};
    ASSERT_EQ(Analyse(page, &target), kBSOk);
    int records = int(U16(mOut, 4));
    std::vector<TestPageRect> boxes;
    for (int i = 0, order = 0; i < records; ++i) {
      size_t at = 16 + 48 * size_t(i);
      unsigned type = U16(mOut, at + 10);
      EXPECT_EQ(U16(mOut, at + 12), type == kBSTypeRegion || type == kBSTypeGroup ? 0u : unsigned(++order));
      if (i == 0 || type == kBSTypeRegion || type == kBSTypeGroup) continue;
      int x0 = int(U16(mOut, at + 2)), y0 = int(U16(mOut, at + 4));
      TestPageRect rec{x0, y0, x0 + int(U16(mOut, at + 6)) - 1, y0 + int(U16(mOut, at + 8)) - 1};
      boxes.push_back(rec);
      TestPageRect ink{page.width, page.height, -1, -1};
      for (int y = rec.y0; y <= rec.y1; ++y)
        for (int x = rec.x0; x <= rec.x1; ++x)
          if (Black(page, x, y)) ink = {std::min(ink.x0, x), std::min(ink.y0, y), std::max(ink.x1, x), std::max(ink.y1, y)};
      SCOPED_TRACE("record " + std::to_string(i) + " at " + std::to_string(rec.x0) + "," + std::to_string(rec.y0));
      ASSERT_GE(ink.x1, 0) << "no ink";
      EXPECT_LE(ink.x0 - rec.x0, 2 * c.r);
      EXPECT_LE(ink.y0 - rec.y0, 2 * c.r);
      EXPECT_LE(rec.x1 - ink.x1, 2 * c.r);
      EXPECT_LE(rec.y1 - ink.y1, 2 * c.r);
    }
    for (const TestPageBlock& b : page.blocks) {
      if (b.kind == "number") continue;  // a stray mark of one glyph
      SCOPED_TRACE(b.kind + " at " + std::to_string(b.rect.x0) + "," + std::to_string(b.rect.y0));
      EXPECT_TRUE(std::any_of(boxes.begin(), boxes.end(), [&](const TestPageRect& r) {
        return r.x0 <= b.rect.x1 && r.x1 >= b.rect.x0 && r.y0 <= b.rect.y1 && r.y1 >= b.rect.y0;
      }));
    }
  }
}

TEST_F(PrintedPages, TheDirectionMeasureDecidesTheVerticalPage) {
  TestPage page = MakeTestPage(TestPageKind::Vertical, TestPaper::A4, 300);
  ASSERT_EQ(Analyse(page), kBSOk);
  // The one-glyph page number gives no record.
  ASSERT_EQ(U16(mOut, 4), page.blocks.size());
  for (size_t i = 0; i + 1 < page.blocks.size(); ++i) {
    ASSERT_NE(page.blocks[i].kind, "number");
    EXPECT_EQ(mOut[16 + 48 * (i + 1) + 32 + 5], page.blocks[i].vertical ? 2 : 1) << i;
  }
}

TEST_F(PrintedPages, SpecBitsStopTheDriverEarly) {
  TestPage page = MakeTestPage(TestPageKind::Articles, TestPaper::Glass, 75);
  QBX4b_setParameter(kBSParamVariants, 0x40000);
  ASSERT_EQ(Analyse(page), kBSOk);
  // At 75 dpi nothing is reduced: the page is framed by two columns left, one right and a
  // row above and below, and the first block starts two columns and a row further in.
  EXPECT_EQ(U16(mOut, 16 + 6), 643u);
  EXPECT_EQ(U16(mOut, 16 + 8), 882u);
  EXPECT_EQ(U16(mOut, 64 + 2), unsigned(page.blocks[0].rect.x0 + 2));
  EXPECT_EQ(U16(mOut, 64 + 4), unsigned(page.blocks[0].rect.y0 + 1));

  QBX4b_setParameter(kBSParamVariants, 0x10000);
  ASSERT_EQ(Analyse(page), kBSOk);
  EXPECT_EQ(U16(mOut, 4), 1u) << "the components alone, no sections";
}

// The drawn block that holds a point: the smallest, a table's cells counting as the table;
// -1 for none.
int BlockAt(const TestPage& page, int x, int y) {
  int best = -1;
  long area = 0;
  for (size_t i = 0; i < page.blocks.size(); ++i) {
    const TestPageBlock& b = page.blocks[i];
    if (b.kind == "rule" || b.kind == "cell" || x < b.rect.x0 || x > b.rect.x1 || y < b.rect.y0 || y > b.rect.y1)
      continue;
    long a = long(b.rect.x1 - b.rect.x0 + 1) * (b.rect.y1 - b.rect.y0 + 1);
    if (best < 0 || a < area) best = int(i), area = a;
  }
  return best;
}

// The drawn blocks in the order the records read, repeats collapsed; page, region, group and
// rule records are skipped.
std::vector<int> ReadBlocks(const std::vector<uint8_t>& out, const TestPage& page) {
  std::vector<std::pair<unsigned, int>> read;
  for (int i = 1, records = int(U16(out, 4)); i < records; ++i) {
    size_t at = 16 + 48 * size_t(i);
    unsigned type = U16(out, at + 10);
    if (type == kBSTypeRegion || type == kBSTypeGroup || type == kBSTypeHLine || type == kBSTypeVLine) continue;
    int x = int(U16(out, at + 2)) + int(U16(out, at + 6)) / 2, y = int(U16(out, at + 4)), h = int(U16(out, at + 8));
    // The middle of a record over two paragraphs of one group can fall between them.
    int block = BlockAt(page, x, y + h / 2);
    if (block < 0) block = BlockAt(page, x, y + h / 4);
    read.emplace_back(U16(out, at + 12), block);
  }
  std::stable_sort(read.begin(), read.end());
  std::vector<int> blocks;
  for (const auto& r : read)
    if (blocks.empty() || blocks.back() != r.second) blocks.push_back(r.second);
  return blocks;
}

// Every drawn page reads in the order its description gives, through the real stages, the
// page number last; where the rules of the analysis read a page otherwise, the case says why.
// A page number of one glyph is a stray mark to the small-text pass and gives no record.
TEST_F(PrintedPages, PagesReadInTheirOrder) {
  struct Case {
    TestPageKind kind;
    std::vector<int> otherwise;  // the blocks in the order the page reads instead
  } cases[] = {
      {TestPageKind::Columns, {}},
      {TestPageKind::Rotated, {}},
      // The caption a quarter inch below the paragraph with nothing between is stacked onto
      // it by the final combining; the paragraph below continues the one above, so the two
      // make one column, read whole before the table under its first paragraph.
      {TestPageKind::Table, {0, 12, 2}},
      // The text below the picture continues the text above it, and the picture is no wider
      // than the column: the column is one group, stacked over the picture (shrunk to its
      // caption) and so read whole first, then the picture and its caption.
      {TestPageKind::Picture, {0, 3, 1, 2}},
      {TestPageKind::Articles, {}},
      {TestPageKind::Vertical, {}},
      {TestPageKind::Dense, {}},
      // The table's caption is stacked onto the left column above it, as on the table page;
      // the picture's caption is cut at the halftone's gap, as on the picture page: its left
      // word, no caption, reads after the columns, the rest with the picture.
      {TestPageKind::Combined, {0, 1, 3, 17, 6, 16, 17}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.kind));
    TestPage page = MakeTestPage(c.kind, TestPaper::A4, 300);
    ASSERT_EQ(Analyse(page), kBSOk);
    std::vector<int> expected = c.otherwise;
    if (expected.empty()) {
      for (size_t i = 0; i < page.blocks.size(); ++i) {
        const std::string& kind = page.blocks[i].kind;
        if (kind != "rule" && kind != "cell" && kind != "number") expected.push_back(int(i));
      }
      auto rank = [&](int i) { return page.blocks[size_t(i)].kind == "number" ? 1 << 30 : page.blocks[size_t(i)].order; };
      std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) { return rank(a) < rank(b); });
    }
    // The blocks of one merge group may come back as one record: compared group by group.
    auto groups = [&](const std::vector<int>& blocks) {
      std::vector<int> g;
      for (int b : blocks) {
        const int k = b < 0 ? -1 : page.blocks[size_t(b)].group;
        if (g.empty() || g.back() != k) g.push_back(k);
      }
      return g;
    };
    EXPECT_EQ(groups(ReadBlocks(mOut, page)), groups(expected)) << DescribeTestPage(page);
  }
}

// The bits of a caller's group tree are seen in the labels the analysis gives the page.
TEST(GroupVariant, ACallersGroupTreeSetsItsBitsForOneAnalysisOnly) {
  std::vector<uint64_t> work(16 * 65536 / 8);
  TestPage page = MakeTestPage(TestPageKind::Articles, TestPaper::Glass, 75);
  BSImage image{page.bits.data(), page.rowBytes, page.width, page.height, page.dpi, 1};
  BSRect whole{0, 0, page.width - 1, page.height - 1};
  BGroup tree{};
  tree.x1 = uint16_t(page.width - 1);
  tree.y1 = uint16_t(page.height - 1);
  for (int i = 0; i < 3; ++i) tree.groupId[i] = uint8_t(1 + i);
  int32_t error = 0;
  for (uint32_t before : {0x20u, 0x300020u}) {
    BSSetSpecMode(before);
    sectionblock* root = BlockSelectionWithBGroup(&image, &whole, 2, 2, 0, work.data(), work.size() * 8, &error, &tree);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->groupBytes[0], 3) << "labelled from the tree";
    FreeBlockInfo();
    EXPECT_EQ(spm_flag, before) << "restored";
    root = BlockSelectionWithBGroup(&image, &whole, 2, 2, 0, work.data(), work.size() * 8, &error, nullptr);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->groupBytes[0], 0) << "no tree, no group bits";
    FreeBlockInfo();
    EXPECT_EQ(spm_flag, before);
  }
  BSSetSpecMode(0);
}

}  // namespace
