// The geometric tests, the sort, the numbering and the class sorts of the reading order, on
// hand-built order trees.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "OrderClassSorts.h"
#include "OrderPredicates.h"
#include "OrderSort.h"
#include "OrderTreeFixture.h"
#include "ReadingOrder.h"

namespace {

// Checks the reading order from its smallest decisions up to the relinking of whole trees. Box
// builds a detached node by value, enough for the pair tests and for tables that are sorted in
// place. Cases that join nodes, use the rule table or depend on the resolution run on the Tree
// fixture, since the code under test reads those through ocrJDoc. The class sorts come last: they
// set a class on each child, call ocrPutInOrder on the parent and compare the child chain with the
// expected one.
Ro Box(int x0, int y0, int x1, int y1) {
  Ro r{};
  set_rect(&r, x0, y0, x1, y1);
  r.nodeClass = kClassUnset;
  return r;
}

TEST(OrderPredicates, OverlapsGapsAndTheTestsOfOneNode) {
  // Corners are inclusive, so `a` is 10 wide, but an overlap is counted as the plain difference of
  // the edges: 9 - 5 = 4 for `half`, 9 - 9 = 0 for `touching`. That makes 40 percent pass and 41
  // fail.
  Ro a = Box(0, 0, 9, 9), touching = Box(9, 0, 18, 9), half = Box(5, 0, 14, 9);
  EXPECT_EQ(ocrIsSameXY(&a, &touching, 1, 0, 3), 0) << "touching boxes do not overlap";
  EXPECT_EQ(ocrIsSameXY(&a, &half, 1, 40, 1), 1) << "overlap 4 of 10, no + 1";
  EXPECT_EQ(ocrIsSameXY(&a, &half, 1, 41, 1), 0);
  EXPECT_EQ(ocrIsSameXY(&a, &half, 1, 1, 5), 0) << "mode 5";
  EXPECT_EQ(ocrIsSameXY(&a, nullptr, 1, 1, 3), 0);
  // The gap comes back as a size without sign: `overlapping` starts at 2 and `a` ends at 9, which
  // gives 7 although the boxes share columns. A caller can't tell an overlap from a distance by
  // this value alone. For `left` and `apart` it is 13 - 10 = 3 in x and 20 - 9 = 11 in y.
  Ro overlapping = Box(2, 0, 12, 9), apart = Box(13, 20, 20, 29), left = Box(0, 0, 10, 9);
  EXPECT_EQ(ocrGetGap(&a, &overlapping, 0), 7);
  EXPECT_EQ(ocrGetGap(&left, &apart, 0), 3);
  EXPECT_EQ(ocrGetGap(&left, &apart, 1), 11) << "stacked: the gap in y";
  EXPECT_EQ(ocrGetGap(&a, nullptr, 0), 1000);
  // The limit is a percentage and includes its end: 30 is exactly 150 percent of 20, 31 is over. A
  // size of 0 matches nothing here.
  EXPECT_EQ(ocrIsSameCwidth(20, 30, 150), 1);
  EXPECT_EQ(ocrIsSameCwidth(20, 31, 150), 0);
  EXPECT_EQ(ocrIsSameCwidth(0, 31, 150), 0);

  // The rows fit one rule: the answer is 0 when the first node has bit 2 and the second lacks bit
  // 1. So {3, 2} fails in spite of the first node's own bit 1, and {2, 1} passes.
  struct Flags {
    uint16_t a, b;
    int result;
  } flags[] = {{2, 0, 0}, {2, 1, 1}, {0, 0, 1}, {3, 2, 0}, {1, 1, 1}};
  for (const Flags& f : flags) {
    Ro x = Box(0, 0, 9, 9), y = Box(0, 20, 9, 29);
    x.flags = f.a;
    y.flags = f.b;
    EXPECT_EQ(ocrIsJiage_Jisage(&x, &y), f.result) << f.a << " " << f.b;
  }

  // At 10 high with characters of 10 the box is thin enough for one line, so the line count alone
  // turns the answer from 0 to 1 below.
  Ro twoLines = Box(0, 0, 99, 9);
  twoLines.code = kCodeText;
  twoLines.lines = 2;
  twoLines.cwidth = 10;
  EXPECT_EQ(ocrIsOneLine(&twoLines, 1), 0) << "two lines, however thin";
  twoLines.lines = 1;
  EXPECT_EQ(ocrIsOneLine(&twoLines, 0), 1);
  // This box is 100 by 100 and has neither a line count nor a character size; the class alone
  // makes it one line.
  Ro lineGroup = Box(0, 0, 99, 99);
  lineGroup.nodeClass = kClassLineGroup;
  EXPECT_EQ(ocrIsOneLine(&lineGroup, 0), 1);
}

TEST_F(Tree, TheVoteRulesAndTitlesBetweenNodes) {
  // Both leaves cover 1000 pixels and have the same line count and character size, so neither
  // direction can win the vote.
  Ro* root = ocrMakeLeaf();
  Leaf(root, 0, 0, 99, 9, kCodeText, 0);
  Leaf(root, 200, 0, 209, 99, kCodeText, 1);  // the same area, read vertically
  ocrGetDir(root);
  EXPECT_EQ(root->dir, 0) << "a tie reads horizontal";

  // A horizontal rule between two stacked nodes is found for stacked nodes only.
  ocrJDoc.lines = &ocrJWork[4][0];
  // The table has two entries but lineCount stays 1, so only entry 0 is a rule. It lies on rows 50
  // and 51, between row 39 where `top` ends and row 60 where `bottom` starts.
  ocrInitTable(ocrJDoc.lines, 2);
  ocrJDoc.lines[0] = Box(0, 50, 99, 51);
  ocrJDoc.lines[0].dir = 0;
  ocrJDoc.lineCount = 1;
  Ro top = Box(0, 0, 99, 39), bottom = Box(0, 60, 99, 99);
  int index = -1;
  // The rule is 100 columns long, which meets the 50 asked here and misses the 120 asked below. On
  // success `index` receives its place in the rule table.
  EXPECT_EQ(ocrIsThereSolid(&top, &bottom, 1, &index, 50, 1, 1), 1);
  EXPECT_EQ(index, 0);
  EXPECT_EQ(ocrIsThereSolid(&top, &bottom, 1, &index, 120, 1, 1), 0) << "not long enough";
  // The length asked drops to 1 for this call, so only the changed direction can explain the 0.
  ocrJDoc.lines[0].dir = 1;
  EXPECT_EQ(ocrIsThereSolid(&top, &bottom, 1, &index, 1, 1, 1), 0) << "a rule along the axis is never found";
  ocrJDoc.lineCount = 0;

  Ro* title = Leaf(root, 0, 45, 99, 55, kCodeTitle);
  title->nodeClass = kClassTitle;
  // The table holds a copy of the node, so clearing its child link leaves the tree as it was.
  Ro table[1] = {*title};
  table[0].childHead = nullptr;
  EXPECT_EQ(ocrIsThereNormalTitle(&top, &bottom, table, 1, 1, 50, 1), 1);
  // One title among root's three children is enough, though root is given no title class here; the
  // class found comes back through `cls`.
  int cls = 0;
  EXPECT_EQ(ocrIsTitle(root, &cls), 1);
  EXPECT_EQ(cls, kClassTitle);
}

TEST_F(Tree, BrokenRulesBecomeOne) {
  ocrJDoc.lineCount = 3;
  Ro* lines = ocrJDoc.lines;
  lines[0] = Box(100, 0, 102, 99);
  lines[1] = Box(101, 150, 103, 249);  // from inside the first, 51 rows below it
  // This piece starts 51 rows below the second, the same distance as between the first two. Its
  // left edge 103 is past the first's own right edge 102, though still on the edge of the merged
  // box 100..103. It stays apart, so a merge does not widen what the next piece is tested against.
  lines[2] = Box(103, 300, 105, 399);  // from past the first's right edge
  for (int k = 0; k < 3; ++k) {
    lines[k].code = kCodeVRule;
    lines[k].dir = 1;
  }
  ocrMergeBrokenRules(ocrJDoc.count);
  EXPECT_EQ(std::vector<int>({lines[0].x0, lines[0].y0, lines[0].x1, lines[0].y1}), (std::vector<int>{100, 0, 103, 249}));
  // The surviving rule carries the same mark as the piece it absorbed, so the mark alone does not
  // tell which of the two boxes is the whole rule.
  EXPECT_EQ(lines[0].mark, kMarkTaken);
  EXPECT_EQ(lines[1].mark, kMarkTaken);
  EXPECT_EQ(lines[1].y0, 150) << "the absorbed piece keeps its own box";
  EXPECT_EQ(lines[2].y0, 300);
  EXPECT_EQ(lines[2].y1, 399);
}

TEST_F(Tree, BandsAreMeasuredFromTheirFirstEntryAndTiesKeepTheirPlaces) {
  auto table = [](std::initializer_list<Ro> boxes) { return std::vector<Ro>(boxes); };
  auto xs = [](const std::vector<Ro>& t) {
    std::vector<int> v;
    for (const Ro& r : t) v.push_back(r.x0);
    return v;
  };
  // y0 100, 120, 130: one band at 300 dpi, re-sorted by centre x; two at 200 dpi.
  std::vector<Ro> t = table({Box(200, 100, 299, 109), Box(0, 120, 99, 129), Box(100, 130, 199, 139)});
  ocrQuickSort(t.data(), 3, ocrTopY, 1, 0, 0);
  EXPECT_EQ(xs(t), (std::vector<int>{0, 100, 200}));
  // The sort moves the entries themselves and then links them in their new order. A pointer to an
  // entry taken before the sort therefore names a place in the table, not the same node.
  EXPECT_EQ(t[0].next, &t[1]);
  EXPECT_EQ(t[2].next, nullptr);
  EXPECT_EQ(t[0].prev, nullptr);
  // The height of a band scales with the resolution. At 300 dpi row 130 still belongs with row
  // 100; at 200 dpi only row 120 does, so the entry at x 100 falls into a second band and comes
  // last.
  mImage.resolution = 200;
  t = table({Box(200, 100, 299, 109), Box(0, 120, 99, 129), Box(100, 130, 199, 139)});
  ocrQuickSort(t.data(), 3, ocrTopY, 1, 0, 0);
  EXPECT_EQ(xs(t), (std::vector<int>{0, 200, 100}));
  mImage.resolution = 300;
  // Neighbours are 30 rows apart both times, yet 60 is out of the band because it is measured from
  // the first entry at 0, not from the one before it. Chained distances would have put all three
  // in one band and given 0, 100, 500.
  t = table({Box(500, 0, 599, 9), Box(0, 30, 99, 39), Box(100, 60, 199, 69)});
  ocrQuickSort(t.data(), 3, ocrTopY, 1, 0, 0);
  EXPECT_EQ(xs(t), (std::vector<int>{0, 500, 100})) << "bands {0, 30} and {60}";
  // Mode 7 without dirFlag re-sorts a band of equal heights by centre y.
  t = table({Box(0, 50, 9, 99), Box(10, 0, 19, 49), Box(20, 25, 29, 74)});
  // All three are 50 high, so they form one band by the key and their centres in y, near 25, 50
  // and 75, decide the order.
  ocrQuickSort(t.data(), 3, ocrHeight, 7, 0, 0);
  EXPECT_EQ(xs(t), (std::vector<int>{10, 20, 0}));
  // dirFlag 2 on entries that are all undecided sorts as horizontal (left centre first).
  t = table({Box(100, 0, 199, 9), Box(0, 5, 99, 14)});
  for (Ro& r : t) r.dir = 2;
  ocrQuickSort(t.data(), 2, ocrTopY, 1, 2, 0);
  EXPECT_EQ(xs(t), (std::vector<int>{0, 100}));
  // The entries still have dir 2, so here the flag decides the direction. The table starts as the
  // last sort left it, with 0 first, so the sort has to swap the two.
  ocrQuickSort(t.data(), 2, ocrTopY, 1, 1, 0);
  EXPECT_EQ(xs(t), (std::vector<int>{100, 0})) << "vertical: right centre first";
  // Equal keys keep their table order.
  t = table({Box(30, 0, 39, 9), Box(10, 0, 19, 9), Box(20, 0, 29, 9)});
  // Ordering by centre x would give 10, 20, 30; with mode 0 the equal keys are left without that
  // second sort.
  ocrQuickSort(t.data(), 3, ocrTopY, 0, 0, 1);
  EXPECT_EQ(xs(t), (std::vector<int>{30, 10, 20}));
}

TEST_F(Tree, TheAreaAndLocalOrderKeysSortAscending) {
  std::vector<Ro> t = {Box(0, 0, 9, 9), Box(10, 0, 14, 4), Box(20, 0, 39, 4), Box(40, 0, 44, 4)};  // 100, 25, 100, 25
  ocrQuickSort(t.data(), 4, ocrBigMenseki, 0, 0, 1);
  std::vector<int> xs;
  for (const Ro& r : t) xs.push_back(r.x0);
  EXPECT_EQ(xs, (std::vector<int>{10, 40, 0, 20})) << "smallest first, ties in table order";
  // The table is sorted by now: place 0 holds an area of 25, places 2 and 3 hold 100 each. A
  // negative answer puts the first argument first.
  EXPECT_LT(ocrBigMenseki(&t[0], &t[2]), 0);
  EXPECT_EQ(ocrBigMenseki(&t[2], &t[3]), 0);
  // The numbers go to the places left by the area sort, so this second sort starts from 3, 0, 2, 1
  // and owes nothing to the original table.
  for (int k = 0; k < 4; ++k) t[size_t(k)].localOrder = uint16_t(std::vector<int>{3, 0, 2, 1}[size_t(k)]);
  ocrQuickSort(t.data(), 4, ocrLocalOrder, 0, 0, 1);
  xs.clear();
  for (const Ro& r : t) xs.push_back(r.localOrder);
  EXPECT_EQ(xs, (std::vector<int>{0, 1, 2, 3}));
}

// The space between two nodes: across the gap between them or their union, along the span
// of their union or their overlap; empty answers -1.
TEST(OrderPredicates, TheSpaceBetweenTwoNodesInEachMode) {
  // `top` and `bottom` share columns 20..99 and together span 0..149. The space between them runs
  // from row 39 to row 60, since the facing edges belong to it; its height is therefore 22 and not
  // 20.
  Ro top = Box(0, 0, 99, 39), bottom = Box(20, 60, 149, 99), left = Box(0, 0, 39, 99), right = Box(60, 20, 99, 149);
  // `far` has no column in common with `top`, so there is no overlap to span. `overlapping` begins
  // at row 30, inside `top`, which leaves nothing between them while their union still exists.
  Ro far = Box(200, 200, 209, 209), overlapping = Box(0, 30, 99, 99);
  struct Case {
    const char* what;
    const Ro *a, *b;
    // With axis 1 the gap runs in y and the span in x, with axis 0 the other way round. spanMode 1
    // takes the union along the span and 0 the overlap; gapMode 1 takes the space between the
    // nodes and 0 their union.
    int axis, spanMode, gapMode, result, x0, y0, x1, y1;
  } cases[] = {
      {"stacked, between, union span", &top, &bottom, 1, 1, 1, 0, 0, 39, 149, 60},
      {"stacked, between, overlap span", &top, &bottom, 1, 0, 1, 0, 20, 39, 99, 60},
      {"stacked, union, overlap span", &top, &bottom, 1, 0, 0, 0, 20, 0, 99, 99},
      {"stacked, either order", &bottom, &top, 1, 0, 1, 0, 20, 39, 99, 60},
      {"side by side, between, union span", &left, &right, 0, 1, 1, 0, 39, 0, 60, 149},
      {"side by side, between, overlap span", &left, &right, 0, 0, 1, 0, 39, 20, 60, 99},
      {"side by side, union, union span", &left, &right, 0, 1, 0, 0, 0, 0, 99, 149},
      {"no common span", &top, &far, 1, 0, 1, -1, 0, 0, 0, 0},
      {"overlapping: nothing between", &top, &overlapping, 1, 1, 1, -1, 0, 0, 0, 0},
      {"overlapping: their union", &top, &overlapping, 1, 1, 0, 0, 0, 0, 99, 99},
      {"a node missing", &top, nullptr, 1, 1, 1, -1, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Ro out = Box(-1, -1, -1, -1);
    ASSERT_EQ(getSpaceArea(&out, c.a, c.b, c.axis, c.spanMode, c.gapMode), c.result);
    // After a -1 the contents of `out` are not checked, so callers have to look at the result
    // before they use the box.
    if (c.result) continue;
    EXPECT_EQ(std::vector<int>({out.x0, out.y0, out.x1, out.y1}), std::vector<int>({c.x0, c.y0, c.x1, c.y1}));
    EXPECT_EQ(out.width, c.x1 - c.x0 + 1);
    EXPECT_EQ(out.height, c.y1 - c.y0 + 1);
  }
}

// A block counts between two nodes when it is big enough against the larger of them, crosses
// the space across and lies wholly inside it along the gap.
TEST(OrderPredicates, ABlockBetweenTwoNodes) {
  Ro top = Box(0, 0, 99, 39), bottom = Box(0, 60, 99, 99);    // space x 0..99, y 39..60
  Ro left = Box(0, 0, 39, 99), right = Box(60, 0, 99, 99);    // space x 39..60, y 0..99
  struct Case {
    const char* what;
    const Ro *a, *b;
    // Each case passes its entry as a table of one. On the edges the two directions differ: along
    // the gap an entry may fill 39..60 exactly but not reach row 38, while across it an entry
    // starting on the last column 99 only touches and one starting at 98 counts.
    Ro entry;
    int axis, percent, result;
  } cases[] = {
      {"80 of 100 wide, 80 asked", &top, &bottom, Box(10, 45, 89, 55), 1, 80, 1},
      {"80 of 100 wide, 81 asked", &top, &bottom, Box(10, 45, 89, 55), 1, 81, 0},
      {"filling the gap exactly", &top, &bottom, Box(10, 39, 89, 60), 1, 50, 1},
      {"out of the gap by a row", &top, &bottom, Box(10, 38, 89, 55), 1, 50, 0},
      {"touching the space's side only", &top, &bottom, Box(99, 45, 198, 55), 1, 50, 0},
      {"crossing the space's side", &top, &bottom, Box(98, 45, 197, 55), 1, 50, 1},
      {"side by side, 80 of 100 high", &left, &right, Box(45, 10, 55, 89), 0, 80, 1},
      {"side by side, out of the gap", &left, &right, Box(45, 10, 61, 89), 0, 80, 0},
      {"side by side, measured by height", &left, &right, Box(45, 10, 55, 89), 1, 80, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ocrIsThereBLK(c.a, c.b, &c.entry, 1, c.axis, c.percent, 1), c.result);
  }
  // The first entry is wide enough but lies on rows 0 to 10, outside the gap. The search has to go
  // on past it, and stopping at n = 1 finds nothing.
  Ro table[2] = {Box(10, 0, 89, 10), Box(10, 45, 89, 55)};
  EXPECT_EQ(ocrIsThereBLK(&top, &bottom, table, 2, 1, 50, 1), 1) << "the second entry counts";
  EXPECT_EQ(ocrIsThereBLK(&top, &bottom, table, 1, 1, 50, 1), 0) << "n entries only";
  EXPECT_EQ(ocrIsThereBLK(&top, &bottom, nullptr, 2, 1, 50, 1), 0);
  EXPECT_EQ(ocrIsThereBLK(&top, nullptr, table, 2, 1, 50, 1), 0);
}

// Text of a table cell takes its section's head component's box when it lies inside it.
TEST(OrderPredicates, TableTextSnapsToItsHeadComponent) {
  // The box is reached from the node through its record, the record's section and that section's
  // head component. A missing record or head component leaves the node's box alone.
  rectblock head{};
  set_rect(&head, 10, 10, 200, 100);
  sectionblock withHead{}, without{};
  withHead.headComponent = &head;
  Sai inCell{}, plain{};
  inCell.section = &withHead;
  plain.section = &without;
  struct Case {
    const char* what;
    uint16_t code;
    Sai* sai;
    Ro box;
    bool snaps;
  } cases[] = {
      {"text inside", kCodeText, &inCell, Box(20, 20, 50, 30), true},
      {"text of attribute 16 inside", kCodeTextAttr16, &inCell, Box(20, 20, 50, 30), true},
      {"on the component's edges", kCodeText, &inCell, Box(10, 10, 200, 100), true},
      {"a caption inside", kCodeCaption, &inCell, Box(20, 20, 50, 30), false},
      {"text out by a column", kCodeText, &inCell, Box(20, 20, 201, 30), false},
      {"text out by a row", kCodeText, &inCell, Box(20, 9, 50, 30), false},
      {"no head component", kCodeText, &plain, Box(20, 20, 50, 30), false},
      {"no record", kCodeText, nullptr, Box(20, 20, 50, 30), false},
  };
  std::vector<Ro> list;
  for (const Case& c : cases) {
    list.push_back(c.box);
    list.back().code = c.code;
    list.back().sai = c.sai;
  }
  // The links are set only once the vector is full, because push_back may move the entries and
  // leave earlier `next` pointers dangling.
  for (size_t k = 0; k + 1 < list.size(); ++k) list[k].next = &list[k + 1];
  ocrChangeTableTextXY(&list[0]);
  for (size_t k = 0; k < list.size(); ++k) {
    SCOPED_TRACE(cases[k].what);
    const Ro& want = cases[k].snaps ? Box(10, 10, 200, 100) : cases[k].box;
    // Width and height are compared too: a node that took the new corners but kept its old size
    // would be inconsistent.
    EXPECT_EQ(std::vector<int>({list[k].x0, list[k].y0, list[k].x1, list[k].y1, list[k].width, list[k].height}),
              std::vector<int>({want.x0, want.y0, want.x1, want.y1, want.width, want.height}));
  }
}

// With the deep search a node is one line when a descendant is: a line group or fragment, or
// a single thin paragraph or text; the search goes into a child that is not before the next.
TEST_F(Tree, OneLineIsSearchedForBelowWhenAsked) {
  // Thinness is the extent across the lines as a percentage of cwidth and must be under 230: a
  // height of 45 at size 20 gives 225 and passes, 46 gives 230 and fails. The extent is the height
  // for dir 0 and the width for dir 1.
  struct Child {
    uint16_t nodeClass, code, lines, cwidth, dir;
    int height, width;
  };
  // Five lines and 200 pixels at size 20 would fail both the count and the thinness, so only the
  // class can make this one and the fragment a line.
  const Child lineGroup{kClassLineGroup, kCodeGroup, 5, 20, 0, 200, 200};
  const Child fragment{kClassLineFragment, kCodeGroup, 5, 20, 0, 200, 200};
  const Child thinParagraph{kClassParagraph, kCodeGroup, 1, 20, 0, 45, 300};     // 225 < 230
  const Child thickParagraph{kClassParagraph, kCodeGroup, 1, 20, 0, 46, 300};    // 230
  // At 100 percent this one is thin enough; it is the count of two lines that rules it out.
  const Child twoLines{kClassParagraph, kCodeGroup, 2, 20, 0, 20, 300};
  const Child thinText{kClassUnset, kCodeText, 1, 20, 0, 30, 300};
  const Child thinPicture{kClassUnset, kCodePicture, 1, 20, 0, 30, 300};
  const Child verticalText{kClassUnset, kCodeText, 1, 20, 1, 300, 40};           // width 200
  // Without a character size there is no percentage to take, and the answer is no line.
  const Child noSize{kClassUnset, kCodeText, 1, 0, 0, 30, 300};
  struct Case {
    const char* what;
    std::vector<Child> children;
    const Child* grandchild;  // under the first child
    int deep, result;
  } cases[] = {
      {"a line group below", {thickParagraph, lineGroup}, nullptr, 1, 1},
      {"not without the deep search", {lineGroup}, nullptr, 0, 0},
      {"a line fragment below", {fragment}, nullptr, 1, 1},
      {"a thin one-line paragraph", {thinParagraph}, nullptr, 1, 1},
      {"a thick one", {thickParagraph}, nullptr, 1, 0},
      {"a paragraph of two lines", {twoLines}, nullptr, 1, 0},
      {"a thin text", {thinText}, nullptr, 1, 1},
      {"a thin picture is no line", {thinPicture}, nullptr, 1, 0},
      {"a vertical text measured across", {verticalText}, nullptr, 1, 1},
      {"a text of no size", {noSize}, nullptr, 1, 0},
      {"a line under a thick paragraph", {thickParagraph}, &fragment, 1, 1},
      {"a line under a picture", {thinPicture}, &thinText, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Ro* n = ocrMakeLeaf();
    // A plain group is not a line by its own class, so what lies below it decides the answer.
    n->nodeClass = kClassGroup;
    auto make = [&](Ro* parent, const Child& k) {
      // Leaf sets two lines and a size of 20 on each node, so the values of the case have to be
      // written after it.
      Ro* r = Leaf(parent, 0, 0, k.width - 1, k.height - 1, k.code, k.dir);
      r->nodeClass = k.nodeClass;
      r->lines = k.lines;
      r->cwidth = k.cwidth;
      return r;
    };
    Ro* first = nullptr;
    for (const Child& k : c.children) {
      Ro* r = make(n, k);
      if (!first) first = r;
    }
    if (c.grandchild) make(first, *c.grandchild);
    EXPECT_EQ(ocrIsOneLine(n, c.deep), c.result);
  }
  // A paragraph of two lines is none, whatever lies below it.
  Ro* p = ocrMakeLeaf();
  p->nodeClass = kClassParagraph;
  p->lines = 2;
  Leaf(p, 0, 0, 99, 9)->nodeClass = kClassLineGroup;
  EXPECT_EQ(ocrIsOneLine(p, 1), 0);
}

TEST_F(Tree, NumbersFollowTheTreeThenTheNoiseAndCaptionsGoFirst) {
  Sai records[8] = {};
  ocrJDoc.records = records;
  ocrJDoc.count = 8;
  Ro* root = ocrMakeLeaf();
  Ro* c1 = Leaf(root, 0, 0, 9, 9);
  Ro* group = Leaf(root, 0, 20, 9, 29, kCodeGroup);
  Ro* c2 = Leaf(group, 0, 20, 9, 29);
  Ro* c3 = ocrMakeLeaf();
  // c3 hangs on the second chain of root, not among its children. It is numbered after them, which
  // makes it 3.
  root->subHead = root->subTail = c3;
  c1->sai = &records[1];
  c2->sai = &records[2];
  c3->sai = &records[3];
  // The counter holds the next number to give out. The walk goes down into the group before it
  // reaches c3, so c2 takes 2, and each number is written to the node and to its record.
  ocrJDoc.orderCounter = 1;
  ocrSetSaiOrder(root);
  EXPECT_EQ(std::vector<int>({records[1].order, records[2].order, records[3].order}), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(c2->order, 2);
  EXPECT_EQ(group->order, kUnset) << "a group takes no number";

  // Small texts count on their own from 20000 + noiseCounter, giving 20001 and 20002, while the
  // grouping node between them takes 10 from the normal counter. Record 7 already has a number and
  // keeps it.
  records[4].code = kCodeSmallText;
  records[5].code = kCodeGroupingNode;
  records[6].code = kCodeSmallText;
  records[7].order = 77;
  ocrJDoc.orderCounter = 10;
  ocrJDoc.noiseCounter = 1;
  ocrSetOrderNoise();
  EXPECT_EQ(std::vector<int>({records[4].order, records[5].order, records[6].order, records[7].order}),
            (std::vector<int>{20001, 10, 20002, 77}));

  // A caption above its picture swaps numbers with it; one below keeps its place.
  Sai obj[3] = {};
  Ro* picture = Leaf(root, 0, 100, 99, 199);
  picture->nodeClass = kClassPictureInFlow;
  Ro* above = Leaf(picture, 0, 80, 99, 90, kCodeCaption);
  Ro* below = Leaf(picture, 0, 210, 99, 220, kCodeCaption);
  Ro* nodes[] = {picture, above, below};
  for (int k = 0; k < 3; ++k) {
    obj[k].y0 = nodes[k]->y0;
    obj[k].x1 = nodes[k]->x1;
    nodes[k]->sai = &obj[k];
    // The picture starts with 5, the caption above it with 6 and the one below with 7. The swap
    // gives 6, 5 and 7, in the records and, for the upper caption, checked on the node as well.
    nodes[k]->order = obj[k].order = uint16_t(5 + k);
  }
  ocrModifyCaptionOrder(root);
  EXPECT_EQ(std::vector<int>({obj[0].order, obj[1].order, obj[2].order}), (std::vector<int>{6, 5, 7}));
  EXPECT_EQ(above->order, 5);
}

class ClassSorts : public Tree {
 protected:
  // Leaf gives each node a character size of 20; the class and the size that the sorts look at are
  // set here afterwards.
  Ro* Child(Ro* parent, uint16_t cls, int x0, int y0, int x1, int y1, int cwidth = 20) {
    Ro* n = Leaf(parent, x0, y0, x1, y1, kCodeText);
    n->nodeClass = cls;
    n->cwidth = uint16_t(cwidth);
    return n;
  }
};

TEST_F(ClassSorts, ParagraphsReadAcrossTheRowThenWhatLiesBelow) {
  Ro* root = ocrMakeLeaf();
  root->dir = 0;
  // The children are joined in nearly the reverse of their reading order. `lower` shares half its
  // rows with the upper two but lies in the column of `left`, so it waits until the row has been
  // read across.
  Ro* lower = Child(root, kClassParagraph, 0, 50, 99, 149);
  Ro* right = Child(root, kClassParagraph, 200, 0, 299, 99);
  Ro* left = Child(root, kClassParagraph, 0, 0, 99, 99);
  // One child: nothing to relink, but its own children are put in order.
  Ro* line = Child(left, kClassLineFragment, 0, 0, 99, 9);
  // Joined before `first`, so the chain is wrong two levels below `left`. The one call on root
  // must reach it through nodes with a single child.
  Ro* second = Child(line, kClassLineFragment, 50, 0, 99, 9);
  Ro* first = Child(line, kClassLineFragment, 0, 0, 49, 9);
  ASSERT_EQ(ocrPutInOrder(root), 0);
  EXPECT_EQ(Children(root), (std::vector<Ro*>{left, right, lower}));
  // Children follows only the head and the `next` links, so a stale tail would go unnoticed
  // without this check.
  EXPECT_EQ(root->childTail, lower);
  EXPECT_EQ(Children(line), (std::vector<Ro*>{first, second}));
}

TEST_F(ClassSorts, ColumnSetsAndArticlesAndAnUnlistedClass) {
  Ro* titled = ocrMakeLeaf();
  titled->nodeClass = kClassTitleAndBody;
  Ro* body = Child(titled, kClassBodyChain, 0, 0, 99, 99);
  Ro* titles = Child(titled, kClassTitleColumnSet, 0, 200, 99, 299);
  // By position the body comes first, as it lies above and was joined first. The local order
  // already set on the two children decides instead.
  titles->localOrder = 0;  // the title set first, as written
  body->localOrder = 1;
  ASSERT_EQ(ocrPutInOrder(titled), 0);
  EXPECT_EQ(Children(titled), (std::vector<Ro*>{titles, body}));

  // Articles of a row: the middle column's two, stacked, read between left and right.
  Ro* page = ocrMakeLeaf();
  page->dir = 0;
  Ro* right = Child(page, kClassArticle, 240, 0, 339, 299);
  // Its left edge 110 is left of the 120 of the article above it, so sorting by left edges would
  // read the lower one first. The two also share rows 50 to 179, so they are stacked only by their
  // tops.
  Ro* lowerMiddle = Child(page, kClassArticle, 110, 50, 209, 299);
  Ro* upperMiddle = Child(page, kClassArticle, 120, 0, 219, 179);
  Ro* left = Child(page, kClassArticle, 0, 0, 99, 299);
  ASSERT_EQ(ocrPutInOrder(page), 0);
  EXPECT_EQ(Children(page), (std::vector<Ro*>{left, upperMiddle, lowerMiddle, right}));

  Ro* odd = ocrMakeLeaf();
  // The local order is preset to 5 to show that a class the sort does not list ends in the error
  // before any child is renumbered.
  Ro* a = Child(odd, 999, 0, 0, 9, 9);
  Child(odd, 999, 20, 0, 29, 9);
  a->localOrder = 5;
  EXPECT_EQ(ocrPutInOrder(odd), kErrOrderLeaves);
  EXPECT_EQ(a->localOrder, 5) << "no numbers";
}

TEST_F(ClassSorts, AGroupOfLargeCharactersIsReadAloneAndTheRestAgain) {
  Ro* set = ocrMakeLeaf();
  set->nodeClass = kClassColumnSet;
  set->dir = 0;
  // Its characters are 60 against 20 in the other groups, three times as large, which is what sets
  // it apart from them.
  Ro* big = Child(set, kClassGroup, 0, 0, 99, 99, 60);
  Ro* next = Child(set, kClassGroup, 120, 0, 219, 99);
  Ro* far = Child(set, kClassGroup, 240, 10, 339, 109);
  // Half beside the small groups, not beside the large one: it joins them once that is read.
  Ro* below = Child(set, kClassGroup, 120, 60, 219, 159);
  ASSERT_EQ(ocrPutInOrder(set), 0);
  // `below` follows `next`, whose columns 120 to 219 it shares, and comes before `far`, although
  // `far` starts 50 rows higher.
  EXPECT_EQ(Children(set), (std::vector<Ro*>{big, next, below, far}));
}

}  // namespace
