// The caller's group tree applied to the components.
#include "GroupTree.h"

#include "BlockSelection.h"
#include "GroupFixture.h"

namespace {

// The caller's groups are converted to reduced page coordinates, ordered among siblings and then
// applied to the component tree. Each test calls one of these steps directly on a small tree, with
// groups owned by the fixture. Applying a picture group either links it to a table already there
// or makes a new picture out of the components it covers, and the group's link names the result. A
// last step turns group frames well filled by one text into pictures.
class GroupTree : public GroupArena {};

TEST_F(GroupTree, WithoutARootGroupNothingChanges) {
  rectblock* root = Root();
  rectblock* pic = SolidNonText(root, 100, 100, 101, 160, kKindPicture);  // a rule a picture would lose
  rectblock* text = SolidText(root, 200, 100, 210, 110);
  VSPOINTI = HSPOINTI = 6;
  EXPECT_EQ(apply_bin_groups(root), 0);
  // The line widths are worked out even without groups: the fixture set them to 1, and spacings of
  // 6 make them 3.
  EXPECT_EQ(HLINEW, 3);
  EXPECT_EQ(VLINEW, 3);
  EXPECT_EQ(NonTexts(root), std::vector<rectblock*>{pic});
  EXPECT_EQ(TextKids(root), std::vector<rectblock*>{text});
  EXPECT_EQ(pic->kind, kKindPicture);
  EXPECT_EQ(pic->flags, 0);
}

TEST_F(GroupTree, ConversionMapsImageCoordinatesIntoTheReducedPageWithItsBorder) {
  // 300 dpi reduced by four, the analysed rectangle starting at (100, 60).
  bgroup_init(nullptr, 100, 60, 2099, 2999);
  BGroup* g = Group(500, 260, 899, 659, kGroupFrame);
  // Only the first row starts at 503; the others start at 500, so the reduction has rows with
  // different bounds to bring together.
  Bounds(g, [](int i) { return i == 0 ? 503 : 500; }, [](int) { return 899; });
  // A small frame group mostly covered by pictures: one picture from then on.
  BGroup* small = Group(1000, 1000, 1199, 1199, kGroupFrame);
  // The picture covers 150 x 150 of 200 x 200 pixels, about 56 %, which is enough to turn the
  // frame group into a picture.
  Children(small, {Group(1000, 1000, 1149, 1149, kGroupPicture)});
  BGroup* kept = Group(1300, 1000, 1499, 1199, kGroupFrame, kGroupMayCut);
  Children(kept, {Group(1300, 1000, 1449, 1149, kGroupPicture)});
  g->next = small;
  small->next = kept;
  bgrp_convert(g);
  // Columns are (x - 100) / 4 + 2 and rows (y - 60) / 4 + 1, rounded down. So x 899 gives 199 + 2
  // = 201 and y 659 gives 149 + 1 = 150.
  EXPECT_EQ((GBox{g->x0, g->y0, g->x1, g->y1}), (GBox{102, 51, 201, 150}));
  EXPECT_EQ(g->left[0], 102);  // (503 - 100) / 4 + 2
  EXPECT_EQ(g->left[1], 102);
  // The 400 source rows shrink to 100, so 99 is the last valid index.
  EXPECT_EQ(g->right[99], 201);
  EXPECT_EQ(small->type, uint32_t(kGroupPicture));
  EXPECT_EQ((GBox{small->child->x0, small->child->y0, small->child->x1, small->child->y1}), (GBox{227, 236, 264, 273}));
  EXPECT_EQ(kept->type, uint32_t(kGroupFrame)) << "a group that may cut stays a frame";
}

TEST_F(GroupTree, OverlappingSiblingsAreOrderedByTheMiddleOfTheirCommonArea) {
  for (bool firstHoldsIt : {true, false}) {
    SCOPED_TRACE(firstHoldsIt);
    BGroup* parent = Group(0, 0, 200, 200, kGroupFrame);
    // The common area is x 30..40, y 30..40 with its middle at (35, 35).
    BGroup* a = Group(10, 10, 40, 40, kGroupPicture);
    // In the first round the left group reaches column 40 and the other starts at 38, so the
    // middle belongs to the left one. In the second they meet at 32 and 30, and the middle at 35
    // falls to the right one.
    Bounds(a, [](int) { return 10; }, [&](int) { return firstHoldsIt ? 40 : 32; });
    BGroup* b = Group(30, 30, 60, 60, kGroupPicture);
    Bounds(b, [&](int) { return firstHoldsIt ? 38 : 30; }, [](int) { return 60; });
    Children(parent, {a, b});
    reorder_child_bgrp(parent);
    BGroup* over = firstHoldsIt ? a : b;
    BGroup* under = firstHoldsIt ? b : a;
    EXPECT_EQ(over->flags, uint32_t(kGroupOver));
    EXPECT_EQ(under->flags, uint32_t(kGroupUnder));
    // The group that holds the middle is moved to the front, so the parent's child pointer changes
    // when it was second.
    EXPECT_EQ(parent->child, over);
    EXPECT_EQ(over->next, under);
    EXPECT_EQ(under->next, nullptr);
  }
}

TEST_F(GroupTree, APictureGroupOverATableOnlyLinksToIt) {
  rectblock* root = Root();
  rectblock* table = SolidNonText(root, 100, 100, 200, 200, kKindTable);
  BGroup* g = Group(90, 90, 150, 150, kGroupPicture);
  acc_square_pic(g, root);
  EXPECT_EQ(g->link, table);
  // The flag marks the table as tied to a group, although no new component was made for it.
  EXPECT_TRUE(table->flags & kCompGroupFrame);
  EXPECT_EQ(NonTexts(root), std::vector<rectblock*>{table});
}

TEST_F(GroupTree, APictureGroupTakesInWhatItCoversAndCutsOffWhatStandsOutOnItsSides) {
  struct Case {
    uint32_t flags;
    GBox picture;
    bool cutPiece;
  };
  // The bits from 16 up name sides at which the group may cut. Bit 4 is the right side, where the
  // component at 90..130 stands out past 100. With bit 1 that side is not named, so the component
  // is taken in whole and the picture grows to 130.
  for (const Case& c : {Case{0, {50, 50, 130, 100}, false},                        // absorbed whole
                        Case{kGroupMayCut | (4u << 16), {50, 50, 100, 100}, true},  // right side cut off
                        Case{kGroupMayCut | (1u << 16), {50, 50, 130, 100}, false}}) {
    SCOPED_TRACE(c.flags);
    rectblock* root = Root();
    rectblock* inside = SolidNonText(root, 60, 60, 70, 70, kKindPicture);
    rectblock* across = SolidNonText(root, 90, 80, 130, 90, kKindPicture);
    rectblock* covered = SolidText(root, 75, 75, 80, 80);
    rectblock* beside = SolidText(root, 300, 75, 310, 80);
    BGroup* g = Group(50, 50, 100, 100, kGroupPicture, c.flags);
    Bounds(g, [](int) { return 50; }, [](int) { return 100; });
    acc_square_pic(g, root);
    rectblock* q = g->link;
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->kind, kKindPicture);
    EXPECT_EQ(q->flags, 0x2008);
    EXPECT_EQ(BoxOf(q), c.picture);
    std::vector<rectblock*> kids = NonTexts(root);
    EXPECT_EQ(std::count(kids.begin(), kids.end(), inside) + std::count(kids.begin(), kids.end(), across), 0);
    ASSERT_EQ(kids.size(), c.cutPiece ? 2u : 1u);
    if (c.cutPiece) {
      // The order of the two components is not relied on; the piece is whichever one is not the
      // group's picture.
      rectblock* piece = kids[0] == q ? kids[1] : kids[0];
      // The part kept begins one column after the group's edge at 100 and keeps the component's
      // rows.
      EXPECT_EQ(BoxOf(piece), (GBox{101, 80, 130, 90}));
      EXPECT_EQ(piece->kind, kKindPicture);
    }
    EXPECT_EQ(TextKids(root), std::vector<rectblock*>{beside}) << "text under the picture goes";
    EXPECT_EQ(covered->next, nullptr);
  }
}

TEST_F(GroupTree, AGroupFrameHoldingOneTextThatFillsItBecomesAPicture) {
  struct Case {
    std::vector<GBox> texts;
    bool picture;
  };
  // The inner region is 100 x 100; the text boxes are their share of it.
  for (const Case& c : {Case{{{10, 10, 99, 99}}, true},                      // 81 %
                        Case{{{10, 10, 59, 59}}, false},                     // 25 %
                        Case{{{0, 0, 99, 99}}, false},                       // 100 %: above 98
                        Case{{{0, 0, 89, 44}, {0, 50, 89, 99}}, false}}) {  // two blocks
    rectblock* root = Root();
    rectblock* frame = SolidNonText(root, 99, 99, 200, 200, kKindFrameTable);
    // The frame is marked as made by a group, the kind of frame this step is about.
    frame->flags = kCompGroupFrame;
    rectblock* region = SolidNonText(frame, 100, 100, 199, 199, kKindRegion);
    for (const GBox& t : c.texts) SolidText(region, 100 + t.x0, 100 + t.y0, 100 + t.x1, 100 + t.y1);
    chk_cfrm_block(root);
    EXPECT_EQ(frame->kind, c.picture ? kKindPicture : kKindFrameTable) << c.texts.size();
    if (c.picture) {
      // The frame flag is replaced, not added to, and the region goes together with its text.
      EXPECT_EQ(frame->flags, kCompGroupPicture);
      EXPECT_EQ(frame->nonTextHead, nullptr);
    }
  }
}

}  // namespace
