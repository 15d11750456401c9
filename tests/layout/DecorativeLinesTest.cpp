// Strokes among one-line sections and little lines joining their text.
#include <gtest/gtest.h>

#include <algorithm>

#include "DecorativeLines.h"
#include "SectionPassFixture.h"
#include "SectionUtilities.h"

namespace {

class DecorativeLines : public SectionPassArena {
 protected:
  static bool Holds(const sectionblock* t, const rectblock* c) {
    bool found = false;
    for_each_section_piece(t, [&](rectblock* k, bool) { found = found || k == c; });
    return found;
  }
  // A column of pieces 4 wide over 600 rows, the given white rows between them.
  static std::vector<rectblock*> Column(int pieces, int gap) {
    std::vector<rectblock*> v;
    int y = 0, h = (600 - (pieces - 1) * gap) / pieces;
    for (int i = 0; i < pieces; ++i, y += h + gap) v.push_back(Box(100, y, 103, y + h - 1));
    return v;
  }
};

TEST_F(DecorativeLines, TallThinOneLineSectionsAreStrokes) {
  struct Case {
    int pieces, gap;
    bool stroke;
  } cases[] = {
      {1, 0, true},   // one component over half the page, narrower than VSFONT05
      {4, 1, true},   // pieces one white row apart, each far longer than thick
      {4, 2, false},  // three gaps wider than 2 pixels: text
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.gap);
    sectionblock* p = bm_sectionblock(1);
    sectionblock* t = Lined(p, {Column(k.pieces, k.gap)}, kDirVertical);
    check_decorative_line(p);
    if (k.stroke) {
      EXPECT_TRUE(Texts(p).empty());
      ASSERT_EQ(NonTexts(p), std::vector<sectionblock*>{t});
      EXPECT_EQ(t->kind, kKindNoise);
      EXPECT_EQ(t->compCount, 1);
      EXPECT_EQ(Children(t->compHead, true).size(), size_t(k.pieces));
    } else {
      EXPECT_EQ(Texts(p), std::vector<sectionblock*>{t});
      EXPECT_EQ(t->kind, kKindText);
    }
  }
}

TEST_F(DecorativeLines, UnderlineJoinsItsText) {
  struct Case {
    uint16_t kind;
    int y1;
    bool joins;
  } cases[] = {
      {kKindHLine, 11, true},         // as wide as the text, under its bottom row
      {kKindHLine, 17, true},         // a thicker rule
      {kKindSlantedHLine, 17, false},  // slanted and higher than VSFONT05: no little line
      {kKindSlantedHLine, 14, true},   // slanted but thin
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.y1);
    sectionblock* p = bm_sectionblock(1);
    std::vector<rectblock*> word;
    for (int x = 0; x + 9 <= 100; x += 12) word.push_back(Box(x, 0, x + 9, 9));
    set_rect(word.back(), 84, 0, 100, 9);
    sectionblock* t = Lined(p, {word});
    rectblock* rule = Box(0, 10, 100, k.y1, k.kind);
    sectionblock* l = Sec(p, {rule}, k.kind);
    combine_littleline(p);
    EXPECT_EQ(Holds(t, rule), k.joins);
    EXPECT_EQ(NonTexts(p).empty(), k.joins);
    EXPECT_EQ(l->kind, k.kind);
  }
}

}  // namespace

namespace {

// A rule crossing a section with text on both sides: the lines below it form a section of
// their own right after it; a rule near the section's edge cuts nothing.
TEST_F(DecorativeLines, SectionCutAtACrossingRule) {
  sectionblock* p = bm_sectionblock(1);
  sectionblock* t = Lined(p, {Characters(0, 200, 0), Characters(0, 200, 15), Characters(0, 200, 40),
                              Characters(0, 200, 55)});
  Sec(p, {Box(0, 30, 200, 31, kKindHLine)}, kKindHLine);
  sectionblock* u = Lined(p, {Characters(300, 500, 0), Characters(300, 500, 15)});
  Sec(p, {Box(300, 23, 500, 24, kKindHLine)}, kKindHLine);  // only 1 row below the section
  split_secline_by_line(p);
  auto texts = Texts(p);
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0], t);
  sectionblock* n = texts[1];
  EXPECT_EQ(texts[2], u);
  EXPECT_EQ(LineCount(t), 2);
  EXPECT_EQ(t->lines, 2);
  EXPECT_EQ(t->y1, 24);
  EXPECT_EQ(LineCount(n), 2);
  EXPECT_EQ(n->lines, 2);
  EXPECT_EQ(n->y0, 40);
  EXPECT_EQ(LineCount(u), 2);
}

}  // namespace

namespace {

// A tall column of dots one character wide with a title on either side is a dotted vertical
// rule; without anything beside it, it stays text.
TEST_F(DecorativeLines, ThinColumnOfDotsBetweenTitlesIsADottedRule) {
  for (bool titles : {true, false}) {
    SCOPED_TRACE(titles);
    sectionblock* p = bm_sectionblock(1);
    std::vector<rectblock*> dots;
    for (int k = 0; k < 10; ++k) dots.push_back(Box(100, 20 * k, 103, 20 * k + 3));
    sectionblock* t = Lined(p, {dots}, kDirVertical);
    if (titles) {
      Lined(p, {{Box(50, 50, 90, 70)}})->kind = kKindTitle2;
      Lined(p, {{Box(110, 80, 150, 100)}})->kind = kKindTitle2;
    }
    check_thin_textline(p);
    if (titles) {
      ASSERT_EQ(NonTexts(p), std::vector<sectionblock*>{t});
      EXPECT_EQ(t->kind, kKindVLine);
      EXPECT_TRUE(t->attr & kAttrDotted);
      EXPECT_EQ(t->compCount, 1);
      EXPECT_EQ(Children(t->compHead, true).size(), 10u);
      EXPECT_EQ(Texts(p).size(), 2u);
    } else {
      EXPECT_EQ(Texts(p), std::vector<sectionblock*>{t});
      EXPECT_EQ(t->kind, kKindText);
    }
  }
}

}  // namespace
