// Line building: which line takes a component, head blocks, slant counts, fragment merges and
// the line counts that follow the lists.
#include "TextLines.h"

#include "Nesting.h"
#include "SectionFixture.h"
#include "SectionMembership.h"

namespace {

using TextLines = SectionTest;

TEST_F(TextLines, AnEmptySectionIsLeftAsItWas) {
  // The explicit vector type selects the overload taking components; a bare pair of braces would
  // not say which one is meant.
  sectionblock* s = Section(std::vector<rectblock*>{}, kDirHorizontal);
  get_horizontal_line(s, 12);
  get_vertical_line(s, 12);
  EXPECT_EQ(s->lineHead, nullptr);
  EXPECT_EQ(s->lines, 0);
}

TEST_F(TextLines, OneComponentMakesOneLineSizedOnlyOnceSorted) {
  sectionblock* s = Section({{5, 7, 14, 18}}, kDirHorizontal);
  rectblock* c = s->compHead;
  get_horizontal_line(s, 12);
  ASSERT_EQ(LineCount(s), 1);
  EXPECT_EQ(s->lines, 1);
  EXPECT_EQ(s->compHead, nullptr) << "the components live in the lines";
  const sectionline* l = s->lineHead;
  EXPECT_EQ(l->first, c);
  EXPECT_EQ(l->last, c);
  EXPECT_EQ(l->owner, s);
  EXPECT_EQ(l->x0, 5);
  EXPECT_EQ(l->y1, 18);
  // Building sets the line's box but leaves its size and number at zero until sort_line_v fills
  // them in: 5 to 14 is 10 wide, 7 to 18 is 12 high.
  EXPECT_EQ(l->width, 0);
  EXPECT_EQ(l->height, 0);
  EXPECT_EQ(l->number, 0);
  EXPECT_EQ(l->slantCount, 0);
  sort_line_v(s);
  EXPECT_EQ(l->width, 10);
  EXPECT_EQ(l->height, 12);
  EXPECT_EQ(l->number, 1);
  EXPECT_EQ(s->lines, 1);
}

TEST_F(TextLines, ComponentsOnTheSameRowsFarApartMakeLinesInCreationOrder) {
  // 91 pixels apart: beyond the third of an inch a line may jump.
  sectionblock* s = Section({{100, 10, 109, 21}, {0, 10, 9, 21}}, kDirHorizontal);
  rectblock* right = s->compHead;
  rectblock* left = right->next;
  get_horizontal_line(s, 12);
  sort_line_v(s);
  auto lines = Lines(s);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], std::vector<rectblock*>{left});
  EXPECT_EQ(lines[1], std::vector<rectblock*>{right});
  EXPECT_EQ(s->lineHead->number, 1);
  EXPECT_EQ(s->lineTail->number, 2);
  EXPECT_EQ(s->lines, 2);
}

TEST_F(TextLines, ADotJustAboveTheLineEndJoinsItOneFarBelowStartsItsOwn) {
  // The first dot starts 3 columns after the letters end at 33, with its rows 7 and 8 just above
  // their top row 10. The second shares those columns but lies 39 rows below the letters' last
  // row.
  std::vector<Area> letters = Row(0, 10, 3, 10, 12, 2);  // x 0..33, rows 10..21
  sectionblock* s = Section(Concat({letters, {{36, 7, 37, 8}, {36, 60, 37, 61}}}), kDirHorizontal);
  rectblock* dot = s->compTail->prev;
  rectblock* far = s->compTail;
  get_horizontal_line(s, 12);
  auto lines = Lines(s);
  ASSERT_EQ(lines.size(), 2u);
  ASSERT_EQ(lines[0].size(), 4u);
  EXPECT_EQ(lines[0][3], dot);
  EXPECT_EQ(lines[1], std::vector<rectblock*>{far});
  EXPECT_EQ(s->lines, 2);
  // Its top moves from 10 to 7, so a line's box must follow each component it takes in.
  EXPECT_EQ(s->lineHead->y0, 7) << "the line grows over the dot";
}

TEST_F(TextLines, APieceInsideTheLastComponentMakesItAHeadBlockAndTheSlantCountsTheGrownOne) {
  // Middles 15, 13, 17: rising then falling; the piece lifts the last one's middle to 11.
  sectionblock* s = Section({{0, 10, 9, 21}, {12, 8, 21, 19}, {24, 12, 33, 23}, {26, 0, 31, 15}}, kDirHorizontal);
  // The third component spans rows 12 to 23 and the piece rows 0 to 15, so the grown box covers 0
  // to 23, which gives the height of 24 below.
  rectblock* last = s->compHead->next->next;
  rectblock* piece = s->compTail;
  get_horizontal_line(s, 30);
  auto lines = Lines(s);
  ASSERT_EQ(lines.size(), 1u);
  ASSERT_EQ(lines[0].size(), 3u);
  EXPECT_EQ(lines[0][2], last);
  EXPECT_TRUE(is_headblock(last));
  EXPECT_TRUE(last->flags & 0x10);
  EXPECT_EQ(last->y0, 0);
  EXPECT_EQ(last->height, 24);
  EXPECT_EQ(last->textCount, 2) << "its copy and the piece";
  EXPECT_EQ(last->textTail, piece);
  EXPECT_EQ(last->textHead->kind, kKindText);
  // Pairs: 15 -> 13 rises (+1), 13 -> 11 rises (+1).
  EXPECT_EQ(s->lineHead->slantCount, 2);
  EXPECT_EQ(s->lineHead->y0, 0);
}

TEST_F(TextLines, SlantCountsOfBothDirections) {
  struct Case {
    bool vertical;
    std::vector<Area> boxes;
    // Sum over neighbouring pairs, with equal middles adding nothing. In a horizontal line a pair
    // adds 1 when the middle moves up and takes 1 away when it moves down; in a vertical line
    // moving right adds 1 and moving left takes 1 away.
    int slant;
  } cases[] = {
      {false, {{0, 10, 9, 21}, {12, 8, 21, 19}, {24, 6, 33, 17}}, 2},     // rising to the right
      {false, {{0, 6, 9, 17}, {12, 8, 21, 19}, {24, 10, 33, 21}}, -2},    // falling
      {false, {{0, 10, 9, 21}, {12, 10, 21, 21}, {24, 11, 33, 21}}, -1},  // middles 15, 15, 16
      {true, {{10, 0, 21, 9}, {12, 12, 23, 21}, {14, 24, 25, 33}}, 2},    // drifting right downwards
      {true, {{14, 0, 25, 9}, {12, 12, 23, 21}, {10, 24, 21, 33}}, -2},
  };
  for (const Case& c : cases) {
    sectionblock* s = Section(c.boxes, c.vertical ? kDirVertical : kDirHorizontal);
    if (c.vertical) get_vertical_line(s, 12);
    else get_horizontal_line(s, 12);
    ASSERT_EQ(LineCount(s), 1) << c.slant;
    EXPECT_EQ(s->lineHead->slantCount, c.slant) << c.vertical;
  }
}

TEST_F(TextLines, RowFragmentsMergedBySortingLeaveOneLineCounted) {
  // 28 pixels apart: too far for building, close enough for the row merge.
  sectionblock* s = Section({{0, 10, 9, 21}, {37, 10, 46, 21}}, kDirHorizontal);
  get_horizontal_line(s, 12);
  ASSERT_EQ(LineCount(s), 2);
  EXPECT_EQ(s->lines, 2);
  sort_line_v(s);
  auto lines = Lines(s);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].size(), 2u);
  // The merge has to lower the count along with the list, or later passes would see a line that is
  // gone.
  EXPECT_EQ(s->lines, 1);
  EXPECT_EQ(s->lineHead, s->lineTail);
  EXPECT_EQ(s->lineHead->number, 1);
  // The merged line spans x 0 to 46, blank stretch included.
  EXPECT_EQ(s->lineHead->width, 47);
}

TEST_F(TextLines, VerticalPiecesOfOneColumnMergeOnlyWhenCloserThanTheLimit) {
  struct Case {
    int gap;
    // The two gaps lie on either side of the limit, so the case fails if the limit moves past
    // either of them.
    int lines;
  } cases[] = {{27, 1}, {31, 2}};  // building parts both; the column merge joins below C_SIZE3
  for (const Case& c : cases) {
    // The gap is a difference of coordinates: 27 puts the lower piece at row 48, after the upper
    // one ends at 21, which leaves 26 blank rows.
    int y = 21 + c.gap;
    sectionblock* s = Section({{10, 0, 21, 9}, {10, 12, 21, 21}, {10, y, 21, y + 9}, {10, y + 12, 21, y + 21}},
                              kDirVertical);
    get_vertical_line(s, 12);
    ASSERT_EQ(LineCount(s), 2) << c.gap;
    sort_line_h(s);
    EXPECT_EQ(LineCount(s), c.lines) << c.gap;
    EXPECT_EQ(s->lines, c.lines) << c.gap;
  }
}

TEST_F(TextLines, VerticalLinesRunRightToLeft) {
  // Two columns; the right one is read first.
  sectionblock* s = Section({{0, 0, 9, 9}, {0, 12, 9, 21}, {40, 0, 49, 9}, {40, 12, 49, 21}}, kDirVertical);
  get_vertical_line(s, 12);
  sort_line_h(s);
  auto lines = Lines(s);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0][0]->x0, 40);
  EXPECT_EQ(lines[1][0]->x0, 0);
  EXPECT_EQ(lines[0].size(), 2u);
}

TEST_F(TextLines, LineMakingLength) {
  struct Case {
    std::vector<Area> boxes;
    uint8_t dir;
    // One and a half times the mean size, capped at the largest component. Heights count in
    // horizontal sections and widths in vertical ones. Specks of 2 by 2 are left out, so a section
    // holding nothing else gives 0.
    int len;
  } cases[] = {
      {{{0, 0, 9, 11}, {12, 0, 21, 13}}, kDirHorizontal, 14},  // 1.5 x 13 = 20, at most the tallest
      {{{0, 0, 9, 5}, {12, 0, 21, 5}, {24, 0, 33, 7}}, kDirHorizontal, 8},  // 1.5 x 6.6 rounds to 10, at most 8
      {{{0, 0, 9, 11}, {12, 0, 13, 1}}, kDirHorizontal, 12},  // one counted: its height
      {{{0, 0, 1, 1}}, kDirHorizontal, 0},
      {{{0, 0, 5, 9}, {0, 12, 7, 21}}, kDirVertical, 8},  // widths: 1.5 x 7 = 11, at most 8
  };
  for (const Case& c : cases) EXPECT_EQ(get_len_for_make_line(Section(c.boxes, c.dir)), c.len) << c.len;
}

TEST_F(TextLines, AMarkPouredIntoATextSectionJoinsItsRebuiltLines) {
  sectionblock* p = bm_sectionblock(1);
  set_rect(p, 0, 0, 999, 999);
  sectionblock* t = new_section(p);
  t->kind = kKindText;
  // Twelve characters from x 0 to 117 in rows 10 to 19; the mark starts 3 columns further on,
  // slightly above them.
  HandLine(t, Row(0, 10, 12, 8, 10, 2));
  sectionblock* mark = new_ntsection(p);
  mark->kind = 16387;
  rectblock* dot = Comp({120, 8, 121, 9});
  // The section is put together by hand, so head, tail, count and box all have to be set to agree
  // with each other.
  mark->compHead = mark->compTail = dot;
  mark->compCount = 1;
  copy_box(dot, mark);
  put_sec_into_secline(mark, t, p);
  // The mark's section leaves the parent once its component has moved; otherwise the dot would
  // belong to two sections.
  EXPECT_EQ(p->nonTextHead, nullptr);
  EXPECT_EQ(t->dir, kDirHorizontal);
  auto lines = Lines(t);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].size(), 13u);
  EXPECT_EQ(lines[0].back(), dot);
  EXPECT_EQ(t->lines, 1);
  EXPECT_EQ(t->lineHead->number, 1);
  // After the rebuild the components hang from the lines again, and the section's own list must be
  // empty.
  EXPECT_EQ(t->compHead, nullptr);
}

}  // namespace
