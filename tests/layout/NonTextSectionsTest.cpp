// Noise text, non-text sections, cuts of text running into pictures and line fragments.
#include <gtest/gtest.h>

#include "NonTextSections.h"
#include "SectionForming.h"
#include "SectionPassFixture.h"
#include "SectionUtilities.h"

namespace {

class NonTextSections : public SectionPassArena {
 protected:
  void SetUp() override {
    SectionPassArena::SetUp();
    first_del = current_del = nullptr;
  }
  void TearDown() override {
    first_del = current_del = nullptr;
    SectionPassArena::TearDown();
  }
  // Single-pixel specks at the given points.
  static std::vector<rectblock*> Specks(const std::vector<std::pair<int, int>>& at) {
    std::vector<rectblock*> v;
    for (auto [x, y] : at) v.push_back(Box(x, y, x, y));
    return v;
  }
};

TEST_F(NonTextSections, SpecksBecomeOneNoiseSection) {
  sectionblock* s = bm_sectionblock(1);
  std::vector<std::pair<int, int>> at;
  for (int i = 0; i < 60; ++i) at.push_back({100 + 2 * (i % 15), 100 + 3 * (i / 15)});
  sectionblock* t = Sec(s, Specks(at));
  detect_noise_text(s, 50, 0);
  EXPECT_TRUE(Texts(s).empty());
  ASSERT_EQ(NonTexts(s), std::vector<sectionblock*>{t});
  EXPECT_EQ(t->kind, kKindNoise);
  ASSERT_EQ(t->compCount, 1);
  EXPECT_EQ(Children(t->compHead, true).size(), 60u);
}

// A large section of specks: lined up in dense rows it is a dotted rule and stays text;
// scattered it is noise.
TEST_F(NonTextSections, SpecksInDenseRowsAreDottedText) {
  sectionblock* s = bm_sectionblock(1);
  std::vector<std::pair<int, int>> rows, scattered;
  for (int r = 0; r < 5; ++r)
    for (int k = 0; k < 25; ++k) rows.push_back({4 * k, 8 * r});
  for (int k = 0; k < 125; ++k) scattered.push_back({500 + (k * 37) % 100, 300 + (k * 13) % 40});
  sectionblock* dotted = Sec(s, Specks(rows));
  sectionblock* noise = Sec(s, Specks(scattered));
  detect_noise_text(s, 50, 0);
  EXPECT_EQ(Texts(s), std::vector<sectionblock*>{dotted});
  EXPECT_TRUE(dotted->attr & kAttrDotted);
  EXPECT_EQ(NonTexts(s), std::vector<sectionblock*>{noise});
  EXPECT_EQ(noise->kind, kKindNoise);
}

// A lone speck within VSFONT of taller text stays; far from any it is set aside.
TEST_F(NonTextSections, LoneSpeckSetAsideUnlessBesideTallText) {
  sectionblock* s = bm_sectionblock(1);
  sectionblock* tall = Sec(s, {Box(0, 0, 50, 100)});
  sectionblock* near = Sec(s, {Box(55, 40, 55, 40)});
  sectionblock* far = Sec(s, {Box(200, 41, 200, 41)});
  detect_noise_text(s, 50, 0);
  EXPECT_EQ(Texts(s), (std::vector<sectionblock*>{tall, near}));
  EXPECT_EQ(first_del, far);
  EXPECT_EQ(current_del, far);
  EXPECT_TRUE(NonTexts(s).empty());
}

TEST_F(NonTextSections, NonTextChildrenBecomeSections) {
  rectblock* c = Root();
  rectblock* pic = NonText(c, 10, 10, 50, 50, kKindPicture);
  pic->flags = 32;
  rectblock* rule = NonText(c, 0, 60, 200, 61, kKindHLine);
  rule->flags = 64;
  sectionblock* s = bm_sectionblock(1);
  move_nontext_to_sec(c, s);
  EXPECT_EQ(c->nonTextHead, nullptr);
  auto n = NonTexts(s);
  ASSERT_EQ(n.size(), 2u);
  EXPECT_EQ(n[0]->attr, kAttrTempPicture);
  EXPECT_EQ(n[0]->compHead, pic);
  EXPECT_EQ(n[1]->attr, kAttrDotted);
  EXPECT_EQ(n[1]->kind, kKindHLine);
  EXPECT_EQ(n[1]->seq, 2);
}

// Fragments of one line: a cover of the rows from 30.01 % on joins, exactly 30 % does not;
// a fragment under half as high directly below a line joins it.
TEST_F(NonTextSections, LineFragmentsJoin) {
  struct Case {
    int y0, y1;
    int lines;
  } cases[] = {
      {6, 15, 1},    // 4 of its 10 rows on the line
      {7, 16, 2},    // 3 of 10: exactly 30 %
      {10, 13, 1},   // 4 rows directly below a line of 10
      {10, 14, 2},   // 5 rows: half as high, not less
      {11, 13, 2},   // a gap row between
  };
  for (const Case& k : cases) {
    sectionblock* t = Lined(nullptr, {{Box(0, 0, 20, 9)}, {Box(25, k.y0, 40, k.y1)}, {Box(0, 40, 20, 49)}});
    hline_rearrange(t);
    SCOPED_TRACE(k.y0);
    EXPECT_EQ(LineCount(t), k.lines + 1);
    EXPECT_EQ(t->lines, k.lines + 1);
    int n = 0;
    for (sectionline* l = t->lineHead; l; l = l->next) EXPECT_EQ(l->number, ++n);
    if (k.lines == 1) {
      EXPECT_EQ(t->lineHead->x1, 40);
      EXPECT_EQ(t->lineHead->last->x0, 25);
    }
  }
}

}  // namespace

namespace {

// Three lines whose middle one runs into a picture: the lines before it form a section of
// their own; a one-line section is never cut.
TEST_F(NonTextSections, TextRunningIntoAPictureIsCutBetweenLines) {
  sectionblock* s = bm_sectionblock(1);
  set_rect(s, 0, 0, 999, 999);
  std::vector<rectblock*> l0 = Characters(0, 200, 0), l1 = Characters(0, 200, 20), l2 = Characters(0, 200, 40);
  sectionblock* t = Lined(s, {l0, l1, l2});
  sectionblock* one = Lined(s, {Characters(0, 200, 300)});
  Sec(s, {SolidBox(150, 22, 300, 27, kKindPicture)}, kKindPicture);
  Sec(s, {SolidBox(150, 302, 300, 305, kKindPicture)}, kKindPicture);
  split_text_nonrect(s);
  auto texts = Texts(s);
  ASSERT_GE(texts.size(), 3u);
  sectionblock* first = texts[0];
  ASSERT_NE(first, t);
  ASSERT_EQ(LineCount(first), 1);
  EXPECT_EQ(first->lines, 1);
  EXPECT_EQ(first->lineHead->first, l0.front());
  EXPECT_EQ(first->y1, 9);
  EXPECT_EQ(first->parent, s);
  // What stays in the section still counts its lines, and starts below the first line.
  EXPECT_EQ(t->lines, LineCount(t));
  EXPECT_GT(t->y0, 9);
  EXPECT_EQ(texts.back(), one);
  EXPECT_EQ(LineCount(one), 1);
}

}  // namespace

namespace {

// The page's overlap marks: text sections count what they overlap, a picture with text over
// it is marked, and lines overlapping one another are marked in pairs.
TEST_F(NonTextSections, OverlapMarks) {
  sectionblock* s = bm_sectionblock(1);
  set_rect(s, 0, 0, 999, 999);
  sectionblock* a = Lined(s, {Characters(0, 100, 0)});
  sectionblock* b = Lined(s, {Characters(90, 190, 5)});
  sectionblock* alone = Lined(s, {Characters(0, 100, 100), Characters(0, 100, 105), Characters(0, 100, 130)});
  sectionblock* over = Lined(s, {Characters(400, 500, 400)});
  sectionblock* pic = Sec(s, {SolidBox(450, 390, 600, 420, kKindPicture)}, kKindPicture);
  sectionblock* far = Sec(s, {SolidBox(800, 800, 900, 900, kKindPicture)}, kKindPicture);
  detect_overlap2(s);
  EXPECT_EQ(a->picFlag, 1);
  EXPECT_EQ(b->picFlag, 1);
  EXPECT_EQ(alone->picFlag, 0);
  EXPECT_EQ(over->picFlag, 1);
  EXPECT_EQ(pic->picFlag, 1);
  EXPECT_EQ(far->picFlag, 0);
  sectionline* l = alone->lineHead;
  EXPECT_EQ(line_overlap_mark(l), 1);
  EXPECT_EQ(line_overlap_mark(l->next), 1);
  EXPECT_EQ(line_overlap_mark(l->next->next), 0);
  EXPECT_EQ(line_overlap_mark(over->lineHead), 1);  // a marked section's line over the picture
}

}  // namespace
