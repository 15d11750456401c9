// Circles on traced rings and arcs on hand-made profiles, at 75 dpi a reduced pixel reduced
// from 300 dpi (an inch 75, font 12).
#include "Circles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ComponentFixture.h"

namespace {

class Circles : public ComponentImage {
 protected:
  void SetUp() override {
    ComponentImage::SetUp();
    mSaved[0] = h1_table;
    mSaved[1] = h2_table;
    mSaved[2] = v1_table;
    mSaved[3] = v2_table;
    // Each reduced pixel stands for four: x from 4x to 4x + 3.
    for (int i = 0; i < 512; ++i) {
      mFirst[size_t(i)] = int16_t(4 * i);
      mLast[size_t(i)] = int16_t(4 * i + 3);
    }
    h1_table = v1_table = mFirst.data();
    h2_table = v2_table = mLast.data();
    LIST_SIZE = 512;
    pub_list1 = bm_svector(4 * size_t(LIST_SIZE), 1);
    pub_list2 = pub_list1 + LIST_SIZE;
    pub_list3 = pub_list2 + LIST_SIZE;
    pub_list4 = pub_list3 + LIST_SIZE;
  }
  void TearDown() override {
    h1_table = mSaved[0];
    h2_table = mSaved[1];
    v1_table = mSaved[2];
    v2_table = mSaved[3];
    first_circle = last_circle = nullptr;
    ComponentImage::TearDown();
  }
  // A ring two pixels wide of radius r about (c, c) on a page of 2c + 1 pixels, traced.
  rectblock* Ring(int r, int c) {
    Blank(2 * c + 1, 2 * c + 1);
    for (int y = 0; y <= 2 * c; ++y)
      for (int x = 0; x <= 2 * c; ++x) {
        double d = std::hypot(x - c, y - c);
        if (d >= r - 1 && d < r + 1) mRows[size_t(y)][x] = 1;
      }
    return Stage();
  }
  static int Count() {
    int n = 0;
    for (const rectblock* k = first_circle; k; k = k->next) ++n;
    return n;
  }
  int16_t* mSaved[4] = {};
  std::vector<int16_t> mFirst = std::vector<int16_t>(512), mLast = std::vector<int16_t>(512);
};

TEST_F(Circles, ARingOfRadiusTwentyIsFoundWithItsCentreAndRadius) {
  rectblock* root = Ring(20, 60);
  pick_circular_pattern(root, mRows.data(), mWidth, mHeight, 4);
  ASSERT_EQ(Count(), 1);
  const rectblock* c = first_circle;
  // Full resolution: the centre's pixel is 240..243, the radius 20 x 4 + 2.
  EXPECT_NEAR(c->reducedWidth, 241, 8);
  EXPECT_NEAR(c->reducedHeight, 241, 8);
  EXPECT_NEAR(c->sortMark2, 82, 8);
  EXPECT_GT(c->sortMark1, 99);
  EXPECT_EQ(c->flags & kCompCircle, kCompCircle);
  EXPECT_EQ(c->width, 0);
  EXPECT_EQ(c->kind, kKindUnclassified);
  // Kept apart: no list of the tree holds it.
  for (const rectblock* k = root->textHead; k; k = k->next) EXPECT_NE(k, c);
  for (const rectblock* k = root->nonTextHead; k; k = k->next) EXPECT_NE(k, c);
}

// The measured radius is scaled, then truncated: 20.6 at factor 4 is 84, not 82.
TEST(CircleRadius, TheRealRadiusIsScaledNotItsWholePart) {
  struct Case {
    double r;
    int factor, full;
  } cases[] = {{20.6, 4, 84}, {20.0, 4, 82}, {20.6, 2, 42}, {20.6, 1, 20}, {7.9, 4, 33}, {74.99, 4, 301}};
  for (const Case& c : cases) EXPECT_EQ(circle_full_radius(c.r, c.factor), c.full) << c.r << " x " << c.factor;
}

TEST_F(Circles, ARingOfRadiusEightyIsNot) {
  rectblock* root = Ring(80, 100);
  pick_circular_pattern(root, mRows.data(), mWidth, mHeight, 4);
  EXPECT_EQ(Count(), 0);
}

// The left edge of a circle: x = cx - sqrt(r^2 - (i - ci)^2) over rows i.
std::vector<int16_t> LeftEdge(double cx, double ci, double r, int n) {
  std::vector<int16_t> p(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) p[size_t(i)] = int16_t(std::lround(cx - std::sqrt(std::max(0.0, r * r - (i - ci) * (i - ci)))));
  return p;
}

TEST_F(Circles, AnArcGivesItsCircleUnlessItsRadiusIsTooLargeForItsSpan) {
  const struct {
    double r;
    int from, to, made;
  } cases[] = {
      {20, 2, 38, 1},     // a half circle
      {100, 85, 115, 0},  // 100 over a span of 30: more than three times it
      {250, 200, 300, 0}, // over 200
  };
  for (const auto& k : cases) {
    std::vector<int16_t> p = LeftEdge(300, k.r, k.r, int(2 * k.r) + 1);
    arc_record a{};
    EXPECT_EQ(get_center(p.data(), k.from, k.to, 0, &a), k.made) << k.r;
    if (!k.made) continue;
    EXPECT_NEAR(a.radius, k.r, 1.5);
    EXPECT_NEAR(a.centre[0], 300, 1.5);
    EXPECT_NEAR(a.centre[1], k.r, 1.5);
  }
}

// Pieces keep giving arcs only up to sixteen an outline.
TEST_F(Circles, AtMostSixteenArcsAnOutline) {
  std::vector<int16_t> p = LeftEdge(300, 20, 20, 41), d(41);
  for (int i = 0; i < 41; ++i) d[size_t(i)] = int16_t(i);
  Qarc_n = 0;
  for (int k = 0; k < 12; ++k) check(p.data(), d.data(), 2, 20, 0);
  EXPECT_EQ(Qarc_n, 16);
}

// The arcs of a traced ring accepted with their centre inside the image, refused once it lies
// outside.
TEST_F(Circles, ACentreOutsideTheImageRejectsTheCluster) {
  rectblock* root = Ring(20, 60);
  rimg = mRows.data();
  rimg_w = mWidth;
  rimg_h = mHeight;
  rimg_mpy = 4;
  xb = pub_list1;
  dxb = pub_list2;
  rectblock* ring = root->textHead ? root->textHead : root->nonTextHead;
  ASSERT_NE(ring, nullptr);
  int score = 0;
  EXPECT_EQ(curvature(ring, &score), 1);
  EXPECT_GT(score, 99);
  // The same outline as if it lay far right of the image's end.
  rectblock shifted = *ring;
  shifted.x0 = int16_t(ring->x0 + 1000);
  shifted.x1 = int16_t(ring->x1 + 1000);
  for (int i = 0; i < shifted.height; ++i) {
    uint16_t* row = static_cast<uint16_t*>(bm_mem_man(sizeof(uint16_t) * (2 + 2 * size_t(ring->rows[i][0]))));
    row[0] = row[1] = ring->rows[i][0];
    for (int k = 0; k < 2 * row[0]; ++k) row[2 + k] = uint16_t(ring->rows[i][2 + k] + 1000);
    shifted.rows = shifted.rows == ring->rows ? static_cast<uint16_t**>(bm_mem_man(sizeof(uint16_t*) * shifted.height))
                                              : shifted.rows;
    shifted.rows[i] = row;
  }
  shifted.flags |= kCompRebuilt;
  first_circle = last_circle = nullptr;
  EXPECT_EQ(curvature(&shifted, &score), 0);
  EXPECT_EQ(first_circle, nullptr);
}

}  // namespace
