// Overlapping text sections regrouped line by line, and thin fragments of the other direction.
#include <gtest/gtest.h>

#include "Geometry.h"
#include "SectionPassFixture.h"
#include "TextOverlaps.h"

namespace {

class TextOverlaps : public SectionPassArena {
 protected:
  void SetUp() override {
    SectionPassArena::SetUp();
    mParent = PageParent();
  }
  sectionblock* mParent = nullptr;
};

TEST_F(TextOverlaps, OverlappingOneLineSectionsAreLeftAlone) {
  sectionblock* a = Lined(mParent, {Characters(100, 200, 100)});
  sectionblock* b = Lined(mParent, {Characters(150, 250, 105)});
  detect_textoverlap(mParent);
  EXPECT_EQ(Texts(mParent), (std::vector<sectionblock*>{a, b}));
  EXPECT_EQ(a->x1, 191);
  EXPECT_EQ(b->x0, 150);
}

// A's four lines and B's two overlap only at A's bottom: A's top three lines stay together
// and nothing made from one side meets anything made from the other.
TEST_F(TextOverlaps, RegroupedSectionsOfTheTwoSidesNeverOverlap) {
  sectionblock* a = Lined(mParent, Rows(100, 300, {100, 130, 160, 190}));
  sectionblock* b = Lined(mParent, Rows(250, 450, {175, 205}));
  const std::set<rectblock*> fromA = Members(a), fromB = Members(b);
  detect_textoverlap(mParent);
  std::vector<sectionblock*> ta, tb;
  for (sectionblock* t : Texts(mParent)) {
    const std::set<rectblock*> m = Members(t);
    ASSERT_FALSE(m.empty());
    (fromA.count(*m.begin()) ? ta : tb).push_back(t);
    for (rectblock* c : m) EXPECT_EQ(fromA.count(c), fromA.count(*m.begin())) << "a section mixes the two sides";
  }
  for (sectionblock* x : ta)
    for (sectionblock* y : tb) EXPECT_FALSE(if_bs_rect_overlap(rect_of(x), rect_of(y)));
  ASSERT_EQ(ta.size(), 2u);
  EXPECT_EQ(LineCount(ta[0]), 3);
  EXPECT_EQ(ta[0]->y0, 100);
  EXPECT_EQ(ta[0]->y1, 169);
  EXPECT_EQ(LineCount(ta[1]), 1);
  EXPECT_EQ(ta[1]->y0, 190);
  ASSERT_EQ(tb.size(), 2u);
  size_t held = 0;
  for (sectionblock* t : Texts(mParent)) held += Members(t).size();
  EXPECT_EQ(held, fromA.size() + fromB.size());
}

// A horizontal fragment lower than C_SIZE2 just under a vertical section, its characters in
// the section's columns: the two become one.
TEST_F(TextOverlaps, ThinHorizontalFragmentJoinsTheVerticalSectionItBelongsTo) {
  auto column = [](int x) {
    std::vector<rectblock*> v;
    for (int y = 100; y + 7 <= 300; y += 12) v.push_back(Box(x, y, x + 9, y + 7));
    return v;
  };
  for (bool belongs : {true, false}) {
    mParent = PageParent();
    sectionblock* b = Lined(mParent, {column(215), column(200)}, kDirVertical);
    const int x = belongs ? 200 : 260;
    sectionblock* a = Lined(mParent, {{Box(x, b->y1 + 3, x + 9, b->y1 + 12), Box(x + 15, b->y1 + 3, x + 24, b->y1 + 12)}});
    const int held = Held(a) + Held(b);
    check_text_direction(mParent);
    if (belongs) {
      ASSERT_EQ(Texts(mParent), std::vector<sectionblock*>{a});
      EXPECT_EQ(Held(a), held);
      EXPECT_EQ(a->y0, 100);
    } else {
      EXPECT_EQ(Texts(mParent).size(), 2u);
    }
  }
}

}  // namespace
