// Aligned text joined, small text dropped, and pictures from unknown components given back
// to their text.
#include <gtest/gtest.h>

#include "SectionPassFixture.h"
#include "SectionUtilities.h"
#include "SmallText.h"

namespace {

constexpr uint32_t kFineText = 0x20000;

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

// A speck near a picture joins it; the fine-text option (0x20000) keeps a dot that is
// neither larger than the small point both ways nor within a point of the picture, more than
// half a point one way, or beside a temporary picture it does not lie on; with the group
// option (0x100000) a picture made from a caller's group takes nothing.
TEST_F(SmallText, ASpeckBesideAPictureJoinsItUnlessAnOptionKeepsItApart) {
  struct Case {
    const char* what;
    uint32_t options;
    int x0, y0, x1, y1;  // the speck; the picture is 100..199 square
    uint8_t pictureAttr;
    uint16_t pictureFlags;
    bool joins;
  } cases[] = {
      {"a dot 10 away", 0, 210, 150, 211, 151, 0, 0, true},
      {"fine text: a dot 10 away", kFineText, 210, 150, 211, 151, 0, 0, false},
      {"fine text: larger than the point", kFineText, 210, 150, 214, 154, 0, 0, true},
      {"fine text: a dot within the point", kFineText, 201, 150, 202, 151, 0, 0, true},
      {"fine text: a pixel within the point", kFineText, 201, 150, 201, 150, 0, 0, false},
      {"fine text: one way over half a point", kFineText, 201, 150, 201, 151, 0, 0, true},
      {"fine text: beside a temporary picture", kFineText, 210, 150, 214, 154, kAttrTempPicture, 0,
       false},
      {"temporary picture, no option", 0, 210, 150, 214, 154, kAttrTempPicture, 0, true},
      {"fine text: on a temporary picture", kFineText, 150, 150, 154, 154, kAttrTempPicture, 0, true},
      {"groups: a caller's picture", kSpecGroups, 210, 150, 214, 154, 0, 0x2000, false},
      {"no option: a caller's picture", 0, 210, 150, 214, 154, 0, 0x2000, true},
      {"groups: another picture", kSpecGroups, 210, 150, 214, 154, 0, 0x8000, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    mParent = bm_sectionblock(1);
    set_rect(mParent, 0, 0, 999, 999);
    rectblock* ink = SolidBox(100, 100, 199, 199, kKindPicture);
    ink->flags = c.pictureFlags;
    sectionblock* picture = Sec(mParent, {ink}, kKindPicture, kDirOpen);
    picture->attr = c.pictureAttr;
    sectionblock* speck = Sec(mParent, {SolidBox(c.x0, c.y0, c.x1, c.y1)});
    spm_flag = c.options;
    small_text(speck, mParent, kKindText);
    spm_flag = 0;
    EXPECT_TRUE(Texts(mParent).empty()) << "it leaves the text list either way";
    sectionblock* group = speck->parent;
    const bool joined = group && group != mParent && !NonTexts(group).empty() && NonTexts(group).front() == picture;
    EXPECT_EQ(joined, c.joins);
  }
}

// Narrower than 2 x C_SIZE / 3 in integer arithmetic, and taller than an inch: a stripe.
TEST_F(SmallText, AThinStripeIsNarrowerThanTwoThirdsOfTheCharacterSizeTruncated) {
  struct Case {
    int cSize, width;
    bool stripe;
  } cases[] = {{10, 5, true}, {10, 6, false}, {11, 6, true}, {11, 7, false}, {12, 7, true}, {12, 8, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "C_SIZE " << c.cSize << ", width " << c.width);
    mParent = bm_sectionblock(1);
    set_rect(mParent, 0, 0, 999, 999);
    C_SIZE = uint16_t(c.cSize);
    sectionblock* t = Sec(mParent, {SolidBox(500, 100, 500 + c.width - 1, 179)});  // 80 high, an inch 75
    handle_small_text(mParent, 1);
    C_SIZE = 10;
    if (c.stripe) {
      EXPECT_TRUE(Texts(mParent).empty());
      EXPECT_EQ(t->kind, kKindNoise);
    } else {
      EXPECT_EQ(Texts(mParent), std::vector<sectionblock*>{t});
    }
  }
}

}  // namespace
