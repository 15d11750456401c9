// The passes after the reading order, on hand-built trees.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "HandBuiltTree.h"
#include "RecordLists.h"
#include "TreeCleanups.h"
#include "bm.h"

namespace {

class Cleanups : public ::testing::Test, protected SectionStore {
 protected:
  // The size is passed in bytes: 4096 words of 8 make 32768.
  void SetUp() override { bm_init(mWork.data(), mWork.size() * 8); }
  void TearDown() override { bm_free_allmem(); }
  // Puts the order ahead of the rectangle, so tests that don't care about position can leave the
  // rectangle at 0 to 9.
  sectionblock* Sec(uint16_t kind, int order = 0, int x0 = 0, int y0 = 0, int x1 = 9, int y1 = 9) {
    return SectionStore::Sec(kind, x0, y0, x1, y1, order);
  }

 private:
  // A member, so the memory is still there when TearDown releases the arena.
  std::vector<uint64_t> mWork = std::vector<uint64_t>(4096);
};

// Orders of 20000 and up mark the ignored texts here; b, with order 3, is an ordinary one.
TEST_F(Cleanups, IgnoredTextsOfATableFillTheirCellOrLeaveTheirRun) {
  int16_t cols[] = {0, 50, 100}, rows[] = {0, 40, 80};
  sectionblock* table = Sec(kKindTable, 1, 0, 0, 100, 80);
  table->columns = 2;
  table->lines = 2;
  // The table points at these local arrays, which must outlive the pass. Two columns need three
  // borders.
  table->columnBorders = cols;
  table->rowBorders = rows;
  auto cell = [&](uint16_t c, uint16_t r, int x0, int y0, int x1, int y1) {
    sectionblock* s = Sec(kKindRegion, 0, x0, y0, x1, y1);
    // Columns and rows count from 1, as first and last column, then first and last row.
    uint16_t range[] = {c, c, r, r};
    std::copy(range, range + 4, s->cellRange);
    return s;
  };
  sectionblock* wide = cell(2, 2, 45, 35, 105, 85);  // reaches over the ruling lines
  sectionblock* outside = cell(3, 1, 60, 2, 70, 8);  // a range past the borders
  sectionblock* run = cell(1, 1, 1, 1, 49, 39);

  sectionblock* only = Text(table, Sec(kKindTitle, 20000, 60, 50, 70, 60));
  only->cell = wide;
  wide->textHead = wide->textTail = only;
  // Serves only as a non-null value. The record is no sectionline, so the pass has to drop the
  // list without walking it.
  only->lineHead = only->lineTail = reinterpret_cast<sectionline*>(only);  // any line at all
  sectionblock* stray = Text(table, Sec(kKindText, 20000, 62, 3, 68, 7));
  stray->cell = outside;
  outside->textHead = outside->textTail = stray;
  // A run of four: the ignored first and last leave it, the ignored one inside stays.
  sectionblock* a = Text(table, Sec(kKindText, 20001));
  sectionblock* b = Text(table, Sec(kKindText, 3));
  sectionblock* m = Text(table, Sec(kKindText, 20002));
  sectionblock* c = Text(table, Sec(kKindText, 20003));
  // The run has no list of its own: its head and tail point into the table's text list, so
  // removing a or c must also move the run's ends.
  for (sectionblock* s : {a, b, m, c}) s->cell = run;
  run->textHead = a;
  run->textTail = c;
  // Has no cell, so it simply leaves the table's list.
  sectionblock* loose = Text(table, Sec(kKindText, 20004));

  EXPECT_EQ(rearrange_ignored_text(table), 0);
  EXPECT_EQ(Texts(table), (std::vector<sectionblock*>{only, stray, b, m}));
  EXPECT_EQ(only->kind, kKindText);
  EXPECT_EQ(only->attr, kAttrGroup);
  // Cell 2,2 lies between borders 50 and 100 across and 40 and 80 down. One pixel inside each
  // gives 51 to 99 and 41 to 79, hence 49 by 39; the cell's own wider rectangle is not used.
  EXPECT_EQ(std::vector<int16_t>(&only->x0, &only->x0 + 6), (std::vector<int16_t>{51, 99, 41, 79, 49, 39}));
  EXPECT_EQ(only->cellRange[0], 2);
  EXPECT_EQ(only->lineHead, nullptr);
  // Column 3 would need a fourth border, so the text keeps its place while still becoming plain
  // text.
  EXPECT_EQ(stray->x0, 62) << "its own rectangle";
  EXPECT_EQ(stray->kind, kKindText);
  EXPECT_EQ(run->textHead, b);
  EXPECT_EQ(run->textTail, m);
  EXPECT_EQ(loose->next, nullptr);
}

TEST_F(Cleanups, IgnoredTextsOfAGroupMoveAndOthersGo) {
  sectionblock* root = Sec(kKindUnclassified);
  sectionblock* kept = Text(root, Sec(kKindText, 1));
  Text(root, Sec(kKindText, 20000));
  sectionblock* group = NonText(root, Sec(kKindPicture, 2));
  group->attr = kAttrGroup;
  sectionblock* picture = NonText(group, Sec(kKindPicture, 3));
  sectionblock* ignored = Text(group, Sec(kKindText, 25000));
  // Two ignored texts are handled but the result is 1: the root's is dropped, and only the
  // group's, moved among the non-texts, counts.
  EXPECT_EQ(rearrange_ignored_text(root), 1);
  EXPECT_EQ(Texts(root), (std::vector<sectionblock*>{kept}));
  EXPECT_EQ(group->textHead, nullptr);
  EXPECT_EQ(NonTexts(group), (std::vector<sectionblock*>{picture, ignored}));
  EXPECT_EQ(rearrange_ignored_text(root), 0) << "nothing left to move";
}

// The groups are nested, so p1 has to climb two levels to reach the root.
TEST_F(Cleanups, NoiseGroupsDissolveIntoTheirParents) {
  sectionblock* root = Sec(kKindUnclassified);
  sectionblock* t0 = Text(root, Sec(kKindText));
  sectionblock* noise = NonText(root, Sec(kKindNoise));
  noise->attr = kAttrGroup;
  sectionblock* t1 = Text(noise, Sec(kKindText));
  sectionblock* inner = NonText(noise, Sec(kKindNoise));
  inner->attr = kAttrGroup;
  sectionblock* p1 = NonText(inner, Sec(kKindPicture));
  sectionblock* plain = NonText(root, Sec(kKindNoise));  // no group attribute: stays
  clean_pnoise_dummynode(root);
  EXPECT_EQ(Texts(root), (std::vector<sectionblock*>{t0, t1}));
  // The picture lands behind plain although its group stood before it: children go to the end of
  // the parent's list.
  EXPECT_EQ(NonTexts(root), (std::vector<sectionblock*>{plain, p1}));
}

TEST_F(Cleanups, ReorderingNumbersTextsThenNonTextsAndKeepsATablesTexts) {
  sectionblock* root = Sec(kKindUnclassified);
  sectionblock* t3 = Text(root, Sec(kKindText, 3));
  sectionblock* t1 = Text(root, Sec(kKindText, 1));
  sectionblock* t2 = Text(root, Sec(kKindText, 2));
  sectionblock* table = NonText(root, Sec(kKindTable, 5));
  sectionblock* p = NonText(root, Sec(kKindPicture, 4));
  sectionblock* c2 = Text(table, Sec(kKindText, 2));
  sectionblock* c1 = Text(table, Sec(kKindText, 1));
  uint32_t high = mem1->highBottom;
  reorder_tree(root);
  EXPECT_EQ(Texts(root), (std::vector<sectionblock*>{t1, t2, t3}));
  EXPECT_EQ(root->textTail, t3);
  EXPECT_EQ(NonTexts(root), (std::vector<sectionblock*>{p, table}));
  // Numbering runs on from the texts into the non-texts, so p follows t3 with 4.
  EXPECT_EQ(std::vector<int>({t1->seq, t2->seq, t3->seq, p->seq, table->seq}), (std::vector<int>{1, 2, 3, 4, 5}));
  EXPECT_EQ(Texts(table), (std::vector<sectionblock*>{c2, c1}));
  // The table's texts are numbered by their place in the list: c1 came with order 1 but stands
  // second.
  EXPECT_EQ(c1->seq, 2);
  // The pass must leave the arena's mark where it found it, giving back any working memory it took
  // there.
  EXPECT_EQ(mem1->highBottom, high);
}

}  // namespace
