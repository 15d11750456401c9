// Whites of a table cut at thin lines, ragged whites and edge flags.
#include "WhiteDivision.h"

#include <gtest/gtest.h>

#include "TableFixture.h"
#include "WhiteTables.h"

namespace {

using WhiteDivision = HandTable;

int Parts(const white* w) {
  int n = 0;
  for (const white* p = w->parts; p; p = p->next) ++n;
  return n;
}

// A white x0..x1, y0..y1 in a blank image framed by ink, with ink drawn by the caller.
white* AreaOf(int x0, int y0, int x1, int y1) {
  rectblock* holder = HandBox(0, 0, 1, 1);
  return HandTable::AddWhite(holder, x0, y0, x1, y1);
}

TEST_F(WhiteDivision, ShortVerticalLineCutsTheWhiteInTwo) {
  Blank(80, 60);
  dsw_mode = 0;
  white* w = AreaOf(1, 1, 58, 38);
  Paint(30, 1, 30, 35);  // stops three rows short of the bottom
  EXPECT_EQ(div_white(w, mRows.data()), 1);
  ASSERT_EQ(Parts(w), 2);
  EXPECT_EQ(w->parts->x1, 29);
  EXPECT_EQ(w->parts->next->x0, 31);
}

// A line across leaving one white pixel at the right: a row separator only in a white at
// least a third of an inch wide, or with the relaxed rules.
TEST_F(WhiteDivision, NarrowWhiteIsNeverCutIntoRows) {
  const struct {
    int width;
    uint32_t mode;
    int divided;
  } cases[] = {{HSFONT2 - 1, 0, 0}, {HSFONT2, 0, 1}, {HSFONT2 - 1, 8, 1}};
  for (const auto& k : cases) {
    Blank(80, 80);
    dsw_mode = k.mode;
    white* w = AreaOf(1, 1, k.width, 60);
    Paint(1, 30, k.width - 1, 30);
    EXPECT_EQ(div_white(w, mRows.data()), k.divided) << k.width << " " << k.mode;
  }
}

TEST_F(WhiteDivision, CandidateNearASideIsNotConsidered) {
  for (int offset : {HSFONT - 1, int(HSFONT)}) {
    Blank(80, 60);
    dsw_mode = 0;
    white* w = AreaOf(1, 1, 58, 38);
    Paint(1 + offset, 1, 1 + offset, 35);
    EXPECT_EQ(div_white(w, mRows.data()), offset >= HSFONT) << offset;
  }
}

// A white of rows growing one pixel a row: half its box.
white* Ragged(rectblock* holder, int x0, int y0, int n) {
  white* w = HandTable::AddWhite(holder, x0, y0, x0 + n - 1, y0 + n - 1);
  for (int i = 0; i < n; ++i) w->rows[i][3] = uint16_t(x0 + i);
  return w;
}

// The table's one cell and its record, over a white made of the given sub-areas.
struct OneCell {
  rectblock* table;
  white* area;
  white* record;
};

OneCell Combined(const std::vector<white*>& subs) {
  rectblock* t = HandTable::Frame(0, 0, 100, 100);
  t->kind = kKindTable;
  white* area = subs[0];
  list_append(reclist<white>{t->whiteHead, t->whiteTail}, area);
  for (size_t k = 1; k < subs.size(); ++k) {
    list_append(reclist<white>{t->whiteHead, t->whiteTail}, subs[k]);
    combine_white(t, area, subs[k]);
  }
  rectblock* cell = HandBox(area->x0, area->y0, area->x1, area->y1);
  auto* rec = static_cast<white*>(bm_zmem_man(sizeof(white)));
  copy_box(area, rec);
  cell->whiteHead = cell->whiteTail = rec;
  list_append(nontext_list(t), cell);
  return {t, area, rec};
}

TEST_F(WhiteDivision, AllRaggedSubAreasMakeOneWholeCell) {
  Blank(120, 120);
  rectblock* holder = HandBox(0, 0, 1, 1);
  OneCell c = Combined({Ragged(holder, 1, 1, 30), Ragged(holder, 40, 1, 30)});
  b5_div_white(c.table, mRows.data(), 0);
  EXPECT_TRUE(c.area->flags & 32);
  EXPECT_TRUE(c.record->flags & 32);
}

TEST_F(WhiteDivision, AlignedInnerSubAreaGetsNoSideBorders) {
  Blank(120, 120);
  rectblock* holder = HandBox(0, 0, 1, 1);
  white* outer = HandTable::AddWhite(holder, 1, 1, 60, 40);
  white* inner = HandTable::AddWhite(holder, 10, 3, 50, 38);
  OneCell c = Combined({outer, inner, Ragged(holder, 62, 50, 30)});
  b5_div_white(c.table, mRows.data(), 0);
  white* sub = &c.area->subAreas[1];
  EXPECT_EQ(sub->x0, 10);
  EXPECT_EQ(sub->edgeFlags & 5, 5);
  EXPECT_EQ(c.area->subAreas[0].edgeFlags & 5, 0);
}

TEST_F(WhiteDivision, RearrangedWhitesTakeTheirSubAreasBounds) {
  rectblock* holder = HandBox(0, 0, 1, 1);
  OneCell c = Combined({HandTable::AddWhite(holder, 5, 5, 20, 20), HandTable::AddWhite(holder, 30, 2, 40, 25)});
  c.area->firstColumn = c.area->lastColumn = 0;
  b5_rearrange_whites(c.table);
  EXPECT_EQ(std::vector<int>({c.area->firstColumn, c.area->lastColumn, c.area->firstRow, c.area->lastRow}),
            std::vector<int>({5, 40, 2, 25}));
}

}  // namespace
