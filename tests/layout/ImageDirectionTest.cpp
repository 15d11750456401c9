// Writing direction from projection profiles, on drawn areas.
#include <gtest/gtest.h>

#include <cstdint>

#include "DrawnPage.h"
#include "HandBuiltTree.h"
#include "ImageDirection.h"
#include "RecordLists.h"

namespace {

ScanImage Scan(const DrawnPage& page) {
  BSImage i = page.Image();
  return ScanImage{i.baseAddr, i.rowBytes, 0, i.height, i.resolution};
}

// A page of 300 dpi with a paragraph at the top left (lines 24 pixels high) and two columns
// of vertical writing, 40 and 24 pixels wide, at the top right.
DrawnPage TextPage() {
  DrawnPage page(1200, 2200, 300);
  page.Text(0, 0, 599, 299, false, 24, 2, 16);
  page.Fill(704, 0, 743, 299);  // columns stand for stacked glyphs
  page.Fill(760, 0, 783, 299);
  return page;
}

TEST(Direction, OneWindowMeasuresAndRefusesByItsRules) {
  DrawnPage page = TextPage();
  ScanImage image = Scan(page);
  DrawnPage band(64, 2100, 300);
  band.Fill(0, 0, 63, 538);     // outside the central 1022 rows
  band.Fill(0, 1561, 63, 2099);
  ScanImage bandImage = Scan(band);
  DrawnPage edge(64, 64, 300);
  edge.Fill(4, 0, 7, 63);  // only in the byte that holds the left edge
  ScanImage edgeImage = Scan(edge);
  struct Case {
    const char* what;
    const ScanImage* image;
    DirRect rect;
    int result, dir, size;
  } cases[] = {
      {"a paragraph", &image, {0, 0, 600, 300}, 0, 0, 24},
      {"two columns of vertical writing", &image, {696, 0, 88, 300}, 0, 1, 40},
      {"blank", &image, {0, 1000, 600, 300}, 3, -1, -1},
      {"4 bins of a partial and one whole byte", &image, {4, 0, 12, 300}, 1, -1, -1},
      {"the partial first byte is not read", &edgeImage, {4, 0, 30, 64}, 3, -1, -1},
      {"the central rows of 2100", &bandImage, {0, 0, 64, 2100}, 3, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int dir = -1, size = -1;
    EXPECT_EQ(img_dir(c.image, &c.rect, &dir, &size), c.result);
    EXPECT_EQ(dir, c.dir);
    EXPECT_EQ(size, c.size);
  }
  band.Fill(0, 539, 63, 700);  // from the first row measured
  int dir = -1, size = -1;
  DirRect whole{0, 0, 64, 2100};
  EXPECT_NE(img_dir(&bandImage, &whole, &dir, &size), 3);
}

// A decision in doubt (the block shorter across than two of its typical runs): with more
// than two runs the local measure turns it over, a vertical one to horizontal and a
// horizontal one to vertical, where img_dir takes vertical either way; with fewer runs both
// take the run counts' side. A turned decision's size is the block's side.
TEST(Direction, TheLocalMeasureTurnsADecisionInDoubt) {
  // Columns 48 pixels wide (24 bins: a run of 24, typical size 48), full height.
  DrawnPage columns(256, 200, 300);
  for (int x : {16, 88, 168}) columns.Fill(x, 0, x + 47, 199);
  // Bands 48 rows high (24 sampled rows) across the whole width, 16 rows apart.
  DrawnPage bands(128, 200, 300);
  for (int y : {0, 64, 128}) bands.Fill(0, y, 127, y + 47);
  ScanImage c = Scan(columns), b = Scan(bands);
  struct Case {
    const char* what;
    const ScanImage* image;
    DirRect rect;
    int localDir, localSize, dir, size;
  } cases[] = {
      {"three columns, 80 high", &c, {0, 0, 216, 80}, 0, 80, 1, 48},
      {"three columns, 95 high", &c, {0, 0, 216, 95}, 0, 95, 1, 48},
      {"three columns, 96 high: no doubt", &c, {0, 0, 216, 96}, 1, 48, 1, 48},
      {"three bands, 80 wide", &b, {0, 0, 80, 176}, 1, 80, 1, 80},
      {"three bands, 96 wide: no doubt", &b, {0, 0, 96, 176}, 0, 48, 0, 48},
      {"two columns: 2 runs against 1", &c, {0, 0, 136, 80}, 0, 80, 0, 80},
      {"one column: 1 run against 1", &c, {0, 0, 72, 80}, 1, 48, 1, 48},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    int dir = -1, size = -1;
    ASSERT_EQ(bs_ocrImgdirLocal(k.image, &k.rect, &dir, &size), 0);
    EXPECT_EQ(dir, k.localDir);
    EXPECT_EQ(size, k.localSize);
    ASSERT_EQ(img_dir(k.image, &k.rect, &dir, &size), 0);
    EXPECT_EQ(dir, k.dir);
    EXPECT_EQ(size, k.size);
  }
}

TEST(Direction, ThePageVoteAndItsChooser) {
  DrawnPage vertical(1000, 1000, 300);
  vertical.Text(0, 0, 999, 999, true, 24, 2, 16);
  ScanImage image = Scan(vertical);
  DirRect all{0, 0, 1000, 1000};
  int dir = -1;
  EXPECT_EQ(bs_ocrImgdirPage(&image, &all, &dir), 0);
  EXPECT_EQ(dir, 1);
  DrawnPage horizontal(1000, 1000, 300);
  horizontal.Text(0, 0, 999, 999, false, 24, 2, 16);
  ScanImage hImage = Scan(horizontal);
  EXPECT_EQ(bs_ocrImgdirPage(&hImage, &all, &dir), 0);
  EXPECT_EQ(dir, 0);

  DrawnPage blank(1000, 2000, 300);
  ScanImage bImage = Scan(blank);
  DirRect narrow{0, 0, 900, 2000}, square{0, 0, 901, 901};
  EXPECT_EQ(bs_ocrImgdirAuto(&bImage, &narrow, &dir), 3) << "the local measure refuses a blank";
  EXPECT_EQ(bs_ocrImgdirAuto(&bImage, &square, &dir), 0) << "the page vote always answers";
}

TEST(Direction, KumiTestSetsTextDirections) {
  DrawnPage page = TextPage();
  ScanImage image = Scan(page);
  SectionStore store;
  auto sec = [&](uint16_t kind, int x0, int y0, int x1, int y1, uint8_t dir) {
    return store.Sec(kind, x0, y0, x1, y1, 0, 0, dir);
  };
  sectionblock* root = sec(kKindUnclassified, 0, 0, 1199, 2199, kDirOpen);
  sectionblock* blank = sec(kKindText, 0, 1000, 599, 1299, kDirOpen);
  list_append(text_list(root), blank);
  sectionblock* table = sec(kKindTable, 0, 0, 799, 299, kDirOpen);
  list_append(nontext_list(root), table);
  sectionblock* tall = sec(kKindText, 0, 0, 599, 299, kDirVertical);  // 300 rows >= 62
  sectionblock* shortOne = sec(kKindText, 696, 0, 783, 59, kDirHorizontal);
  list_append(text_list(table), tall);
  list_append(text_list(table), shortOne);

  kumi_test(&image, root, 1);
  EXPECT_EQ(blank->dir, kDirVertical) << "set without measuring";
  EXPECT_EQ(tall->dir, kDirHorizontal) << "measured again";
  EXPECT_EQ(shortOne->dir, kDirHorizontal);
  blank->dir = kDirOpen;
  kumi_test(&image, root, 2);
  EXPECT_EQ(blank->dir, kDirOpen) << "a refused measure leaves it open";
  kumi_test(&image, root, 0);
  EXPECT_EQ(blank->dir, kDirHorizontal);
}

}  // namespace
