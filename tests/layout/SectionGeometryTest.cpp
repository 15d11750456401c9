// Distances, touch and neighbour tests of sections, and the small section utilities.
#include <gtest/gtest.h>

#include "SectionDistances.h"
#include "SectionPassFixture.h"
#include "SectionUtilities.h"

namespace {

class SectionGeometry : public SectionPassArena {};

// An L of a tall left bar and a bottom bar, and a block in the L's empty corner: the
// rectangles overlap, the outlines stand 6 columns apart (rows 0..12: the bar ends at x 9,
// the block starts at 15) and 8 rows apart (columns 15..29: the block ends at y 12, the
// bottom bar starts at 20). A block reaching into the bar's columns really overlaps.
TEST_F(SectionGeometry, OutlineDistancesOfOverlappingRectangles) {
  struct Case {
    int bx0;
    int16_t h, v, tsec;
  } cases[] = {
      {15, 6, 8, 6},
      {12, 3, 8, 3},
      {5, 0, 0, 0},
  };
  for (const Case& k : cases) {
    sectionblock* l = Sec(nullptr, {Box(0, 0, 9, 29), Box(0, 20, 29, 29)});
    sectionblock* b = Sec(nullptr, {Box(k.bx0, 0, 29, 12)});
    SCOPED_TRACE(k.bx0);
    EXPECT_EQ(dist_h_sec(l, b), k.h);
    EXPECT_EQ(dist_v_sec(l, b), k.v);
    EXPECT_EQ(dist_tsec_tsec(l, b), k.tsec);
    int16_t dx, dy;
    EXPECT_EQ(dist_sec_sec(l, b, &dx, &dy), 0);  // the rectangles overlap
  }
}

// A run beginning on the last column of the section's row profile is 1 away, not 0; one
// column further is 2 away.
TEST_F(SectionGeometry, RunOnTheProfilesLastColumnIsOneAway) {
  sectionblock* s = Sec(nullptr, {Box(0, 0, 9, 9), Box(0, 10, 29, 19)});
  EXPECT_EQ(dist_ntblk_sec(s, SolidBox(9, 0, 15, 5), 1), 1);
  EXPECT_EQ(dist_ntblk_sec(s, SolidBox(10, 0, 15, 5), 2), 2);
  // Apart on both axes: the rectangle gap.
  EXPECT_EQ(dist_ntblk_sec(s, SolidBox(40, 30, 45, 35), 0), 11);
}

TEST_F(SectionGeometry, SectionsInTheWayOfAJoin) {
  sectionblock* p = bm_sectionblock(1);
  sectionblock* a = Sec(p, {Box(0, 0, 40, 9)});
  sectionblock* b = Sec(p, {Box(0, 50, 40, 59)});
  sectionblock* picture = Sec(p, {SolidBox(10, 20, 30, 30, kKindPicture)}, kKindPicture);
  sectionblock* table = Sec(p, {SolidBox(35, 70, 60, 80, kKindTable)}, kKindTable);
  // Non-text sections other than titles are passed over.
  EXPECT_EQ(touch_other_sec(a, b, p), nullptr);
  sectionblock* text = Sec(p, {Box(45, 30, 60, 40)});
  EXPECT_EQ(touch_other_sec(a, b, p), nullptr);  // outside the union
  text->x0 = 40;
  EXPECT_EQ(touch_other_sec(a, b, p), text);
  text->x0 = 45;
  sectionblock* title = Sec(p, {Box(2, 25, 8, 28)}, kKindTitle2);
  EXPECT_EQ(touch_other_sec(a, b, p), title);
  EXPECT_EQ(touch_other_sec(a, title, p), nullptr);  // the joined ones never count
  (void)picture;
  (void)table;

  // A picture whose black stays outside the union is only remembered; any other kind in the
  // way is reported.
  sectionblock* q = bm_sectionblock(1);
  sectionblock* c = Sec(q, {Box(0, 0, 40, 9)});
  sectionblock* d = Sec(q, {Box(0, 50, 40, 59)});
  rectblock* ring = Box(30, 20, 60, 40, kKindPicture);
  Solid(ring);
  for (int i = 0; i < ring->height; ++i) ring->rows[i][2] = 45;  // black only right of x 45
  sectionblock* pic = Sec(q, {ring}, kKindPicture);
  int16_t flag = 7;
  EXPECT_EQ(touch_other_ntsec(c, d, q, &flag), pic);
  EXPECT_EQ(flag, 0);
  ring->rows[3][2] = 35;  // now one row reaches into the union
  EXPECT_EQ(touch_other_ntsec(c, d, q, &flag), pic);
  EXPECT_EQ(flag, 1);
  ring->rows[3][2] = 45;
  sectionblock* tab = Sec(q, {SolidBox(38, 55, 70, 70, kKindTable)}, kKindTable);
  EXPECT_EQ(touch_other_ntsec(c, d, q, &flag), tab);
  EXPECT_EQ(flag, 1);
}

// Two columns and a heading over both within C_SIZE2: a common neighbour at once. Without
// the heading nothing spans the gap.
TEST_F(SectionGeometry, HeadingAboveTwoColumnsIsACommonNeighbour) {
  sectionblock* p = bm_sectionblock(1);
  sectionblock* a = Sec(p, {Box(0, 100, 99, 300)});
  sectionblock* b = Sec(p, {Box(120, 100, 219, 300)});
  EXPECT_EQ(common_hneighbor(a, b, p), 0);
  Sec(p, {Box(0, 80, 219, 95)});
  EXPECT_EQ(common_hneighbor(a, b, p), 1);
  EXPECT_EQ(common_hneighbor(b, a, p), 1);
}

// The belonging of a's line components to b's lines is decided by the last one examined.
TEST_F(SectionGeometry, LineBelongingDecidedByTheLastComponent) {
  sectionblock* b = Lined(nullptr, {{Box(0, 0, 50, 9)}});
  rectblock* inside = Box(52, 1, 55, 8);
  rectblock* below = Box(52, 12, 55, 20);
  sectionblock* a = Lined(nullptr, {{inside, below}}, kDirVertical);
  EXPECT_EQ(vline_belong_hsec(a, b), 0);
  sectionblock* a2 = Lined(nullptr, {{Box(52, 12, 55, 20), Box(52, 1, 55, 8)}}, kDirVertical);
  EXPECT_EQ(vline_belong_hsec(a2, b), 1);
  // Too far to the side: no belonging at all.
  sectionblock* far = Lined(nullptr, {{Box(60, 1, 63, 8)}}, kDirVertical);
  EXPECT_EQ(vline_belong_hsec(far, b), 0);
}

TEST_F(SectionGeometry, RealLines) {
  struct Case {
    std::vector<int> heights;
    int16_t lines;
  } cases[] = {
      {{10}, 1},         // one line record
      {{3, 2}, 0},       // only thin lines
      {{10, 5}, 1},      // the second at most half as high
      {{10, 6}, 2},
      {{10, 10, 10}, 3},
  };
  for (const Case& k : cases) {
    std::vector<std::vector<rectblock*>> lines;
    int y = 0;
    for (int h : k.heights) {
      lines.push_back({Box(0, y, 40, y + h - 1)});
      y += h + 5;
    }
    EXPECT_EQ(line_of(Lined(nullptr, lines)), k.lines);
  }
}

TEST_F(SectionGeometry, SortsByRightEdgeAndTop) {
  sectionblock* s = bm_sectionblock(3);
  set_rect(&s[0], 0, 30, 10, 40);
  set_rect(&s[1], 20, 10, 50, 20);
  set_rect(&s[2], 5, 0, 30, 5);
  sectionblock* a[3] = {&s[0], &s[1], &s[2]};
  sort_x_sec(a, 3);
  EXPECT_EQ(a[0], &s[1]);
  EXPECT_EQ(a[1], &s[2]);
  EXPECT_EQ(a[2], &s[0]);
  sort_y_sec(a, 3);
  EXPECT_EQ(a[0], &s[2]);
  EXPECT_EQ(a[1], &s[1]);
  EXPECT_EQ(a[2], &s[0]);
}

TEST_F(SectionGeometry, GroupingNodeTakesThePicturesPlace) {
  sectionblock* p = bm_sectionblock(1);
  sectionblock* before = Sec(p, {Box(0, 0, 9, 9, kKindHLine)}, kKindHLine);
  sectionblock* pic = Sec(p, {Box(20, 20, 60, 60, kKindPicture)}, kKindPicture);
  sectionblock* after = Sec(p, {Box(0, 80, 9, 89, kKindHLine)}, kKindHLine);
  pic->attr = kAttrTempPicture;
  sectionblock* g = get_dummy_level(p, pic);
  ASSERT_NE(g, pic);
  EXPECT_EQ(NonTexts(p), (std::vector<sectionblock*>{before, g, after}));
  EXPECT_EQ(NonTexts(g), std::vector<sectionblock*>{pic});
  EXPECT_EQ(g->kind, kKindPicture);
  EXPECT_EQ(g->attr, kAttrGroup | kAttrTempPicture);
  EXPECT_EQ(g->x0, 20);
  EXPECT_EQ(g->y1, 60);
  // A node already: nothing changes.
  EXPECT_EQ(get_dummy_level(p, g), g);
  EXPECT_EQ(NonTexts(p), (std::vector<sectionblock*>{before, g, after}));
  sectionblock* plain = Sec(p, {Box(100, 100, 120, 120, kKindHalftone)}, kKindHalftone);
  EXPECT_EQ(get_dummy_level(p, plain)->attr, kAttrGroup);
}

// Twelve equal characters on one line look like text; characters whose heights spread to
// half their mean do not.
TEST_F(SectionGeometry, TextQualityByCharacterSizes) {
  auto line = [](bool spread) {
    std::vector<rectblock*> cs;
    for (int i = 0; i < 12; ++i) {
      int h = spread ? (i % 2 ? 12 : 4) : 8;
      cs.push_back(Box(8 * i, 12 - h, 8 * i + 5, 11));
    }
    return cs;
  };
  sectionblock* even = Lined(nullptr, {line(false)});
  EXPECT_EQ(good_textsec(even), 1);
  EXPECT_FALSE(even->textQuality & kQualityPoor);
  sectionblock* spread = Lined(nullptr, {line(true)});
  EXPECT_EQ(good_textsec(spread), 0);
}

TEST_F(SectionGeometry, TextSizeFlagsKeepTheLineCount) {
  sectionblock* s = Lined(nullptr, {{Box(0, 0, 30, 2)}, {Box(0, 10, 30, 19)}});
  test_text_size(s);
  EXPECT_EQ(s->textQuality & (kQualityBig | kQualitySmall), kQualitySmall);
  EXPECT_EQ(s->lines, 2);  // the count follows the list
  sectionblock* big = Lined(nullptr, {{Box(0, 0, 30, 9)}, {Box(0, 15, 30, 24)}});
  test_text_size(big);
  EXPECT_EQ(big->textQuality & (kQualityBig | kQualitySmall), kQualityBig);
}

TEST_F(SectionGeometry, GatheredComponentsComeApartAgain) {
  rectblock* a = Box(0, 0, 9, 9);
  rectblock* b = Box(20, 5, 29, 14);
  sectionblock* s = Sec(nullptr, {a, b});
  bundle_block_in_sec(s);
  ASSERT_EQ(s->compCount, 1);
  rectblock* one = s->compHead;
  EXPECT_EQ(Children(one, true), (std::vector<rectblock*>{a, b}));
  EXPECT_EQ(one->x1, 29);
  EXPECT_EQ(one->y1, 14);
  // Rows between the two cover both; rows only one covers keep its run.
  EXPECT_EQ(one->rows[0][2], 0);
  EXPECT_EQ(one->rows[0][3], 9);
  EXPECT_EQ(one->rows[7][3], 29);
  EXPECT_EQ(one->rows[14][2], 20);
  break_block_from_sec(s);
  EXPECT_EQ(Chain(s), (std::vector<rectblock*>{a, b}));
  EXPECT_EQ(s->compCount, 2);
}

}  // namespace

namespace {

// A vertical rule from the top to the bottom of a horizontal section between two blocks of
// words: the section is split at the rule, both parts with lines of their own.
TEST_F(SectionGeometry, SolidLineSplitsASectionWithNewLinesOnBothParts) {
  sectionblock* p = bm_sectionblock(1);
  std::vector<std::vector<rectblock*>> lines;
  for (int y : {0, 15}) {
    std::vector<rectblock*> line;
    for (int x = 0; x <= 84; x += 12) line.push_back(Box(x, y, x + 7, y + 9));
    for (int x = 110; x <= 194; x += 12) line.push_back(Box(x, y, x + 7, y + 9));
    lines.push_back(line);
  }
  sectionblock* s = Lined(p, lines);
  Sec(p, {Box(98, 1, 101, 23, kKindVLine)}, kKindVLine);
  ASSERT_EQ(solidline_between(kKindVLine, s, p), 1);
  auto texts = Texts(p);
  ASSERT_EQ(texts.size(), 2u);
  ASSERT_EQ(texts[0], s);
  sectionblock* right = texts[1];
  EXPECT_EQ(s->x1, 91);
  EXPECT_EQ(right->x0, 110);
  EXPECT_EQ(right->dir, kDirHorizontal);
  for (sectionblock* part : {s, right}) {
    EXPECT_EQ(LineCount(part), 2);
    EXPECT_EQ(part->lines, 2);
    EXPECT_EQ(part->compHead, nullptr);  // the components went into the lines
  }
  // A rule short of the section's top and bottom cuts nothing.
  sectionblock* q = bm_sectionblock(1);
  sectionblock* t = Lined(q, {Characters(0, 200, 0), Characters(0, 200, 15)});
  Sec(q, {Box(98, 6, 101, 18, kKindVLine)}, kKindVLine);
  EXPECT_EQ(solidline_between(kKindVLine, t, q), 0);
  EXPECT_EQ(Texts(q).size(), 1u);
}

}  // namespace
