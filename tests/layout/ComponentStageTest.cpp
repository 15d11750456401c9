// Measures, block tables, nesting and the first stage on small reduced images.
#include <gtest/gtest.h>

#include <vector>

#include "BlockTable.h"
#include "ComponentFixture.h"
#include "ComponentMeasures.h"
#include "Nesting.h"
#include "RecordLists.h"
#include "TextDiscrimination.h"

namespace {

using Measures = ComponentImage;

// Stage traces the image into components, and the measures are then taken from the traced outline
// and the marked pixels. Temporaries comes in between because its long-run table is sized from
// long_pair_capacity and the image height.
TEST_F(Measures, ASolidRectangle) {
  Image({"######", "######", "######", "######"});
  rectblock* s = Children(Stage())[0];
  Temporaries();
  uint8_t inside = 0, inBox = 0;
  // The white mean starts at 99 so that the expected 0 proves it was written.
  uint16_t longRows = 0, meanBlack = 0, meanWhite = 99;
  density_of_object(s, mLongRuns, mRows.data(), &inside, &inBox, &longRows, &meanBlack, &meanWhite, mCollector);
  EXPECT_EQ(inside, 100);
  EXPECT_EQ(inBox, 100);
  EXPECT_EQ(meanWhite, 0);
  // Means are given in tenths of a pixel, so a run of 6 reads 60.
  EXPECT_EQ(meanBlack, 60) << "one run of 6 a row";
  EXPECT_EQ(longRows, 0) << "no run of a font size";
  EXPECT_EQ(max_vertical(s), 4);
  EXPECT_EQ(max_horizontal(s), 6);
  // Entry 0 is the number of columns; the top and bottom of column x follow at 2 * (x + 1) and the
  // entry after it, so column 0 is at 2 and 3.
  EXPECT_EQ(s->columnRuns[0], 6);
  EXPECT_EQ(s->columnRuns[2], s->y0);
  EXPECT_EQ(s->columnRuns[3], s->y1);
}

// The pixels under the outline hold only a white mark, so no black is counted, yet both
// percentages must come out as 1 and not 0.
TEST_F(Measures, NoBlackUnderTheOutlineStillGivesDensityOne) {
  uint8_t** image = Blank(8, 6);
  for (int x = 2; x <= 5; ++x) image[2][x] = kMarkWhitePassed;  // white, traced already
  // One run, from 2 to 5: the run count is entry 0 and the ends begin at entry 2.
  uint16_t row[] = {1, 1, 2, 5};
  uint16_t* rows[] = {row};
  rectblock c{};
  c.x0 = 2;
  c.x1 = 5;
  c.y0 = c.y1 = 2;
  c.width = 4;
  c.height = 1;
  c.rows = rows;
  // No stage runs in this test, so the globals are set by hand, and before Temporaries, which
  // reads long_pair_capacity.
  LIST_SIZE = 10;
  long_pair_capacity = 2;
  Temporaries();
  density_of_object(&c, mLongRuns, image, nullptr, nullptr, nullptr, nullptr, nullptr, mCollector);
  EXPECT_EQ(c.blackPercent, 1);
  EXPECT_EQ(c.fillPercent, 1);
}

TEST_F(Measures, TheTallestColumnOfAnL) {
  Image({"#....", "#....", "#....", "#####"});
  rectblock* s = Children(Stage())[0];
  EXPECT_EQ(max_vertical(s), 4);
  EXPECT_EQ(max_horizontal(s), 5);
  // Column 4 has its pair at entries 10 and 11. Top and bottom are equal because the column holds
  // a single black pixel.
  EXPECT_EQ(s->columnRuns[2 * 5], s->y1) << "the last column: only the bottom row";
  EXPECT_EQ(s->columnRuns[2 * 5 + 1], s->y1);
}

// The limit itself is accepted: 13 to 10 is exactly 1.3 and passes, 14 to 10 does not. Both
// orientations are tried because either side may be the longer.
TEST(SizeSquare, LongerSideAtMostOnePointThreeTimesTheShorter) {
  struct Case {
    int w, h, want;
  } cases[] = {{10, 13, 1}, {10, 14, 0}, {13, 10, 1}, {14, 10, 0}, {1, 1, 1}};
  for (const Case& c : cases) {
    rectblock b{};
    b.width = uint16_t(c.w);
    b.height = uint16_t(c.h);
    EXPECT_EQ(size_square(&b), c.want) << c.w << " x " << c.h;
  }
}

class ComponentTree : public ComponentImage {
 protected:
  // Corners are inclusive, hence the + 1 in width and height. Only the rectangle is filled in,
  // which is what the table and nesting tests work on.
  rectblock* Box(int x0, int y0, int x1, int y1) {
    rectblock* b = bm_block_rect(1);
    b->x0 = int16_t(x0);
    b->y0 = int16_t(y0);
    b->x1 = int16_t(x1);
    b->y1 = int16_t(y1);
    b->width = uint16_t(x1 - x0 + 1);
    b->height = uint16_t(y1 - y0 + 1);
    return b;
  }
};

// Both orders of insertion must give the same bucket head and the same list, so the result may not
// depend on which component arrives first.
TEST_F(ComponentTree, TheSmallerX0HeadsABucketOfEqualY0) {
  for (bool smallerFirst : {true, false}) {
    rectblock* p = Box(0, 0, 199, 199);
    rectblock* a = Box(5, 60, 9, 70);
    rectblock* b = Box(20, 60, 29, 70);
    add_rectblock(1, smallerFirst ? a : b, p);
    add_rectblock(1, smallerFirst ? b : a, p);
    ASSERT_NE(p->blockTable, nullptr);
    EXPECT_EQ(p->blockTable->textBucketCount, 5) << "200 rows: 200 / 50 + 1";
    // Buckets cover 50 rows each, so y0 = 60 falls into bucket 60 / 50 = 1 for both components.
    EXPECT_EQ(p->blockTable->textBuckets[1], a);
    EXPECT_EQ(p->textHead, a);
    EXPECT_EQ(p->textTail, b);
    rectblock* c = Box(1, 10, 3, 12);
    // c has y0 = 10 and belongs to bucket 0, which is empty, so the search has to move on to
    // bucket 1.
    EXPECT_EQ(first_from_blktable(c, p), a) << "the first head after it";
    remove_textblock(a, p);
    // b shares the bucket with the removed head and must take its place, or the table would still
    // point at a component no longer in the list.
    EXPECT_EQ(p->blockTable->textBuckets[1], b) << "handed on within the bucket";
  }
}

// The inner rectangle lies wholly within the outer one, so only the differing groupIndex keeps
// them side by side; once it is equal, the same call nests them.
TEST_F(ComponentTree, ComponentsOfDifferentWhiteAreasAreNotNested) {
  rectblock* p = Box(0, 0, 99, 99);
  rectblock* outer = Box(10, 10, 50, 50);
  rectblock* inner = Box(20, 20, 30, 30);
  inner->groupIndex = 1;
  add_rectblock(1, outer, p);
  add_rectblock(1, inner, p);
  rearrange_rectblock(p);
  EXPECT_EQ(count_block(p->textHead), 2);
  EXPECT_FALSE(is_headblock(outer));
  inner->groupIndex = 0;
  rearrange_rectblock(p);
  EXPECT_EQ(count_block(p->textHead), 1);
  EXPECT_TRUE(is_headblock(outer));
  EXPECT_EQ(count_block(outer->textHead), 2) << "the copy and the nested one";
}

TEST_F(ComponentTree, ADotInsideABracketNestsUnderAHeadBlockWhoseCopyKeepsTheOutline) {
  Image({"######", "#.....", "#..##.", "#..##.", "#.....", "######"});
  rectblock* root = Stage();
  ASSERT_EQ(count_block(root->textHead), 1);
  rectblock* head = root->textHead;
  ASSERT_TRUE(is_headblock(head));
  // The outline rows pass to the copy, so code that needs the outline of a head block has to go
  // through headblock_copy.
  EXPECT_EQ(head->rows, nullptr);
  rectblock* copy = headblock_copy(head);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->width, 6);
  EXPECT_EQ(copy->height, 6);
  EXPECT_EQ(Runs(copy, 0), (std::vector<int>{kBorder, kBorder + 5}));
  // Row 2 crosses the dot as well, but the copy's outline holds only the bracket's left stroke
  // there.
  EXPECT_EQ(Runs(copy, 2), (std::vector<int>{kBorder, kBorder}));
  std::vector<rectblock*> inside = Children(head);
  ASSERT_EQ(inside.size(), 2u);
  // The order of the copy and the dot among the children is not assumed.
  rectblock* dot = inside[0] == copy ? inside[1] : inside[0];
  EXPECT_EQ(dot->x0, kBorder + 3);
  EXPECT_EQ(dot->flags & kCompRoleMask, kCompNested);
}

// A head block's outline went to its copy; its columns are then its rectangle's. (A picture
// that was such a head block once had its missing rows read by the picture split.)
TEST_F(ComponentTree, AHeadBlockWithoutOutlineRowsSpansItsRectangleInEveryColumn) {
  Image({"######", "#.....", "#..##.", "#..##.", "#.....", "######"});
  rectblock* head = Stage()->textHead;
  ASSERT_TRUE(is_headblock(head));
  ASSERT_EQ(head->rows, nullptr);
  // The column table is read only after max_vertical has been called; its height of 6 comes from
  // the rectangle, as there are no rows to go through.
  EXPECT_EQ(max_vertical(head), 6);
  ASSERT_NE(head->columnRuns, nullptr);
  EXPECT_EQ(head->columnRuns[0], 6);
  for (int x = 0; x < 6; ++x) {
    EXPECT_EQ(head->columnRuns[2 * (x + 1)], head->y0) << x;
    EXPECT_EQ(head->columnRuns[2 * (x + 1) + 1], head->y1) << x;
  }
}

class FirstStage : public ComponentImage {
 protected:
  // A page of `count` marks w x h, twelve a row, `gap` apart, from (2, 2).
  void Marks(int w, int h, int count, int gap) {
    const int across = 12, pitchX = w + gap, pitchY = h + gap;
    // The extra row of marks keeps the image from having no height when count is 0; the 4 is the
    // border of two pixels on both sides.
    uint8_t** image = Blank(across * pitchX + 4, (count / across + 1) * pitchY + 4);
    for (int i = 0; i < count; ++i)
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) image[2 + (i / across) * pitchY + y][2 + (i % across) * pitchX + x] = 1;
  }
};

// With no text to average, the means stay 0 and the character size falls back to a value taken
// from the scale: half of HSFONT, but at least HSPOINTI. The other sizes are 2, 3, 4 and 1.5 times
// that.
TEST_F(FirstStage, AnAllWhitePage) {
  Blank(60, 40);
  rectblock* root = Stage();
  EXPECT_EQ(root->textHead, nullptr);
  EXPECT_EQ(root->nonTextHead, nullptr);
  EXPECT_EQ(root->width, 60);
  EXPECT_EQ(root->height, 40);
  EXPECT_EQ(text_length, 0);
  EXPECT_EQ(text_width, 0);
  EXPECT_EQ(total_text, 0);
  EXPECT_EQ(C_SIZE, 6) << "max(12 / 2, 3)";
  EXPECT_EQ(C_SIZE2, 12);
  EXPECT_EQ(C_SIZE3, 18);
  EXPECT_EQ(C_SIZE4, 24);
  EXPECT_EQ(C_SIZE15, 9);
  EXPECT_EQ(LIST_SIZE, 62);
  EXPECT_EQ(block_inside, -1);
}

TEST_F(FirstStage, IsolatedPixelsGoToTheSingleListAndOffThePage) {
  Image({"#...#.#", ".......", "..#....", ".......", "#.....#"});
  rectblock* root = Stage();
  EXPECT_EQ(root->textHead, nullptr);
  EXPECT_EQ(root->nonTextHead, nullptr);
  std::vector<std::pair<int, int>> got;
  // The list keeps scan order, top to bottom and left to right within a row, and current_single is
  // left at its last entry.
  for (single_pixel* s = first_single; s; s = s->next) got.push_back({s->x - kBorder, s->y - kBorder});
  EXPECT_EQ(got, (std::vector<std::pair<int, int>>{{0, 0}, {4, 0}, {6, 0}, {2, 2}, {0, 4}, {6, 4}}));
  EXPECT_EQ(current_single->x, kBorder + 6);
  // The listed pixels are also cleared from the image, so afterwards the list is the only record
  // of them.
  for (uint8_t p : mPixels) EXPECT_EQ(p, 0);
}

// At 10 x 12 the ratio is 1.2, so the height 12 is taken; with only 20 marks one point, 3 pixels
// at this scale, is added and gives 15.
TEST_F(FirstStage, TheCharacterSizeFollowsTheLargerMeanUnlessTheRatioIsAboveOnePointThree) {
  struct Case {
    int w, h, marks, size;
  } cases[] = {
      {10, 14, 120, 10},  // 140 : 100 is above 1.3: the width
      {10, 12, 120, 12},  // 120 : 100: the height
      {10, 12, 20, 15},   // few marks: one point more
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.w * 100 + c.h);
    // Each case needs a fresh arena and fresh globals. The framework makes its own calls around
    // the whole test, so SetUp and TearDown must both stand being repeated.
    SetUp();
    Marks(c.w, c.h, c.marks, 4);
    rectblock* root = Stage();
    EXPECT_EQ(root->textCount, c.marks);
    EXPECT_EQ(total_text, c.marks);
    EXPECT_EQ(text_length, 10 * c.h);
    EXPECT_EQ(text_width, 10 * c.w);
    EXPECT_EQ(C_SIZE, c.size);
    TearDown();
  }
}

// Automatic: the stage runs as both directions and ends with the page test's direction; a
// page the test cannot decide (here an empty one) ends horizontal.
TEST_F(FirstStage, AnAutomaticDocumentTypeEndsDecided) {
  struct Case {
    const char* what;
    int w, h, marks, documentType;
  } cases[] = {
      {"nothing to decide on", 0, 0, 0, 0},
      {"tall strokes only", 10, 44, 120, 1},  // C_SIZE 10: 10 <= w < 20 and h > 4 w
      {"wide strokes only", 44, 10, 120, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    Marks(c.w, c.h, c.marks, 6);
    // This has to follow SetUp, which puts the value back to 2, and is repeated for each case
    // because the stage replaces it with its decision.
    DOCUMENT_T = 3;
    rectblock* root = Stage();
    EXPECT_EQ(root->textCount, c.marks);
    EXPECT_EQ(DOCUMENT_T, c.documentType);
    TearDown();
  }
}

TEST_F(FirstStage, TooManyComponentsEndTheAnalysisUnlessTheLargestAreKept) {
  // 15001 dominoes of two pixels; every fifth one three pixels long.
  int across = 150, rows = 101;
  // A pitch of 4 across leaves a white column even after a mark of three pixels, and a pitch of 2
  // down leaves a white row, so no two marks touch. 15001 marks fill 100 rows of 150 and put one
  // in the last row.
  auto draw = [&](int count) {
    uint8_t** image = Blank(across * 4 + 4, rows * 2 + 4);
    for (int i = 0; i < count; ++i) {
      int x = 2 + (i % across) * 4, y = 2 + (i / across) * 2;
      image[y][x] = image[y][x + 1] = 1;
      if (i % 5 == 4) image[y][x + 2] = 1;
    }
  };
  draw(15001);
  try {
    Stage();
    ADD_FAILURE() << "no exit";
  } catch (const AnalysisExit& e) {
    EXPECT_EQ(e.code, kErrTooManyComponents);
  }
  // The exit left the analysis half way, so arena and globals are set up anew before the next
  // image.
  TearDown();
  SetUp();
  // One fewer than the count that ends the analysis, so this is the largest number accepted.
  draw(15000);
  EXPECT_EQ(Stage()->textCount + count_block(root_rectblock->nonTextHead), 15000);
  TearDown();
  SetUp();
  // Set after SetUp, which clears the flag.
  spm_flag = 0x8000;
  // 6000 marks contain 6000 / 5 = 1200 of the longer kind, more than the 1000 kept, so no mark of
  // two pixels may survive.
  draw(6000);
  rectblock* root = Stage();
  std::vector<rectblock*> kept = Children(root);
  ASSERT_EQ(kept.size(), 1000u);
  int previousY = -1, previousX = -1;
  std::vector<int> seqs;
  for (rectblock* c = root->textHead; c; c = c->next) {
    EXPECT_EQ(c->width, 3) << "the longer ones";
    // Marks are found row by row and from left to right, so rising y0, then rising x0, means
    // creation order survived the choice by size.
    EXPECT_TRUE(c->y0 > previousY || (c->y0 == previousY && c->x0 > previousX)) << "in creation order";
    previousY = c->y0;
    previousX = c->x0;
    seqs.push_back(c->seq);
  }
  // The kept components are numbered again from 1 without gaps.
  for (size_t i = 0; i < seqs.size(); ++i) EXPECT_EQ(seqs[i], int(i + 1));
}

}  // namespace
