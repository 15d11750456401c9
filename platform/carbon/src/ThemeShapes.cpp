#include "ThemeShapes.h"

#include <algorithm>

namespace kora_theme {

Rgb Mix(Rgb a, Rgb b, int num, int den) {
  if (den <= 0) return a;
  return {a.r + (b.r - a.r) * num / den, a.g + (b.g - a.g) * num / den, a.b + (b.b - a.b) * num / den};
}

void Ink(Rgb c) {
  const RGBColor colour = {UInt16(c.r * 257), UInt16(c.g * 257), UInt16(c.b * 257)};
  RGBForeColor(&colour);
}

void Fill(const Rect& r, Rgb c) {
  if (r.right <= r.left || r.bottom <= r.top) return;
  Ink(c);
  PaintRect(&r);
}

void Pixel(int h, int v, Rgb c) { Fill({SInt16(v), SInt16(h), SInt16(v + 1), SInt16(h + 1)}, c); }

Rgb Gel::At(int row, int height) const {
  if (height <= 1) return middle;
  const int half = (height - 1) / 2;
  if (row <= half) return Mix(top, middle, row, half > 0 ? half : 1);
  return Mix(middle, bottom, row - half, height - 1 - half);
}

namespace {

// Pixels cut from a corner's row `d` (0 the outermost) so that only pixels whose centres lie
// inside the circle of the radius remain.
int CornerCut(int radius, int d) {
  const int dy = 2 * radius - 2 * d - 1;  // twice the row centre's distance from the circle's
  int k = 0;
  while (k < radius && (2 * radius - 2 * k - 1) * (2 * radius - 2 * k - 1) + dy * dy >= 4 * radius * radius) ++k;
  return k;
}

int HeldRadius(const Rect& r, int radius) {
  const int shorter = std::min(r.right - r.left, r.bottom - r.top);
  return std::max(0, std::min(radius, shorter / 2));
}

}  // namespace

Span RoundRow(const Rect& r, int radius, int v) {
  if (v < r.top || v >= r.bottom) return {0, 0};
  radius = HeldRadius(r, radius);
  const int d = std::min(v - r.top, r.bottom - 1 - v);
  const int cut = d < radius ? CornerCut(radius, d) : 0;
  return {r.left + cut, r.right - cut};
}

namespace {

// Sixteenths of the pixel (h, v) inside the rounded rectangle: 4 x 4 samples at eighths of a
// pixel, tested against the corner's circle.
int Coverage(const Rect& r, int radius, int h, int v) {
  if (h < r.left || h >= r.right || v < r.top || v >= r.bottom) return 0;
  if (radius <= 0 || (h >= r.left + radius && h < r.right - radius) || (v >= r.top + radius && v < r.bottom - radius))
    return 16;
  const int cx = h < r.left + radius ? 8 * (r.left + radius) : 8 * (r.right - radius);
  const int cy = v < r.top + radius ? 8 * (r.top + radius) : 8 * (r.bottom - radius);
  const int limit = 64 * radius * radius;
  int n = 0;
  for (int sy = 0; sy < 4; ++sy)
    for (int sx = 0; sx < 4; ++sx) {
      const int dx = 8 * h + 2 * sx + 1 - cx, dy = 8 * v + 2 * sy + 1 - cy;
      n += dx * dx + dy * dy <= limit;
    }
  return n;
}

// A pixel in the colour laid over what is there by sixteenths.
void Cover(int h, int v, Rgb c, int sixteenths) {
  if (sixteenths <= 0) return;
  if (sixteenths >= 16) return Pixel(h, v, c);
  const UInt16 w = UInt16(sixteenths * 65535 / 16);
  const RGBColor weight = {w, w, w};
  OpColor(&weight);
  PenMode(blend);
  Pixel(h, v, c);
  PenMode(patCopy);
}

}  // namespace

void FillRound(const Rect& r, int radius, const Gel& gel) {
  radius = HeldRadius(r, radius);
  const int height = r.bottom - r.top;
  for (int v = r.top; v < r.bottom; ++v) {
    const Rgb c = gel.At(v - r.top, height);
    const Span s = RoundRow(r, radius, v);
    const bool corner = v < r.top + radius || v >= r.bottom - radius;
    if (!corner) {
      Fill({SInt16(v), r.left, SInt16(v + 1), r.right}, c);
      continue;
    }
    // The pixels whose centres lie inside, then the edge pixels on either side by their share.
    int full = s.left;
    while (full < s.right && Coverage(r, radius, full, v) < 16) ++full;
    int fullEnd = s.right;
    while (fullEnd > full && Coverage(r, radius, fullEnd - 1, v) < 16) --fullEnd;
    Fill({SInt16(v), SInt16(full), SInt16(v + 1), SInt16(fullEnd)}, c);
    for (int h = r.left; h < full; ++h) Cover(h, v, c, Coverage(r, radius, h, v));
    for (int h = std::max(fullEnd, full); h < r.right; ++h) Cover(h, v, c, Coverage(r, radius, h, v));
  }
}

void FrameRound(const Rect& r, int radius, Rgb edge) {
  radius = HeldRadius(r, radius);
  const Rect in = Inset(r, 1);
  const int inRadius = std::max(0, radius - 1);
  for (int v = r.top; v < r.bottom; ++v) {
    const bool corner = v < r.top + radius || v >= r.bottom - radius;
    if (!corner && v >= in.top && v < in.bottom) {
      Fill({SInt16(v), r.left, SInt16(v + 1), SInt16(r.left + 1)}, edge);
      Fill({SInt16(v), SInt16(r.right - 1), SInt16(v + 1), r.right}, edge);
      continue;
    }
    if (!corner) {
      Fill({SInt16(v), r.left, SInt16(v + 1), r.right}, edge);
      continue;
    }
    for (int h = r.left; h < r.right; ++h) {
      // In the middle of a top or bottom edge the ring is one whole pixel deep.
      if (h >= r.left + radius && h < r.right - radius) {
        const bool onEdge = v == r.top || v == r.bottom - 1;
        if (onEdge) Pixel(h, v, edge);
        continue;
      }
      Cover(h, v, edge, Coverage(r, radius, h, v) - Coverage(in, inRadius, h, v));
    }
  }
}

void Arrowhead(int h, int v, int base, bool upOrLeft, bool horizontal, Rgb c) {
  const int rows = (base + 1) / 2;
  const int along = horizontal ? h : v, across = horizontal ? v : h;
  const int first = along - rows / 2;
  for (int i = 0; i < rows; ++i) {
    const int width = upOrLeft ? 2 * i + 1 : base - 2 * i;
    if (width <= 0) break;
    const int at = first + i, from = across - width / 2;
    if (horizontal)
      Fill({SInt16(from), SInt16(at), SInt16(from + width), SInt16(at + 1)}, c);
    else
      Fill({SInt16(at), SInt16(from), SInt16(at + 1), SInt16(from + width)}, c);
  }
}

Rect Inset(const Rect& r, int d) {
  return {SInt16(r.top + d), SInt16(r.left + d), SInt16(r.bottom - d), SInt16(r.right - d)};
}

}  // namespace kora_theme
