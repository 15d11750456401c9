// The structure analysis of the reading order: article regions, the placement of blocks and
// objects, paragraph marks, frame tables, line groups, title kinds, objects in the flow, the
// added separators and the shrinking of objects, on hand-built input records and order trees.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <deque>
#include <vector>

#include "ArticleRegions.h"
#include "OrderClassSorts.h"
#include "OrderPredicates.h"
#include "OrderTreeFixture.h"
#include "PageNumbers.h"
#include "RegionTreeFixture.h"
#include "ReadingFlow.h"
#include "StructureAnalysis.h"

namespace {

// Walks a sibling list by its next links; a null head gives an empty vector, so tests can check
// the size of a list that may hold nothing.
std::vector<Ro*> List(Ro* head) {
  std::vector<Ro*> v;
  for (; head; head = head->next) v.push_back(head);
  return v;
}

// Input records of a 1000 x 1000 page, with the solid-line and non-text tables as the front
// end fills them.
class InputRecords : public Tree {
 protected:
  // Slot 0 of the record array is the page itself, with inclusive corners 0 to 999, and mUsed
  // starts at 1 so that new records land behind it. The loops over cases call TearDown and SetUp
  // again to start from this state.
  void SetUp() override {
    Tree::SetUp();
    mImage.height = 1000;
    ocrJDoc.rect = &mRect;
    ocrJDoc.records = mSai.data();
    mSai[0] = Sai{};
    mSai[0].code = kCodePage;
    set_rect(&mSai[0], 0, 0, 999, 999);
    mUsed = 1;
  }
  // Fills the next array slot and links it twice: by next behind the record made before it,
  // whatever its parent, and by sibling at the end of one of the parent's two lists. Order of
  // creation is therefore order in both chains. Pointers returned stay valid because the array
  // never moves; it has room for 39 records besides the page.
  Sai* Record(Sai* parent, uint16_t code, int x0, int y0, int x1, int y1, int dir = 0, int lines = 3) {
    Sai* s = &mSai[size_t(mUsed)];
    *s = Sai{};
    s->code = code;
    set_rect(s, x0, y0, x1, y1);
    s->dir = int16_t(dir);
    s->cwidth = 20;
    s->lines = uint16_t(lines);
    s->parent = parent;
    mSai[size_t(mUsed - 1)].next = s;
    ++mUsed;
    // The code must be set by now, since the kind of record decides between the parent's text list
    // and its non-text list.
    Sai** head = ocrIsSentenceSai(s) ? &parent->textHead : &parent->nonTextHead;
    while (*head) head = &(*head)->sibling;
    *head = s;
    // Rules and other non-text records also need an entry in the document tables; text gets none.
    // The two tables are filled in step with the records, at any depth of nesting.
    if (code == kCodeVRule || code == kCodeHRule) {
      Ro* line = &ocrJDoc.lines[ocrJDoc.lineCount++];
      ocrSai2RoCopy(s, line);
      // Set after the copy so that the rule's own code decides the direction: callers leave the
      // dir argument at 0 even for vertical rules.
      line->dir = code == kCodeVRule ? 1 : 0;
    } else if (!ocrIsSentenceSai(s)) {
      ocrSai2RoCopy(s, &ocrJDoc.objects[ocrJDoc.objectCount++]);
    }
    return s;
  }
  Sai* Page() { return &mSai[0]; }
  // The root takes the page's box from slot 0, then its code and class are overwritten, so the
  // order after the copy matters. It is also published as ocrJRoot, which the stages called
  // without an argument depend on.
  Ro* Root() {
    Ro* root = ocrMakeLeaf();
    ocrSai2RoCopy(&mSai[0], root);
    root->code = kCodeGroup;
    root->nodeClass = kClassRoot;
    ocrJRoot = root;
    return root;
  }
  TargetRect mRect{0, 0, 1000, 1000};
  std::array<Sai, 40> mSai{};
  int mUsed = 1;
};

// Each case draws one rule and counts the regions it leaves. A rule from 0 to 949 is 950 of 1000
// pixels and cuts by its length alone; one from 0 to 699 cuts only if the nearest texts on both
// sides are clearly shorter. Beside it a text ending at 629 still passes and one ending at 639
// does not.
TEST_F(InputRecords, LongRulesCutThePageIntoRegions) {
  struct Text {
    int x1, y0, y1;
  };
  struct Case {
    const char* what;
    // For a vertical rule the two numbers swap axes: ruleY0 is its left edge and ruleX1 its bottom
    // end.
    int ruleX1, ruleY0;
    bool vertical;
    std::vector<Text> texts;
    int regions;
  } cases[] = {
      {"95 %, whatever the text", 949, 500, false, {{999, 100, 200}, {999, 700, 800}}, 2},
      {"70 %, texts above and below narrower by more than a tenth", 699, 500, false, {{599, 100, 200}, {629, 700, 800}}, 2},
      {"70 %, the wider text not a tenth shorter", 699, 500, false, {{599, 100, 200}, {639, 700, 800}}, 1},
      // The nearest text above is the first text record: it takes part.
      {"70 %, the first text record is the wide one", 699, 500, false, {{649, 300, 400}, {199, 100, 200}, {199, 700, 800}}, 1},
      {"70 %, no text at all", 699, 500, false, {}, 1},
      {"95 %, ending within 5 pixels of the edge", 949, 3, false, {}, 1},
      {"95 % down the page", 949, 500, true, {}, 2},
  };
  for (const Case& c : cases) {
    // Records, rules and tree of the previous case must go first, or its rule would cut this page
    // as well.
    TearDown();
    SetUp();
    for (const Text& t : c.texts) Record(Page(), kCodeText, 0, t.y0, t.x1, t.y1);
    if (c.vertical) Record(Page(), kCodeVRule, c.ruleY0, 0, c.ruleY0 + 2, c.ruleX1);
    else Record(Page(), kCodeHRule, 0, c.ruleY0, c.ruleX1, c.ruleY0 + 2);
    Ro* root = Root();
    ASSERT_EQ(ocrMakeBigNewsTree(0), 0) << c.what;
    std::vector<Ro*> regions = Children(root);
    ASSERT_EQ(int(regions.size()), c.regions) << c.what;
    for (Ro* g : regions) EXPECT_EQ(g->nodeClass, kClassArticleRegion) << c.what;
    if (c.regions == 2) {
      // The cut falls directly before the rule: with the rule at 500 to 502 the first region ends
      // at 499 and the second starts at 500, so the rule itself lies inside the second.
      EXPECT_EQ(c.vertical ? regions[0]->x1 : regions[0]->y1, 499) << c.what;
      EXPECT_EQ(c.vertical ? regions[1]->x0 : regions[1]->y0, 500) << c.what;
      EXPECT_EQ(c.vertical ? regions[1]->x1 : regions[1]->y1, 999) << c.what;
    }
    for (const Text& t : c.texts) {
      // Looking at y alone is enough because the vertical case has no texts. With a single region
      // the index is 0 for upper and lower texts alike.
      bool upper = t.y1 < 500;
      Ro* g = regions[c.regions == 2 && !upper ? 1 : 0];
      bool found = false;
      // The top edge identifies a text, as no two texts of one case share it.
      for (Ro* b : List(g->blkHead)) found |= b->y0 == t.y0;
      EXPECT_TRUE(found) << c.what << ": the text at " << t.y0 << " hangs in the region of its centre";
    }
  }
  // With the argument 1 the same kind of rule, 950 pixels long, no longer cuts, and the one region
  // gets the framed class instead of the article class.
  TearDown();
  SetUp();
  Record(Page(), kCodeText, 0, 100, 999, 200);
  Record(Page(), kCodeHRule, 0, 500, 949, 502);
  Ro* root = Root();
  ASSERT_EQ(ocrMakeBigNewsTree(1), 0);
  ASSERT_EQ(Children(root).size(), 1u) << "one flow: one region";
  EXPECT_EQ(root->childHead->nodeClass, kClassFramedRegion);
}

// Three objects take different ways through the same call. Boxes get a class of their own and one
// region of matching class below them; the sub-page keeps no class and gets an article region, as
// a page would. In both forms the text hangs in the region below, not on the object.
TEST_F(InputRecords, ObjectsBecomeBoxesOrSubPages) {
  // A table, always a box: its text takes its section's head component.
  rectblock head{};
  // Ten pixels larger on each side than the record of the text below, except the bottom and right
  // which also differ by ten, so the box found on the cell later tells which of the two was used.
  set_rect(&head, 100, 100, 380, 140);
  sectionblock section{};
  section.headComponent = &head;
  Sai* table = Record(Page(), kCodeTable, 50, 50, 450, 450);
  Record(table, kCodeText, 110, 110, 370, 130, 0, 1)->section = &section;
  // A picture with a label on a fifth of it: a box.
  Sai* captioned = Record(Page(), kCodePicture, 500, 0, 899, 399);
  // 160 x 200 pixels of text on a picture of 400 x 400: 32000 of 160000, a fifth.
  Record(captioned, kCodeText, 520, 20, 679, 219);
  // A picture half covered by text of several lines: cut like a page.
  Sai* covered = Record(Page(), kCodePicture, 500, 500, 899, 899);
  // Two texts of 400 x 100 pixels cover 80000 of 160000, exactly half, and each has the three
  // lines that Record gives by default.
  Record(covered, kCodeText, 500, 500, 899, 599);
  Record(covered, kCodeText, 500, 700, 899, 799);
  Record(Page(), kCodeHRule, 0, 960, 999, 962);  // a cut below the objects
  Ro* root = Root();
  ASSERT_EQ(ocrMakeBigNewsTree(0), 0);
  std::vector<Ro*> regions = Children(root);
  ASSERT_EQ(regions.size(), 2u);
  // The objects lie above the cut at 960, so they hang in the first region, in the order their
  // records were made.
  std::vector<Ro*> objects = List(regions[0]->subHead);
  ASSERT_EQ(objects.size(), 3u);

  Ro* t = objects[0];
  EXPECT_EQ(t->nodeClass, kClassTableObject);
  ASSERT_NE(t->childHead, nullptr);
  EXPECT_EQ(t->childHead->nodeClass, kClassTableRegion);
  ASSERT_EQ(List(t->childHead->blkHead).size(), 1u);
  Ro* cell = t->childHead->blkHead;
  EXPECT_EQ(cell->nodeClass, kClassTableText);
  EXPECT_EQ(cell->dir, 0);
  // This is the box of the head component; the record itself was 110, 110, 370, 130.
  ExpectBox(cell, 100, 100, 380, 140);
  EXPECT_EQ(t->blkHead, nullptr);

  Ro* p = objects[1];
  EXPECT_EQ(p->nodeClass, kClassFramedObject);
  ASSERT_NE(p->childHead, nullptr);
  EXPECT_EQ(p->childHead->nodeClass, kClassFramedRegion);
  ASSERT_NE(p->childHead->blkHead, nullptr);
  EXPECT_EQ(p->childHead->blkHead->nodeClass, kClassFramedText);

  Ro* s = objects[2];
  EXPECT_EQ(s->nodeClass, kClassUnset) << "a sub-page is no box";
  ASSERT_NE(s->childHead, nullptr);
  EXPECT_EQ(s->childHead->nodeClass, kClassArticleRegion);
  EXPECT_EQ(List(s->childHead->blkHead).size(), 2u);
  EXPECT_EQ(s->blkHead, nullptr);
}

// Runs the whole analysis as one flow, then the ordering on its result. The inner picture must end
// up in the flow of the outer picture's region, and a wrapper appears only where a region has text
// of its own.
TEST_F(InputRecords, OneFlowBoxesAPictureOfPicturesAndStillOrdersThePage) {
  Record(Page(), kCodeText, 0, 0, 999, 99);
  Sai* outer = Record(Page(), kCodePicture, 100, 200, 899, 899);
  Record(outer, kCodeInnerPicture, 200, 300, 399, 499);
  Ro* root = Root();
  ASSERT_EQ(ocrAnalyzeStructure(1), 0);
  ASSERT_EQ(Children(root).size(), 1u);
  Ro* page = root->childHead;
  EXPECT_EQ(page->nodeClass, kClassFramedRegion);
  std::vector<Ro*> flow = Children(page);
  ASSERT_EQ(flow.size(), 2u) << "the wrapper of the page's text, and the picture";
  Ro* picture = flow[1];
  EXPECT_EQ(picture->code, kCodePicture);
  EXPECT_EQ(picture->nodeClass, kClassFramedObject);
  Ro* content = picture->childHead;
  ASSERT_NE(content, nullptr);
  EXPECT_EQ(content->nodeClass, kClassFramedRegion);
  std::vector<Ro*> inside = Children(content);
  ASSERT_EQ(inside.size(), 1u) << "no wrapper: the region holds no text";
  EXPECT_EQ(inside[0]->code, kCodeInnerPicture);
  EXPECT_EQ(inside[0]->nodeClass, kClassPictureInFlow);
  // The ordering must also cope with a region whose only child is a picture.
  EXPECT_EQ(ocrPutInOrder(root), 0);
}

// With two work tables free the grouping of paragraphs cannot start: the stage ends with its
// failure and holds no table; the next stage on the same records runs through.
TEST_F(InputRecords, AGroupingStepWithoutItsTablesEndsTheStage) {
  // The failing round comes first, so the clean round after it also shows that nothing of the
  // failure carries over.
  for (int held : {3, 0}) {
    TearDown();
    SetUp();
    Record(Page(), kCodeText, 100, 100, 899, 299);
    Record(Page(), kCodeText, 100, 400, 899, 599);
    Ro* root = Root();
    std::vector<Ro*> tables(size_t(held), nullptr);
    // Holding three of the five work tables leaves two for the analysis, which is too few.
    for (Ro*& t : tables) ASSERT_EQ(ocrSetWork(&t), 0);
    EXPECT_EQ(ocrAnalyzeStructure(0), held ? -1 : 0) << held;
    // The test's own tables go back first; only then does taking all five show whether the stage
    // kept one.
    for (Ro* t : tables) ocrReleaseWork(t);
    Ro* all[5] = {};
    for (Ro*& t : all) EXPECT_EQ(ocrSetWork(&t), 0) << held;
    for (Ro* t : all) ocrReleaseWork(t);
    if (!held) {
      EXPECT_EQ(ocrPutInOrder(root), 0);
    }
  }
}

TEST_F(InputRecords, BlocksAreMarkedWhereParagraphsStartAndEnd) {
  struct Case {
    const char* what;
    int dir;
    int thickness;
    // Positions along the reading direction: the first two lines' starts, the last line's end, and
    // the end of the line before it, which serves as the measure.
    int firstStart, secondStart, lastEnd, beforeEnd;
    uint16_t flags;
  } cases[] = {
      {"indented by a line, ending three lines short", 0, 20, 120, 100, 440, 500, 3},
      {"flush, ending just under two lines short", 0, 20, 100, 100, 461, 500, 0},
      {"indented only", 0, 20, 121, 100, 500, 500, 1},
      {"lines 16 high are not judged", 0, 16, 120, 100, 440, 500, 0},
      {"vertical: the same down the columns", 1, 20, 120, 100, 440, 500, 3},
      {"open direction: no marks", 2, 20, 120, 100, 440, 500, 0},
  };
  for (const Case& c : cases) {
    std::deque<sectionline> lines(3);
    sectionblock section{};
    auto line = [&](int k, int start, int end) {
      // The lines are stacked 30 apart across the reading direction, at 10, 40 and 70, so they
      // stay apart at either thickness.
      int a0 = 10 + 30 * k, a1 = a0 + c.thickness - 1;
      // In vertical text start and end run along y and the thickness along x, so one set of
      // numbers serves both directions.
      if (c.dir == 1) set_rect(&lines[size_t(k)], a0, start, a1, end);
      else set_rect(&lines[size_t(k)], start, a0, end, a1);
    };
    line(0, c.firstStart, 500);
    line(1, c.secondStart, c.beforeEnd);
    line(2, 100, c.lastEnd);
    // The outer links must be null: they bound the list between lineHead and lineTail.
    for (int k = 0; k < 3; ++k) {
      lines[size_t(k)].prev = k ? &lines[size_t(k - 1)] : nullptr;
      lines[size_t(k)].next = k < 2 ? &lines[size_t(k + 1)] : nullptr;
    }
    section.lineHead = &lines[0];
    section.lineTail = &lines[2];
    Sai record{};
    record.code = kCodeText;
    record.section = &section;
    record.dir = int16_t(c.dir);
    if (c.dir == 1) set_rect(&record, 10, 100, 99, 500);
    else set_rect(&record, 100, 10, 500, 99);
    Ro* region = ocrMakeLeaf();
    // The leaf is made from the record and hung in the region's block list in one step; a fresh
    // region per case keeps it the only block there.
    Ro* leaf = joinBLKSai(&record, region, 0);
    ASSERT_NE(leaf, nullptr);
    EXPECT_EQ(leaf->flags, c.flags) << c.what;
    EXPECT_EQ(region->blkHead, leaf);
  }
}

// A region with one frame table in its list C, on a hand-built tree.
class Frames : public Tree {
 protected:
  // Makes a new root each time, so every case of a loop works on a tree of its own without a new
  // SetUp.
  Ro* Region(int x0, int y0, int x1, int y1, uint16_t dir) {
    root = ocrMakeLeaf();
    Ro* g = Leaf(root, x0, y0, x1, y1, kCodeGroup, dir);
    g->nodeClass = kClassArticleRegion;
    return g;
  }
  // The frame hangs in list C of the region, its texts one level deeper, in the block list of a
  // group inside it. The lines argument is stored on the frame as given and is independent of the
  // number of texts.
  Ro* Frame(Ro* region, int x0, int y0, int x1, int y1, uint16_t dir, int lines, int texts) {
    Ro* d = ocrMakeLeaf();
    set_rect(d, x0, y0, x1, y1);
    d->code = kCodeFrameTable;
    d->dir = dir;
    d->lines = uint16_t(lines);
    ocrAppendList(region, RoList::ListC, d);
    Ro* inside = Leaf(d, x0, y0, x1, y1, kCodeGroup);
    for (int k = 0; k < texts; ++k) {
      Ro* b = ocrMakeLeaf();
      set_rect(b, x0, y0 + k * 10, x1, y0 + k * 10 + 9);
      b->code = kCodeText;
      ocrAppendList(inside, RoList::Blocks, b);
    }
    return d;
  }
  Ro* root = nullptr;
};

// The region is 700 wide (100 to 799); a frame ending at 499 is 400 wide, one ending at 899 is 800
// wide and sticks out. Five lines pass at any width, eight need a further reason. Direction comes
// before all of this: three lines and one narrow text still stay out when the directions differ,
// unless the page is one flow.
TEST_F(Frames, FrameTablesThatReadWithTheTextBecomeParagraphs) {
  struct Case {
    const char* what;
    uint16_t frameDir;
    int lines, texts, frameX1;
    bool blockAbove;
    int flowFlag;
    bool moves;
  } cases[] = {
      {"fewer than six lines", 0, 5, 2, 899, false, 0, true},
      {"not wider than the region, one text", 0, 8, 1, 499, false, 0, true},
      {"wider than the region, two texts", 0, 8, 2, 899, false, 0, false},
      {"a block of the region as wide, close above", 0, 8, 2, 899, true, 0, true},
      {"another direction", 1, 3, 1, 499, false, 0, false},
      {"another direction, one flow", 1, 3, 1, 499, false, 1, true},
  };
  for (const Case& c : cases) {
    Ro* g = Region(100, 0, 799, 999, 0);
    if (c.blockAbove) {
      Ro* t = ocrMakeLeaf();
      // As wide as the frame and ending at 379, which leaves 20 rows before the frame at 400, as
      // much as the block's cwidth.
      set_rect(t, 100, 300, 899, 379);
      t->code = kCodeText;
      t->cwidth = 20;
      ocrAppendList(g, RoList::Blocks, t);
    }
    Ro* d = Frame(g, 100, 400, c.frameX1, 599, c.frameDir, c.lines, c.texts);
    ocrMoveFrame(root, c.flowFlag);
    // Moving means leaving list C and becoming the last block of the region, behind the block
    // above if there is one. The three checks must agree, so a frame left in both lists or without
    // its new class fails.
    EXPECT_EQ(d->parent == g && g->blkTail == d, c.moves) << c.what;
    EXPECT_EQ(g->subHead == nullptr, c.moves) << c.what;
    EXPECT_EQ(d->nodeClass == kClassFrameTableParagraph, c.moves) << c.what;
  }
}

// Three one-line blocks, 20 high with 40 pixels between them, share the rows 100 to 119. They are
// replaced among the region's children by one group spanning 0 to 379, which holds them from left
// to right and still counts as one line.
TEST_F(RegionTree, PiecesOfOneLineBecomeALineGroup) {
  Ro* a = Block(0, 100, 99, 119, 1);
  Ro* b = Block(140, 100, 239, 119, 1);
  Ro* c = Block(280, 100, 379, 119, 1);
  ASSERT_EQ(ocrMakeDanrakuTree(region), 0);
  std::vector<Ro*> kids = Children(region);
  ASSERT_EQ(kids.size(), 1u);
  Ro* group = kids[0];
  EXPECT_EQ(group->nodeClass, kClassLineGroup);
  EXPECT_EQ(group->code, kCodeGroup);
  EXPECT_EQ(group->lines, 1);
  EXPECT_EQ(group->x0, 0);
  EXPECT_EQ(group->x1, 379);
  EXPECT_EQ(Children(group), (std::vector<Ro*>{a, b, c}));
  for (Ro* f : {a, b, c}) EXPECT_EQ(f->nodeClass, kClassLineFragment);
  // The blocks have been moved into the tree, not copied.
  EXPECT_EQ(region->blkHead, nullptr);
}

// The rule at 258 stands in the gap between the second block (ends at 239) and the third (starts
// at 280), so only the first two join. In the lower pair the tops agree, but a block of two lines
// cannot be a piece of one line.
TEST_F(RegionTree, ARuleOrASecondLineKeepsBlocksApart) {
  Ro* a = Block(0, 100, 99, 119, 1);
  Ro* b = Block(140, 100, 239, 119, 1);
  Ro* c = Block(280, 100, 379, 119, 1);
  Rule(258, 80, 259, 140, 1);
  Ro* two = Block(0, 300, 299, 344, 2);
  Ro* one = Block(340, 300, 599, 319, 1);
  ASSERT_EQ(ocrMakeDanrakuTree(region), 0);
  std::vector<Ro*> kids = Children(region);
  ASSERT_EQ(kids.size(), 4u);
  EXPECT_EQ(kids[0]->nodeClass, kClassLineGroup);
  EXPECT_EQ(Children(kids[0]), (std::vector<Ro*>{a, b}));
  EXPECT_EQ(kids[1], c);
  EXPECT_EQ(c->nodeClass, kClassParagraph);
  EXPECT_EQ(kids[2], two);
  EXPECT_EQ(two->nodeClass, kClassParagraph);
  EXPECT_EQ(kids[3], one);
  EXPECT_EQ(one->nodeClass, kClassParagraph);
}

// The kind depends on what surrounds the title: first a text directly below that is wider on both
// sides (80 to 520 around 100 to 499), then neighbours on all sides with and without a rule in
// between.
TEST_F(RegionTree, TitlesTakeTheirKind) {
  // A title over a block that covers it and reads as it does.
  Ro* title = Leaf(region, 100, 0, 499, 29, kCodeTitle);
  title->lines = 1;
  Leaf(region, 80, 50, 520, 300, kCodeText)->lines = 5;
  ocrSetTitleAtt(region);
  EXPECT_EQ(title->nodeClass, kClassTitleWithText);

  // Text on all four sides, the block below too narrow to carry it.
  struct Case {
    bool rule;
    uint16_t kind;
  } cases[] = {{true, kClassTitle}, {false, kClassSurroundedTitle}};
  for (const Case& c : cases) {
    // Clears the tree of the first title or of the previous case, whose leaves would count as
    // neighbours.
    TearDown();
    SetUp();
    Ro* t = Leaf(region, 300, 300, 500, 330, kCodeTitle);
    t->lines = 1;
    Leaf(region, 0, 250, 250, 400);
    Leaf(region, 550, 250, 900, 400);
    Leaf(region, 300, 100, 500, 200);
    Leaf(region, 350, 400, 450, 600);
    Rule(0, 10, 999, 11, 0);  // a rule above the text above does not close the title off
    // Lies between the text above, which ends at 200, and the title, which starts at 300. It is
    // the only difference between the two cases and turns a surrounded title into a plain one.
    if (c.rule) Rule(250, 250, 550, 251, 0);
    Rule(0, 800, 999, 801, 0);
    ocrSetTitleAtt(region);
    EXPECT_EQ(t->nodeClass, c.kind) << c.rule;
  }
}

// Both members of list C go in together and only the picture comes out, as the last child behind
// the text; the rule is then head and tail of the list at once.
TEST_F(RegionTree, ObjectsJoinTheFlowAndRulesStay) {
  Ro* picture = Leaf(region, 0, 0, 99, 99);
  // Leaf hangs its node among the children, so the picture is unlinked there before it can enter
  // list C.
  ocrDeleteLeaf(picture);
  picture->code = kCodePicture;
  Ro* rule = ocrMakeLeaf();
  set_rect(rule, 200, 0, 201, 999);
  rule->code = kCodeVRule;
  for (Ro* m : {picture, rule}) ocrAppendList(region, RoList::ListC, m);
  Leaf(region, 300, 0, 999, 99);
  ocrMoveNonText(root);
  EXPECT_EQ(region->childTail, picture);
  EXPECT_EQ(picture->nodeClass, kClassPictureInFlow);
  EXPECT_EQ(region->subHead, rule);
  EXPECT_EQ(region->subTail, rule);
}

// Two blocks of three lines end at 159 and 162, close enough to count as ending together. The
// separator takes the two rows after the lower end, 163 and 164, and spans both blocks from 0 to
// 619.
TEST_F(RegionTree, BlocksThatEndTogetherGetASeparator) {
  struct Case {
    const char* what;
    bool third;
    // With a height of 164 the last row is 163, so the separator's second row would fall outside
    // the image and none is added.
    int imageHeight;
    bool rule;
  } cases[] = {
      {"a pair with nothing below", false, 1000, true},
      {"a block continues under the right one", true, 1000, false},
      {"at the image bottom", false, 164, false},
  };
  for (const Case& c : cases) {
    TearDown();
    SetUp();
    mImage.height = c.imageHeight;
    Block(0, 100, 299, 159, 3);
    Block(320, 103, 619, 162, 3);
    // Starts at 182 and spans 469 to 768, so it lies under part of the right block only; that is
    // enough to prevent the separator.
    if (c.third) Block(469, 182, 768, 241, 3);
    ASSERT_EQ(analyzeFromBottom(root), 0) << c.what;
    std::vector<Ro*> added = List(region->subHead);
    ASSERT_EQ(added.size(), c.rule ? 1u : 0u) << c.what;
    // A separator is entered twice, as a node in the region's list and as a line of the document,
    // and both must carry its class.
    EXPECT_EQ(ocrJDoc.lineCount, c.rule ? 1 : 0) << c.what;
    if (c.rule) {
      Ro* r = added[0];
      EXPECT_EQ(r->nodeClass, kClassSeparatorRule);
      EXPECT_EQ(r->code, kCodeHRule);
      EXPECT_EQ(r->dir, 0);
      ExpectBox(r, 0, 163, 619, 164, "two pixels under both");
      EXPECT_EQ(ocrJDoc.lines[0].nodeClass, kClassSeparatorRule);
      EXPECT_EQ(ocrJDoc.lines[0].y0, 163);
    }
  }
}

// The same rule turned by a quarter: the blocks lie one above the other, and their left edges 700
// and 703 take the place of the bottoms. The two columns before the smaller one, 698 and 699, hold
// the separator, from the top of the first block to the end of the second.
TEST_F(RegionTree, VerticalRegionsGetTheirSeparatorLeftOfBoth) {
  region->dir = 1;
  Block(700, 0, 759, 299, 3, kCodeText, 1);
  Block(703, 320, 762, 619, 3, kCodeText, 1);
  ASSERT_EQ(analyzeFromBottom(root), 0);
  ASSERT_NE(region->subHead, nullptr);
  Ro* r = region->subHead;
  EXPECT_EQ(r->code, kCodeVRule);
  ExpectBox(r, 698, 0, 699, 619);
}

// The box becomes the union of the texts: left and bottom come from the first (100, 399), top and
// right from the second (150, 599). Both the picture and the group inside it shrink.
TEST_F(RegionTree, ObjectsShrinkToTheirText) {
  Ro* picture = Leaf(root, 0, 0, 999, 999, kCodePicture);
  Ro* content = Leaf(picture, 0, 0, 999, 999, kCodeGroup);
  Leaf(content, 100, 200, 299, 399);
  Leaf(content, 500, 150, 599, 249);
  Ro* empty = Leaf(root, 10, 10, 49, 49, kCodePicture);
  Leaf(empty, 10, 10, 49, 49, kCodeGroup);
  ASSERT_EQ(modifyNonTextNWS(root), 0);
  for (Ro* n : {picture, content}) ExpectBox(n, 100, 150, 599, 399);
  ExpectBox(empty, 10, 10, 49, 49, "no text: the box stays");
}

// On a page 1000 high the last fifth starts at 800, where all three candidates lie. Only the
// horizontal one with nothing under it is taken out of its region and put at the end of the root,
// inside a chain of wrappers.
TEST_F(RegionTree, OneLineNumbersOfTheBottomFifthAreReadLast) {
  TargetRect page{0, 0, 1000, 1000};
  struct Case {
    const char* what;
    int x0, y0, x1, y1;
    uint16_t dir;
    bool under;
    bool number;
  } cases[] = {
      {"alone, centred", 480, 900, 519, 919, 0, false, true},
      {"a block under it", 480, 900, 519, 919, 0, true, false},
      {"vertical", 490, 850, 509, 949, 1, false, false},
  };
  for (const Case& c : cases) {
    TearDown();
    SetUp();
    ocrJDoc.rect = &page;
    // Stays behind in the region, so that it still has one child after the number has left.
    Leaf(region, 0, 100, 999, 300)->nodeClass = kClassParagraph;
    Ro* n = Leaf(region, c.x0, c.y0, c.x1, c.y1, kCodeText, c.dir);
    n->nodeClass = kClassParagraph;
    n->lines = 1;
    if (c.under) Leaf(region, 400, 960, 600, 979)->nodeClass = kClassParagraph;
    ASSERT_EQ(ocrGetPageNum(), 0) << c.what;
    ASSERT_EQ(Children(root).size(), c.number ? 2u : 1u) << c.what;
    if (!c.number) continue;
    // Goes down the chain from the last child of the root; each level holds a single child, and
    // after five levels the original leaf itself must appear, not a copy.
    Ro* w = root->childTail;
    for (uint16_t cls : {kClassPageNumberArticle, kClassPageNumberWrapper, kClassPageNumberColumnSet,
                         kClassPageNumberGroup, kClassPageNumberParagraph}) {
      EXPECT_EQ(w->nodeClass, cls) << c.what;
      ASSERT_EQ(Children(w).size(), 1u) << c.what;
      w = w->childHead;
    }
    EXPECT_EQ(w, n);
    EXPECT_EQ(n->nodeClass, kClassPageNumberText);
    EXPECT_EQ(Children(region).size(), 1u) << "the number leaves its region";
  }

  // Without a second work table the step fails and gives back the one it took.
  Ro* held[4] = {};
  // Four of the five tables are taken, so the step gets its first and fails on its second.
  for (Ro*& t : held) ASSERT_EQ(ocrSetWork(&t), 0);
  EXPECT_EQ(ocrGetPageNum(), -1);
  Ro *last = nullptr, *none = nullptr;
  // That one table can be taken again shows that the step gave it back; that the next request
  // fails shows it was the only one free.
  EXPECT_EQ(ocrSetWork(&last), 0);
  EXPECT_EQ(ocrSetWork(&none), -1);
}

}  // namespace
