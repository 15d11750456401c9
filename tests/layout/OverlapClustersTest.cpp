// Clusters of overlapping text sections, and overlapping pictures joined in one group.
#include <gtest/gtest.h>

#include "OverlapClusters.h"
#include "SectionPassFixture.h"

namespace {

class OverlapClusters : public SectionPassArena {
 protected:
  void SetUp() override {
    SectionPassArena::SetUp();
    mParent = bm_sectionblock(1);
    set_rect(mParent, 0, 0, 999, 999);
  }
  // Marks 2 x 2 at a pitch of 3 from x0, their columns meeting those of the row offset by one.
  static std::vector<rectblock*> Marks(int x0, int y, int n) {
    std::vector<rectblock*> v;
    for (int i = 0; i < n; ++i) v.push_back(SolidBox(x0 + 3 * i, y, x0 + 3 * i + 1, y + 1));
    return v;
  }
  sectionblock* mParent = nullptr;
};

TEST_F(OverlapClusters, OverlappingRowsOfTinyMarksBecomeOnePicture) {
  Lined(mParent, {Marks(100, 100, 20)});
  Lined(mParent, {Marks(101, 101, 20)});
  handle_overlap_textblock(mParent);
  EXPECT_TRUE(Texts(mParent).empty());
  ASSERT_EQ(NonTexts(mParent).size(), 1u);
  EXPECT_EQ(mParent->nonTextHead->kind, kKindNoise);
  EXPECT_EQ(mParent->nonTextHead->x0, 100);
  EXPECT_EQ(mParent->nonTextHead->x1, 101 + 3 * 19 + 1);
}

// Two blocks of twelve lines overlapping at their edge, lines 8 apart and characters 4: one
// text section with fresh lines across both.
TEST_F(OverlapClusters, LargeClusterOfCharactersIsRebuiltAsOneText) {
  std::vector<std::vector<rectblock*>> left, right;
  for (int i = 0; i < 12; ++i) {
    left.push_back(Characters(100, 260, 100 + 18 * i));
    right.push_back(Characters(250, 430, 100 + 18 * i));
  }
  sectionblock* a = Lined(mParent, left);
  Lined(mParent, right);
  transfer_overlap_text_to_pic(mParent);
  ASSERT_EQ(Texts(mParent), std::vector<sectionblock*>{a});
  EXPECT_EQ(a->dir, kDirHorizontal);
  EXPECT_EQ(LineCount(a), 12);
  EXPECT_EQ(a->lineHead->x0, 100);
  EXPECT_GE(a->lineHead->x1, 420) << "the lines run across both";
}

TEST_F(OverlapClusters, OverlappingPictureAndHalftoneShareAGroupOfKindHalftone) {
  for (bool halftoneFirst : {false, true}) {
    mParent = bm_sectionblock(1);
    set_rect(mParent, 0, 0, 999, 999);
    const uint16_t first = halftoneFirst ? kKindHalftone : kKindPicture;
    const uint16_t second = halftoneFirst ? kKindPicture : kKindHalftone;
    sectionblock* a = Sec(mParent, {SolidBox(100, 100, 200, 200, first)}, first, kDirOpen);
    sectionblock* b = Sec(mParent, {SolidBox(150, 150, 300, 300, second)}, second, kDirOpen);
    final_piccombine(mParent);
    ASSERT_EQ(NonTexts(mParent).size(), 1u) << halftoneFirst;
    sectionblock* g = mParent->nonTextHead;
    EXPECT_EQ(g->attr, kAttrGroup);
    EXPECT_EQ(g->kind, kKindHalftone);
    EXPECT_EQ(NonTexts(g).size(), 2u);
    EXPECT_EQ(a->kind, kKindHalftone);
    EXPECT_EQ(b->kind, kKindHalftone);
    EXPECT_EQ(g->x1, 300);
  }
}

// Pictures the caller's groups made are left out of the combining: 0x100000 those whose
// first component has 0x2000, 0x200000 those with the top flag 0x8000.
TEST_F(OverlapClusters, TheGroupOptionsKeepTheGroupsPicturesApart) {
  struct Case {
    uint32_t options;
    uint16_t flags;
    bool combined;
  } cases[] = {{0, 0x2000, true},          {kSpecGroups, 0x2000, false}, {kSpecGroupsByCaller, 0x2000, true},
               {kSpecGroupsByCaller, 0x8000, false}, {kSpecGroups, 0x8000, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.options << " " << c.flags);
    mParent = bm_sectionblock(1);
    set_rect(mParent, 0, 0, 999, 999);
    Sec(mParent, {SolidBox(100, 100, 200, 200, kKindPicture)}, kKindPicture, kDirOpen);
    rectblock* ink = SolidBox(150, 150, 300, 300, kKindPicture);
    ink->flags = c.flags;
    Sec(mParent, {ink}, kKindPicture, kDirOpen);
    spm_flag = c.options;
    final_piccombine(mParent);
    spm_flag = 0;
    EXPECT_EQ(NonTexts(mParent).size(), c.combined ? 1u : 2u);
  }
}

}  // namespace
