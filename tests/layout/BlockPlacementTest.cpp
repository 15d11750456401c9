// Joining distances, the loose-column test and the growing of sections, on hand-built
// children of a parent component.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "BlockPlacement.h"
#include "RecordSorts.h"
#include "SectionFixture.h"
#include "SectionForming.h"
#include "SectionMembership.h"

namespace {

class Placement : public SectionArena {
 protected:
  void TearDown() override {
    if (mXs) bm_free_tmpmem(mXs, size_t(mN) * sizeof(rectblock*));
    SectionArena::TearDown();
  }
  // The Y and X arrays of the parent's children, with their mark words.
  void Arrays(rectblock* parent) {
    mXs = hpsort_x_blocklist(parent->textHead, &mN);
    mYs.clear();
    for (rectblock* c = parent->textHead; c; c = c->next) {
      c->sortMark1 = int16_t(mYs.size());
      mYs.push_back(c);
    }
  }
  // Letters of w x h in lines: `letters` a line with `gap` white columns between them, lines
  // with `lead` white rows between them; one line ends `short` letters early every other line.
  void Paragraph(rectblock* parent, int x, int y, int lines, int letters, int w, int h, int gap, int lead,
                 int shortBy = 0) {
    for (int l = 0; l < lines; ++l)
      for (int k = 0; k < letters - (l % 2 ? shortBy : 0); ++k)
        Text(parent, x + k * (w + gap), y + l * (h + lead), x + k * (w + gap) + w - 1, y + l * (h + lead) + h - 1);
  }
  rectblock** mXs = nullptr;
  int mN = 0;
  std::vector<rectblock*> mYs;
};

TEST_F(Placement, SpecksAndASingleChildMeasureNoGap) {
  rectblock* specks = Root();
  for (int k = 0; k < 6; ++k) Text(specks, 10 + 7 * k, 10 + (k % 2) * 6, 12 + 7 * k, 12 + (k % 2) * 6);
  Arrays(specks);
  int16_t line = 0, character = 0;
  gap_finding(mYs.data(), mXs, mN, 0, 0, &line, &character);
  EXPECT_EQ(line, 0);
  EXPECT_EQ(character, 0);
  bm_free_tmpmem(mXs, size_t(mN) * sizeof(rectblock*));

  rectblock* single = Root();
  Text(single, 10, 10, 29, 29);
  Arrays(single);
  line = character = -1;
  gap_finding(mYs.data(), mXs, mN, 0, 0, &line, &character);
  EXPECT_EQ(line, -1) << "left as it was";
  EXPECT_EQ(character, -1);
}

TEST_F(Placement, ADrawnParagraphGivesItsLineAndLetterGaps) {
  struct Case {
    int gap, lead;
  };
  for (Case k : {Case{3, 6}, Case{2, 8}, Case{5, 12}}) {
    SCOPED_TRACE(k.gap);
    rectblock* parent = Root();
    Paragraph(parent, 20, 30, 6, 14, 8, 10, k.gap, k.lead);
    // Word spaces: a few wider gaps do not move the cut-off.
    Paragraph(parent, 20 + 14 * (8 + k.gap) + 12, 30, 6, 3, 8, 10, k.gap, k.lead);
    Arrays(parent);
    int16_t line = 0, character = 0;
    gap_finding(mYs.data(), mXs, mN, 0, 0, &line, &character);
    EXPECT_NEAR(character, k.gap, 1);
    EXPECT_NEAR(line, k.lead, 1);
    bm_free_tmpmem(mXs, size_t(mN) * sizeof(rectblock*));
    mXs = nullptr;
  }
}

// The gap histograms span the children's coordinates however the arrays stand: a list out of
// y0 order (the last child first) once gave a negative span, and clearing it ran past the
// histograms. The lists after them stay as they were.
TEST_F(Placement, ChildrenOutOfOrderKeepTheHistogramsInTheirLists) {
  rectblock* parent = Root();
  Paragraph(parent, 20, 30, 6, 14, 8, 10, 3, 6);
  Arrays(parent);
  std::rotate(mYs.begin(), mYs.end() - 1, mYs.end());
  std::reverse(mXs, mXs + mN);
  std::fill(pub_list3, pub_list3 + 2 * LIST_SIZE, int16_t(0x5a5a));
  int16_t line = 0, character = 0;
  gap_finding(mYs.data(), mXs, mN, 0, 0, &line, &character);
  EXPECT_TRUE(std::all_of(pub_list3, pub_list3 + 2 * LIST_SIZE, [](int16_t v) { return v == 0x5a5a; }));
  EXPECT_GE(line, 0);
  EXPECT_GE(character, 0);
}

TEST_F(Placement, SpecksJoinWithinHalfACharacter) {
  // Nothing measured: both distances become C_SIZE / 2, 5 pixels.
  rectblock* parent = Root();
  rectblock* a = Text(parent, 100, 100, 102, 102);
  rectblock* b = Text(parent, 107, 100, 109, 102);  // 5 columns on from a's right end
  rectblock* c = Text(parent, 115, 100, 117, 102);  // 6 on from b's
  rectblock* d = Text(parent, 107, 107, 109, 109);  // 5 rows below b
  sectionblock* root = bm_sectionblock(1);
  int16_t flag = 7;
  ini_section_block(root, parent, &flag, 1);
  // c stood alone: the small-text pass then drops it, one speck smaller than the point size.
  std::vector<sectionblock*> texts = Texts(root);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(Members(texts[0]), (std::set<rectblock*>{a, b, d}));
  EXPECT_EQ(texts[0]->seq, 1);
  EXPECT_EQ(texts[0]->kind, kKindText);
  (void)c;
}

TEST_F(Placement, TheBackwardWalkStopsBelowTheLineGap) {
  // a, a wide bridge and a tall b form one section (y1 order a, bridge, b); then children
  // below it, with a line gap of 10 and a character gap of 5.
  struct Case {
    int x0, y0;
    bool taken;
  };
  for (Case k : {Case{0, 41, false}, Case{0, 40, false}, Case{100, 40, true}, Case{100, 41, false}, Case{0, 19, true}}) {
    SCOPED_TRACE(testing::Message() << k.x0 << "," << k.y0);
    rectblock* parent = Root();
    rectblock* a = Text(parent, 0, 0, 9, 9);
    Text(parent, 12, 0, 97, 9);
    rectblock* b = Text(parent, 100, 0, 109, 30);
    rectblock* c = Text(parent, k.x0, k.y0, k.x0 + 9, k.y0 + 9);
    Arrays(parent);
    sectionblock* s = bm_sectionblock(1);
    put_block_into_section(parent, s, mYs.data(), mN, 10, 5);
    std::vector<rectblock*> chain = Chain(s);
    EXPECT_EQ(chain.size(), k.taken ? 4u : 3u);
    EXPECT_EQ(chain[0], a);
    EXPECT_EQ(chain.back(), k.taken && c->y1 > b->y1 ? c : b);
    EXPECT_EQ(s->compCount, int(chain.size()));
    EXPECT_EQ(parent->textCount, k.taken ? 0 : 1);
    bm_free_tmpmem(mXs, size_t(mN) * sizeof(rectblock*));
    mXs = nullptr;
  }
}

TEST_F(Placement, AGroupFarFromTheSectionGivesOnlyItsNearChildren) {
  struct Case {
    int farX0;
    bool split;
  };
  for (Case k : {Case{60, true}, Case{34, true}, Case{30, false}}) {
    SCOPED_TRACE(k.farX0);
    rectblock* parent = Root();
    rectblock* seed = Text(parent, 0, 0, 9, 9);
    rectblock* group = Box(12, 0, k.farX0 + 9, 9);
    group->flags = kCompGroupOfText;
    rectblock* nearChild = Text(group, 12, 0, 20, 9);
    rectblock* farChild = Text(group, k.farX0, 0, k.farX0 + 9, 9);
    set_rect(group, 12, 0, k.farX0 + 9, 9);
    uint16_t row[4] = {1, 1, 12, uint16_t(k.farX0 + 9)};
    uint16_t* rows[10];
    for (uint16_t*& r : rows) r = row;
    group->rows = rows;
    add_rectblock(1, group, parent);
    Arrays(parent);
    sectionblock* s = bm_sectionblock(1);
    put_block_into_section(parent, s, mYs.data(), mN, 10, 5);
    if (k.split) {
      // The far child lies 20 or more beyond the seed's box widened by 5.
      EXPECT_EQ(Chain(s), (std::vector<rectblock*>{seed, nearChild}));
      EXPECT_EQ(group->textCount, 1);
      EXPECT_EQ(group->textHead, farChild);
      EXPECT_EQ(group->x0, k.farX0);
      EXPECT_EQ(group->width, 10);
      EXPECT_TRUE(group->flags & kCompRebuilt);
      ASSERT_NE(group->rows, rows);
      EXPECT_EQ(group->rows[9][2], k.farX0);
      EXPECT_EQ(group->rows[9][3], k.farX0 + 9);
      EXPECT_EQ(parent->textHead, group) << "what is left of the group stays for another section";
    } else {
      EXPECT_EQ(Chain(s), (std::vector<rectblock*>{seed, group}));
      EXPECT_EQ(group->textCount, 2);
    }
    EXPECT_EQ(s->compCount, int(Chain(s).size()));
    bm_free_tmpmem(mXs, size_t(mN) * sizeof(rectblock*));
    mXs = nullptr;
  }
}

TEST_F(Placement, ALooseColumnAndTwoEvenColumns) {
  IMAGE_WIDTH = 400;
  // Ragged: every other line 15 letters short, no tall band.
  rectblock* loose = Root();
  Paragraph(loose, 10, 20, 10, 30, 8, 10, 4, 6, 15);
  Arrays(loose);
  EXPECT_EQ(one_column_type(mYs.data(), mN, loose), 1);
  bm_free_tmpmem(mXs, size_t(mN) * sizeof(rectblock*));
  mXs = nullptr;

  // Two columns of 16 letters, their lines full.
  rectblock* even = Root();
  Paragraph(even, 0, 20, 10, 16, 8, 10, 3, 6);
  Paragraph(even, 220, 20, 10, 16, 8, 10, 3, 6);
  Arrays(even);
  EXPECT_EQ(one_column_type(mYs.data(), mN, even), 0);
  bm_free_tmpmem(mXs, size_t(mN) * sizeof(rectblock*));
  mXs = nullptr;

  // A narrow parent is never a loose column.
  rectblock* narrow = Root();
  Paragraph(narrow, 10, 20, 10, 12, 8, 10, 4, 6, 6);
  set_rect(narrow, 0, 0, 150, 300);
  Arrays(narrow);
  EXPECT_EQ(one_column_type(mYs.data(), mN, narrow), 0);
}

}  // namespace
