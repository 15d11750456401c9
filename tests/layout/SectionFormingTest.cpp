// The section stage's driver on hand-built component trees, and its page through the library
// after a failed one.
#include <gtest/gtest.h>

#include <vector>

#include "BlockSelection.h"
#include "LayoutInterface.h"
#include "PageRecords.h"
#include "QBX4b.h"
#include "SectionPassFixture.h"
#include "SectionForming.h"
#include "TestPage.h"
#include "TreeCheck.h"

namespace {

// Runs the section driver on component trees built by hand and checks the sections it forms for
// text, regions, pictures, tables, lines and gaps. A test hangs components under a root, and Form
// passes that root to the driver with a new section, checks the temporary memory and the finished
// tree, and returns the section for closer checks. The driver also works through globals such as
// COLUMN_STYLE, DOCUMENT_T and page_skew, so tests set them beforehand or check them afterwards.
// The last test goes through the library calls instead.
class Forming : public SectionPassArena {
 protected:
  // Letters 8 x 10 with 4 white columns between them.
  static void Letters(rectblock* parent, int x, int y, int n) {
    // A pitch of 12 is 8 columns of letter and 4 of white, so 25 letters from 100 end at 100 + 288
    // + 7 = 395.
    for (int k = 0; k < n; ++k) Text(parent, x + 12 * k, y, x + 12 * k + 7, y + 9);
  }
  sectionblock* Form(rectblock* root) {
    sectionblock* s = bm_sectionblock(1);
    // Starts at a value other than the 0 that a page without text must leave, so that a flag never
    // written would show.
    mFlag = 7;
    // Read after the section is allocated, so the comparison covers only what the driver itself
    // takes and gives back.
    const uint32_t low = mem1->lowTop;
    ini_section_block(s, root, &mFlag, 1);
    EXPECT_EQ(mem1->lowTop, low) << "the temporary end is given back whole";
    EXPECT_EQ(CheckSectionTree(s), "");
    return s;
  }
  int16_t mFlag = 0;
};

TEST_F(Forming, APageWithoutTextHasNoSkew) {
  // Leftovers as from an earlier page; with no text to measure, the driver has to replace both.
  page_skew = 12;
  total_line = 40;
  rectblock* root = Root();
  NonText(root, 100, 100, 399, 299, kKindPicture);
  sectionblock* s = Form(root);
  EXPECT_EQ(s->textHead, nullptr);
  ASSERT_NE(s->nonTextHead, nullptr);
  EXPECT_EQ(s->nonTextHead->kind, kKindPicture);
  EXPECT_EQ(s->nonTextHead->x0, 100);
  EXPECT_EQ(page_skew, kSkewUnknown);
  EXPECT_EQ(total_line, 0);
  EXPECT_EQ(mFlag, 0);
  EXPECT_EQ(s->flags, 30000);
  EXPECT_EQ(s->compHead, root);
  EXPECT_EQ(root->nonTextHead, nullptr) << "the children belong to sections";

  sectionblock* empty = Form(Root());
  EXPECT_EQ(empty->textHead, nullptr);
  EXPECT_EQ(empty->nonTextHead, nullptr);
  EXPECT_EQ(empty->flags, 30000);
}

TEST_F(Forming, RegionsAreFormedByRecursionWithTheColumnStyleKept) {
  rectblock* root = Root();
  rectblock* small = NonText(root, 100, 100, 299, 199, kKindRegion);  // under a quarter high, half wide
  Letters(small, 110, 110, 10);
  Letters(small, 110, 124, 6);
  rectblock* large = NonText(root, 100, 300, 899, 799, kKindRegion);
  Letters(large, 110, 310, 30);
  sectionblock* s = Form(root);
  // The fixture sets 2 before the run; forming the regions must not leave another style behind for
  // the rest of the page.
  EXPECT_EQ(COLUMN_STYLE, 2);
  EXPECT_EQ(s->textHead, nullptr) << "no text of its own";
  std::vector<sectionblock*> regions;
  for (sectionblock* n = s->nonTextHead; n; n = n->next) regions.push_back(n);
  ASSERT_EQ(regions.size(), 2u);
  EXPECT_EQ(regions[0]->kind, kKindRegion);
  EXPECT_EQ(regions[0]->compHead, small);
  ASSERT_EQ(Texts(regions[0]).size(), 1u) << "the two lines of the cell are one section";
  EXPECT_EQ(Held(Texts(regions[0])[0]), 16);
  EXPECT_EQ(Texts(regions[0])[0]->kind, kKindText);
  EXPECT_EQ(small->textCount, 16) << "a region's component keeps the count of its last placement";
  ASSERT_EQ(Texts(regions[1]).size(), 1u);
  EXPECT_EQ(Held(Texts(regions[1])[0]), 30);
  // A region directly on the page has no parent recorded, unlike a frame table's cell, whose
  // parent is the table's section.
  EXPECT_EQ(regions[1]->parent, nullptr);
}

TEST_F(Forming, APictureHoldingRegionsIsFormedInside) {
  // The picture's inside must come out the same with this flag set or clear.
  for (uint16_t flags : {uint16_t(0x80), uint16_t(0)}) {
    SCOPED_TRACE(flags);
    rectblock* root = Root();
    rectblock* picture = NonText(root, 100, 100, 599, 499, kKindPicture);
    picture->flags = flags;
    rectblock* region = NonText(picture, 110, 110, 400, 300, kKindRegion);
    Letters(region, 120, 120, 6);
    DOCUMENT_T = 2;
    sectionblock* s = Form(root);
    EXPECT_EQ(DOCUMENT_T, 2) << "restored";
    sectionblock* p = s->nonTextHead;
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->kind, kKindPicture);
    ASSERT_NE(p->nonTextHead, nullptr);
    EXPECT_EQ(p->nonTextHead->kind, kKindRegion);
    ASSERT_EQ(Texts(p->nonTextHead).size(), 1u);
    EXPECT_EQ(Held(Texts(p->nonTextHead)[0]), 6);
  }
}

TEST_F(Forming, AFrameTableGetsItsCellsAndTheirTextByRecursion) {
  rectblock* root = Root();
  rectblock* table = NonText(root, 100, 100, 599, 299, kKindFrameTable);
  rectblock* cell = NonText(table, 102, 102, 349, 199, kKindRegion);
  Letters(cell, 110, 110, 5);
  // Eight letters on the page against five in the cell, so the counts show if text lands at the
  // wrong level.
  Letters(root, 100, 400, 8);
  sectionblock* s = Form(root);
  ASSERT_EQ(Texts(s).size(), 1u);
  EXPECT_EQ(Held(Texts(s)[0]), 8);
  sectionblock* t = s->nonTextHead;
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->kind, kKindFrameTable);
  EXPECT_EQ(t->textHead, nullptr) << "a frame table gets non-text sections only";
  ASSERT_NE(t->nonTextHead, nullptr);
  EXPECT_EQ(t->nonTextHead->kind, kKindRegion);
  EXPECT_EQ(t->nonTextHead->parent, t);
  ASSERT_EQ(Texts(t->nonTextHead).size(), 1u);
  EXPECT_EQ(Held(Texts(t->nonTextHead)[0]), 5);
}

TEST_F(Forming, ADottedLeaderJoinsItsTextAndASolidLineCutsIt) {
  for (uint16_t flags : {uint16_t(64), uint16_t(0)}) {
    SCOPED_TRACE(flags);
    rectblock* root = Root();
    Letters(root, 100, 80, 25);                       // 100 .. 395
    Letters(root, 100, 92, 1);                        // a word,
    rectblock* line = NonText(root, 112, 97, 350, 98, kKindHLine);  // a leader from 3 columns on,
    line->flags = flags;
    Solid(line);
    Letters(root, 353, 92, 1);                        // and its page number
    sectionblock* s = Form(root);
    std::vector<sectionblock*> texts = Texts(s);
    if (flags) {
      ASSERT_EQ(texts.size(), 1u);
      // The 25 letters, the word, the page number and the line itself, which now counts as a text
      // component and so leaves no non-text section.
      EXPECT_EQ(Held(texts[0]), 28);
      EXPECT_EQ(s->nonTextHead, nullptr);
    } else {
      ASSERT_GE(texts.size(), 2u);
      // The line starts at column 112, as does the second letter of the upper row, so only the two
      // letters over columns 100 to 107 stay in the first section.
      EXPECT_EQ(Held(texts[0]), 2) << "cut left of the line's start: the first letter and the word";
      ASSERT_NE(s->nonTextHead, nullptr);
      EXPECT_EQ(s->nonTextHead->kind, kKindHLine);
    }
  }
}

// A gap of the parent running clean through a section cuts it at placement (the cut itself:
// the cut tests); with nothing drawn between the two pieces the final combining joins them
// again.
TEST_F(Forming, AGapOfTheParentRunningCleanThroughASectionCutsIt) {
  for (bool withGap : {true, false}) {
    SCOPED_TRACE(withGap);
    rectblock* root = Root();
    Letters(root, 100, 100, 20);
    Letters(root, 100, 113, 20);  // three rows below: within the line gap
    // The record's order is x0, x1, y0, y1: columns 90 to 500 at row 111. The letters cover
    // columns 100 to 335 and rows 100 to 109 and 113 to 122, so the gap passes both ends and has
    // no text within a pixel. Both rounds still end with one section of 40.
    linegap gap{0, 90, 500, 111, 111, nullptr};
    if (withGap) root->gapHead = root->gapTail = &gap;
    sectionblock* s = Form(root);
    std::vector<sectionblock*> texts = Texts(s);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0]->compCount, 40);
  }
}

// Through the library: a failed analysis leaves nothing for the next page.
TEST(FormingAfterFailure, ThePageAfterAFullWorkAreaComesOutAsOnItsOwn) {
  TestPage page = MakeTestPage(TestPageKind::Columns, TestPaper::A4, 300);
  BSImage image{page.bits.data(), page.rowBytes, page.width, page.height, page.dpi, 1};
  std::vector<uint8_t> alone(1 << 20), after(1 << 20);
  // The work area is 128 times 65536 bytes, matching the 128 passed with it. The dense page is
  // offered only 16 of these units from the same buffer, too few for it, which brings about the
  // failure.
  std::vector<uint64_t> work(128 * 65536 / 8);
  QBX4b_setParameter(kBSParamReset, 1);
  ASSERT_EQ(QBX4b_doBlockSelection_ExtMem(&image, nullptr, alone.data(), int32_t(alone.size()), 0, work.data(), 128),
            kBSOk);
  // Guards the final comparison, which would prove little between two results without content.
  ASSERT_GT(U16(alone, kBSHeaderCount), 1u);

  TestPage dense = MakeTestPage(TestPageKind::Dense, TestPaper::A4, 600);
  BSImage big{dense.bits.data(), dense.rowBytes, dense.width, dense.height, dense.dpi, 1};
  std::vector<uint8_t> none(1 << 20);
  EXPECT_EQ(QBX4b_doBlockSelection_ExtMem(&big, nullptr, none.data(), int32_t(none.size()), 0, work.data(), 16),
            kBSNoWorkMemory);
  // As a level of forming that the error exit left would have them.
  COLUMN_STYLE = 1;
  DOCUMENT_T = 0;
  ASSERT_EQ(QBX4b_doBlockSelection_ExtMem(&image, nullptr, after.data(), int32_t(after.size()), 0, work.data(), 128),
            kBSOk);
  EXPECT_EQ(COLUMN_STYLE, 2);
  EXPECT_EQ(DOCUMENT_T, 2);
  // Joins two 16-bit values, low half first, into the size shown if the comparison fails. The
  // comparison itself covers the whole buffers, which both start zeroed.
  const size_t used = U16(alone, 0) | size_t(U16(alone, 2)) << 16;
  EXPECT_EQ(alone, after) << used << " bytes used";
}

}  // namespace
