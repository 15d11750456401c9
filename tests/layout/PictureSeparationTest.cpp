// Rules cut out of pictures and line drawings turned into frames.
#include "PictureSeparation.h"

#include "GroupFixture.h"
#include "SlantedLines.h"

namespace {

using Rows = std::vector<std::vector<int>>;

// Checks how rules are cut out of picture components, how marked line drawings become frames, and
// how runs of a row are merged. Each picture is built row by row from run lists and hung under a
// root, and the outcome of a separation is read from the children that root has left. The cutting
// tests share one shape, a rule with blobs, and the blobs' rows decide whether the cut goes ahead.
class PictureSeparation : public GroupArena {
 protected:
  // A picture: a rule two pixels wide at x 50..51 over rows 50..109, with blobs reaching
  // right from it over the given row ranges, x 52..81.
  static rectblock* RuleWithBlobs(rectblock* parent, std::vector<std::pair<int, int>> blobs) {
    Rows rows;
    for (int y = 50; y <= 109; ++y) {
      bool blob = false;
      for (auto& b : blobs) blob |= y >= b.first && y <= b.second;
      // Each row is a single run given by its inclusive first and last x, so a blob row runs on
      // from the rule as 50..81 without a gap.
      rows.push_back(blob ? std::vector<int>{50, 81} : std::vector<int>{50, 51});
    }
    rectblock* p = HandComponent(50, 50, rows);
    p->kind = kKindPicture;
    add_rectblock(0x80FE, p, parent);
    return p;
  }
};

TEST_F(PictureSeparation, ARuleAlongAPicturesLeftEdgeIsCutOutAsAVerticalLine) {
  rectblock* root = Root();
  rectblock* p = RuleWithBlobs(root, {{70, 94}});
  EXPECT_EQ(jpic_to_lines(p, root, 0), 1);
  std::vector<rectblock*> kids = NonTexts(root);
  ASSERT_EQ(kids.size(), 2u);
  EXPECT_EQ(std::count(kids.begin(), kids.end(), p), 0) << "the picture leaves its parent";
  rectblock* line = kids[0]->kind == kKindVLine ? kids[0] : kids[1];
  rectblock* rest = line == kids[0] ? kids[1] : kids[0];
  EXPECT_EQ(line->kind, kKindVLine);
  EXPECT_EQ(BoxOf(line), (GBox{50, 50, 51, 109}));
  EXPECT_EQ(rest->kind, kKindPicture);
  EXPECT_EQ(BoxOf(rest), (GBox{52, 70, 81, 94}));
  EXPECT_EQ(Runs(rest, 0), (std::vector<int>{52, 81}));
}

// Without the rule, rows 55..64 and 95..104 would be two separate blobs, since rows 65..94 hold
// nothing but the rule.
TEST_F(PictureSeparation, APictureWhoseRestWouldFallApartIsLeftWhole) {
  rectblock* root = Root();
  rectblock* p = RuleWithBlobs(root, {{55, 64}, {95, 104}});
  jpic_to_lines(p, root, 0);
  EXPECT_EQ(NonTexts(root), std::vector<rectblock*>{p});
  EXPECT_EQ(p->kind, kKindPicture);
  EXPECT_EQ(BoxOf(p), (GBox{50, 50, 81, 109}));
}

TEST_F(PictureSeparation, MarkedLineDrawingsHoldingNonTextBecomeFramesAndBorderLinesAreMarked) {
  rectblock* root = Root();
  rectblock* holding = SolidNonText(root, 100, 100, 200, 200, kKindPicture);
  holding->flags = kCompLineDrawing;
  // This child is what sets the drawing apart from the empty one below, which keeps both its kind
  // and its flag.
  SolidNonText(holding, 120, 120, 130, 130, kKindPicture);
  rectblock* empty = SolidNonText(root, 300, 100, 400, 200, kKindPicture);
  empty->flags = kCompLineDrawing;
  rectblock* edge = SolidNonText(root, 1, 300, 2, 400, kKindVLine);  // along the root's left side
  rectblock* inner = SolidNonText(root, 500, 300, 501, 400, kKindVLine);
  EXPECT_EQ(separate_pic_into_lines(root), 0);
  EXPECT_EQ(holding->kind, kKindFrameTable);
  EXPECT_FALSE(holding->flags & kCompLineDrawing);
  EXPECT_EQ(empty->kind, kKindPicture);
  EXPECT_TRUE(empty->flags & kCompLineDrawing);
  EXPECT_TRUE(edge->flags & kCompAlongBorder);
  EXPECT_FALSE(inner->flags & kCompAlongBorder);
}

TEST_F(PictureSeparation, RunsGoInSortedAndMerged) {
  RunRows rows(1);
  // 5..8 and 9..12 join because they adjoin; 24..29 overlaps 20..25 and adjoins 30..31, so those
  // three become 20..31.
  for (auto [s, e] : std::vector<std::pair<int, int>>{{20, 25}, {5, 8}, {9, 12}, {30, 31}, {24, 29}})
    add_pair(rows, 0, s, e);
  EXPECT_EQ(rows[0], (std::vector<int>{5, 12, 20, 31}));
  // A hole strictly inside the runs of rows 10..14.
  RunRows ring(5, std::vector<int>{0, 20});
  // The order is x0, x1, y0, y1. Starting on the run's first pixel, 0, or reaching the last row,
  // 14, does not count as inside.
  int16_t hole[4] = {5, 15, 11, 13}, touching[4] = {0, 15, 11, 13}, low[4] = {5, 15, 11, 14};
  EXPECT_EQ(is_inside_white_inner(hole, ring, 10, 14), 1);
  EXPECT_EQ(is_inside_white_inner(touching, ring, 10, 14), 0);
  EXPECT_EQ(is_inside_white_inner(low, ring, 10, 14), 0);
}

}  // namespace
