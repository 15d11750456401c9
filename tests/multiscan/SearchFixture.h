// Shared by the photo search tests: the shipped parameter file read into param, and glasses
// from the generator as the scanner hands them over (through its 1.8 gamma) in 24 or 8 bits.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Files.h"
#include "MC_Param.h"
#include "MC_Search.h"
#include "PhotoGlass.h"
#include "TestRoot.h"

namespace mc {

constexpr double kScannerGamma = 1.8;

inline FSSpec SpecOf(const std::string& path) {
  FSSpec spec{};
  KoraSpecOfPath(path.c_str(), &spec);
  return spec;
}

inline std::string ShippedParamPath() { return std::string(KORA_DATA_DIR "/MultiCropParameters.txt"); }

// param as the shipped file sets it, from a cleared record.
inline void LoadShippedParam() {
  param = MC_PARAM{};
  FSSpec spec = SpecOf(ShippedParamPath());
  ASSERT_EQ(MC_Initialize(&spec), 0);
}

struct Prescan {
  MC_IMAGE_INFO info{};
  std::vector<uint8_t> pixels;
};

inline Prescan AsScanned(const PhotoGlass& g, int bits) {
  Prescan p;
  p.info.width = uint16_t(g.width);
  p.info.height = uint16_t(g.height);
  p.info.xResolution = p.info.yResolution = uint16_t(g.dpi);
  p.info.bitsPerPixel = uint16_t(bits);
  p.info.rowBytes = uint16_t(g.width * (bits / 8));
  if (bits == 24) {
    p.pixels = ThroughGamma(g.rgb, kScannerGamma);
    return p;
  }
  std::vector<UInt8> grey(size_t(g.width) * g.height);
  for (size_t i = 0; i < grey.size(); ++i)
    grey[i] = UInt8((3 * g.rgb[3 * i] + 6 * g.rgb[3 * i + 1] + g.rgb[3 * i + 2]) / 10);
  p.pixels = ThroughGamma(grey, kScannerGamma);
  return p;
}

// The truth of a photo in work pixels: corners and bounding box.
struct Expected {
  double corner[4][2];
  double x0, y0, x1, y1;
};

inline Expected InWorkPixels(const PhotoTruth& t, double scale) {
  Expected e{};
  e.x0 = e.y0 = 1e9, e.x1 = e.y1 = -1e9;
  for (int i = 0; i < 4; ++i) {
    e.corner[i][0] = t.corner[i][0] / scale, e.corner[i][1] = t.corner[i][1] / scale;
    e.x0 = std::min(e.x0, e.corner[i][0]), e.x1 = std::max(e.x1, e.corner[i][0]);
    e.y0 = std::min(e.y0, e.corner[i][1]), e.y1 = std::max(e.y1, e.corner[i][1]);
  }
  return e;
}

// Photos in the raster order of their first pixels: by their topmost corner.
inline std::vector<Expected> InRasterOrder(const PhotoGlass& g, double scale) {
  std::vector<Expected> out;
  for (const PhotoTruth& t : g.photos) out.push_back(InWorkPixels(t, scale));
  std::sort(out.begin(), out.end(), [](const Expected& a, const Expected& b) {
    return std::min({a.corner[0][1], a.corner[1][1], a.corner[2][1], a.corner[3][1]}) <
           std::min({b.corner[0][1], b.corner[1][1], b.corner[2][1], b.corner[3][1]});
  });
  return out;
}

inline ::testing::AssertionResult CornersNear(const MC_PICTURE_INFO& found, const Expected& truth, double tolerance) {
  static const char* kNames[] = {"top-left", "top-right", "bottom-right", "bottom-left"};
  for (int i = 0; i < 4; ++i) {
    const double dx = found.corner[i].x - truth.corner[i][0], dy = found.corner[i].y - truth.corner[i][1];
    if (std::fabs(dx) > tolerance || std::fabs(dy) > tolerance)
      return ::testing::AssertionFailure() << kNames[i] << " corner at (" << found.corner[i].x << ", "
                                           << found.corner[i].y << "), truth (" << truth.corner[i][0] << ", "
                                           << truth.corner[i][1] << ")";
  }
  return ::testing::AssertionSuccess();
}

}  // namespace mc
