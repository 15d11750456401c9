// Unknown shapes redrawn from the full-resolution page and traced again.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "BlockSelection.h"
#include "BlockTable.h"
#include "ComponentFixture.h"
#include "DrawnPage.h"
#include "HandComponent.h"
#include "RecordLists.h"
#include "UnknownRecheck.h"

namespace {

// A page of 400 x 400 pixels at 300 dpi reduced by four: reduced column x stands for the page's
// columns 4 (x - 2) .. 4 (x - 2) + 3 and row y for rows 4 (y - 1) .. 4 (y - 1) + 3.
class UnknownRecheck : public ComponentImage {
 protected:
  void SetUp() override {
    ComponentImage::SetUp();
    Blank(200, 102);
    long_pair_capacity = 10;
    trect = TargetRect{0, 0, 400, 400};
    reduce_image = ReducedImage{0, 0, 200, 102, nullptr};
    mParent = HandBox(0, 0, 199, 101);
    mParent->measure1 = mParent->measure2 = 40;  // four-pixel characters: text up to 6 pixels
  }
  // Rechecks one unknown over the page's rectangle (x0, y0)-(x1, y1).
  rectblock* Recheck(const DrawnPage& page, int x0, int y0, int x1, int y1) {
    mImage = page.Image();
    scimg = ScanImage{mImage.baseAddr, mImage.rowBytes, 0, mImage.height, mImage.resolution};
    rectblock* u = HandBox(x0 / 4 + 2, y0 / 4 + 1, x1 / 4 + 2, y1 / 4 + 1);
    u->kind = kKindUnclassified;
    list_append(nontext_list(mParent), u);
    make_blk_table(mParent);
    check_unknown_image(mParent);
    return u;
  }
  std::vector<uint16_t> Kinds(const rectblock* list) const {
    std::vector<uint16_t> v;
    for (; list; list = list->next) v.push_back(list->kind);
    return v;
  }
  rectblock* mParent = nullptr;
  BSImage mImage{};
};

TEST_F(UnknownRecheck, ABlotThatFallsApartIntoCharactersIsReplaced) {
  struct Case {
    const char* what;
    std::function<void(DrawnPage&)> draw;
    int x1, y1;  // the blot spans (40, 40) to here
    std::vector<uint16_t> text, nonText;
  } cases[] = {
      {"five characters on two lines",
       [](DrawnPage& p) {
         for (int x : {40, 50, 60}) p.Fill(x, 40, x + 7, 46);
         for (int x : {40, 50}) p.Fill(x, 48, x + 7, 55);
       },
       67, 59, {kKindText}, {}},
      {"three characters over a rule",
       [](DrawnPage& p) {
         for (int x : {40, 60, 80}) p.Fill(x, 40, x + 15, 55);
         p.Fill(40, 64, 199, 67);
       },
       199, 71, {kKindText, kKindText, kKindText}, {kKindHLine}},
      {"a field of specks beside a dark patch",
       [](DrawnPage& p) {
         for (int y = 40; y <= 99; y += 3)
           for (int x = 40; x <= 99; x += 3) p.Set(x, y);
         p.Fill(70, 40, 99, 99);
       },
       99, 99, {}, {kKindUnclassified}},
      {"one solid block", [](DrawnPage& p) { p.Fill(40, 40, 99, 99); }, 99, 99, {}, {kKindUnclassified}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    DrawnPage page(400, 400, 300);
    c.draw(page);
    rectblock* u = Recheck(page, 40, 40, c.x1, c.y1);
    EXPECT_EQ(Kinds(mParent->textHead), c.text);
    EXPECT_EQ(Kinds(mParent->nonTextHead), c.nonText);
    for (rectblock* t = mParent->textHead; t; t = t->next) {
      EXPECT_GE(t->x0, u->x0);
      EXPECT_LE(t->x1, u->x1);
      EXPECT_GE(t->y0, u->y0);
      EXPECT_LE(t->y1, u->y1);
    }
    for (rectblock* n = mParent->nonTextHead; n; n = n->next) EXPECT_EQ(n->sortMark2, 0);
    TearDown();
  }
}

TEST_F(UnknownRecheck, TheRuleAndTheCharactersTakeTheirPlaceInTheBlotsRows) {
  DrawnPage page(400, 400, 300);
  for (int x : {40, 60, 80}) page.Fill(x, 40, x + 15, 55);
  page.Fill(40, 64, 199, 67);
  Recheck(page, 40, 40, 199, 71);
  ASSERT_NE(mParent->nonTextHead, nullptr);
  const rectblock* rule = mParent->nonTextHead;
  // Page rows 64..67 are reduced row 17, columns 40..199 are 12..51.
  EXPECT_EQ(rule->y0, 17);
  EXPECT_EQ(rule->y1, 17);
  EXPECT_EQ(rule->x0, 12);
  EXPECT_EQ(rule->x1, 51);
  EXPECT_EQ(rule->flags, kCompRebuilt);
  ASSERT_NE(rule->rows, nullptr);
  EXPECT_EQ(Runs(rule, 0), (std::vector<int>{12, 51}));
  const rectblock* first = mParent->textHead;
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->x0, 12);  // page columns 40..55
  EXPECT_EQ(first->x1, 15);
  EXPECT_EQ(first->y0, 11);  // page rows 40..55
  EXPECT_EQ(first->y1, 14);
}

TEST_F(UnknownRecheck, OnlyShapesWithinTheReducedPageOnceRedrawnAreRechecked) {
  // 51 reduced columns redrawn at four are 204 of the map's, more than the 200 of the page.
  DrawnPage page(400, 400, 300);
  for (int x = 40; x < 240; x += 10) page.Fill(x, 40, x + 7, 46);
  for (int x = 40; x < 240; x += 10) page.Fill(x, 48, x + 7, 55);
  rectblock* u = Recheck(page, 40, 40, 243, 59);
  EXPECT_EQ(u->width, 51);
  EXPECT_EQ(mParent->textHead, nullptr);
  EXPECT_EQ(mParent->nonTextHead, u);

  // At one, every shape is its own size redrawn.
  TearDown();
  SetUp();
  Scale(1);
  DrawnPage same(200, 102, 75);
  trect = TargetRect{0, 0, 200, 102};
  for (int x = 10; x < 60; x += 6) same.Fill(x, 10, x + 3, 13);
  for (int x = 10; x < 60; x += 6) same.Fill(x, 16, x + 3, 19);
  mImage = same.Image();
  scimg = ScanImage{mImage.baseAddr, mImage.rowBytes, 0, mImage.height, mImage.resolution};
  rectblock* whole = HandBox(12, 11, 63, 20);  // reduced column x is page column x - 2, row y row y - 1
  whole->kind = kKindUnclassified;
  list_append(nontext_list(mParent), whole);
  make_blk_table(mParent);
  check_unknown_image(mParent);
  EXPECT_EQ(whole->kind, kKindText);
  EXPECT_EQ(mParent->nonTextHead, nullptr);
}

}  // namespace
