/*
 * Draws synthetic scanner glasses and keeps, for each photo, its upright pixels and turned corners
 * as the known answer for a search. MakePhotoGlass paints in layers, each over what is already
 * there: the lid's grey, the text blocks, the photos in order, then the dark edge band. DrawPhoto
 * first makes a photo upright, then Place resamples it onto the glass and fills in its corners, so
 * the two must run in that order. Layouts are given in inches and scaled by the dpi, and shapes,
 * colours and letters come from a seeded Dice, so the same spec gives the same glass.
 */
#include "PhotoGlass.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "TestChart.h"

namespace {

constexpr UInt8 kBandValue = 30;

struct Colour {
  double r, g, b;
};

// Seeded values that do not depend on the library's distributions.
class Dice {
 public:
  explicit Dice(UInt32 seed) : mEngine(seed) {}
  // The engine gives 32 bits, so the division by 2^32 lands in [0, 1) and hi itself does not come
  // up: Uniform(2, 9) cast to int gives 2 to 8.
  double Uniform(double lo, double hi) { return lo + (hi - lo) * (mEngine() / 4294967296.0); }
  // A colour darker than the lid and clearly coloured: one channel low, one high.
  Colour Saturated() {
    // Braces evaluate left to right, which fixes the order of the draws. The lowest and highest
    // channels end up at least 70 apart and none passes 180, well under the lid's 240.
    double c[3] = {Uniform(20, 60), Uniform(60, 120), Uniform(130, 180)};
    // Shuffles which channel gets which level. A colour costs five draws in all; adding or
    // removing a draw changes everything drawn later from the same seed.
    for (int i = 2; i > 0; --i) std::swap(c[i], c[mEngine() % UInt32(i + 1)]);
    return {c[0], c[1], c[2]};
  }

 private:
  std::mt19937 mEngine;
};

// Half a pixel or more inside gives 1, on the edge 0.5, half a pixel or more outside 0, so an edge
// is blended over one pixel.
double Coverage(double d) { return std::clamp(d + 0.5, 0.0, 1.0); }  // d: pixels inside an edge

// The photo upright at the glass's resolution.
PhotoTruth DrawPhoto(const GlassPhoto& p, UInt32 dpi) {
  PhotoTruth t;
  t.width = UInt32(std::lround(p.width * dpi));
  t.height = UInt32(std::lround(p.height * dpi));
  t.rgb.assign(size_t(t.width) * t.height * 3, 255);
  Dice dice(p.seed);
  const Colour from = dice.Saturated(), to = dice.Saturated();
  const double dir = dice.Uniform(0, 2 * M_PI);
  struct Shape {
    double cx, cy, rx, ry;
    bool ellipse;
    Colour c;
  };
  std::vector<Shape> shapes;
  for (int i = 0; i < 4; ++i)
    shapes.push_back({dice.Uniform(0.2, 0.8) * t.width, dice.Uniform(0.2, 0.8) * t.height,
                      dice.Uniform(0.08, 0.2) * t.width, dice.Uniform(0.08, 0.2) * t.height, i % 2 == 0,
                      dice.Saturated()});
  const double frame = p.frame * dpi;
  // At 300 dpi the line starts 4 pixels inside the picture and is 2 wide. The minimums keep it
  // visible at low resolutions: 2 and 1 at 75 dpi.
  const double inset = std::max(2.0, dpi / 75.0), line = std::max(1.0, dpi / 150.0);
  // At 300 dpi without a frame the marker starts at 4 + 2 + 30 = 36 and is 75 pixels square, so it
  // stays clear of the line.
  const double marker = 0.25 * dpi, markerAt = frame + inset + line + 0.1 * dpi;
  const double diag = std::hypot(double(t.width), double(t.height));
  for (UInt32 y = 0; y < t.height; ++y)
    for (UInt32 x = 0; x < t.width; ++x) {
      const double px = x + 0.5, py = y + 0.5;
      // The projection onto the gradient's direction is at most half the diagonal either way, so
      // along stays within 0 to 1.
      const double along = 0.5 + ((px - t.width / 2.0) * std::cos(dir) + (py - t.height / 2.0) * std::sin(dir)) / diag;
      Colour c{from.r + (to.r - from.r) * along, from.g + (to.g - from.g) * along, from.b + (to.b - from.b) * along};
      for (const Shape& s : shapes) {
        const double dx = (px - s.cx) / s.rx, dy = (py - s.cy) / s.ry;
        // An approximate distance in pixels: relative depth times the shorter radius. It is exact
        // along the shorter axis and too small along the longer one, which softens the edge there.
        // With radii 100 and 50, one pixel inside the right-hand end counts as 0.5.
        const double inside = s.ellipse ? (1 - std::hypot(dx, dy)) * std::min(s.rx, s.ry)
                                        : std::min(1 - std::fabs(dx), 1 - std::fabs(dy)) * std::min(s.rx, s.ry);
        const double a = Coverage(inside);
        c = {c.r + (s.c.r - c.r) * a, c.g + (s.c.g - c.g) * a, c.b + (s.c.b - c.b) * a};
      }
      // Distance inside the picture's edge (the frame lies outside it).
      const double edge = std::min({px - frame, t.width - frame - px, py - frame, t.height - frame - py});
      if (edge >= inset && edge < inset + line) c = {15, 15, 15};
      if (px >= markerAt && px < markerAt + marker && py >= markerAt && py < markerAt + marker) {
        const bool centre = std::fabs(px - markerAt - marker / 2) < marker / 4 && std::fabs(py - markerAt - marker / 2) < marker / 4;
        c = centre ? Colour{20, 20, 20} : Colour{235, 30, 200};
      }
      // Decided last, so white replaces whatever the gradient and shapes put in the frame. The
      // frame keeps its 255 whatever the shade, while the line and the marker are scaled with the
      // picture.
      if (edge < 0) c = {255, 255, 255};
      else c = {c.r * p.shade, c.g * p.shade, c.b * p.shade};
      UInt8* o = &t.rgb[(size_t(y) * t.width + x) * 3];
      o[0] = UInt8(std::lround(std::clamp(c.r, 0.0, 255.0)));
      o[1] = UInt8(std::lround(std::clamp(c.g, 0.0, 255.0)));
      o[2] = UInt8(std::lround(std::clamp(c.b, 0.0, 255.0)));
    }
  return t;
}

// Bilinear sample of the upright photo at (u, v) in its pixels, edge pixels repeated.
void Sample(const PhotoTruth& t, double u, double v, double out[3]) {
  // Pixel centres lie at half coordinates, so u = 0.5 is exactly pixel 0. Place also asks for
  // positions just outside a soft edge, which the clamp brings back in. The photo must be at least
  // one pixel each way.
  const double fx = std::clamp(u - 0.5, 0.0, t.width - 1.0), fy = std::clamp(v - 0.5, 0.0, t.height - 1.0);
  const UInt32 x0 = UInt32(fx), y0 = UInt32(fy);
  const UInt32 x1 = std::min(x0 + 1, t.width - 1), y1 = std::min(y0 + 1, t.height - 1);
  const double ax = fx - x0, ay = fy - y0;
  for (int c = 0; c < 3; ++c) {
    auto at = [&](UInt32 x, UInt32 y) { return double(t.rgb[(size_t(y) * t.width + x) * 3 + c]); };
    out[c] = (at(x0, y0) * (1 - ax) + at(x1, y0) * ax) * (1 - ay) + (at(x0, y1) * (1 - ax) + at(x1, y1) * ax) * ay;
  }
}

// Lays the photo on the glass, turned by its angle about its centre, with soft edges.
void Place(PhotoGlass& g, const GlassPhoto& p, PhotoTruth& t) {
  const double a = p.angle * M_PI / 180, c = std::cos(a), s = std::sin(a);
  const double cx = p.centreX * g.dpi, cy = p.centreY * g.dpi, hw = t.width / 2.0, hh = t.height / 2.0;
  // Upright (u, v) from the centre to the glass: counter-clockwise as seen, y downwards.
  auto toGlass = [&](double u, double v, double out[2]) {
    // At 90 degrees (c = 0, s = 1) the point (1, 0), right of the centre, goes to (cx, cy - 1),
    // which is up on the glass.
    out[0] = cx + u * c + v * s;
    out[1] = cy - u * s + v * c;
  };
  const double corners[4][2] = {{-hw, -hh}, {hw, -hh}, {hw, hh}, {-hw, hh}};
  double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
  for (int i = 0; i < 4; ++i) {
    // Corners are stored unclipped and may lie off the glass. Whole numbers are pixel borders
    // here, not pixel centres.
    toGlass(corners[i][0], corners[i][1], t.corner[i]);
    x0 = std::min(x0, t.corner[i][0]), x1 = std::max(x1, t.corner[i][0]);
    y0 = std::min(y0, t.corner[i][1]), y1 = std::max(y1, t.corner[i][1]);
  }
  // The extra pixel of margin takes in pixels centred just outside the photo that still get part
  // cover; the clipping keeps the writes below inside the image.
  const long gx0 = std::max(0L, long(std::floor(x0)) - 1), gy0 = std::max(0L, long(std::floor(y0)) - 1);
  const long gx1 = std::min(long(g.width) - 1, long(std::ceil(x1)) + 1);
  const long gy1 = std::min(long(g.height) - 1, long(std::ceil(y1)) + 1);
  for (long y = gy0; y <= gy1; ++y)
    for (long x = gx0; x <= gx1; ++x) {
      const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
      const double u = dx * c - dy * s + hw, v = dx * s + dy * c + hh;  // the inverse turn
      // An unturned photo whose edges fall on pixel borders gets cover 1 inside and 0 outside, so
      // it is copied exactly: 900 pixels wide and centred at 2 inches at 300 dpi, it starts at 600
      // - 450 = 150.
      const double cover = Coverage(std::min({u, t.width - u, v, t.height - v}));
      if (cover <= 0) continue;
      double px[3];
      Sample(t, u, v, px);
      UInt8* o = &g.rgb[(size_t(y) * g.width + size_t(x)) * 3];
      for (int k = 0; k < 3; ++k) o[k] = UInt8(std::lround(o[k] + (px[k] - o[k]) * cover));
    }
}

// Only 10 levels above the lid, so the sheet stands out faintly.
constexpr UInt8 kSheetValue = 250;
constexpr UInt8 kInkValue = 25;

void Fill(PhotoGlass& g, long x0, long y0, long x1, long y1, UInt8 v) {
  // x1 and y1 are exclusive. A box wholly off the glass becomes empty here and draws nothing.
  x0 = std::max(x0, 0L), y0 = std::max(y0, 0L);
  x1 = std::min(x1, long(g.width)), y1 = std::min(y1, long(g.height));
  for (long y = y0; y < y1; ++y)
    for (long x = x0; x < x1; ++x) std::fill_n(&g.rgb[(size_t(y) * g.width + size_t(x)) * 3], 3, v);
}

// One letter-like mark in the box (x, y, w, h) with strokes of s pixels: a stem, a bowl, a bar
// or a pair of stems, as the seed gives them.
void Letter(PhotoGlass& g, Dice& dice, long x, long y, long w, long h, long s) {
  // One draw a letter, whatever its shape; the value stays below 4, so the default branch is 3.
  switch (int(dice.Uniform(0, 4))) {
    case 0:  // a stem
      Fill(g, x + w / 2 - s / 2, y, x + w / 2 - s / 2 + s, y + h, kInkValue);
      break;
    case 1:  // a bowl
      Fill(g, x, y + h / 3, x + w, y + h / 3 + s, kInkValue);
      Fill(g, x, y + h - s, x + w, y + h, kInkValue);
      Fill(g, x, y + h / 3, x + s, y + h, kInkValue);
      Fill(g, x + w - s, y + h / 3, x + w, y + h, kInkValue);
      break;
    case 2:  // a stem and a bar
      Fill(g, x, y, x + s, y + h, kInkValue);
      Fill(g, x, y + h / 2, x + w, y + h / 2 + s, kInkValue);
      break;
    default:  // two stems joined at the top
      Fill(g, x, y + h / 3, x + s, y + h, kInkValue);
      Fill(g, x + w - s, y + h / 3, x + w, y + h, kInkValue);
      Fill(g, x, y + h / 3, x + w, y + h / 3 + s, kInkValue);
      break;
  }
}

void DrawText(PhotoGlass& g, const GlassText& t, UInt32 dpi) {
  const long left = std::lround(t.left * dpi), top = std::lround(t.top * dpi);
  const long right = left + std::lround(t.width * dpi), bottom = top + std::lround(t.height * dpi);
  if (t.sheet) Fill(g, left, top, right, bottom, kSheetValue);
  const long h = std::max(2L, std::lround(t.letter * dpi));
  const long w = std::max(2L, h * 3 / 5), gap = std::max(1L, h / 6), stroke = std::max(1L, h / 7);
  const long lineStep = h * 3 / 2 + gap, wordGap = w;
  Dice dice(t.seed);
  for (long y = top; y + h <= bottom; y += lineStep) {
    // Ragged right edge: each line ends somewhere in its last fifth.
    const long end = right - long(dice.Uniform(0, double(right - left) / 5));
    for (long x = left; x + w <= end;) {
      const int letters = int(dice.Uniform(2, 9));
      // A word is cut short when the next letter would pass the line's end.
      for (int i = 0; i < letters && x + w <= end; ++i, x += w + gap) Letter(g, dice, x, y, w, h, stroke);
      x += wordGap;
    }
  }
}

}  // namespace

PhotoGlass MakePhotoGlass(const PhotoGlassSpec& spec) {
  PhotoGlass g;
  g.dpi = spec.dpi;
  g.width = UInt32(std::lround(spec.width * spec.dpi));
  g.height = UInt32(std::lround(spec.height * spec.dpi));
  g.rgb.assign(size_t(g.width) * g.height * 3, kPhotoGlassLid);
  for (const GlassText& t : spec.texts) DrawText(g, t, spec.dpi);
  for (const GlassPhoto& p : spec.photos) {
    PhotoTruth t = DrawPhoto(p, spec.dpi);
    // Writes t's corners, so it must come before the move. The stored truth does not change when a
    // later photo or the band covers this one.
    Place(g, p, t);
    g.photos.push_back(std::move(t));
  }
  // The glass's edge, seen past the photos lying against it.
  const UInt32 band = UInt32(std::lround(spec.darkBand * spec.dpi));
  for (UInt32 y = 0; y < g.height; ++y)
    for (UInt32 x = 0; x < g.width; ++x)
      if (x < band || y < band) std::fill_n(&g.rgb[(size_t(y) * g.width + x) * 3], 3, kBandValue);
  return g;
}

PhotoGlassSpec ShippedPhotoGlass(UInt32 dpi) {
  PhotoGlassSpec s;
  s.dpi = dpi;
  GlassPhoto a, b, c;
  a.centreX = 2.0, a.centreY = 2.5, a.seed = 11;
  // The turned photos stay clear of each other: a ends at x = 3.5 where b begins near 4.17, and b
  // ends near y = 5.07 where c begins near 5.72.
  b.centreX = 5.9, b.centreY = 2.9, b.angle = 7, b.seed = 23;
  c.width = 4, c.height = 3, c.centreX = 4.25, c.centreY = 7.6, c.angle = -12, c.seed = 37;
  s.photos = {a, b, c};
  return s;
}

PhotoGlassSpec TextPageGlass(UInt32 dpi) {
  PhotoGlassSpec s;
  s.dpi = dpi;
  s.texts = {GlassText{}};
  return s;
}

PhotoGlassSpec PhotoAndTextGlass(UInt32 dpi) {
  PhotoGlassSpec s;
  s.dpi = dpi;
  GlassText text;
  text.top = 7, text.height = 1.6;
  s.texts = {text};
  GlassPhoto photo;
  // Covers 1.5 to 5.5 inches down, which leaves 1.5 inches of lid above the text.
  photo.width = 5, photo.height = 4, photo.centreX = 4.25, photo.centreY = 3.5, photo.seed = 5;
  s.photos = {photo};
  return s;
}

bool WritePhotoGlassPNG(const PhotoGlass& glass, const char* path) {
  TestChart image;
  image.width = glass.width, image.height = glass.height, image.dpi = glass.dpi;
  // Only the pixels are passed on; the photos' corners and upright images are not written to the
  // file.
  image.rgb = glass.rgb;
  return WriteTestChartPNG(image, path);
}

std::vector<UInt8> ThroughGamma(const std::vector<UInt8>& samples, double gamma) {
  UInt8 table[256];
  // Gamma must be above zero. 0 and 255 stay put and a gamma above 1 lifts what lies between: with
  // gamma 2, 64 becomes 128.
  for (int i = 0; i < 256; ++i) table[i] = UInt8(std::lround(255 * std::pow(i / 255.0, 1 / gamma)));
  std::vector<UInt8> out(samples.size());
  std::transform(samples.begin(), samples.end(), out.begin(), [&](UInt8 v) { return table[v]; });
  return out;
}
