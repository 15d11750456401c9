// The pick-up iterator over the outline runs of one component.
#include <gtest/gtest.h>

#include <vector>

#include "ComponentFixture.h"
#include "ComponentPickup.h"
#include "HandComponent.h"

namespace {

// Cuts a component's outline runs by a rectangle and compares the connected pieces that remain
// with boxes worked by hand. Pieces takes the iterator through its whole order: b4pc_init, then
// find, gather, build and b4pc_next for each piece, and b4pc_clean at the end. Progress is kept as
// bit 0x8000 in the source's own runs, so a source can be used again only after cleaning; Unmarked
// checks that. The last test calls the counting functions on outline rows directly, without
// b4pc_init.
struct Box4 {
  int x0, y0, x1, y1;
  bool operator==(const Box4& o) const { return x0 == o.x0 && y0 == o.y0 && x1 == o.x1 && y1 == o.y1; }
};
void PrintTo(const Box4& b, std::ostream* os) { *os << b.x0 << "," << b.y0 << "-" << b.x1 << "," << b.y1; }

using Rows = std::vector<std::vector<int>>;

// A ring 20 pixels square at (100, 50): three rows full at the top and bottom, sides 3 wide.
Rows Ring() {
  // Runs are start and end pairs with both ends included: 100 to 102 and 117 to 119 are the two
  // sides of a ring spanning 100 to 119.
  Rows r(20, {100, 102, 117, 119});
  for (int i : {0, 1, 2, 17, 18, 19}) r[size_t(i)] = {100, 119};
  return r;
}

class ComponentPickup : public ComponentImage {
 protected:
  // The pieces of the source in the rectangle's mode, each built as a component.
  std::vector<rectblock*> Pieces(rectblock* src, uint32_t mode, int x0, int y0, int x1, int y1) {
    std::vector<int16_t> counts(src->height);
    b4pc_init(mode, src, x0, y0, x1, y1, counts.data());
    std::vector<rectblock*> v;
    int row = 0, index = 0;
    // The loop ends when no unfinished run is left, which depends on b4pc_next marking the
    // gathered runs as finished at the end of each pass.
    while (b4pc_new_pair(&row, &index)) {
      b4pc_gather_pairs(row, index);
      int16_t box[4];
      b4pc_cc_size(box);
      rectblock* c = b4pc_make_cc();
      EXPECT_NE(c, nullptr);
      // EXPECT_NE does not leave the function, so a null piece must end the loop before it is
      // dereferenced; b4pc_clean below still runs.
      if (!c) break;
      EXPECT_EQ((Box4{box[0], box[1], box[2], box[3]}), (Box4{c->x0, c->y0, c->x1, c->y1}));
      // The counts are indexed from the source's top row: a piece starting at y 65 in a source
      // starting at 50 begins at entry 15.
      for (int i = 0; i < c->height; ++i) EXPECT_EQ(c->rows[i][1], counts[size_t(c->y0 - src->y0 + i)]);
      v.push_back(c);
      b4pc_next();
    }
    b4pc_clean();
    return v;
  }
  static std::vector<Box4> Boxes(const std::vector<rectblock*>& v) {
    std::vector<Box4> b;
    for (const rectblock* c : v) b.push_back({c->x0, c->y0, c->x1, c->y1});
    return b;
  }
  static bool Unmarked(const rectblock* c) {
    // Entry 0 of a row is its number of runs and the ends start at entry 2, so a row with two runs
    // has four values to check.
    for (int i = 0; i < c->height; ++i)
      for (int k = 0; k < 2 * c->rows[i][0]; ++k)
        if (c->rows[i][2 + k] & 0x8000) return false;
    return true;
  }
};

// With the right side covered, the left side still joins top and bottom. The band over rows 55 to
// 64 cuts both sides, leaving 50 to 54 and 65 to 69 as two pieces.
TEST_F(ComponentPickup, ARingOutsideTheRectangleIsOnePieceUnlessTheRectangleCutsIt) {
  rectblock* ring = HandComponent(100, 50, Ring());
  struct Case {
    const char* what;
    int x0, y0, x1, y1;
    std::vector<Box4> pieces;
  } cases[] = {
      {"right side covered", 110, 55, 130, 64, {{100, 50, 119, 69}}},
      {"band across the whole ring", 95, 55, 125, 64, {{100, 50, 119, 54}, {100, 65, 119, 69}}},
      {"right half covered top to bottom", 110, 40, 130, 80, {{100, 50, 109, 69}}},
      {"rectangle beside the ring", 200, 0, 210, 10, {{100, 50, 119, 69}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Boxes(Pieces(ring, kPickupOutside, c.x0, c.y0, c.x1, c.y1)), c.pieces);
    EXPECT_TRUE(Unmarked(ring));
  }
  // The crossing rows keep only their part left of the rectangle.
  std::vector<rectblock*> half = Pieces(ring, kPickupOutside, 110, 40, 130, 80);
  ASSERT_EQ(half.size(), 1u);
  EXPECT_EQ(half[0]->rows[0][0], 1);
  EXPECT_EQ(half[0]->rows[0][2], 100);
  EXPECT_EQ(half[0]->rows[0][3], 109);
  // Row 5 held 100 to 102 and 117 to 119; the second run lies under the rectangle, so the first is
  // kept whole.
  EXPECT_EQ(half[0]->rows[5][3], 102);
  EXPECT_EQ(half[0]->flags, kCompRebuilt);
}

TEST_F(ComponentPickup, InsideTheRectangleOnlyPixelsWithinItConnect) {
  // Rows 0 and 2 reach into the rectangle from x = 5; row 1, left of it, joins them only
  // diagonally.
  rectblock* src = HandComponent(0, 10, Rows{{2, 8}, {0, 4}, {5, 9}});
  // From x = 5, row 0 keeps 5 to 8 and row 1 keeps nothing, so no run links row 0 to row 2.
  EXPECT_EQ(Boxes(Pieces(src, kPickupInside, 5, 0, 20, 40)), (std::vector<Box4>{{5, 10, 8, 10}, {5, 12, 9, 12}}));
  EXPECT_EQ(Boxes(Pieces(src, kPickupInside, 0, 0, 20, 40)), (std::vector<Box4>{{0, 10, 9, 12}}));
  // The rectangle's rows are image rows, clipped to the source.
  EXPECT_EQ(Boxes(Pieces(src, kPickupInside, 0, 11, 20, 11)), (std::vector<Box4>{{0, 11, 4, 11}}));

  rectblock* ring = HandComponent(100, 50, Ring());
  std::vector<rectblock*> right = Pieces(ring, kPickupInside, 110, 0, 200, 100);
  ASSERT_EQ(Boxes(right), (std::vector<Box4>{{110, 50, 119, 69}}));
  EXPECT_EQ(right[0]->rows[0][2], 110);
  EXPECT_EQ(right[0]->rows[5][2], 117);
  EXPECT_TRUE(Unmarked(ring));
}

// A gathered run carries the mark on its end value and a finished run on its start value;
// b4pc_next turns the one into the other. Entries 2 and 3 are the first run's ends, entry 5 the
// end of the second.
TEST_F(ComponentPickup, MarksShowTheCurrentAndTheFinishedPiecesUntilCleaned) {
  rectblock* src = HandComponent(0, 0, Rows{{0, 3, 10, 13}, {0, 3, 10, 13}});
  b4pc_init(kPickupInside, src, 0, 0, 20, 1, nullptr);
  int row = -1, index = -1;
  ASSERT_EQ(b4pc_new_pair(&row, &index), 1);
  EXPECT_EQ(row, 0);
  EXPECT_EQ(index, 0);
  EXPECT_EQ(b4pc_gather_pairs(row, index), 0);
  EXPECT_TRUE(src->rows[1][3] & 0x8000) << "the run below is gathered";
  EXPECT_FALSE(src->rows[1][5] & 0x8000);
  b4pc_next();
  EXPECT_TRUE(src->rows[1][2] & 0x8000) << "finished";
  EXPECT_FALSE(src->rows[1][3] & 0x8000);
  ASSERT_EQ(b4pc_new_pair(&row, &index), 1);
  EXPECT_EQ(index, 1);
  b4pc_gather_pairs(row, index);
  b4pc_next();
  EXPECT_EQ(b4pc_new_pair(&row, &index), 0);
  b4pc_clean();
  EXPECT_TRUE(Unmarked(src));
  EXPECT_EQ(b4pc.source, nullptr);
}

// Runs that touch only at a corner count as connected, an empty row separates, and the arms of the
// U must be merged once its last row joins them. The empty row of the letter i does not disturb
// the minimum or the maximum.
TEST_F(ComponentPickup, CountsTheConnectedPiecesOfOutlineRows) {
  struct Case {
    const char* what;
    Rows rows;
    int first, last, pieces, min, max;
  } cases[] = {
      {"a letter i", {{3, 4}, {3, 4}, {}, {3, 4}, {3, 4}, {3, 4}, {3, 4}}, 0, 6, 2, 3, 4},
      {"its stem alone", {{3, 4}, {3, 4}, {}, {3, 4}, {3, 4}, {3, 4}, {3, 4}}, 3, 6, 1, 3, 4},
      {"a diagonal step", {{0, 2}, {3, 5}}, 0, 1, 1, 0, 5},
      {"two columns", {{0, 2, 6, 8}, {0, 2, 6, 8}}, 0, 1, 2, 0, 8},
      {"a U", {{0, 1, 6, 7}, {0, 1, 6, 7}, {0, 7}}, 0, 2, 1, 0, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    rectblock* src = HandComponent(0, 0, c.rows);
    EXPECT_EQ(b4pc_count_cc(src->rows, c.first, c.last), c.pieces);
    EXPECT_EQ(b4p_minimum(src->rows, c.first, c.last), c.min);
    EXPECT_EQ(b4p_maximum(src->rows, c.first, c.last), c.max);
    EXPECT_TRUE(Unmarked(src));
  }
}

}  // namespace
