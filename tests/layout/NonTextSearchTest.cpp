// The non-text search on drawn pages: frames opened into regions, pictures grouped by their
// white areas or emptied, thin shapes, the size test and grey pictures.
#include <gtest/gtest.h>

#include <vector>

#include "ComponentFixture.h"
#include "NonTextSearch.h"
#include "RecordLists.h"

namespace {

class NonTextSearch : public ComponentImage {
 protected:
  // A box drawn with lines `t` thick.
  void Box(int x0, int y0, int x1, int y1, int t = 2) {
    Paint(x0, y0, x1, y0 + t - 1);
    Paint(x0, y1 - t + 1, x1, y1);
    Paint(x0, y0, x0 + t - 1, y1);
    Paint(x1 - t + 1, y0, x1, y1);
  }
  // A ring whose left side is 30 pixels thick: never a frame, a picture once measured.
  void Ring(int x0, int y0, int x1, int y1) {
    Box(x0, y0, x1, y1, 4);
    Paint(x0, y0, x0 + 29, y1);
  }
  // Squares of `size` at `pitch` over a rectangle.
  void Marks(int x0, int y0, int x1, int y1, int w, int h, int pitchX, int pitchY) {
    for (int y = y0; y + h - 1 <= y1; y += pitchY)
      for (int x = x0; x + w - 1 <= x1; x += pitchX) Paint(x, y, x + w - 1, y + h - 1);
  }
  static rectblock* Only(const rectblock* p) {
    EXPECT_TRUE(p->nonTextHead && p->nonTextHead == p->nonTextTail) << "one non-text child";
    return p->nonTextHead;
  }
};

TEST_F(NonTextSearch, AFramedTextBoxBecomesAFrameHoldingARegionOfItsText) {
  Blank(240, 160);
  Box(4, 4, 203, 123);
  Marks(20, 20, 180, 100, 8, 10, 12, 16);
  rectblock* root = Stage(true);
  rectblock* frame = Only(root);
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->kind, kKindFrameTable);
  EXPECT_EQ(frame->innerGroups, 1);
  rectblock* region = frame->nonTextHead;
  ASSERT_NE(region, nullptr);
  EXPECT_EQ(region->kind, kKindRegion);
  EXPECT_EQ(region->groupIndex, 1);
  ASSERT_NE(region->whiteHead, nullptr);
  EXPECT_EQ(region->whiteHead->x0, 6);
  EXPECT_EQ(region->whiteHead->y1, 121);
  EXPECT_EQ(region->sortMark2, kSearchDone) << "the region is searched again";
  int letters = 0;
  for (rectblock* t = region->textHead; t; t = t->next, ++letters) {
    EXPECT_EQ(t->kind, kKindText);
    EXPECT_EQ(t->groupIndex, 1);
  }
  EXPECT_EQ(letters, 13 * 5);
  EXPECT_EQ(frame->textHead, nullptr);
}

TEST_F(NonTextSearch, APictureWhoseFewLargeWhitesHoldTheMarksIsGrouped) {
  Blank(240, 200);
  // Four large cells with marks above a dense mesh of 4 x 4 holes, too dark for a table:
  // the small holes are dropped.
  Box(4, 4, 205, 165);
  Paint(4, 84, 205, 85);
  for (int x : {54, 104, 154}) Paint(x, 4, x + 1, 85);
  for (int y = 86; y <= 165; y += 10) Paint(4, y, 205, y + 5);
  for (int x = 4; x <= 205; x += 10) Paint(x, 86, x + 5, 165);
  for (int cell = 0; cell < 4; ++cell) Marks(12 + 50 * cell, 14, 46 + 50 * cell, 76, 6, 8, 10, 14);
  rectblock* root = Stage(true);
  rectblock* picture = Only(root);
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->kind, kKindPicture);
  EXPECT_TRUE(picture->flags & kCompGrouped);
  EXPECT_EQ(picture->innerGroups, 4);
}

TEST_F(NonTextSearch, APictureOfAFewElongatedMarksLosesThem) {
  // Bars taller and wider than 1/3 inch, more than twice as wide as high, are elongated.
  struct Case {
    const char* what;
    int w, h;
    bool regions;
  } cases[] = {
      {"four bars 60 x 27", 60, 27, false},
      {"four boxes 20 x 20", 20, 20, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    Blank(260, 200);
    Ring(4, 4, 223, 163);
    for (int k = 0; k < 4; ++k) Box(50 + 80 * (k % 2), 20 + 70 * (k / 2), 50 + 80 * (k % 2) + c.w - 1, 20 + 70 * (k / 2) + c.h - 1, 3);
    rectblock* root = Stage(true);
    rectblock* picture = Only(root);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->kind, kKindPicture);
    EXPECT_EQ(picture->textHead, nullptr);
    EXPECT_EQ(picture->nonTextHead != nullptr, c.regions);
    EXPECT_EQ(picture->innerGroups, c.regions ? 1 : 0);
    TearDown();
  }
}

TEST_F(NonTextSearch, ShapesThinnerThanThreePixelsAreLinesUnmeasured) {
  for (bool vertical : {false, true}) {
    SCOPED_TRACE(vertical ? "2 wide" : "2 high");
    SetUp();
    DOCUMENT_T = vertical ? 1 : 0;  // the direction that looks inside it
    Blank(64, 64);
    if (vertical) Paint(10, 4, 11, 53);
    else Paint(4, 10, 53, 11);
    rectblock* root = Stage();
    Temporaries();
    rectblock* c = root->textHead;
    ASSERT_NE(c, nullptr);
    transfer_block(1, 0, c, root, root);
    c->kind = kKindUnclassified;
    firstlevelnontextsearch(root, mRows.data(), mLongRuns, mCollector);
    EXPECT_EQ(c->kind, vertical ? kKindVLine : kKindHLine);
    EXPECT_EQ(c->blackPercent, 0) << "not measured";
    EXPECT_EQ(c->sortMark2, kSearchDone);
    TearDown();
  }
}

TEST_F(NonTextSearch, BothDirectionsLookInsideOnlyShapesOverAnInch) {
  struct Case {
    int width;
    bool analysed;
  } cases[] = {{70, false}, {80, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    SetUp();
    Blank(120, 100);
    Ring(4, 4, 4 + c.width - 1, 73);
    Box(40, 30, 53, 43);
    Marks(4, 82, 100, 91, 8, 10, 12, 16);  // a line of text gives the page its scale
    rectblock* root = Stage(true);
    rectblock* ring = Only(root);
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->blackPercent != 0, c.analysed);
    EXPECT_EQ(ring->whiteHead != nullptr || ring->nonTextHead != nullptr, c.analysed);
    TearDown();
  }
}

// The line tests leave an evenly filled bar unknown; its measures make it a halftone.
TEST_F(NonTextSearch, ASolidBarASixthOfAnInchHighEndsAsAHalftone) {
  Blank(320, 30);
  Paint(4, 4, 303, 15);
  rectblock* root = Stage(true);
  rectblock* bar = Only(root);
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->kind, kKindHalftone);
  EXPECT_EQ(bar->blackPercent, 100);
}

TEST_F(NonTextSearch, GreyPicturesBecomeHalftonesInsideRegionsToo) {
  rectblock root{}, frame{}, region{}, grey{}, plain{};
  root.nonTextHead = &frame;
  frame.nonTextHead = &region;
  frame.kind = kKindFrameTable;
  region.kind = kKindRegion;
  region.nonTextHead = &grey;
  grey.next = &plain;
  grey.kind = plain.kind = kKindPicture;
  grey.flags = kCompGreyPicture;
  frame.next = nullptr;
  convert_pic_to_hpic(&root);
  EXPECT_EQ(grey.kind, kKindHalftone);
  EXPECT_EQ(plain.kind, kKindPicture);
  EXPECT_EQ(frame.kind, kKindFrameTable);
}

}  // namespace
