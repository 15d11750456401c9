// Large white areas divided at the rulings that cross them, on drawn components at 75 dpi a
// reduced pixel (font 12, an inch 75).
#include "LargeWhites.h"

#include <gtest/gtest.h>

#include "ComponentFixture.h"
#include "RecordLists.h"

namespace {

class LargeWhites : public ComponentImage {
 protected:
  // A frame of two-pixel lines around an inside of w x h pixels from (10, 10), traced, and its
  // white traced from its first pixel; `ruling` at column x leaves `holes` rows of white.
  rectblock* Framed(int w, int h, int rulingX = -1, int holes = 0) {
    Blank(w + 24, h + 24);
    Paint(8, 8, w + 11, 9);
    Paint(8, h + 10, w + 11, h + 11);
    Paint(8, 8, 9, h + 11);
    Paint(w + 10, 8, w + 11, h + 11);
    if (rulingX >= 0) Paint(rulingX, 10, rulingX, h + 9);
    for (int k = 0; k < holes; ++k) mRows[size_t(12 + 7 * k)][rulingX] = 0;
    rectblock* root = Stage();
    Temporaries();
    rectblock* c = Children(root)[0];
    search_zero_b3(mRows.data(), 10, 10, c, nullptr, mCollector);
    return c;
  }
};

TEST_F(LargeWhites, AFaintRulingAcrossAWideWhiteSplitsItInTwo) {
  // Three inches wide; the ruling at column 120 leaves four single pixels of white.
  rectblock* c = Framed(225, 40, 120, 4);
  ASSERT_EQ(count_white(c->whiteHead), 1);
  divide_large_whites(c, mRows.data(), mCollector);
  ASSERT_EQ(count_white(c->whiteHead), 2);
  EXPECT_EQ(c->innerGroups, 2);
  white* left = c->whiteHead;
  white* right = left->next;
  EXPECT_EQ(left->x1, 119);
  EXPECT_EQ(right->x0, 121);
  EXPECT_EQ(left->number, 1);
  EXPECT_EQ(right->number, 2);
  EXPECT_FALSE(left->flags & kWhiteTooSmall);
  for (int y = 10; y <= 49; ++y) EXPECT_TRUE(mRows[size_t(y)][120] & 1) << "the ruling is ink now, row " << y;
}

// The whites of a region smaller than an inch both ways are left alone, ruling or not.
TEST_F(LargeWhites, WhitesUnderAnInchBothWaysAreLeftAlone) {
  rectblock* c = Framed(60, 60, 30, 2);
  white* w = c->whiteHead;
  divide_large_whites(c, mRows.data(), mCollector);
  EXPECT_EQ(c->whiteHead, w);
  EXPECT_EQ(w->next, nullptr);
}

TEST_F(LargeWhites, SmallWhitesAreNeverDivided) {
  const struct {
    int w, h, divisible, flagged;
  } cases[] = {
      {23, 11, 0, 1},  // narrower than 1/3 inch and lower than 1/6
      {11, 23, 0, 1},  // the twin
      {24, 11, 1, 0},
      {11, 24, 1, 0},
      {40, 5, 0, 0},   // lower than half the font
  };
  for (const auto& k : cases) {
    white w{};
    set_rect(&w, 0, 0, k.w - 1, k.h - 1);
    EXPECT_EQ(check_wsize(&w), k.divisible) << k.w << " x " << k.h;
    EXPECT_EQ(bool(w.flags & kWhiteTooSmall), bool(k.flagged)) << k.w << " x " << k.h;
  }
}

// A third level is never tried: the white is left as it is.
TEST_F(LargeWhites, DivisionStopsAfterTwoLevels) {
  rectblock* c = Framed(225, 40, 120, 4);
  white* w = c->whiteHead;
  EXPECT_EQ(xydiv_white(c, 225, 40, w, mRows.data(), mCollector, 3), 0);
  EXPECT_EQ(c->whiteHead, w);
  EXPECT_EQ(w->next, nullptr);
  EXPECT_EQ(mRows[12][120], 0x30) << "the image untouched";
}

}  // namespace
