// Cell texts of ruled frame tables taken across the table, on hand-built tables (character
// size 10, marks of 3 pixels, font 12, twice the font 25).
#include <gtest/gtest.h>

#include <vector>

#include "BlockSelection.h"
#include "CellText.h"
#include "RecordLists.h"
#include "SectionFixture.h"

namespace {

class CellText : public SectionTest {
 protected:
  // A ruled frame table with the borders given, its cells added by Cell.
  sectionblock* Table(int x0, int y0, int x1, int y1, std::vector<int16_t> columns, std::vector<int16_t> rows) {
    sectionblock* t = bm_sectionblock(1);
    t->kind = kKindFrameTable;
    t->attr = kAttrRuled;
    set_rect(t, x0, y0, x1, y1);
    mBorders.push_back(columns);
    t->columnBorders = mBorders.back().data();
    t->columns = int16_t(columns.size() - 1);
    mBorders.push_back(rows);
    t->rowBorders = mBorders.back().data();
    t->lines = int16_t(rows.size() - 1);
    return t;
  }
  // A cell of the table holding one text section of the lines given, each a list of glyphs.
  sectionblock* Cell(sectionblock* table, const std::vector<std::vector<Area>>& lines, uint8_t dir = kDirHorizontal) {
    sectionblock* cell = new_ntsection(table);
    cell->kind = kKindRegion;
    sectionblock* s = new_section(cell);
    s->kind = kKindText;
    s->dir = dir;
    for (const auto& l : lines) HandLine(s, l);
    copy_box(s, cell);
    return s;
  }
  static std::vector<Area> Glyphs(int x0, int x1, int y, int h = 10) {
    std::vector<Area> v;
    for (int x = x0; x + 9 <= x1; x += 12) v.push_back({x, y, x + 9, y + h - 1});
    return v;
  }
  // A line of glyphs from 10 to 90 and from `right` to 190.
  static std::vector<Area> Gapped(int y, int leftEnd, int right) {
    return Concat({Glyphs(10, leftEnd, y), Glyphs(right, 190, y)});
  }
  std::vector<std::vector<int16_t>> mBorders = std::vector<std::vector<int16_t>>();
  void SetUp() override {
    SectionTest::SetUp();
    mBorders.reserve(16);
  }
};

// Eight lines with a text-column gap at 92..109 over one ruled column, and the cell under test.
struct CutCase {
  const char* what;
  uint32_t spec;
  uint8_t attr;
  int leftEnd, right;  // the tested line's two parts
  int lines;           // the tested cell's lines afterwards
};
const CutCase kCuts[] = {
    {"a gap of 20 over the column gap is cut", 0, kAttrRuled, 88, 110, 2},
    // Glyphs 82..91 and 94..103: four pixels apart, not wider than g = 5.
    {"a gap of 4 is not", 0, kAttrRuled, 91, 94, 1},
    {"with bit 0x400 nothing is cut", 0x400, kAttrRuled, 88, 110, 1},
    {"a table not ruled is left alone", 0, 0, 88, 110, 1},
};

TEST_F(CellText, LinesAcrossAColumnGapWiderThanGAreCut) {
  for (const CutCase& k : kCuts) {
    SCOPED_TRACE(k.what);
    spm_flag = k.spec;
    sectionblock* root = bm_sectionblock(1);
    sectionblock* t = Table(0, 0, 200, 400, {0, 200}, {0, 400});
    add_section(nontext_list(root), t);
    t->attr = k.attr;
    std::vector<std::vector<Area>> many;
    for (int i = 0; i < 8; ++i) many.push_back(Gapped(10 + 20 * i, 88, 110));
    Cell(t, many);
    sectionblock* tested = Cell(t, {k.leftEnd == 91 ? Concat({Glyphs(10, 91, 300), Glyphs(94, 190, 300)})
                                                     : Gapped(300, k.leftEnd, k.right)});
    ftable_break_txcel(root);
    EXPECT_EQ(LineCount(tested), k.lines);
    if (k.lines == 2) {
      EXPECT_LE(tested->lineHead->x1, 100);
      EXPECT_GE(tested->lineTail->x0, 100);
      EXPECT_EQ(tested->lineHead->y0, 300);
      EXPECT_EQ(tested->lineTail->y0, 300);
    }
    spm_flag = 0;
  }
}

// Pieces of one cell text, side by side on the same rows two pixels apart, are joined when the
// table's lines are of text height, and not when they are twice the font or more.
TEST_F(CellText, PiecesOfOneCellTextJoinOnlyUnderTwiceTheFont) {
  for (int h : {10, 25}) {
    SCOPED_TRACE(h);
    sectionblock* t = Table(0, 0, 300, 100, {0, 300}, {0, 100});
    sectionblock* a = Cell(t, {Glyphs(10, 70, 20, h)});
    sectionblock* cell = t->nonTextHead;
    sectionblock* b = new_section(cell);
    b->kind = kKindText;
    b->dir = kDirHorizontal;
    HandLine(b, Glyphs(72, 130, 20, h));
    break_txcel(t);
    EXPECT_EQ(int(Texts(cell).size()), h == 10 ? 1 : 2);
    EXPECT_EQ(Held(a) + (h == 10 ? 0 : Held(b)), 10);
  }
}

// A cell text lined vertically whose glyphs stand in the rows of the other cells' lines, with
// the row gaps free, is lined again horizontally: three lines of five glyphs.
TEST_F(CellText, AVerticalCellTextInTheRowGapsIsRelinedHorizontally) {
  sectionblock* t = Table(0, 0, 300, 200, {0, 150, 300}, {0, 200});
  std::vector<std::vector<Area>> rows;
  for (int i = 0; i < 3; ++i) rows.push_back(Glyphs(160, 280, 20 + 30 * i));
  Cell(t, rows);
  std::vector<std::vector<Area>> columns;
  for (int i = 0; i < 5; ++i) columns.push_back({{10 + 14 * i, 20, 19 + 14 * i, 29}, {10 + 14 * i, 50, 19 + 14 * i, 59},
                                                 {10 + 14 * i, 80, 19 + 14 * i, 89}});
  sectionblock* v = Cell(t, columns, kDirVertical);
  ASSERT_EQ(LineCount(v), 5);
  break_txcel(t);
  EXPECT_EQ(v->dir, kDirHorizontal);
  auto lines = Lines(v);
  ASSERT_EQ(lines.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(lines[i].size(), 5u);
    for (rectblock* c : lines[i]) EXPECT_EQ(c->y0, int(20 + 30 * i));
  }
  EXPECT_EQ(table_line_height(t), 10) << "the rows' height";
}

}  // namespace
