// The photo-glass generator: the shipped glass is what it draws, and its truth is where it
// drew the photos.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "PhotoGlass.h"
#include "PngFile.h"
#include "TestRoot.h"

namespace {

TEST(PhotoGlass, TheShippedGlassIsWhatTheGeneratorDraws) {
  const std::string path = std::string(KORA_DATA_DIR "/PhotoGlass.png");
  KoraPngPixels image;
  ASSERT_TRUE(KoraReadPng(path, 3, &image)) << path;
  const PhotoGlass glass = MakePhotoGlass(ShippedPhotoGlass(300));
  EXPECT_EQ(image.width, glass.width);
  EXPECT_EQ(image.height, glass.height);
  EXPECT_TRUE(image.samples == glass.rgb) << "regenerate with make-photo-glass data/PhotoGlass.png";
}

TEST(PhotoGlass, ThePhotosLieWhereTheTruthSays) {
  const PhotoGlass glass = MakePhotoGlass(ShippedPhotoGlass(300));
  ASSERT_EQ(glass.photos.size(), 3u);
  EXPECT_EQ(glass.width, 2550u);
  EXPECT_EQ(glass.height, 3507u);
  // The upright photo, 3 x 4 inches centred at (2, 2.5) inches: from (150, 150) to (1050, 1350).
  const PhotoTruth& t = glass.photos[0];
  ASSERT_EQ(t.width, 900u);
  ASSERT_EQ(t.height, 1200u);
  const double corners[4][2] = {{150, 150}, {1050, 150}, {1050, 1350}, {150, 1350}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(t.corner[i][0], corners[i][0], 1e-9);
    EXPECT_NEAR(t.corner[i][1], corners[i][1], 1e-9);
  }
  // Its pixels lie on the glass as drawn upright; the lid is around it.
  bool same = true;
  for (UInt32 y = 0; y < t.height && same; ++y)
    same = std::memcmp(&glass.rgb[(size_t(150 + y) * glass.width + 150) * 3], &t.rgb[size_t(y) * t.width * 3],
                       size_t(t.width) * 3) == 0;
  EXPECT_TRUE(same);
  EXPECT_EQ(glass.rgb[(size_t(149) * glass.width + 600) * 3], kPhotoGlassLid);
  // The turned photos: their truth is a rectangle of the upright size, turned by their angles.
  for (int i = 1; i < 3; ++i) {
    const PhotoTruth& p = glass.photos[size_t(i)];
    const double top = std::atan2(-(p.corner[1][1] - p.corner[0][1]), p.corner[1][0] - p.corner[0][0]) * 180 / M_PI;
    EXPECT_NEAR(top, i == 1 ? 7 : -12, 1e-9);
    EXPECT_NEAR(std::hypot(p.corner[1][0] - p.corner[0][0], p.corner[1][1] - p.corner[0][1]), p.width, 1e-6);
    EXPECT_NEAR(std::hypot(p.corner[3][0] - p.corner[0][0], p.corner[3][1] - p.corner[0][1]), p.height, 1e-6);
    // The photo's middle on the glass is its upright middle.
    const double cx = (p.corner[0][0] + p.corner[2][0]) / 2, cy = (p.corner[0][1] + p.corner[2][1]) / 2;
    const UInt8* g = &glass.rgb[(size_t(cy) * glass.width + size_t(cx)) * 3];
    const UInt8* u = &p.rgb[(size_t(p.height / 2) * p.width + p.width / 2) * 3];
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(g[c], u[c], 12);
  }
}

// A page of text: white paper over the block, ink only inside it, in rows of one letter height
// 1.5 letters plus a sixth apart (0.12 inch letters over 9 inches: 45 rows).
TEST(PhotoGlass, APageOfTextIsRowsOfMarksOnWhitePaper) {
  const PhotoGlass glass = MakePhotoGlass(TextPageGlass(150));
  ASSERT_EQ(glass.width, 1275u);
  auto grey = [&](UInt32 x, UInt32 y) { return glass.rgb[(size_t(y) * glass.width + x) * 3]; };
  EXPECT_EQ(grey(100, 100), kPhotoGlassLid) << "the lid around the sheet";
  EXPECT_EQ(grey(160, 150), 250) << "paper at the block's corner";
  size_t ink = 0, rows = 0;
  bool inRow = false;
  for (UInt32 y = 0; y < glass.height; ++y) {
    size_t dark = 0;
    for (UInt32 x = 0; x < glass.width; ++x) {
      const bool mark = grey(x, y) < 128;
      dark += mark;
      if (mark) {
        EXPECT_TRUE(x >= 150 && x < 1125 && y >= 150 && y < 1500) << "ink outside the block at " << x << ", " << y;
      }
    }
    ink += dark;
    if (dark && !inRow) ++rows;
    inRow = dark != 0;
  }
  EXPECT_EQ(rows, 45u);
  const double cover = double(ink) / (975.0 * 1350.0);
  EXPECT_GT(cover, 0.05);
  EXPECT_LT(cover, 0.40);
}

}  // namespace
