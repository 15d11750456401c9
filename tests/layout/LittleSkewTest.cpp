// The little-skew pass: overlapping text merged or cut, titles poured, vertical stacks that
// belong to horizontal lines turned, and the columns of both directions rebuilt.
#include <gtest/gtest.h>

#include "Geometry.h"
#include "LittleSkew.h"
#include "SectionUtilities.h"
#include "SectionForming.h"
#include "SectionPassFixture.h"

namespace {

class LittleSkew : public SectionPassArena {
 protected:
  void SetUp() override {
    SectionPassArena::SetUp();
    column_condition = 0;
    Fresh();
  }
  void Fresh() { mParent = PageParent(); }
  // A one-line vertical section of characters 6 wide at x with the given tops.
  sectionblock* Stack(int x, std::vector<int> tops) {
    std::vector<rectblock*> cs;
    for (int y : tops) cs.push_back(Box(x, y, x + 5, y + 9));
    sectionblock* t = Lined(mParent, {cs}, kDirVertical);
    t->seq = 1;
    return t;
  }
  static std::vector<sectionblock*> Vertical(const sectionblock* p) {
    std::vector<sectionblock*> v;
    for (sectionblock* t = p->textHead; t; t = t->next)
      if (t->dir == kDirVertical) v.push_back(t);
    return v;
  }
  sectionblock* mParent = nullptr;
};

TEST_F(LittleSkew, AParentWithoutTextIsLeftAsItIs) {
  sectionblock* a = Sec(mParent, {SolidBox(100, 100, 300, 130)}, kKindTitle, kDirHorizontal);
  sectionblock* b = Sec(mParent, {SolidBox(200, 120, 400, 150)}, kKindTitle, kDirHorizontal);
  combine_littleskew(mParent);
  EXPECT_EQ(NonTexts(mParent), (std::vector<sectionblock*>{a, b}));
  EXPECT_EQ(a->x1, 300);
  EXPECT_EQ(Held(a), 1);
}

// Two overlapping sections and what lies in the union of their rectangles.
TEST_F(LittleSkew, OverlappingSectionsMergeUnlessSomethingSolidLiesBetween) {
  struct Case {
    const char* what;
    uint16_t kind;
    int x0, y0, x1, y1;
    bool solid, open, merged;
  };
  const Case cases[] = {
      {"nothing", 0, 0, 0, 0, 0, false, false, true},
      {"rule", kKindHLine, 100, 142, 450, 143, true, false, false},
      {"picture in the way", kKindPicture, 300, 141, 320, 150, true, false, false},
      {"picture holding both", kKindPicture, 50, 50, 500, 300, false, false, true},
      {"rule, one open", kKindHLine, 100, 142, 450, 143, true, true, true},
      {"title", kKindTitle, 100, 142, 450, 143, true, false, true},
      {"marked rule", kKindMarkedHLine, 100, 142, 450, 143, true, false, true},
  };
  for (const Case& c : cases) {
    Fresh();
    sectionblock* a = Lined(mParent, Rows(100, 300, {100, 130}));
    sectionblock* b = Lined(mParent, Rows(250, 450, {120, 150}), c.open ? kDirOpen : kDirHorizontal);
    if (c.kind) {
      rectblock* k = c.solid ? SolidBox(c.x0, c.y0, c.x1, c.y1, c.kind) : Box(c.x0, c.y0, c.x1, c.y1, c.kind);
      Sec(mParent, {k}, c.kind, kDirOpen);
    }
    sectionblock* t[] = {a, b};
    combine_overlap_text(t, 2, mParent);
    EXPECT_EQ(Texts(mParent).size(), c.merged ? 1u : 2u) << c.what;
    EXPECT_EQ(t[1] == nullptr, c.merged) << c.what;
  }
}

TEST_F(LittleSkew, TitlesAndOverlappingTextPourIntoEachOther) {
  sectionblock* line = Lined(mParent, {Characters(100, 300, 100)});
  sectionblock* title = Sec(mParent, {SolidBox(90, 95, 320, 125)}, kKindTitle, kDirHorizontal);
  sectionblock* block = Lined(mParent, Rows(100, 400, {500, 515, 530, 545}));
  sectionblock* heading = Sec(mParent, {SolidBox(150, 520, 250, 540)}, kKindTitle, kDirHorizontal);
  rectblock* headingMark = heading->compHead;
  const int lineHeld = Held(line), blockHeld = Pieces(block);
  combine_littleskew(mParent);
  EXPECT_EQ(NonTexts(mParent), std::vector<sectionblock*>{title});
  EXPECT_EQ(Held(title), 1 + lineHeld);
  std::vector<sectionblock*> texts = Texts(mParent);
  ASSERT_EQ(texts, std::vector<sectionblock*>{block});
  EXPECT_EQ(Pieces(block), blockHeld + 1) << "the lines are rebuilt over the title's mark";
  bool holds = false;
  for_each_section_piece(block, [&](rectblock* k, bool) { holds |= k == headingMark; });
  EXPECT_TRUE(holds);
  EXPECT_FALSE(std::count(texts.begin(), texts.end(), heading));
}

// Five characters in a column beside five lines, each at the height of one of them: the stack
// is horizontal text and ends up in the lines' section. Beside a neighbour whose lines miss
// one of the characters, or with sequence number 0, it stays vertical.
TEST_F(LittleSkew, VerticalStackOnTheLinesOfAHorizontalNeighbourBecomesHorizontal) {
  struct Case {
    std::vector<int> lineTops;
    uint16_t seq;
    bool turned;
  };
  const Case cases[] = {{{100, 130, 160, 190, 220}, 1, true},
                        {{100, 160, 220}, 1, false},
                        {{100, 130, 160, 190, 220}, 0, false}};
  for (const Case& c : cases) {
    Fresh();
    Lined(mParent, Rows(100, 300, c.lineTops));
    sectionblock* t = Stack(306, {100, 130, 160, 190, 220});
    t->seq = c.seq;
    const std::set<rectblock*> stack = Members(t);
    combine_littleskew(mParent);
    if (c.turned) {
      EXPECT_TRUE(Vertical(mParent).empty());
      bool found = false;
      for (sectionblock* s : Texts(mParent))
        if (Members(s).count(*stack.begin())) found = s->dir == kDirHorizontal;
      EXPECT_TRUE(found);
    } else {
      EXPECT_EQ(Vertical(mParent), std::vector<sectionblock*>{t}) << c.lineTops.size() << " " << c.seq;
    }
  }
}

// The neighbour's rectangle reaches below its only line, and the stack's second character
// lies there: the search moves on from that neighbour and ends.
TEST_F(LittleSkew, CharacterBelowEveryLineOfANeighbourStillInItsRowsEndsTheSearch) {
  sectionblock* o = Lined(mParent, {Characters(100, 300, 100)});
  o->y1 = 200;
  o->height = 101;
  sectionblock* t = Stack(306, {100, 150});
  combine_littleskew(mParent);
  EXPECT_EQ(Vertical(mParent), std::vector<sectionblock*>{t});
}

// A short horizontal line with a vertical stack under it, inside each other's column: the
// direction whose columns are rebuilt first takes in the other (the horizontal line keeps the
// stack, or the stack the line). With as many horizontal as vertical sections the horizontal
// columns go first; with one vertical section more, far off, the vertical ones do.
TEST_F(LittleSkew, TheMoreFrequentDirectionHasItsColumnsRebuiltFirst) {
  for (bool moreVertical : {false, true}) {
    Fresh();
    auto column = [](int x, int y0, int y1) {
      std::vector<rectblock*> v;
      for (int y = y0; y + 9 <= y1; y += 12) v.push_back(Box(x, y, x + 9, y + 9));
      return v;
    };
    sectionblock* h = Lined(mParent, {Characters(100, 172, 100)});
    Lined(mParent, {Characters(100, 172, 240)});
    Lined(mParent, Rows(600, 800, {100, 115, 130, 145, 160, 175, 190, 205, 220, 235}));
    sectionblock* v = Lined(mParent, {column(150, 112, 190)}, kDirVertical);
    Lined(mParent, {column(172, 95, 190)}, kDirVertical);
    Lined(mParent, {column(130, 195, 230), column(95, 195, 230)}, kDirVertical);
    if (moreVertical) Lined(mParent, {column(900, 600, 700)}, kDirVertical);
    const rectblock* mark = h->lineHead->first;
    combine_littleskew(mParent);
    std::vector<sectionblock*> texts = Texts(mParent);
    sectionblock* holder = nullptr;
    for (sectionblock* t : texts)
      if (Members(t).count(const_cast<rectblock*>(mark))) holder = t;
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), h), 0);
    if (moreVertical) {
      EXPECT_EQ(holder, v) << "the stack took in the line";
    } else {
      EXPECT_EQ(std::count(texts.begin(), texts.end(), v), 0) << "the line took in the stack";
    }
  }
}

// Two blocks of several lines overlapping across a rule that keeps them apart: afterwards no
// two overlapping sections hold more than a line each.
TEST_F(LittleSkew, OverlappingSectionsEndWithOneLineEach) {
  Lined(mParent, Rows(100, 300, {100, 130}));
  Lined(mParent, Rows(250, 450, {115, 145}));
  Sec(mParent, {SolidBox(100, 126, 450, 127, kKindHLine)}, kKindHLine, kDirOpen);
  combine_littleskew(mParent);
  std::vector<sectionblock*> texts = Texts(mParent);
  EXPECT_GE(texts.size(), 2u);
  for (sectionblock* a : texts)
    for (sectionblock* b : texts)
      if (a != b && if_bs_rect_overlap(rect_of(a), rect_of(b))) {
        EXPECT_LE(LineCount(a), 1);
        EXPECT_LE(LineCount(b), 1);
      }
}

}  // namespace
