// Images of the filters' tests: 1 or 3 samples of 8 or 16 bits, each sample held as a 32-bit
// value, and the comparison that names the first differing sample.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace FilterTest {

struct Image {
  uint32_t width = 0, height = 0, spp = 1, bits = 8;
  std::vector<uint32_t> v;
  uint32_t Bpp() const { return spp * bits / 8; }
  uint32_t Max() const { return bits == 16 ? 65535 : 255; }
  uint32_t& At(int64_t x, int64_t y, uint32_t c) { return v[(size_t(y) * width + size_t(x)) * spp + c]; }
  uint32_t At(int64_t x, int64_t y, uint32_t c) const { return v[(size_t(y) * width + size_t(x)) * spp + c]; }
};

inline void ExpectSame(const Image& got, const Image& want, const std::string& what) {
  ASSERT_EQ(got.width, want.width) << what;
  ASSERT_EQ(got.height, want.height) << what;
  for (size_t i = 0; i < want.v.size(); ++i)
    if (got.v[i] != want.v[i]) {
      const size_t px = i / want.spp;
      FAIL() << what << ": first difference at x " << px % want.width << ", y " << px / want.width << ", sample "
             << i % want.spp << ": " << got.v[i] << " for " << want.v[i];
    }
}

}  // namespace FilterTest
