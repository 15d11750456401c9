// The photo search on generated glasses as the scanner hands them over, with the shipped
// parameter file: the photos are found in the raster order of their first pixels with their
// corners where the generator put them; the edge glasses of the search (nothing on the glass,
// too many objects, a photo in the glass's dark corner, a photo on top of another, a photo
// turned past π/8, turned photos pushed into each corner) and its failures.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "CornerGlass.h"
#include "MC_AdjustImage.h"
#include "MacMemory.h"
#include "SearchFixture.h"
#include "kNewPtr.h"

namespace {

using mc::AsScanned;
using mc::CornersNear;
using mc::Expected;
using mc::Prescan;

constexpr double kTolerance = 2.0;  // work pixels

GlassPhoto Photo(double w, double h, double cx, double cy, double angle, double frame = 0, UInt32 seed = 5) {
  GlassPhoto p;
  p.width = w, p.height = h, p.centreX = cx, p.centreY = cy, p.angle = angle, p.frame = frame, p.seed = seed;
  return p;
}

PhotoGlassSpec Glass(UInt32 dpi, std::vector<GlassPhoto> photos, double band = 0) {
  PhotoGlassSpec s;
  s.dpi = dpi;
  s.photos = std::move(photos);
  s.darkBand = band;
  return s;
}

PhotoGlassSpec SixteenSquares() {
  std::vector<GlassPhoto> squares;
  for (int i = 0; i < 16; ++i) squares.push_back(Photo(0.8, 0.8, 1.2 + 2.0 * (i % 4), 1.5 + 2.6 * (i / 4), 0, 0, 100 + i));
  return Glass(75, squares);
}

struct Case {
  const char* name;
  PhotoGlassSpec spec;
  int bits;
  int ngPaper;                // INT_MIN: the shipped value
  int count;                  // expected, entry 0 included
  std::vector<int> photos;    // glass photos expected as entries 1.., by index; empty: by raster order
  bool atOrigin;              // entry 1's first corner is (0, 0)
};

std::vector<Case> Cases() {
  return {
      {"three photos at 75 dpi, 24 bits", ShippedPhotoGlass(75), 24, INT_MIN, 4, {}, false},
      {"three photos at 75 dpi, 8 bits", ShippedPhotoGlass(75), 8, INT_MIN, 4, {}, false},
      {"three photos at 150 dpi, 24 bits", ShippedPhotoGlass(150), 24, INT_MIN, 4, {}, false},
      {"three photos at 150 dpi, 8 bits", ShippedPhotoGlass(150), 8, INT_MIN, 4, {}, false},
      {"an empty glass", Glass(75, {}), 24, INT_MIN, 1, {}, false},
      {"sixteen separate squares", SixteenSquares(), 24, INT_MIN, 1, {}, false},
      {"a photo in the dark top-left corner", Glass(75, {Photo(3, 4, 1.5, 2.0, 0)}, 0.08), 24, INT_MIN, 2, {0}, true},
      {"a framed photo over another's corner", Glass(75, {Photo(3, 4, 2.0, 2.5, 0), Photo(3, 3, 4.4, 5.4, 0, 0.12, 9)}),
       24, INT_MIN, 2, {0}, false},
      {"NgPaper 0", ShippedPhotoGlass(75), 24, 0, 1, {}, false},
      {"a photo turned past pi/8", Glass(75, {Photo(3, 4, 4.25, 5.8, 30)}), 24, INT_MIN, 2, {0}, false},
  };
}

TEST(PhotoSearch, FindsThePhotosOnGeneratedGlasses) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    mc::LoadShippedParam();
    if (c.ngPaper != INT_MIN) param.NgPaper = c.ngPaper;
    const PhotoGlass glass = MakePhotoGlass(c.spec);
    Prescan scan = AsScanned(glass, c.bits);
    MC_SEARCH_RESULT result{};
    const long live = KoraMemLiveHandles();
    ASSERT_EQ(MC_SearchOnImage(&scan.info, scan.pixels.data(), &result), 0);
    EXPECT_EQ(KoraMemLiveHandles(), live) << "working images released";
    ASSERT_EQ(result.count, c.count);

    const double scale = double(glass.dpi) / param.BasisResolution;
    const int workW = int(glass.width / scale), workH = int(glass.height / scale);
    const MC_PICTURE_INFO& all = result.info[0];
    if (c.count == 1) {
      if (glass.photos.empty()) {
        EXPECT_EQ(all.x0, 0);
        EXPECT_EQ(all.y0, 0);
        EXPECT_EQ(all.x1, workW - 1);
        EXPECT_EQ(all.y1, workH - 1);
      }
      continue;
    }
    std::vector<Expected> truth;
    if (c.photos.empty()) truth = mc::InRasterOrder(glass, scale);
    for (int i : c.photos) truth.push_back(mc::InWorkPixels(glass.photos[size_t(i)], scale));
    ASSERT_EQ(truth.size(), size_t(c.count - 1));
    double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
    for (size_t i = 0; i < truth.size(); ++i) {
      SCOPED_TRACE("photo " + std::to_string(i + 1));
      const MC_PICTURE_INFO& e = result.info[i + 1];
      if (c.atOrigin) {
        EXPECT_EQ(e.corner[0].x, 0);
        EXPECT_EQ(e.corner[0].y, 0);
        for (int k = 1; k < 4; ++k) {
          EXPECT_NEAR(e.corner[k].x, truth[i].corner[k][0], kTolerance);
          EXPECT_NEAR(e.corner[k].y, truth[i].corner[k][1], kTolerance);
        }
      } else {
        EXPECT_TRUE(CornersNear(e, truth[i], kTolerance));
      }
      x0 = std::min(x0, truth[i].x0), y0 = std::min(y0, truth[i].y0);
      x1 = std::max(x1, truth[i].x1), y1 = std::max(y1, truth[i].y1);
    }
    EXPECT_NEAR(all.x0, std::max(0.0, x0), kTolerance) << "entry 0 the union";
    EXPECT_NEAR(all.y0, std::max(0.0, y0), kTolerance);
    EXPECT_NEAR(all.x1, x1, kTolerance);
    EXPECT_NEAR(all.y1, y1, kTolerance);
  }
}

// A photo turned a few degrees and pushed into a corner touches both edges there away from the
// corner itself: its corners are found where they lie, and the deskew cuts it out at its own
// size, not as its upright bounding box (3.65 x 4.46 inches for 3 x 4 inches at 10 degrees).
TEST(PhotoSearch, APhotoPushedIntoACornerKeepsItsCornersAndItsSize) {
  const EGlassCorner corners[] = {EGlassCorner::TopLeft, EGlassCorner::TopRight, EGlassCorner::BottomLeft,
                                  EGlassCorner::BottomRight};
  for (EGlassCorner corner : corners)
    for (double angle : {-10.0, -5.0, 5.0, 10.0}) {
      SCOPED_TRACE(std::string(CornerName(corner)) + " at " + std::to_string(int(angle)) + " degrees");
      mc::LoadShippedParam();
      PhotoGlassSpec spec;
      spec.dpi = 150;
      spec.photos = {InCorner(spec, corner, 3, 4, angle, 5)};
      const PhotoGlass glass = MakePhotoGlass(spec);
      Prescan scan = AsScanned(glass, 24);
      MC_SEARCH_RESULT result{};
      ASSERT_EQ(MC_SearchOnImage(&scan.info, scan.pixels.data(), &result), 0);
      ASSERT_EQ(result.count, 2);
      const double scale = double(glass.dpi) / param.BasisResolution;
      EXPECT_TRUE(CornersNear(result.info[1], mc::InWorkPixels(glass.photos[0], scale), kTolerance));
      MC_IMAGE_INFO photo{};
      void* pixels = nullptr;
      ASSERT_EQ(MC_AdjustImage(&scan.info, scan.pixels.data(), &result.info[1], &photo, &pixels, 1), 0);
      kDisposePtr(static_cast<char*>(pixels));
      // 450 x 600 pixels within 2%.
      EXPECT_NEAR(photo.width, 3 * 150, 9);
      EXPECT_NEAR(photo.height, 4 * 150, 12);
    }
}

class PhotoSearchFailure : public ::testing::Test {
 protected:
  void SetUp() override {
    mc::LoadShippedParam();
    glass = MakePhotoGlass(ShippedPhotoGlass(75));
    scan = AsScanned(glass, 24);
  }
  void TearDown() override { KoraMemSetFailAfter(-1); }
  // The result after a failed search: untouched.
  static MC_SEARCH_RESULT Marked() {
    MC_SEARCH_RESULT r;
    std::memset(&r, 0x5A, sizeof r);
    return r;
  }
  PhotoGlass glass;
  Prescan scan;
};

TEST_F(PhotoSearchFailure, SixteenAndFortyEightBitsAPixelAreRefused) {
  for (int bits : {16, 48}) {
    scan.info.bitsPerPixel = uint16_t(bits);
    MC_SEARCH_RESULT result{};
    EXPECT_EQ(MC_SearchOnImage(&scan.info, scan.pixels.data(), &result), 224) << bits;
  }
}

TEST_F(PhotoSearchFailure, AnAllocationFailureAtEachWorkingImageGives224AndLeaksNothing) {
  const long live = KoraMemLiveHandles();
  int failures = 0;
  for (long n = 0;; ++n) {
    MC_SEARCH_RESULT result{};
    KoraMemSetFailAfter(n);
    const int rc = MC_SearchOnImage(&scan.info, scan.pixels.data(), &result);
    KoraMemSetFailAfter(-1);
    EXPECT_EQ(KoraMemLiveHandles(), live) << "after failing allocation " << n;
    if (rc == 0) break;
    EXPECT_EQ(rc, 224) << "failing allocation " << n;
    ++failures;
    ASSERT_LT(n, 100) << "the search never succeeded";
  }
  // The work image, the mask, the labels and their tables, and the cleaning's tables.
  EXPECT_GE(failures, 4);
}

TEST_F(PhotoSearchFailure, EachParameterOutsideTheImageGives2AndWritesNothing) {
  // The 75-dpi work image is 638 x 877 pixels.
  struct Limit {
    const char* what;
    int32_t MC_PARAM::*field;
    int32_t value;
  };
  const Limit limits[] = {
      {"BasisResolution 0", &MC_PARAM::BasisResolution, 0},
      {"BasisResolution negative", &MC_PARAM::BasisResolution, -75},
      {"BasisResolution above the image's", &MC_PARAM::BasisResolution, 76},
      {"ImagePreprocessing_len negative", &MC_PARAM::ImagePreprocessing_len, -1},
      {"ImagePreprocessing_len at the last column", &MC_PARAM::ImagePreprocessing_len, 637},
      {"ImagePreprocessing_edge at the width", &MC_PARAM::ImagePreprocessing_edge, 638},
      {"WhiteBlack_start_edge negative", &MC_PARAM::WhiteBlack_start_edge, -1},
      {"WhiteBlack_start_edge at the width", &MC_PARAM::WhiteBlack_start_edge, 638},
      {"WhiteBlack_end_edge negative", &MC_PARAM::WhiteBlack_end_edge, -1},
      {"WhiteBlack_end_edge at the last column", &MC_PARAM::WhiteBlack_end_edge, 637},
  };
  const long live = KoraMemLiveHandles();
  for (const Limit& l : limits) {
    SCOPED_TRACE(l.what);
    mc::LoadShippedParam();
    param.*l.field = l.value;
    MC_SEARCH_RESULT result = Marked(), before = Marked();
    EXPECT_EQ(MC_SearchOnImage(&scan.info, scan.pixels.data(), &result), 2);
    EXPECT_EQ(std::memcmp(&result, &before, sizeof result), 0) << "nothing written";
    EXPECT_EQ(KoraMemLiveHandles(), live);
  }
  // At the last values inside the image the search runs.
  mc::LoadShippedParam();
  param.ImagePreprocessing_len = 636, param.ImagePreprocessing_edge = 637;
  param.WhiteBlack_start_edge = 637, param.WhiteBlack_end_edge = 636;
  MC_SEARCH_RESULT result{};
  EXPECT_EQ(MC_SearchOnImage(&scan.info, scan.pixels.data(), &result), 0);
}

}  // namespace
