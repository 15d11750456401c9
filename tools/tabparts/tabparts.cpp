// tabparts: draws the tab parts picture of the driver's tab control and writes it as a
// resource description ('PICT' 16100) for rescomp.
//
//   tabparts OUTPUT.r
//
// Each part is a shape in its own cell of a 78 x 34 grey-scale picture: black where the
// shape covers a pixel wholly, white outside, grey at its soft edges (each pixel sampled 4 x 4
// times). Tab ends are rectangles with one quarter-round corner of radius 12, panel corners
// quarter discs of radius 6, and each shadow is the shape it belongs to drawn out 2 pixels
// and blurred over 3 pixels. The picture is recorded through the QuickDraw stand-in, as one
// CopyBits of the drawing, so the framework plays it back as any picture.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "MacMemory.h"
#include "Quickdraw.h"

namespace {

constexpr int kWidth = 78, kHeight = 34;

// Whether a point of a cell (its own coordinates, in pixels) lies in the shape.
typedef std::function<bool(double x, double y)> Shape;

// A w x h rectangle whose corner (0 top left, 1 top right, 2 bottom left, 3 bottom right)
// is rounded with radius r.
Shape RoundedCorner(double w, double h, int corner, double r) {
  return [=](double x, double y) {
    if (x < 0 || y < 0 || x >= w || y >= h) return false;
    const double cx = corner == 0 || corner == 2 ? r : w - r;
    const double cy = corner == 0 || corner == 1 ? r : h - r;
    const bool outX = corner == 0 || corner == 2 ? x < cx : x > cx;
    const bool outY = corner == 0 || corner == 1 ? y < cy : y > cy;
    if (!outX || !outY) return true;
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
  };
}

// A quarter disc of radius r filling a cell, its centre at the corner opposite the round.
Shape QuarterDisc(double r, int corner) {
  const double cx = corner == 0 || corner == 2 ? r : 0, cy = corner == 0 || corner == 1 ? r : 0;
  return [=](double x, double y) {
    if (x < 0 || y < 0 || x >= r || y >= r) return false;
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
  };
}

// The shape drawn out by (dx, dy): where it is and every place on the way, as a shadow lies
// under its shape and beyond it.
Shape Smeared(Shape s, double dx, double dy) {
  return [=](double x, double y) { return s(x, y) || s(x - dx / 2, y - dy / 2) || s(x - dx, y - dy); };
}

struct SPart {
  int h, v, w, hgt;
  Shape shape;
  bool shadow;
};

// Coverage of a pixel by a shape, 0 to 1; a shadow's is averaged over 3 x 3 pixels, taking
// the cell's edge pixels for those beyond it (a shadow runs on under the part it belongs to).
double Coverage(const SPart& p, int x, int y) {
  auto sampled = [&](int px, int py) {
    int n = 0;
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) n += p.shape(px + (i + 0.5) / 4, py + (j + 0.5) / 4);
    return n / 16.0;
  };
  if (!p.shadow) return sampled(x, y);
  double sum = 0;
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx)
      sum += sampled(std::min(std::max(x + dx, 0), p.w - 1), std::min(std::max(y + dy, 0), p.hgt - 1));
  return sum / 9;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: tabparts OUTPUT.r\n");
    return 2;
  }
  // The cells, in the order and places the tab control reads them from.
  const std::vector<SPart> parts = {
      {0, 0, 12, 20, RoundedCorner(12, 20, 0, 12), false},                   // north tab, left end
      {12, 0, 12, 20, RoundedCorner(12, 20, 1, 12), false},                  // north tab, right end
      {24, 0, 14, 20, Smeared(RoundedCorner(12, 20, 1, 12), 2, 0), true},      // its shadow, 2 to the right
      {38, 0, 20, 12, RoundedCorner(20, 12, 1, 12), false},                  // east tab, top end
      {58, 0, 20, 12, RoundedCorner(20, 12, 3, 12), false},                  // east tab, bottom end
      {38, 12, 20, 14, Smeared(RoundedCorner(20, 12, 1, 12), 0, 2), true},     // their shadows, 2 below
      {58, 12, 20, 14, Smeared(RoundedCorner(20, 12, 3, 12), 0, 2), true},
      {0, 20, 6, 6, QuarterDisc(6, 0), false},                               // panel corners
      {6, 20, 6, 6, QuarterDisc(6, 1), false},
      {0, 26, 6, 6, QuarterDisc(6, 2), false},
      {6, 26, 6, 6, QuarterDisc(6, 3), false},
      {12, 20, 6, 6, QuarterDisc(6, 0), true},                               // their shadows, 2 out
      {18, 20, 8, 6, Smeared(QuarterDisc(6, 1), 2, 0), true},
      {12, 26, 6, 8, Smeared(QuarterDisc(6, 2), 0, 2), true},
      {18, 26, 8, 8, Smeared(QuarterDisc(6, 3), 2, 2), true},
  };
  const Rect frame = {0, 0, kHeight, kWidth};
  GWorldPtr world = nullptr;
  if (NewGWorld(&world, 32, &frame, nullptr, nullptr, 0) != noErr) return 1;
  PixMapHandle pm = GetGWorldPixMap(world);
  auto* base = reinterpret_cast<UInt8*>(GetPixBaseAddr(pm));
  const long rowBytes = GetPixRowBytes(pm);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) std::fill(base + y * rowBytes + x * 4 + 1, base + y * rowBytes + x * 4 + 4, 255);
  for (const SPart& p : parts)
    for (int y = 0; y < p.hgt; ++y)
      for (int x = 0; x < p.w; ++x) {
        const UInt8 grey = UInt8(std::lround(255 * (1 - Coverage(p, x, y))));
        UInt8* px = base + (p.v + y) * rowBytes + (p.h + x) * 4;
        px[1] = px[2] = px[3] = grey;
      }

  CGrafPtr port = CreateNewPort();
  SetPort(port);
  OpenCPicParams params = {frame, 0x00480000, 0x00480000, -2, 0, 0};
  PicHandle picture = OpenCPicture(&params);
  CopyBits(GetPortBitMapForCopyBits(world), GetPortBitMapForCopyBits(port), &frame, &frame, srcCopy, nullptr);
  ClosePicture();
  if (!picture) return 1;
  const auto* bytes = reinterpret_cast<const UInt8*>(*picture);
  const long size = GetHandleSize(reinterpret_cast<Handle>(picture));

  FILE* out = std::fopen(argv[1], "w");
  if (!out) return 1;
  std::fprintf(out, "# Made by tools/tabparts at build time: the tab control's parts picture.\n");
  std::fprintf(out, "resource 'PICT' 16100 \"tab parts\" {\n");
  for (long i = 0; i < size; i += 32) {
    std::fprintf(out, "  hex \"");
    for (long j = i; j < size && j < i + 32; ++j) std::fprintf(out, "%s%02x", j == i ? "" : " ", bytes[j]);
    std::fprintf(out, "\"\n");
  }
  std::fprintf(out, "}\n");
  const bool ok = std::fclose(out) == 0;
  KillPicture(picture);
  DisposePort(port);
  DisposeGWorld(world);
  return ok ? 0 : 1;
}
