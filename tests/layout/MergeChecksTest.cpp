// The checks that let titles and marks take in their neighbours, and the joins after them.
#include <gtest/gtest.h>

#include "MergeChecks.h"
#include "SectionPassFixture.h"
#include "SectionUtilities.h"

namespace {

class MergeChecks : public SectionPassArena {
 protected:
  void SetUp() override {
    SectionPassArena::SetUp();
    mParent = bm_sectionblock(1);
    set_rect(mParent, 0, 0, 999, 999);
  }
  // A free-standing section over a rectangle, without components.
  static sectionblock* Rect(int x0, int y0, int x1, int y1, uint8_t dir = kDirOpen) {
    sectionblock* s = bm_sectionblock(1);
    set_rect(s, x0, y0, x1, y1);
    s->kind = kKindText;
    s->dir = dir;
    return s;
  }
  // A title of one line of seven characters 8 wide and h high from row 100, x 100..179.
  static sectionblock* OneLineTitle(sectionblock* parent, int h) {
    std::vector<rectblock*> glyphs;
    for (int x = 100; x < 180; x += 12) glyphs.push_back(Box(x, 100, x + 7, 100 + h - 1));
    sectionblock* q = Lined(parent, {glyphs});
    q->kind = kKindTitle2;
    return q;
  }
  static std::set<rectblock*> AllPieces(const sectionblock* s) {
    std::set<rectblock*> v;
    for_each_section_piece(s, [&](rectblock* c, bool) { v.insert(c); });
    return v;
  }
  sectionblock* mParent = nullptr;
};

TEST_F(MergeChecks, OverRangeIsTheLargerReachInPercent) {
  EXPECT_EQ(over_range(100, 109, 100, 109), 0);
  EXPECT_EQ(over_range(100, 109, 98, 109), 20);
  EXPECT_EQ(over_range(100, 109, 101, 112), 30);
  EXPECT_EQ(over_range(100, 109, 95, 111), 50);
}

TEST_F(MergeChecks, TitleTakesMarksOfItsLineSize) {
  sectionblock* q = OneLineTitle(nullptr, 14);  // line 100..113, ends at x 179
  struct {
    const char* what;
    int x0, y0, x1, y1, careful, expected;
  } kCases[] = {
      {"as high as the line, a character beside", 188, 100, 195, 113, 0, 1},
      {"lower than half the line, narrow", 188, 104, 195, 109, 0, 1},
      {"lower than half the line, wider than three lines", 188, 104, 237, 109, 0, 0},
      {"lower than VSFONT05", 188, 104, 195, 108, 0, 0},
      {"reaching 14 % beyond the line", 188, 98, 195, 113, 0, 1},
      {"reaching 21 % beyond it", 188, 97, 195, 113, 0, 0},
      {"careful: 14 % is too far", 184, 98, 191, 113, 1, 0},
      {"careful: 7 % still fits", 184, 99, 191, 113, 1, 1},
      {"two characters away", 199, 100, 206, 113, 0, 1},
      {"careful: two characters is too far", 199, 100, 206, 113, 1, 0},
      {"careful: half a character away", 184, 100, 191, 113, 1, 1},
  };
  for (const auto& c : kCases) {
    sectionblock* x = Rect(c.x0, c.y0, c.x1, c.y1);
    EXPECT_EQ(comb_chk_h(q, x, c.careful), c.expected) << c.what;
  }
}

TEST_F(MergeChecks, TouchSecLooksForPixelsAndSectionsBetween) {
  sectionblock* a = Sec(mParent, {Box(100, 100, 150, 110)});
  sectionblock* b = Sec(mParent, {Box(200, 100, 250, 110)});
  // A picture over the gap whose pixels all lie above it.
  rectblock* drawn = Box(160, 50, 190, 105, kKindPicture);
  Solid(drawn);
  for (int y = 91; y <= 105; ++y) drawn->rows[y - drawn->y0][0] = 0;
  sectionblock* picture = Sec(mParent, {drawn}, kKindPicture);
  EXPECT_EQ(touch_sec(0, a, b, mParent), 0);
  drawn->rows[100 - drawn->y0][0] = 1;  // one black run on a row of the gap
  EXPECT_EQ(touch_sec(0, a, b, mParent), 1);
  drawn->rows[100 - drawn->y0][0] = 0;
  // Any text section in between blocks, pixels or not.
  sectionblock* between = Sec(mParent, {Box(170, 104, 175, 106)});
  EXPECT_EQ(touch_sec(0, a, b, mParent), 1);
  remove_section(text_list(mParent), between);
  (void)picture;

  // Overlapping sections leave no gap; their union is still looked at.
  sectionblock* p = bm_sectionblock(1);
  sectionblock* c = Sec(p, {Box(100, 100, 200, 110)});
  sectionblock* d = Sec(p, {Box(150, 105, 250, 115)});
  EXPECT_EQ(touch_sec(0, c, d, p), 0);
  Sec(p, {Box(210, 100, 240, 103)});
  EXPECT_EQ(touch_sec(0, c, d, p), 1);
}

TEST_F(MergeChecks, MarkOnALineIsAlongIt) {
  sectionblock* t = Lined(nullptr, {Characters(100, 300, 100), Characters(100, 300, 114)});
  EXPECT_EQ(along_secline_h(Rect(300, 101, 305, 108), t), 1);  // on the first line's end
  EXPECT_EQ(along_secline_h(Rect(330, 101, 335, 108), t), 0);  // beyond a sixth of an inch
  EXPECT_EQ(along_secline_h(Rect(200, 80, 205, 90), t), 0);    // above the section
}

// A grouping node taken by a title: its first member joins, the others and its captions stay.
TEST_F(MergeChecks, GroupJoinedToTitleKeepsItsOtherMembers) {
  sectionblock* q = OneLineTitle(mParent, 12);
  sectionblock* node = bm_sectionblock(1);
  node->kind = kKindPicture;
  node->attr = kAttrGroup;
  set_rect(node, 196, 100, 203, 111);
  list_append(nontext_list(mParent), node);
  node->parent = mParent;
  rectblock* mark = Box(196, 100, 203, 107, kKindPicture);
  sectionblock* first = Sec(nullptr, {mark}, kKindPicture);
  sectionblock* speck = Sec(nullptr, {Box(196, 109, 203, 111, kKindPicture)}, kKindPicture);
  sectionblock* caption = Lined(nullptr, {Characters(100, 200, 400)});
  list_append(nontext_list(node), first);
  list_append(nontext_list(node), speck);
  list_append(text_list(node), caption);
  title_absorption(mParent);
  EXPECT_TRUE(AllPieces(q).count(mark));
  EXPECT_EQ(NonTexts(mParent), std::vector<sectionblock*>{speck});
  EXPECT_EQ(Texts(mParent), std::vector<sectionblock*>({q, caption}));
}

// Lone marks: one on a text line joins it; one glued to a grouping node takes the node's first
// member and leaves its other members and captions in the parent, where they go on.
TEST_F(MergeChecks, LoneMarksJoinTheirLineOrBecomeTitles) {
  sectionblock* t = Lined(mParent, {Characters(100, 300, 200)});
  rectblock* dot = SolidBox(296, 202, 303, 209, kKindUnclassified);
  Sec(mParent, {dot}, 16387);
  sectionblock* m = Sec(mParent, {SolidBox(100, 100, 111, 111, kKindUnclassified)}, 16387);
  sectionblock* node = bm_sectionblock(1);
  node->kind = kKindPicture;
  node->attr = kAttrGroup;
  set_rect(node, 116, 100, 127, 111);
  list_append(nontext_list(mParent), node);
  rectblock* piece = SolidBox(116, 100, 123, 111, kKindPicture);
  sectionblock* first = Sec(nullptr, {piece}, kKindPicture);
  rectblock* speck = SolidBox(125, 100, 127, 103, kKindPicture);
  sectionblock* other = Sec(nullptr, {speck}, kKindPicture);
  sectionblock* caption = Lined(nullptr, {Characters(100, 200, 400)});
  list_append(nontext_list(node), first);
  list_append(nontext_list(node), other);
  list_append(text_list(node), caption);
  title_chaining(mParent);
  EXPECT_TRUE(AllPieces(t).count(dot));
  EXPECT_EQ(m->kind, kKindTitle2);
  EXPECT_EQ(AllPieces(m).count(piece), 1u);
  // The other member stays in the parent, glued to the grown title in its turn.
  EXPECT_EQ(AllPieces(m).count(speck), 1u);
  EXPECT_EQ(NonTexts(mParent), std::vector<sectionblock*>{m});
  EXPECT_EQ(Texts(mParent), std::vector<sectionblock*>({t, caption}));
}

}  // namespace
