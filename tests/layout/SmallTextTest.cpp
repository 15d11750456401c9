// Aligned text joined, small text dropped, and pictures from unknown components given back
// to their text.
#include <gtest/gtest.h>

#include "SectionPassFixture.h"
#include "SectionUtilities.h"
#include "SmallText.h"

namespace {

class SmallText : public SectionPassArena {
 protected:
  void SetUp() override {
    SectionPassArena::SetUp();
    mParent = bm_sectionblock(1);
    set_rect(mParent, 0, 0, 999, 999);
  }
  static std::vector<std::vector<rectblock*>> Paragraph(int x0, int x1, int y, int lines) {
    std::vector<std::vector<rectblock*>> v;
    for (int i = 0; i < lines; ++i) v.push_back(Characters(x0, x1, y + 14 * i));
    return v;
  }
  sectionblock* mParent = nullptr;
};

// HSFONT15 and VSFONT15 are 18 here: left edges 5 apart, 17 rows between.
TEST_F(SmallText, AlignedParagraphsJoinUnlessALineLiesBetween) {
  for (bool rule : {false, true}) {
    mParent = bm_sectionblock(1);
    set_rect(mParent, 0, 0, 999, 999);
    sectionblock* a = Lined(mParent, Paragraph(100, 400, 100, 2));
    sectionblock* b = Lined(mParent, Paragraph(105, 400, 141, 2));
    if (rule) Sec(mParent, {SolidBox(100, 130, 400, 131, kKindHLine)}, kKindHLine, kDirOpen);
    combine_same_text(mParent, HSFONT15, VSFONT15);
    if (rule) {
      EXPECT_EQ(Texts(mParent), std::vector<sectionblock*>({a, b}));
    } else {
      ASSERT_EQ(Texts(mParent), std::vector<sectionblock*>{a});
      EXPECT_EQ(a->y1, 155 + 9);
    }
  }
}

TEST_F(SmallText, OneComponentSmallerThanThePointLeavesTheTree) {
  sectionblock* body = Lined(mParent, Paragraph(100, 400, 100, 3));
  Sec(mParent, {SolidBox(600, 600, 601, 601)});
  handle_small_text(mParent, 0);
  EXPECT_EQ(Texts(mParent), std::vector<sectionblock*>{body});
  EXPECT_TRUE(NonTexts(mParent).empty());
}

// A large initial: at the paragraph's upper-left corner it stays a picture, in the middle of
// the first line it joins the text.
TEST_F(SmallText, InitialStaysApartOnlyAtTheUpperLeftCorner) {
  for (bool corner : {true, false}) {
    mParent = bm_sectionblock(1);
    set_rect(mParent, 0, 0, 999, 999);
    std::vector<std::vector<rectblock*>> lines{Characters(140, 400, 100), Characters(140, 400, 114),
                                               Characters(100, 400, 128)};
    sectionblock* t = Lined(mParent, lines);
    const int before = Pieces(t);
    sectionblock* initial = corner ? Sec(mParent, {SolidBox(100, 100, 130, 123, kKindUnclassified)}, kKindPicture)
                                   : Sec(mParent, {SolidBox(200, 98, 215, 111, kKindUnclassified)}, kKindPicture);
    check_pic_from_unknown(mParent);
    if (corner) {
      EXPECT_EQ(NonTexts(mParent), std::vector<sectionblock*>{initial});
      EXPECT_EQ(Pieces(t), before);
    } else {
      EXPECT_TRUE(NonTexts(mParent).empty());
      EXPECT_EQ(Pieces(t), before + 1);
    }
  }
}

}  // namespace
