// Marks given back by a head block, the text a shape holds, and combined whites split again.
#include <gtest/gtest.h>

#include <vector>

#include "ComponentFixture.h"
#include "Nesting.h"
#include "RecordLists.h"
#include "TextRecovery.h"

namespace {

// Tests here overwrite the three font limits, which are globals, so the fixture saves them and
// puts them back for whatever runs next.
class TextRecovery : public ComponentImage {
 protected:
  void SetUp() override {
    ComponentImage::SetUp();
    // Read after the base set-up, so these are the values a test starts from. Loops that call
    // SetUp again must pair it with TearDown, or a changed limit would be saved as the original.
    mSaved = {MAXFONT, MAXFONT_HRI15, MAXFONT_VRI15};
  }
  void TearDown() override {
    ComponentImage::TearDown();
    MAXFONT = mSaved[0];
    MAXFONT_HRI15 = mSaved[1];
    MAXFONT_VRI15 = mSaved[2];
  }
  std::vector<uint16_t> mSaved;
  static int Count(const rectblock* c) {
    int n = 0;
    for (; c; c = c->next) ++n;
    return n;
  }
};

TEST_F(TextRecovery, AHeadBlockInAParentWithoutTextGivesEveryMarkBack) {
  Blank(160, 140);
  // A bracket over an inch both ways with six marks inside its box, not inside a hole.
  Paint(4, 4, 123, 5);
  Paint(4, 4, 5, 103);
  Paint(4, 102, 123, 103);
  for (int k = 0; k < 6; ++k) Paint(20 + 14 * k, 40, 27 + 14 * k, 49);
  rectblock* root = Stage();
  rectblock* c = root->nonTextHead;
  ASSERT_NE(c, nullptr);
  ASSERT_TRUE(is_headblock(c));
  ASSERT_EQ(root->measure1, 0) << "no text of its own yet";
  text_recover(root, c, mRows.data());
  EXPECT_EQ(c->textHead, nullptr);
  EXPECT_EQ(Count(root->textHead), 6);
  for (rectblock* t = root->textHead; t; t = t->next) EXPECT_EQ(t->kind, kKindText);
  // Marks 10 pixels high give 100 in tenths.
  EXPECT_EQ(root->measure1, 100) << "discriminated again: mean height of the marks, tenths";
}

TEST_F(TextRecovery, AFlatRuleWithCharactersOnItIsTextWhenTheyFillHalfItsBox) {
  struct Case {
    int characters, expected;
  } cases[] = {{16, 2}, {4, 1}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.characters);
    SetUp();
    Blank(340, 40);
    // The rule's box: 320 x 15, with a tick at each end; characters 12 x 10 lie 8 of their
    // 10 rows inside it.
    Paint(4, 20, 323, 22);
    Paint(4, 8, 6, 22);
    Paint(321, 8, 323, 22);
    // Characters sit 18 apart and end at row 15, clear of the rule at row 20. Sixteen cover 192 of
    // the 320 columns, four cover only 48.
    for (int i = 0; i < k.characters; ++i) Paint(12 + 18 * i, 6, 23 + 18 * i, 15);
    MAXFONT = 300;
    rectblock* root = Stage();
    rectblock* rule = root->nonTextHead;
    ASSERT_NE(rule, nullptr);
    ASSERT_EQ(rule->width, 320);
    ASSERT_EQ(rule->height, 15);
    // Characters 10 high give a text length of about 100 in tenths; a quarter of that, 25, exceeds
    // the rule's height of 15, which is what makes it flat.
    ASSERT_GT(text_length / 4, 15);
    EXPECT_EQ(block_contained(rule, root, 0x8001, mRows.data()), k.expected);
    TearDown();
  }
}

TEST_F(TextRecovery, SixSpecksInASmallShapeAreACluster) {
  struct Case {
    int width, specks, expected;
  } cases[] = {{30, 6, 3}, {40, 6, 1}};
  // The specks are the same in both cases, so the shape's width alone changes the answer.
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.width << " wide");
    SetUp();
    Blank(80, 60);
    // An open U, with single pixels standing apart inside it.
    Paint(4, 4, 5, 33);
    Paint(4 + k.width - 2, 4, 4 + k.width - 1, 33);
    Paint(4, 32, 4 + k.width - 1, 33);
    // Columns 3 apart and rows alternating between 8 and 12 keep the pixels from touching, so each
    // is recorded as a single pixel.
    for (int i = 0; i < k.specks; ++i) mRows[size_t(8 + 4 * (i % 2))][10 + 3 * i] = 1;
    MAXFONT_HRI15 = MAXFONT_VRI15 = 112;
    rectblock* root = Stage();
    int singles = 0;
    for (single_pixel* s = first_single; s; s = s->next) ++singles;
    ASSERT_EQ(singles, k.specks);
    rectblock* u = root->textHead ? root->textHead : root->nonTextHead;
    ASSERT_NE(u, nullptr);
    // The shape may have been filed as text; it is moved out of the text list before being judged.
    if (u == root->textHead) transfer_block(1, 0, u, root, root);
    EXPECT_EQ(block_contained(u, root, 0x8001, mRows.data()), k.expected);
    TearDown();
  }
}

TEST(CombinedWhites, EachCombinedAreaGivesBackItsPartsInOrder) {
  white parts[2]{}, a{}, b{}, c{};
  parts[0].number = 21;
  parts[1].number = 22;
  b.subCount = 2;
  b.subAreas = parts;
  a.number = 1;
  c.number = 3;
  rectblock owner{};
  a.next = &b;
  b.prev = &a;
  b.next = &c;
  c.prev = &b;
  owner.whiteHead = &a;
  owner.whiteTail = &c;
  recover_combined_white(&owner);
  std::vector<int> order;
  for (white* w = owner.whiteHead; w; w = w->next) order.push_back(w->number);
  // The combined area's own number is 0, so it would show up here if it had stayed in the list.
  EXPECT_EQ(order, (std::vector<int>{1, 21, 22, 3}));
  EXPECT_EQ(owner.whiteTail, &c);
  // The parts are linked in place rather than copied, so their array has to live as long as the
  // list.
  EXPECT_EQ(c.prev, &parts[1]);
  EXPECT_EQ(b.subCount, 0);
  EXPECT_EQ(b.subAreas, nullptr);
}

}  // namespace
