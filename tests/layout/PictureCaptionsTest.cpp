// Pictures with the text close to them: captions, parts, and pictures without close text.
#include <gtest/gtest.h>

#include "PictureCaptions.h"
#include "SectionPassFixture.h"

namespace {

// Every test starts from one open halftone picture, x 100 to 400 and y 100 to 300, in a 0 to 999
// parent. The coordinates in the tests are chosen against these edges.
class PictureCaptions : public SectionPassArena {
 protected:
  void SetUp() override {
    SectionPassArena::SetUp();
    mParent = bm_sectionblock(1);
    set_rect(mParent, 0, 0, 999, 999);
    mPicture = Sec(mParent, {SolidBox(100, 100, 400, 300, kKindHalftone)}, kKindHalftone, kDirOpen);
  }
  static std::vector<std::vector<rectblock*>> Paragraph(int x0, int x1, int y, int lines) {
    std::vector<std::vector<rectblock*>> v;
    for (int i = 0; i < lines; ++i) v.push_back(Characters(x0, x1, y + 14 * i));
    return v;
  }
  sectionblock* mParent = nullptr;
  sectionblock* mPicture = nullptr;
};

// Within 3/2 of the small-point size (3) below the picture and inside its width.
TEST_F(PictureCaptions, OneLineJustBelowBecomesTheCaptionInTheGroup) {
  sectionblock* caption = Lined(mParent, {Characters(150, 300, 303)});
  square_picture_test(mParent);
  // An assertion that ends the test on failure, because the list head is dereferenced right after
  // it.
  ASSERT_EQ(NonTexts(mParent).size(), 1u);
  sectionblock* g = mParent->nonTextHead;
  EXPECT_EQ(g->attr, kAttrGroup);
  EXPECT_EQ(g->kind, kKindHalftone);
  EXPECT_EQ(NonTexts(g), std::vector<sectionblock*>{mPicture});
  EXPECT_EQ(Texts(g), std::vector<sectionblock*>{caption});
  EXPECT_EQ(caption->attr, kAttrCaption);
  EXPECT_TRUE(Texts(mParent).empty());
  EXPECT_EQ(g->y1, caption->y1) << "the group covers its caption";
}

TEST_F(PictureCaptions, LargeTextBesideLeavesNoCaptionAndNoParts) {
  // Starts at x 398, 2 inside the picture's right edge, and runs down beside it. The second line
  // alone would become a caption, as in the test above, so the body text is what prevents the
  // group.
  sectionblock* body = Lined(mParent, Paragraph(398, 700, 100, 12));
  sectionblock* line = Lined(mParent, {Characters(150, 300, 303)});
  square_picture_test(mParent);
  EXPECT_EQ(NonTexts(mParent), std::vector<sectionblock*>{mPicture}) << "no group";
  EXPECT_EQ(Texts(mParent), std::vector<sectionblock*>({body, line}));
  EXPECT_FALSE(line->attr & kAttrCaption);
}

TEST_F(PictureCaptions, PictureWithoutCloseTextIsMarked) {
  Lined(mParent, {Characters(150, 300, 305)});  // 5 below: beyond 3/2 of the point size
  square_picture_test(mParent);
  EXPECT_TRUE(mPicture->textQuality & 0x20);
  EXPECT_TRUE(mPicture->dir & 0x10);
  EXPECT_EQ(NonTexts(mParent), std::vector<sectionblock*>{mPicture});
}

// With the caller-group options a section whose first component the groups mark is not
// collected: 0x100000 a caller's picture (0x2000), 0x200000 one with the top flag (0x8000).
TEST_F(PictureCaptions, TheGroupOptionsLeaveTheGroupsPicturesOut) {
  // Each option is paired with its own flag and with the other one, so a mix-up of the two bits
  // fails. The last row sets both options on unflagged ink, which must still be collected.
  struct Case {
    uint32_t options;
    uint16_t flags;
    int16_t collected;
  } cases[] = {{0, 0x2000, 1},           {kSpecGroups, 0x2000, 0}, {kSpecGroupsByCaller, 0x2000, 1},
               {kSpecGroupsByCaller, 0x8000, 0}, {kSpecGroups, 0x8000, 1}, {kSpecGroups | kSpecGroupsByCaller, 0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.options << " " << c.flags);
    // Two to the right of the picture's edge at 400 and within its height, so position never
    // excludes it and only the flags decide.
    rectblock* ink = SolidBox(402, 150, 450, 200, kKindPicture);
    ink->flags = c.flags;
    sectionblock* near = Sec(mParent, {ink}, kKindPicture, kDirOpen);
    sectionblock* a[4] = {};
    int16_t n = 0;
    // A global, set just around the call and cleared before the checks so that no later call runs
    // with it.
    spm_flag = c.options;
    get_close_ntext(mParent, mPicture, &n, a);
    spm_flag = 0;
    EXPECT_EQ(n, c.collected);
    // Without this the sections pile up: the third row would count the 0x2000 pictures of the
    // first two as well and get 3, not 1.
    list_unlink(nontext_list(mParent), near);
  }
}

// With 0x200000 a picture whose first component has the top flag is not looked at.
TEST_F(PictureCaptions, TheCallersPicturesAreNotTestedForCloseText) {
  for (uint16_t flags : {0, 0x8000}) {
    SCOPED_TRACE(flags);
    // The first round marks the picture, so the marks are cleared or the second would find 0x20
    // left over.
    mPicture->textQuality = 0;
    mPicture->dir = kDirOpen;
    mPicture->compHead->flags = flags;
    spm_flag = kSpecGroupsByCaller;
    square_picture_test(mParent);
    spm_flag = 0;
    EXPECT_EQ((mPicture->textQuality & 0x20) != 0, flags == 0);
  }
}

TEST_F(PictureCaptions, GapRectangleLiesStrictlyBetween) {
  sectionblock* upper = Holding({Box(100, 100, 200, 150)});
  sectionblock* lower = Holding({Box(150, 160, 300, 200)});
  sectionblock* right = Holding({Box(260, 120, 300, 140)});
  sectionblock* far = Holding({Box(400, 300, 420, 320)});
  int16_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  // The rows between 150 and 160 give y 151 to 159, and the shared columns give x 150 to 200.
  ASSERT_EQ(get_gaprect_of(upper, lower, &x0, &y0, &x1, &y1), 1);
  EXPECT_EQ(std::vector<int>({x0, y0, x1, y1}), std::vector<int>({150, 151, 200, 159}));
  // Here the right-hand box comes first, so the result must not depend on argument order.
  ASSERT_EQ(get_gaprect_of(right, upper, &x0, &y0, &x1, &y1), 1);
  EXPECT_EQ(std::vector<int>({x0, y0, x1, y1}), std::vector<int>({201, 120, 259, 140}));
  EXPECT_EQ(get_gaprect_of(far, lower, &x0, &y0, &x1, &y1), 0) << "apart both ways";
  // Starts at 151, right after the upper box ends at 150, so no row is left between them.
  sectionblock* touching = Holding({Box(100, 151, 200, 155)});
  EXPECT_EQ(get_gaprect_of(upper, touching, &x0, &y0, &x1, &y1), 0);
}

}  // namespace
