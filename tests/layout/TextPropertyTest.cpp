// Text property codes and line reports on the worked cases, and the bulky-box removal.
#include "TextProperty.h"

#include "SectionFixture.h"
#include "TextLines.h"

namespace {

using TextProperty = SectionTest;

TEST_F(TextProperty, WorkedCasesOfOneLine) {
  struct Case {
    const char* what;
    std::vector<Area> glyphs;
    // The report is a set of bits for one line, and the code is the verdict on the section. The
    // ratio is the first height over the second in percent, so order matters: 13 over 10 gives 130
    // and passes, while 10 over 13 gives 76 and is irregular. Every irregular case here ends in
    // code 4.
    int report, code;
  } cases[] = {
      {"13 then 10 high: ratio 130", {{0, 0, 9, 12}, {12, 3, 21, 12}}, kLineTwoSized, 2},
      {"14 then 10 high: ratio 140", {{0, 0, 9, 13}, {12, 4, 21, 13}}, kLineTwoSized | kLineIrregular, 4},
      {"10 then 13 high: ratio 76", {{0, 3, 9, 12}, {12, 0, 21, 12}}, kLineTwoSized | kLineIrregular, 4},
      {"a character with a dot above", {{3, 0, 4, 1}, {0, 5, 9, 16}}, kLineOneSized, 2},
      {"one character three times the others", {{0, 20, 9, 29}, {12, 20, 21, 29}, {24, 0, 33, 29}},
       kLineIrregular, 4},
      {"five even characters", Row(0, 0, 5, 8, 10, 2), kLineManySized, 1},
      {"a lone mark beside a character", {{0, 0, 9, 11}, {30, 10, 49, 11}}, kLineOneSized | kLineIrregular, 4},
      {"only specks", {{0, 0, 1, 1}, {4, 0, 5, 1}}, kLineNoSized, 4},
      {"two sized among six specks", Concat({{{0, 0, 9, 11}, {12, 0, 21, 11}}, Row(24, 10, 6, 2, 2, 2)}),
       kLineTwoSized | kLineFewSized, 3},
  };
  for (const Case& c : cases) {
    // A fresh section for each case, so the code rests on this one line.
    sectionblock* s = Section(std::vector<rectblock*>{}, kDirHorizontal);
    HandLine(s, c.glyphs);
    EXPECT_EQ(line_height_proper(s, s->lineHead), c.report) << c.what;
    EXPECT_EQ(check_text_proper(s, nullptr), c.code) << c.what;
  }
}

TEST_F(TextProperty, SectionsOfSeveralLinesAndOpenDirection) {
  sectionblock* regular = Section(std::vector<rectblock*>{}, kDirHorizontal);
  // The lines are 10 high and start 20 rows apart, so each stays a regular line of eight even
  // characters.
  for (int i = 0; i < 3; ++i) HandLine(regular, Row(0, 20 * i, 8, 8, 10, 2));
  EXPECT_EQ(check_text_proper(regular, nullptr), 1);

  sectionblock* mixed = Section(std::vector<rectblock*>{}, kDirHorizontal);
  HandLine(mixed, Row(0, 0, 8, 8, 10, 2));
  HandLine(mixed, {{0, 20, 1, 21}});                // only a speck: bad
  HandLine(mixed, {{0, 40, 9, 53}, {12, 44, 21, 53}});  // two of 14 and 10: bad
  EXPECT_EQ(check_text_proper(mixed, nullptr), 4) << "two bad lines of three";

  sectionblock* none = Section(std::vector<rectblock*>{}, kDirHorizontal);
  EXPECT_EQ(check_text_proper(none, nullptr), 0);

  sectionblock* open = Section(std::vector<rectblock*>{}, kDirOpen);
  // This box is 41 by 41. The one below is 61 wide but 40 high, so it passes the limit in one
  // direction alone and keeps code 0.
  HandLine(open, {{0, 0, 40, 40}});
  EXPECT_EQ(check_text_proper(open, nullptr), 4) << "larger than C_SIZE4 both ways";
  sectionblock* small = Section(std::vector<rectblock*>{}, kDirOpen);
  HandLine(small, {{0, 0, 60, 39}});
  EXPECT_EQ(check_text_proper(small, nullptr), 0);
}

TEST_F(TextProperty, EveryTextSectionOfTheTreeGetsItsCode) {
  sectionblock* root = bm_sectionblock(1);
  // Sections other than text use the same field for other data, so the values set here and on the
  // region must come through unchanged.
  root->flags = 123;  // the page skew
  sectionblock* body = new_section(root);
  body->dir = kDirHorizontal;
  for (int i = 0; i < 3; ++i) HandLine(body, Row(0, 20 * i, 8, 8, 10, 2));
  sectionblock* region = new_ntsection(root);
  region->kind = kKindRegion;
  region->flags = 5;  // edge bits
  sectionblock* inner = new_section(region);
  inner->dir = kDirHorizontal;
  HandLine(inner, {{0, 0, 9, 12}, {12, 3, 21, 12}});
  // The walk must pass through the region to reach the text inside it. The body has three even
  // lines and gets 1; the inner line has heights of 13 and 10, ratio 130, and gets 2.
  b6_set_text_property(root);
  EXPECT_EQ(body->flags, 1);
  EXPECT_EQ(inner->flags, 2);
  EXPECT_EQ(root->flags, 123);
  EXPECT_EQ(region->flags, 5);
}

TEST_F(TextProperty, ALoneBoxAmongTextLeavesForAPictureOfTheParent) {
  sectionblock* parent = bm_sectionblock(1);
  set_rect(parent, 0, 0, 200, 100);
  // Six characters 8 by 10 in rows 0 to 9, then a box 60 by 40 starting at row 20. The box is
  // added last, so it is the tail.
  sectionblock* s = Section(Concat({Row(0, 0, 6, 8, 10, 2), {{0, 20, 59, 59}}}));
  rectblock* box = s->compTail;
  // Widths: mean 8 pixels in hundredths, the box 60 of a 60-wide section.
  EXPECT_EQ(rm_bbox_from_bulk_textsec(1, s, 800, 1000, parent), 1);
  EXPECT_EQ(s->compCount, 6);
  ASSERT_NE(parent->nonTextHead, nullptr);
  sectionblock* pic = parent->nonTextHead;
  EXPECT_EQ(pic->kind, kKindPicture);
  EXPECT_EQ(pic->dir, kDirOpen);
  EXPECT_EQ(pic->compHead, box);
  EXPECT_EQ(pic->compCount, 1);
  EXPECT_EQ(pic->y1, 59);
  for (rectblock* c = s->compHead; c; c = c->next) EXPECT_NE(c, box);

  // Three characters and the box make four components, one short of the five needed.
  sectionblock* few = Section(Concat({Row(0, 0, 3, 8, 10, 2), {{0, 20, 59, 59}}}));
  EXPECT_EQ(rm_bbox_from_bulk_textsec(1, few, 800, 1000, parent), 0) << "fewer than five counted";
  // The box now starts at row 9, the last row of the characters, so no blank row separates them.
  sectionblock* touching = Section(Concat({Row(0, 0, 6, 8, 10, 2), {{0, 9, 59, 59}}}));
  EXPECT_EQ(rm_bbox_from_bulk_textsec(1, touching, 800, 1000, parent), 0) << "the box touches the text";
}

TEST_F(TextProperty, ALoneBoxInALineOfAWideSectionLeavesToo) {
  sectionblock* parent = bm_sectionblock(1);
  set_rect(parent, 0, 0, 400, 100);
  sectionblock* s = new_section(parent);
  s->dir = kDirHorizontal;
  // The characters end at x 57 and the box runs from 62 to 211, 150 of the section's 212 columns,
  // yet it is no taller than the text.
  sectionline* l = HandLine(s, Concat({Row(0, 0, 6, 8, 10, 2), {{62, 0, 211, 9}}}));
  rectblock* box = l->last;
  sectionblock* open = new_section(parent);  // not horizontal: passed over
  // The same layout 40 rows lower, so direction is the one difference that can keep this box in
  // place; its line still has seven members at the end.
  HandLine(open, Concat({Row(0, 40, 6, 8, 10, 2), {{62, 40, 211, 49}}}));
  EXPECT_EQ(rm_bbox_from_textsec(parent), 1);
  ASSERT_NE(parent->nonTextHead, nullptr);
  EXPECT_EQ(parent->nonTextHead->compHead, box);
  EXPECT_EQ(parent->nonTextHead->kind, kKindPicture);
  EXPECT_EQ(Lines(s)[0].size(), 6u);
  EXPECT_EQ(Lines(open)[0].size(), 7u);
}

}  // namespace
