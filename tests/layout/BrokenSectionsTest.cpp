// Two halves of one text block standing side by side, rejoined or kept apart.
#include <gtest/gtest.h>

#include "BrokenSections.h"
#include "SectionPassFixture.h"

namespace {

class BrokenSections : public SectionPassArena {
 protected:
  void SetUp() override {
    SectionPassArena::SetUp();
    Fresh();
  }
  void TearDown() override {
    COLUMN_STYLE = 2;
    SectionPassArena::TearDown();
  }
  void Fresh() { mParent = PageParent(); }
  sectionblock* mParent = nullptr;
};

// Five lines a side, 40 pixels apart on the same rows: one block when the page is one column;
// two columns of a page read in columns.
TEST_F(BrokenSections, AlignedHalvesAreRejoinedOnASingleColumnPage) {
  for (int style : {1, 2}) {
    Fresh();
    COLUMN_STYLE = uint16_t(style);
    sectionblock* a = Lined(mParent, Rows(100, 300, {100, 130, 160, 190, 220}));
    sectionblock* r = Lined(mParent, Rows(340, 540, {100, 130, 160, 190, 220}));
    const int held = Held(a) + Held(r);
    combine_broken_sec(mParent);
    if (style == 1) {
      ASSERT_EQ(Texts(mParent), std::vector<sectionblock*>{a});
      EXPECT_EQ(Held(a), held);
      EXPECT_EQ(a->x1, 539);
    } else {
      EXPECT_EQ(Texts(mParent).size(), 2u);
    }
  }
}

// The vertical twin: five columns of characters cut into an upper and a lower half 40 rows
// apart, rejoined on a page of one column only.
TEST_F(BrokenSections, AlignedUpperAndLowerHalvesOfVerticalTextRejoinOnASingleColumnPage) {
  auto half = [](int y0, int y1) {
    std::vector<std::vector<rectblock*>> columns;
    for (int x = 300; x >= 240; x -= 15) {
      std::vector<rectblock*> c;
      for (int y = y0; y + 7 <= y1; y += 12) c.push_back(Box(x, y, x + 9, y + 7));
      columns.push_back(c);
    }
    return columns;
  };
  for (int style : {1, 2}) {
    Fresh();
    COLUMN_STYLE = uint16_t(style);
    sectionblock* upper = Lined(mParent, half(100, 200), kDirVertical);
    sectionblock* lower = Lined(mParent, half(240, 340), kDirVertical);
    const int held = Held(upper) + Held(lower);
    combine_broken_sec(mParent);
    if (style == 1) {
      ASSERT_EQ(Texts(mParent).size(), 1u);
      EXPECT_EQ(Held(Texts(mParent)[0]), held);
      EXPECT_EQ(Texts(mParent)[0]->y1, lower->y1);
    } else {
      EXPECT_EQ(Texts(mParent).size(), 2u);
    }
  }
}

// Lines of the right half halfway between those of the left: never one block, even on a page
// of one column.
TEST_F(BrokenSections, HalvesWhoseLinesDoNotLineUpStayApart) {
  COLUMN_STYLE = 1;
  Lined(mParent, Rows(100, 300, {100, 130, 160, 190, 220}));
  Lined(mParent, Rows(320, 520, {115, 145, 175, 205, 235}));
  combine_broken_sec(mParent);
  EXPECT_EQ(Texts(mParent).size(), 2u);
}

// One line each, nothing above or below: rejoined across a word gap up to C_SIZE2 (20).
TEST_F(BrokenSections, SingleLinesInOneRowRejoinAcrossASmallGap) {
  struct Case {
    int rightStart, gap;
    bool joined;
  };
  for (const Case& c : {Case{205, 14, true}, Case{211, 20, true}, Case{216, 25, false}}) {
    Fresh();
    sectionblock* a = Lined(mParent, {Characters(100, 200, 100)});
    sectionblock* r = Lined(mParent, {Characters(c.rightStart, c.rightStart + 100, 100)});
    ASSERT_EQ(r->x0 - a->x1, c.gap);
    combine_broken_sec(mParent);
    EXPECT_EQ(Texts(mParent).size(), c.joined ? 1u : 2u) << c.gap;
  }
}

// Short lines above each half and not across the gap argue for two blocks, unless a picture
// between the left half and its line blocks the view: then the pair counts as having no
// neighbour.
TEST_F(BrokenSections, PictureBetweenPairAndNeighbourAboveHidesTheNeighbour) {
  for (bool picture : {false, true}) {
    Fresh();
    Lined(mParent, {Characters(100, 180, 50)});
    Lined(mParent, {Characters(215, 300, 50)});
    sectionblock* a = Lined(mParent, {Characters(100, 200, 100)});
    Lined(mParent, {Characters(205, 300, 100)});
    if (picture) Sec(mParent, {SolidBox(120, 70, 160, 90, kKindPicture)}, kKindPicture, kDirOpen);
    combine_broken_sec(mParent);
    EXPECT_EQ(Texts(mParent).size(), picture ? 3u : 4u);
    if (picture) {
      EXPECT_EQ(a->x1, 296);
    }
  }
}

}  // namespace
