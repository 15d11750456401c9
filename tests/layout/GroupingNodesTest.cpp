// Grouping nodes resolved before the tree is handed on, and the regions of pictures that
// hold no text.
#include <gtest/gtest.h>

#include "GroupingNodes.h"
#include "SectionPassFixture.h"
#include "SectionUtilities.h"

namespace {

// Builds small trees of pictures and grouping nodes under one page-sized parent, runs the clean-up
// calls on them and reads the resulting lists back. A test places pictures with Picture, wraps one
// with get_dummy_level, may move further sections under the node, and then lets clean_dummy_node
// resolve it. Child makes the regions for the check of empty ones. The last test leaves the parent
// aside and works on components with rows in reduced coordinates, for which it swaps two global
// tables.
class GroupingNodes : public SectionPassArena {
 protected:
  void SetUp() override {
    SectionPassArena::SetUp();
    mParent = bm_sectionblock(1);
    set_rect(mParent, 0, 0, 999, 999);
  }
  sectionblock* Picture(int x0, int y0, int x1, int y1, uint16_t kind = kKindPicture) {
    return Sec(mParent, {SolidBox(x0, y0, x1, y1, kind)}, kind, kDirOpen);
  }
  // A bare section of the kind in the owner's non-text list.
  static sectionblock* Child(sectionblock* owner, uint16_t kind) {
    // The child borrows the owner's whole box, since the test using it looks at list membership
    // and not at geometry.
    sectionblock* s = bm_sectionblock(1);
    s->kind = kind;
    set_rect(s, owner->x0, owner->y0, owner->x1, owner->y1);
    add_section(nontext_list(owner), s);
    return s;
  }
  sectionblock* mParent = nullptr;
};

TEST_F(GroupingNodes, GroupOfOneWithoutTextIsItsMemberInPlace) {
  for (int mode : {0, 1}) {
    // A new parent for the second mode, so the pictures of the first are not in the list compared
    // below.
    mParent = bm_sectionblock(1);
    sectionblock* a = Picture(10, 10, 50, 50);
    sectionblock* p = Picture(100, 100, 200, 200);
    sectionblock* b = Picture(300, 300, 350, 350);
    sectionblock* g = get_dummy_level(mParent, p);
    // The node and its member get different numbers, 7 and 3 against 1 and 9, so the checks below
    // show whose survived: mode 1 hands the node's to the member, mode 0 leaves the member's own.
    g->seq = 7;
    g->order = 3;
    p->seq = 1;
    p->order = 9;
    clean_dummy_node(mParent, mode);
    EXPECT_EQ(NonTexts(mParent), std::vector<sectionblock*>({a, p, b})) << mode;
    EXPECT_EQ(p->seq, mode == 1 ? 7 : 1) << "the node's reading place in mode 1";
    EXPECT_EQ(p->order, mode == 1 ? 3 : 9);
  }
}

TEST_F(GroupingNodes, SingleComponentMemberLosesOnlyItsChildLists) {
  sectionblock* p = Picture(100, 100, 200, 200);
  rectblock* c = p->compHead;
  rectblock* inner = SolidBox(120, 120, 130, 130);
  c->textHead = c->textTail = inner;
  get_dummy_level(mParent, p);
  clean_dummy_node(mParent, 0);
  ASSERT_EQ(NonTexts(mParent), std::vector<sectionblock*>{p});
  EXPECT_EQ(p->compHead, c);
  EXPECT_EQ(p->compTail, c);
  EXPECT_EQ(c->textHead, nullptr);
  EXPECT_EQ(c->nonTextHead, nullptr);
}

TEST_F(GroupingNodes, TemporaryPictureFramesItsGroupInARegion) {
  sectionblock* frame = Picture(100, 100, 500, 500);
  frame->attr = kAttrTempPicture;
  sectionblock* g = get_dummy_level(mParent, frame);
  sectionblock* q1 = Picture(150, 150, 200, 200);
  sectionblock* q2 = Picture(300, 160, 380, 220);
  for (sectionblock* q : {q1, q2}) {
    // A section hangs in a list by its own links, so it has to leave the parent's list before it
    // joins the node's.
    list_unlink(nontext_list(mParent), q);
    add_section(nontext_list(g), q);
  }
  sectionblock* text = Lined(nullptr, {Characters(150, 400, 300), Characters(150, 400, 314)});
  add_section(text_list(g), text);
  clean_dummy_node(mParent, 0);
  ASSERT_EQ(NonTexts(mParent), std::vector<sectionblock*>{frame}) << "the frame in the node's place";
  EXPECT_FALSE(frame->attr & kAttrTempPicture);
  ASSERT_EQ(NonTexts(frame).size(), 1u);
  sectionblock* r = frame->nonTextHead;
  EXPECT_EQ(r->kind, kKindRegion);
  EXPECT_EQ(NonTexts(r), std::vector<sectionblock*>({q1, q2}));
  EXPECT_EQ(Texts(r), std::vector<sectionblock*>{text});
  EXPECT_EQ(r->x0, 150);
  EXPECT_EQ(r->y0, 150);
  // The right and bottom edges come from the text lines: the two pictures reach no farther than
  // 380 and 220, short of 397 and 323.
  EXPECT_EQ(r->x1, 397);
  EXPECT_EQ(r->y1, 323);
  ASSERT_NE(r->compHead, nullptr);
  white* w = r->compHead->whiteHead;
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->number, 1);
  EXPECT_TRUE(w->flags & kCompRebuilt);
  for (int i = 0; i < r->height; ++i) {
    // Compares pointers, not contents: the rows point to one array, so changing one row in place
    // would change the others.
    ASSERT_EQ(w->rows[i], w->rows[0]) << "one shared run";
  }
  EXPECT_EQ(w->rows[0][0], 1);
  EXPECT_EQ(w->rows[0][2], 150);
  EXPECT_EQ(w->rows[0][3], 397);
}

TEST_F(GroupingNodes, EmptyRegionsLeavePicturesAllOrNoneAndHalftonesOneByOne) {
  sectionblock* pic = Picture(10, 10, 300, 300);
  sectionblock* emptyA = Child(pic, kKindRegion);
  Child(pic, kKindRegion);
  sectionblock* mixed = Picture(400, 10, 700, 300);
  sectionblock* filled = Child(mixed, kKindRegion);
  add_section(text_list(filled), bm_sectionblock(1));
  sectionblock* bare = Child(mixed, kKindRegion);
  sectionblock* half = Picture(10, 400, 300, 700, kKindHalftone);
  sectionblock* held = Child(half, kKindRegion);
  add_section(text_list(held), bm_sectionblock(1));
  Child(half, kKindRegion);
  (void)emptyA;
  check_nt_of_hpic(mParent);
  check_nt_of_pic(mParent);
  EXPECT_TRUE(NonTexts(pic).empty());
  EXPECT_EQ(NonTexts(mixed), std::vector<sectionblock*>({filled, bare})) << "a picture keeps all or none";
  EXPECT_EQ(NonTexts(half), std::vector<sectionblock*>{held});
}

// Axis tables of a reduction by 4: reduced row i stands for input rows 4i .. 4i + 3.
TEST_F(GroupingNodes, ModeOneRebuildsOutlinesInReducedRows) {
  std::vector<int16_t> v1(static_cast<size_t>(IMAGE_HEIGHT)), v2(static_cast<size_t>(IMAGE_HEIGHT));
  for (int i = 0; i < IMAGE_HEIGHT; ++i) {
    v1[size_t(i)] = int16_t(4 * i);
    v2[size_t(i)] = int16_t(4 * i + 3);
  }
  // The tables are globals and the vectors are locals, so the old pointers are kept to be put back
  // at the end.
  int16_t* saved1 = v1_table;
  int16_t* saved2 = v2_table;
  v1_table = v1.data();
  v2_table = v2.data();
  // Reduced row 2 covers input rows 8 to 11, so 8 and 9 both give 2; 23 is the last input row of
  // reduced row 5.
  EXPECT_EQ(reduc_y1(9), 2);
  EXPECT_EQ(reduc_y1(8), 2);
  EXPECT_EQ(reduc_y1(-5), IMAGE_HEIGHT - 2) << "none fits";
  EXPECT_EQ(reduc_y2(9), 2);
  EXPECT_EQ(reduc_y2(23), 5);
  EXPECT_EQ(reduc_y2(0), 1) << "none fits";
  // Two components in input rows, their runs in reduced rows: 8..15 (rows 2, 3) and 12..23
  // (rows 3 to 5).
  rectblock* a = Box(10, 8, 20, 15);
  a->rows = static_cast<uint16_t**>(bm_mem_man(2 * sizeof(uint16_t*)));
  rectblock* b = Box(18, 12, 30, 23);
  b->rows = static_cast<uint16_t**>(bm_mem_man(3 * sizeof(uint16_t*)));
  auto run = [](int x0, int x1) {
    auto* r = static_cast<uint16_t*>(bm_mem_man(4 * sizeof(uint16_t)));
    r[0] = r[1] = 1;
    r[2] = uint16_t(x0);
    r[3] = uint16_t(x1);
    return r;
  };
  a->rows[0] = a->rows[1] = run(10, 20);
  b->rows[0] = b->rows[1] = b->rows[2] = run(18, 30);
  sectionblock* s = Holding({a, b});
  compose_block2(s);
  ASSERT_EQ(s->compHead, a);
  EXPECT_EQ(s->compTail, a);
  // Input rows 8 to 23 become reduced rows 2 to 5. Row 2 has a alone, row 3 joins 10..20 and
  // 18..30 into 10..30, and rows 4 and 5 have b alone.
  const int want[4][3] = {{1, 10, 20}, {1, 10, 30}, {1, 18, 30}, {1, 18, 30}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(a->rows[i][0], want[i][0]) << i;
    EXPECT_EQ(a->rows[i][2], want[i][1]) << i;
    EXPECT_EQ(a->rows[i][3], want[i][2]) << i;
  }
  v1_table = saved1;
  v2_table = saved2;
}

}  // namespace
