// Synthetic prescans of the three kinds of document the engine tells apart, made the same way
// at every size: a text page (dark strokes of letters on light paper), a photograph (smooth
// shading with soft shapes and sensor noise) and an illustration (a few flat colours with hard
// edges). Pixels are RGB; a grey image takes the green channel.
#pragma once
#include <cmath>
#include <cstdint>
#include <vector>

enum class Kind { kText, kPhoto, kIllustration };

struct SRgb {
  double r, g, b;  // 0..1
};

class SyntheticImage {
 public:
  SyntheticImage(Kind kind, uint32_t width, uint32_t height, uint32_t seed = 1)
      : mKind(kind), mWidth(width), mHeight(height), mSeed(seed) {}

  uint32_t Width() const { return mWidth; }
  uint32_t Height() const { return mHeight; }

  // The pixel at (x, y), 0..1 per channel.
  SRgb At(uint32_t x, uint32_t y) const {
    switch (mKind) {
      case Kind::kText: return Text(x, y);
      case Kind::kPhoto: return Photo(x, y);
      default: return Illustration(x, y);
    }
  }

  // Interleaved samples: 1 or 3 a pixel, 8 or 16 bits, 16-bit samples low byte first (order 1)
  // or high byte first (order 2); each line padded to bytesPerLine.
  std::vector<uint8_t> Pixels(int samples, int bits, int order, uint32_t bytesPerLine) const {
    std::vector<uint8_t> out(size_t(bytesPerLine) * mHeight, 0);
    for (uint32_t y = 0; y < mHeight; ++y) {
      uint8_t* p = out.data() + size_t(y) * bytesPerLine;
      for (uint32_t x = 0; x < mWidth; ++x) {
        const SRgb c = At(x, y);
        const double v3[3] = {c.r, c.g, c.b};
        for (int s = 0; s < samples; ++s) {
          const double v = samples == 1 ? c.g : v3[s];
          const uint32_t q = uint32_t(std::lround(Clamp(v) * (bits == 8 ? 255 : 65535)));
          if (bits == 8) {
            *p++ = uint8_t(q);
          } else if (order == 1) {
            *p++ = uint8_t(q);
            *p++ = uint8_t(q >> 8);
          } else {
            *p++ = uint8_t(q >> 8);
            *p++ = uint8_t(q);
          }
        }
      }
    }
    return out;
  }

 private:
  static double Clamp(double v) { return v < 0 ? 0 : v > 1 ? 1 : v; }

  // A repeatable value in [-1, 1] for a point and a stream.
  double Noise(uint32_t x, uint32_t y, uint32_t stream) const {
    uint32_t h = x * 374761393u + y * 668265263u + stream * 2246822519u + mSeed * 3266489917u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return (h & 0xFFFF) / 32767.5 - 1.0;
  }

  // Lines of letters: each letter cell holds a few strokes (stems, bars, diagonals) of the ink
  // colour, with blank cells between words and a margin between lines.
  SRgb Text(uint32_t x, uint32_t y) const {
    const double paper = 0.93 + 0.01 * Noise(x, y, 1), ink = 0.12 + 0.02 * Noise(x, y, 2);
    const uint32_t lineHeight = 14, cell = 8;
    const uint32_t row = y / lineHeight, cy = y % lineHeight, column = x / cell, cx = x % cell;
    if (cy < 3 || cy > 11 || x < 6 || x + 6 > mWidth) return {paper, paper, paper};
    uint32_t letter = uint32_t((Noise(column, row, 3) + 1) * 1000);
    if (letter % 7 == 0) return {paper, paper, paper};  // a space between words
    const uint32_t h = cy - 3;                          // 0..8 inside the letter
    bool on = false;
    if (letter & 1) on |= cx == 1;                       // left stem
    if (letter & 2) on |= cx == 5;                       // right stem
    if (letter & 4) on |= h == 0 && cx >= 1 && cx <= 5;  // top bar
    if (letter & 8) on |= h == 4 && cx >= 1 && cx <= 5;  // middle bar
    if (letter & 16) on |= h == 8 && cx >= 1 && cx <= 5;  // bottom bar
    if (letter & 32) on |= cx == 1 + h / 2;               // diagonal
    const double v = on ? ink : paper;
    return {v, v, v};
  }

  // Smooth shading over the frame, two soft round shapes and fine noise.
  SRgb Photo(uint32_t x, uint32_t y) const {
    const double u = double(x) / mWidth, v = double(y) / mHeight;
    double base = 0.15 + 0.6 * u * (1 - 0.4 * v) + 0.15 * std::sin(6.0 * v + 2.0 * u);
    const double d1 = (u - 0.3) * (u - 0.3) + (v - 0.4) * (v - 0.4);
    const double d2 = (u - 0.7) * (u - 0.7) + (v - 0.7) * (v - 0.7);
    base += 0.25 * std::exp(-d1 * 18) - 0.2 * std::exp(-d2 * 25);
    const double n = 0.02;
    return {base * 1.05 + n * Noise(x, y, 4), base + n * Noise(x, y, 5), base * 0.85 + 0.05 + n * Noise(x, y, 6)};
  }

  // Flat colours of a small palette: a background and overlapping discs and bars, with soft
  // one-pixel edges and slight print noise.
  SRgb Illustration(uint32_t x, uint32_t y) const {
    static const SRgb kPalette[6] = {{0.95, 0.85, 0.30}, {0.20, 0.45, 0.80}, {0.85, 0.20, 0.20},
                                     {0.15, 0.60, 0.25}, {0.10, 0.10, 0.15}, {0.98, 0.97, 0.95}};
    const double u = double(x) / mWidth, v = double(y) / mHeight, px = 1.0 / mWidth;
    SRgb c = kPalette[5];
    for (uint32_t k = 0; k < 14; ++k) {
      const double cx = (Noise(k, 0, 10) + 1) / 2, cy = (Noise(k, 1, 10) + 1) / 2;
      const double size = 0.05 + 0.08 * (Noise(k, 2, 10) + 1) / 2;
      // Signed distance to the shape's edge, in pixels; negative inside.
      double d = k % 2 ? std::sqrt((u - cx) * (u - cx) + (v - cy) * (v - cy)) - size
                       : std::fmax(std::fabs(u - cx) - size * 1.5, std::fabs(v - cy) - size * 0.4);
      d /= px;
      const double a = d < -0.5 ? 1 : d > 0.5 ? 0 : 0.5 - d;
      const SRgb& p = kPalette[k % 5];
      c = {c.r + a * (p.r - c.r), c.g + a * (p.g - c.g), c.b + a * (p.b - c.b)};
    }
    const double n = 0.008;
    return {c.r + n * Noise(x, y, 7), c.g + n * Noise(x, y, 8), c.b + n * Noise(x, y, 9)};
  }

  Kind mKind;
  uint32_t mWidth, mHeight, mSeed;
};
