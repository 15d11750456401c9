// The multi-crop statics without a session: the search's polygons for each mode on generated
// glasses, its errors and the parameter file read afresh for each search; the adjustment's
// errors and mends, and the copy of a polygon's bounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "CropFixture.h"
#include "MacMemory.h"
#include "kNewPtr.h"

namespace {

using mc::AsImage;
using mc::AsScanned;
using mc::Bind;
using mc::CropRoot;
using mc::Image;

GlassPhoto Photo(double w, double h, double cx, double cy, double angle, UInt32 seed) {
  GlassPhoto p;
  p.width = w, p.height = h, p.centreX = cx, p.centreY = cy, p.angle = angle, p.seed = seed;
  return p;
}

PhotoGlassSpec Glass(std::vector<GlassPhoto> photos) {
  PhotoGlassSpec s;
  s.dpi = 75;
  s.photos = std::move(photos);
  return s;
}

PhotoGlassSpec Twelve() {
  std::vector<GlassPhoto> photos;
  for (int i = 0; i < 12; ++i) photos.push_back(Photo(1.6, 2.0, 1.4 + 2.85 * (i % 3), 1.5 + 2.8 * (i / 3), 0, 40 + i));
  return Glass(photos);
}

Image Scanned(const PhotoGlassSpec& spec, int bits = 24) {
  return AsImage(AsScanned(MakePhotoGlass(spec), bits), 75, 75);
}

// Bounds written top, left, bottom, right, as SPoly keeps them.
TRect<double> Bounds(double top, double left, double bottom, double right) {
  return TRect<double>(left, top, right, bottom);
}

bool SamePoly(const SPoly& a, const SPoly& b) {
  if (a.bounds.top != b.bounds.top || a.bounds.left != b.bounds.left || a.bounds.bottom != b.bounds.bottom ||
      a.bounds.right != b.bounds.right)
    return false;
  for (int i = 0; i < 4; ++i)
    if (a.corners[i].h != b.corners[i].h || a.corners[i].v != b.corners[i].v) return false;
  return true;
}

std::vector<SPoly> Items(const TArray<SPoly>& a) {
  std::vector<SPoly> v;
  for (ArrayIndexT i = 1; i <= a.GetCount(); ++i) {
    SPoly p;
    a.FetchItemAt(i, p);
    v.push_back(p);
  }
  return v;
}

TEST(DoSearchOnImage, GivesThePolygonsEachModeAsksFor) {
  CropRoot root;
  ASSERT_TRUE(root.ResourcesOpen());
  struct Case {
    const char* name;
    PhotoGlassSpec spec;
    EGetCropMode mode;
    ArrayIndexT polygons;
    unsigned long found;
  };
  const Case cases[] = {
      {"one photo, mode 3", Glass({Photo(3, 4, 3.0, 4.0, 7, 11)}), kCropOverallAndEach, 2, 1},
      {"three photos, mode 3", ShippedPhotoGlass(75), kCropOverallAndEach, 4, 3},
      {"three photos, mode 1", ShippedPhotoGlass(75), kCropOverall, 1, 3},
      {"twelve photos, mode 3", Twelve(), kCropOverallAndEach, 11, 12},
      {"twelve photos, mode 2", Twelve(), kCropEach, 10, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Image im = Scanned(c.spec);
    TArray<SPoly> crops;
    crops.AddItem(SPoly{});  // replaced, not appended to
    unsigned long found = 99;
    ASSERT_EQ(CMultiCropThread::DoSearchOnImage(Bind(im), c.mode, &crops, &found), 0);
    EXPECT_EQ(found, c.found);
    ASSERT_EQ(crops.GetCount(), c.polygons);
    const std::vector<SPoly> got = Items(crops);
    // The photos as the detection reports them, in its own order.
    MC_SEARCH_RESULT result{};
    MC_IMAGE_INFO info{uint16_t(im.info.width), uint16_t(im.info.height), 75, 75, uint16_t(im.info.rowBytes), 24, 0, 0};
    ASSERT_EQ(MC_SearchOnImage(&info, im.pixels.data(), &result), 0);
    const bool overall = c.mode & kCropOverall;
    for (size_t k = overall ? 1 : 0; k < got.size(); ++k) {
      SPoly want;
      CMultiCropThread::Picinfo2Poly(&result.info[k + (overall ? 0 : 1)], &want);
      EXPECT_TRUE(SamePoly(got[k], want)) << "photo polygon " << k;
    }
    if (!overall) continue;
    const SPoly& all = got[0];
    if (c.found == 1) {
      EXPECT_TRUE(SamePoly(all, got[1])) << "one photo: the overall polygon is the photo's, corners included";
      continue;
    }
    // The upright union of the photos' boxes, corners top-left, bottom-left, bottom-right, top-right.
    double top = 1e9, left = 1e9, bottom = -1e9, right = -1e9;
    for (int k = 1; k < result.count; ++k) {
      top = std::min(top, double(result.info[k].y0)), left = std::min(left, double(result.info[k].x0));
      bottom = std::max(bottom, double(result.info[k].y1)), right = std::max(right, double(result.info[k].x1));
    }
    EXPECT_EQ(all.bounds.top, top);
    EXPECT_EQ(all.bounds.left, left);
    EXPECT_EQ(all.bounds.bottom, bottom);
    EXPECT_EQ(all.bounds.right, right);
    const double corners[4][2] = {{left, top}, {left, bottom}, {right, bottom}, {right, top}};
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(all.corners[i].h, corners[i][0]) << "corner " << i;
      EXPECT_EQ(all.corners[i].v, corners[i][1]) << "corner " << i;
    }
  }
}

TEST(DoSearchOnImage, ReportsEachFailureWithItsCode) {
  CropRoot root;
  ASSERT_TRUE(root.ResourcesOpen());
  TArray<SPoly> crops;
  unsigned long found = 99;

  Image empty = Scanned(Glass({}));
  EXPECT_EQ(CMultiCropThread::DoSearchOnImage(Bind(empty), kCropOverallAndEach, &crops, &found), -20015);
  EXPECT_EQ(found, 0u);
  EXPECT_EQ(crops.GetCount(), 0);

  Image three = Scanned(ShippedPhotoGlass(75));
  SMCImageInfo deep = Bind(three);
  for (uint32_t mode : {2u, 5u}) {
    deep.colorMode = mode;
    EXPECT_EQ(CMultiCropThread::DoSearchOnImage(deep, kCropOverallAndEach, &crops, &found), -50) << "16-bit samples";
  }
  SMCImageInfo wide = Bind(three);
  wide.width = 70000;
  EXPECT_EQ(CMultiCropThread::DoSearchOnImage(wide, kCropOverallAndEach, &crops, &found), -50) << "too wide";
  SMCImageInfo lineArt = Bind(three);
  lineArt.colorMode = 0, lineArt.rowBytes = (lineArt.width + 7) / 8;
  EXPECT_EQ(CMultiCropThread::DoSearchOnImage(lineArt, kCropOverallAndEach, &crops, &found), -50)
      << "rows too short for a byte a pixel";

  // Out of memory somewhere in the detection.
  const long live = KoraMemLiveHandles();
  KoraMemSetFailAfter(1);
  EXPECT_EQ(CMultiCropThread::DoSearchOnImage(Bind(three), kCropOverallAndEach, &crops, &found), -108);
  KoraMemSetFailAfter(-1);
  EXPECT_EQ(KoraMemLiveHandles(), live);

  // A parameter outside the image, and then no file at all.
  root.WriteShippedWith("BasisResolution = 150\n");
  EXPECT_EQ(CMultiCropThread::DoSearchOnImage(Bind(three), kCropOverallAndEach, &crops, &found), -43);
  root.Remove();
  EXPECT_EQ(CMultiCropThread::DoSearchOnImage(Bind(three), kCropOverallAndEach, &crops, &found), -43);
}

TEST(DoSearchOnImage, ReadsTheFileAfreshForEachSearch) {
  CropRoot root;
  ASSERT_TRUE(root.ResourcesOpen());
  Image three = Scanned(ShippedPhotoGlass(75));
  TArray<SPoly> crops;
  unsigned long found = 0;
  ASSERT_EQ(CMultiCropThread::DoSearchOnImage(Bind(three), kCropOverallAndEach, &crops, &found), 0);
  EXPECT_EQ(found, 3u);
  root.WriteShippedWith("NgPaper = 0\n");  // every search now reports nothing
  EXPECT_EQ(CMultiCropThread::DoSearchOnImage(Bind(three), kCropOverallAndEach, &crops, &found), -20015);
  root.WriteShippedWith("");
  EXPECT_EQ(CMultiCropThread::DoSearchOnImage(Bind(three), kCropOverallAndEach, &crops, &found), 0);
}

// A grey image of a white frame round a dark picture, and the polygon of its whole.
struct Framed {
  Image im;
  SPoly poly;
  Framed() {
    const int n = 200;
    im.pixels.resize(size_t(n) * n);
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x) {
        const int d = std::min(std::min(x, n - 1 - x), std::min(y, n - 1 - y));
        im.pixels[size_t(y) * n + x] = uint8_t(d < 3 ? 150 : d < 10 ? 250 : 60);
      }
    im.info = SMCImageInfo{1, uint32_t(n), uint32_t(n), uint32_t(n), 75, 75, 0, 0, nullptr};
    poly.bounds = TRect<double>(5, 5, 194, 194);
    CMultiCropThread::SetRect2Point(poly);
  }
};

TEST(DoAdjustImage, ReportsEachFailureWithItsCodeAndLeavesNoBlock) {
  CropRoot root;
  ASSERT_TRUE(root.ResourcesOpen());
  Framed f;
  SMCImageInfo result{};
  const long live = KoraMemLiveHandles();

  // A param never read: the adjustment reads the file first.
  ASSERT_EQ(param.BasisResolution, 0);
  ASSERT_EQ(CMultiCropThread::DoAdjustImage(f.poly, Bind(f.im), result, 1), 0);
  EXPECT_EQ(param.BasisResolution, 75);
  EXPECT_GT(result.width, 0u);
  EXPECT_EQ(result.rowBytes, result.width);
  EXPECT_EQ(result.colorMode, 0u);
  kDisposePtr(reinterpret_cast<char*>(result.pixels));
  param = MC_PARAM{};
  root.Remove();
  EXPECT_EQ(CMultiCropThread::DoAdjustImage(f.poly, Bind(f.im), result, 1), -43) << "no file";
  root.WriteShippedWith("BasisResolution = 150\n");
  EXPECT_EQ(CMultiCropThread::DoAdjustImage(f.poly, Bind(f.im), result, 1), -43) << "above the image's resolution";
  param = MC_PARAM{};
  root.WriteShippedWith("");

  SMCImageInfo deep = Bind(f.im);
  deep.colorMode = 2, deep.rowBytes = 400;
  EXPECT_EQ(CMultiCropThread::DoAdjustImage(f.poly, deep, result, 1), 3) << "16-bit samples";
  SMCImageInfo tall = Bind(f.im);
  tall.height = 65536;
  EXPECT_EQ(CMultiCropThread::DoAdjustImage(f.poly, tall, result, 1), -50) << "too tall for the record";

  SPoly line = f.poly;
  line.corners[1] = line.corners[0];  // the top side is a point
  EXPECT_EQ(CMultiCropThread::DoAdjustImage(line, Bind(f.im), result, 1), -20005) << "degenerate quadrilateral";

  root.WriteShippedWith("Trimming_wf_adjust = 150\n");  // the frame pass inverts the rectangle
  param = MC_PARAM{};
  EXPECT_EQ(CMultiCropThread::DoAdjustImage(f.poly, Bind(f.im), result, 1), -20005) << "inverted rectangle";
  EXPECT_EQ(CMultiCropThread::DoAdjustImage(f.poly, Bind(f.im), result, 0), 0) << "no frame pass";
  kDisposePtr(reinterpret_cast<char*>(result.pixels));

  // Out of memory for the rotated image, then for the trimmed one.
  root.WriteShippedWith("");
  param = MC_PARAM{};
  ASSERT_EQ(MC_Initialize(&*std::make_unique<FSSpec>(mc::SpecOf(root.File()))), 0);
  for (long n = 0; n < 2; ++n) {
    KoraMemSetFailAfter(n);
    EXPECT_EQ(CMultiCropThread::DoAdjustImage(f.poly, Bind(f.im), result, 1), -108) << "failing allocation " << n;
    KoraMemSetFailAfter(-1);
    EXPECT_EQ(result.pixels, nullptr);
  }
  EXPECT_EQ(KoraMemLiveHandles(), live);
  param = MC_PARAM{};
}

TEST(DoAdjustImage, TheOriginIsTakenInBasisResolutionPixelsAndCornersAreClamped) {
  CropRoot root;
  ASSERT_TRUE(root.ResourcesOpen());
  Framed f;
  SMCImageInfo whole{};
  ASSERT_EQ(CMultiCropThread::DoAdjustImage(f.poly, Bind(f.im), whole, 1), 0);
  // The same image said to lie 40 x 20 of its 150-dpi pixels into the glass, with the polygon
  // moved by the 20 x 10 basis pixels that makes.
  Image at150 = f.im;
  at150.info.xResolution = at150.info.yResolution = 150;
  at150.info.xOrigin = 40, at150.info.yOrigin = 20;
  SPoly moved = f.poly;
  moved.bounds = Bounds(f.poly.bounds.top / 2 + 10, f.poly.bounds.left / 2 + 20, f.poly.bounds.bottom / 2 + 10,
                               f.poly.bounds.right / 2 + 20);
  CMultiCropThread::SetRect2Point(moved);
  moved.corners[2].h += 500;  // outside its bounds: clamped back
  SMCImageInfo there{};
  ASSERT_EQ(CMultiCropThread::DoAdjustImage(moved, Bind(at150), there, 1), 0);
  // The trimming's distances double at 150 dpi; the photo is the same.
  EXPECT_NEAR(double(there.width), whole.width, 6);
  EXPECT_NEAR(double(there.height), whole.height, 6);
  EXPECT_EQ(there.xResolution, 150u);
  kDisposePtr(reinterpret_cast<char*>(whole.pixels));
  kDisposePtr(reinterpret_cast<char*>(there.pixels));
  param = MC_PARAM{};
}

TEST(DoAdjustImageSelf, CopiesTheBoundsClampedIntoTheSource) {
  Image im;
  const int w = 50, h = 40;
  for (int i = 0; i < w * h * 3; ++i) im.pixels.push_back(uint8_t(i * 31));
  im.info = SMCImageInfo{3, uint32_t(w), uint32_t(h), uint32_t(w * 3), 300, 300, 10, 5, nullptr};
  struct Case {
    const char* name;
    TRect<double> bounds;  // top, left, bottom, right in glass pixels (the origin is 10, 5)
    short err;
    uint32_t x, y, width, height;
  };
  const Case cases[] = {
      {"inside", Bounds(15, 20, 25, 40), 0, 10, 10, 20, 10},
      {"past the right and bottom", Bounds(30, 50, 80, 90), 0, 40, 25, 10, 15},
      {"before the origin", Bounds(0, 0, 10, 15), 0, 0, 0, 5, 5},
      {"outside", Bounds(100, 100, 120, 120), -20005, 0, 0, 0, 0},
      {"inverted", Bounds(25, 40, 15, 20), -20005, 0, 0, 0, 0},
  };
  const long live = KoraMemLiveHandles();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SPoly poly{};
    poly.bounds = c.bounds;
    SMCImageInfo result{};
    ASSERT_EQ(CMultiCropThread::DoAdjustImageSelf(poly, Bind(im), result), c.err);
    if (c.err) {
      EXPECT_EQ(result.pixels, nullptr);
      continue;
    }
    ASSERT_EQ(result.width, c.width);
    ASSERT_EQ(result.height, c.height);
    EXPECT_EQ(result.rowBytes, c.width * 3);
    EXPECT_EQ(result.colorMode, 3u);
    int mismatches = 0;
    for (uint32_t y = 0; y < c.height; ++y)
      mismatches += std::memcmp(result.pixels + y * result.rowBytes, &im.pixels[(c.y + y) * w * 3 + c.x * 3],
                                result.rowBytes) != 0;
    EXPECT_EQ(mismatches, 0);
    kDisposePtr(reinterpret_cast<char*>(result.pixels));
  }
  EXPECT_EQ(KoraMemLiveHandles(), live);
}

TEST(CropPolygons, ConvertPlainlyAndBetweenResolutions) {
  MC_PICTURE_INFO info{10, 20, 110, 220, {{12, 20}, {110, 25}, {108, 220}, {10, 215}}};
  SPoly poly;
  CMultiCropThread::Picinfo2Poly(&info, &poly);
  EXPECT_EQ(poly.bounds.top, 20);
  EXPECT_EQ(poly.bounds.left, 10);
  EXPECT_EQ(poly.bounds.bottom, 220);
  EXPECT_EQ(poly.bounds.right, 110);
  EXPECT_EQ(poly.corners[1].h, 110);
  EXPECT_EQ(poly.corners[1].v, 25);
  poly.corners[0].h = 12.9, poly.corners[0].v = -3.7;
  MC_PICTURE_INFO back{};
  CMultiCropThread::Poly2Picinfo(&poly, &back);
  EXPECT_EQ(back.corner[0].x, 12);
  EXPECT_EQ(back.corner[0].y, -3) << "truncated towards zero";
  EXPECT_EQ(back.x1, 110);

  SPoly r{};
  r.bounds = Bounds(10, 20, 30, 60);
  CMultiCropThread::SetRect2Point(r);
  const double want[4][2] = {{20, 10}, {60, 10}, {60, 30}, {20, 30}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(r.corners[i].h, want[i][0]);
    EXPECT_EQ(r.corners[i].v, want[i][1]);
  }
  SPoly at300{};
  CMultiCropThread::CalculateChangeRes(75, r, 300, at300);
  EXPECT_EQ(at300.bounds.top, 40);
  EXPECT_EQ(at300.bounds.right, 240);
  EXPECT_EQ(at300.corners[2].h, 240);
  EXPECT_EQ(at300.corners[2].v, 120);
  CMultiCropThread::CalculateChangeRes(300, at300, 75, at300);  // in place
  EXPECT_EQ(at300.corners[0].h, 20);
  EXPECT_EQ(at300.bounds.bottom, 30);
}

}  // namespace
