// Virtual frames for a caller's frame groups.
#include "VirtualFrames.h"

#include "GroupFixture.h"

namespace {

using Rows = std::vector<std::vector<int>>;

// Frame builds a fresh root group over the page with one group in it, 50..150 on both axes. Outer
// reads the component linked to a group, and Inner reads the first non-text child of that
// component, so both accessors need a frame to have been made for the group first.
class VirtualFrames : public GroupArena {
 protected:
  // The group R = (50, 50)-(150, 150) under a root group over the page.
  BGroup* Frame(uint32_t type = kGroupFrame) {
    rootBG = Group(0, 0, 999, 999, 0);
    BGroup* g = Group(50, 50, 150, 150, type);
    Children(rootBG, {g});
    return g;
  }
  static rectblock* Outer(const BGroup* g) { return g->link; }
  static rectblock* Inner(const BGroup* g) { return g->link->nonTextHead; }
};

TEST_F(VirtualFrames, AFrameTheAnalysisFoundIsMarkedAndLinked) {
  // A label group must end up with 0x5000, which is 0x1000 plus 0x4000. A plain frame group gets
  // 0x1000 alone.
  for (uint32_t type : {uint32_t(kGroupFrame), uint32_t(kGroupFrame | kGroupLabelBit)}) {
    rectblock* root = Root();
    rectblock* found = SolidNonText(root, 45, 55, 155, 144, kKindFrameTable);  // sides within 6
    BGroup* g = Frame(type);
    acc_virtual_frame(g, root);
    EXPECT_EQ(g->link, found);
    EXPECT_EQ(found->flags, type & kGroupLabelBit ? 0x5000 : 0x1000);
    EXPECT_EQ(NonTexts(root), std::vector<rectblock*>{found}) << "no new component";
  }
}

TEST_F(VirtualFrames, WithoutADrawnBorderTheFrameIsTheGroupUntilInnerPartsWidenIt) {
  rectblock* root = Root();
  rectblock* text = SolidText(root, 80, 80, 90, 90);
  BGroup* g = Frame();
  acc_virtual_frame(g, root);
  rectblock* o = Outer(g);
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->kind, kKindFrameTable);
  // A frame made here carries 0x8 on top of the 0x1000 that a found frame gets.
  EXPECT_EQ(o->flags, 0x1008);
  EXPECT_EQ(o->innerGroups, 1);
  EXPECT_EQ(BoxOf(o), (GBox{50, 50, 150, 150}));
  rectblock* in = Inner(g);
  EXPECT_EQ(in->kind, kKindRegion);
  EXPECT_EQ(BoxOf(in), (GBox{51, 51, 149, 149}));
  // The inner region starts with one white covering its whole box.
  ASSERT_NE(in->whiteHead, nullptr);
  EXPECT_EQ((GBox{in->whiteHead->x0, in->whiteHead->y0, in->whiteHead->x1, in->whiteHead->y1}), (GBox{51, 51, 149, 149}));
  // The text has moved out of the root's own list into the inner region.
  EXPECT_EQ(TextKids(in), std::vector<rectblock*>{text});
  EXPECT_EQ(NonTexts(root), std::vector<rectblock*>{o});

  // A part inside that reaches the group's left side in one row widens I, and O moves out.
  rectblock* root2 = Root();
  // Eleven rows from y = 80. Only row 85 starts at column 50, the others at 55, so a single row is
  // enough to widen the region. Its left side goes from 51 to 50 and the outer side from 50 to 49,
  // which keeps one pixel of border between them.
  Rows rows(11, std::vector<int>{55, 60});
  rows[5] = {50, 60};
  rectblock* reaching = HandComponent(50, 80, rows);
  reaching->kind = kKindText;
  add_rectblock(1, reaching, root2);
  BGroup* g2 = Frame();
  acc_virtual_frame(g2, root2);
  EXPECT_EQ(BoxOf(Inner(g2)), (GBox{50, 51, 149, 149}));
  EXPECT_EQ(BoxOf(Outer(g2)), (GBox{49, 50, 150, 150}));
}

TEST_F(VirtualFrames, ATextLineTouchingTheBorderFromInsideIsCutIntoI) {
  rectblock* root = Root();
  Rows rows(11);
  // Each row holds five letters four pixels wide, starting at 50, 56, 62, 68 and 74. The first one
  // lies on the group's left side, so the cut leaves the starts 56 to 74.
  for (auto& r : rows)
    for (int x = 50; x <= 74; x += 6) r.insert(r.end(), {x, x + 3});
  rectblock* line = HandComponent(50, 80, rows);
  line->kind = kKindText;
  add_rectblock(1, line, root);
  BGroup* g = Frame();
  acc_virtual_frame(g, root);
  std::vector<int> starts;
  for (rectblock* c : TextKids(Inner(g))) starts.push_back(c->x0);
  EXPECT_EQ(starts, (std::vector<int>{56, 62, 68, 74})) << "the letter on the border goes";
  // Neither the old line nor the letter cut off stays behind in the root.
  EXPECT_EQ(TextKids(root), std::vector<rectblock*>{});
}

TEST_F(VirtualFrames, AGroupTooThinForAnInsideKeepsAOnePixelRegion) {
  rectblock* root = Root();
  rootBG = Group(0, 0, 999, 999, 0);
  // Rows 50 to 51 only. One pixel in from each side would give rows 51 to 50, an inverted box, so
  // the region keeps row 50 and the outer top moves up to 49.
  BGroup* g = Group(50, 50, 150, 51, kGroupFrame);
  Children(rootBG, {g});
  acc_virtual_frame(g, root);
  EXPECT_EQ(BoxOf(Inner(g)), (GBox{51, 50, 149, 50}));
  EXPECT_EQ(BoxOf(Outer(g)), (GBox{50, 49, 150, 51}));
  EXPECT_EQ(Inner(g)->rows[0][2], 51);
}

TEST_F(VirtualFrames, TwoPixelStrokesOnAllSidesGiveTheOuterAndInnerEdges) {
  rectblock* root = Root();
  // The strokes cover 48..49 and 151..152 on both axes. The outer frame follows their far edges,
  // 48 and 152, and the region starts just past them, at 50, and ends just before them, at 150.
  SolidNonText(root, 48, 48, 152, 49, kKindHLine);
  SolidNonText(root, 48, 151, 152, 152, kKindHLine);
  SolidNonText(root, 48, 48, 49, 152, kKindVLine);
  SolidNonText(root, 151, 48, 152, 152, kKindVLine);
  rectblock* text = SolidText(root, 80, 80, 90, 90);
  BGroup* g = Frame();
  acc_virtual_frame(g, root);
  EXPECT_EQ(BoxOf(Outer(g)), (GBox{48, 48, 152, 152}));
  EXPECT_EQ(BoxOf(Inner(g)), (GBox{50, 50, 150, 150}));
  EXPECT_EQ(NonTexts(root), std::vector<rectblock*>{Outer(g)}) << "the strokes are dropped";
  EXPECT_EQ(TextKids(Inner(g)), std::vector<rectblock*>{text});
}

TEST_F(VirtualFrames, AnIndentedLeftCornerLosesTheSmallPiecesBesideIt) {
  for (bool indented : {false, true}) {
    SCOPED_TRACE(indented);
    rectblock* root = Root();
    rectblock* corner = SolidText(root, 51, 52, 55, 56);
    rectblock* body = SolidText(root, 80, 80, 90, 90);
    BGroup* g = Frame();
    // With the indent, the first eleven left bounds are 60 and the rest 50. The corner piece spans
    // columns 51 to 55, left of the indented edge, and is dropped; the body at 80 is not affected.
    Bounds(g, [&](int i) { return indented && i <= 10 ? 60 : 50; }, [](int) { return 150; });
    bgrp_frame(g, root);
    EXPECT_EQ(bool(g->flags & kGroupLeftIndented), indented);
    EXPECT_FALSE(g->flags & kGroupRightIndented);
    std::vector<rectblock*> expected{body};
    // The corner comes before the body in the text list, so it is expected first.
    if (!indented) expected.insert(expected.begin(), corner);
    EXPECT_EQ(TextKids(Inner(g)), expected);
  }
}

TEST_F(VirtualFrames, LowMarksOnTheTopAndBottomLinesBelongToTheBorder) {
  int16_t r[4] = {50, 150, 50, 150};
  struct Case {
    GBox mark;
    int result;
  };
  for (const Case& c : {Case{{80, 150, 81, 155}, 3},  // first row on the bottom line
                        Case{{80, 149, 81, 154}, 3},
                        Case{{80, 45, 81, 50}, 3},    // last row on the top line
                        Case{{80, 100, 81, 105}, 0}}) {
    // The marks are two columns wide and six rows high. The one at 149 starts a row above the
    // bottom line and still counts as border, while the one at rows 100 to 105 touches neither
    // line and gives 0.
    rectblock* m = HandBox(c.mark.x0, c.mark.y0, c.mark.x1, c.mark.y1);
    m->kind = kKindText;
    EXPECT_EQ(match_edge(m, r), c.result) << c.mark;
  }
}

TEST_F(VirtualFrames, AGroupAtThePageEdgeProjectsInsideTheArraysOnly) {
  // The projections hold garbage of an earlier group outside the root group's rectangle, and
  // a sentinel lies just before them.
  std::vector<uint16_t> store(2 * LIST_SIZE + 1, 5000);
  store[0] = 7;
  // Both projections share one buffer, yhist right behind xhist. A write to xhist[-1] would land
  // in store[0] and change the 7.
  xhist = store.data() + 1;
  yhist = xhist + LIST_SIZE;
  rectblock* root = Root();
  SolidNonText(root, 0, 10, 1, 100, kKindVLine);  // the left stroke, on the page's first columns
  rootBG = Group(3, 3, 199, 199, 0);
  // The group starts at column 2, one column outside the root group's left side at 3, so the
  // search for the left edge runs into columns that still hold the stale 5000.
  BGroup* g = Group(2, 10, 100, 100, kGroupFrame);
  Children(rootBG, {g});
  acc_virtual_frame(g, root);
  EXPECT_EQ(store[0], 7);
  EXPECT_EQ(Outer(g)->x0, 0);
  EXPECT_EQ(Inner(g)->x0, 2) << "the first column past the stroke, not a stale fall";
}

}  // namespace
