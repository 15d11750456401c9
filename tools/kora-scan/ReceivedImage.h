// An image a host received whole, from a picture transfer.
#pragma once
#include <cstdint>
#include <vector>

struct SReceivedImage {
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t channels = 0;       // 1 grey or line art, 3 RGB
  uint32_t bitsPerSample = 0;  // 1, 8 or 16; 16-bit samples in the machine's order
  uint32_t rowBytes = 0;
  bool zeroIsWhite = false;    // line art whose set bits are black
  double xDpi = 0, yDpi = 0;
  std::vector<uint8_t> pixels;
};
