// Unknown components turned into title candidates and judged.
#include <gtest/gtest.h>

#include "SectionPassFixture.h"
#include "TitleCandidates.h"
#include "TitleDecision.h"

namespace {

class Titles : public SectionPassArena {
 protected:
  void SetUp() override {
    SectionPassArena::SetUp();
    HSFONT064 = VSFONT064 = 8;
    mRoot = Root();
    mSection = bm_sectionblock(1);
    copy_box(mRoot, mSection);
  }
  // An unknown component of the root, solid.
  rectblock* Unknown(int x0, int y0, int x1, int y1) { return Solid(NonText(mRoot, x0, y0, x1, y1, kKindUnclassified)); }
  // The forming's two arrays over the root's text children, each child holding its indexes.
  void Arrays() {
    mYs.clear();
    for (rectblock* k = mRoot->textHead; k; k = k->next) mYs.push_back(k);
    mXs = mYs;
    std::stable_sort(mXs.begin(), mXs.end(), [](const rectblock* a, const rectblock* b) { return a->x0 < b->x0; });
    for (size_t i = 0; i < mYs.size(); ++i) {
      mYs[i]->sortMark1 = int16_t(i);
      mXs[i]->sortMark2 = int16_t(i);
    }
  }
  void Scan() {
    Arrays();
    title_scan(mRoot, mSection, mYs.data(), mXs.data(), int(mYs.size()));
  }
  // A candidate section over the members, the first one unknown, in the section's list.
  sectionblock* Candidate(std::vector<rectblock*> members, uint8_t dir) {
    sectionblock* s = Sec(mSection, members, kKindUnclassified, dir);
    return s;
  }
  rectblock* mRoot = nullptr;
  sectionblock* mSection = nullptr;
  std::vector<rectblock*> mYs, mXs;
};

TEST_F(Titles, ParentWithoutUnknownComponentsIsLeftAlone) {
  Text(mRoot, 100, 100, 107, 109);
  Text(mRoot, 112, 100, 119, 109);
  Scan();
  EXPECT_EQ(mSection->nonTextHead, nullptr);
  EXPECT_EQ(mSection->textHead, nullptr);
  EXPECT_EQ(Children(mRoot, true).size(), 2u);
  EXPECT_EQ(mYs[0]->sortMark1, 0);
}

// A fixed page direction is taken as it is: no marks, no gap, the plain reach.
TEST_F(Titles, FixedPageDirectionNeedsNoMarks) {
  for (uint16_t dir : {uint16_t(0), uint16_t(1)}) {
    SetUp();
    DOCUMENT_T = dir;
    Unknown(100, 100, 130, 190);
    Text(mRoot, 150, 100, 157, 109);  // marks would measure a gap of 20 to it
    gapw = gapl = -1;
    Scan();
    EXPECT_EQ(gapw, dir == 0 ? HSFONT : 0) << dir;
    EXPECT_EQ(gapl, dir == 0 ? 0 : VSFONT) << dir;
  }
}

// Nothing within a third of an inch above or below and nothing nearer than an eighth of an
// inch across: the unknown component is not grown and ends as a lone mark.
TEST_F(Titles, IsolatedUnknownComponentEndsAsLoneMark) {
  rectblock* u = Unknown(100, 100, 119, 119);
  rectblock* v = Unknown(160, 100, 179, 119);
  gapw = gapl = -1;
  Scan();
  std::vector<sectionblock*> marks = NonTexts(mSection);
  ASSERT_EQ(marks.size(), 2u);
  for (sectionblock* m : marks) {
    EXPECT_EQ(m->kind, 16387);
    EXPECT_EQ(m->dir, kDirOpen);
    EXPECT_EQ(m->compCount, 1);
  }
  EXPECT_EQ(marks[0]->compHead, u);
  EXPECT_EQ(marks[1]->compHead, v);
  EXPECT_EQ(gapw, -1) << "no growth";
}

// Long and narrow: the shape alone gives the direction.
TEST_F(Titles, TallOrWideShapeGivesTheDirection) {
  Unknown(100, 100, 119, 189);  // over an inch tall, under an inch wide
  gapw = gapl = -1;
  Scan();
  EXPECT_EQ(gapl, VSFONT);
  EXPECT_EQ(gapw, 0);
  SetUp();
  Unknown(100, 100, 189, 119);
  gapw = gapl = -1;
  Scan();
  EXPECT_EQ(gapw, HSFONT);
  EXPECT_EQ(gapl, 0);
}

TEST_F(Titles, UnknownOverTextIsHalftoneAndTextGoesBack) {
  rectblock* c = SolidBox(100, 100, 139, 139, kKindUnclassified);
  rectblock* t = Box(105, 105, 134, 134);
  Text(mRoot, 300, 300, 307, 309);
  Arrays();
  t->sortMark1 = t->sortMark2 = 0;
  mYs[0] = mXs[0] = nullptr;
  sectionblock* s = Candidate({c, t}, kDirHorizontal);
  EXPECT_EQ(if_title(s, mRoot, mSection, mYs.data(), mXs.data()), 0);
  EXPECT_EQ(s->kind, kKindHalftone);
  EXPECT_EQ(Chain(s), std::vector<rectblock*>{c});
  EXPECT_EQ(mYs[0], t);
  EXPECT_EQ(mXs[0], t);
  std::vector<rectblock*> texts = Children(mRoot, true);
  EXPECT_NE(std::find(texts.begin(), texts.end(), t), texts.end());
}

TEST_F(Titles, CandidateWithoutTextIsTitle) {
  sectionblock* s = Candidate({SolidBox(100, 100, 129, 129, kKindUnclassified), SolidBox(140, 100, 169, 129, kKindUnclassified)},
                              kDirHorizontal);
  EXPECT_EQ(if_title(s, mRoot, mSection, nullptr, nullptr), 1);
  EXPECT_EQ(s->compCount, 2);
}

TEST_F(Titles, MoreThanNinetyNineTextMembersIsNeverTitle) {
  std::vector<rectblock*> members = {SolidBox(100, 100, 139, 139, kKindUnclassified)};
  for (int i = 0; i < 100; ++i) members.push_back(Box(150 + 6 * i, 110, 153 + 6 * i, 117));
  sectionblock* s = Candidate(members, kDirHorizontal);
  EXPECT_EQ(if_title(s, mRoot, mSection, nullptr, nullptr), 0);
}

TEST_F(Titles, ManySmallTextMembersMakeItStackedAndGoBack) {
  rectblock* c = SolidBox(100, 100, 139, 139, kKindUnclassified);
  std::vector<rectblock*> members = {c};
  for (int i = 0; i < 4; ++i) {
    members.push_back(Box(150 + 6 * i, 120, 152 + 6 * i, 122));
    Text(mRoot, 400, 400 + 20 * i, 407, 409 + 20 * i);  // places in the arrays
  }
  Arrays();
  for (int i = 0; i < 4; ++i) {
    members[size_t(i + 1)]->sortMark1 = members[size_t(i + 1)]->sortMark2 = int16_t(i);
    mYs[size_t(i)] = mXs[size_t(i)] = nullptr;
  }
  sectionblock* s = Candidate(members, kDirHorizontal);
  EXPECT_EQ(if_title(s, mRoot, mSection, mYs.data(), mXs.data()), 0);
  EXPECT_EQ(Chain(s), std::vector<rectblock*>{c});
  EXPECT_EQ(s->kind, kKindHalftone) << "solid: thick runs throughout";
  for (int i = 0; i < 4; ++i) EXPECT_EQ(mYs[size_t(i)], members[size_t(i + 1)]);
}

// Three lines of text to the right of an unknown component, level with it, are real text:
// they go back to the parent and into both arrays at their own places. One of them is a
// merged component, standing for two pieces that were never in the arrays: the merged one
// goes back, not its pieces (which once overwrote other entries and left the arrays out of
// order).
TEST_F(Titles, RealTextGoesBackWholeWithAMergedMemberInItsOwnPlace) {
  rectblock* c = SolidBox(100, 100, 159, 139, kKindUnclassified);
  std::vector<rectblock*> text;
  for (int line = 0; line < 3; ++line)
    for (int k = 0; k < 5; ++k) {
      const int x = 165 + 11 * k, y = 100 + 15 * line;
      if (line == 2 && k < 2) continue;  // the merged one stands for these two
      text.push_back(Text(mRoot, x, y, x + 7, y + 9));
    }
  rectblock* merged = Text(mRoot, 165, 130, 183, 139);
  merged->flags |= kCompMerged;
  rectblock* pieces[] = {Box(165, 130, 172, 139), Box(176, 130, 183, 139)};
  for (rectblock* p : pieces) add_rectblock(1, p, merged);
  text.push_back(merged);
  Text(mRoot, 400, 400, 407, 409);  // stays with the parent throughout
  Arrays();
  for (rectblock* m : text) {
    mYs[size_t(m->sortMark1)] = mXs[size_t(m->sortMark2)] = nullptr;
    remove_textblock(m, mRoot);
  }
  std::vector<rectblock*> members = {c};
  members.insert(members.end(), text.begin(), text.end());
  sectionblock* s = Candidate(members, kDirHorizontal);
  if_title(s, mRoot, mSection, mYs.data(), mXs.data());
  EXPECT_EQ(Chain(s), std::vector<rectblock*>{c});
  const std::vector<rectblock*> back = Children(mRoot, true);
  for (rectblock* m : text) {
    EXPECT_EQ(mYs[size_t(m->sortMark1)], m);
    EXPECT_EQ(mXs[size_t(m->sortMark2)], m);
    EXPECT_NE(std::find(back.begin(), back.end(), m), back.end());
  }
  for (rectblock* p : pieces) {
    EXPECT_EQ(std::find(mYs.begin(), mYs.end(), p), mYs.end());
    EXPECT_EQ(std::find(back.begin(), back.end(), p), back.end());
  }
  for (size_t i = 0; i + 1 < mYs.size(); ++i) EXPECT_LE(mYs[i]->y0, mYs[i + 1]->y0) << "in y0 order at " << i;
}

TEST_F(Titles, ThickRunShare) {
  rectblock* c = SolidBox(100, 100, 109, 103, kKindUnclassified);  // runs of 10: thick
  EXPECT_EQ(ratio_of_thick_seg(c), 100);
  rectblock* d = SolidBox(100, 100, 104, 103, kKindUnclassified);  // end minus start 4 = 3 * 3 / 2
  EXPECT_EQ(ratio_of_thick_seg(d), 0);
}

}  // namespace
