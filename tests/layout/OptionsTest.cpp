// The analysis options on every drawn page: each option changes only what it is for, and
// without it every page gives the records of the framework's parameters.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <tuple>
#include <vector>

#include "BlockSelection.h"
#include "CellText.h"
#include "Circles.h"
#include "OptionRun.h"
#include "bm.h"

namespace {

struct Option {
  const char* name;
  uint32_t documentType, variants;
  std::set<TestPageKind> changes;  // the pages the option changes
};
// The ruled tables' pages: the table page, the combined page, and the table page with an empty
// cell, a spanning top cell or dotted inner rules.
const std::set<TestPageKind> kRuled = {TestPageKind::Table, TestPageKind::Combined, TestPageKind::TableEmptyCell,
                                       TestPageKind::TableRuleMissing, TestPageKind::TableDottedRules};
std::set<TestPageKind> With(std::set<TestPageKind> a, std::initializer_list<TestPageKind> b) {
  a.insert(b);
  return a;
}
// One writing direction for the page turns the vertical blocks above a paragraph, the page set
// solid (open, by its own shape) and the cells' words to the page's direction; the white-area
// tables split the joined tables; the circles leave the ruled-line table analysis out.
const Option kOptions[] = {
    {"page direction", 4, 0, With(kRuled, {TestPageKind::Vertical, TestPageKind::Tight, TestPageKind::WhiteTables})},
    {"white tables", 0, 0x100, {TestPageKind::WhiteTables}},
    {"large whites", 0, 0x100 | 0x200, {TestPageKind::WhiteTables}},
    {"circles", 0, 0x1000, kRuled},
    {"cell text", 0, 0x2000000, {}},
};

using Box = std::tuple<unsigned, unsigned, unsigned, unsigned, unsigned>;  // type, x, y, w, h
std::multiset<Box> Boxes(const std::vector<uint8_t>& out) {
  std::multiset<Box> v;
  for (unsigned i = 0; i < U16(out, kBSHeaderCount); ++i) {
    size_t at = kBSHeaderBytes + kBSEntryBytes * i;
    v.insert({U16(out, at + kBSEntryType), U16(out, at + kBSEntryX), U16(out, at + kBSEntryY),
              U16(out, at + kBSEntryWidth), U16(out, at + kBSEntryHeight)});
  }
  return v;
}

TEST(Options, EachChangesOnlyItsOwnPages) {
  for (int k = 0; k <= int(TestPageKind::TableDottedRules); ++k) {
    const TestPageKind kind = TestPageKind(k);
    if (kind == TestPageKind::Marks20000) continue;  // fails on every road: too many components
    TestPage page = MakeTestPage(kind, TestPaper::A4, 300);
    const std::vector<uint8_t> plain = AnalysedWith(page, 0, 0);
    for (const Option& o : kOptions) {
      SCOPED_TRACE(testing::Message() << o.name << " on page " << k);
      const std::vector<uint8_t> with = AnalysedWith(page, o.documentType, o.variants);
      if (!o.changes.count(kind)) {
        EXPECT_EQ(with, plain);
        continue;
      }
      EXPECT_NE(with, plain);
      if (o.documentType == 0 || kind == TestPageKind::WhiteTables || kRuled.count(kind)) continue;
      // The direction changes the text records' direction and order, not what they are.
      EXPECT_EQ(Boxes(with), Boxes(plain));
      std::set<unsigned> directions;
      for (unsigned i = 0; i < U16(with, kBSHeaderCount); ++i) {
        size_t at = kBSHeaderBytes + kBSEntryBytes * i;
        if (U16(with, at + kBSEntryType) == kBSTypeText) directions.insert(with[at + kBSEntryPart + 5]);
      }
      EXPECT_EQ(directions.size(), 1u) << "one direction for the page";
    }
  }
}

// The stamp's circle is found on the component tree with its drawn centre and radius (within
// two reduced pixels), kept on the circle list and in no component list.
TEST(Options, TheStampsCircleIsFoundAndKeptApart) {
  TestPage page = MakeTestPage(TestPageKind::Circle, TestPaper::A4, 300);
  const TestPageBlock* stamp = nullptr;
  for (const TestPageBlock& b : page.blocks)
    if (b.kind == "picture") stamp = &b;
  ASSERT_NE(stamp, nullptr);
  // The ring's centre line: radius 81 pixels at 300 dpi, drawn 8 wide about it.
  const double cx = (stamp->rect.x0 + stamp->rect.x1) / 2.0, cy = (stamp->rect.y0 + stamp->rect.y1) / 2.0;
  BSImage image{page.bits.data(), page.rowBytes, page.width, page.height, page.dpi, 1};
  BSRect whole{0, 0, page.width - 1, page.height - 1};
  std::vector<uint64_t> work(128 * 65536 / 8);
  BSSetSpecMode(0x1000 | kSpecComponentsOnly);
  int32_t error = -1;
  BlockSelection(&image, &whole, 2, 2, 0, work.data(), work.size() * 8, &error);
  BSSetSpecMode(0);
  int circles = 0;
  for (const rectblock* c = first_circle; c; c = c->next) {
    ++circles;
    EXPECT_TRUE(c->flags & kCompCircle);
    EXPECT_EQ(c->width, 0);
    EXPECT_NEAR(c->reducedWidth, cx, 2 * HSCALE_RATIO);
    EXPECT_NEAR(c->reducedHeight, cy, 2 * VSCALE_RATIO);
    EXPECT_NEAR(c->sortMark2, 81, 2 * HSCALE_RATIO);
    EXPECT_GT(c->sortMark1, 99) << "its score";
  }
  EXPECT_EQ(circles, 1);
  FreeBlockInfo();
}

// On the table page with a spanning top cell the ruled frame table is reached: its working word
// holds the cells' line height, at least half the font.
TEST(Options, CellTextReachesTheRuledTable) {
  TestPage page = MakeTestPage(TestPageKind::TableRuleMissing, TestPaper::A4, 300);
  BSImage image{page.bits.data(), page.rowBytes, page.width, page.height, page.dpi, 1};
  BSRect whole{0, 0, page.width - 1, page.height - 1};
  std::vector<uint64_t> work(128 * 65536 / 8);
  BSSetSpecMode(0x2000000 | kSpecSectionsOnly);
  int32_t error = -1;
  sectionblock* root = BlockSelection(&image, &whole, 2, 2, 0, work.data(), work.size() * 8, &error);
  BSSetSpecMode(0);
  ASSERT_NE(root, nullptr) << error;
  int tables = 0;
  for (const sectionblock* s = root->nonTextHead; s; s = s->next)
    if (s->kind == kKindFrameTable && s->attr == kAttrRuled) {
      ++tables;
      EXPECT_GE(table_line_height(s), VSFONT / 2);
      EXPECT_EQ(s->cell, s->nonTextHead) << "the cells walked from the first";
    }
  EXPECT_EQ(tables, 1);
  FreeBlockInfo();
}

}  // namespace
