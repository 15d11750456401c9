// The card-or-photo test on small hand-made glasses at 75 dpi, where the strip is column 15,
// rows 75 to 749 (0.2 inch across, 1 to 10 inches down). The strip's samples are set to one
// value and everything around it to another, so reading a row or column too many shows.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "CMultiMode.h"

namespace {

constexpr long kX = 15, kTop = 75, kBottom = 750;

struct Glass {
  EColorMode mode;
  unsigned long width, height;
  std::vector<unsigned char> pixels;
  size_t samples() const { return IsColorMode(mode) ? 3 : 1; }
  size_t bytes() const { return Is16bitMode(mode) ? 2 : 1; }
  void Put(long x, long y, size_t c, unsigned v) {
    unsigned char* p = pixels.data() + (size_t(y) * width + size_t(x)) * samples() * bytes() + c * bytes();
    if (bytes() == 2) {
      const uint16_t w = uint16_t(v);
      std::memcpy(p, &w, 2);
    } else {
      *p = (unsigned char)v;
    }
  }
};

// A glass of the mode whose samples are `around`, with the strip (moved by dx, dy) at `strip`;
// channel `odd` of the strip, when not -1, at `oddValue`.
Glass Make(EColorMode mode, unsigned long w, unsigned long h, unsigned around, unsigned strip, int odd = -1,
           unsigned oddValue = 0, long dx = 0, long dy = 0) {
  Glass g{mode, w, h, {}};
  g.pixels.assign(size_t(w) * h * g.samples() * g.bytes(), 0);
  for (unsigned long y = 0; y < h; ++y)
    for (unsigned long x = 0; x < w; ++x)
      for (size_t c = 0; c < g.samples(); ++c) g.Put(long(x), long(y), c, around);
  for (long y = kTop - dy; y < kBottom - dy; ++y) {
    if (y < 0 || y >= long(h)) continue;
    for (size_t c = 0; c < g.samples(); ++c) g.Put(kX - dx, y, c, int(c) == odd ? oddValue : strip);
  }
  return g;
}

TEST(CardPhotoDistinction, TheStripIsDarkOnlyWhenEveryChannelsMeanIsBelowTheThreshold) {
  struct Case {
    const char* what;
    Glass glass;
    unsigned char threshold;
    const Rect* within;
    unsigned char expected;
  };
  static const Rect kWithin{20, 5, 800, 60};  // top, left, bottom, right of the glass
  const Case cases[] = {
      {"grey: a mean of 100 is below 101", Make(kColorModeGray, 40, 800, 0, 100), 101, nullptr, 1},
      {"grey: and not below 100 (a row or column more would drag it down)", Make(kColorModeGray, 40, 800, 0, 100),
       100, nullptr, 0},
      {"colour: all three channels dark", Make(kColorModeColor, 40, 800, 255, 100), 101, nullptr, 1},
      {"colour: one channel light is no card", Make(kColorModeColor, 40, 800, 0, 100, 2, 200), 150, nullptr, 0},
      {"grey 16: samples read as 16 bits and shifted", Make(kColorModeGray16, 40, 800, 0, 0x6400), 101, nullptr, 1},
      {"grey 16: and not below 100", Make(kColorModeGray16, 40, 800, 0, 0x64FF), 100, nullptr, 0},
      {"colour 48", Make(kColorModeColor48, 40, 800, 0xFFFF, 0x1000), 17, nullptr, 1},
      {"black and white never", Make(kColorModeGray, 40, 800, 0, 0), 255, nullptr, 0},
      {"an image cut out of the glass at (5, 20)", Make(kColorModeGray, 55, 780, 0, 100, -1, 0, 5, 20), 100,
       &kWithin, 0},
      {"the same, threshold above", Make(kColorModeGray, 55, 780, 0, 100, -1, 0, 5, 20), 101, &kWithin, 1},
      {"an image shorter than the strip's top", Make(kColorModeGray, 40, 60, 0, 0), 255, nullptr, 0},
      {"an image that ends inside the strip is read as far as it goes", Make(kColorModeGray, 40, 400, 0, 0), 1,
       nullptr, 1},
      {"an image narrower than the strip's column", Make(kColorModeGray, 10, 800, 0, 0), 255, nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Glass g = c.glass;
    const EColorMode mode = std::strcmp(c.what, "black and white never") == 0 ? kColorModeBW : g.mode;
    EXPECT_EQ(CMultiMode::CardPhotoDistinction(mode, 75, 75, g.width, g.height, g.pixels.data(), c.threshold,
                                               c.within),
              c.expected);
  }
}

// At 300 dpi the strip is column 60, rows 300 to 2999: only that column is dark.
TEST(CardPhotoDistinction, TheStripFollowsTheResolutionOfEachAxis) {
  std::vector<unsigned char> pixels(size_t(100) * 3000, 255);
  for (size_t y = 300; y < 3000; ++y) pixels[y * 100 + 60] = 10;
  EXPECT_EQ(CMultiMode::CardPhotoDistinction(kColorModeGray, 300, 300, 100, 3000, pixels.data(), 11, nullptr), 1);
  EXPECT_EQ(CMultiMode::CardPhotoDistinction(kColorModeGray, 150, 300, 100, 3000, pixels.data(), 11, nullptr), 0)
      << "at 150 dpi across the strip is column 30";
}

}  // namespace
