// Full cuts at invisible lines and cuts at solid lines, on hand-built text sections.
#include <gtest/gtest.h>

#include <vector>

#include "SectionCuts.h"
#include "SectionFixture.h"
#include "SectionMembership.h"

namespace {

// Builds small text sections from boxes and checks whether gaps, given rows or columns, and drawn
// lines cut them. Section enters each one in mParent's text list, where a split also puts the part
// it cuts off, so the tests read the outcome from the old section's chain and from that list.
// Within one test the parent's sections pile up unless they are removed.
class Cuts : public SectionArena {
 protected:
  void SetUp() override {
    SectionArena::SetUp();
    mParent = bm_sectionblock(1);
  }
  // A text section of the parent holding the boxes, profiles built.
  sectionblock* Section(std::vector<rectblock*> cs) {
    sectionblock* t = Holding(cs);
    reconfigure_section_of_block(t);
    add_section(text_list(mParent), t);
    return t;
  }
  static linegap Gap(int type, int x0, int y0, int x1, int y1) {
    // The arguments come as two points, but the record takes both columns first: Gap(0, 0, 15, 99,
    // 15) is stored as 0, 99, 15, 15.
    return linegap{uint8_t(type), int16_t(x0), int16_t(x1), int16_t(y0), int16_t(y1), nullptr};
  }
  sectionblock* mParent = nullptr;
};

TEST_F(Cuts, AGapCutsOnlyWhenItCrossesTheRowAndTextLiesOnOneSide) {
  struct Case {
    const char* what;
    linegap gap;
    int secondTop;  // top of the second line
    int cut;
  };
  // The first line ends at row 9. With the gap at row 10, a second line from row 11 is one pixel
  // away as well and stops the cut; from row 12 only the first is that close, and the gap cuts.
  const Case cases[] = {
      {"text reaches past the gap's ends", Gap(0, 10, 15, 90, 15), 20, 0},
      {"across the row, clear of both lines", Gap(0, 0, 15, 99, 15), 20, 1},
      {"text within a pixel above and below", Gap(0, 0, 10, 99, 10), 11, 0},
      {"text within a pixel above only", Gap(0, 0, 10, 99, 10), 12, 1},
      {"outside the section's rows", Gap(0, 0, 40, 99, 40), 20, 0},
      {"a vertical gap between two columns", Gap(1, 50, 0, 50, 29), 20, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    sectionblock* t = k.gap.type == 1
                          ? Section({Box(0, 0, 48, 9), Box(52, 0, 99, 9), Box(0, 20, 48, 29), Box(52, 20, 99, 29)})
                          : Section({Box(0, 0, 99, 9), Box(0, k.secondTop, 99, k.secondTop + 9)});
    EXPECT_EQ(if_full_cut(&k.gap, t), k.cut);
  }
}

TEST_F(Cuts, AFullCutMovesTheFarSideIntoANewTextSection) {
  rectblock* a = Box(0, 0, 99, 9);
  rectblock* b = Box(0, 20, 99, 29);
  sectionblock* t = Section({a, b});
  // Set to nonzero so that the 0 expected below shows the split clearing it.
  t->textQuality = 4;
  linegap g = Gap(0, 0, 15, 99, 15);
  ASSERT_EQ(split_section_by_line(&g, t, mParent), 1);
  ASSERT_EQ(Texts(mParent).size(), 2u);
  sectionblock* n = Texts(mParent)[1];
  EXPECT_EQ(Chain(t), std::vector<rectblock*>{a});
  EXPECT_EQ(Chain(n), std::vector<rectblock*>{b});
  EXPECT_EQ(t->compCount, 1);
  EXPECT_EQ(n->compCount, 1);
  EXPECT_EQ(t->y1, 9);
  EXPECT_EQ(n->y0, 20);
  EXPECT_EQ(n->kind, kKindText);
  EXPECT_EQ(n->dir, kDirHorizontal);
  EXPECT_EQ(t->textQuality, 0);
  EXPECT_NE(n->rowProfile, nullptr);
}

TEST_F(Cuts, ASplitTakingAllOrNothingLeavesTheSection) {
  rectblock* a = Box(0, 0, 9, 9);
  rectblock* b = Box(20, 0, 29, 9);
  sectionblock* t = Section({a, b});
  // The boxes span columns 0 to 29, so a cut at -1 keeps nothing and one at 29 moves nothing;
  // neither may add an empty section to the list.
  EXPECT_EQ(split_section_vert(-1, t, mParent), 0);
  EXPECT_EQ(split_section_vert(29, t, mParent), 0);
  EXPECT_EQ(split_section_hori(-5, t, mParent), 0);
  EXPECT_EQ(Chain(t), (std::vector<rectblock*>{a, b}));
  EXPECT_EQ(t->compCount, 2);
  EXPECT_EQ(Texts(mParent), std::vector<sectionblock*>{t});
}

TEST_F(Cuts, AHorizontalLineCutsAtItsEndsWithAMargin) {
  struct Case {
    const char* what;
    int lx0, lx1;      // the line, at rows 15 .. 16
    int bx0;           // the right component's left end
    int cut;
    bool rightMoves;   // the right component is the one cut off
  };
  // The section is 100 columns wide, and a line over 0 to 48 covers 49 of them, just under half.
  // For longer lines, text from 5 columns after the start or 6 past the end is cut off, while text
  // 3 columns before the start or past the end stops the cut.
  const Case cases[] = {
      {"under half the width", 0, 48, 60, 0, false},
      {"left of its start", 35, 99, 40, 1, true},
      {"within the margin of its start", 35, 99, 32, 0, false},
      {"right of its end", 0, 64, 70, 1, true},
      {"within the margin of its end", 0, 64, 67, 0, false},
      {"across the whole width", 0, 99, 50, 0, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    rectblock* a = Box(0, 0, 29, 20);  // tall: the line lies inside the section's rows
    rectblock* b = Box(k.bx0, 0, 99, 9);
    sectionblock* t = Section({a, b});
    rectblock* line = Box(k.lx0, 15, k.lx1, 16, kKindHLine);
    EXPECT_EQ(split_by_solidline(line, t, mParent), k.cut);
    EXPECT_EQ(Chain(t), k.rightMoves ? std::vector<rectblock*>{a} : (std::vector<rectblock*>{a, b}));
    // With this section gone, the list holds only a part that was cut off; removing that too gives
    // the next case an empty parent.
    remove_section(text_list(mParent), t);
    if (mParent->textHead) {
      EXPECT_EQ(mParent->textHead->kind, kKindText);
      EXPECT_EQ(mParent->textHead->dir, kDirHorizontal);
      remove_section(text_list(mParent), mParent->textHead);
    }
  }
}

TEST_F(Cuts, AHorizontalLineWithTextBelowItCutsBelow) {
  rectblock* a = Box(0, 0, 99, 9);
  rectblock* b = Box(0, 30, 99, 39);
  sectionblock* t = Section({a, b});
  rectblock* line = Box(10, 19, 80, 20, kKindHLine);
  EXPECT_EQ(split_by_solidline(line, t, mParent), 1);
  EXPECT_EQ(Chain(t), std::vector<rectblock*>{a});
  rectblock* vertical = Box(50, 0, 51, 39, kKindVLine);
  sectionblock* u = Section({Box(0, 0, 40, 39), Box(60, 0, 99, 39)});
  EXPECT_EQ(split_by_solidline(vertical, u, mParent), 1);
  EXPECT_EQ(u->x1, 40);
  EXPECT_EQ(split_by_solidline(Box(0, 0, 99, 1, kKindMarkedHLine), u, mParent), 0) << "not a kind it cuts at";
}

TEST_F(Cuts, ASlantedLineKeepsWhatStartsLeftOfItsRun) {
  // A line slanting one column right every ten rows, from (50, 0) to (54, 49).
  rectblock* line = Box(50, 0, 54, 49, kKindSlantedVLine);
  // The line's rows only point into these vectors, so both must outlive the split. Each row has
  // one run a single column wide, at 50 in row 0 and at 54 in row 45.
  std::vector<uint16_t> cells(50 * 4);
  std::vector<uint16_t*> rows(50);
  for (int r = 0; r < 50; ++r) {
    uint16_t* row = &cells[size_t(r) * 4];
    row[0] = row[1] = 1;
    row[2] = row[3] = uint16_t(50 + r / 10);
    rows[size_t(r)] = row;
  }
  line->rows = rows.data();
  rectblock* left = Box(0, 40, 40, 49);
  rectblock* right = Box(53, 0, 99, 9);  // right of the line's run at its top row
  rectblock* under = Box(52, 45, 60, 49);  // starts left of the run at row 45 (54)
  sectionblock* t = Section({left, right, under});
  EXPECT_EQ(split_by_solidline(line, t, mParent), 1);
  // The lower box starts at 52 and is measured against the run at its own rows, 54, so it stays;
  // against the top row's 50 it would have been cut off.
  EXPECT_EQ(Chain(t), (std::vector<rectblock*>{left, under}));
}

}  // namespace
