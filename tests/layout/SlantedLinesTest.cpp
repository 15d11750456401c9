// Slanted strokes and pictures drawn with a few thin lines.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "ComponentFixture.h"
#include "ComponentMeasures.h"
#include "SlantedLines.h"

namespace {

class SlantedLines : public ComponentImage {
 public:
  using ComponentImage::Paint;
  // The one component of the page, measured.
  rectblock* One() {
    rectblock* root = Stage();
    // Takes the head of the non-text list first and falls back on the text list, so a drawing
    // should paint a single connected shape.
    rectblock* c = root->nonTextHead ? root->nonTextHead : root->textHead;
    EXPECT_NE(c, nullptr);
    if (c) block_density(mRows.data(), c);
    return c;
  }

 protected:
  // A row holds its run count at index 0 and its runs as start and end pairs from index 2. The top
  // bit of a start serves as a mark, and the search stops at the first one found.
  static bool AnyMark(const rectblock* c) {
    for (int i = 0; i < c->height; ++i)
      for (int k = 0; k < c->rows[i][0]; ++k)
        if (c->rows[i][2 + 2 * k] & 0x8000) return true;
    return false;
  }
};

TEST_F(SlantedLines, StrokesAtASlant) {
  constexpr double kPi = 3.14159265358979323846;
  struct Case {
    const char* what;
    int width, height;
    std::function<void(SlantedLines*)> draw;
    int expected;
  } cases[] = {
      {"a stroke 2 pixels thick at 30 degrees", 220, 140,
       [](SlantedLines* t) {
         for (int x = 0; x < 200; ++x) {
           // The rise at x = 199 is 114.9, rounded to 115, so with two pixels of thickness the
           // stroke fills a box of 200 x 117.
           int y = int(std::lround(x * std::tan(kPi / 6)));
           t->Paint(4 + x, 4 + y, 4 + x, 5 + y);
         }
       },
       kKindSlantedHLine},
      {"an S curve of the same size", 220, 140,
       [](SlantedLines* t) {
         for (int x = 0; x < 200; ++x) {
           // Also climbs from 0 to 115 over 200 columns, so only the path differs: at x = 50 the
           // curve is at 17 where the straight stroke is at 29.
           int y = int(std::lround(57.5 - 57.5 * std::cos(kPi * x / 199)));
           t->Paint(4 + x, 4 + y, 4 + x, 5 + y);
         }
       },
       kKindUnclassified},
      // 20 rows with 22 runs: 1.1 runs a row.
      {"a tall stroke with a hook two rows long", 20, 30,
       [](SlantedLines* t) {
         t->Paint(4, 4, 5, 23);
         t->Paint(4, 8, 8, 8);
         t->Paint(8, 9, 8, 10);
       },
       kKindUnclassified},
      {"a tall stroke with a hook one row long", 20, 30,
       [](SlantedLines* t) {
         t->Paint(4, 4, 5, 23);
         t->Paint(4, 8, 8, 8);
         // One row less of hook gives 21 runs on 20 rows, 1.05 a row, which still passes; the 1.1
         // of the case above does not.
         t->Paint(8, 9, 8, 9);
       },
       kKindSlantedVLine},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets a fresh page through the fixture's own SetUp and TearDown, besides the pair
    // gtest runs around the whole test.
    SetUp();
    Blank(c.width, c.height);
    c.draw(this);
    rectblock* s = One();
    ASSERT_NE(s, nullptr);
    // The slanted stroke inks 400 of the 23400 pixels of its box, so blackPercent cannot be the
    // inked share of that rectangle.
    ASSERT_GE(s->blackPercent, 95);
    text_length = text_width = 120;
    // Clears whatever kind staging gave, so that an unclassified result means slant_line turned
    // the shape down.
    s->kind = kKindUnclassified;
    slant_line(s);
    EXPECT_EQ(s->kind, c.expected);
    TearDown();
  }
}

TEST_F(SlantedLines, DrawingsOfAFewThinStrokes) {
  struct Case {
    const char* what;
    std::function<void(SlantedLines*)> draw;
    bool marked;
  } cases[] = {
      {"a thin L",
       [](SlantedLines* t) {
         t->Paint(4, 4, 5, 83);
         t->Paint(4, 82, 63, 83);
       },
       true},
      {"an L whose foot is 7 rows thick",
       [](SlantedLines* t) {
         t->Paint(4, 4, 5, 83);
         // Rows 77 .. 83 make the foot 7 thick; the upright is the same as in the thin L, so the
         // foot alone decides the case.
         t->Paint(4, 77, 63, 83);
       },
       false},
      {"a comb of five teeth",
       [](SlantedLines* t) {
         t->Paint(4, 4, 104, 5);
         // The last tooth starts at 103, not 104, so that its two columns end flush with the spine
         // at 104.
         for (int x : {4, 29, 54, 79, 103}) t->Paint(x, 6, x + 1, 60);
       },
       false},
      {"a bracket",
       [](SlantedLines* t) {
         t->Paint(4, 4, 63, 5);
         t->Paint(4, 4, 5, 83);
         t->Paint(4, 82, 63, 83);
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    Blank(130, 100);
    c.draw(this);
    rectblock* s = One();
    ASSERT_NE(s, nullptr);
    if_JSOLID(s);
    EXPECT_EQ(bool(s->flags & kCompLineDrawing), c.marked);
    // Holds for accepted and rejected drawings alike: no run start may keep its top bit after the
    // call.
    EXPECT_FALSE(AnyMark(s));
    TearDown();
  }
}

// Two sides and two bars, the top one broken by a gap so that the inside is no hole: the
// marks inside are the head block's, and go to the box's own white area.
TEST_F(SlantedLines, ABoxOfLinesTakesTheTextItHolds) {
  Blank(140, 100);
  Paint(4, 4, 59, 5);
  // Columns 60 .. 62 stay white, which opens the inside to the outside.
  Paint(63, 4, 123, 5);
  Paint(4, 82, 123, 83);
  Paint(4, 4, 5, 83);
  Paint(122, 4, 123, 83);
  for (int k = 0; k < 6; ++k) Paint(20 + 14 * k, 40, 27 + 14 * k, 49);
  rectblock* root = Stage();
  rectblock* c = root->nonTextHead;
  ASSERT_NE(c, nullptr);
  ASSERT_NE(c->nonTextHead, nullptr) << "a head block with its copy among its non-text children";
  rectblock* box = c->nonTextHead;
  // The call gets the head block, but the flag, the white area and the text are all expected on
  // its copy, box.
  if_JSOLID(c);
  EXPECT_TRUE(box->flags & kCompLineDrawing);
  EXPECT_FALSE(AnyMark(box));
  EXPECT_EQ(c->textHead, nullptr);
  EXPECT_EQ(c->textCount, 0);
  ASSERT_NE(box->whiteHead, nullptr);
  EXPECT_EQ(box->whiteHead, box->whiteTail);
  EXPECT_EQ(box->innerGroups, 1);
  const white* w = box->whiteHead;
  EXPECT_EQ(w->number, 1);
  // The white area reaches one pixel into the two-pixel lines: column 5 of the side at 4 .. 5, and
  // row 82 of the bar at 82 .. 83.
  EXPECT_EQ(w->x0, 5);
  EXPECT_EQ(w->y1, 82);
  int n = 0;
  for (rectblock* t = box->textHead; t; t = t->next, ++n) {
    // The index matches the number of the white area, which ties each mark to the area holding it.
    EXPECT_EQ(t->groupIndex, 1);
    EXPECT_TRUE(t->x0 >= w->x0 && t->x1 <= w->x1 && t->y0 >= w->y0 && t->y1 <= w->y1);
  }
  EXPECT_EQ(n, 6);
  // White rows use the same layout as component runs, with the first start at index 2 and its end
  // at index 3.
  EXPECT_EQ(w->rows[0][2], 5);
  EXPECT_EQ(w->rows[w->height - 1][3], 122);
}

}  // namespace
