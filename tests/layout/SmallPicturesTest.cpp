// Small pictures in text, split paragraphs, single pixels and set-aside specks.
#include <gtest/gtest.h>

#include "SectionForming.h"
#include "SectionPassFixture.h"
#include "SectionUtilities.h"
#include "SmallPictures.h"

namespace {

class SmallPictures : public SectionPassArena {
 protected:
  void SetUp() override {
    SectionPassArena::SetUp();
    mParent = bm_sectionblock(1);
    set_rect(mParent, 0, 0, 999, 999);
  }
  void TearDown() override {
    // These lists are globals, so they are emptied here to keep the next test from starting with
    // this test's nodes.
    first_single = current_single = nullptr;
    first_del = current_del = nullptr;
    SectionPassArena::TearDown();
  }
  static int Pieces(const sectionblock* s) {
    int n = 0;
    for_each_section_piece(s, [&](rectblock*, bool) { ++n; });
    return n;
  }
  sectionblock* mParent = nullptr;
};

// Two lines high and overlapping the start of the first line.
TEST_F(SmallPictures, DropCapitalBecomesTextOfItsParagraph) {
  // The picture covers rows 100 .. 123, exactly the first two lines. The first starts at 112,
  // under the picture's right part, the second at 130, clear of it, and the third runs below from
  // column 100.
  sectionblock* t = Lined(mParent, {Characters(112, 400, 100), Characters(130, 400, 114), Characters(100, 400, 128)});
  const int before = Pieces(t);
  Sec(mParent, {SolidBox(100, 100, 125, 123, kKindPicture)}, kKindPicture, kDirOpen);
  handle_smallpic_overlap(mParent);
  EXPECT_TRUE(NonTexts(mParent).empty());
  ASSERT_EQ(Texts(mParent), std::vector<sectionblock*>{t});
  EXPECT_EQ(Pieces(t), before + 1);
  // The third line already starts at column 100, so taking in the capital leaves the left edge
  // where it was.
  EXPECT_EQ(t->x0, 100);
}

TEST_F(SmallPictures, LabelInsideAPhotographJoinsItsGroup) {
  sectionblock* photo = Sec(mParent, {SolidBox(100, 100, 300, 250, kKindPicture)}, kKindPicture, kDirOpen);
  sectionblock* label = Lined(mParent, {Characters(150, 250, 150)});
  handle_smallpic_overlap(mParent);
  EXPECT_TRUE(Texts(mParent).empty());
  ASSERT_EQ(NonTexts(mParent).size(), 1u);
  // A new group takes the photograph's place in the parent's list, with the photograph and the
  // label beneath it.
  sectionblock* g = mParent->nonTextHead;
  EXPECT_TRUE(g->attr & kAttrGroup);
  EXPECT_EQ(g->nonTextHead, photo);
  EXPECT_EQ(label->parent, g);
  EXPECT_EQ(label->attr & 3, 0x01) << "wholly inside";
}

// Six full lines, then four beside a figure at the right.
TEST_F(SmallPictures, ParagraphWrappingAFigureIsSplit) {
  std::vector<std::vector<rectblock*>> lines;
  for (int i = 0; i < 10; ++i) lines.push_back(Characters(100, i < 6 ? 400 : 250, 100 + 14 * i));
  sectionblock* t = Lined(mParent, lines);
  Sec(mParent, {SolidBox(265, 186, 400, 240, kKindPicture)}, kKindPicture, kDirOpen);
  text_split_by_smallpic(mParent);
  std::vector<sectionblock*> texts = Texts(mParent);
  ASSERT_EQ(texts.size(), 2u);
  // The original section keeps the upper lines; the lower four move to a new section that follows
  // it.
  EXPECT_EQ(texts[0], t);
  EXPECT_EQ(t->y1, 100 + 14 * 5 + 9);
  EXPECT_EQ(LineCount(t), 6);
  EXPECT_EQ(texts[1]->y0, 100 + 14 * 6);
  EXPECT_EQ(LineCount(texts[1]), 4);
}

TEST_F(SmallPictures, SinglePixelsJoinTheNearestLineInsideTheOutline) {
  sectionblock* t = Lined(mParent, {Characters(100, 400, 100), Characters(100, 200, 114)});
  // The second line ends at column 191. The first pixel lies in the gap between the lines, the
  // second 7 columns past that end, the third 69 past it, and the last far from all text.
  struct Cell {
    int x, y;
    bool placed;
  } cells[] = {{150, 112, true}, {198, 118, true}, {260, 118, false}, {600, 600, false}};
  single_pixel* tail = nullptr;
  for (const Cell& c : cells) {
    auto* s = static_cast<single_pixel*>(bm_zmem_man(sizeof(single_pixel)));
    s->x = uint16_t(c.x);
    s->y = uint16_t(c.y);
    if (tail) tail->next = s;
    else first_single = s;
    tail = s;
  }
  sectionline* second = t->lineTail;
  single_pixel_to_text(mParent);
  int i = 0;
  // A placed pixel stays in the list with its x set to 0xFFFF, so the list keeps its length and
  // order.
  for (single_pixel* s = first_single; s; s = s->next, ++i)
    EXPECT_EQ(s->x == 0xFFFF, cells[i].placed) << "pixel " << i;
  EXPECT_EQ(second->last->x0, 198);
  EXPECT_EQ(second->last->y0, 118);
  EXPECT_EQ(second->last->blackCount, 1u);
  EXPECT_EQ(second->x1, 198) << "the line grows over it";
}

// The topmost text section is never offered a speck.
TEST_F(SmallPictures, SpecksReturnToTheSectionTheyOverlapBelowTheTopmost) {
  sectionblock* top = Lined(mParent, {Characters(100, 400, 100)});
  sectionblock* below = Lined(mParent, {Characters(100, 400, 200)});
  // With no parent the speck enters no section list, and can be reached only through the chain
  // built below.
  sectionblock* onTop = Sec(nullptr, {SolidBox(150, 105, 151, 106)});
  sectionblock* onBelow = Sec(nullptr, {SolidBox(150, 205, 151, 206)});
  first_del = onTop;
  onTop->next = onBelow;
  onBelow->prev = onTop;
  current_del = onBelow;
  const int before = Pieces(below);
  smalliso_to_text(mParent);
  EXPECT_EQ(Texts(mParent), std::vector<sectionblock*>({top, below}));
  EXPECT_EQ(Pieces(below), before + 1);
  // Characters start at 100, 112 and so on to 388, which makes 25; the speck lying on this line
  // was not added.
  EXPECT_EQ(Pieces(top), 25);
}

}  // namespace
