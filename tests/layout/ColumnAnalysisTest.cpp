// Columns of a parent's text rebuilt band by band, and the gap test between two sections.
#include <gtest/gtest.h>

#include "ColumnAnalysis.h"
#include "SectionForming.h"
#include "SectionPassFixture.h"

namespace {

class ColumnAnalysis : public SectionPassArena {
 protected:
  void SetUp() override {
    SectionPassArena::SetUp();
    column_condition = 0;
    Fresh();
  }
  void TearDown() override {
    COLUMN_STYLE = 2;
    column_condition = 0;
    spm_flag = 0;
    SectionPassArena::TearDown();
  }
  void Fresh() { mParent = PageParent(); }
  void Gap(uint8_t type, int x0, int y0, int x1, int y1) {
    auto* g = static_cast<linegap*>(bm_zmem_man(sizeof(linegap)));
    g->type = type;
    g->x0 = int16_t(x0);
    g->x1 = int16_t(x1);
    g->y0 = int16_t(y0);
    g->y1 = int16_t(y1);
    g->next = static_cast<linegap*>(mParent->compHead->gapHead);
    mParent->compHead->gapHead = g;
  }
  // The horizontal analysis over the parent's horizontal text and all its non-text.
  void Analyse() {
    std::vector<sectionblock*> a;
    for (sectionblock* t = mParent->textHead; t; t = t->next)
      if (t->dir == kDirHorizontal) a.push_back(t);
    for (sectionblock* n = mParent->nonTextHead; n; n = n->next) a.push_back(n);
    h_column_analysis(a.data(), int(a.size()), mParent);
  }
  sectionblock* mParent = nullptr;
};

// A rule between two lines makes two bands of one section each; neither is touched, though
// down one column the two would have been one.
TEST_F(ColumnAnalysis, ABandOfOneSectionIsLeftUntouched) {
  for (bool rule : {true, false}) {
    Fresh();
    sectionblock* a = Lined(mParent, {Characters(100, 300, 100)});
    sectionblock* b = Lined(mParent, {Characters(100, 300, 115)});
    if (rule) Sec(mParent, {SolidBox(100, 111, 300, 112, kKindHLine)}, kKindHLine, kDirOpen);
    Analyse();
    if (rule) {
      EXPECT_EQ(Texts(mParent), (std::vector<sectionblock*>{a, b}));
      EXPECT_EQ(a->y1, 109);
      EXPECT_EQ(LineCount(a), 1);
    } else {
      EXPECT_EQ(Texts(mParent), std::vector<sectionblock*>{a});
    }
  }
}

// A paragraph across the column 19 rows above two pieces of one row (too far to go down the
// column, near enough for one band): the pieces merge across at most
// C_SIZE4 (40) unless a vertical gap record runs between them; with the record they still
// merge when both hold two lines or lie at most C_SIZE15 (15) apart.
TEST_F(ColumnAnalysis, PiecesSideBySideInAColumnMergeUnlessAGapRecordParts) {
  struct Case {
    int gap;
    bool record, twoLines, merged;
  };
  const Case cases[] = {{28, false, false, true}, {28, true, false, false}, {14, true, false, true},
                        {28, true, true, true},   {44, false, false, false}};
  for (const Case& c : cases) {
    Fresh();
    Lined(mParent, Rows(100, 400, {100, 115, 130}));
    std::vector<int> rows = c.twoLines ? std::vector<int>{158, 173} : std::vector<int>{158};
    sectionblock* left = Lined(mParent, Rows(100, 200, rows));
    const int x = left->x1 + c.gap;
    sectionblock* right = Lined(mParent, Rows(x, x + 100, rows));
    ASSERT_EQ(right->x0 - left->x1, c.gap);
    if (c.record) Gap(1, left->x1 + 2, 0, right->x0 - 2, 999);
    Analyse();
    EXPECT_EQ(Texts(mParent).size(), c.merged ? 2u : 3u) << c.gap << " " << c.record << " " << c.twoLines;
  }
}

TEST_F(ColumnAnalysis, OnASingleColumnPagePiecesSideBySideMergeAtAnyDistance) {
  for (int style : {1, 2}) {
    Fresh();
    COLUMN_STYLE = uint16_t(style);
    Lined(mParent, {Characters(100, 200, 100)});
    Lined(mParent, {Characters(500, 600, 100)});
    Analyse();
    EXPECT_EQ(Texts(mParent).size(), style == 1 ? 1u : 2u);
  }
}

// The vertical twin: two columns of characters one beside the other, 6 pixels apart, are one
// piece going down (leftwards) the vertical column; 40 apart they stay two.
TEST_F(ColumnAnalysis, VerticalPiecesDownTheirColumnMerge) {
  auto column = [](int x) {
    std::vector<rectblock*> c;
    for (int y = 100; y + 7 <= 300; y += 12) c.push_back(Box(x, y, x + 9, y + 7));
    return c;
  };
  for (int gap : {6, 40}) {
    Fresh();
    Lined(mParent, {column(400)}, kDirVertical);
    Lined(mParent, {column(400 - 10 - gap)}, kDirVertical);
    std::vector<sectionblock*> a = Texts(mParent);
    v_column_analysis(a.data(), int(a.size()), mParent);
    EXPECT_EQ(Texts(mParent).size(), gap == 6 ? 1u : 2u) << gap;
  }
}

// Columns as runs of a profile; after the gutters are placed a narrow middle column joins the
// neighbour across the smaller gutter (at most G), with equal gutters the left one unless
// that is wider than the right one.
TEST_F(ColumnAnalysis, NarrowMiddleColumnJoinsTheNearerNeighbour) {
  struct Case {
    int leftStart, midStart, rightStart;
    int expected[4];  // the two columns left
  };
  const Case cases[] = {
      {100, 212, 252, {100, 200, 211, 351}},  // right gutter smaller
      {100, 211, 253, {100, 241, 252, 352}},  // left gutter smaller
      {100, 212, 253, {100, 241, 252, 352}},  // equal, left not wider
      {50, 212, 253, {50, 200, 211, 352}},    // equal, left wider
  };
  for (const Case& c : cases) {
    std::vector<int32_t> p(1000, 0);
    auto run = [&](int a, int b) {
      for (int x = a; x <= b; ++x) p[size_t(x)] = 1;
    };
    run(c.leftStart, 199);
    run(c.midStart, 240);
    run(c.rightStart, c.rightStart + 99);
    int16_t starts[3] = {int16_t(c.leftStart), int16_t(c.midStart), int16_t(c.rightStart)};
    int16_t ends[3] = {199, 240, int16_t(c.rightStart + 99)};
    int count = 3;
    column_modification(starts, ends, &count, p.data(), MAXFONT_HRI * 85 / 80, HSFONT2, 0, 999);
    ASSERT_EQ(count, 2) << c.midStart;
    EXPECT_EQ((std::vector<int>{starts[0], ends[0], starts[1], ends[1]}),
              (std::vector<int>{c.expected[0], c.expected[1], c.expected[2], c.expected[3]}))
        << c.leftStart << " " << c.midStart << " " << c.rightStart;
  }
}

// Three lines beside one line: one column unless the page's middle (499) lies in the gutter.
TEST_F(ColumnAnalysis, LooseTwoColumnBandWithAOneLineSideBecomesOneColumn) {
  column_condition = 1;
  for (int rightStart : {350, 520}) {
    Fresh();
    Lined(mParent, Rows(100, 300, {100, 115, 130}));
    Lined(mParent, {Characters(rightStart, rightStart + 180, 100)});
    Analyse();
    EXPECT_EQ(Texts(mParent).size(), rightStart == 350 ? 1u : 2u) << rightStart;
  }
}

// A line printed on a picture and one just below it: down one column they would merge, but
// the text on the picture is analysed by itself.
TEST_F(ColumnAnalysis, TextOnAPictureIsAnalysedApart) {
  for (bool picture : {true, false}) {
    Fresh();
    Lined(mParent, {Characters(150, 300, 380)});
    Lined(mParent, {Characters(150, 300, 405)});
    if (picture) Sec(mParent, {Box(100, 100, 500, 400, kKindPicture)}, kKindPicture, kDirOpen);
    Analyse();
    EXPECT_EQ(Texts(mParent).size(), picture ? 2u : 1u);
  }
}

// Two pieces of one column, 71 rows apart, held in one band by a column beside them: a
// one-line vertical or open section 6 rows under the upper piece joins it (the reach is
// VSFONT10 x 3 / 20 = 18), unless variant bit 0x20000 keeps the directions apart.
TEST_F(ColumnAnalysis, OneLineSectionOfAnotherDirectionJoinsTheNearbyPiece) {
  for (uint8_t dir : {kDirVertical, kDirOpen})
    for (uint32_t flag : {0u, 0x20000u}) {
      Fresh();
      spm_flag = flag;
      sectionblock* top = Lined(mParent, Rows(100, 300, {100, 120}));
      Lined(mParent, Rows(600, 800, {100, 115, 130, 145, 160, 175, 190, 205, 220}));
      Lined(mParent, {Characters(100, 300, 200)});
      std::vector<rectblock*> stack;
      for (int y = 135; y + 9 <= 170; y += 12) stack.push_back(Box(150, y, 159, y + 9));
      sectionblock* x = Lined(mParent, {stack}, dir);
      const int held = Held(top) + Held(x);
      Analyse();
      if (flag) {
        EXPECT_EQ(Texts(mParent).size(), 4u);
      } else {
        EXPECT_EQ(Texts(mParent).size(), 3u) << int(dir);
        EXPECT_EQ(Held(top), held);
      }
    }
}

// Two pieces 30 apart on a one-column page with a section between them: a marked rule is no
// obstacle, a plain rule or a picture is.
TEST_F(ColumnAnalysis, OnlyAMarkedRuleBetweenPiecesLetsThemMerge) {
  COLUMN_STYLE = 1;
  const std::pair<uint16_t, bool> cases[] = {
      {kKindTableHLine, true}, {kKindMarkedHLine, true}, {kKindHLine, false}, {kKindPicture, false}};
  for (const auto& c : cases) {
    Fresh();
    sectionblock* a = Lined(mParent, {Characters(100, 200, 100)});
    sectionblock* b = Lined(mParent, {Characters(221, 320, 100)});
    Sec(mParent, {SolidBox(195, 104, 225, 105, c.first)}, c.first, kDirOpen);
    sectionblock* texts[] = {a, b};
    h_column_analysis(texts, 2, mParent);
    EXPECT_EQ(Texts(mParent).size(), c.second ? 1u : 2u) << c.first;
  }
}

TEST_F(ColumnAnalysis, GapRecordsBetweenSections) {
  sectionblock* left = Holding({Box(100, 100, 200, 150)});
  sectionblock* right = Holding({Box(260, 110, 360, 140)});
  sectionblock* upper = Holding({Box(100, 100, 300, 150)});
  sectionblock* lower = Holding({Box(110, 210, 290, 260)});
  struct Case {
    uint8_t type;
    int x0, y0, x1, y1;
    int dir;
    const sectionblock *a, *b;
    int expected;
  };
  const Case cases[] = {
      {1, 210, 90, 250, 160, 1, left, right, 1},   // between and spanning both
      {1, 210, 90, 250, 160, 1, right, left, 1},   // either order
      {1, 210, 120, 250, 160, 1, left, right, 0},  // not reaching the top of the left one
      {1, 270, 90, 300, 160, 1, left, right, 0},   // inside the right one
      {0, 210, 90, 250, 160, 1, left, right, 0},   // of the other type
      {0, 90, 160, 310, 200, 0, upper, lower, 1},
      {0, 90, 160, 310, 200, 0, lower, upper, 1},
      {0, 120, 160, 310, 200, 0, upper, lower, 0},  // not reaching the left of the upper one
      {0, 90, 160, 310, 200, 2, upper, lower, 0},   // no such direction
  };
  for (const Case& c : cases) {
    mParent->compHead->gapHead = nullptr;
    Gap(c.type, c.x0, c.y0, c.x1, c.y1);
    EXPECT_EQ(line_gap_between(c.dir, c.a, c.b, mParent), c.expected)
        << int(c.type) << " " << c.x0 << "," << c.y0 << " dir " << c.dir;
  }
}

}  // namespace
