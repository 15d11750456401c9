// Little groups: small marks gathered and decided as lines, chains or text.
#include <gtest/gtest.h>

#include "LittleGroups.h"
#include "SectionPassFixture.h"

namespace {

class LittleGroups : public SectionPassArena {
 protected:
  // A text child of the page root, drawn into the image.
  rectblock* Mark(int x0, int y0, int x1, int y1) {
    rectblock* c = Text(mRoot, x0, y0, x1, y1);
    mImage.Fill(c);
    return c;
  }
  void Run() { make_little_group(mRoot, mImage.Rows()); }
  std::vector<rectblock*> TextKids() const { return Children(mRoot, true); }
  std::vector<rectblock*> Lines() const { return Children(mRoot, false); }

  void SetUp() override {
    SectionPassArena::SetUp();
    mRoot = Root();
    mImage.Clear();
  }
  rectblock* mRoot = nullptr;
  PageImage mImage{1000, 1000};
};

// Ten dots on one baseline, 3 pixels from one dot's last column to the next one's first:
// longer than HSFONT2 and ten times their height, one horizontal line.
TEST_F(LittleGroups, RowOfDotsIsOneHorizontalLine) {
  for (int k = 0; k < 10; ++k) Mark(100 + 6 * k, 200, 103 + 6 * k, 201);
  Run();
  EXPECT_TRUE(TextKids().empty());
  auto lines = Lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]->kind, kKindHLine);
  EXPECT_TRUE(lines[0]->flags & 0x40);
  EXPECT_EQ(Children(lines[0], true).size(), 10u);
  EXPECT_EQ(lines[0]->x0, 100);
  EXPECT_EQ(lines[0]->x1, 157);
}

// Marks of a leader standing apart: a vertical chain of big marks joins while no gap
// exceeds VSFONT05; the horizontal twin tolerates gaps up to HSFONT.
TEST_F(LittleGroups, LeadersJoinWithinTheirGaps) {
  struct Case {
    bool vertical;
    int pitch;
    bool line;
  } cases[] = {
      {true, 12, true},    // gap 12 - 7 + 1 = 6 = VSFONT05
      {true, 13, false},   // gap 7
      {false, 18, true},   // gap 12 = HSFONT
      {false, 19, false},  // gap 13
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.pitch);
    TearDown();
    SetUp();
    for (int i = 0; i < 4; ++i) {
      int at = 100 + k.pitch * i;
      if (k.vertical) Mark(300, at, 301, at + 7);
      else Mark(at, 300, at + 7, 301);
    }
    Run();
    if (k.line) {
      auto lines = Lines();
      ASSERT_EQ(lines.size(), 1u);
      EXPECT_EQ(lines[0]->kind, k.vertical ? kKindVLine : kKindHLine);
      EXPECT_EQ(Children(lines[0], true).size(), 4u);
      EXPECT_TRUE(TextKids().empty());
    } else {
      EXPECT_TRUE(Lines().empty());
      EXPECT_EQ(TextKids().size(), 4u);
    }
  }
}

// More than 49 small marks, over half of them tiny: the tiny ones stay out of the groups
// (their own dotted row would have become a line); when all are tiny nothing happens.
TEST_F(LittleGroups, TinyMarksLeftOutAmongMany) {
  std::vector<rectblock*> tiny;
  for (int k = 0; k < 30; ++k) tiny.push_back(Mark(100 + 3 * k, 100, 100 + 3 * k, 100));
  for (int k = 0; k < 25; ++k) Mark(100 + 6 * k, 400, 103 + 6 * k, 401);
  Run();
  auto lines = Lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]->y0, 400);
  EXPECT_EQ(TextKids(), tiny);

  TearDown();
  SetUp();
  std::vector<rectblock*> all;
  for (int k = 0; k < 55; ++k) all.push_back(Mark(100 + 3 * k, 100, 100 + 3 * k, 100));
  Run();
  EXPECT_TRUE(Lines().empty());
  EXPECT_EQ(TextKids(), all);
}

// A dash between two words on their baseline goes back to the text as a text child of its
// own; alone it is a rule.
TEST_F(LittleGroups, DashBetweenWordsGoesBackToTheText) {
  rectblock* left = Mark(0, 0, 29, 9);
  rectblock* right = Mark(64, 0, 93, 9);
  rectblock* dash = Mark(31, 4, 62, 5);
  Run();
  EXPECT_TRUE(Lines().empty());
  auto kids = TextKids();
  ASSERT_EQ(kids.size(), 3u);
  EXPECT_EQ(kids[0], left);
  EXPECT_EQ(kids[1], right);
  rectblock* group = kids[2];  // in y0 order: it starts lower than the words
  EXPECT_EQ(group->kind, kKindText);
  EXPECT_TRUE(group->flags & 0x40);
  EXPECT_EQ(Children(group, true), std::vector<rectblock*>{dash});

  TearDown();
  SetUp();
  Mark(31, 4, 62, 5);
  Run();
  ASSERT_EQ(Lines().size(), 1u);
  EXPECT_EQ(Lines()[0]->kind, kKindHLine);
}

TEST_F(LittleGroups, OutlineRebuiltFromChildren) {
  rectblock* c = Box(0, 0, 20, 12);
  rectblock* a = Box(0, 0, 5, 3);
  rectblock* b = Box(10, 9, 20, 12);
  list_append(blocklist{c->textHead, c->textTail}, a);
  list_append(blocklist{c->textHead, c->textTail}, b);
  reconfigure_block(c);
  EXPECT_TRUE(c->flags & kCompRebuilt);
  // Rows 4..8 no child covers take the common run of rows 3 and 9: [10, 5] swapped.
  for (int y = 4; y <= 8; ++y) {
    EXPECT_EQ(c->rows[y][2], 5);
    EXPECT_EQ(c->rows[y][3], 10);
  }
  EXPECT_EQ(c->rows[0][3], 5);
  EXPECT_EQ(c->rows[12][2], 10);
}

}  // namespace
