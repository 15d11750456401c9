// Combining sections: profiles of a merge, line records kept or rebuilt, and the region pass
// that settles small text sections.
#include <gtest/gtest.h>

#include "SectionCombining.h"
#include "SectionMembership.h"
#include "SectionPassFixture.h"
#include "SectionUtilities.h"

namespace {

class Combining : public SectionPassArena {
 protected:
  void SetUp() override {
    SectionPassArena::SetUp();
    HSFONT064 = VSFONT064 = 8;
    mComponent = Root();
    // Characters of 10 pixels.
    mComponent->measure1 = mComponent->measure2 = 100;
    mParent = bm_sectionblock(1);
    set_rect(mParent, 0, 0, 999, 999);
  }
  static std::vector<int16_t> Profile(void* block, int n) {
    const int16_t* e = profile_entries(block);
    return std::vector<int16_t>(e, e + 2 * n);
  }
  // The pieces a section holds, merged ones through their parts.
  static int Pieces(const sectionblock* s) {
    int n = 0;
    for_each_section_piece(s, [&](rectblock*, bool) { ++n; });
    return n;
  }
  // A non-text section of one solid component in the parent's list.
  sectionblock* Picture(int x0, int y0, int x1, int y1, uint16_t kind = kKindPicture) {
    return Sec(mParent, {SolidBox(x0, y0, x1, y1, kind)}, kind);
  }
  rectblock* mComponent = nullptr;
  sectionblock* mParent = nullptr;
};

TEST_F(Combining, BoundaryOfSectionsWithoutProfilesFollowsTheirRectangles) {
  // Two stacked rectangles, the lower narrower and shifted right, two rows apart.
  sectionblock* a = bm_sectionblock(1);
  set_rect(a, 10, 10, 19, 11);
  sectionblock* b = bm_sectionblock(1);
  set_rect(b, 14, 14, 25, 14);
  combine_secboundary(a, b);
  EXPECT_EQ(std::vector<int16_t>({a->x0, a->x1, a->y0, a->y1, a->width, a->height}),
            std::vector<int16_t>({10, 25, 10, 14, 16, 5}));
  // Rows 12 and 13 bridge the common part of rows 11 and 14, columns 14 to 19.
  EXPECT_EQ(Profile(a->rowProfile, 5), std::vector<int16_t>({10, 19, 10, 19, 14, 19, 14, 19, 14, 25}));
  // The shared columns 14 to 19 span both; the others keep their own rows.
  std::vector<int16_t> cols = Profile(a->columnProfile, 16);
  EXPECT_EQ(std::vector<int16_t>(cols.begin(), cols.begin() + 2), std::vector<int16_t>({10, 11}));
  EXPECT_EQ(std::vector<int16_t>(cols.begin() + 8, cols.begin() + 10), std::vector<int16_t>({10, 14}));
  EXPECT_EQ(std::vector<int16_t>(cols.begin() + 20, cols.begin() + 22), std::vector<int16_t>({14, 14}));
}

// A section that has profiles takes in one that has none: the receiver always grows.
TEST_F(Combining, SectionWithoutProfilesGrowsTheReceiver) {
  sectionblock* a = Lined(mParent, {Characters(100, 200, 100)});
  sectionblock* b = Lined(mParent, {Characters(100, 200, 114)});
  b->rowProfile = b->columnProfile = nullptr;
  combine_section(a, b, mParent);
  EXPECT_EQ(std::vector<int16_t>({a->x0, a->x1, a->y0, a->y1}), std::vector<int16_t>({100, 191, 100, 123}));
  EXPECT_EQ(Profile(a->rowProfile, 24)[2 * 23], 100) << "the last row is b's";
  EXPECT_EQ(Texts(mParent), std::vector<sectionblock*>{a});
}

TEST_F(Combining, LineRecordsKeptOnlyWhenTheDirectionsAllow) {
  sectionblock* a = Lined(mParent, {Characters(100, 200, 100), Characters(100, 200, 114)});
  sectionblock* b = Lined(mParent, {Characters(100, 200, 128), Characters(100, 200, 142)});
  std::set<sectionline*> before = {a->lineHead, a->lineTail, b->lineHead, b->lineTail};
  combine_section(a, b, mParent);
  std::set<sectionline*> after;
  for (sectionline* l = a->lineHead; l; l = l->next) after.insert(l);
  EXPECT_EQ(after, before);
  EXPECT_EQ(a->dir, kDirHorizontal);

  // A vertical column of characters into horizontal text: the union's lines are new.
  std::vector<rectblock*> column;
  for (int y = 300; y < 400; y += 12) column.push_back(Box(400, y, 409, y + 7));
  sectionblock* c = Lined(mParent, {Characters(100, 200, 300), Characters(100, 200, 314)});
  sectionblock* d = Lined(mParent, {column}, kDirVertical);
  std::set<sectionline*> old = {c->lineHead, c->lineTail, d->lineHead};
  const int pieces = Pieces(c) + Pieces(d);
  combine_section(c, d, mParent);
  for (sectionline* l = c->lineHead; l; l = l->next) EXPECT_EQ(old.count(l), 0u);
  EXPECT_EQ(Pieces(c), pieces);
}

// A one-line heading just above a photograph and as wide as it, with nothing between.
TEST_F(Combining, HeadingJustAbovePhotographBecomesTitle) {
  sectionblock* photo = Picture(100, 200, 291, 400);
  sectionblock* heading = Lined(mParent, {Characters(100, 291, 178)});
  combine_textsection(mParent, mComponent, 0);
  EXPECT_EQ(Texts(mParent), std::vector<sectionblock*>{heading});
  EXPECT_EQ(heading->kind, kKindTitle2);
  EXPECT_EQ(NonTexts(mParent), std::vector<sectionblock*>{photo});
}

TEST_F(Combining, SmallSectionInsideBiggerOneAbsorbedWhateverLiesBetween) {
  sectionblock* big = Lined(mParent, {Characters(100, 400, 100), Characters(100, 400, 114), Characters(100, 400, 128)});
  sectionblock* inner = Lined(mParent, {{Box(250, 115, 257, 122)}});
  Picture(100, 112, 400, 113, kKindHLine);  // a rule across, between the inner piece and the lines above
  const int pieces = Pieces(big) + Pieces(inner);
  combine_textsection(mParent, mComponent, 0);
  ASSERT_EQ(Texts(mParent).size(), 1u);
  EXPECT_EQ(Pieces(Texts(mParent)[0]), pieces);
}

// Overlapping rectangles whose lines do not overlap: merged when nothing else is about, kept
// apart when a third section lies in their union.
TEST_F(Combining, OverlapWithoutCommonLinesAndThirdSectionTouchingStays) {
  for (bool third : {false, true}) {
    mParent = bm_sectionblock(1);
    set_rect(mParent, 0, 0, 999, 999);
    Lined(mParent, {Characters(100, 300, 100), Characters(100, 160, 114)});
    Lined(mParent, {Characters(260, 400, 120), Characters(200, 400, 134)});
    if (third) Lined(mParent, {Characters(320, 360, 100)});
    combine_textsection(mParent, mComponent, 0);
    EXPECT_EQ(Texts(mParent).size(), third ? 3u : 1u) << third;
  }
}

// A speck far from the text with nothing else near: one small piece is not noise by its
// count, so the speck is left as it is.
TEST_F(Combining, LoneSpeckFarFromTextIsLeft) {
  Lined(mParent, {Characters(100, 300, 100), Characters(100, 300, 114)});
  sectionblock* dot = Lined(mParent, {{Box(200, 135, 201, 136)}});
  combine_textsection(mParent, mComponent, 0);
  std::vector<sectionblock*> texts = Texts(mParent);
  EXPECT_NE(std::find(texts.begin(), texts.end(), dot), texts.end());
}

// A narrow label standing at the foot of a vertical rule becomes part of it; a wide one does
// not.
TEST_F(Combining, NarrowLabelAtTheFootOfVerticalRuleJoinsIt) {
  sectionblock* rule = Picture(200, 100, 202, 300, kKindVLine);
  sectionblock* label = Lined(mParent, {{Box(200, 305, 201, 312)}});
  combine_textsection(mParent, mComponent, 0);
  EXPECT_TRUE(Texts(mParent).empty());
  EXPECT_EQ(NonTexts(mParent), std::vector<sectionblock*>({rule, label}));
  EXPECT_EQ(label->kind, kKindVLine);

  mParent = bm_sectionblock(1);
  set_rect(mParent, 0, 0, 999, 999);
  Picture(200, 100, 202, 300, kKindVLine);
  sectionblock* wide = Lined(mParent, {{Box(196, 305, 207, 312)}});
  combine_textsection(mParent, mComponent, 0);
  EXPECT_EQ(Texts(mParent), std::vector<sectionblock*>{wide});
}

}  // namespace
