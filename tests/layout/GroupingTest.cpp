// The grouping steps of the structure analysis on hand-built order trees: paragraph groups,
// column sets and title column sets, body chains under titles, and articles; each read back
// through the class sorts where the order is the point.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Articles.h"
#include "BodyChains.h"
#include "ColumnSets.h"
#include "OrderClassSorts.h"
#include "ParagraphGroups.h"
#include "RegionTreeFixture.h"

namespace {

// Hand-builds a region of paragraphs, groups and column sets, runs a grouping step on it and
// checks which nodes were put together under which new class. Para makes a text leaf, and Group
// and Set wrap one in the classes that a later step takes as input, so a step can be tested
// without running those before it. Of and Children show the new tree, and Read sorts it with
// ocrPutInOrder and returns the leaves in reading order. Tests with a table of cases call TearDown
// and SetUp per case to start on an empty page.
class Grouping : public RegionTree {
 protected:
  void SetUp() override {
    RegionTree::SetUp();
    mImage.rowBytes = 125;  // a page 1000 pixels wide
    ocrJDoc.rect = &mRect;
    region->cwidth = 20;
  }
  // A paragraph of several lines (or a title of class 81, 305: code 81).
  static Ro* Para(Ro* parent, int x0, int y0, int x1, int y1, int cwidth = 20, uint16_t cls = kClassParagraph) {
    Ro* p = Leaf(parent, x0, y0, x1, y1, cls == kClassParagraph ? kCodeText : kCodeTitle);
    p->nodeClass = cls;
    p->cwidth = uint16_t(cwidth);
    p->lines = cls == kClassParagraph ? 3 : 1;
    p->flags = 0;
    return p;
  }
  // A node of a class holding one paragraph, and the chain of wrappers down to it.
  static Ro* Holding(Ro* parent, uint16_t cls, int x0, int y0, int x1, int y1, int cwidth, uint16_t title) {
    Ro* n = Leaf(parent, x0, y0, x1, y1, kCodeGroup);
    n->nodeClass = cls;
    n->cwidth = uint16_t(cwidth);
    // A class above the group level recurses once with the same box, giving set, group, paragraph;
    // a group ends the recursion with its paragraph. The text leaf is therefore two childHead
    // steps below a Set and one below a Group. A title of 0 means a plain paragraph.
    if (cls != kClassGroup) Holding(n, kClassGroup, x0, y0, x1, y1, cwidth, title);
    else Para(n, x0, y0, x1, y1, cwidth, title ? title : uint16_t(kClassParagraph));
    return n;
  }
  Ro* Group(int x0, int y0, int x1, int y1, int cwidth = 20, uint16_t title = 0) {
    return Holding(region, kClassGroup, x0, y0, x1, y1, cwidth, title);
  }
  Ro* Set(int x0, int y0, int x1, int y1, uint16_t cls = kClassColumnSet, int cwidth = 20, uint16_t title = 0) {
    return Holding(region, cls, x0, y0, x1, y1, cwidth, title);
  }
  // The children of the region of one class.
  std::vector<Ro*> Of(uint16_t cls) const {
    std::vector<Ro*> v;
    for (Ro* c : Children(region))
      if (c->nodeClass == cls) v.push_back(c);
    return v;
  }
  // The text leaves in reading order, after the class sorts.
  std::vector<Ro*> Read() {
    EXPECT_EQ(ocrPutInOrder(root), 0);
    std::vector<Ro*> v;
    Leaves(root, v);
    return v;
  }
  static void Leaves(Ro* n, std::vector<Ro*>& v) {
    for (Ro* c = n->childHead; c; c = c->next) {
      // Parents come before their children and siblings follow the list, so after the sort this is
      // the reading order. Nodes coded as groups are passed through without being listed.
      if (c->code != kCodeGroup) v.push_back(c);
      Leaves(c, v);
    }
  }
  static std::vector<Ro*> Texts(Ro* n) {
    std::vector<Ro*> v;
    Leaves(n, v);
    return v;
  }
  TargetRect mRect{0, 0, 1000, 1000};
};

TEST_F(Grouping, StackedParagraphsOfOneColumnBecomeOneGroupReadDown) {
  // The lowest paragraph is added first, so the order read back at the end must come from the sort
  // and not from the building.
  Ro* c = Para(region, 100, 380, 499, 479);
  Ro* a = Para(region, 100, 100, 499, 199);
  Ro* b = Para(region, 100, 240, 499, 339);
  ASSERT_EQ(ocrGetSameDangumiGRP(region), 0);
  std::vector<Ro*> groups = Of(kClassGroup);
  ASSERT_EQ(groups.size(), 1u);
  ASSERT_EQ(Children(region).size(), 1u);
  ExpectBox(groups[0], 100, 100, 499, 479);
  EXPECT_EQ(Read(), (std::vector<Ro*>{a, b, c}));
}

TEST_F(Grouping, AGroupGrowsOnlyAlongAlignedParagraphsOfOneSize) {
  // The percentages are differences of edges over the 400 pixels of a paragraph: 499 - 300 = 199
  // gives 49, 499 - 419 = 80 gives 20 and 499 - 420 = 79 gives 19. From 20 % on, the middle
  // paragraph keeps the seed from the aligned one below it; at 19 % the outer two meet, hence
  // sizes 2 and 1.
  struct Case {
    const char* what;
    int bx0, bx1;  // the paragraph between the seed and an aligned one below
    std::vector<size_t> sizes;
  } cases[] = {
      {"aligned", 100, 499, {3}},
      // 49 % across misses the 90 % of a paragraph of several lines and still overlaps by 20 %
      {"overlapping by 49 %", 300, 699, {1, 1, 1}},
      {"overlapping by 20 %", 419, 818, {1, 1, 1}},
      {"overlapping by 19 %: passed over", 420, 819, {2, 1}},
  };
  for (const Case& k : cases) {
    TearDown();
    SetUp();
    Para(region, 100, 100, 499, 199);
    Para(region, k.bx0, 240, k.bx1, 339);
    Para(region, 100, 380, 499, 479);
    ASSERT_EQ(ocrGetSameDangumiGRP(region), 0) << k.what;
    std::vector<size_t> sizes;
    for (Ro* g : Of(kClassGroup)) sizes.push_back(Children(g).size());
    EXPECT_EQ(sizes, k.sizes) << k.what;
  }
}

TEST_F(Grouping, ALongRuleAPlainTitleOrTwoContinuationsEndAGroup) {
  // The paragraphs are 400 wide. The rule from 60 to 539 is 480 wide, 1.2 times that, and parts
  // them; from 80 to 519 it is 440, 1.1 times, and they still join.
  struct Case {
    const char* what;
    int ruleX0, ruleX1;
    size_t seedGroup;
  } rules[] = {{"a rule 1.2 times as wide", 60, 539, 1}, {"a rule 1.1 times as wide", 80, 519, 2}};
  for (const Case& k : rules) {
    TearDown();
    SetUp();
    Para(region, 100, 100, 499, 199);
    Para(region, 100, 260, 499, 359);
    Rule(k.ruleX0, 225, k.ruleX1, 226, 0);
    ASSERT_EQ(ocrGetSameDangumiGRP(region), 0) << k.what;
    ASSERT_FALSE(Of(kClassGroup).empty());
    EXPECT_EQ(Children(Of(kClassGroup)[0]).size(), k.seedGroup) << k.what;
  }

  // Below a wide seed: a paragraph with a second one beside it, both within one character
  // of the group, ends it; a neighbour farther down is blocked and the first one joins.
  struct Beside {
    const char* what;
    int neighbourY0;
    bool neighbour;
    size_t seedGroup;
  } besides[] = {{"two continuations", 215, true, 1}, {"a neighbour lower down", 240, true, 2}, {"alone", 0, false, 2}};
  for (const Beside& k : besides) {
    TearDown();
    SetUp();
    Ro* seed = Para(region, 100, 100, 699, 199);
    Ro* below = Para(region, 100, 215, 389, 314);
    Ro* other = k.neighbour ? Para(region, 410, k.neighbourY0, 699, k.neighbourY0 + 99) : nullptr;
    ASSERT_EQ(ocrGetSameDangumiGRP(region), 0) << k.what;
    Ro* g = seed->parent;
    ASSERT_EQ(g->nodeClass, kClassGroup);
    EXPECT_EQ(Children(g).size(), k.seedGroup) << k.what;
    EXPECT_EQ(below->parent == g, k.seedGroup == 2) << k.what;
    if (other) {
      EXPECT_NE(other->parent, g) << k.what;
    }
  }

  // Going up from the widest paragraph, a plain title stops the growth: it is not joined,
  // nor the paragraph above it.
  TearDown();
  SetUp();
  Ro* above = Para(region, 100, 20, 479, 79);
  Ro* title = Para(region, 100, 100, 399, 139, 40, kClassTitle);
  Ro* seed = Para(region, 100, 160, 499, 359);
  ASSERT_EQ(ocrGetSameDangumiGRP(region), 0);
  EXPECT_EQ(Children(seed->parent), (std::vector<Ro*>{seed}));
  EXPECT_NE(title->parent, seed->parent);
  EXPECT_NE(above->parent, seed->parent);
  // Three groups mean the title and the paragraph above it were not joined to each other either.
  EXPECT_EQ(Of(kClassGroup).size(), 3u);
}

TEST_F(Grouping, VerticalTextGroupsRightToLeftAndStacksItsTiers) {
  region->dir = 1;
  // Marks the node and its chain of first children, which covers a Group down to its paragraph
  // because Group gives its node a single child.
  auto vertical = [](Ro* n) {
    for (Ro* m = n; m; m = m->childHead) m->dir = 1;
    return n;
  };
  Ro* left = vertical(Para(region, 420, 100, 519, 599));
  Ro* right = vertical(Para(region, 700, 100, 799, 599));
  Ro* middle = vertical(Para(region, 560, 100, 659, 599));
  ASSERT_EQ(ocrGetSameDangumiGRP(region), 0);
  ASSERT_EQ(Of(kClassGroup).size(), 1u);
  EXPECT_EQ(Read(), (std::vector<Ro*>{right, middle, left}));

  TearDown();
  SetUp();
  region->dir = 1;
  Ro* lower = vertical(Group(100, 450, 899, 749));
  Ro* upper = vertical(Group(100, 100, 899, 399));
  ASSERT_EQ(ocrGetDangumi(region), 0);
  ASSERT_EQ(Of(kClassColumnSet).size(), 1u);
  EXPECT_EQ(Read(), (std::vector<Ro*>{upper->childHead, lower->childHead}));
}

TEST_F(Grouping, GroupsSideBySideFormColumnSetsReadLeftToRight) {
  // The three narrow groups are 100 wide and about one character apart, and the fourth is 300 wide
  // at the same distance, so its width puts it in a set of its own. They are built out of order so
  // that the sort has work to do.
  Ro* g3 = Group(340, 100, 439, 599);
  Ro* g1 = Group(100, 100, 199, 599);
  Ro* g2 = Group(220, 100, 319, 599);
  Ro* wide = Group(460, 100, 759, 599);  // three times as wide
  ASSERT_EQ(ocrGetDangumi(region), 0);
  std::vector<Ro*> sets = Of(kClassColumnSet);
  ASSERT_EQ(sets.size(), 2u);
  EXPECT_EQ(Children(region).size(), 2u) << "every group is in a set";
  EXPECT_EQ(Children(sets[1]), (std::vector<Ro*>{wide}));
  ExpectBox(sets[0], 100, 100, 439, 599);
  std::vector<Ro*> read = Read();
  std::vector<Ro*> expected;
  for (Ro* g : {g1, g2, g3, wide}) expected.push_back(g->childHead);
  EXPECT_EQ(read, expected);
}

TEST_F(Grouping, LargerCharactersOrALongRuleKeepColumnsApart) {
  // The first group's characters twice the size of the rest: it stays alone.
  Ro* big = Group(100, 100, 299, 599, 40);
  Ro* a = Group(320, 100, 519, 599);
  Ro* b = Group(540, 100, 739, 599);
  ASSERT_EQ(ocrGetDangumi(region), 0);
  ASSERT_EQ(Of(kClassColumnSet).size(), 2u);
  EXPECT_EQ(Children(big->parent), (std::vector<Ro*>{big}));
  EXPECT_EQ(Children(a->parent), (std::vector<Ro*>{a, b}));

  // The groups are 200 tall and the rule stands in the gap between them. At 600, three times their
  // height, it keeps them apart; at 300, one and a half times, they share a set.
  struct Case {
    int ruleHeight;
    size_t sets;
  } cases[] = {{600, 2}, {300, 1}};
  for (const Case& k : cases) {
    TearDown();
    SetUp();
    Group(100, 100, 299, 299);
    Group(330, 100, 529, 299);
    Rule(314, 0, 315, k.ruleHeight - 1, 1);
    ASSERT_EQ(ocrGetDangumi(region), 0);
    EXPECT_EQ(Of(kClassColumnSet).size(), k.sets) << "a rule " << k.ruleHeight << " tall";
  }
}

TEST_F(Grouping, ATitleTakesTheBodyThatHangsUnderItsLeftHalf) {
  // The title runs from 100 to 899, so its middle is near 500: a body starting at 460 hangs under
  // the left half and one starting at 520 does not.
  struct Case {
    const char* what;
    int bodyX0, bodyX1, bodyY1;
    bool taken;
  } cases[] = {
      {"under the left half", 460, 879, 359, true},
      {"starting right of the middle", 520, 879, 339, false},
  };
  for (const Case& k : cases) {
    TearDown();
    SetUp();
    Ro* title = Group(100, 100, 899, 139, 40, kClassTitle);
    Ro* body = Group(k.bodyX0, 160, k.bodyX1, k.bodyY1);
    ASSERT_EQ(ocrGetTitleDang(region), 0) << k.what;
    std::vector<Ro*> sets = Of(kClassTitleColumnSet);
    ASSERT_EQ(sets.size(), 1u) << k.what;
    EXPECT_EQ(title->parent, sets[0]);
    EXPECT_EQ(body->parent == sets[0], k.taken) << k.what;
    if (k.taken) {
      EXPECT_EQ(body->localOrder, 424);
    }
  }

  // A title with text on all sides.
  TearDown();
  SetUp();
  // The four groups lie left, right, above and below, and the title's set must end up with the
  // title alone.
  Ro* title = Group(300, 300, 599, 339, 40, kClassSurroundedTitle);
  Group(0, 250, 249, 449);
  Group(650, 250, 899, 449);
  Group(300, 100, 599, 249);
  Group(300, 400, 599, 599);
  ASSERT_EQ(ocrGetTitleDang(region), 0);
  ASSERT_EQ(Of(kClassSurroundedTitleColumnSet).size(), 1u);
  EXPECT_EQ(Children(title->parent), (std::vector<Ro*>{title}));
}

// A title set over three body groups in a row.
class Chains : public Grouping {
 protected:
  // Three columns of 250 pixels, 20 apart, below a title that spans them. The pointers belong to
  // the page just built, so this has to run again after each SetUp. The flags go to the paragraphs
  // inside the first two groups.
  void Page(int secondY1, uint16_t firstFlags, uint16_t secondFlags) {
    titleSet = Set(100, 100, 899, 159, kClassTitleColumnSet, 40, kClassTitle);
    b1 = Group(100, 180, 349, 679);
    b2 = Group(370, 180, 619, secondY1);
    b3 = Group(640, 180, 889, 679);
    b1->childHead->flags = firstFlags;
    b2->childHead->flags = secondFlags;
  }
  Ro *titleSet = nullptr, *b1 = nullptr, *b2 = nullptr, *b3 = nullptr;
};

TEST_F(Chains, ATitleAndItsBodyReadAsOneTitleFirst) {
  Page(679, 0, 0);
  ASSERT_EQ(ocrGetHonbunDang(region), 0);
  std::vector<Ro*> units = Of(kClassTitleAndBody);
  ASSERT_EQ(units.size(), 1u);
  ASSERT_EQ(Children(region).size(), 1u);
  std::vector<Ro*> parts = Children(units[0]);
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_EQ(parts[0], titleSet);
  EXPECT_EQ(parts[1]->nodeClass, kClassBodyChain);
  EXPECT_EQ(Children(parts[1]), (std::vector<Ro*>{b1, b2, b3}));
  ExpectBox(units[0], 100, 100, 899, 679);
  std::vector<Ro*> expected{titleSet->childHead->childHead};
  for (Ro* g : {b1, b2, b3}) expected.push_back(g->childHead);
  EXPECT_EQ(Read(), expected);
}

TEST_F(Chains, ARuleOrAParagraphBreakEndsTheChain) {
  // The rule lies at row 700, just under the first group's end at 679. A second group reaching 799
  // passes it and the chain stops after the first; one ending at 679 does not. Without a rule,
  // flag 2 on the first paragraph stands for a short end, which breaks the chain unless flag 1 on
  // the second stands for an indented start.
  struct Case {
    const char* what;
    bool rule;
    int secondY1;
    uint16_t firstFlags, secondFlags;
    size_t chained;
  } cases[] = {
      {"a rule under the first, the second reaching below it", true, 799, 0, 0, 1},
      {"a rule under the first, the second ending above it", true, 679, 0, 0, 3},
      {"the first ends short, the second starts flush", false, 679, 2, 0, 1},
      {"the first ends short, the second starts indented", false, 679, 2, 1, 3},
  };
  for (const Case& k : cases) {
    TearDown();
    SetUp();
    Page(k.secondY1, k.firstFlags, k.secondFlags);
    if (k.rule) Rule(90, 700, 360, 701, 0);
    ASSERT_EQ(ocrGetHonbunDang(region), 0) << k.what;
    ASSERT_EQ(Of(kClassTitleAndBody).size(), 1u) << k.what;
    EXPECT_EQ(Children(b1->parent).size(), k.chained) << k.what;
    // Chained groups have moved under the body chain, so the region keeps the rest: 3 - 1 = 2 when
    // the chain ends at once.
    EXPECT_EQ(Of(kClassGroup).size(), 3 - k.chained) << k.what;
  }
}

TEST_F(Grouping, ColumnSetsCloseTogetherReadAsOneArticle) {
  struct Case {
    const char* what;
    int gap;
    size_t articles;
  } cases[] = {{"20 characters apart", 400, 1}, {"31 characters apart", 620, 2}};
  for (const Case& k : cases) {
    TearDown();
    SetUp();
    Set(100, 0, 899, 149);
    // The gap is the difference of the facing edges, 149 and 149 + gap, so 400 / 20 gives 20
    // characters and 620 / 20 gives 31.
    Set(100, 149 + k.gap, 899, 299 + k.gap);
    ASSERT_EQ(ocrGetNews(region), 0) << k.what;
    EXPECT_EQ(Of(kClassArticle).size(), k.articles) << k.what;
    EXPECT_EQ(Children(region).size(), k.articles) << k.what;
  }
}

TEST_F(Grouping, RulesAcrossMostOfThePageOrTheRegionPartArticles) {
  // Stacked sets with a rule across 90 % of the page between them.
  for (bool title : {false, true}) {
    TearDown();
    SetUp();
    Set(300, 0, 699, 149, kClassColumnSet, 20, title ? kClassTitle : 0);
    Set(300, 300, 699, 449);
    Rule(50, 220, 949, 221, 0);
    ASSERT_EQ(ocrGetNews(region), 0);
    EXPECT_EQ(Of(kClassArticle).size(), 2u) << (title ? "under a title" : "plain");
  }

  // A rule of 60 % of the page only underlines a one-line title with two sets beneath it.
  struct Under {
    int ruleX0, ruleX1;
    size_t articles;
  } unders[] = {{200, 799, 1}, {50, 949, 2}};
  for (const Under& k : unders) {
    TearDown();
    SetUp();
    Ro* title = Set(200, 100, 499, 139, kClassColumnSet, 40, kClassTitle);
    Ro* left = Set(200, 170, 479, 499);
    Ro* right = Set(510, 170, 789, 499);
    Rule(k.ruleX0, 150, k.ruleX1, 151, 0);
    ASSERT_EQ(ocrGetNews(region), 0);
    ASSERT_EQ(Of(kClassArticle).size(), k.articles) << k.ruleX1 - k.ruleX0 + 1;
    EXPECT_EQ(left->parent, right->parent);
    EXPECT_EQ(title->parent == left->parent, k.articles == 1);
  }

  // A vertical rule between two sets side by side in a region of half the page: 74 % of the
  // region parts them, 68 % does not (both more than 1.5 times the sets).
  struct Beside {
    int ruleY1;
    size_t articles;
  } besides[] = {{419, 2}, {389, 1}};
  for (const Beside& k : besides) {
    TearDown();
    SetUp();
    // The region is cut to 500 rows so that its height differs from the page's: rows 50 to 419 are
    // 370 of 500, 74 %, and 50 to 389 are 340, 68 %. Both exceed 300, which is 1.5 times the sets'
    // 200 rows.
    set_rect(region, 0, 0, 999, 499);
    Set(100, 50, 449, 249);
    Set(500, 50, 849, 249);
    Rule(474, 50, 475, k.ruleY1, 1);
    ASSERT_EQ(ocrGetNews(region), 0);
    EXPECT_EQ(Of(kClassArticle).size(), k.articles) << k.ruleY1;
  }
}

TEST_F(Grouping, ATitleInTheMiddleOfASetMakesAnArticleAroundIt) {
  Ro* large = Set(100, 100, 899, 899);
  Ro* inside = Set(150, 150, 299, 299);
  // Centred exactly on the large set: 100 to 899 and 400 to 599 share the middle 499.5 across, and
  // 480 to 519 has the same middle down the page.
  Ro* title = Set(400, 480, 599, 519, kClassSurroundedTitleColumnSet, 40, kClassSurroundedTitle);
  Ro* apart = Set(100, 950, 899, 999);
  ASSERT_EQ(ocrGetNews(region), 0);
  std::vector<Ro*> around = Of(kClassArticleAroundTitle);
  ASSERT_EQ(around.size(), 1u);
  for (Ro* s : {large, inside, title}) EXPECT_EQ(s->parent, around[0]);
  EXPECT_EQ(apart->parent->nodeClass, kClassArticle);

  // Off the centre, its pieces join the set that encloses it.
  TearDown();
  SetUp();
  large = Set(100, 100, 899, 899);
  title = Set(150, 700, 349, 739, kClassSurroundedTitleColumnSet, 40, kClassSurroundedTitle);
  // Taken before the call, because the title's own set is gone afterwards and its group hangs
  // under the enclosing set.
  Ro* piece = title->childHead;
  ASSERT_EQ(ocrGetNews(region), 0);
  EXPECT_TRUE(Of(kClassArticleAroundTitle).empty());
  EXPECT_TRUE(Of(kClassSurroundedTitleColumnSet).empty());
  EXPECT_EQ(piece->parent, large);
  EXPECT_EQ(large->parent->nodeClass, kClassArticle);
}

// Each grouping step fails when no work table is free, and gives back what it took.
TEST_F(Grouping, WithoutWorkTablesEveryStepFailsAndHoldsNothing) {
  Ro* title = Group(100, 100, 899, 139, 40, kClassTitle);
  (void)title;
  Group(100, 160, 899, 359);
  using Step = int (*)(Ro*);
  // The page is not rebuilt between runs, so a step works on what the earlier ones left; the
  // checks are therefore about tables and return values, not about the tree.
  for (Step step : {ocrGetSameDangumiGRP, ocrGetTitleDang, ocrGetHonbunDang, ocrGetDangumi, ocrGetNews}) {
    for (int free = 0; free < 5; ++free) {
      // Holding 5 - free tables leaves the step that many to take. With 0 left it must fail; with
      // 1 to 4 it may succeed or fail, but five must be obtainable again afterwards.
      std::vector<Ro*> held(size_t(5 - free), nullptr);
      for (Ro*& t : held) ASSERT_EQ(ocrSetWork(&t), 0);
      int r = step(region);
      EXPECT_TRUE(r == -1 || r == 0);
      for (Ro* t : held) ocrReleaseWork(t);
      if (free == 0) {
        EXPECT_EQ(r, -1);
      }
      Ro* all[5] = {};
      for (Ro*& t : all) EXPECT_EQ(ocrSetWork(&t), 0) << "a table was kept";
      for (Ro* t : all) ocrReleaseWork(t);
    }
  }
}

}  // namespace
