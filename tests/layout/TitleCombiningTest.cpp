// Titles and lone marks combined with one another, with small pictures and halftones, and the
// final combining of neighbouring text sections.
#include <gtest/gtest.h>

#include "SectionPassFixture.h"
#include "SectionUtilities.h"
#include "TitleCombining.h"

namespace {

// Every test hangs its sections on mParent, runs one pass over it, then compares the parent's
// lists by record pointer. The expectations therefore fix which record survives a merge, not just
// how many are left.
class TitleCombining : public SectionPassArena {
 protected:
  void SetUp() override {
    SectionPassArena::SetUp();
    // Set after the base SetUp, so these are the values the passes see.
    HSFONT064 = VSFONT064 = 8;
    mParent = bm_sectionblock(1);
    set_rect(mParent, 0, 0, 999, 999);
  }
  // A non-text section of one solid component of the kind, in the parent's list.
  sectionblock* Piece(int x0, int y0, int x1, int y1, uint16_t kind, uint8_t dir = kDirOpen) {
    return Sec(mParent, {SolidBox(x0, y0, x1, y1, kind)}, kind, dir);
  }
  // Counts what a walk over the section visits instead of reading compCount, so the tests notice
  // whether a picture's component really arrived.
  static int Pieces(const sectionblock* s) {
    int n = 0;
    for_each_section_piece(s, [&](rectblock*, bool) { ++n; });
    return n;
  }
  sectionblock* mParent = nullptr;
};

TEST_F(TitleCombining, TitlesSideBySideBecomeOne) {
  sectionblock* a = Piece(100, 100, 160, 111, kKindTitle2, kDirHorizontal);
  Piece(168, 100, 230, 111, kKindTitle2, kDirHorizontal);  // 7 apart, lower than their height
  combine_text_title(mParent, 0);
  ASSERT_EQ(NonTexts(mParent), std::vector<sectionblock*>{a});
  EXPECT_EQ(a->kind, kKindTitle2);
  EXPECT_EQ(a->dir, kDirHorizontal);
  EXPECT_EQ(a->compCount, 2);
}

// Both halves leave 4 pixels between neighbours (161 to 164, then 310 to 313), so it is the kind,
// not the distance, that keeps the mark from the title.
TEST_F(TitleCombining, LoneMarksPairOnlyWithLoneMarks) {
  Piece(100, 100, 160, 111, kKindTitle2, kDirHorizontal);
  sectionblock* mark = Piece(165, 101, 174, 110, 16387);
  combine_text_title(mParent, 0);
  EXPECT_EQ(NonTexts(mParent).size(), 2u);
  EXPECT_EQ(mark->kind, 16387);

  // A fresh parent keeps the first half's title and mark out of the second. The two marks are made
  // with kDirOpen, so the merge itself must supply the horizontal direction and the title kind.
  mParent = bm_sectionblock(1);
  sectionblock* m1 = Piece(300, 100, 309, 109, 16387);
  Piece(314, 100, 323, 109, 16387);
  combine_text_title(mParent, 0);
  ASSERT_EQ(NonTexts(mParent), std::vector<sectionblock*>{m1});
  EXPECT_EQ(m1->kind, kKindTitle2);
  EXPECT_EQ(m1->dir, kDirHorizontal);
}

TEST_F(TitleCombining, SmallPictureTouchingTextJoinsItsLines) {
  sectionblock* t = Lined(mParent, {Characters(100, 300, 100), Characters(100, 300, 114)});
  const int before = Pieces(t);
  Piece(140, 102, 149, 111, kKindPicture);  // touches the character at 136..143
  // This one lies among the text's columns too but measures 21 by 22 against the small one's 10 by
  // 10, and stays a section of its own.
  sectionblock* big = Piece(200, 100, 220, 121, kKindPicture);
  combine_nontextsection(mParent, 0);
  EXPECT_EQ(Pieces(t), before + 1);
  EXPECT_EQ(NonTexts(mParent), std::vector<sectionblock*>{big});
}

TEST_F(TitleCombining, TitleInsideHalftoneJoinsItsGroup) {
  sectionblock* h = Piece(100, 100, 400, 400, kKindHalftone);
  sectionblock* title = Piece(150, 150, 250, 165, kKindTitle2, kDirHorizontal);
  sectionblock* second = Piece(150, 300, 250, 315, kKindTitle2, kDirHorizontal);
  combine_nontextsection(mParent, 0);
  std::vector<sectionblock*> nts = NonTexts(mParent);
  ASSERT_EQ(nts.size(), 1u);
  sectionblock* g = nts[0];
  EXPECT_TRUE(g->attr & kAttrGroup);
  // The group is a new record holding the halftone itself, and the second title joins it directly
  // instead of opening a nested group.
  EXPECT_EQ(NonTexts(g), std::vector<sectionblock*>({h, title, second}));
  EXPECT_EQ(title->kind, kKindHalftone);
  EXPECT_EQ(second->kind, kKindHalftone);
}

TEST_F(TitleCombining, FinalCombiningKeepsDirectionsApart) {
  struct {
    const char* what;
    uint8_t upper, lower;
    bool merged;
  } kPairs[] = {
      {"two horizontal", kDirHorizontal, kDirHorizontal, true},
      {"horizontal and open", kDirHorizontal, kDirOpen, true},
      {"horizontal and vertical", kDirHorizontal, kDirVertical, false},
      {"two open", kDirOpen, kDirOpen, false},
  };
  for (const auto& p : kPairs) {
    mParent = bm_sectionblock(1);
    sectionblock* a = Lined(mParent, {Characters(100, 300, 100), Characters(100, 300, 114)}, p.upper);
    // Starts 18 rows below the upper section's last line, where lines inside a section are 14
    // apart. All four pairs share this geometry, so only the directions differ.
    Lined(mParent, {Characters(100, 300, 132), Characters(100, 300, 146)}, p.lower);
    const int merged = final_combine(mParent, 40, 40);
    EXPECT_EQ(merged, p.merged ? 1 : 0) << p.what;
    EXPECT_EQ(Texts(mParent).size(), p.merged ? 1u : 2u) << p.what;
    if (p.merged) {
      // The upper record survives and takes in the lower one.
      EXPECT_EQ(Texts(mParent)[0], a) << p.what;
    }
  }
  // A one-line section lying on a vertical one is put into it whatever the directions.
  mParent = bm_sectionblock(1);
  std::vector<rectblock*> column;
  // Boxes 8 rows tall with 4 between them, the last starting at row 292.
  for (int y = 100; y < 300; y += 12) column.push_back(Box(400, y, 409, y + 7));
  std::vector<rectblock*> column2;
  for (int y = 100; y < 300; y += 12) column2.push_back(Box(414, y, 423, y + 7));
  // The right-hand column goes first, as vertical text reads from right to left.
  sectionblock* v = Lined(mParent, {column2, column}, kDirVertical);
  // Row 200 falls inside the columns' rows 100 to 299, and the line starts left of both columns.
  Lined(mParent, {Characters(396, 430, 200)});
  EXPECT_EQ(final_combine(mParent, 40, 40), 1);
  EXPECT_EQ(Texts(mParent), std::vector<sectionblock*>{v});
}

}  // namespace
