// Measuring border segments in the image and deciding which are drawn.
#include <gtest/gtest.h>

#include "BorderDecisions.h"
#include "BorderMeasures.h"
#include "DottedLines.h"
#include "InvisibleLines.h"
#include "RuledTableFixture.h"

namespace {

class BorderMeasures : public RuledGrid {
 protected:
  // Row border 1 at y = 50 between row borders at 10 and 90, along one place x0..x1.
  uint16_t Measure(int x1) {
    mat_chkbd(&f, &f.rows, &f.cols, nullptr, 1, 1, 1);
    (void)x1;
    return f.at(1, 1).rowBorder;
  }
  void Rows(int x1) { Grid({10, x1}, {10, 50, 90}); }
};

// A solid rule two pixels thick at its place: level 3, a line of good thickness in place,
// its edges over the whole segment, and bit 4 only for a segment longer than four units.
TEST_F(BorderMeasures, ASolidRuleAtItsPlaceIsStrongAndCovered) {
  for (int x1 : {190, 90}) {
    Rows(x1);
    Fill(10, 50, x1, 51);
    const uint16_t w = Measure(x1);
    EXPECT_EQ(bd_level(w), 3) << x1;
    EXPECT_TRUE(w & kBdLine) << x1;
    EXPECT_TRUE(w & kBdCover95) << x1;
    EXPECT_EQ((w & kBdCover69) != 0, x1 - 10 + 1 > 4 * HSFONT2) << x1;
    EXPECT_EQ(bd_state(w), kBdMeasured);
  }
}

TEST_F(BorderMeasures, WhatIsNotARuleAtItsPlaceGivesNothing) {
  // The same rule ten pixels off.
  Rows(190);
  Fill(10, 60, 190, 61);
  EXPECT_EQ(Measure(190), kBdMeasured);
  // A row of text across the position: three-pixel letters every twelve pixels.
  Rows(190);
  for (int x = 12; x + 2 <= 190; x += 12) Fill(x, 44, x + 2, 56);
  EXPECT_EQ(Measure(190), kBdMeasured);
}

// One pixel in four: too little for a plain rule, enough with the dotted line's record.
TEST_F(BorderMeasures, ADottedRuleWithItsRecordPassesAndMatches) {
  for (bool record : {false, true}) {
    Rows(190);
    for (int x = 10; x <= 190; x += 4) Fill(x, 50, x, 51);
    if (record) {
      insert_dotline(f.table, 10, 50, 190, 51, kGapHorizontal);
      mat_bddotl(&f, &f.rows, &f.cols, 50, 10, 190);
      EXPECT_TRUE(f.at(1, 1).rowBorder & kBdDotted);
    }
    const uint16_t w = Measure(190);
    EXPECT_EQ((w & kBdDotMatch) != 0, record) << record;
    EXPECT_EQ((w & kBdLine) != 0, record) << record;
  }
}

// The last column border two pixels from the image's edge: the window stops at the edge.
TEST_F(BorderMeasures, TheWindowStopsAtTheImagesLastCoordinate) {
  Grid({10, 60, 118}, {10, 90}, 1);
  ASSERT_EQ(IMAGE_WIDTH, 120);
  Fill(118, 10, 119, 90);
  mat_chkbd(&f, &f.cols, &f.rows, nullptr, 2, 1, 1);
  const uint16_t w = f.at(2, 1).colBorder;
  EXPECT_EQ(bd_level(w), 3);
  EXPECT_TRUE(w & kBdCover95);
}

class BorderDecisions : public RuledGrid {
 protected:
  // Two columns and `places` rows of `len` pixels, every place a cell of its own.
  void Column(int places, int len, bool cells = true) {
    std::vector<int> ys;
    for (int j = 0; j <= places; ++j) ys.push_back(10 + j * len);
    Grid({10, 60, 110}, ys);
    if (cells)
      for (int j = 1; j <= places; ++j) {
        Cell(1, 1, j, j);
        Cell(2, 2, j, j);
      }
  }
  uint16_t& W(int j) { return f.at(1, j).colBorder; }  // column border 1 at row j
  uint16_t& Cross(int j, int c) { return f.at(c, j).rowBorder; }
  static uint16_t Measured(uint16_t bits) { return uint16_t(kBdMeasured | bits); }
};

TEST_F(BorderDecisions, ASegmentUnderAnObjectOfTheParentIsAbsent) {
  Column(3, 30);
  for (int j = 1; j <= 3; ++j) W(j) = Measured(3 | kBdLine | kBdCover95 | kBdCover69 | kBdCellSide);
  W(2) |= kBdObscured;
  ebd_onrl(&f, &f.cols, &f.rows, 1);
  EXPECT_TRUE(bd_present(W(1)));
  EXPECT_TRUE(bd_absent(W(2)));
  EXPECT_TRUE(bd_present(W(3)));
}

// Drawn over 2 of 12 short places: the border is judged not drawn; what is weak goes, the two
// strong pieces with level 3 and bit 16 stay.
TEST_F(BorderDecisions, ABorderDrawnOverTwoOfTwelvePlacesKeepsOnlyItsStrongPieces) {
  Column(12, 10);
  for (int j = 1; j <= 12; ++j) W(j) = Measured(1 | kBdShort);
  W(1) = W(2) = Measured(3 | kBdLine | kBdCover69 | kBdShort);
  W(3) = Measured(1 | kBdCellSide | kBdShort);
  ebd_onrl(&f, &f.cols, &f.rows, 1);
  EXPECT_TRUE(bd_present(W(1)));
  EXPECT_TRUE(bd_present(W(2)));
  for (int j = 3; j <= 12; ++j) EXPECT_TRUE(bd_absent(W(j))) << j;
}

// Twelve of thirteen places present (92 %): the short gap is filled when it has level 2 or
// bit 16 (fewer than eight cells along the border).
TEST_F(BorderDecisions, AShortGapInAMostlyDrawnBorderIsFilledWhenItHasInk) {
  struct Case {
    uint16_t gap;
    bool filled;
  } cases[] = {{2 | kBdShort, true}, {kBdLine | kBdShort, true}, {1 | kBdShort, false}, {2, false}};
  for (const Case& c : cases) {
    Column(13, 10, false);
    for (int j = 1; j <= 13; ++j) bd_set_state(W(j) = 3, kBdPresent);
    W(7) = Measured(c.gap);
    ebd_onrl2(&f, &f.cols, &f.rows, 1);
    EXPECT_EQ(bd_present(W(7)), c.filled) << c.gap;
  }
}

// Rows of five pixels (the rows' minimum gap is 6): a rule stopping one place short of the
// crossing at row border 5 reaches it; a stray run with no crossing anywhere goes.
TEST_F(BorderDecisions, RunsReachTheNextCrossingOrGoWhenNoneIsNear) {
  Column(6, 5, false);
  for (int j = 1; j <= 6; ++j) W(j) = Measured(kBdAbsent);
  for (int j = 1; j <= 4; ++j) bd_set_state(W(j), kBdPresent);
  for (int j = 5; j <= 6; ++j) bd_set_state(W(j), kBdAbsent);
  bd_set_state(Cross(0, 1), kBdPresent);
  bd_set_state(Cross(5, 1), kBdPresent);
  EXPECT_EQ(ebd_fill_or_rm(&f, &f.rows, 1, 4, 5, 5, &f.cols, 1, 0), 1);
  bd_set_state(W(5), kBdAbsent);
  ebd_expand(&f, &f.cols, &f.rows, 1);
  EXPECT_TRUE(bd_present(W(5)));
  EXPECT_TRUE(bd_absent(W(6)));

  Column(6, 5, false);
  for (int j = 1; j <= 6; ++j) W(j) = Measured(0), bd_set_state(W(j), j == 3 || j == 4 ? kBdPresent : kBdAbsent);
  ebd_expand(&f, &f.cols, &f.rows, 1);
  for (int j = 1; j <= 6; ++j) EXPECT_TRUE(bd_absent(W(j))) << j;
}

// A frame drawn only around rows 2 and 3 of four: the row borders outside it are marked
// outside, the ones it runs on frame.
TEST_F(BorderDecisions, AFrameAroundAnInnerPartMarksOutsideAndFrame) {
  Grid({0, 50}, {0, 10, 20, 30, 40});
  std::vector<std::vector<int>> runs(41);
  runs[10] = runs[30] = {0, 50};
  f.table = HandComponent(0, 0, runs);
  ebd_outfrm(&f, &f.rows, 1, 0);
  ebd_outfrm(&f, &f.rows, 1, 1);
  const uint16_t expected[] = {kBdOutside, kBdFrame, 0, kBdFrame, kBdOutside};
  for (int r = 0; r <= 4; ++r) EXPECT_EQ(f.at(1, r).rowBorder, expected[r]) << r;
}

}  // namespace
