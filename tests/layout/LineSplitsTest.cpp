// Marks traced together with rules and frames, cut off again by the non-text search.
#include <gtest/gtest.h>

#include <vector>

#include "ComponentFixture.h"
#include "LineSplits.h"

namespace {

struct Box4 {
  int x0, y0, x1, y1;
  bool operator==(const Box4& o) const { return x0 == o.x0 && y0 == o.y0 && x1 == o.x1 && y1 == o.y1; }
};
void PrintTo(const Box4& b, std::ostream* os) { *os << b.x0 << "," << b.y0 << "-" << b.x1 << "," << b.y1; }

class LineSplits : public ComponentImage {
 protected:
  void Box(int x0, int y0, int x1, int y1) {
    Paint(x0, y0, x1, y0 + 1);
    Paint(x0, y1 - 1, x1, y1);
    Paint(x0, y0, x0 + 1, y1);
    Paint(x1 - 1, y0, x1, y1);
  }
  static Box4 BoxOf(const rectblock* c) { return {c->x0, c->y0, c->x1, c->y1}; }
  static std::vector<Box4> Texts(const rectblock* p) {
    std::vector<Box4> v;
    for (const rectblock* t = p->textHead; t; t = t->next) v.push_back(BoxOf(t));
    return v;
  }
};

// A rule 200 x 5 at rows 20..24 with marks 5 wide touching it from above.
TEST_F(LineSplits, WordsStandingOnARuleBecomeText) {
  struct Case {
    const char* what;
    int marks, top, bar;  // bar: length of a bar across the marks at rows 17..18, 0 none
    int lineTop;
    int pieces, pieceBottom;
  } cases[] = {
      // Cut two rows above the rule's top edge.
      {"eight short words", 8, 10, 0, 19, 8, 18},
      // Row 18 is longer than an inch; row 16 is more than an inch shorter than row 17.
      {"a long underline", 8, 4, 130, 17, 8, 16},
      // No row is an inch shorter than the one below: the cut stays, the bar joins the words.
      {"a long underline under long words", 15, 4, 150, 19, 1, 18},
      // The marks are lower than the rule is high: the cut would pass the middle.
      {"marks lower than the rule", 8, 17, 0, 17, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    Blank(240, 40);
    int ruleBottom = c.top == 17 ? 26 : 24;
    Paint(4, 20, 203, ruleBottom);
    for (int k = 0; k < c.marks; ++k) Paint(24 + 10 * k, c.top, 28 + 10 * k, 19);
    if (c.bar) Paint(20, 17, 20 + c.bar - 1, 18);
    rectblock* root = Stage(true);
    ASSERT_NE(root->nonTextHead, nullptr);
    rectblock* line = root->nonTextHead;
    EXPECT_EQ(line->kind, kKindHLine);
    EXPECT_EQ(line->y0, c.lineTop);
    EXPECT_EQ(line->y1, ruleBottom);
    std::vector<Box4> texts = Texts(root);
    EXPECT_EQ(int(texts.size()), c.pieces);
    for (const Box4& t : texts) {
      EXPECT_EQ(t.y0, c.top);
      EXPECT_EQ(t.y1, c.pieceBottom);
    }
    TearDown();
  }
}

TEST_F(LineSplits, AThickBlockFullAcrossItsUpperHalfBecomesTextWhole) {
  Blank(240, 40);
  Paint(4, 20, 203, 24);
  for (int x = 4; x <= 203; x += 3) Paint(x, 10, x + 1, 19);
  rectblock* root = Stage(true);
  EXPECT_EQ(root->nonTextHead, nullptr);
  ASSERT_EQ(Texts(root).size(), 1u);
  EXPECT_EQ(Texts(root)[0], (Box4{4, 10, 203, 24}));
  EXPECT_EQ(root->textHead->kind, kKindText);
}

TEST_F(LineSplits, AFrameLosesACaptionTouchingItsBottomButKeepsASolidBarOnTop) {
  struct Case {
    const char* what;
    bool caption, bar;
    Box4 frame;
    int pieces;
  } cases[] = {
      {"a caption below", true, false, {4, 14, 203, 114}, 5},
      {"a bar 91 wide on top", false, true, {4, 4, 203, 113}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    Blank(240, 140);
    Box(4, 14, 203, 113);
    Paint(40, 50, 47, 59);  // text inside keeps the frame a frame
    Paint(60, 50, 67, 59);
    if (c.caption)
      for (int k = 0; k < 5; ++k) Paint(80 + 11 * k, 114, 85 + 11 * k, 121);
    if (c.bar) Paint(60, 4, 150, 13);
    rectblock* root = Stage(true);
    ASSERT_NE(root->nonTextHead, nullptr);
    rectblock* frame = root->nonTextHead;
    EXPECT_EQ(frame->kind, kKindFrameTable);
    EXPECT_EQ(BoxOf(frame), c.frame);
    std::vector<Box4> texts = Texts(root);
    EXPECT_EQ(int(texts.size()), c.pieces);
    for (const Box4& t : texts) EXPECT_EQ(t.y0, 115) << "two rows below the frame's bottom edge";
    TearDown();
  }
}

TEST_F(LineSplits, CuttingAVerticalLineGivesOnePieceAStretchOfRows) {
  struct Case {
    const char* what;
    int secondTop;
    int pieces;
  } cases[] = {{"empty rows between", 120, 2}, {"rows shared", 58, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    Blank(40, 220);
    Paint(4, 4, 8, 203);
    Paint(9, 50, 14, 59);
    Paint(9, c.secondTop, 16, c.secondTop + 9);
    rectblock* root = Stage();
    rectblock* line = root->nonTextHead;
    ASSERT_NE(line, nullptr);
    ASSERT_EQ(line->width, 13);
    EXPECT_EQ(split_comp_v(8, line, root, 512), 5);
    EXPECT_EQ(int(Texts(root).size()), c.pieces);
    EXPECT_EQ(BoxOf(line), (Box4{4, 4, 8, 203}));
    TearDown();
  }
}

}  // namespace
