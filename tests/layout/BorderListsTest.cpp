// Border position lists of ruled tables: entries from cell sides, merging, skew and capacity.
#include <gtest/gtest.h>

#include "RuledTableFixture.h"

namespace {

class BorderLists : public RuledGrid {
 protected:
  rl_list l{};
  void SetUp() override {
    RuledGrid::SetUp();
    rl_init(&l, 'V', VSFONT2, 2 * VSPOINTI, 512, 0);
  }
  // A cell component whose box and record are the rectangle.
  static rectblock* Box(int x0, int y0, int x1, int y1) {
    rectblock* x = cell_make();
    set_rect(x->whiteHead, x0, y0, x1, y1);
    copy_box(x->whiteHead, x);
    return x;
  }
};

TEST_F(BorderLists, TwoCellsAcrossAOnePixelRuleShareOneBorder) {
  rectblock* upper = Box(0, 0, 40, 9);
  rectblock* lower = Box(0, 11, 40, 20);
  EXPECT_EQ(rl_entry(&l, upper->whiteHead->y1 + 1, upper, nullptr, kRlCellSide), 0);
  EXPECT_EQ(rl_entry(&l, lower->whiteHead->y0 - 1, nullptr, lower, kRlCellSide), 0);
  ASSERT_EQ(l.count, 1);
  EXPECT_EQ(l.pos[0], 10);
  EXPECT_EQ(l.after[0], upper);
  EXPECT_EQ(l.before[0], lower);
}

// A rule three pixels thick (rows 10 to 12) proposes borders at 10 and 12; with VSPOINTI 3
// the minimum gap is 6 and they merge, unless a cell lies exactly between them.
TEST_F(BorderLists, TheTwoEdgesOfAThickRuleMergeUnlessACellLiesBetween) {
  EXPECT_EQ(l.minGap, 6);
  for (bool between : {false, true}) {
    rl_init(&l, 'V', VSFONT2, 2 * VSPOINTI, 512, 0);
    rectblock* upper = Box(0, 0, 40, 9);
    rectblock* lower = Box(0, 13, 40, 30);
    rl_entry(&l, 10, upper, nullptr, kRlCellSide);
    rl_entry(&l, 12, nullptr, lower, kRlCellSide);
    if (between) {
      rectblock* thin = Box(0, 11, 40, 11);
      rl_entry(&l, 10, nullptr, thin, kRlCellSide);
      rl_entry(&l, 12, thin, nullptr, kRlCellSide);
    }
    rl_reduce(&l, l.minGap);
    EXPECT_EQ(l.count, between ? 2 : 1) << between;
    if (!between) {
      EXPECT_GE(l.pos[0], 10);
      EXPECT_LE(l.pos[0], 12);
      EXPECT_EQ(l.after[0], upper);
      EXPECT_EQ(l.before[0], lower);
    }
    // The thick-line pass keeps the held interval too.
    rl_thickline(&l, Box(0, 0, 40, 30));
    EXPECT_EQ(l.count, between ? 2 : 1) << between;
  }
}

TEST_F(BorderLists, SkewComesFromMoreThanFivePointsWithinATenth) {
  struct Case {
    int points, step, rise;  // x steps and the rise over each
    double slope;
  } cases[] = {
      {6, 20, 1, 0.05},  // on a line of slope 1/20
      {5, 20, 1, 0.0},   // five points are too few
      {6, 25, 3, 0.0},   // 0.12 is too steep to be a skew
      {6, 20, -1, -0.05},
  };
  for (const Case& c : cases) {
    rl_init(&l, 'V', VSFONT2, 2 * VSPOINTI, 512, 0);
    rl_entry(&l, 0, nullptr, nullptr, kRlFrame);
    for (int i = 0; i < c.points; ++i) {
      const int x0 = i * c.step;
      rectblock* x = Box(x0, 2, x0 + c.step - 2, 100 + i * c.rise);
      rl_entry(&l, 150, x, nullptr, kRlCellSide);
    }
    EXPECT_NEAR(rl_getskew(&l, c.points), c.slope, 1e-9) << c.points << " " << c.rise;
  }
}

TEST_F(BorderLists, AFullListRefusesAnEntryAndStaysAsItWas) {
  rl_init(&l, 'V', VSFONT2, 2 * VSPOINTI, 2, 0);
  rl_entry(&l, 10, nullptr, nullptr, kRlFrame);
  rl_entry(&l, 30, nullptr, nullptr, kRlFrame);
  rectblock* x = Box(0, 0, 5, 5);
  EXPECT_EQ(rl_entry(&l, 20, x, x, kRlCellSide), -1);
  ASSERT_EQ(l.count, 2);
  EXPECT_EQ(l.pos[0], 10);
  EXPECT_EQ(l.pos[1], 30);
  EXPECT_EQ(l.after[0], nullptr);
  EXPECT_EQ(l.before[1], nullptr);
  // An equal position still takes its cells.
  EXPECT_EQ(rl_entry(&l, 30, x, nullptr, kRlCellSide), 1);
  EXPECT_EQ(l.after[1], x);
}

}  // namespace
