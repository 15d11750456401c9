// What the tests of the multiple-document runs check a transfer against: the shipped glass's
// photos as the generator lays them, and the marker in each photo's top-left corner.
#pragma once
#include <algorithm>
#include <cmath>
#include <vector>

#include "MultiRun.h"
#include "PhotoGlass.h"

// The marker's dark centre lies 73.5 / 300 inch into each photo from its top-left corner.
inline constexpr double kMarkerInch = 73.5 / 300;

// The shipped glass's photos as the generator lays them, in pixels at 75 dpi.
inline const std::vector<PhotoTruth>& Truth() {
  static const std::vector<PhotoTruth> photos = MakePhotoGlass(ShippedPhotoGlass(75)).photos;
  return photos;
}

inline double Value(TW_FIX32 f) { return f.Whole + f.Frac / 65536.0; }

// Where a photo's marker centre lies on the glass, in pixels at 75 dpi.
inline void MarkerOnGlass(const PhotoTruth& t, double& x, double& y) {
  const double u = kMarkerInch * 75 / t.width, v = kMarkerInch * 75 / t.height;
  x = t.corner[0][0] + (t.corner[1][0] - t.corner[0][0]) * u + (t.corner[3][0] - t.corner[0][0]) * v;
  y = t.corner[0][1] + (t.corner[1][1] - t.corner[0][1]) * u + (t.corner[3][1] - t.corner[0][1]) * v;
}

inline SPoly BoundingBox(const PhotoTruth& t) {
  double l = 1e9, tp = 1e9, r = -1e9, b = -1e9;
  for (const auto& c : t.corner) l = std::min(l, c[0]), r = std::max(r, c[0]), tp = std::min(tp, c[1]), b = std::max(b, c[1]);
  SPoly p;
  p.bounds.SetRect(std::floor(l), std::floor(tp), std::ceil(r), std::ceil(b));
  CMultiCropThread::SetRect2Point(p);
  return p;
}

inline SPoly Corners(const PhotoTruth& t) {
  SPoly p = BoundingBox(t);
  for (int i = 0; i < 4; ++i) p.corners[i].SetPoint(t.corner[i][0], t.corner[i][1]);
  return p;
}

// The centroid of the marker's dark centre in a 24-bit image, searched within 0.1 inch of
// where it is expected: inside that window there is only the marker, dark centre and bright ring.
inline bool FindMarker(const Taken& t, double ex, double ey, double& x, double& y, double dpi = 150) {
  const int reach = int(0.1 * dpi);
  const int x0 = std::max(0, int(ex) - reach), x1 = std::min(int(t.info.ImageWidth) - 1, int(ex) + reach);
  const int y0 = std::max(0, int(ey) - reach), y1 = std::min(int(t.info.ImageLength) - 1, int(ey) + reach);
  if (x1 <= x0 || y1 <= y0) return false;
  auto mean = [&](int px, int py) {
    const uint8_t* p = t.Row(uint32_t(py)) + size_t(px) * 3;
    return (p[0] + p[1] + p[2]) / 3.0;
  };
  double lo = 255, hi = 0;
  for (int py = y0; py <= y1; ++py)
    for (int px = x0; px <= x1; ++px) lo = std::min(lo, mean(px, py)), hi = std::max(hi, mean(px, py));
  if (hi - lo < 40) return false;
  double sx = 0, sy = 0, n = 0;
  for (int py = y0; py <= y1; ++py)
    for (int px = x0; px <= x1; ++px)
      if (mean(px, py) < (lo + hi) / 2) sx += px + 0.5, sy += py + 0.5, ++n;
  if (n == 0) return false;
  x = sx / n, y = sy / n;
  return true;
}

