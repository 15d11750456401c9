// Unknown shapes settled by their form and by the text around them.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "BlockTable.h"
#include "ComponentFixture.h"
#include "HandComponent.h"
#include "RecordLists.h"
#include "UnknownComponents.h"

namespace {

class UnknownComponents : public ComponentImage {
 public:
  void SetUp() override {
    ComponentImage::SetUp();
    MAXFONT_HRI15 = MAXFONT_VRI15 = 112;
    HSFONT064 = VSFONT064 = 8;
    SCAN_DPI = MAXFONT = 300;
    text_length = text_width = 100;  // characters ten pixels square
    first_single = nullptr;
    LIST_SIZE = 402;
    pub_list1 = bm_svector(4 * size_t(LIST_SIZE), 0);
    Blank(400, 300);
    mParent = HandBox(0, 0, 399, 299);
    mParent->measure1 = mParent->measure2 = 100;
  }
  void TearDown() override { ComponentImage::TearDown(); }
  // A character or a line of text, drawn and listed; children go in by y0.
  void Text(int x0, int y0, int x1, int y1) {
    Paint(x0, y0, x1, y1);
    rectblock* t = HandBox(x0, y0, x1, y1);
    t->kind = kKindText;
    rectblock* after = mParent->textTail;
    while (after && (after->y0 > y0 || (after->y0 == y0 && after->x0 > x0))) after = after->prev;
    list_insert_after(text_list(mParent), after, t);
  }
  rectblock* Unknown(rectblock* u, int rowStep = 1) {
    for (int i = 0; i < u->height; i += rowStep)
      for (int k = 0; k < u->rows[i][0]; ++k) Paint(u->rows[i][2 + 2 * k], u->y0 + i, u->rows[i][3 + 2 * k], u->y0 + i);
    u->kind = kKindUnclassified;
    list_append(nontext_list(mParent), u);
    return u;
  }
  bool IsText(const rectblock* u) const {
    for (const rectblock* t = mParent->textHead; t; t = t->next)
      if (t == u) return true;
    return false;
  }
  void Settle() {
    make_blk_table(mParent);
    check_unknown(mParent, mRows.data());
  }
  rectblock* mParent = nullptr;
};

// Three lines of ten-pixel characters set six apart, four rows between the lines.
void Paragraph(const std::function<void(int, int, int, int)>& text, int skipX, int skipY) {
  for (int y : {86, 100, 114})
    for (int x = 68; x <= 132; x += 16)
      if (!(x == skipX && y == skipY)) text(x, y, x + 9, y + 9);
}

// A block 100 pixels square, every `rowStep`-th row inked, with seven lines of text passing ten
// pixels from each side.
rectblock* Flanked(UnknownComponents* t, int rowStep) {
  for (int k = 0; k < 7; ++k) {
    t->Text(40, 100 + 14 * k, 89, 109 + 14 * k);
    t->Text(210, 100 + 14 * k, 259, 109 + 14 * k);
  }
  return t->Unknown(HandBox(100, 100, 199, 199), rowStep);
}

TEST_F(UnknownComponents, TheTextAroundAShapeDecidesIt) {
  struct Case {
    const char* what;
    std::function<rectblock*(UnknownComponents*)> draw;
    uint16_t kind;
    bool text;
  } cases[] = {
      {"a blot in the middle of a paragraph",
       [](UnknownComponents* t) {
         Paragraph([t](int a, int b, int c, int d) { t->Text(a, b, c, d); }, 100, 100);
         return t->Unknown(HandBox(100, 100, 109, 109));
       },
       kKindText, true},
      {"a solid block with lines passing on both sides", [](UnknownComponents* t) { return Flanked(t, 1); },
       kKindHalftone, false},
      {"a light block with lines passing on both sides", [](UnknownComponents* t) { return Flanked(t, 3); },
       kKindPicture, false},
      {"a solid bar two inches long and 14 rows thick",
       [](UnknownComponents* t) { return t->Unknown(HandBox(100, 100, 249, 113)); }, kKindHalftone, false},
      {"a sparse L drawn in thin strokes",
       [](UnknownComponents* t) {
         std::vector<std::vector<int>> rows(80, {200, 201});
         rows[78] = rows[79] = {200, 231};
         return t->Unknown(HandComponent(200, 40, rows));
       },
       kKindPicture, false},
      {"an L whose foot is too thick to be a drawing, alone",
       [](UnknownComponents* t) {
         std::vector<std::vector<int>> rows(80, {200, 201});
         for (int i = 73; i < 80; ++i) rows[size_t(i)] = {200, 231};
         return t->Unknown(HandComponent(200, 40, rows));
       },
       kKindUnclassified, false},
      {"a blot alone", [](UnknownComponents* t) { return t->Unknown(HandBox(100, 100, 109, 109)); },
       kKindUnclassified, false},
      {"a blot with one character on each side",
       [](UnknownComponents* t) {
         t->Text(84, 100, 93, 109);
         t->Text(116, 100, 125, 109);
         return t->Unknown(HandBox(100, 100, 109, 109));
       },
       kKindUnclassified, false},
      // Counted, the mark would be a touching neighbour on the right, and a bar with text on
      // its right alone is a picture or a halftone.
      {"a bar 100 x 14 with a mark inside its box",
       [](UnknownComponents* t) {
         rectblock* u = t->Unknown(HandBox(100, 100, 199, 113));
         t->Text(150, 104, 154, 108);
         return u;
       },
       kKindUnclassified, false},
      {"the same bar with the mark beside it on the right",
       [](UnknownComponents* t) {
         rectblock* u = t->Unknown(HandBox(100, 100, 199, 113));
         t->Text(203, 104, 207, 108);
         return u;
       },
       kKindHalftone, false},
      {"a block alone, long runs over its rows",
       [](UnknownComponents* t) { return t->Unknown(HandBox(100, 100, 159, 159)); }, kKindHalftone, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    rectblock* u = c.draw(this);
    Settle();
    EXPECT_EQ(u->kind, c.kind);
    EXPECT_EQ(IsText(u), c.text);
    TearDown();
  }
}

TEST_F(UnknownComponents, ElongatedSolidBarsAndThinStrokes) {
  struct Case {
    int x0, y0, x1, y1;
    int bar;
  } cases[] = {
      {0, 0, 149, 13, 1},   // wide, thicker than a font, rows full
      {0, 0, 149, 11, 0},   // no thicker than a font
      {0, 0, 29, 149, 1},   // tall, rows over two fonts long
      {0, 0, 19, 149, 0},   // rows of 19 pixels are short of two fonts
      {0, 0, 59, 59, 0},    // square
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x1 * 1000 + c.y1);
    EXPECT_EQ(if_nontext(HandBox(c.x0, c.y0, c.x1, c.y1)), c.bar);
  }
  // A hairline 80 rows long has more than an inch of narrow rows; a flat rule 80 columns long
  // more than an inch of low columns; a block neither.
  EXPECT_EQ(thin_enough(HandBox(0, 0, 1, 79)), kKindHLine);
  EXPECT_EQ(thin_enough(HandBox(0, 0, 79, 1)), kKindVLine);
  EXPECT_EQ(thin_enough(HandBox(0, 0, 39, 39)), kKindUnclassified);
  rectblock none = {};
  EXPECT_EQ(thin_enough(&none), 0);
}

TEST_F(UnknownComponents, NothingBesideAShapeLooksOnlyWhereTheModeSays) {
  rectblock* u = Unknown(HandBox(100, 100, 149, 119));
  Text(40, 105, 89, 116);  // left of it, within 1.5 x 12 = 18 of its side, 60 % of its rows
  make_blk_table(mParent);
  EXPECT_EQ(no_unknown_around(mParent, u, 12, 12, 0), 0);
  EXPECT_EQ(no_unknown_around(mParent, u, 12, 12, 1), 1);
  EXPECT_EQ(no_unknown_around(mParent, u, 12, 12, 2), 0);
  // An unknown under it in the same columns, within 18 rows: seen looking down.
  Unknown(HandBox(100, 130, 149, 139));
  EXPECT_EQ(no_unknown_around(mParent, u, 12, 12, 1), 0);
}

}  // namespace
