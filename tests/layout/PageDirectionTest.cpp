// The page's one writing direction, on hand-placed text children (character size 10, marks
// of 3 pixels), and through the library with document type 4 on drawn pages.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "BlockSelection.h"
#include "OptionRun.h"
#include "PageDirection.h"
#include "PageRecords.h"
#include "QBX4b.h"
#include "SectionFixture.h"
#include "TestPage.h"

namespace {

class PageDirection : public SectionTest {
 protected:
  void SetUp() override {
    SectionTest::SetUp();
    DOCUMENT_T = 2;
  }
  static void Add(rectblock* p, const std::vector<Area>& boxes) {
    for (const Area& b : boxes) Text(p, b.x0, b.y0, b.x1, b.y1);
  }
};

// Both strokes, sharing no row or column with anything (no distance of their own), and n x 4
// squares of side 10 from (100, 200), `across` and `down` apart from one to the next.
std::vector<Area> StrokesAndSquares(int n, int across, int down) {
  std::vector<Area> v = SectionTest::Concat({SectionTest::Row(10, 600, 1, 12, 60, 0), SectionTest::Row(300, 500, 1, 60, 12, 0)});
  for (int j = 0; j < 4; ++j)
    for (int i = 0; i < n; ++i) v.push_back({100 + across * i, 200 + down * j, 109 + across * i, 209 + down * j});
  return v;
}

struct Case {
  const char* what;
  std::function<std::vector<Area>()> boxes;
  int32_t result;
  uint16_t direction;
};

// Strokes: tall 12 x 60 (at least the character size wide, under twice it, over four times
// as high), wide 60 x 12.
const Case kCases[] = {
    {"tall strokes alone: vertical", [] { return SectionTest::Concat({SectionTest::Row(10, 10, 5, 12, 60, 20)}); }, 0,
     kDirVertical},
    {"wide strokes alone: horizontal", [] { return SectionTest::Concat({SectionTest::Row(10, 10, 5, 60, 12, 20)}); }, 0,
     kDirHorizontal},
    // Widths 10 to 40 at height 10: no stroke (40 is not over four times 10), widths vary.
    {"varying widths: horizontal",
     [] {
       std::vector<Area> v;
       for (int i = 0; i < 12; ++i) v.push_back({10 + 50 * i, 10, 10 + 50 * i + 9 + (i % 4) * 10, 19});
       return v;
     },
     0, kDirHorizontal},
    {"varying heights: vertical",
     [] {
       std::vector<Area> v;
       for (int i = 0; i < 12; ++i) v.push_back({10, 10 + 50 * i, 19, 10 + 50 * i + 9 + (i % 4) * 10});
       return v;
     },
     0, kDirVertical},
    // Both strokes and even squares fall through to the neighbours: rows close across vote
    // horizontal, an even grid ties.
    {"both strokes, close rows: the vote says horizontal", [] { return StrokesAndSquares(6, 12, 30); }, 0,
     kDirHorizontal},
    {"both strokes, an even grid: a tie leaves 2", [] { return StrokesAndSquares(4, 20, 20); }, kDirectionUndecided,
     kDirOpen},
};

TEST_F(PageDirection, DecidesFromStrokesVariancesAndNeighbours) {
  for (const Case& k : kCases) {
    SCOPED_TRACE(k.what);
    DOCUMENT_T = 2;
    rectblock* root = Root();
    Add(root, k.boxes());
    EXPECT_EQ(direction_test(root, int(root->textCount)), k.result);
    EXPECT_EQ(DOCUMENT_T, k.direction);
  }
}

// Two children of a hundred: the root is judged by its non-text children, the first with
// enough text deciding; one with too little text of its own and nothing inside says nothing.
TEST_F(PageDirection, LittleTextIsJudgedByTheFirstNonTextChildWithEnoughText) {
  rectblock* root = Root();
  Add(root, SectionTest::Row(10, 10, 2, 60, 12, 20));  // wide strokes the root would go by
  rectblock* few = NonText(root, 10, 100, 200, 200, kKindFrameTable);
  Add(few, SectionTest::Row(20, 110, 3, 60, 12, 20));
  rectblock* tall = NonText(root, 10, 300, 600, 400, kKindFrameTable);
  Add(tall, SectionTest::Row(20, 310, 40, 12, 60, 2));
  rectblock* later = NonText(root, 10, 500, 600, 600, kKindRegion);
  Add(later, SectionTest::Row(20, 510, 40, 60, 12, 2));
  EXPECT_EQ(direction_test(root, 100), 0);
  EXPECT_EQ(DOCUMENT_T, kDirVertical);

  DOCUMENT_T = 2;
  rectblock* bare = Root();
  Add(bare, SectionTest::Row(10, 10, 2, 60, 12, 20));
  NonText(bare, 10, 100, 200, 200, kKindFrameTable);
  EXPECT_EQ(direction_test(bare, 100), kDirectionUndecided);
  EXPECT_EQ(DOCUMENT_T, 2) << "left unchanged";
}

// Through the library: document type 4 decides the vertical page vertical, every text record
// saying so, and leaves the two-column page's records those of the framework's parameters.
TEST(PageDirectionOption, TheVerticalPageIsVerticalAndTheColumnsStayAsTheyWere) {
  TestPage vertical = MakeTestPage(TestPageKind::VerticalPage, TestPaper::A4, 300);
  std::vector<uint8_t> out = AnalysedWith(vertical, 4, 0);
  int texts = 0;
  for (unsigned i = 0; i < U16(out, kBSHeaderCount); ++i) {
    size_t at = kBSHeaderBytes + kBSEntryBytes * i;
    if (U16(out, at + kBSEntryType) != kBSTypeText) continue;
    ++texts;
    EXPECT_EQ(out[at + kBSEntryPart + 5], 2) << "record " << i << " vertical";
  }
  EXPECT_GE(texts, 1);

  TestPage columns = MakeTestPage(TestPageKind::Columns, TestPaper::A4, 300);
  EXPECT_EQ(AnalysedWith(columns, 4, 0), AnalysedWith(columns, 0, 0));
}

}  // namespace
