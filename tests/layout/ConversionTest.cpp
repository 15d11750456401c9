// From reduced to full resolution: outlines, redrawing from the page, and drawn pages through
// the whole frame with a section stage that knows where the page's blocks are.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "AxisConversion.h"
#include "BlockSelection.h"
#include "DrawnPage.h"
#include "Geometry.h"
#include "LayoutInterface.h"
#include "PendingStages.h"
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

// The drawn blocks of a page, which the section stage of these tests hangs under the root
// in reduced coordinates, leaving their direction open.
struct Block {
  int x0, y0, x1, y1;
  bool vertical;
};
std::vector<Block> gBlocks;

void SectionsOfTheDrawnPage(sectionblock* root, rectblock*) {
  int r = HSCALE_RATIO;
  for (const Block& b : gBlocks) {
    sectionblock* s = new_section(root);
    s->kind = kKindText;
    s->x0 = int16_t((b.x0 - reduce_image.x) / r + 2);
    s->x1 = int16_t((b.x1 - reduce_image.x) / r + 2);
    s->y0 = int16_t((b.y0 - trect.y0) / r + 1);
    s->y1 = int16_t((b.y1 - trect.y0) / r + 1);
    s->width = int16_t(s->x1 - s->x0 + 1);
    s->height = int16_t(s->y1 - s->y0 + 1);
    auto* line = static_cast<sectionline*>(bm_zmem_man(sizeof(sectionline)));
    copy_rect_erect(rect_of(s), rect_of(line));
    s->lineHead = s->lineTail = line;
  }
}

class DrawnPages : public ::testing::Test {
 protected:
  void SetUp() override {
    set_section_stage_for_tests(SectionsOfTheDrawnPage);
    QBX4b_setParameter(kBSParamReset, 1);
    QBX4b_setParameter(kBSParamWorkUnits, 128);
  }
  void TearDown() override {
    set_section_stage_for_tests(nullptr);
    gBlocks.clear();
    QBX4b_setParameter(kBSParamReset, 1);
  }
  // Two blocks of vertical writing side by side above a paragraph.
  static DrawnPage VerticalPage(int dpi) {
    int u = dpi / 75;  // drawing unit: 4 pixels at 300 dpi
    DrawnPage page(200 * u, 260 * u, dpi);
    gBlocks = {{110 * u, 10 * u, 189 * u, 129 * u, true},
               {10 * u, 10 * u, 89 * u, 129 * u, true},
               {10 * u, 150 * u, 189 * u, 239 * u, false}};
    for (const Block& b : gBlocks) page.Text(b.x0, b.y0, b.x1, b.y1, b.vertical, 6 * u, u / 2, 4 * u);
    return page;
  }
  std::vector<uint8_t> mOut = std::vector<uint8_t>(4096);
};

unsigned U16(const std::vector<uint8_t>& b, size_t at) { return b[at] | b[at + 1] << 8; }

TEST_F(DrawnPages, EveryBlockComesBackAtItsPlaceAndInItsDirection) {
  struct Case {
    int dpi, r;
    BSRect target;
  } cases[] = {{300, 4, {0, 0, 799, 1039}}, {150, 2, {0, 0, 399, 519}}, {300, 4, {13, 7, 799, 1039}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dpi);
    DrawnPage page = VerticalPage(c.dpi);
    BSImage image = page.Image();
    ASSERT_EQ(QBX4b_doBlockSelection(&image, &c.target, mOut.data(), int32_t(mOut.size()), 0), kBSOk);
    ASSERT_EQ(U16(mOut, 4), 1 + gBlocks.size());
    for (size_t i = 0; i < gBlocks.size(); ++i) {
      const Block& b = gBlocks[i];
      size_t at = 16 + 48 * (i + 1);
      int x = int(U16(mOut, at + 2)), y = int(U16(mOut, at + 4));
      int x1 = x + int(U16(mOut, at + 6)) - 1, y1 = y + int(U16(mOut, at + 8)) - 1;
      EXPECT_LE(x, b.x0);
      EXPECT_GT(x, b.x0 - c.r);
      EXPECT_LE(y, b.y0);
      EXPECT_GT(y, b.y0 - c.r);
      EXPECT_GE(x1, b.x1);
      EXPECT_LT(x1, b.x1 + c.r);
      EXPECT_GE(y1, b.y1);
      EXPECT_LT(y1, b.y1 + c.r);
      EXPECT_EQ(mOut[at + 32 + 5], b.vertical ? 2 : 1) << i;
    }
  }
}

TEST_F(DrawnPages, SpecBitsStopTheDriverEarly) {
  DrawnPage page = VerticalPage(300);
  BSImage image = page.Image();
  QBX4b_setParameter(kBSParamSpecMode, 0x40000);
  ASSERT_EQ(QBX4b_doBlockSelection(&image, nullptr, mOut.data(), int32_t(mOut.size()), 0), kBSOk);
  ASSERT_EQ(U16(mOut, 4), 4u);
  // Reduced by 4 with the border: the page is 203 x 262, the first block starts at column
  // 440 / 4 + 2 and row 40 / 4 + 1.
  EXPECT_EQ(U16(mOut, 16 + 6), 203u);
  EXPECT_EQ(U16(mOut, 16 + 8), 262u);
  EXPECT_EQ(U16(mOut, 64 + 2), 112u);
  EXPECT_EQ(U16(mOut, 64 + 4), 11u);

  QBX4b_setParameter(kBSParamSpecMode, 0x10000);
  ASSERT_EQ(QBX4b_doBlockSelection(&image, nullptr, mOut.data(), int32_t(mOut.size()), 0), kBSOk);
  EXPECT_EQ(U16(mOut, 4), 1u) << "the components alone, no sections";
}

}  // namespace
