// Deskew and trimming of one found photo.
//
//   MC_AdjustImage
//   Rotate, GetPixelColor, Trimming, Snakes, CheckWhiteFrame, CalcMean, Resampling (Pixel8, Pixel24)
//
// The photo's corners come in BasisResolution pixels. Rotate walks the quadrilateral from its
// first corner along its top side and down its left side in 12-bit fixed point and samples
// the source bilinearly, with a margin around it; both axes are measured in y-resolution
// pixels and x is sampled through the ratio of the resolutions, so a source scanned at
// different x and y resolutions keeps them. Trimming then looks, near each side, for the
// strongest step of the column or row mean luminance and moves the side there; a photo whose
// outer strips are white and inner ones darker has a white frame, which a second pass with its
// own distances cuts away. Every distance of param is in work pixels, scaled by the integer
// ratios of the image's resolutions to BasisResolution. Means are taken only over pixels
// inside the image, so bands and strips that reach past it never read outside it.
#include "MC_AdjustImage.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>

#include "MC_Measure.h"
#include "kNewPtr.h"

namespace {

constexpr int kOutside = 128;
// Corners further out than this would overflow the 32-bit fixed-point walk.
constexpr double kMaxCorner = 1 << 17;
constexpr int64_t kMaxDistance = 1 << 17;

template <class P>
P* At(MC_IMAGE_INFO* info, P* pixels, int x, int y) {
  return reinterpret_cast<P*>(reinterpret_cast<uint8_t*>(pixels) + size_t(y) * info->rowBytes + size_t(x) * sizeof(P));
}

uint8_t Sample8(int v) { return uint8_t(std::clamp(v, 0, 255)); }

// fxy is (fx * fy) >> 12.
int Bilinear(int p00, int p10, int p01, int p11, int fx, int fy, int fxy) {
  return p00 + (((p00 - p10 - p01 + p11) * fxy - (p00 - p10) * fx - (p00 - p01) * fy) >> 12);
}

Pixel8 Grey(int v) { return {uint8_t(v)}; }
template <class P>
P OutsideColour();
template <>
Pixel8 OutsideColour<Pixel8>() { return {kOutside}; }
template <>
Pixel24 OutsideColour<Pixel24>() { return {kOutside, kOutside, kOutside}; }

Pixel8 Mean4(const Pixel8& a, const Pixel8& b, const Pixel8& c, const Pixel8& d) {
  return Grey((a.v + b.v + c.v + d.v) / 4);
}
Pixel24 Mean4(const Pixel24& a, const Pixel24& b, const Pixel24& c, const Pixel24& d) {
  return {uint8_t((a.r + b.r + c.r + d.r) / 4), uint8_t((a.g + b.g + c.g + d.g) / 4),
          uint8_t((a.b + b.b + c.b + d.b) / 4)};
}

// A fixed-point x far outside the image samples as outside; keep it in 32 bits.
int ToFixed(double v) { return int(std::clamp(v, double(INT_MIN), double(INT_MAX))); }

// The bilinear sample at a 12-bit fixed-point point, the outside colour unless all four
// neighbours lie inside; inlined into the walk, which calls it for every pixel.
template <class P>
inline P Sample(const MC_IMAGE_INFO& info, const P* pixels, int x, int y) {
  const int ix = x >> 12, iy = y >> 12, fx = x & 4095, fy = y & 4095;
  if (ix < 0 || ix + 1 >= info.width || iy < 0 || iy + 1 >= info.height) return OutsideColour<P>();
  // P is its channels' bytes, each blended alike.
  static_assert(sizeof(P) == 1 || sizeof(P) == 3, "8-bit channels");
  const uint8_t* top = reinterpret_cast<const uint8_t*>(pixels) + size_t(iy) * info.rowBytes + size_t(ix) * sizeof(P);
  const uint8_t* bottom = top + info.rowBytes;
  const int fxy = (fx * fy) >> 12;
  auto channel = [&](size_t c) {
    return Sample8(Bilinear(top[c], top[c + sizeof(P)], bottom[c], bottom[c + sizeof(P)], fx, fy, fxy));
  };
  P out;
  uint8_t* o = reinterpret_cast<uint8_t*>(&out);
  o[0] = channel(0);
  if constexpr (sizeof(P) == 3) o[1] = channel(1), o[2] = channel(2);
  return out;
}

// A packed block for width x height pixels of P that the 16-bit record can describe.
template <class P>
P* NewImage(MC_IMAGE_INFO* info, long width, long height) {
  if (width <= 0 || height <= 0 || width > 65535 || height > 65535 || width * long(sizeof(P)) > 65535) return nullptr;
  info->width = uint16_t(width);
  info->height = uint16_t(height);
  info->rowBytes = uint16_t(width * long(sizeof(P)));
  return reinterpret_cast<P*>(kNewPtr(long(info->rowBytes) * height));
}

template <class P>
void Replace(MC_IMAGE_INFO* info, P** pixels, P* block, const MC_IMAGE_INFO& shape) {
  kDisposePtr(reinterpret_cast<char*>(*pixels));
  *pixels = block;
  info->width = shape.width, info->height = shape.height, info->rowBytes = shape.rowBytes;
}

template <class P>
void MakeEmpty(MC_IMAGE_INFO* info, P** pixels) {
  Replace<P>(info, pixels, nullptr, MC_IMAGE_INFO{});
}

// One side of the rectangle: the band's mean decides how far the walk may go, the walk finds
// the strongest step of the means from the band's outer end inwards.
template <class Mean>
int SearchSide(int old, int from, int to, int direction, double bandMean, double maxDiff, double whiteTh,
               Mean mean) {
  const double limit = whiteTh > bandMean ? 256.0 : maxDiff;
  int position = old;
  double best = 0, previous = 0;
  for (int i = from; direction > 0 ? i < to : i > to; i += direction) {
    const double here = mean(i);
    if (i == from) previous = here;
    const double step = std::fabs(previous - here);
    previous = here;
    if (step > best) best = step, position = i;
    if (best > limit) break;
  }
  return position;
}

template <class P>
int Adjust(MC_IMAGE_INFO* src, void* srcPixels, MC_PICTURE_INFO* photo, MC_IMAGE_INFO* dst, void** dstPixels,
           int flags) {
  P* out = nullptr;
  if (Rotate<P>(src, static_cast<P*>(srcPixels), dst, &out, photo, MC_POINT{5, 5}) != 0) return kMCFailure;
  dst->bitsPerPixel = uint16_t(sizeof(P) * 8);
  if (!out) return 0;  // a degenerate quadrilateral: nothing to trim
  int err = Trimming<P>(dst, &out, &param, flags);
  if (err == 0 && out && (flags & 2)) err = Resampling<P>(dst, &out);
  *dstPixels = out;
  return err ? kMCFailure : 0;
}

}  // namespace

template <class P>
P GetPixelColor(MC_IMAGE_INFO* info, P* pixels, int, int, int x, int y) {
  return Sample(*info, pixels, x, y);
}

template <class P>
int Rotate(MC_IMAGE_INFO* src, P* srcPixels, MC_IMAGE_INFO* dst, P** dstPixels, MC_PICTURE_INFO* photo,
           MC_POINT margin) {
  if (!src || !srcPixels || !dst || !dstPixels || !photo || param.BasisResolution <= 0) return kMCFailure;
  if (margin.x < 0 || margin.y < 0 || margin.x > 256 || margin.y > 256) return kMCFailure;
  *dstPixels = nullptr;
  const double sx = double(src->xResolution) / param.BasisResolution;
  const double sy = double(src->yResolution) / param.BasisResolution;
  if (sx <= 0 || sy <= 0) return kMCFailure;
  const double ratio = sx / sy;
  MC_POINT c[4];
  for (int i = 0; i < 4; ++i) {
    const double x = (double(photo->corner[i].x) - src->xOrigin) * sy;
    const double y = (double(photo->corner[i].y) - src->yOrigin) * sy;
    if (std::fabs(x) >= kMaxCorner || std::fabs(y) >= kMaxCorner) return kMCFailure;
    c[i] = {int(x), int(y)};
  }
  dst->xResolution = src->xResolution;
  dst->yResolution = src->yResolution;
  dst->bitsPerPixel = src->bitsPerPixel;
  const double l01 = CalcLength(c[0].x, c[0].y, c[1].x, c[1].y);
  const double l03 = CalcLength(c[0].x, c[0].y, c[3].x, c[3].y);
  if (l01 < 1 || l03 < 1) {  // nothing to walk along: an empty image
    dst->width = dst->height = dst->rowBytes = 0;
    return 0;
  }
  const int ux = int(int32_t(4096 * (c[1].x - c[0].x)) / l01);
  const int uy = int(int32_t(4096 * (c[1].y - c[0].y)) / l01);
  const long width = 2L * margin.x + long(l01 * ratio), height = 2L * margin.y + long(l03);
  P* out = NewImage<P>(dst, width, height);
  if (!out) return kMCFailure;

  const int stepX = int(ux / ratio), stepY = int(uy / ratio);
  // The margin before the first corner is margin.x destination pixels along the top side, as
  // the width counts it, and margin.y rows outwards across it.
  int sX = 4096 * c[0].x - stepX * margin.x + uy * margin.y, sY = 4096 * c[0].y - stepY * margin.x - ux * margin.y;
  P* row = out;
  // Equal resolutions (the usual case) need no scaling of x, and qx * 1.0 is qx.
  const bool square = ratio == 1.0;
  for (long y = 0; y < height; ++y, row += width) {
    int qx = sX, qy = sY;
    for (long x = 0; x < width; ++x) {
      row[x] = Sample(*src, srcPixels, square ? qx : ToFixed(qx * ratio), qy);
      qx += stepX;
      qy += stepY;
    }
    sX -= uy;
    sY += ux;
  }
  *dstPixels = out;
  return 0;
}

template <class P>
double CalcMean(MC_IMAGE_INFO* info, P* pixels, int x0, int y0, int x1, int y1) {
  x0 = std::max(x0, 0), y0 = std::max(y0, 0);
  x1 = std::min(x1, int(info->width)), y1 = std::min(y1, int(info->height));
  if (x1 <= x0 || y1 <= y0) return std::numeric_limits<double>::quiet_NaN();
  double sum = 0;
  for (int y = y0; y < y1; ++y) {
    const P* row = At(info, pixels, 0, y);
    for (int x = x0; x < x1; ++x) sum += CalcLuminance(row[x]);
  }
  return sum / (double(x1 - x0) * double(y1 - y0));
}

template <class P>
void Snakes(MC_IMAGE_INFO* info, P* pixels, MC_RECT* rect, MC_POINT start, MC_POINT range, MC_POINT adjust,
            double maxDiff, double whiteTh) {
  if (!info || !pixels || !rect) return;
  MC_RECT& r = *rect;
  auto column = [&](int x) { return CalcMean(info, pixels, x, r.y0, x + 1, r.y1); };
  auto row = [&](int y) { return CalcMean(info, pixels, r.x0, y, r.x1, y + 1); };
  // The walks stay on the image's columns and rows; the band means are taken as given.
  const int lastX = info->width - 1, lastY = info->height - 1;
  double band = CalcMean(info, pixels, r.x0 + start.x, r.y0, r.x0 + range.x, r.y1);
  r.x0 = SearchSide(r.x0, std::max(r.x0 + start.x, 0), std::min(r.x0 + range.x, lastX + 1), 1, band, maxDiff, whiteTh,
                    column) + adjust.x;
  band = CalcMean(info, pixels, r.x1 - range.x, r.y0, r.x1 - start.x, r.y1);
  r.x1 = SearchSide(r.x1, std::min(r.x1 - start.x, lastX), std::max(r.x1 - range.x, -1), -1, band, maxDiff, whiteTh,
                    column) - adjust.x;
  band = CalcMean(info, pixels, r.x0, r.y0 + start.y, r.x1, r.y0 + range.y);
  r.y0 = SearchSide(r.y0, std::max(r.y0 + start.y, 0), std::min(r.y0 + range.y, lastY + 1), 1, band, maxDiff, whiteTh,
                    row) + adjust.y;
  band = CalcMean(info, pixels, r.x0, r.y1 - range.y, r.x1, r.y1 - start.y);
  r.y1 = SearchSide(r.y1, std::min(r.y1 - start.y, lastY), std::max(r.y1 - range.y, -1), -1, band, maxDiff, whiteTh,
                    row) - adjust.y;
}

template <class P>
int CheckWhiteFrame(MC_IMAGE_INFO* info, P* pixels, MC_RECT* rect, MC_POINT width, MC_POINT inner, double outerTh,
                    double innerTh) {
  if (!info || !pixels || !rect) return 0;
  const MC_RECT& r = *rect;
  const MC_POINT& w = width;
  const MC_POINT& i = inner;
  const double outer = (CalcMean(info, pixels, r.x0, r.y0, r.x0 + w.x, r.y1) +
                        CalcMean(info, pixels, r.x1 - w.x, r.y0, r.x1, r.y1) +
                        CalcMean(info, pixels, r.x0, r.y0, r.x1, r.y0 + w.y) +
                        CalcMean(info, pixels, r.x0, r.y1 - w.y, r.x1, r.y1)) / 4;
  const double in = (CalcMean(info, pixels, r.x0 + i.x, r.y0, r.x0 + i.x + w.x, r.y1) +
                     CalcMean(info, pixels, r.x1 - i.x - w.x, r.y0, r.x1 - i.x, r.y1) +
                     CalcMean(info, pixels, r.x0, r.y0 + i.y, r.x1, r.y0 + i.y + w.y) +
                     CalcMean(info, pixels, r.x0, r.y1 - i.y - w.y, r.x1, r.y1 - i.y)) / 4;
  return outer > outerTh && in < innerTh ? 1 : 0;
}

template <class P>
int Trimming(MC_IMAGE_INFO* info, P** pixels, MC_PARAM* p, int flags) {
  if (!info || !pixels || !*pixels || !p || p->BasisResolution <= 0) return kMCFailure;
  const int rx = info->xResolution / p->BasisResolution, ry = info->yResolution / p->BasisResolution;
  // Distances past any image's size reach as far as its size would; held there, the sums of
  // sides and distances stay in 32 bits whatever the file says.
  auto limited = [](int64_t v) { return int32_t(std::clamp<int64_t>(v, -kMaxDistance, kMaxDistance)); };
  auto scaled = [&](int32_t d) { return MC_POINT{limited(int64_t(rx) * d), limited(int64_t(ry) * d)}; };
  MC_RECT r{0, 0, info->width - 1, info->height - 1};
  Snakes(info, *pixels, &r, MC_POINT{0, 0}, scaled(p->Trimming_range), scaled(p->Trimming_adjust), p->MaxDiff,
         p->WhiteTh);
  if (r.x1 < r.x0) r.x0 = 0, r.x1 = info->width - 1;
  if (r.y1 < r.y0) r.y0 = 0, r.y1 = info->height - 1;
  if ((flags & 1) && CheckWhiteFrame(info, *pixels, &r, scaled(p->Trimming_white_range), scaled(p->Trimming_inner_range),
                                     p->Trimming_outer_th, p->Trimming_inner_th) == 1)
    Snakes(info, *pixels, &r, scaled(p->Trimming_wf_start), scaled(p->Trimming_wf_range),
           scaled(p->Trimming_wf_adjust), p->MaxDiff, 255.0);

  // The crop keeps to the image whatever the distances did to the sides.
  r.x0 = std::max(r.x0, 0), r.y0 = std::max(r.y0, 0);
  r.x1 = std::min(r.x1, int(info->width)), r.y1 = std::min(r.y1, int(info->height));
  if (r.x1 <= r.x0 || r.y1 <= r.y0) {
    MakeEmpty(info, pixels);
    return 0;
  }
  MC_IMAGE_INFO shape = *info;
  P* out = NewImage<P>(&shape, r.x1 - r.x0, r.y1 - r.y0);
  if (!out) return kMCFailure;
  for (int y = r.y0; y < r.y1; ++y)
    std::memcpy(out + size_t(y - r.y0) * shape.width, At(info, *pixels, r.x0, y), shape.rowBytes);
  Replace(info, pixels, out, shape);
  return 0;
}

template <class P>
int Resampling(MC_IMAGE_INFO* info, P** pixels) {
  if (!info || !pixels || !*pixels) return kMCFailure;
  const int width = info->width / 2, height = info->height / 2;
  if (width == 0 || height == 0) {
    MakeEmpty(info, pixels);
  } else {
    MC_IMAGE_INFO shape = *info;
    P* out = NewImage<P>(&shape, width, height);
    if (!out) return kMCFailure;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        out[size_t(y) * width + x] = Mean4(*At(info, *pixels, 2 * x, 2 * y), *At(info, *pixels, 2 * x + 1, 2 * y),
                                           *At(info, *pixels, 2 * x, 2 * y + 1), *At(info, *pixels, 2 * x + 1, 2 * y + 1));
    Replace(info, pixels, out, shape);
  }
  info->xResolution /= 2;
  info->yResolution /= 2;
  return 0;
}

int MC_AdjustImage(MC_IMAGE_INFO* src, void* srcPixels, MC_PICTURE_INFO* photo, MC_IMAGE_INFO* dst, void** dstPixels,
                   int flags) {
  if (!src || !srcPixels || !photo || !dst || !dstPixels) return kMCFailure;
  *dstPixels = nullptr;
  if (src->bitsPerPixel == 24) return Adjust<Pixel24>(src, srcPixels, photo, dst, dstPixels, flags);
  if (src->bitsPerPixel == 8) return Adjust<Pixel8>(src, srcPixels, photo, dst, dstPixels, flags);
  return kMCUnsupportedDepth;
}

#define MC_ADJUST_INSTANCES(P)                                                                                      \
  template int Rotate<P>(MC_IMAGE_INFO*, P*, MC_IMAGE_INFO*, P**, MC_PICTURE_INFO*, MC_POINT);                      \
  template P GetPixelColor<P>(MC_IMAGE_INFO*, P*, int, int, int, int);                                              \
  template int Trimming<P>(MC_IMAGE_INFO*, P**, MC_PARAM*, int);                                                    \
  template void Snakes<P>(MC_IMAGE_INFO*, P*, MC_RECT*, MC_POINT, MC_POINT, MC_POINT, double, double);              \
  template int CheckWhiteFrame<P>(MC_IMAGE_INFO*, P*, MC_RECT*, MC_POINT, MC_POINT, double, double);                \
  template double CalcMean<P>(MC_IMAGE_INFO*, P*, int, int, int, int);                                              \
  template int Resampling<P>(MC_IMAGE_INFO*, P**);
MC_ADJUST_INSTANCES(Pixel8)
MC_ADJUST_INSTANCES(Pixel24)
#undef MC_ADJUST_INSTANCES
