// The printed pages through the library as the framework calls it, one row a page: the result
// code and the records, each expected block matched by one record of its type whose rectangle
// is the union of a run of its merge group, within two reduced pixels an edge.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "BlockSelection.h"
#include "FirstLevel.h"
#include "LayoutInterface.h"
#include "PageRecords.h"
#include "QBX4b.h"
#include "RecordLists.h"
#include "SectionCuts.h"
#include "SectionFixture.h"
#include "SectionForming.h"
#include "SectionMembership.h"
#include "SectionUtilities.h"
#include "TextProperty.h"
#include "TestPage.h"
#include "TreeCheck.h"
#include "bm.h"

namespace {

struct Record {
  int x0, y0, x1, y1;
  unsigned type, order;
};

std::vector<Record> Records(const std::vector<uint8_t>& out) {
  std::vector<Record> v;
  for (unsigned i = 0; i < U16(out, kBSHeaderCount); ++i) {
    size_t at = kBSHeaderBytes + kBSEntryBytes * i;
    int x = int(U16(out, at + kBSEntryX)), y = int(U16(out, at + kBSEntryY));
    v.push_back({x, y, x + int(U16(out, at + kBSEntryWidth)) - 1, y + int(U16(out, at + kBSEntryHeight)) - 1,
                 U16(out, at + kBSEntryType), U16(out, at + kBSEntryOrder)});
  }
  return v;
}

// The rows: a page, its resolution, the variant word, the result, the kinds of block whose
// records the stages give now, and why the other blocks give none of their own yet. A record
// of no expected block must lie inside a block not expected yet: an early piece of it.
struct Row {
  TestPageKind kind;
  int dpi;
  uint32_t variants;  // the variant word
  int32_t result;
  const char* expected;  // block kinds, space-separated; null for none
  const char* notYet;    // null when every block is expected
};
// A page number of one glyph of these pages' small print, narrower than half the body font,
// stands alone as a stray mark to the small-text pass: no page's number gives a record.
const char kText[] = "text";
// Placement parts these paragraphs at the rivers of their monospaced words; the lines and the
// combining of sections join them.
const char kPieces[] = "titles, and paragraphs in pieces until lines are built and sections combined";
const char kNonText[] = "tables, pictures, captions, titles and vertical text: later passes";
// The photograph is still an unknown component at the section stage, which takes the heading
// in as one title with it; with the photograph a halftone the heading is a title of its own.
const char kHalftones[] = "halftones: told by the component stage";
// The caption, a quarter inch below the paragraph with nothing between, is stacked onto it by
// the final combining.
const char kCaptionBelowJoined[] = "the caption joined to the paragraph above it";
// The halftone's light end falls away at the reduction, so the caption reaches left of it.
// The gap down the halftone's left side runs on through the caption's word space to the
// paragraph below and cuts the caption there: its left part, half an inch above the
// paragraph with nothing between, is stacked onto it by the final combining; its right part,
// under the halftone, becomes the halftone's caption in a group with it.
const char kCaptionJoined[] = "tables, pictures, captions, titles and vertical text: later passes; the caption "
                              "cut at the halftone's gap, its left part joined to the paragraph below it";
// The heading's letters weigh in the page's own character scale, which the few short entries
// leave large, so they stay text: no unknown component makes a title, and the final combining
// stacks the one-line heading onto the entries below.
const char kHeadingJoined[] = "titles: the heading, text at this page's scale, joined to the entries below it";
// The sky's caption comes out as text inside the halftone, a region of its own there, each of
// its two words a text record.
const char kSkyCaption[] = "halftones: the light end falls away at the reduction; the caption: text in its sky";
// The paragraphs make the page one loose column to the block placement: no line is tall and
// only the five rows of the table end together, fewer than half of the page's thirteen lines,
// in one run. Its loose gap (a quarter of the page's width, at most 4 x C_SIZE2, three
// quarters of an inch here) spans the table's 0.4-inch gutters: each
// row of the table is placed as one line, the four columns as one section, which the final
// combining stacks between the two paragraphs.
const char kLooseColumns[] = "the table's columns: one loose column of the page with the paragraphs around it";
// The bar joins the two tables into one shape: a picture over both, each cell a region with its
// word. Found from their white cells, each is a table of its own.
const char kJoinedTables[] = "the two tables: one picture over both, each cell a region with its word";
const char kWhiteTableCells[] = "the cells' words: the frame-table conversion";
const Row kRows[] = {
    {TestPageKind::Columns, 300, 0, kBSOk, "title text", nullptr},
    {TestPageKind::Columns, 75, 0, kBSOk, "title", kPieces},
    {TestPageKind::Columns, 150, 0, kBSOk, "title", kPieces},
    {TestPageKind::Articles, 300, 0, kBSOk, "title text rule", nullptr},
    {TestPageKind::Rotated, 300, 0, kBSOk, "title text", nullptr},     {TestPageKind::Table, 300, 0, kBSOk, "text table cell", kCaptionBelowJoined},
    {TestPageKind::Picture, 300, 0, kBSOk, kText, kCaptionJoined},  {TestPageKind::Vertical, 300, 0, kBSOk, kText, nullptr},
    {TestPageKind::Combined, 300, 0, kBSOk, "title", kNonText}, {TestPageKind::Blank, 300, 0, kBSOk, kText, nullptr},
    {TestPageKind::Dense, 300, 0, kBSOk, nullptr, kNonText},    {TestPageKind::Marks6000, 300, 0, kBSOk, nullptr, kNonText},
    {TestPageKind::Marks20000, 300, 0, kBSAnalysisFailed, nullptr, nullptr},  // more than 15000 components
    {TestPageKind::Marks20000, 300, 0x8000, kBSOk, nullptr, kNonText},
    {TestPageKind::VerticalPage, 300, 0, kBSOk, kText, nullptr},
    {TestPageKind::Specks, 300, 0, kBSOk, kText, nullptr},  // nothing for the specks
    {TestPageKind::Drawing, 300, 0, kBSOk, "text picture", nullptr},
    {TestPageKind::Leaders, 300, 0, kBSOk, kText, kHeadingJoined},  // no line record for the leaders
    {TestPageKind::FramedBox, 300, 0, kBSOk, "text table region", nullptr},
    {TestPageKind::HeadingPhoto, 300, 0, kBSOk, kText, kHalftones},
    {TestPageKind::Tight, 300, 0, kBSOk, kText, nullptr},  // the solid paragraph through the recheck
    {TestPageKind::CaptionInHalftone, 300, 0, kBSOk, kText, kSkyCaption},
    {TestPageKind::DropCapital, 300, 0, kBSOk, kText, kCaptionJoined},  // the capital in its paragraph
    {TestPageKind::TableEmptyCell, 300, 0, kBSOk, "text table cell region", kCaptionBelowJoined},
    {TestPageKind::TableRuleMissing, 300, 0, kBSOk, "text table cell", kCaptionBelowJoined},
    {TestPageKind::BorderlessTable, 300, 0, kBSOk, kText, kLooseColumns},  // no table record
    // The spanning top cell's two words stay two records with its text taken across the table.
    {TestPageKind::TableRuleMissing, 300, 0x2000000, kBSOk, "text table cell", kCaptionBelowJoined},
    {TestPageKind::Circle, 300, 0, kBSOk, "text picture", nullptr},
    {TestPageKind::Circle, 300, 0x1000, kBSOk, "text picture", nullptr},  // the circle is no record
    {TestPageKind::WhiteTables, 300, 0, kBSOk, nullptr, kJoinedTables},
    {TestPageKind::WhiteTables, 300, 0x100, kBSOk, "table", kWhiteTableCells},
    {TestPageKind::TableDottedRules, 300, 0, kBSOk, "text table cell", kCaptionBelowJoined},
};

bool Expected(const Row& row, const std::string& kind) {
  if (!row.expected) return false;
  std::string list = std::string(" ") + row.expected + " ";
  return list.find(" " + kind + " ") != std::string::npos;
}

// Runs of consecutive blocks of a page that the stages give as one record for now, of the
// type of the kind named, the reason in the row's notYet: each run is expected as one block.
struct Joined {
  TestPageKind kind;
  int dpi;
  size_t first, last;
  const char* as;
};
const Joined kJoined[] = {
    {TestPageKind::Picture, 300, 2, 3, "text"},  // the caption and the paragraph below it
    {TestPageKind::DropCapital, 300, 2, 3, "text"},
    {TestPageKind::Table, 300, 0, 1, "text"},    // the paragraph and the caption below it
    {TestPageKind::TableEmptyCell, 300, 0, 1, "text"},
    {TestPageKind::TableRuleMissing, 300, 0, 1, "text"},
    {TestPageKind::TableDottedRules, 300, 0, 1, "text"},
    {TestPageKind::Leaders, 300, 0, 8, "text"},  // the heading and the entries
    {TestPageKind::BorderlessTable, 300, 0, 5, "text"},  // the paragraphs and the columns between
};

const Joined* JoinedOf(const Row& row, size_t i) {
  for (const Joined& j : kJoined)
    if (j.kind == row.kind && j.dpi == row.dpi && i >= j.first && i <= j.last) return &j;
  return nullptr;
}
bool InJoined(const Row& row, size_t i) { return JoinedOf(row, i) != nullptr; }

// Blocks that the stages give in pieces of more than one record for now: a record meeting one
// lies inside the union of it and the blocks not expected yet that the record meets.
struct Parted {
  TestPageKind kind;
  int dpi;
  size_t block;
};
const Parted kParted[] = {
    {TestPageKind::Picture, 300, 2},            // the caption, cut at the halftone's gap
    {TestPageKind::CaptionInHalftone, 300, 2},  // the sky's caption, a record a word
    {TestPageKind::DropCapital, 300, 2},
};
bool IsParted(const Row& row, size_t i) {
  for (const Parted& p : kParted)
    if (p.kind == row.kind && p.dpi == row.dpi && p.block == i) return true;
  return false;
}

bool Expected(const Row& row, const TestPage& page, size_t i) {
  return InJoined(row, i) || Expected(row, page.blocks[i].kind);
}

// The joined run is one merge group of its own.
int GroupOf(const Row& row, const TestPage& page, size_t i) { return InJoined(row, i) ? -1 : page.blocks[i].group; }

void PrintTo(const Row& row, std::ostream* os) {
  *os << "page " << int(row.kind) << " at " << row.dpi << " dpi, variant word 0x" << std::hex << row.variants;
}

// A turned page's records may drift from the bounds of its turned description by the turn
// over the block's sides.
int Drift(const Row& row, const TestPageRect& r) {
  if (row.kind != TestPageKind::Rotated) return 0;
  return int(std::ceil((r.x1 - r.x0 + r.y1 - r.y0 + 2) * std::sin(1.0 * 3.14159265358979323846 / 180)));
}

bool Near(const Record& rec, const TestPageRect& u, int slack) {
  return std::abs(rec.x0 - u.x0) <= slack && std::abs(rec.y0 - u.y0) <= slack && std::abs(rec.x1 - u.x1) <= slack &&
         std::abs(rec.y1 - u.y1) <= slack;
}

bool Inside(const Record& rec, const TestPageRect& u, int slack) {
  return rec.x0 >= u.x0 - slack && rec.y0 >= u.y0 - slack && rec.x1 <= u.x1 + slack && rec.y1 <= u.y1 + slack;
}

class PageTable : public ::testing::TestWithParam<Row> {
 protected:
  void SetUp() override {
    QBX4b_setParameter(kBSParamReset, 1);
    QBX4b_setParameter(kBSParamWorkUnits, 128);
  }
  void TearDown() override { QBX4b_setParameter(kBSParamReset, 1); }
  std::vector<uint8_t> mOut = std::vector<uint8_t>(1 << 20);
};

TEST_P(PageTable, GivesItsResultAndRecords) {
  const Row& row = GetParam();
  TestPage page = MakeTestPage(row.kind, TestPaper::A4, row.dpi);
  QBX4b_setParameter(kBSParamVariants, row.variants);
  BSImage image{page.bits.data(), page.rowBytes, page.width, page.height, page.dpi, 1};
  ASSERT_EQ(QBX4b_doBlockSelection(&image, nullptr, mOut.data(), int32_t(mOut.size()), 0), row.result);
  if (row.result != kBSOk) return;
  std::vector<Record> records = Records(mOut);
  ASSERT_GE(records.size(), 1u);
  EXPECT_EQ(records[0].type, kBSTypeRegion);
  EXPECT_EQ(records[0].x1 - records[0].x0 + 1, page.width) << "the page first";
  std::vector<bool> used(records.size(), false);
  used[0] = true;
  int r = reduce_image.width ? HSCALE_RATIO : 1;
  for (size_t i = 0; i < page.blocks.size(); ++i) {
    const TestPageBlock& b = page.blocks[i];
    if (!Expected(row, page, i)) continue;
    // A run of the block's merge group starting or ending at it, as one rectangle.
    int matches = 0;
    for (size_t k = 1; k < records.size(); ++k) {
      const Record& rec = records[k];
      if (rec.type != TypeOfBlock(InJoined(row, i) ? JoinedOf(row, i)->as : b.kind)) continue;
      for (size_t first = 0; first <= i; ++first)
        for (size_t last = i; last < page.blocks.size(); ++last) {
          TestPageRect u = page.blocks[first].rect;
          bool run = true;
          for (size_t j = first; j <= last && run; ++j) {
            run = GroupOf(row, page, j) == GroupOf(row, page, i) && Expected(row, page, j);
            const TestPageRect& q = page.blocks[j].rect;
            u = {std::min(u.x0, q.x0), std::min(u.y0, q.y0), std::max(u.x1, q.x1), std::max(u.y1, q.y1)};
          }
          if (run && Near(rec, u, 2 * r + Drift(row, u))) {
            ++matches;
            used[k] = true;
            first = i + 1;
            break;
          }
        }
    }
    EXPECT_EQ(matches, 1) << "block " << i << " " << b.kind;
  }
  for (size_t k = 0; k < records.size(); ++k) {
    // Inside the union of the blocks not expected yet that it meets.
    TestPageRect u{1 << 30, 1 << 30, -1, -1};
    int drift = 0;
    for (size_t i = 0; i < page.blocks.size(); ++i) {
      const TestPageRect& q = page.blocks[i].rect;
      const Record& rec = records[k];
      const bool meets = rec.x0 <= q.x1 && q.x0 <= rec.x1 && rec.y0 <= q.y1 && q.y0 <= rec.y1;
      if (!row.notYet || (Expected(row, page, i) && !IsParted(row, i)) || !meets) continue;
      u = {std::min(u.x0, q.x0), std::min(u.y0, q.y0), std::max(u.x1, q.x1), std::max(u.y1, q.y1)};
      drift = std::max(drift, Drift(row, q));
    }
    if (!used[k] && u.x1 >= 0) used[k] = Inside(records[k], u, 2 * r + drift);
    // The cells of an expected ruled table, which the ruled-table page tests check.
    for (size_t i = 0; i < page.blocks.size() && !used[k]; ++i)
      used[k] = records[k].type == kBSTypeRegion && page.blocks[i].kind == "table" &&
                !page.blocks[i].columnBorders.empty() && Expected(row, page, i) && Inside(records[k], page.blocks[i].rect, 2 * r);
    EXPECT_TRUE(used[k]) << "record " << k << " type " << records[k].type << " at " << records[k].x0 << ","
                         << records[k].y0 << "-" << records[k].x1 << "," << records[k].y1 << " matches no block";
  }
}

// After section forming, on every page of the table: the tree's lists, counts and rectangles.
TEST_P(PageTable, FormsAConsistentSectionTree) {
  const Row& row = GetParam();
  if (row.result != kBSOk) return;
  TestPage page = MakeTestPage(row.kind, TestPaper::A4, row.dpi);
  BSImage image{page.bits.data(), page.rowBytes, page.width, page.height, page.dpi, 1};
  BSRect whole{0, 0, page.width - 1, page.height - 1};
  std::vector<uint64_t> work(128 * 65536 / 8);
  BSSetSpecMode(row.variants | kSpecSectionsOnly);
  int32_t error = -1;
  sectionblock* root = BlockSelection(&image, &whole, 2, 2, 0, work.data(), work.size() * 8, &error);
  BSSetSpecMode(0);
  ASSERT_NE(root, nullptr) << error;
  EXPECT_EQ(CheckSectionTree(root), "");
  FreeBlockInfo();
}

std::string RowName(const ::testing::TestParamInfo<Row>& info) {
  static const char* const kNames[] = {"columns", "table",      "picture",   "articles", "vertical", "combined",
                                       "blank",   "dense",      "marks20000", "marks6000", "rotated",
                                       "verticalpage", "specks", "drawing", "leaders", "framedbox",
                                       "headingphoto", "tight", "captioninhalftone", "dropcapital",
                                       "tableemptycell", "tablerulemissing",
                                       "borderlesstable", "circle", "whitetables",
                                       "tabledottedrules"};
  return std::string(kNames[int(info.param.kind)]) + "_" + std::to_string(info.param.dpi) + "dpi" +
         (info.param.variants ? "_variants" + std::to_string(info.param.variants) : "");
}
INSTANTIATE_TEST_SUITE_P(Pages, PageTable, ::testing::ValuesIn(kRows), RowName);

// The page through the library with the framework's parameters; the result buffer.
std::vector<uint8_t> Analysed(const TestPage& page) {
  BSImage image{page.bits.data(), page.rowBytes, page.width, page.height, page.dpi, 1};
  std::vector<uint8_t> out(1 << 20);
  QBX4b_setParameter(kBSParamReset, 1);
  QBX4b_setParameter(kBSParamWorkUnits, 128);
  EXPECT_EQ(QBX4b_doBlockSelection(&image, nullptr, out.data(), int32_t(out.size()), 0), kBSOk);
  return out;
}

// The dithered block of the picture page is a halftone from where its ramp is dark enough to
// stay black at the reduction. The caption then reaches left of the halftone, and the gap down
// the halftone's left side cuts it at a word space: the left part goes with the paragraph below
// into one text record, the right part is the halftone's caption, grouped with it.
TEST(PageHalftone, TheDitheredBlockGivesAHalftoneGroupedWithTheCaptionsRightPart) {
  TestPage page = MakeTestPage(TestPageKind::Picture, TestPaper::A4, 300);
  std::vector<uint8_t> out = Analysed(page);
  TestPageRect picture{}, caption{}, below{};
  for (const TestPageBlock& b : page.blocks) {
    if (b.kind == "picture") picture = b.rect;
    if (b.kind == "caption") caption = b.rect;
    if (b.kind == "text" && caption.y1 && b.rect.y0 > caption.y1 && !below.y1) below = b.rect;
  }
  ASSERT_GT(below.y1, 0);
  const TestPageRect joined{std::min(caption.x0, below.x0), caption.y0, std::max(caption.x1, below.x1), below.y1};
  const int slack = 8;
  std::vector<Record> halftones, captions, groups;
  int captionText = 0;
  for (const Record& r : Records(out)) {
    if (r.type == kBSTypeHalftone) {
      halftones.push_back(r);
      EXPECT_NEAR(r.y0, picture.y0, slack);
      EXPECT_NEAR(r.y1, picture.y1, slack);
      EXPECT_NEAR(r.x1, picture.x1, slack);
      EXPECT_GE(r.x0, picture.x0 - slack);
      EXPECT_GE((r.x1 - r.x0) * 10, (picture.x1 - picture.x0) * 8) << "the light end may fall away";
    }
    if (r.type == kBSTypeCaption) captions.push_back(r);
    if (r.type == kBSTypeGroup) groups.push_back(r);
    if (r.type == kBSTypeText && r.x0 <= caption.x1 && caption.x0 <= r.x1 && r.y0 <= caption.y1 && caption.y0 <= r.y1) {
      ++captionText;
      EXPECT_NEAR(r.x0, joined.x0, slack);
      EXPECT_NEAR(r.y0, joined.y0, slack);
      EXPECT_NEAR(r.x1, joined.x1, slack);
      EXPECT_NEAR(r.y1, joined.y1, slack);
    }
  }
  ASSERT_EQ(halftones.size(), 1u);
  EXPECT_EQ(captionText, 1);
  ASSERT_EQ(captions.size(), 1u);
  ASSERT_EQ(groups.size(), 1u);
  const Record &h = halftones[0], &c = captions[0], &g = groups[0];
  // The right part: from right of the halftone's left side to the caption's end, on its line.
  EXPECT_GT(c.x0, h.x0);
  EXPECT_GT(c.x0, caption.x0 + slack);
  EXPECT_NEAR(c.x1, caption.x1, slack);
  EXPECT_NEAR(c.y0, caption.y0, slack);
  EXPECT_NEAR(c.y1, caption.y1, slack);
  EXPECT_EQ(g.x0, std::min(h.x0, c.x0));
  EXPECT_EQ(g.y0, h.y0);
  EXPECT_EQ(g.x1, std::max(h.x1, c.x1));
  EXPECT_EQ(g.y1, c.y1);
}

// A caption printed in the halftone's white sky is found as text there: its records lie inside
// the halftone's, and together they cover the caption.
TEST(PageHalftone, TheCaptionInTheLightSkyIsTextInsideTheHalftone) {
  TestPage page = MakeTestPage(TestPageKind::CaptionInHalftone, TestPaper::A4, 300);
  std::vector<uint8_t> out = Analysed(page);
  ASSERT_EQ(page.blocks[2].kind, "caption");
  const TestPageRect caption = page.blocks[2].rect;
  const int slack = 8;
  std::vector<Record> halftones;
  TestPageRect text{1 << 30, 1 << 30, -1, -1};
  for (const Record& r : Records(out)) {
    if (r.type == kBSTypeHalftone) halftones.push_back(r);
    if (r.type != kBSTypeText || r.x1 < caption.x0 || r.x0 > caption.x1 || r.y1 < caption.y0 || r.y0 > caption.y1)
      continue;
    text = {std::min(text.x0, r.x0), std::min(text.y0, r.y0), std::max(text.x1, r.x1), std::max(text.y1, r.y1)};
  }
  ASSERT_EQ(halftones.size(), 1u);
  const Record& h = halftones[0];
  ASSERT_GE(text.x1, 0) << "no text record on the caption";
  EXPECT_NEAR(text.x0, caption.x0, slack);
  EXPECT_NEAR(text.y0, caption.y0, slack);
  EXPECT_NEAR(text.x1, caption.x1, slack);
  EXPECT_NEAR(text.y1, caption.y1, slack);
  EXPECT_TRUE(text.x0 >= h.x0 && text.x1 <= h.x1 && text.y0 >= h.y0 && text.y1 <= h.y1);
}

// The text records of vertical writing say so in their type part; horizontal text does not.
TEST(PageWriting, TextRecordsCarryTheirDirection) {
  for (TestPageKind kind : {TestPageKind::VerticalPage, TestPageKind::Vertical}) {
    TestPage page = MakeTestPage(kind, TestPaper::A4, 300);
    std::vector<uint8_t> out = Analysed(page);
    int vertical = 0, horizontal = 0;
    for (unsigned i = 0; i < U16(out, kBSHeaderCount); ++i) {
      size_t at = kBSHeaderBytes + kBSEntryBytes * i;
      if (U16(out, at + kBSEntryType) != kBSTypeText) continue;
      int x = U16(out, at + kBSEntryX), y = U16(out, at + kBSEntryY);
      bool inVertical = false;
      for (const TestPageBlock& b : page.blocks)
        inVertical = inVertical || (b.vertical && x >= b.rect.x0 - 8 && x <= b.rect.x1 && y >= b.rect.y0 - 8 &&
                                    y <= b.rect.y1);
      bool inParagraph = false;
      for (const TestPageBlock& b : page.blocks)
        inParagraph = inParagraph || (b.kind == "text" && !b.vertical && x >= b.rect.x0 - 8 && x <= b.rect.x1 &&
                                      y >= b.rect.y0 - 8 && y <= b.rect.y1);
      if (!inVertical && !inParagraph) continue;  // the page number decides by its own shape
      EXPECT_EQ(out[at + kBSEntryPart + 5], inVertical ? 2 : 1) << "record at " << x << "," << y;
      ++(inVertical ? vertical : horizontal);
    }
    EXPECT_GE(vertical, 1) << int(kind);
    EXPECT_GE(horizontal, kind == TestPageKind::Vertical ? 1 : 0) << "the paragraph below";
  }
}

// Section forming over the component stage's tree of a page: the root, and the out flag.
struct Formed {
  sectionblock* root;
  int16_t flag;
};
// The component stage alone over the page: its tree under firstblock.
void TracePage(const TestPage& page, std::vector<uint64_t>& work) {
  BSImage image{page.bits.data(), page.rowBytes, page.width, page.height, page.dpi, 1};
  BSRect whole{0, 0, page.width - 1, page.height - 1};
  int32_t error = -1;
  BSSetSpecMode(kSpecComponentsOnly);
  BlockSelection(&image, &whole, 2, 2, 0, work.data(), work.size() * 8, &error);
  BSSetSpecMode(0);
}
Formed FormPage(const TestPage& page, std::vector<uint64_t>& work) {
  TracePage(page, work);
  Formed f{bm_sectionblock(1), 7};
  ini_section_block(f.root, firstblock, &f.flag, 1);
  b6_set_text_property(f.root);
  return f;
}

struct Sections : SectionArena {
  using SectionArena::Holding;
};

// The rule between the two articles, words standing on its right end, leaves a gap along its
// top (above the words, traced with it) and one along its bottom, each from the rule's left end
// to the page's right edge. Text on both sides of the upper one in one section is cut there:
// the words go to a section of their own.
TEST(PageGaps, TheRuleOfTheArticlesPageLeavesGapsThatCutTheTextAcrossThem) {
  TestPage page = MakeTestPage(TestPageKind::Articles, TestPaper::A4, 300);
  ASSERT_EQ(page.blocks[1].kind, "text");
  ASSERT_EQ(page.blocks[2].kind, "rule");
  ASSERT_EQ(page.blocks[3].kind, "text");
  const TestPageRect paragraph = page.blocks[1].rect, rule = page.blocks[2].rect, words = page.blocks[3].rect;
  std::vector<uint64_t> work(128 * 65536 / 8);
  TracePage(page, work);
  const int r = HSCALE_RATIO;
  auto reduced = [&](int v) { return v / r + 1; };  // the reduced page keeps a white margin of one
  const linegap *top = nullptr, *bottom = nullptr;
  for (auto* g = static_cast<const linegap*>(firstblock->gapHead); g; g = g->next) {
    if (g->type != 0 || std::abs(g->x0 - reduced(rule.x0)) > 1 || g->x1 != firstblock->x1) continue;
    if (std::abs(g->y0 - (reduced(words.y0) - 1)) <= 1) top = g;
    if (std::abs(g->y0 - (reduced(rule.y1) + 1)) <= 1) bottom = g;
  }
  ASSERT_NE(top, nullptr);
  ASSERT_NE(bottom, nullptr);
  EXPECT_EQ(top->y1, top->y0);

  // The paragraph's and the words' components in one text section.
  std::vector<rectblock*> across;
  for (rectblock* c = firstblock->textHead; c; c = c->next)
    if (c->y0 >= reduced(paragraph.y0) - 1 && c->y1 <= reduced(words.y1) + 1) across.push_back(c);
  sectionblock* parent = bm_sectionblock(1);
  sectionblock* t = Sections::Holding(across);
  reconfigure_section_of_block(t);
  add_section(text_list(parent), t);
  ASSERT_LT(t->y0, top->y0);
  ASSERT_GT(t->y1, top->y0);
  EXPECT_EQ(if_full_cut(top, t), 1);
  ASSERT_EQ(split_section_by_line(top, t, parent), 1);
  sectionblock* cut = parent->textTail;
  ASSERT_NE(cut, t);
  EXPECT_LT(t->y1, top->y0);
  EXPECT_NEAR(cut->x0, reduced(words.x0), 2);
  EXPECT_NEAR(cut->y0, reduced(words.y0), 2);
  EXPECT_NEAR(cut->x1, reduced(words.x1), 2);
  EXPECT_NEAR(cut->y1, reduced(words.y1), 2);
  FreeBlockInfo();
}

TEST(PageSkew, TurnedPagesCarryTheirSkewInTheRoot) {
  struct Case {
    const char* what;
    TestPage page;
    int skew, slack, flag;
  } cases[] = {
      {"upright", MakeTestPage(TestPageKind::Columns, TestPaper::A4, 300), 0, 15, 0},
      {"turned one degree", MakeTestPage(TestPageKind::Rotated, TestPaper::A4, 300), 100, 15, 0},
      {"turned two degrees", RotateTestPage(MakeTestPage(TestPageKind::Columns, TestPaper::A4, 300), 2.0), 200, 20,
       1},
      {"turned back one degree", RotateTestPage(MakeTestPage(TestPageKind::Columns, TestPaper::A4, 300), -1.0),
       -100, 15, 0},
  };
  std::vector<uint64_t> work(128 * 65536 / 8);
  for (const Case& c : cases) {
    Formed f = FormPage(c.page, work);
    EXPECT_NEAR(int16_t(f.root->flags), c.skew, c.slack) << c.what;
    EXPECT_NEAR(page_skew, c.skew, c.slack) << c.what;
    EXPECT_GT(total_line, 19) << c.what;
    EXPECT_EQ(f.flag, c.flag) << c.what;
    EXPECT_EQ(CheckSectionTree(f.root), "") << c.what;
    FreeBlockInfo();
  }
}

TEST(PageTextProperty, BodyTextIsRegular) {
  std::vector<uint64_t> work(128 * 65536 / 8);
  for (TestPageKind kind : {TestPageKind::Columns, TestPageKind::Articles, TestPageKind::VerticalPage}) {
    TestPage page = MakeTestPage(kind, TestPaper::A4, 300);
    Formed f = FormPage(page, work);
    int body = 0;
    for (const sectionblock* t = f.root->textHead; t; t = t->next) {
      if (t->kind != kKindText || t->lines < 3) continue;
      ++body;
      EXPECT_EQ(t->flags, 1) << "page " << int(kind) << " section at " << t->x0 << "," << t->y0;
    }
    EXPECT_GE(body, 1) << int(kind);
    FreeBlockInfo();
  }
}

// The title heading the page is read first.
TEST(PageTitles, TitleRecordComesFirstInReadingOrder) {
  for (TestPageKind kind : {TestPageKind::Columns, TestPageKind::Combined}) {
    TestPage page = MakeTestPage(kind, TestPaper::A4, 300);
    std::vector<uint8_t> out = Analysed(page);
    ASSERT_EQ(page.blocks[0].kind, "title");
    const TestPageRect& drawn = page.blocks[0].rect;
    int found = 0;
    for (const Record& rec : Records(out)) {
      if (rec.type != kBSTypeTitle || std::abs(rec.x0 - drawn.x0) > 8 || std::abs(rec.y0 - drawn.y0) > 8) continue;
      ++found;
      EXPECT_EQ(rec.order, 1u) << int(kind);
    }
    EXPECT_EQ(found, 1) << int(kind);
  }
}

// The heading page once its photograph is known as a halftone: the one-line heading just
// above it becomes a title, the halftone stays a halftone.
TEST(PageTitles, HeadingJustAboveHalftoneIsTitle) {
  TestPage page = MakeTestPage(TestPageKind::HeadingPhoto, TestPaper::A4, 300);
  const TestPageRect heading = page.blocks[0].rect, photo = page.blocks[1].rect;
  ASSERT_EQ(page.blocks[1].kind, "picture");
  std::vector<uint64_t> work(128 * 65536 / 8);
  TracePage(page, work);
  const int r = HSCALE_RATIO;
  int halftones = 0;
  for (rectblock* c = firstblock->nonTextHead; c; c = c->next)
    if (c->x0 * r <= photo.x1 && photo.x0 <= c->x1 * r && c->y0 * r <= photo.y1 && photo.y0 <= c->y1 * r) {
      c->kind = kKindHalftone;
      ++halftones;
    }
  ASSERT_GE(halftones, 1);
  sectionblock* root = bm_sectionblock(1);
  int16_t flag = 0;
  ini_section_block(root, firstblock, &flag, 1);
  const sectionblock* title = nullptr;
  for (const sectionblock* t = root->textHead; t; t = t->next)
    if (t->y0 * r <= heading.y1 && heading.y0 <= t->y1 * r) title = t;
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->kind, kKindTitle2);
  EXPECT_NEAR(title->x0 * r, heading.x0, 2 * r);
  EXPECT_NEAR(title->x1 * r, heading.x1, 2 * r);
  bool halftone = false;
  for (const sectionblock* n = root->nonTextHead; n; n = n->next) halftone = halftone || n->kind == kKindHalftone;
  EXPECT_TRUE(halftone);
  EXPECT_EQ(CheckSectionTree(root), "");
  FreeBlockInfo();
}

TEST(PageMemory, TheDensePageNeedsAtMostHalfTheFrameworksWorkMemory) {
  TestPage page = MakeTestPage(TestPageKind::Dense, TestPaper::A4, 300);
  BSImage image{page.bits.data(), page.rowBytes, page.width, page.height, page.dpi, 1};
  std::vector<uint8_t> out(1 << 20);
  std::vector<uint64_t> work(64 * 65536 / 8);  // 4 MB, both ends together
  QBX4b_setParameter(kBSParamReset, 1);
  EXPECT_EQ(QBX4b_doBlockSelection_ExtMem(&image, nullptr, out.data(), int32_t(out.size()), 0, work.data(), 64), kBSOk);

  TestPage large = MakeTestPage(TestPageKind::Dense, TestPaper::A4, 600);
  BSImage big{large.bits.data(), large.rowBytes, large.width, large.height, large.dpi, 1};
  EXPECT_EQ(QBX4b_doBlockSelection_ExtMem(&big, nullptr, out.data(), int32_t(out.size()), 0, work.data(), 16),
            kBSNoWorkMemory);
  EXPECT_EQ(QBX4b_doBlockSelection_ExtMem(&image, nullptr, out.data(), int32_t(out.size()), 0, work.data(), 64), kBSOk)
      << "the next analysis starts afresh";
}

TEST(PageMarks, KeepingTheLargestLeavesTheThousandTallMarksInCreationOrder) {
  TestPage page = MakeTestPage(TestPageKind::Marks20000, TestPaper::A4, 300);
  BSImage image{page.bits.data(), page.rowBytes, page.width, page.height, page.dpi, 1};
  BSRect whole{0, 0, page.width - 1, page.height - 1};
  std::vector<TestPageRect> tall;
  for (const TestPageBlock& b : page.blocks)
    if (b.rect.y1 - b.rect.y0 > b.rect.x1 - b.rect.x0 - 4) tall.push_back(b.rect);
  ASSERT_EQ(tall.size(), 1000u);
  std::vector<uint64_t> work(128 * 65536 / 8);
  int32_t error = 0;
  BSSetSpecMode(0x10000 | 0x8000);
  ASSERT_NE(BlockSelection(&image, &whole, 2, 2, 0, work.data(), work.size() * 8, &error), nullptr);
  BSSetSpecMode(0);
  // Rows of the flat marks come out as dotted lines holding them.
  std::vector<rectblock*> kept;
  for (rectblock* c = firstblock->textHead; c; c = c->next) kept.push_back(c);
  for (rectblock* c = firstblock->nonTextHead; c; c = c->next)
    if ((c->flags & 0x40) && c->textHead)
      for (rectblock* m = c->textHead; m; m = m->next) kept.push_back(m);
    else
      kept.push_back(c);
  ASSERT_EQ(kept.size(), 1000u);
  std::sort(kept.begin(), kept.end(), [](rectblock* a, rectblock* b) { return a->seq < b->seq; });
  for (size_t i = 0; i < kept.size(); ++i) {
    EXPECT_EQ(kept[i]->seq, i + 1);
    EXPECT_EQ(kept[i]->y0, tall[i].y0 / 4 + 1) << i;
    EXPECT_EQ(kept[i]->height, 2) << i;
  }
  FreeBlockInfo();
}

// The benchmark page: the table, told from its white cells, is a table record of its own at the
// grid; the halftone with its caption below it is one group.
TEST(PageGroups, TheBenchmarkPageGivesTheTableAndGroupsThePictureWithItsCaption) {
  TestPage page = MakeTestPage(TestPageKind::Combined, TestPaper::A4, 300);
  std::vector<uint8_t> out = Analysed(page);
  TestPageRect table{}, picture{};
  for (const TestPageBlock& b : page.blocks) {
    if (b.kind == "table") table = b.rect;
    if (b.kind == "picture") picture = b.rect;
  }
  std::vector<Record> records = Records(out), groups;
  for (const Record& r : records)
    if (r.type == kBSTypeGroup) groups.push_back(r);
  const int slack = 8;
  auto near = [&](const Record& r, const TestPageRect& b) {
    return std::abs(r.y0 - b.y0) <= slack && std::abs(r.y1 - b.y1) <= slack;
  };
  auto inside = [&](const Record& r, const Record& g) {
    return r.x0 >= g.x0 && r.x1 <= g.x1 && r.y0 >= g.y0 && r.y1 <= g.y1;
  };
  int tables = 0;
  for (const Record& r : records)
    if (r.type == kBSTypeTable && near(r, table)) ++tables;
  EXPECT_EQ(tables, 1) << "the table";
  ASSERT_EQ(groups.size(), 1u);
  const Record& g = groups[0];
  bool halftone = false, caption = false;
  for (const Record& r : records) {
    if (r.type == kBSTypeHalftone && inside(r, g) && near(r, picture)) halftone = true;
    if (r.type == kBSTypeCaption && inside(r, g) && r.y0 > g.y1 - 40) caption = true;
  }
  EXPECT_TRUE(halftone) << "the picture";
  EXPECT_TRUE(caption) << "its caption below it";
}

// The drawn tables come back as ruled tables: one table record of the grid's columns and rows
// whose border data lie on the drawn rules (within half a rule and one reduced pixel), its
// cells as region records with all four sides ruled, and every cell's word a text record in one.
TEST(PageRuledTables, DrawnTablesComeBackRuledWithTheirCellsAndBorders) {
  struct Case {
    TestPageKind kind;
    int columns, rows, regions;
    bool firstSpansTwo;  // the first two cells joined where their rule is missing
  } cases[] = {
      {TestPageKind::Table, 3, 3, 9, false},          {TestPageKind::TableEmptyCell, 3, 3, 9, false},
      {TestPageKind::TableRuleMissing, 3, 3, 8, true}, {TestPageKind::Combined, 3, 3, 9, false},
      {TestPageKind::FramedBox, 1, 1, 1, false},
      // Its dots, one reduced pixel apart, run together at the reduction: the frame's inside
      // holds one white a cell and the dotted rules are measured present like the solid ones.
      {TestPageKind::TableDottedRules, 3, 3, 9, false},
  };
  auto u32 = [](const std::vector<uint8_t>& b, size_t at) { return U16(b, at) | U16(b, at + 2) << 16; };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.kind));
    TestPage page = MakeTestPage(c.kind, TestPaper::A4, 300);
    std::vector<uint8_t> out = Analysed(page);
    const std::vector<Record> records = Records(out);
    const TestPageBlock* drawn = nullptr;
    for (const TestPageBlock& b : page.blocks)
      if (b.kind == "table") drawn = &b;
    ASSERT_NE(drawn, nullptr);
    size_t table = 0;
    int tables = 0;
    for (size_t i = 1; i < records.size(); ++i)
      if (records[i].type == kBSTypeTable) table = i, ++tables;
    ASSERT_EQ(tables, 1);
    const Record& t = records[table];
    const size_t part = kBSHeaderBytes + kBSEntryBytes * table + kBSEntryPart;
    EXPECT_EQ(out[part + 8], 1) << "ruled";
    EXPECT_EQ(out[part + 10], c.columns);
    EXPECT_EQ(out[part + 11], c.rows);
    const size_t data = u32(out, u32(out, kBSHeaderBytes + kBSEntryBytes * table + kBSEntryTableData) + 4);
    const double slack = 3 / 2.0 + HSCALE_RATIO;
    for (size_t i = 0; i < drawn->columnBorders.size(); ++i)
      EXPECT_LE(std::abs(int(U16(out, data + 4 + 2 * i)) - drawn->columnBorders[i]), slack) << "column " << i;
    for (size_t j = 0; j < drawn->rowBorders.size(); ++j)
      EXPECT_LE(std::abs(int(U16(out, data + 4 + 2 * (drawn->columnBorders.size() + j))) - drawn->rowBorders[j]), slack)
          << "row " << j;
    std::vector<size_t> regions;
    for (size_t i = 1; i < records.size(); ++i) {
      const Record& r = records[i];
      if (r.type == kBSTypeRegion && r.x0 >= t.x0 && r.x1 <= t.x1 && r.y0 >= t.y0 && r.y1 <= t.y1) regions.push_back(i);
    }
    ASSERT_EQ(int(regions.size()), c.regions);
    for (size_t i : regions) EXPECT_EQ(out[kBSHeaderBytes + kBSEntryBytes * i + kBSEntryPart + 2], 15) << "edges";
    const size_t first = kBSHeaderBytes + kBSEntryBytes * regions[0] + kBSEntryPart;
    EXPECT_EQ(out[first + 6] - out[first + 4] + 1, c.firstSpansTwo ? 2 : 1) << "the first cell's columns";
    // Every word of a cell, or the framed paragraph, is a text record inside a region.
    for (const TestPageBlock& b : page.blocks) {
      if (b.kind != "cell" && !(c.kind == TestPageKind::FramedBox && b.kind == "text" && b.rect.y0 > t.y0)) continue;
      int in = 0;
      for (const Record& r : records) {
        if (r.type != kBSTypeText || !Inside(r, b.rect, 8)) continue;
        for (size_t i : regions) in += Inside(r, {records[i].x0, records[i].y0, records[i].x1, records[i].y1}, 0);
      }
      EXPECT_EQ(in, 1) << b.kind << " at " << b.rect.x0 << "," << b.rect.y0;
    }
  }
}

// The specks page at 75 dpi, where its specks are single pixels: they lie well clear of the
// paragraph, outside every text outline, so none is placed in a line.
TEST(PageSpecks, SpecksClearOfTheParagraphStayOutOfItsLines) {
  TestPage page = MakeTestPage(TestPageKind::Specks, TestPaper::A4, 75);
  std::vector<uint64_t> work(128 * 65536 / 8);
  Formed f = FormPage(page, work);
  int singles = 0, placed = 0;
  for (const single_pixel* c = first_single; c; c = c->next) {
    ++singles;
    placed += c->x == 0xFFFF;
  }
  EXPECT_GT(singles, 10);
  EXPECT_EQ(placed, 0);
  int ones = 0;
  for (const sectionblock* t = f.root->textHead; t; t = t->next)
    for_each_section_piece(t, [&](rectblock* k, bool) { ones += k->width == 1 && k->height == 1 && k->blackCount == 1; });
  EXPECT_EQ(ones, 0);
  EXPECT_EQ(CheckSectionTree(f.root), "");
  FreeBlockInfo();
}

// The drop capital of the variant picture page ends in the text of its paragraph.
TEST(PageDropCapital, TheCapitalIsTextOfItsParagraph) {
  TestPage page = MakeTestPage(TestPageKind::DropCapital, TestPaper::A4, 300);
  const TestPageBlock& paragraph = page.blocks[3];
  ASSERT_EQ(paragraph.kind, "text");
  const TestPageRect cap = paragraph.glyphs[0];
  ASSERT_GT(cap.y1 - cap.y0, 2 * (paragraph.lines[2].y1 - paragraph.lines[2].y0)) << "two lines high";
  std::vector<uint64_t> work(128 * 65536 / 8);
  Formed f = FormPage(page, work);
  const int r = HSCALE_RATIO;
  // The capital's middle in reduced pixels.
  const int cx = (cap.x0 + cap.x1) / 2 / r, cy = (cap.y0 + cap.y1) / 2 / r;
  int holders = 0;
  for (const sectionblock* t = f.root->textHead; t; t = t->next) {
    bool has = false;
    for_each_section_piece(t, [&](rectblock* k, bool) {
      has = has || (k->x0 - 2 <= cx && cx <= k->x1 + 2 && k->y0 - 2 <= cy && cy <= k->y1 + 2 && k->height * r > 40);
    });
    if (!has) continue;
    ++holders;
    EXPECT_GE(t->lines, 3) << "in the paragraph's section";
  }
  EXPECT_EQ(holders, 1);
  FreeBlockInfo();
}

}  // namespace
