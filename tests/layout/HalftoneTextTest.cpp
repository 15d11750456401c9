// Text printed on the light parts of a halftone.
#include <gtest/gtest.h>

#include <vector>

#include "ComponentFixture.h"
#include "HalftoneText.h"
#include "HandComponent.h"
#include "NonTextSearch.h"
#include "RecordLists.h"

namespace {

// Paints a dark halftone with a light area and marks by hand, runs text_from_hpic on it and checks
// whether the marks became its text. SetUp paints the halftone; Area must follow, since it clears
// the light part and records it as the halftone's white area; letters, specks and Notch are drawn
// last. When text is found the halftone turns into a picture holding it, otherwise it stays a
// halftone and the area is dropped. The members are public because the case table draws through a
// pointer to the fixture.
class HalftoneText : public ComponentImage {
 public:
  void SetUp() override {
    ComponentImage::SetUp();
    Blank(340, 240);
    Temporaries();
    LIST_SIZE = 342;
    // The four lists are slices of one allocation, LIST_SIZE apart, so the size has to be set
    // before this line.
    pub_list1 = bm_svector(4 * size_t(LIST_SIZE), 0);
    pub_list2 = pub_list1 + LIST_SIZE;
    pub_list3 = pub_list2 + LIST_SIZE;
    pub_list4 = pub_list3 + LIST_SIZE;
    mHalftone = HandBox(10, 10, 309, 209);
    mHalftone->kind = kKindHalftone;
    mHalftone->innerGroups = 1;
    Paint(10, 10, 309, 209);
  }
  // The halftone's one white area, cleared in the image.
  white* Area(int x0, int y0, int x1, int y1) {
    Paint(x0, y0, x1, y1, 0);
    auto* w = static_cast<white*>(bm_zmem_man(sizeof(white)));
    set_rect(w, x0, y0, x1, y1);
    w->rows = static_cast<uint16_t**>(bm_mem_man(sizeof(uint16_t*) * size_t(y1 - y0 + 1)));
    for (int i = 0; i <= y1 - y0; ++i) {
      uint16_t* row = static_cast<uint16_t*>(bm_mem_man(4 * sizeof(uint16_t)));
      // A row is the number of runs, held twice, then the first and last column of the run: 1, 1,
      // 30, 229 for an area from 30 to 229. It must agree with the pixels cleared above.
      row[0] = row[1] = 1;
      row[2] = uint16_t(x0);
      row[3] = uint16_t(x1);
      w->rows[i] = row;
    }
    w->number = 1;
    list_append(reclist<white>{mHalftone->whiteHead, mHalftone->whiteTail}, w);
    return w;
  }
  // The halftone's dark part reaching into its area over columns x0..x1 of rows y0..y1.
  void Notch(int x0, int x1, int y0, int y1) {
    // Needs the area to exist and x0..x1 to lie inside it with columns left on both sides, or one
    // of the two runs would be empty. Columns 115 to 140 in an area from 30 to 229 leave the runs
    // 30..114 and 141..229.
    white* w = mHalftone->whiteHead;
    Paint(x0, y0, x1, y1);
    for (int y = y0; y <= y1; ++y) {
      uint16_t* row = static_cast<uint16_t*>(bm_mem_man(6 * sizeof(uint16_t)));
      row[0] = row[1] = 2;
      row[2] = uint16_t(w->x0);
      row[3] = uint16_t(x0 - 1);
      row[4] = uint16_t(x1 + 1);
      row[5] = uint16_t(w->x1);
      w->rows[y - w->y0] = row;
    }
  }
  void Block(int x, int y) { Paint(x, y, x + 7, y + 9); }
  void Speck(int x, int y) { Paint(x, y, x + 1, y + 1); }
  // A letter O eight wide and ten high in strokes of two: letters with holes are not solid.
  void O(int x, int y) {
    Paint(x, y, x + 7, y + 9);
    Paint(x + 2, y + 2, x + 5, y + 7, 0);
  }
  void Run() { text_from_hpic(mHalftone, mRows.data(), mLongRuns, mCollector); }
  int Texts() const {
    int n = 0;
    for (const rectblock* t = mHalftone->textHead; t; t = t->next, ++n) {
      EXPECT_EQ(t->kind, kKindText);
      EXPECT_EQ(t->groupIndex, 1);  // the first region's: the area list holds the regions' areas alone
    }
    return n;
  }
  rectblock* mHalftone = nullptr;
};

TEST_F(HalftoneText, ACaptionInTheLightSkyBecomesTheHalftonesText) {
  white* sky = Area(30, 30, 229, 109);
  for (int k = 0; k < 10; ++k) O(40 + 12 * k, 50);  // five pixels between letters
  Run();
  EXPECT_EQ(mHalftone->kind, kKindPicture);
  EXPECT_TRUE(mHalftone->flags & kCompGreyPicture);
  EXPECT_EQ(Texts(), 10);
  EXPECT_EQ(mHalftone->textCount, 10);
  EXPECT_EQ(mHalftone->whiteHead, sky);
  EXPECT_EQ(mHalftone->whiteTail, sky);
  EXPECT_EQ(sky->number, 1);
  EXPECT_EQ(mHalftone->innerGroups, 1);
  EXPECT_EQ(mHalftone->nonTextHead, nullptr);
  rectblock parent{};
  list_append(nontext_list(&parent), mHalftone);
  // The change of kind lasts until this call, which finds the picture in its parent's list and
  // turns it back into a halftone.
  convert_pic_to_hpic(&parent);
  EXPECT_EQ(mHalftone->kind, kKindHalftone);
}

// Two words of eight letters two pixels apart, 40 pixels between the words.
void TwoWords(HalftoneText* t) {
  for (int k = 0; k < 8; ++k) t->O(40 + 9 * k, 50);
  for (int k = 0; k < 8; ++k) t->O(150 + 9 * k, 50);
}

TEST_F(HalftoneText, OnlyMarksSetLikeTextAreKept) {
  struct Case {
    const char* what;
    void (*draw)(HalftoneText*);
    bool text;
  } cases[] = {
      {"two words", TwoWords, true},
      {"two words with the picture's ink between them",
       [](HalftoneText* t) {
         TwoWords(t);
         t->Notch(115, 140, 48, 61);  // 26 of the 39 columns between them
       },
       false},
      {"letters without a hole, solid under their outlines",
       [](HalftoneText* t) {
         for (int k = 0; k < 8; ++k) t->Block(40 + 9 * k, 50);
       },
       false},
      {"mostly specks",
       [](HalftoneText* t) {
         for (int k = 0; k < 3; ++k) t->O(40 + 12 * k, 50);
         for (int k = 0; k < 10; ++k) t->Speck(100 + 6 * k, 80);
       },
       false},
      {"letters too far apart for their height",
       [](HalftoneText* t) {
         // Letters start 16 apart and are 8 wide, so their facing edges differ by 9 pixels at a
         // height of 10, against 5 in the accepted caption.
         for (int k = 0; k < 6; ++k) t->O(40 + 16 * k, 50);
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    Area(30, 30, 229, 109);
    c.draw(this);
    Run();
    EXPECT_EQ(mHalftone->kind, c.text ? kKindPicture : kKindHalftone);
    EXPECT_EQ(Texts(), c.text ? 16 : 0);
    EXPECT_EQ(mHalftone->whiteHead != nullptr, c.text) << "a refused area is given up";
    TearDown();
  }
}

TEST_F(HalftoneText, AnAreaOneInchHighAndHalfAnInchWideIsLargeEnough) {
  for (int rows : {75, 74}) {
    SCOPED_TRACE(rows);
    SetUp();
    // Rows 30 to 104 make 75 and 30 to 103 make 74; the three letters are the same in both, so the
    // height alone decides.
    Area(30, 30, 66, 30 + rows - 1);  // 37 columns: half an inch
    for (int k = 0; k < 3; ++k) O(32 + 12 * k, 50);
    Run();
    EXPECT_EQ(Texts(), rows == 75 ? 3 : 0);
    EXPECT_EQ(mHalftone->kind, rows == 75 ? kKindPicture : kKindHalftone);
    TearDown();
  }
}

}  // namespace
