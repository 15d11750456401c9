// One-bit pages drawn for the layout tests: blocks of text-like marks at known places.
#pragma once
#include <cstdint>
#include <vector>

#include "QBX4b.h"

class DrawnPage {
 public:
  DrawnPage(int width, int height, int dpi)
      : mWidth(width), mHeight(height), mDpi(dpi), mRowBytes((width + 7) / 8), mBits(size_t(mRowBytes) * height) {}

  void Set(int x, int y) { mBits[size_t(y) * mRowBytes + x / 8] |= uint8_t(0x80 >> (x % 8)); }
  bool Get(int x, int y) const { return mBits[size_t(y) * mRowBytes + x / 8] & (0x80 >> (x % 8)); }
  void Fill(int x0, int y0, int x1, int y1) {
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) Set(x, y);
  }
  // Lines of square glyphs: horizontal writing runs its lines down the block, vertical
  // writing its columns from right to left, glyphs `glyphGap` apart and lines `lineGap` apart.
  void Text(int x0, int y0, int x1, int y1, bool vertical, int glyph, int glyphGap, int lineGap) {
    int across = vertical ? x1 - x0 + 1 : y1 - y0 + 1, along = vertical ? y1 - y0 + 1 : x1 - x0 + 1;
    for (int a = 0; a * (glyph + lineGap) + glyph <= across; ++a)
      for (int b = 0; b * (glyph + glyphGap) + glyph <= along; ++b) {
        int l = a * (glyph + lineGap), g = b * (glyph + glyphGap);
        int gx = vertical ? x1 - l - glyph + 1 : x0 + g, gy = vertical ? y0 + g : y0 + l;
        Fill(gx, gy, gx + glyph - 1, gy + glyph - 1);
      }
  }

  BSImage Image() const { return BSImage{mBits.data(), mRowBytes, mWidth, mHeight, mDpi, 1}; }
  int Width() const { return mWidth; }
  int Height() const { return mHeight; }

 private:
  int mWidth, mHeight, mDpi, mRowBytes;
  std::vector<uint8_t> mBits;
};
