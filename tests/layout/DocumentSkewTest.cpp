// The page skew from the text lines of sections: the worked values, what is measured and
// what is passed over, and sums that would not fit 32 bits.
#include "DocumentSkew.h"

#include <cstdint>
#include <vector>

#include "SectionFixture.h"
#include "TestPage.h"
#include "TextLines.h"
#include "WritingDirection.h"

namespace {

using DocumentSkew = SectionTest;

// A line of k glyphs 8 x 10, step apart, whose bottoms rise `rise` pixels every 100 to the right.
std::vector<Area> Glyphs(int x, int y1, int k, int step, int rise = 0) {
  std::vector<Area> v;
  for (int i = 0; i < k; ++i) {
    // Rows grow downwards, so subtracting lifts the line as it goes right. The whole-number
    // division makes steps: with rise 1 and step 20 the first five glyphs stay level and the
    // sixth, at offset 100, is the first one pixel higher.
    int x0 = x + i * step, b = y1 - rise * (x0 - x) / 100;
    v.push_back({x0, b - 9, x0 + 7, b});
  }
  return v;
}
// The same turned a quarter: glyphs stacked downwards whose left edges drift right.
std::vector<Area> Column(int x0, int y, int k, int step, int drift = 0) {
  std::vector<Area> v;
  for (int i = 0; i < k; ++i) {
    // With drift 1 and step 100, sixteen glyphs have left edges at x0, x0 + 1 and so on up to x0 +
    // 15, the same one in a hundred as a rising line.
    int y0 = y + i * step, a = x0 + drift * (y0 - y) / 100;
    v.push_back({a, y0, a + 9, y0 + 7});
  }
  return v;
}

// The direction is set by hand, so doc_skew can be tested without running the direction measure
// first.
sectionblock* TextChild(sectionblock* root, uint8_t dir) {
  sectionblock* s = new_section(root);
  s->kind = kKindText;
  s->dir = dir;
  return s;
}

// Skews are in hundredths of a degree, positive when the line rises to the right: one pixel in a
// hundred is atan(0.01), about 0.57 degrees, hence 57. Six glyphs span 58 pixels at step 10 and
// 108 at step 20, which puts the two short lines on either side of the inch.
TEST_F(DocumentSkew, WorkedValues) {
  struct Case {
    const char* what;
    uint8_t dir;
    std::vector<Area> line;
    int32_t skew;
    int lines;
  } cases[] = {
      {"open sections take no part", kDirOpen, Glyphs(0, 50, 10, 10), kSkewUnknown, 0},
      {"six glyphs under an inch are too short", kDirHorizontal, Glyphs(0, 50, 6, 10), kSkewUnknown, 0},
      {"a level line", kDirHorizontal, Glyphs(0, 50, 10, 10), 0, 1},
      {"six glyphs over an inch count", kDirHorizontal, Glyphs(0, 50, 6, 20), 0, 1},
      {"rising one pixel in a hundred", kDirHorizontal, Glyphs(10, 500, 16, 100, 1), 57, 1},
      {"falling one pixel in a hundred", kDirHorizontal, Glyphs(10, 100, 16, 100, -1), -57, 1},
      {"a column drifting right downwards", kDirVertical, Column(10, 10, 16, 100, 1), 57, 1},
      {"a short column under an inch at full resolution", kDirVertical, Column(10, 10, 6, 40), kSkewUnknown, 0},
  };
  for (const Case& c : cases) {
    sectionblock* root = bm_sectionblock(1);
    HandLine(TextChild(root, c.dir), c.line);
    // Starting at -1 shows that doc_skew writes the count itself, even when it measures nothing.
    int16_t lines = -1;
    EXPECT_EQ(doc_skew(root, &lines), c.skew) << c.what;
    EXPECT_EQ(lines, c.lines) << c.what;
  }
  int16_t lines = -1;
  EXPECT_EQ(doc_skew(bm_sectionblock(1), &lines), kSkewUnknown);
  EXPECT_EQ(lines, 0);
}

TEST_F(DocumentSkew, AllPointsOnOneAbscissaGiveAnUprightLine) {
  // Points are numbered from 1, so slot 0 is only a filler. Were it read, the abscissas would no
  // longer all be 5 and the result would not be 9000, a right angle.
  const int16_t xs[] = {0, 5, 5, 5}, ys[] = {0, 1, 7, 9};
  EXPECT_EQ(mean_square(xs, ys, 3), 9000);
}

TEST_F(DocumentSkew, EightLinesASectionWidestFirstUntilMoreThanNineteen) {
  sectionblock* root = bm_sectionblock(1);
  // Widths 300, 200, 250, 150: read 300, 250, 200 and stop at 24 lines. The narrowest section
  // is steep: measured, it would change the mean.
  const int widths[] = {300, 200, 250, 150};
  const int counts[] = {25, 10, 10, 10};
  for (int k = 0; k < 4; ++k) {
    sectionblock* s = TextChild(root, kDirHorizontal);
    // The glyph steps are 37, 25, 31 and 18, so the lines are really 266, 183, 225 and 134 pixels
    // long, in the same order as the nominal widths. The first section has 25 lines to show that
    // only eight of them count.
    for (int i = 0; i < counts[k]; ++i) HandLine(s, Glyphs(0, 20 + 20 * i, 8, widths[k] / 8, k == 3 ? 20 : 0));
  }
  int16_t lines = 0;
  EXPECT_EQ(doc_skew(root, &lines), 0);
  EXPECT_EQ(lines, 24);
}

TEST_F(DocumentSkew, HorizontalAndVerticalLinesAreCountedApart) {
  sectionblock* root = bm_sectionblock(1);
  for (int k = 0; k < 3; ++k) {
    sectionblock* h = TextChild(root, kDirHorizontal);
    for (int i = 0; i < 8; ++i) HandLine(h, Glyphs(0, 20 + 20 * i, 8, 20, 1));
    sectionblock* v = TextChild(root, kDirVertical);
    for (int i = 0; i < 8; ++i) HandLine(v, Column(20 * i, 0, 8, 20, 1));
  }
  int16_t lines = 0;
  int32_t skew = doc_skew(root, &lines);
  // Each direction stands at 16 lines after two sections, still under the limit, and takes its
  // third to reach 24. One shared count would have stopped before 48.
  EXPECT_EQ(lines, 48);
  EXPECT_GT(skew, 0);
}

TEST_F(DocumentSkew, ALongLineSumsBeyondThirtyTwoBits) {
  // 16 points 4000 pixels apart: the sum of squared abscissas passes 2^31 many times over.
  int16_t xs[18], ys[18];
  for (int i = 1; i <= 16; ++i) {
    xs[i] = int16_t(4 * (i - 1) * 500 / 2);
    ys[i] = int16_t(1000 - (xs[i] / 100));
  }
  // The last point lies 9 pixels further on at the same height, too little to shift the result:
  // 150 pixels over 15000 is still one in a hundred.
  xs[17] = int16_t(xs[16] + 9);
  ys[17] = ys[16];
  EXPECT_EQ(mean_square(xs, ys, 17), 57);
}

// The paragraphs of a printed page, traced by the component stage, with their direction and
// lines, as text children of a root.
int32_t SkewOfPrintedPage(const TestPage& page, int16_t* lines) {
  BSImage image{page.bits.data(), page.rowBytes, page.width, page.height, page.dpi, 1};
  BSRect whole{0, 0, page.width - 1, page.height - 1};
  static std::vector<uint64_t> work(128 * 65536 / 8);
  int32_t error = 0;
  // This mode bit ends the analysis after the components, leaving the sections to be built by hand
  // below.
  BSSetSpecMode(0x10000);
  if (!BlockSelection(&image, &whole, 2, 2, 0, work.data(), work.size() * 8, &error)) return -1;
  BSSetSpecMode(0);
  int r = HSCALE_RATIO;
  std::vector<std::vector<rectblock*>> blocks;
  for (const TestPageBlock& b : page.blocks) {
    if (b.kind != "text") continue;
    blocks.emplace_back();
    for (rectblock* c = firstblock->textHead; c; c = c->next) {
      // Components are in reduced pixels, so the centre is scaled up before it is compared with
      // the drawn block: at r = 4, x0 10 and x1 13 give 11, then 44. The far edges allow one
      // reduced pixel more.
      int cx = (c->x0 + c->x1) / 2 * r, cy = (c->y0 + c->y1) / 2 * r;
      if (cx >= b.rect.x0 && cx <= b.rect.x1 + r && cy >= b.rect.y0 && cy <= b.rect.y1 + r) blocks.back().push_back(c);
    }
  }
  sectionblock* root = bm_sectionblock(1);
  for (const auto& comps : blocks) {
    sectionblock* s = SectionTest::Section(comps);
    list_append(text_list(root), s);
    int16_t len = 0;
    // Direction comes first, because it picks the line builder, and the length measured here is
    // handed on to it.
    detect_direction(s, &len);
    if (s->dir == kDirVertical) {
      get_vertical_line(s, len);
      sort_line_h(s);
    } else {
      get_horizontal_line(s, len);
      sort_line_v(s);
    }
  }
  int32_t skew = doc_skew(root, lines);
  // Released only after the skew is taken, since the sections still refer to the components of
  // this analysis.
  FreeBlockInfo();
  return skew;
}

TEST(SkewOfPrintedPages, TurnedPagesMeasureTheirAngle) {
  struct Case {
    const char* what;
    TestPage page;
    int32_t skew, slack;
  } cases[] = {
      {"upright", MakeTestPage(TestPageKind::Columns, TestPaper::A4, 300), 0, 15},
      {"turned one degree", MakeTestPage(TestPageKind::Rotated, TestPaper::A4, 300), 100, 15},
      {"turned two degrees", RotateTestPage(MakeTestPage(TestPageKind::Columns, TestPaper::A4, 300), 2.0), 200, 20},
      {"turned back one degree", RotateTestPage(MakeTestPage(TestPageKind::Columns, TestPaper::A4, 300), -1.0), -100,
       15},
  };
  for (const Case& c : cases) {
    int16_t lines = 0;
    int32_t skew = SkewOfPrintedPage(c.page, &lines);
    EXPECT_NEAR(skew, c.skew, c.slack) << c.what;
    // A failed analysis returns -1, which is within the slack of the upright page, but leaves the
    // count at 0 and so fails here.
    EXPECT_GT(lines, 19) << c.what;
  }
}

}  // namespace
