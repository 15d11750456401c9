// Tracing shapes and white areas of small reduced images into outlines.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ComponentFixture.h"
#include "ComponentMeasures.h"
#include "RecordLists.h"
#include "TraceTables.h"
#include "WhiteSearch.h"

namespace {

using Tracing = ComponentImage;

// An outline row records where the shape meets the white around it. A hole is closed off from that
// white and does not split a row, while the open gap between the legs of the other shapes does.
TEST_F(Tracing, OutlinesOfShapes) {
  struct Case {
    const char* what;
    std::vector<std::string> rows;
    std::vector<std::vector<int>> outline;  // relative to the shape's x0
  } cases[] = {
      {"a 1-pixel vertical stroke", {"#", "#", "#", "#"}, {{0, 0}, {0, 0}, {0, 0}, {0, 0}}},
      {"a ring: its hole does not split the rows",
       {"#####", "#...#", "#...#", "#...#", "#####"},
       {{0, 4}, {0, 4}, {0, 4}, {0, 4}, {0, 4}}},
      {"a start pixel at a junction: both legs traced",
       {"..#..", ".#.#.", "#...#"},
       {{2, 2}, {1, 1, 3, 3}, {0, 0, 4, 4}}},
      {"two runs in a row", {"#...#", "#####"}, {{0, 0, 4, 4}, {0, 4}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    Image(c.rows);
    rectblock* root = Stage();
    std::vector<rectblock*> all = Children(root);
    ASSERT_EQ(all.size(), 1u);
    rectblock* s = all[0];
    ASSERT_EQ(s->height, c.outline.size());
    for (size_t i = 0; i < c.outline.size(); ++i) {
      // The expected ends are relative to the shape, while the outline holds image positions, so
      // the shape's x0 is added first.
      std::vector<int> want = c.outline[i];
      for (int& x : want) x += s->x0;
      EXPECT_EQ(Runs(s, int(i)), want) << "row " << i;
    }
    for (size_t y = 0; y < c.rows.size(); ++y)
      for (size_t x = 0; x < c.rows[y].size(); ++x)
        if (c.rows[y][x] == '#') {
          // This holds because the strokes are one pixel wide and every black pixel lies on the
          // boundary; in a thicker shape the inner pixels stay 1.
          EXPECT_NE(At(int(x), int(y)), 1) << x << "," << y << " traced";
        }
    EXPECT_EQ(s->whiteHead, nullptr) << "white areas wait for the density measurement";
    TearDown();
  }
}

TEST_F(Tracing, TheContourLengthOfASquareCountsTheStartAndNotTheFirstStep) {
  // Boundary of a 3 x 3 square from its top left: the first step down is not counted, the
  // six steps on to untouched pixels are, and the start adds one.
  Image({"###", "###", "###"});
  rectblock* root = Stage();
  ASSERT_EQ(Children(root).size(), 1u);
  // A 3 x 3 square has 8 boundary pixels; leaving out the first step gives 6 + 1 = 7.
  EXPECT_EQ(Children(root)[0]->blackCount, 7u);
  EXPECT_EQ(At(0, 0), kMarkLeftEnd);
  EXPECT_EQ(At(2, 0), kMarkRightEnd);
  EXPECT_EQ(At(1, 1), 1) << "inside pixels are not touched";
}

// The hole must be taller than 3 rows: 10 x 3 is refused in spite of its width, and 4 x 4 is kept.
TEST_F(Tracing, WhiteAreasAreKeptWhenLargeEnoughAndNeverTracedTwice) {
  struct Case {
    const char* what;
    std::vector<std::string> rows;
    int whites;
  } cases[] = {
      {"a hole 4 x 4", {"######", "#....#", "#....#", "#....#", "#....#", "######"}, 1},
      {"a hole as tall as 1/24 inch", {"############", "#..........#", "#..........#", "#..........#", "############"}, 0},
      {"lone white pixels touching only at corners", {"#####", "#.###", "##.##", "#####"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    Image(c.rows);
    rectblock* s = Children(Stage())[0];
    Temporaries();
    density_of_object(s, mLongRuns, mRows.data(), nullptr, nullptr, nullptr, nullptr, nullptr, mCollector);
    EXPECT_EQ(count_white(s->whiteHead), c.whites);
    EXPECT_EQ(s->innerGroups, c.whites);
    std::vector<uint8_t> marked = mPixels;
    // The first result is cleared before measuring again. The marks in the image then have to stop
    // the hole from being collected a second time, and the image itself must not change.
    s->blackPercent = 0;
    density_of_object(s, mLongRuns, mRows.data(), nullptr, nullptr, nullptr, nullptr, nullptr, mCollector);
    EXPECT_EQ(count_white(s->whiteHead), c.whites) << "measured again, nothing new";
    EXPECT_EQ(mPixels, marked);
    if (c.whites) {
      white* w = s->whiteHead;
      EXPECT_EQ(w->number, 1);
      // The white area starts just inside the left side; the shape's 6 columns less its two sides
      // leave a width of 4.
      EXPECT_EQ(w->x0, s->x0 + 1);
      EXPECT_EQ(w->width, 4);
      EXPECT_EQ(w->height, 4);
      EXPECT_EQ(w->firstRow, w->y0);
    }
    TearDown();
  }
  SetUp();
  // The corner case again, now looking at the pixels: areas too small to be kept are marked as
  // passed too, which is how a later scan can tell them from untouched white.
  Image({"#####", "#.###", "##.##", "#####"});
  Stage();
  Temporaries();
  rectblock* s = Children(root_rectblock)[0];
  density_of_object(s, mLongRuns, mRows.data(), nullptr, nullptr, nullptr, nullptr, nullptr, mCollector);
  EXPECT_EQ(At(1, 1), kMarkWhitePassed);
  EXPECT_EQ(At(2, 2), kMarkWhitePassed);
}

// The order matters here: the stage finds only the frame, the density measurement collects the
// frame's white area, and search_block_in_block then looks for components inside the collected
// areas.
TEST_F(Tracing, ALetterInAFramesHoleIsFoundInsideItsWhiteArea) {
  std::vector<std::string> rows(14, "##............##");
  rows[0] = rows[1] = rows[12] = rows[13] = "################";
  rows[5] = "##....###.....##";
  rows[6] = "##....#.#.....##";
  rows[7] = "##....###.....##";
  rows[8] = "##......#.....##";
  Image(rows);
  rectblock* root = Stage();
  ASSERT_EQ(Children(root).size(), 1u) << "the scan does not enter the frame";
  rectblock* frame = Children(root)[0];
  Temporaries();
  density_of_object(frame, mLongRuns, mRows.data(), nullptr, nullptr, nullptr, nullptr, nullptr, mCollector);
  ASSERT_EQ(count_white(frame->whiteHead), 1);
  search_block_in_block(frame, mRows.data(), mLongRuns, mCollector);
  ASSERT_EQ(frame->textCount, 1);
  rectblock* letter = frame->textHead;
  EXPECT_EQ(letter->x0, kBorder + 6);
  EXPECT_EQ(letter->y0, kBorder + 5);
  EXPECT_EQ(letter->width, 3);
  EXPECT_EQ(letter->height, 4);
  // For a component found this way, whiteTail points to the parent's white area in which it lies,
  // and groupIndex carries that area's number.
  EXPECT_EQ(letter->whiteTail, frame->whiteHead) << "its containing area";
  EXPECT_EQ(letter->groupIndex, 1);
  EXPECT_EQ(letter->seq, 1);
  EXPECT_EQ(frame->whiteHead->number, 1);
  EXPECT_EQ(frame->innerGroups, 1);
}

// Ten ends fill the buffers exactly and must still give a proper outline; the eleventh has no room
// and must end in an exit.
TEST_F(Tracing, ARowOfEndsBeyondTheBuffersEndsTheAnalysisWithoutWritingPastThem) {
  Blank(4, 3);
  // Buffers of 2 x 4 + 3 values: a count and 10 ends.
  std::vector<int16_t> a(11), b(11);
  // Up to 11 linked ends, and one spare cell behind them that the collector entry also points to.
  std::vector<h_outline> cells(12);
  for (int n : {10, 11}) {
    SCOPED_TRACE(n);
    std::vector<outline_entry> collector(3);
    // The positions repeat 0, 1, 2, 3, so the list is neither sorted nor free of duplicates; the
    // last cell ends the chain with null.
    for (int i = 0; i < n; ++i) cells[size_t(i)] = h_outline{uint16_t(i % 4), i + 1 < n ? &cells[size_t(i + 1)] : nullptr};
    // The collector is indexed by image row, and the component lies on row 1.
    collector[1] = outline_entry{1, uint16_t(n), &cells[size_t(n)], &cells[0]};
    cells[size_t(n)] = h_outline{3, nullptr};
    rectblock c{};
    c.x0 = 0;
    c.x1 = 3;
    c.y0 = c.y1 = 1;
    if (n == 10) {
      put_outline_into_element(&c, collector.data(), a.data(), b.data());
      // The ten ends cover columns 0 to 3 without a gap, so they merge into one run.
      EXPECT_EQ(Runs(&c, 0), (std::vector<int>{0, 3}));
      continue;
    }
    try {
      put_outline_into_element(&c, collector.data(), a.data(), b.data());
      ADD_FAILURE() << "no exit";
    } catch (const AnalysisExit& e) {
      EXPECT_EQ(e.code, kErrArenaFull);
    }
  }
}

// The tables as transcribed, checked against the plain-text copy beside the tests.
TEST(TraceTables, MatchTheirPlainTextCopy) {
  static_assert(sizeof around_center == 36 && sizeof search_map == 64 && sizeof map_inf == 64, "table sizes");
  // Each step multiplies the sum by 31 before adding, so entries that have changed places alter
  // the result as well as wrong ones.
  uint32_t sum = 0;
  // The mask brings negative offsets into the range of a byte, -1 becoming 255, so the sum does
  // not depend on the signedness of the entries.
  auto add = [&](int v) { sum = sum * 31 + uint32_t(v & 0xFF); };
  for (const auto& e : around_center) add(e[0]), add(e[1]);
  for (const auto& r : search_map)
    for (uint8_t v : r) add(v);
  for (const auto& r : map_inf)
    for (uint8_t v : r) add(v);
  EXPECT_EQ(sum, 572528340u) << "checksum";
  std::FILE* f = std::fopen(KORA_TRACE_TABLES, "r");
  ASSERT_NE(f, nullptr);
  char name[32];
  int d = 0;
  std::vector<std::string> seen;
  // Each record is a table name and an index, then two values for around_center or eight for a map
  // row. Reading stops at the first record that does not parse, so a file cut short would end the
  // loop quietly.
  while (std::fscanf(f, "%31s %d", name, &d) == 2) {
    seen.push_back(name);
    if (!std::strcmp(name, "around_center")) {
      int dx, dy;
      ASSERT_EQ(std::fscanf(f, "%d %d", &dx, &dy), 2);
      EXPECT_EQ(around_center[d][0], dx) << d;
      EXPECT_EQ(around_center[d][1], dy) << d;
      continue;
    }
    const uint8_t(*table)[8] = !std::strcmp(name, "search_map") ? search_map : map_inf;
    for (int k = 0; k < 8; ++k) {
      int v;
      ASSERT_EQ(std::fscanf(f, "%d", &v), 1);
      // Map rows are numbered from 1 in the file, hence d - 1, while the around_center index is
      // used as it stands.
      EXPECT_EQ(table[d - 1][k], v) << name << " row " << d << " entry " << k;
    }
  }
  std::fclose(f);
  // Guards against a short file: 8 rows for each of the two maps leave 9 records for
  // around_center.
  EXPECT_EQ(seen.size(), 25u);
}

}  // namespace
