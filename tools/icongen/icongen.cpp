// icongen: draws the driver's icon families as readable resource descriptions.
//
//   icongen OUT.r
//
// Every icon is drawn from a few shapes (rectangles, discs, rings, arcs, strokes and
// polygons) on a square of 256 units and rendered twice, at 16 x 16 and at 32 x 32 pixels,
// each pixel from 4 x 4 samples, so its edges are smooth; the family holds both images. Stroke
// widths are given in pixels of the size drawn, so lines stay crisp at both. Everything is
// integer arithmetic: the same icons come out of every compiler. A tool's second icon (shown
// while the mouse is over it) is the same picture with its ink turned blue.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

struct Colour {
  uint8_t r, g, b, a;
};

constexpr Colour Rgb(uint32_t v, uint8_t a = 255) {
  return {uint8_t(v >> 16), uint8_t(v >> 8 & 0xFF), uint8_t(v & 0xFF), a};
}

constexpr int kUnits = 256;  // the side of the square the shapes are drawn on
constexpr int kSamples = 4;  // per pixel, each way

using Inside = std::function<bool(int64_t x, int64_t y)>;

class Canvas {
 public:
  explicit Canvas(int size) : mSize(size), mPixels(size_t(size) * size, Colour{0, 0, 0, 0}) {}
  int Size() const { return mSize; }
  bool Big() const { return mSize >= 32; }
  // A width of tenths of a pixel of this size, in units.
  int Px(int tenths) const { return tenths * (kUnits / mSize) / 10; }
  // The ink of strokes: near black, or blue for the hover picture.
  Colour ink = Rgb(0x202020);
  bool hover = false;

  // Lays the colour over the shape, each pixel as far as its samples fall inside.
  void Paint(const Inside& inside, Colour c) {
    const int pixel = kUnits / mSize;
    for (int py = 0; py < mSize; ++py)
      for (int px = 0; px < mSize; ++px) {
        int hits = 0;
        for (int sy = 0; sy < kSamples; ++sy)
          for (int sx = 0; sx < kSamples; ++sx) {
            const int64_t x = int64_t(px) * pixel + (2 * sx + 1) * pixel / (2 * kSamples);
            const int64_t y = int64_t(py) * pixel + (2 * sy + 1) * pixel / (2 * kSamples);
            hits += inside(x, y);
          }
        if (hits) Over(mPixels[size_t(py) * mSize + px], c, c.a * hits / (kSamples * kSamples));
      }
  }

  uint32_t Argb(int x, int y) const {
    const Colour& c = mPixels[size_t(y) * mSize + x];
    return uint32_t(c.a) << 24 | uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b;
  }

 private:
  static void Over(Colour& d, Colour s, int alpha) {
    const int outA = alpha + d.a * (255 - alpha) / 255;
    if (outA == 0) return;
    auto mix = [&](int sc, int dc) { return uint8_t((sc * alpha + dc * d.a * (255 - alpha) / 255) / outA); };
    d = {mix(s.r, d.r), mix(s.g, d.g), mix(s.b, d.b), uint8_t(outA)};
  }

  int mSize;
  std::vector<Colour> mPixels;
};

// ---- shapes, in units

Inside Box(int x0, int y0, int x1, int y1) {
  return [=](int64_t x, int64_t y) { return x >= x0 && x < x1 && y >= y0 && y < y1; };
}

Inside RoundBox(int x0, int y0, int x1, int y1, int r) {
  return [=](int64_t x, int64_t y) {
    if (x < x0 || x >= x1 || y < y0 || y >= y1) return false;
    const int64_t cx = x < x0 + r ? x0 + r : x > x1 - r ? x1 - r : x;
    const int64_t cy = y < y0 + r ? y0 + r : y > y1 - r ? y1 - r : y;
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= int64_t(r) * r;
  };
}

Inside Disc(int cx, int cy, int r) {
  return [=](int64_t x, int64_t y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= int64_t(r) * r; };
}

// A ring of the radius (to the middle of its width).
Inside Ring(int cx, int cy, int r, int w) {
  const int64_t in = r - w / 2, out = r + (w + 1) / 2;
  return [=](int64_t x, int64_t y) {
    const int64_t d = (x - cx) * (x - cx) + (y - cy) * (y - cy);
    return d >= in * in && d <= out * out;
  };
}

// The part of a shape on the left of the line from a to b (y grows downwards: clockwise).
Inside LeftOf(int ax, int ay, int bx, int by) {
  return [=](int64_t x, int64_t y) { return (int64_t(bx) - ax) * (y - ay) - (int64_t(by) - ay) * (x - ax) >= 0; };
}

Inside And(Inside a, Inside b) {
  return [=](int64_t x, int64_t y) { return a(x, y) && b(x, y); };
}
Inside Or(Inside a, Inside b) {
  return [=](int64_t x, int64_t y) { return a(x, y) || b(x, y); };
}
Inside Not(Inside a) {
  return [=](int64_t x, int64_t y) { return !a(x, y); };
}

// A stroke from a to b with round ends.
Inside Stroke(int ax, int ay, int bx, int by, int w) {
  return [=](int64_t x, int64_t y) {
    const int64_t dx = bx - ax, dy = by - ay, px = x - ax, py = y - ay;
    const int64_t len2 = dx * dx + dy * dy;
    const int64_t dot = px * dx + py * dy;
    const int64_t half2 = int64_t(w) * w;  // (w/2)^2, times 4
    if (len2 == 0 || dot <= 0) return 4 * (px * px + py * py) <= half2;
    if (dot >= len2) return 4 * ((x - bx) * (x - bx) + (y - by) * (y - by)) <= half2;
    const int64_t cross = px * dy - py * dx;
    return 4 * cross * cross <= half2 * len2;
  };
}

struct P {
  int x, y;
};

// A polygon, by the even-odd rule.
Inside Poly(std::vector<P> points) {
  return [=](int64_t x, int64_t y) {
    bool in = false;
    for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
      const P a = points[i], b = points[j];
      if ((a.y > y) == (b.y > y)) continue;
      // x < a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y), without dividing
      const int64_t lhs = (x - a.x) * (int64_t(b.y) - a.y), rhs = (y - a.y) * (int64_t(b.x) - a.x);
      if (b.y > a.y ? lhs < rhs : lhs > rhs) in = !in;
    }
    return in;
  };
}

// A stroked path of joined segments.
Inside Path(std::vector<P> points, int w) {
  Inside all = [](int64_t, int64_t) { return false; };
  for (size_t i = 1; i < points.size(); ++i)
    all = Or(all, Stroke(points[i - 1].x, points[i - 1].y, points[i].x, points[i].y, w));
  return all;
}

// An arrowhead at the tip, pointing along the direction from `from`, `length` long and as wide.
Inside Head(P from, P tip, int length) {
  // The direction scaled to the length, by integer steps (the designs use axis-aligned or
  // diagonal directions, so the rounding is exact enough).
  const int dx = tip.x - from.x, dy = tip.y - from.y;
  const int big = dx * dx + dy * dy;
  int n = 1;
  while ((n + 1) * (n + 1) * big <= length * length * 64) ++n;  // n / 8 of the direction
  const int ux = dx * n / 8, uy = dy * n / 8;
  const P base = {tip.x - ux, tip.y - uy};
  return Poly({tip, {base.x - uy * 6 / 10, base.y + ux * 6 / 10}, {base.x + uy * 6 / 10, base.y - ux * 6 / 10}});
}

Inside Frame(int x0, int y0, int x1, int y1, int w) {
  return And(Box(x0, y0, x1, y1), Not(Box(x0 + w, y0 + w, x1 - w, y1 - w)));
}

// ---- colours

constexpr Colour kWhite = Rgb(0xFFFFFF);
constexpr Colour kBlue = Rgb(0x3A78D8);
constexpr Colour kPaleBlue = Rgb(0xB8D4F4);
constexpr Colour kRed = Rgb(0xE03C32);
constexpr Colour kGreen = Rgb(0x34A046);
constexpr Colour kYellow = Rgb(0xF2C22E);
constexpr Colour kGrey = Rgb(0x8C8C8C);
constexpr Colour kLightGrey = Rgb(0xD2D2D2);
constexpr Colour kBlack = Rgb(0x1A1A1A);
constexpr Colour kSky = Rgb(0x8EC4F0);
constexpr Colour kGlass = Rgb(0xCFE4FA, 200);
constexpr Colour kHoverInk = Rgb(0x1C58C8);

// ---- the pictures

// Crop: two corner marks that overlap as a cutter's guides do.
void Crop(Canvas& c) {
  const int w = c.Px(c.Big() ? 30 : 20);
  c.Paint(Path({{72, 16}, {72, 184}, {240, 184}}, w), c.ink);
  c.Paint(Path({{16, 72}, {184, 72}, {184, 240}}, w), c.ink);
}

// Move: a cross of four arrows.
void Move(Canvas& c) {
  const int w = c.Px(c.Big() ? 30 : 20);
  c.Paint(Stroke(128, 48, 128, 208, w), c.ink);
  c.Paint(Stroke(48, 128, 208, 128, w), c.ink);
  for (P tip : {P{128, 16}, P{128, 240}, P{16, 128}, P{240, 128}}) c.Paint(Head({128, 128}, tip, 60), c.ink);
}

// Zoom: a magnifying glass.
void Zoom(Canvas& c) {
  c.Paint(Disc(104, 104, 72), kGlass);
  c.Paint(Ring(104, 104, 72, c.Px(c.Big() ? 30 : 20)), c.ink);
  c.Paint(Stroke(160, 160, 228, 228, c.Px(c.Big() ? 60 : 35)), c.ink);
}

// A small photograph: sky, a hill and a sun in a white border.
void Photo(Canvas& c, int x0, int y0, int x1, int y1) {
  c.Paint(Box(x0, y0, x1, y1), kWhite);
  const int m = (x1 - x0) / 10;
  c.Paint(Box(x0 + m, y0 + m, x1 - m, y1 - m), kSky);
  c.Paint(And(Box(x0 + m, y0 + m, x1 - m, y1 - m), Disc((x0 + x1) / 2 - m, y1 + (y1 - y0) / 3, (y1 - y0) * 2 / 3)), kGreen);
  c.Paint(Disc(x1 - 3 * m, y0 + 3 * m, m + m / 2), kYellow);
  c.Paint(Frame(x0, y0, x1, y1, c.Px(10)), c.ink);
}

// Automatic crop: a photograph with the crop's corners standing close round it.
void AutoCrop(Canvas& c) {
  Photo(c, 56, 64, 200, 192);
  const int w = c.Px(c.Big() ? 25 : 15), a = 48;
  for (P k : {P{24, 32}, P{232, 32}, P{24, 224}, P{232, 224}}) {
    const int sx = k.x < 128 ? 1 : -1, sy = k.y < 128 ? 1 : -1;
    c.Paint(Path({{k.x, k.y + sy * a}, {k.x, k.y}, {k.x + sx * a, k.y}}, w), kBlue);
  }
}

// Negative and positive: a frame of film, half of it dark.
void NegaPosi(Canvas& c) {
  c.Paint(RoundBox(24, 40, 232, 216, 20), kWhite);
  c.Paint(And(RoundBox(24, 40, 232, 216, 20), LeftOf(232, 40, 24, 216)), kBlack);
  // A minus on the dark half, a plus on the light one.
  const int w = c.Px(c.Big() ? 30 : 20);
  c.Paint(Stroke(56, 96, 104, 96, w), kWhite);
  c.Paint(Stroke(152, 164, 200, 164, w), kBlack);
  c.Paint(Stroke(176, 140, 176, 188, w), kBlack);
  c.Paint(And(RoundBox(24, 40, 232, 216, 20), Not(RoundBox(24 + c.Px(12), 40 + c.Px(12), 232 - c.Px(12), 216 - c.Px(12), 12))),
          c.ink);
}

// Mirror: a shape and its reflection across a dashed axis.
void Mirror(Canvas& c) {
  for (int y = 16; y < 240; y += 48) c.Paint(Box(128 - c.Px(5), y, 128 + c.Px(5), y + 28), c.ink);
  c.Paint(Poly({{104, 48}, {104, 208}, {16, 208}}), kBlue);
  c.Paint(Path({{152, 48}, {152, 208}, {240, 208}, {152, 48}}, c.Px(c.Big() ? 25 : 15)), c.ink);
}

// An arc round the centre with its arrowhead at the top, pointing the way it turns; the
// arc leaves out the eighth of the circle the head points into.
void ArcArrow(Canvas& c, int cx, int cy, int r, bool clockwise, Colour colour) {
  const int w = c.Px(c.Big() ? 35 : 20);
  const Inside gap = clockwise ? And(Box(cx, 0, 256, cy), LeftOf(256, 0, cx, cy)) : And(Box(0, 0, cx, cy), LeftOf(cx, cy, 0, 0));
  c.Paint(And(Ring(cx, cy, r, w), Not(gap)), colour);
  const int top = cy - r, d = clockwise ? 1 : -1;
  c.Paint(Poly({{cx - 8 * d, top - 44}, {cx - 8 * d, top + 44}, {cx + 44 * d, top}}), colour);
}

// A turn: a page with the arrow round it, clockwise or not.
void Turn(Canvas& c, bool clockwise) {
  ArcArrow(c, 128, 136, 84, clockwise, c.ink);
  c.Paint(Box(100, 100, 156, 172), kPaleBlue);
  c.Paint(Frame(100, 100, 156, 172, c.Px(10)), c.ink);
}

// Rulers: two graduated arms meeting in a corner.
void Rulers(Canvas& c) {
  c.Paint(Box(16, 16, 240, 80), kYellow);
  c.Paint(Box(16, 16, 80, 240), kYellow);
  c.Paint(Frame(16, 16, 240, 80, c.Px(10)), c.ink);
  c.Paint(Frame(16, 16, 80, 240, c.Px(10)), c.ink);
  const int w = c.Px(10);
  for (int i = 1; i <= 4; ++i) {
    const int at = 80 + i * 32, len = i % 2 ? 28 : 44;
    c.Paint(Box(at, 16, at + w, 16 + len), c.ink);
    c.Paint(Box(16, at, 16 + len, at + w), c.ink);
  }
}

// Information: a white letter i on a blue disc.
void Info(Canvas& c) {
  c.Paint(Disc(128, 128, 116), c.hover ? Rgb(0x5C9CF2) : kBlue);
  c.Paint(Disc(128, 72, 22), kWhite);
  c.Paint(RoundBox(108, 108, 148, 208, 8), kWhite);
  c.Paint(Ring(128, 128, 116, c.Px(8)), Rgb(0x1C4C9C));
}

// Several crops: three overlapping frames.
void MultiCrop(Canvas& c) {
  const int w = c.Px(c.Big() ? 20 : 12);
  c.Paint(Box(16, 24, 120, 112), kPaleBlue);
  c.Paint(Frame(16, 24, 120, 112, w), c.ink);
  c.Paint(Box(136, 40, 240, 128), kPaleBlue);
  c.Paint(Frame(136, 40, 240, 128, w), c.ink);
  c.Paint(Box(56, 144, 176, 232), kPaleBlue);
  c.Paint(Frame(56, 144, 176, 232, w), c.ink);
}

// Thumbnails: four small pictures in a grid.
void Thumbs(Canvas& c) {
  for (int row = 0; row < 2; ++row)
    for (int col = 0; col < 2; ++col) {
      const int x = 24 + col * 112, y = 24 + row * 112;
      c.Paint(Box(x, y, x + 96, y + 96), (row + col) % 2 ? kSky : kGreen);
      c.Paint(Frame(x, y, x + 96, y + 96, c.Px(10)), c.ink);
    }
}

// Colour: three overlapping discs of red, green and blue.
void ColourMode(Canvas& c) {
  c.Paint(Disc(128, 84, 68), Rgb(0xE03C32, 220));
  c.Paint(Disc(86, 160, 68), Rgb(0x34A046, 220));
  c.Paint(Disc(170, 160, 68), Rgb(0x3A78D8, 220));
}

// Grey: a disc shaded from white to black.
void GreyMode(Canvas& c) {
  for (int i = 0; i < 8; ++i) {
    const uint8_t v = uint8_t(255 - i * 32);
    c.Paint(And(Disc(128, 128, 108), Box(20 + i * 27, 0, 20 + (i + 1) * 27, 256)), Colour{v, v, v, 255});
  }
  c.Paint(Ring(128, 128, 108, c.Px(10)), c.ink);
}

// Black and white: a disc half black, half white.
void BlackWhiteMode(Canvas& c) {
  c.Paint(Disc(128, 128, 108), kWhite);
  c.Paint(And(Disc(128, 128, 108), Box(128, 0, 256, 256)), kBlack);
  c.Paint(Ring(128, 128, 108, c.Px(10)), c.ink);
}

// A length across or down: a double arrow between two bars.
void Extent(Canvas& c, bool vertical) {
  const int w = c.Px(c.Big() ? 20 : 15);
  auto at = [&](int along, int across) { return vertical ? P{across, along} : P{along, across}; };
  const P a = at(40, 128), b = at(216, 128);
  c.Paint(Stroke(a.x, a.y, b.x, b.y, w), c.ink);
  c.Paint(Head(b, at(24, 128), 64), c.ink);
  c.Paint(Head(a, at(232, 128), 64), c.ink);
  const P e0 = at(12, 56), e1 = at(12, 200), f0 = at(244, 56), f1 = at(244, 200);
  c.Paint(Stroke(e0.x, e0.y, e1.x, e1.y, w), kBlue);
  c.Paint(Stroke(f0.x, f0.y, f1.x, f1.y, w), kBlue);
}

// Resolution: a grid of fine dots.
void Resolution(Canvas& c) {
  c.Paint(Box(24, 24, 232, 232), kWhite);
  const int step = c.Big() ? 32 : 48, r = c.Big() ? 10 : 14;
  for (int y = 24 + step / 2; y < 232; y += step)
    for (int x = 24 + step / 2; x < 232; x += step) c.Paint(Disc(x, y, r), kBlue);
  c.Paint(Frame(24, 24, 232, 232, c.Px(10)), c.ink);
}

// The size of the image's data: a page with its corner folded.
void DataSize(Canvas& c) {
  const Inside page = Poly({{48, 16}, {168, 16}, {216, 64}, {216, 240}, {48, 240}});
  c.Paint(page, kWhite);
  c.Paint(And(page, Not(Poly({{48 + c.Px(10), 16 + c.Px(10)}, {164, 16 + c.Px(10)}, {216 - c.Px(10), 68},
                                {216 - c.Px(10), 240 - c.Px(10)}, {48 + c.Px(10), 240 - c.Px(10)}}))),
          c.ink);
  c.Paint(Poly({{168, 16}, {168, 64}, {216, 64}}), kLightGrey);
  for (int y = 104; y <= 200; y += c.Big() ? 32 : 64) c.Paint(Box(80, y, 184, y + c.Px(10)), kGrey);
}

// A chain of two links, whole, broken or a single link.
void Chain(Canvas& c, bool whole, Colour links) {
  const int w = c.Px(c.Big() ? 30 : 20);
  auto link = [&](int x0, int y0, int x1, int y1) {
    c.Paint(And(RoundBox(x0, y0, x1, y1, 40), Not(RoundBox(x0 + w, y0 + w, x1 - w, y1 - w, 40 - w))), links);
  };
  if (whole) {
    link(24, 72, 152, 184);
    link(104, 72, 232, 184);
  } else {
    link(8, 72, 112, 184);
    link(144, 72, 248, 184);
    c.Paint(Stroke(128, 24, 128, 56, c.Px(15)), c.ink);
    c.Paint(Stroke(128, 200, 128, 232, c.Px(15)), c.ink);
  }
}

// A document's swap of sides: a tall and a wide page with a turning arrow.
void Swap(Canvas& c) {
  c.Paint(Box(24, 40, 96, 216), kWhite);
  c.Paint(Frame(24, 40, 96, 216, c.Px(10)), c.ink);
  c.Paint(Box(128, 136, 240, 208), kWhite);
  c.Paint(Frame(128, 136, 240, 208, c.Px(10)), c.ink);
  c.Paint(And(Ring(112, 112, 72, c.Px(c.Big() ? 25 : 15)), Box(112, 0, 256, 112)), kBlue);
  c.Paint(Poly({{160, 112}, {216, 112}, {188, 150}}), kBlue);
}

// Tone files: a folder with an arrow coming out (load), a disk (save).
void Folder(Canvas& c) {
  c.Paint(Poly({{16, 72}, {96, 72}, {112, 96}, {240, 96}, {240, 216}, {16, 216}}), Rgb(0x7FB2EA));
  c.Paint(Path({{16, 72}, {96, 72}, {112, 96}, {240, 96}, {240, 216}, {16, 216}, {16, 72}}, c.Px(10)), c.ink);
}

void Load(Canvas& c) {
  Folder(c);
  const int w = c.Px(c.Big() ? 30 : 20);
  c.Paint(Stroke(128, 192, 128, 72, w), kGreen);
  c.Paint(Head({128, 192}, {128, 16}, 80), kGreen);
}

void Save(Canvas& c) {
  c.Paint(RoundBox(24, 24, 232, 232, 16), kBlue);
  c.Paint(Box(64, 24, 192, 96), kLightGrey);
  c.Paint(Box(152, 36, 176, 84), kBlue);
  c.Paint(Box(56, 136, 200, 232), kWhite);
  for (int y = 160; y <= 208; y += 24) c.Paint(Box(72, y, 184, y + c.Px(10)), kGrey);
  c.Paint(And(RoundBox(24, 24, 232, 232, 16), Not(RoundBox(24 + c.Px(10), 24 + c.Px(10), 232 - c.Px(10), 232 - c.Px(10), 12))),
          c.ink);
}

// Reset: an arrow turning back; all of them: with a red dot in the middle.
void Reset(Canvas& c, bool all) {
  ArcArrow(c, 128, 136, 84, false, c.ink);
  if (all) c.Paint(Disc(128, 136, 28), kRed);
}

// Brightness and contrast: a disc half light, half dark, with rays.
void BrightContrast(Canvas& c) {
  for (int i = 0; i < 8; ++i) {
    static const P rays[8] = {{128, 8}, {213, 43}, {248, 128}, {213, 213}, {128, 248}, {43, 213}, {8, 128}, {43, 43}};
    const P r = rays[i];
    c.Paint(Stroke(128 + (r.x - 128) * 3 / 4, 128 + (r.y - 128) * 3 / 4, r.x, r.y, c.Px(c.Big() ? 25 : 15)), c.ink);
  }
  c.Paint(Disc(128, 128, 64), kYellow);
  c.Paint(And(Disc(128, 128, 64), Box(128, 0, 256, 256)), kBlack);
  c.Paint(Ring(128, 128, 64, c.Px(10)), c.ink);
}

// A curve in a graph's frame: gamma bends it, a curve is an S with its points.
void Graph(Canvas& c) {
  c.Paint(Box(16, 16, 240, 240), kWhite);
  c.Paint(Frame(16, 16, 240, 240, c.Px(10)), kGrey);
}

void Gamma(Canvas& c) {
  Graph(c);
  c.Paint(Path({{24, 232}, {48, 152}, {80, 104}, {120, 72}, {168, 48}, {232, 24}}, c.Px(c.Big() ? 25 : 15)), c.ink);
  c.Paint(Stroke(24, 232, 232, 24, c.Px(8)), Rgb(0x8C8C8C, 160));
}

void Curve(Canvas& c) {
  Graph(c);
  c.Paint(Path({{24, 232}, {72, 216}, {104, 176}, {128, 128}, {152, 80}, {184, 40}, {232, 24}}, c.Px(c.Big() ? 25 : 15)),
          c.ink);
  c.Paint(Disc(88, 196, 24), kBlue);
  c.Paint(Disc(168, 60, 24), kBlue);
}

// Levels: the bars of a histogram over a baseline.
void Levels(Canvas& c) {
  static const int heights[] = {40, 88, 152, 200, 168, 120, 72, 32};
  for (int i = 0; i < 8; ++i) c.Paint(Box(24 + i * 26, 216 - heights[i], 24 + i * 26 + 22, 216), kGrey);
  c.Paint(Box(16, 216, 240, 216 + c.Px(15)), c.ink);
}

// A level's pointer under the histogram: a triangle pointing up, filled in its shade.
void Pointer(Canvas& c, Colour fill) {
  const Inside tri = Poly({{128, 24}, {232, 216}, {24, 216}});
  c.Paint(tri, fill);
  const int w = c.Px(12);
  c.Paint(Path({{128, 24}, {232, 216}, {24, 216}, {128, 24}}, w), c.ink);
}

// A point picker: an eyedropper whose glass holds its shade, a drop of it at the tip.
void Picker(Canvas& c, Colour shade) {
  const int edge = c.Px(c.Big() ? 15 : 10);
  const int body = c.Big() ? 56 : 72;
  c.Paint(Poly({{20, 236}, {44, 168}, {88, 212}}), c.ink);                     // the tip
  const Colour rim = shade.r < 64 ? Rgb(0x8C8C8C) : c.ink;  // a dark glass shows its edge in grey
  c.Paint(Stroke(64, 192, 160, 96, body + 2 * edge), rim);                     // the glass's edge
  c.Paint(Stroke(64, 192, 160, 96, body), shade);                              // and its content
  c.Paint(Stroke(140, 76, 180, 116, c.Px(c.Big() ? 50 : 35) + 24), c.ink);     // the collar
  c.Paint(Disc(200, 56, 44), c.ink);                                           // the bulb
}

// The tone channel: three colour layers stacked.
void Channels(Canvas& c) {
  c.Paint(RoundBox(72, 24, 240, 136, 16), Rgb(0x3A78D8));
  c.Paint(RoundBox(44, 72, 212, 184, 16), Rgb(0x34A046));
  c.Paint(RoundBox(16, 120, 184, 232, 16), Rgb(0xE03C32));
  c.Paint(And(RoundBox(16, 120, 184, 232, 16), Not(RoundBox(16 + c.Px(10), 120 + c.Px(10), 184 - c.Px(10), 232 - c.Px(10), 10))),
          c.ink);
}

// Automatic tone: a wand with a star; again: the wand and a turn; off: the wand struck out.
void Wand(Canvas& c) {
  c.Paint(Stroke(40, 216, 152, 104, c.Px(c.Big() ? 35 : 25)), c.ink);
  c.Paint(Poly({{184, 24}, {200, 64}, {240, 72}, {208, 96}, {216, 136}, {184, 112}, {152, 136}, {160, 96}, {128, 72},
                {168, 64}}),
          kYellow);
}

void WandAgain(Canvas& c) {
  Wand(c);
  c.Paint(And(Ring(72, 72, 48, c.Px(15)), Not(Box(72, 72, 128, 128))), kBlue);
}

void WandOff(Canvas& c) {
  Wand(c);
  c.Paint(Stroke(24, 24, 232, 232, c.Px(c.Big() ? 30 : 20)), kRed);
}

// ---- the families

struct Icon {
  int id;
  std::function<void(Canvas&)> draw;
  bool hover = false;  // the blue-inked picture shown under the mouse
};

std::vector<Icon> Families() {
  using F = std::function<void(Canvas&)>;
  std::vector<Icon> icons;
  auto add = [&](int id, F draw, bool hover = false) { icons.push_back({id, draw, hover}); };
  auto tool = [&](int id, F draw) {  // the normal picture and, one id on, the hover one
    add(id, draw);
    add(id + 1, draw, true);
  };
  // Size links and proportions.
  add(20000, [](Canvas& c) { Chain(c, true, kGrey); });
  add(20001, [](Canvas& c) { Chain(c, false, kGrey); });
  add(20002, [](Canvas& c) { Chain(c, true, kBlue); });
  add(20003, [](Canvas& c) { Chain(c, false, kBlue); });
  // The tone page.
  add(20100, Load);
  add(20101, Save);
  add(20102, [](Canvas& c) { Reset(c, false); });
  add(20103, [](Canvas& c) { Reset(c, true); });
  add(20104, BrightContrast);
  add(20105, Gamma);
  add(20106, Levels);
  add(20107, Curve);
  add(20108, [](Canvas& c) { Pointer(c, kBlack); });
  add(20109, [](Canvas& c) { Pointer(c, kGrey); });
  add(20110, [](Canvas& c) { Pointer(c, kWhite); });
  add(20111, [](Canvas& c) { Picker(c, kBlack); });
  add(20112, [](Canvas& c) { Picker(c, kGrey); });
  add(20113, [](Canvas& c) { Picker(c, kWhite); });
  add(20114, Channels);
  add(20115, Wand);
  add(20116, WandAgain);
  add(20117, WandOff);
  // The information rows.
  add(20200, ColourMode);
  add(20201, [](Canvas& c) { Extent(c, true); });
  add(20202, [](Canvas& c) { Extent(c, false); });
  add(20203, Resolution);
  add(20204, DataSize);
  add(20205, GreyMode);
  add(20206, BlackWhiteMode);
  // The advanced tools.
  tool(20300, Crop);
  tool(20302, Move);
  tool(20304, Zoom);
  tool(20306, AutoCrop);
  tool(20308, NegaPosi);
  tool(20310, Mirror);
  tool(20312, [](Canvas& c) { Turn(c, false); });
  tool(20314, [](Canvas& c) { Turn(c, true); });
  tool(20316, Rulers);
  tool(20318, Info);
  tool(20320, MultiCrop);
  tool(20322, Thumbs);
  // The simple page's swap of sides.
  add(20400, Swap);
  // The simple tools: the same pictures as the advanced ones of the same use.
  tool(20500, Info);
  tool(20502, Mirror);
  tool(20504, [](Canvas& c) { Turn(c, false); });
  tool(20506, [](Canvas& c) { Turn(c, true); });
  tool(20508, AutoCrop);
  tool(20510, MultiCrop);
  tool(20512, Thumbs);
  return icons;
}

void WriteImage(FILE* out, const Icon& icon, int size) {
  Canvas canvas(size);
  if (icon.hover) {
    canvas.ink = kHoverInk;
    canvas.hover = true;
  }
  icon.draw(canvas);
  std::fprintf(out, "  size: u16 %d\n", size);
  for (int y = 0; y < size; ++y) {
    std::fprintf(out, "  hex \"");
    for (int x = 0; x < size; ++x) {
      const uint32_t p = canvas.Argb(x, y);
      std::fprintf(out, "%s%02X %02X %02X %02X", x ? " " : "", p >> 24, p >> 16 & 0xFF, p >> 8 & 0xFF, p & 0xFF);
    }
    std::fprintf(out, "\"\n");
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: icongen OUT.r\n");
    return 2;
  }
  FILE* out = std::fopen(argv[1], "w");
  if (!out) return 1;
  std::fprintf(out, "# The driver's icon families, drawn by icongen: each at 16 and at 32 pixels.\n");
  for (const Icon& icon : Families()) {
    std::fprintf(out, "resource 'icns' %d {\n", icon.id);
    WriteImage(out, icon, 16);
    WriteImage(out, icon, 32);
    std::fprintf(out, "}\n");
  }
  return std::fclose(out) == 0 ? 0 : 1;
}
