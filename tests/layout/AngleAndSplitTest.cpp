// Splitting text sections where their lines break the column, the picture split of vertical
// sections and the pieces decided again.
#include "AngleAndSplit.h"

#include "SectionFixture.h"
#include "SectionMembership.h"
#include "TextLines.h"

namespace {

using AngleAndSplit = SectionTest;

// A line of glyphs 8 x 10 every 10 pixels from x0 to x1 on the rows from y.
std::vector<Area> Span(int x0, int x1, int y) { return SectionTest::Row(x0, y, (x1 - x0 + 3) / 10, 8, 10, 2); }

struct Parent {
  sectionblock* p;
  sectionblock* s;
};
Parent InParent(sectionblock* s) {
  sectionblock* p = bm_sectionblock(1);
  set_rect(p, 0, 0, 999, 999);
  list_append(text_list(p), s);
  s->seq = 7;
  return {p, s};
}

TEST_F(AngleAndSplit, ParagraphsStayWholeWhereTheirLinesFollowTheColumn) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, int>> lines;  // x0, x1 of each line
    std::vector<int> pieces;                 // lines of each section after the split
  } cases[] = {
      {"lines agreeing at both ends", {{0, 197}, {0, 197}, {0, 197}}, {3}},
      {"an indented first line", {{30, 197}, {0, 197}, {0, 197}}, {3}},
      {"a short last line", {{0, 197}, {0, 197}, {0, 77}}, {3}},
      {"a line starting a third of an inch further right", {{0, 197}, {0, 197}, {40, 197}, {40, 197}}, {2, 2}},
      {"a line reaching further right", {{0, 117}, {0, 117}, {0, 197}}, {2, 1}},
  };
  for (const Case& c : cases) {
    sectionblock* s = Section(std::vector<rectblock*>{}, kDirHorizontal);
    int y = 0;
    for (auto [x0, x1] : c.lines) {
      HandLine(s, Span(x0, x1, y));
      y += 16;
    }
    Parent pa = InParent(s);
    v_split(s, pa.p);
    std::vector<int> pieces;
    for (sectionblock* t = pa.p->textHead; t; t = t->next) {
      pieces.push_back(LineCount(t));
      EXPECT_EQ(t->lines, LineCount(t)) << c.what;
      EXPECT_EQ(t->dir, kDirHorizontal) << c.what;
    }
    EXPECT_EQ(pieces, c.pieces) << c.what;
    EXPECT_EQ(pa.p->textHead->seq, 7) << c.what;
  }
}

TEST_F(AngleAndSplit, APictureEnteringAVerticalSectionFromAboveTakesWhatLiesBelowIt) {
  sectionblock* p = bm_sectionblock(1);
  set_rect(p, 0, 0, 999, 999);
  // Three columns of stacked glyphs from row 20; a picture comes down over the left two to
  // row 60.
  std::vector<Area> boxes;
  for (int col = 0; col < 3; ++col)
    for (int k = 0; k < 10; ++k) boxes.push_back({16 * col, 20 + 10 * k, 16 * col + 9, 20 + 10 * k + 7});
  sectionblock* s = Section(boxes, kDirVertical);
  list_append(text_list(p), s);
  reconfigure_section_of_block(s);
  rectblock* g = Comp({0, 0, 25, 60}, kKindPicture);
  g->rows = static_cast<uint16_t**>(bm_mem_man(size_t(g->height) * sizeof(uint16_t*)));
  for (int i = 0; i < g->height; ++i) {
    g->rows[i] = static_cast<uint16_t*>(bm_mem_man(4 * sizeof(uint16_t)));
    g->rows[i][0] = g->rows[i][1] = 1;
    g->rows[i][2] = uint16_t(g->x0);
    g->rows[i][3] = uint16_t(g->x1);
  }
  sectionblock* pic = new_ntsection(p);
  pic->kind = kKindPicture;
  pic->compHead = pic->compTail = g;
  copy_box(g, pic);
  DOCUMENT_T = 1;
  angle_and_split(s, p);
  DOCUMENT_T = 2;
  // Whatever the column split made of the rest, the part below the picture is a section of
  // its own right after the part it left.
  bool found = false;
  for (sectionblock* t = p->textHead; t; t = t->next) {
    bool below = t->lineHead != nullptr;
    for (auto& line : Lines(t))
      for (rectblock* c : line) below = below && c->x1 <= 25 && c->y0 > 60;
    if (below) found = true;
  }
  EXPECT_TRUE(found);
  for (sectionblock* t = p->textHead; t; t = t->next)
    for (auto& line : Lines(t))
      for (rectblock* c : line)
        if (c->x1 <= 25 && c->y0 > 60) {
          EXPECT_NE(t, p->textHead) << "moved out of the first";
        }
}

TEST_F(AngleAndSplit, AFlatVerticalPieceIsDecidedAgain) {
  // A vertical section whose last line is a long flat row: split off and found horizontal.
  sectionblock* s = Section(std::vector<rectblock*>{}, kDirVertical);
  for (int col = 0; col < 4; ++col) {
    std::vector<Area> glyphs;
    for (int k = 0; k < 12; ++k) glyphs.push_back({300 - 16 * col, 10 * k, 309 - 16 * col, 10 * k + 7});
    HandLine(s, glyphs);
  }
  HandLine(s, Span(0, 197, 200));
  Parent pa = InParent(s);
  h_split(s, pa.p);
  ASSERT_EQ(list_count(pa.p->textHead), 2);
  EXPECT_EQ(pa.p->textHead->dir, kDirVertical);
  EXPECT_EQ(pa.p->textTail->dir, kDirHorizontal);
  EXPECT_EQ(LineCount(pa.p->textTail), 1);
}

}  // namespace
