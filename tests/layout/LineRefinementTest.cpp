// Specks off the lines: end marks against their anchor, marks beside the band, thin lines.
#include "LineRefinement.h"

#include "SectionFixture.h"

namespace {

using LineRefinement = SectionTest;

TEST_F(LineRefinement, AFarSpeckGoesAFullStopOnTheBaselineStays) {
  // Letters x 0..47 on rows 10..19; a full stop 3 pixels after them, a speck 13 after.
  sectionblock* s = Section(std::vector<rectblock*>{}, kDirHorizontal);
  sectionline* l = HandLine(s, Concat({Row(0, 10, 5, 8, 10, 2), {{50, 18, 51, 19}, {60, 14, 60, 14}}}));
  // The far speck is last in the list, so the stop is the mark before it. It has to be fetched
  // before the refinement unlinks the speck and moves the tail.
  rectblock* stop = l->last->prev;
  refine_textsection(s, 12, 0);
  auto lines = Lines(s);
  ASSERT_EQ(lines.size(), 1u);
  ASSERT_EQ(lines[0].size(), 6u);
  EXPECT_EQ(lines[0][5], stop);
  EXPECT_EQ(l->x1, 51) << "the line shrinks to what is left";
}

TEST_F(LineRefinement, DotTests) {
  // The letter ends at x 47, which gives the gaps handed in below: 50 - 47 = 3, 52 - 47 = 5, 60 -
  // 47 = 13. With a length of 12 a third is 4, so 3 counts as near and 5 no longer does.
  rectblock* letter = Comp({40, 10, 47, 19});
  sectionline line{};
  set_rect(&line, 0, 10, 60, 19);
  struct Case {
    const char* what;
    Area mark;
    int gap, removed;
  } cases[] = {
      {"touching", {48, 14, 48, 14}, 0, 0},
      {"a far pixel", {60, 14, 60, 14}, 13, 1},
      {"a full stop on the baseline", {50, 18, 51, 19}, 3, 0},
      {"a near mark off the top and bottom", {50, 4, 51, 5}, 3, 1},
      {"a near mark at the middle", {50, 14, 51, 15}, 3, 0},
      {"a near mark past a third of the length", {52, 18, 53, 19}, 5, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(check_dot_hside(Comp(c.mark), letter, &line, c.gap, 12), c.removed) << c.what;
  // Turned a quarter: the mark below a column of glyphs, judged across by x.
  rectblock* glyph = Comp({10, 40, 19, 47});
  // Here x 10..19 plays the part of the rows and the gap runs down from y 47, so the mark at x
  // 4..5 lies off the column's side.
  sectionline column{};
  set_rect(&column, 10, 0, 19, 60);
  EXPECT_EQ(check_dot_vside(Comp({18, 50, 19, 51}), glyph, &column, 3, 12), 0);
  EXPECT_EQ(check_dot_vside(Comp({14, 60, 14, 60}), glyph, &column, 13, 12), 1);
  EXPECT_EQ(check_dot_vside(Comp({4, 50, 5, 51}), glyph, &column, 3, 12), 1);
}

TEST_F(LineRefinement, MarksBesideTheBandOfTheCharactersGo) {
  sectionblock* s = Section(std::vector<rectblock*>{}, kDirHorizontal);
  // The mark sits between the second and third letters, not at an end, and its rows 2..3 lie
  // wholly above the letters' 10..19.
  HandLine(s, Concat({Row(0, 10, 2, 8, 10, 2), {{20, 2, 21, 3}}, Row(24, 10, 2, 8, 10, 2)}));
  refine_textsection(s, 10, 0);
  auto lines = Lines(s);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].size(), 4u);
  EXPECT_EQ(s->lineHead->y0, 10);
}

TEST_F(LineRefinement, ThinLines) {
  // A lone thin line survives even the strict pass, so the section is not emptied. Of three,
  // strict keeps one and non-strict all.
  struct Case {
    int lines, strict, kept;
  } cases[] = {{1, 1, 1}, {1, 0, 1}, {3, 1, 1}, {3, 0, 3}};
  for (const Case& c : cases) {
    sectionblock* s = Section(std::vector<rectblock*>{}, kDirHorizontal);
    for (int i = 0; i < c.lines; ++i) HandLine(s, Row(0, 20 * i, 6, 3, 1, 2));
    sectionline* last = s->lineTail;
    refine_textsection(s, 12, c.strict);
    EXPECT_EQ(LineCount(s), c.kept) << c.lines << " strict " << c.strict;
    EXPECT_EQ(s->lines, c.kept) << c.lines << " strict " << c.strict;
    // The survivor of the strict pass is the bottom line, so the tail must not change in any case.
    EXPECT_EQ(s->lineTail, last);
  }
  // One thick line lets the non-strict pass drop the thin ones.
  sectionblock* s = Section(std::vector<rectblock*>{}, kDirHorizontal);
  HandLine(s, Row(0, 0, 6, 3, 1, 2));
  sectionline* thick = HandLine(s, Row(0, 20, 6, 8, 10, 2));
  // Thin lines on both sides of the thick one make the pass unlink the head as well as the tail.
  HandLine(s, Row(0, 40, 6, 3, 1, 2));
  refine_textsection(s, 12, 0);
  EXPECT_EQ(LineCount(s), 1);
  EXPECT_EQ(s->lineHead, thick);
}

TEST_F(LineRefinement, AnOpenSectionIsLeftAlone) {
  sectionblock* s = Section(std::vector<rectblock*>{}, kDirOpen);
  // The same speck, 13 past the letters, is dropped from a horizontal section in the first test.
  HandLine(s, Concat({Row(0, 10, 5, 8, 10, 2), {{60, 14, 60, 14}}}));
  HandLine(s, Row(0, 40, 6, 3, 1, 2));
  refine_textsection(s, 12, 1);
  EXPECT_EQ(LineCount(s), 2);
  EXPECT_EQ(Lines(s)[0].size(), 6u);
}

}  // namespace
