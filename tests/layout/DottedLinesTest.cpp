// Dot pieces of cells and the dotted lines of tables.
#include "DottedLines.h"

#include <gtest/gtest.h>

#include "InvisibleLines.h"
#include "TableFixture.h"

namespace {

using DottedLines = HandTable;

// Small dot pieces become gap records of their cell, and a table gathers the records of its cells
// into vertical dotted lines. The table tests hang one cell in a table, fill it through
// b5_prepare_dotline or new_linegap, and read the result from the gap lists. The last two tests
// skip the tree and hand filled histograms straight to is_grouped and dotline. Font size and
// limits are globals, so a test sets those its expected numbers rest on before it calls.
std::vector<linegap*> Gaps(const rectblock* c) {
  std::vector<linegap*> v;
  for (linegap* g = static_cast<linegap*>(c->gapHead); g; g = g->next) v.push_back(g);
  return v;
}

// A cell inside a table; pieces handed in as a chain.
struct Table {
  rectblock* table;
  rectblock* cell;
};

// b5_dotlines is given the table alone, so the cell must hang in the table's non-text list for its
// records to be found.
Table CellInTable() {
  rectblock* t = HandTable::Frame(0, 0, 100, 100);
  t->kind = kKindTable;
  rectblock* cell = HandBox(1, 1, 99, 99);
  cell->rows = nullptr;
  HandTable::AddWhite(cell, 1, 1, 99, 99);
  list_append(nontext_list(t), cell);
  return {t, cell};
}

// Both links are overwritten, so old neighbours are forgotten and the vector's order becomes the
// chain's. An empty vector gives null.
rectblock* Chain(const std::vector<rectblock*>& v) {
  for (size_t i = 0; i < v.size(); ++i) {
    v[i]->prev = i ? v[i - 1] : nullptr;
    v[i]->next = i + 1 < v.size() ? v[i + 1] : nullptr;
  }
  return v.empty() ? nullptr : v[0];
}

// Six dots of 2 x 2 pixels, 2 apart: 22 rows from the first to the last.
TEST_F(DottedLines, ColumnOfDotsBecomesAVerticalLineOnceLongEnough) {
  // The dots reach from row 20 to row 41, 22 rows. That is just enough at font size 22 and one
  // short at 23.
  for (int font : {22, 23}) {
    VSFONT = uint16_t(font);
    Table t = CellInTable();
    std::vector<rectblock*> dots;
    for (int k = 0; k < 6; ++k) dots.push_back(HandBox(10, 20 + 4 * k, 11, 21 + 4 * k));
    b5_prepare_dotline(t.cell, Chain(dots), 6);
    EXPECT_EQ(Gaps(t.cell).size(), 6u);
    // Every piece went into a gap record, so none was handed back to the cell as text.
    EXPECT_EQ(t.cell->textHead, nullptr);
    b5_dotlines(t.table, 0);
    std::vector<linegap*> lines = Gaps(t.table);
    if (font == 22) {
      ASSERT_EQ(lines.size(), 1u);
      EXPECT_EQ(lines[0]->type, 129);
      EXPECT_EQ(std::vector<int>({lines[0]->x0, lines[0]->x1, lines[0]->y0, lines[0]->y1}),
                std::vector<int>({10, 11, 20, 41}));
    } else {
      EXPECT_TRUE(lines.empty());
    }
  }
}

TEST_F(DottedLines, DotsBesideATallCharacterAreLoneAndStayText) {
  Table t = CellInTable();
  rectblock* tall = HandBox(33, 5, 36, 14);
  tall->kind = kKindText;
  list_append(text_list(t.cell), tall);
  std::vector<rectblock*> dots;
  // The dots lie in rows 10..11, inside the character's rows 5..14, with one blank column between
  // neighbours. The last dot ends at column 31 and the character starts at 33, yet all three dots
  // are marked.
  for (int x : {24, 27, 30}) dots.push_back(HandBox(x, 10, x + 1, 11));
  b5_prepare_dotline(t.cell, Chain(dots), 10);
  for (rectblock* d : dots) EXPECT_EQ(d->reducedHeight, kDotLone);
  EXPECT_EQ(count_block(t.cell->textHead), 4);
  // A lone dot counts twice: it joins the text list beside the tall character and still leaves a
  // gap record.
  EXPECT_EQ(Gaps(t.cell).size(), 3u);
}

// Wide records cover columns 20..99 of the table; six dots stand in column 10.
TEST_F(DottedLines, ManyPiecesPassOverColumnsBelowHalfTheMeanDensity) {
  VSFONT = 12;
  // With six dots the totals are 256 and 266 records. Column 10 is equally sparse in both, six
  // against 250 or more in the wide columns, but it is passed over only in the larger total.
  for (int wide : {250, 260}) {
    Table t = CellInTable();
    for (int k = 0; k < wide; ++k) {
      // The order is x0, x1, y0, y1, unlike HandBox. The remainder keeps these records in rows
      // 60..79, clear of the dots, which end at row 31.
      int16_t r[4] = {20, 99, int16_t(60 + k % 20), int16_t(60 + k % 20)};
      new_linegap(r, 2, t.cell);
    }
    for (int k = 0; k < 6; ++k) {
      int16_t r[4] = {10, 10, int16_t(10 + 4 * k), int16_t(11 + 4 * k)};
      new_linegap(r, 2, t.cell);
    }
    b5_dotlines(t.table, 0);
    bool column10 = false;
    for (linegap* g : Gaps(t.table)) column10 = column10 || (g->x0 == 10 && g->type == 129);
    EXPECT_EQ(column10, wide + 6 <= 256) << wide;
  }
}

TEST(DottedLineCuts, PeakAtTheLeastCountWiderThanTheLimitIsNoLine) {
  nCC_Min = 4;
  nCC_Enough = 6;
  int16_t h[20] = {};
  const int16_t at[] = {1, 2, 4, 2, 1};
  std::copy(at, at + 5, h + 10);
  int first = 10, last = 14;
  // The run is five wide, over the limit of 3, and its peak of 4 only equals nCC_Min, so it is
  // refused.
  EXPECT_EQ(is_grouped(h, &first, &last, 3), 0);
  h[12] = 5;
  // Both ends are passed in and narrowed on success, here to the single column 12, so they are set
  // afresh before the second call.
  first = 10, last = 14;
  EXPECT_EQ(is_grouped(h, &first, &last, 3), 1);
  EXPECT_EQ(first, 12);
  EXPECT_EQ(last, 12);
}

// dotline's rules, with th_Wid 2, th_Len 12, th_Blank 8, nCC_Min 4, nCC_Enough 6. Each case is
// n dots of `dot` pixels with `gap` blank pixels between; `wide` dots after the first are
// wider than th_Wid. Length, blank share and wide share are worked by hand.
TEST(DottedLineCuts, AcceptanceRules) {
  nCC_Min = 4;
  nCC_Enough = 6;
  th_Wid = 2;
  th_Len = 12;
  th_Blank = 8;
  // Length is n * dot + (n - 1) * gap. For 20 dots of 2 with gaps of 3 that is 40 + 57 = 97, blank
  // 57 / 97 = 58 %, and 11 wide dots of 20 make 55 %.
  const struct {
    int n, dot, gap, wide;
    bool line;
    const char* why;
  } cases[] = {
      {6, 2, 2, 0, true, "length 22, blank 45 %"},
      {3, 4, 2, 0, false, "three dots, fewer than the least"},
      {4, 1, 1, 0, false, "length 7, shorter than th_Len"},
      {5, 2, 2, 1, false, "five dots, one wide: not enough dots to forgive it"},
      {6, 2, 2, 1, true, "six dots, one wide (wide 1), blank 45 %"},
      {6, 1, 2, 0, true, "length 16, blank 62 %"},
      {6, 1, 2, 1, false, "blank 62 % with a wide dot"},
      {6, 1, 3, 0, false, "length 21, blank 71 %"},
      {6, 2, 2, 2, false, "wide 33 % on a short line"},
      {25, 1, 3, 0, false, "length 97, long: blank 74 %"},
      {33, 1, 2, 0, true, "length 97, long: blank 65 %"},
      {20, 2, 3, 11, true, "length 97, long: blank 58 %, wide 55 %"},
      {20, 2, 3, 12, false, "length 97, long: wide 60 %"},
  };
  for (const auto& k : cases) {
    std::vector<int16_t> h(200, 0);
    int x = 5;
    for (int i = 0; i < k.n; ++i) {
      // A count of 3 exceeds th_Wid and makes the dot wide, while 1 does not. Dot 0 stays narrow
      // in every case.
      for (int p = 0; p < k.dot; ++p) h[size_t(x + p)] = int16_t(i >= 1 && i <= k.wide ? 3 : 1);
      x += k.dot + k.gap;
    }
    int first = -1, last = -1;
    int next = dotline(h.data(), 0, 199, &first, &last);
    EXPECT_EQ(next >= 0, k.line) << k.why;
    if (k.line) {
      EXPECT_EQ(first, 5) << k.why;
      // The loop leaves x past one gap too many. In the first case x is 29, so the last dot ends
      // at 29 - 2 - 1 = 26.
      EXPECT_EQ(last, x - k.gap - 1) << k.why;
    }
  }
}

}  // namespace
