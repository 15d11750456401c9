// Background and objects on the work image.
//
//   WhiteBlack4Book
//
// The lid seen through the glass is bright, grey and flat: a pixel is background when both
// Sobel magnitudes of its luminance are below eth, its saturation below sth and its luminance
// above vth; the image border is object. A majority of five (the pixel and its four
// neighbours) smooths the mask in place in raster order, so the left and upper neighbours vote
// with their new values. Last the border is extended: from each side, the first background
// pixel between start_edge and end_edge (or end_edge itself) and everything outside it take the
// value just inside it, so that objects cut by the border reach it and the lid reaches it.
#include "MC_WhiteBlack.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>

#include "MC_Measure.h"
#include "kNewPtr.h"

namespace {

constexpr uint8_t kBackground = 255;

// lum: three rows of luminance, used in turn.
void Classify(const MC_IMAGE_INFO& work, const Pixel48* px, const MC_PARAM& p, int* lum, uint8_t* b) {
  const int w = work.width, h = work.height;
  auto row = [&](int y) { return lum + size_t(y % 3) * w; };
  for (int y = 0; y < std::min(h, 2); ++y)
    for (int x = 0; x < w; ++x) row(y)[x] = CalcLuminance(px[size_t(y) * w + x]);
  for (int y = 1; y < h - 1; ++y) {
    for (int x = 0; x < w; ++x) row(y + 1)[x] = CalcLuminance(px[size_t(y + 1) * w + x]);
    const int *u = row(y - 1), *m = row(y), *d = row(y + 1);
    for (int x = 1; x < w - 1; ++x) {
      const int gx = (u[x + 1] - u[x - 1]) + 2 * (m[x + 1] - m[x - 1]) + (d[x + 1] - d[x - 1]);
      const int gy = (d[x - 1] + 2 * d[x] + d[x + 1]) - (u[x - 1] + 2 * u[x] + u[x + 1]);
      const bool bare = std::abs(gx) < p.WhiteBlack_eth && std::abs(gy) < p.WhiteBlack_eth &&
                        calcSaturation(px[size_t(y) * w + x]) < p.WhiteBlack_sth && m[x] > p.WhiteBlack_vth;
      b[size_t(y) * w + x] = bare ? kBackground : 0;
    }
  }
}

void Smooth(const MC_IMAGE_INFO& work, uint8_t* b) {
  const size_t w = work.width;
  for (size_t y = 1; y + 1 < work.height; ++y)
    for (size_t x = 1; x + 1 < w; ++x) {
      uint8_t* c = b + y * w + x;
      const int votes = c[-1] + c[-ptrdiff_t(w)] + c[0] + c[1] + c[w];
      *c = votes > 2 * kBackground ? kBackground : 0;
    }
}

// Along a line of n pixels step apart: the first background pixel from s while before e (e
// when none); it and every pixel outside it take the value of the one inside it.
void ExtendFromStart(uint8_t* line, ptrdiff_t step, int s, int e) {
  int i = s;
  while (i < e && line[i * step] == 0) ++i;
  if (i > e) i = e;
  for (int k = i; k >= 0; --k) line[k * step] = line[(k + 1) * step];
}

void ExtendFromEnd(uint8_t* line, ptrdiff_t step, int n, int s, int e) {
  int i = n - s - 1;
  const int stop = n - e - 1;
  while (i > stop && line[i * step] == 0) --i;
  if (i < stop) i = stop;
  for (int k = i; k <= n - 1; ++k) line[k * step] = line[(k - 1) * step];
}

}  // namespace

Pixel8* WhiteBlack4Book(MC_IMAGE_INFO* work, Pixel48* pixels, MC_PARAM* p) {
  if (!work || !pixels || !p || work->width == 0 || work->height == 0) return nullptr;
  auto* mask = reinterpret_cast<Pixel8*>(kNewPtr(long(size_t(work->width) * work->height)));
  auto* lum = reinterpret_cast<int*>(kNewPtr(long(size_t(work->width) * 3 * sizeof(int))));
  if (!mask || !lum) {
    kDisposePtr(reinterpret_cast<char*>(mask));
    kDisposePtr(reinterpret_cast<char*>(lum));
    return nullptr;
  }
  uint8_t* b = &mask->v;
  const int w = work->width, h = work->height, s = p->WhiteBlack_start_edge, e = p->WhiteBlack_end_edge;
  Classify(*work, pixels, *p, lum, b);
  kDisposePtr(reinterpret_cast<char*>(lum));
  Smooth(*work, b);
  for (int y = 0; y < h; ++y) ExtendFromStart(b + size_t(y) * w, 1, s, e);
  for (int y = 0; y < h; ++y) ExtendFromEnd(b + size_t(y) * w, 1, w, s, e);
  for (int x = 0; x < w; ++x) ExtendFromStart(b + x, w, s, e);
  for (int x = 0; x < w; ++x) ExtendFromEnd(b + x, w, h, s, e);
  return mask;
}
