// The writing direction of sections: the short cuts, text lines against stacked columns, the
// neighbour vote, the bulky box and the measures the neighbour test leaves alone.
#include "WritingDirection.h"

#include "SectionFixture.h"
#include "TestPage.h"
#include "TextLines.h"

namespace {

using WritingDirection = SectionTest;

// Lines of glyphs 8 wide and 10 high, 2 apart, 6 between lines.
std::vector<Area> Paragraph(int x, int y, int lines, int glyphs) {
  // Lines lie 16 apart, 10 for the glyph height plus the gap of 6. Five lines of 20 glyphs are 198
  // wide and 74 high.
  std::vector<Area> v;
  for (int i = 0; i < lines; ++i) {
    auto row = SectionTest::Row(x, y + 16 * i, glyphs, 8, 10, 2);
    v.insert(v.end(), row.begin(), row.end());
  }
  return v;
}
// Columns of glyphs 10 wide and 8 high stacked 2 apart, 6 between columns, read right to left.
std::vector<Area> Columns(int x, int y, int columns, int glyphs) {
  // Columns are 16 apart and glyphs 10 apart, the box ends being inclusive. The boxes are listed
  // from the leftmost column on, the reverse of the reading order, so code that needs the reading
  // order has to sort.
  std::vector<Area> v;
  for (int i = 0; i < columns; ++i)
    for (int k = 0; k < glyphs; ++k) {
      int x0 = x + 16 * i, y0 = y + 10 * k;
      v.push_back({x0, y0, x0 + 9, y0 + 7});
    }
  return v;
}

TEST_F(WritingDirection, OneLongThinComponentIsOneHorizontalLine) {
  sectionblock* s = Section({{0, 0, 59, 9}});
  // The length starts at a nonzero value so that the 0 expected below must have been written by
  // the call.
  int16_t len = 14;
  detect_direction2(s, &len, nullptr);
  EXPECT_EQ(s->dir, kDirHorizontal);
  EXPECT_EQ(len, 0);
  EXPECT_EQ(s->lines, 1);
  ASSERT_NE(s->lineHead, nullptr);
  EXPECT_EQ(s->lineHead->first, s->lineHead->last);
  // The component now belongs to the line, and the section's own component list is empty.
  EXPECT_EQ(s->compHead, nullptr);

  sectionblock* shortOne = Section({{0, 0, 35, 9}});  // not half an inch
  detect_direction(shortOne, &len);
  EXPECT_EQ(shortOne->dir, kDirOpen);
  // The same box turned on its side, 10 wide and 60 high, takes the short cut in the other
  // direction.
  sectionblock* tall = Section({{0, 0, 9, 59}});
  detect_direction(tall, &len);
  EXPECT_EQ(tall->dir, kDirVertical);
}

TEST_F(WritingDirection, AVerticalDocumentMakesEverySectionVerticalUnmeasured) {
  // The document setting outranks the layout: 1 makes a horizontal row vertical, and 0 below makes
  // a stacked column horizontal. Each glyph has one side of 8 and one of 10, so the length 8 shows
  // which side was measured.
  DOCUMENT_T = 1;
  sectionblock* s = Section(Paragraph(0, 0, 1, 6));  // a plain horizontal row
  int16_t len = 0;
  detect_direction2(s, &len, nullptr);
  EXPECT_EQ(s->dir, kDirVertical);
  EXPECT_EQ(len, 8) << "from the widths";
  DOCUMENT_T = 0;
  sectionblock* c = Section(Columns(0, 0, 1, 6));
  detect_direction2(c, &len, nullptr);
  EXPECT_EQ(c->dir, kDirHorizontal);
  EXPECT_EQ(len, 8) << "from the heights";
}

// The gap of 2 between neighbours in a line or column against 6 between lines or columns is what
// tells the two layouts apart, along with single lines that have no second one to compare with.
TEST_F(WritingDirection, TextLinesAreHorizontalAndStackedGlyphsVertical) {
  struct Case {
    const char* what;
    std::vector<Area> boxes;
    uint8_t dir;
  } cases[] = {
      {"one line of text", Paragraph(0, 0, 1, 12), kDirHorizontal},
      {"a paragraph", Paragraph(0, 0, 5, 20), kDirHorizontal},
      {"a column of glyphs", Columns(0, 0, 1, 12), kDirVertical},
      {"columns of glyphs", Columns(0, 0, 6, 14), kDirVertical},
  };
  for (const Case& c : cases) {
    sectionblock* s = Section(c.boxes);
    int16_t len = 0;
    detect_direction2(s, &len, nullptr);
    EXPECT_EQ(s->dir, c.dir) << c.what;
    // A positive length also shows that the boxes were measured, since the short cut for a lone
    // component leaves 0.
    EXPECT_GT(len, 0) << c.what;
  }
}

TEST_F(WritingDirection, ATieOfNeighbourVotesLeavesTheDirection) {
  // Two side by side vote horizontal, two stacked vote vertical.
  for (uint8_t before : {kDirHorizontal, kDirVertical, kDirOpen}) {
    // Both pairs have the same gap of two pixels, one across and one down, so the votes cancel and
    // the direction set beforehand has to survive, the open one included.
    sectionblock* s = Section({{0, 0, 4, 4}, {7, 0, 11, 4}, {0, 30, 4, 34}, {0, 37, 4, 41}});
    s->dir = before;
    dist_neighbor(s);
    EXPECT_EQ(s->dir, before);
  }
  // Three boxes in a row give horizontal votes only, so there is no tie.
  sectionblock* s = Section({{0, 0, 4, 4}, {7, 0, 11, 4}, {14, 0, 18, 4}});
  dist_neighbor(s);
  EXPECT_EQ(s->dir, kDirHorizontal);
}

TEST_F(WritingDirection, TheNeighbourTestKeepsTheComponentsMeasures) {
  sectionblock* s = Section(Columns(0, 0, 3, 14));
  int i = 0;
  for (rectblock* c = s->compHead; c; c = c->next, ++i) {
    // The values cycle through 8, 9, 10 and 10, 9, so neighbouring components differ and a measure
    // that is overwritten or moved to the next component shows up.
    c->maxVertical = uint16_t(8 + i % 3);
    c->widestRow = uint16_t(10 - i % 2);
  }
  dist_neighbor(s);
  EXPECT_EQ(s->dir, kDirVertical);
  // Counting restarts at the head, so the comparison also relies on the test leaving the
  // components in their order.
  i = 0;
  for (rectblock* c = s->compHead; c; c = c->next, ++i) {
    EXPECT_EQ(c->maxVertical, 8 + i % 3) << i;
    EXPECT_EQ(c->widestRow, 10 - i % 2) << i;
  }
}

TEST_F(WritingDirection, ABulkyBoxLeavesOnceThenTheDecisionRunsWithoutParent) {
  sectionblock* parent = bm_sectionblock(1);
  set_rect(parent, 0, 0, 300, 300);
  parent->kind = kKindRegion;
  // A paragraph, a box as high as it and a tall box: the tall one leaves. Once it is gone the
  // section is as high as the other box, which a second removal would take as well.
  sectionblock* s = Section(Concat({Paragraph(0, 0, 3, 6), {{80, 0, 119, 59}, {130, 0, 169, 149}}}));
  // Both boxes are remembered before the call, because it takes one out of the list. The tall one
  // was given last and is therefore the tail.
  rectblock* first = s->compTail;
  rectblock* second = first->prev;
  int16_t len = 0;
  detect_direction2(s, &len, parent);
  ASSERT_NE(parent->nonTextHead, nullptr);
  // The removed box arrives in the parent's non-text list inside a block of its own, as that
  // block's component.
  EXPECT_EQ(parent->nonTextHead->compHead, first);
  EXPECT_EQ(parent->nonTextHead->next, nullptr) << "no second removal";
  bool kept = false;
  for (rectblock* c = s->compHead; c; c = c->next) kept = kept || c == second;
  EXPECT_TRUE(kept);
}

TEST_F(WritingDirection, LineShapes) {
  struct Case {
    const char* what;
    std::vector<Area> boxes;
    int h, v;
  } cases[] = {
      {"a row", SectionTest::Row(0, 0, 6, 8, 10, 2), 1, 0},
      {"a column", Columns(0, 0, 1, 6), 0, 1},
      {"one just above the other", {{0, 0, 9, 9}, {0, 12, 9, 21}}, 0, 1},
      {"side by side", {{0, 0, 9, 9}, {20, 0, 29, 9}}, 1, 0},
  };
  for (const Case& c : cases) {
    sectionblock* s = Section(c.boxes);
    // Both questions are put to the same section, so a shape must pass one and fail the other. The
    // stacked pair is 2 apart and the pair side by side 10 apart.
    EXPECT_EQ(on_horizontal_line(s), c.h) << c.what;
    EXPECT_EQ(on_vertical_line(s), c.v) << c.what;
  }
}

TEST_F(WritingDirection, TextLikeRunsOfAProfile) {
  // Runs of 2, 8 and 25 entries: with C_SIZE 10 only the 8 qualifies (5 < n + 3 < 20).
  std::vector<int16_t> p(60, 0);
  // The lengths plus 3 are 5, 11 and 28, and the lower limit is strict, so the run of 2 just
  // fails. The rejected runs hold 9 and 7, more than the 6 in the kept one, so a peak of 6 shows
  // that they were passed over.
  for (int i = 2; i < 4; ++i) p[size_t(i)] = 9;
  for (int i = 10; i < 18; ++i) p[size_t(i)] = int16_t(i == 12 ? 6 : 4);
  for (int i = 30; i < 55; ++i) p[size_t(i)] = 7;
  int32_t peak = 0;
  EXPECT_EQ(get_line_wc(p.data(), 0, 59, &peak), 6);
  EXPECT_EQ(peak, 6);
}

TEST(WritingDirectionOfPrintedText, ParagraphsAreHorizontalAndColumnsOfGlyphsVertical) {
  auto LineCount = [](const sectionblock* s) { return list_count(s->lineHead); };
  // The components of each drawn text block, as the component stage traced them.
  for (TestPageKind kind : {TestPageKind::Vertical, TestPageKind::VerticalPage, TestPageKind::Columns}) {
    TestPage page = MakeTestPage(kind, TestPaper::A4, 300);
    BSImage image{page.bits.data(), page.rowBytes, page.width, page.height, page.dpi, 1};
    BSRect whole{0, 0, page.width - 1, page.height - 1};
    // Eight megabytes, allocated as 64-bit words for alignment. The size is handed over in bytes,
    // hence the factor 8 in the call.
    std::vector<uint64_t> work(128 * 65536 / 8);
    int32_t error = 0;
    BSSetSpecMode(0x10000);
    ASSERT_NE(BlockSelection(&image, &whole, 2, 2, 0, work.data(), work.size() * 8, &error), nullptr);
    BSSetSpecMode(0);
    // Components are in reduced coordinates and the page's blocks in page pixels. With a ratio of
    // 4, a component from 10 to 15 has its centre at 25 / 2 = 12, which is 48 on the page.
    int r = HSCALE_RATIO;
    std::vector<std::vector<rectblock*>> blocks;
    std::vector<bool> vertical;
    std::vector<int> columns;
    for (const TestPageBlock& b : page.blocks) {
      if (b.kind != "text") continue;
      blocks.emplace_back();
      vertical.push_back(b.vertical);
      columns.push_back(int(b.lines.size()));
      for (rectblock* c = firstblock->textHead; c; c = c->next) {
        int cx = (c->x0 + c->x1) / 2 * r, cy = (c->y0 + c->y1) / 2 * r;
        // One reduced pixel covers r page pixels, so the right and bottom limits are extended by
        // r.
        if (cx >= b.rect.x0 && cx <= b.rect.x1 + r && cy >= b.rect.y0 && cy <= b.rect.y1 + r)
          blocks.back().push_back(c);
      }
    }
    // Without this check a page with no text blocks would pass with nothing tested.
    ASSERT_FALSE(blocks.empty());
    for (size_t i = 0; i < blocks.size(); ++i) {
      ASSERT_GT(blocks[i].size(), 20u) << i;
      sectionblock* s = SectionTest::Section(blocks[i]);
      int16_t len = 0;
      detect_direction2(s, &len, nullptr);
      EXPECT_EQ(s->dir, vertical[i] ? kDirVertical : kDirHorizontal) << "page " << int(kind) << " block " << i;
      EXPECT_GT(len, 0) << "block " << i;
      // The remaining checks apply to vertical blocks only; they reuse the length just measured to
      // build the lines.
      if (s->dir != kDirVertical) continue;
      // Its lines are its columns, read from the right.
      get_vertical_line(s, len);
      sort_line_h(s);
      EXPECT_EQ(s->lines, columns[i]) << "page " << int(kind) << " block " << i;
      EXPECT_EQ(LineCount(s), columns[i]) << "page " << int(kind) << " block " << i;
      // After the sort the head must be the rightmost column.
      EXPECT_GT(s->lineHead->x0, s->lineTail->x0);
    }
    // The gathered components come from the block selection's result, so it is released only after
    // their last use.
    FreeBlockInfo();
  }
}

}  // namespace
