// Frame tables finished: one-cell tables, pictures, full-resolution borders, edge masks and
// captions placed before.
#include <gtest/gtest.h>

#include "BlockSelection.h"
#include "FrameTables.h"
#include "RecordLists.h"
#include "TableFixture.h"
#include "bm.h"

namespace {

// Trees of sections and components are built by hand and passed to the steps that finish frame
// tables. Most tests hang sections under a root, run finalize_xframe_objects on it and read kinds,
// attributes, borders and edge flags back from the same sections, which are changed in place. The
// others call check_tree, b6_check_f2t_ok and v4_t2f_conversion directly. Ruled tables with
// borders in the reduced grid need Axes first, because the conversion reads its global axis
// tables.
class FrameTables : public HandTable {
 protected:
  static sectionblock* Section(int kind, int x0, int y0, int x1, int y1) {
    sectionblock* s = bm_sectionblock(1);
    s->kind = uint16_t(kind);
    set_rect(s, x0, y0, x1, y1);
    return s;
  }
  static sectionblock* Under(sectionblock* parent, sectionblock* s, bool text = false) {
    list_append(text ? text_list(parent) : nontext_list(parent), s);
    return s;
  }
  // Axis tables of a page reduced by four from x = 0 and y = 0 (column c from 4(c - 2), row j
  // from 4(j - 1)), as the conversion builds them.
  void Axes() {
    h1_table = bm_svector(200, 0);
    h2_table = bm_svector(200, 0);
    v1_table = bm_svector(200, 0);
    v2_table = bm_svector(200, 0);
    // The first table of an axis holds the first pixel of a reduced step and the second its last:
    // column 10 covers 32..35 and row 10 covers 36..39. Entries before the start stay 0.
    for (int c = 2; c < 200; ++c) h1_table[c] = int16_t(4 * (c - 2)), h2_table[c] = int16_t(4 * (c - 2) + 3);
    for (int j = 1; j < 200; ++j) v1_table[j] = int16_t(4 * (j - 1)), v2_table[j] = int16_t(4 * (j - 1) + 3);
  }
};

TEST_F(FrameTables, AFrameAroundOneBlockBecomesAOneCellRuledTable) {
  sectionblock* root = Section(kKindRegion, 0, 0, 999, 999);
  sectionblock* frame = Under(root, Section(kKindFrameTable, 100, 100, 500, 300));
  sectionblock* cell = Under(frame, Section(kKindRegion, 110, 108, 490, 292));
  finalize_xframe_objects(root);
  EXPECT_EQ(frame->kind, kKindFrameTable);
  EXPECT_EQ(frame->attr, kAttrRuled);
  EXPECT_EQ(frame->columns, 1);
  EXPECT_EQ(frame->lines, 1);
  // The borders are those of the block inside, not of the frame at 100..500. They are in page
  // pixels already, so this test fills no axis tables.
  EXPECT_EQ(frame->columnBorders[0], 110);
  EXPECT_EQ(frame->columnBorders[1], 490);
  EXPECT_EQ(frame->rowBorders[0], 108);
  EXPECT_EQ(frame->rowBorders[1], 292);
  // 15 sets all four edge bits, 1, 2, 4 and 8, so the single cell is ruled on every side.
  EXPECT_EQ(cell->flags, 15);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(cell->cellRange[i], 1);
  EXPECT_EQ(cell->attr, kAttrRuled) << "a region of a ruled table";
}

TEST_F(FrameTables, AnUnruledFrameOfTwoBlocksBecomesAPicture) {
  sectionblock* root = Section(kKindRegion, 0, 0, 999, 999);
  sectionblock* frame = Under(root, Section(kKindFrameTable, 100, 100, 500, 300));
  Under(frame, Section(kKindRegion, 110, 108, 290, 292));
  // A second block rules out the one-cell table, and the frame has no ruled attribute to keep it a
  // table.
  Under(frame, Section(kKindPicture, 310, 108, 490, 292));
  finalize_xframe_objects(root);
  EXPECT_EQ(frame->kind, kKindPicture);
  EXPECT_EQ(frame->attr, 0);
}

// Borders [10, 50, 90] of the reduced grid: the first column of 10, the mean of both tables
// at 50, the last column of 90; each cell's edge mask from its ruled sides.
TEST_F(FrameTables, RuledBordersGoToFullResolutionAndCellsTakeTheirEdgeMasks) {
  Axes();
  sectionblock* root = Section(kKindRegion, 0, 0, 999, 999);
  sectionblock* table = Under(root, Section(kKindFrameTable, 32, 36, 355, 359));
  // The attribute marks the table as ruled beforehand. The borders are then taken as reduced-grid
  // positions and converted, and its several blocks do not turn it into a picture.
  table->attr = kAttrRuled;
  table->columns = 2;
  table->lines = 1;
  table->columnBorders = bm_svector(3, 0);
  table->rowBorders = bm_svector(2, 0);
  const int16_t cols[] = {10, 50, 90}, rows[] = {10, 90};
  std::copy(cols, cols + 3, table->columnBorders);
  std::copy(rows, rows + 2, table->rowBorders);
  sectionblock* left = Under(table, Section(kKindRegion, 40, 40, 190, 350));
  sectionblock* right = Under(table, Section(kKindRegion, 200, 40, 350, 350));
  // This cell gets no component, so there is no white to read ruled sides from.
  sectionblock* bare = Under(table, Section(kKindRegion, 200, 40, 350, 350));
  left->compHead = HandBox(11, 11, 49, 89);
  left->compHead->whiteHead = static_cast<white*>(bm_zmem_man(sizeof(white)));
  left->compHead->whiteHead->sides = 0x1101;  // left, top and bottom ruled
  right->compHead = HandBox(51, 11, 89, 89);
  right->compHead->whiteHead = static_cast<white*>(bm_zmem_man(sizeof(white)));
  right->compHead->whiteHead->sides = 0x0010;  // the right side alone
  finalize_xframe_objects(root);
  // Column 10 gives its first pixel, 4 * 8 = 32. Column 50 covers 192..195, whose mean of 193.5 is
  // cut to 193. Column 90 gives its last pixel, 4 * 88 + 3 = 355. Rows are offset by one instead
  // of two, hence 36 and 359.
  const int16_t fullCols[] = {32, 193, 355}, fullRows[] = {36, 359};
  for (int i = 0; i < 3; ++i) EXPECT_EQ(table->columnBorders[i], fullCols[i]) << i;
  for (int j = 0; j < 2; ++j) EXPECT_EQ(table->rowBorders[j], fullRows[j]) << j;
  // Each hex digit of sides stands for one side and becomes one bit of the flags: the lowest digit
  // gives 1 for left, the next 2 for right, and the upper two give 4 and 8 for top and bottom.
  EXPECT_EQ(left->flags, 1 | 4 | 8);
  EXPECT_EQ(right->flags, 2);
  // Without a component the cell counts as ruled on all four sides.
  EXPECT_EQ(bare->flags, 15);
}

TEST_F(FrameTables, ACaptionAboveItsTableIsPlacedBeforeAndOneBelowIsNot) {
  sectionblock* root = Section(kKindRegion, 0, 0, 999, 999);
  Axes();
  sectionblock* table = Under(root, Section(kKindFrameTable, 100, 100, 500, 300));
  table->attr = kAttrRuled;
  table->columns = table->lines = 1;
  table->columnBorders = bm_svector(2, 0);
  table->rowBorders = bm_svector(2, 0);
  // These are grid positions and not pixels, which is why the axis tables are filled first. Column
  // 27 starts at pixel 100 and row 27 at 104.
  table->columnBorders[0] = table->rowBorders[0] = 27;
  table->columnBorders[1] = table->rowBorders[1] = 77;
  sectionblock* above = Under(table, Section(kKindText, 100, 80, 300, 95), true);
  sectionblock* below = Under(table, Section(kKindText, 100, 305, 300, 320), true);
  // Both texts start with the same caption mark, so any difference afterwards comes from their
  // position, rows 80..95 against 305..320.
  above->attr = below->attr = kAttrCaption;
  finalize_xframe_objects(root);
  EXPECT_TRUE(above->attr & kAttrCaptionBefore);
  EXPECT_FALSE(below->attr & kAttrCaptionBefore);
}

TEST_F(FrameTables, TheTopLevelLosesItsCaptionMarks) {
  sectionblock* root = Section(kKindRegion, 0, 0, 999, 999);
  sectionblock* t = Under(root, Section(kKindText, 10, 10, 90, 20), true);
  t->attr = kAttrCaption | kAttrCaptionBefore;
  EXPECT_EQ(check_tree(root), 1);
  // Only kAttrCaption is taken away; the bit for being placed before stays as it was given.
  EXPECT_EQ(t->attr, kAttrCaptionBefore);
}

// Whites reaching all four sides of the frame between them are merged into one, and the frame
// stays a frame; whites that never reach its right side let it become a table.
TEST_F(FrameTables, AFrameTableBecomesATableUnlessItsWhitesReachAllItsSides) {
  rectblock* c = Frame(0, 0, 100, 60);
  AddWhite(c, 2, 2, 48, 58);
  AddWhite(c, 52, 2, 98, 58);
  // The left white reaches the left side, the right white the right side, and both reach top and
  // bottom. Even with the answer 0 the component is changed: its two whites are now one.
  EXPECT_EQ(b6_check_f2t_ok(c), 0);
  EXPECT_EQ(c->innerGroups, 1);
  EXPECT_EQ(count_white(c->whiteHead), 1);

  rectblock* d = Frame(0, 0, 100, 60);
  AddWhite(d, 2, 2, 40, 58);
  // This white stops at column 80, 20 short of the right side, so the whites are left unmerged.
  AddWhite(d, 44, 2, 80, 58);
  EXPECT_EQ(b6_check_f2t_ok(d), 1);
  EXPECT_EQ(count_white(d->whiteHead), 2);
}

TEST_F(FrameTables, ATableComponentBecomesARuledFrameTableOfRegions) {
  rectblock* t = Frame(0, 0, 100, 60);
  t->kind = kKindTable;
  rectblock* cell = HandBox(10, 10, 40, 20);
  cell->whiteHead = static_cast<white*>(bm_zmem_man(sizeof(white)));
  // The region takes its box from this white widened by the word, not from the cell's own 10..40
  // by 10..20. Columns 2..48 and 30..60 give 2..60, rows 2..58 and 50..59 give 2..59, so the
  // height is 58.
  set_rect(cell->whiteHead, 2, 2, 48, 58);
  rectblock* word = HandBox(30, 50, 60, 59);
  list_append(text_list(cell), word);
  list_append(nontext_list(t), cell);
  sectionblock* s = bm_sectionblock(1);
  v4_t2f_conversion(s, t);
  EXPECT_EQ(t->kind, kKindFrameTable);
  EXPECT_EQ(s->kind, kKindFrameTable);
  EXPECT_EQ(s->attr, kAttrRuled);
  EXPECT_EQ(cell->kind, kKindRegion);
  EXPECT_EQ(cell->x0, 2);
  EXPECT_EQ(cell->x1, 60);
  EXPECT_EQ(cell->y1, 59);
  EXPECT_EQ(cell->height, 58);
  ASSERT_NE(cell->rows, nullptr);
  for (int i = 0; i < cell->height; ++i) {
    // Each row is rebuilt as a single run: entry 0 is the number of runs, entries 2 and 3 the
    // first and last column.
    EXPECT_EQ(cell->rows[i][0], 1);
    EXPECT_EQ(cell->rows[i][2], 2);
    EXPECT_EQ(cell->rows[i][3], 60);
  }
  // The white and the cell share one row table, so a change made through either shows in both.
  EXPECT_EQ(cell->whiteHead->rows, cell->rows);
}

}  // namespace
