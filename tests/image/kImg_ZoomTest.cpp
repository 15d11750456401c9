// The resampler: its reference results in every pixel layout, its calling protocol and codes,
// and the fast row kernels against the plain ones.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "MacMemory.h"
#include "kImg_Zoom.h"
#include "kImg_ZoomFast.h"

namespace {

// A packed image of one or three 8 or 16-bit samples a pixel, samples kept as 32-bit values.
struct Image {
  uint32_t width = 0, height = 0;
  int bpp = 8;
  // Row by row from the top, with the three samples of a colour pixel side by side. The other
  // members index it without a bounds check, so it must hold width * height * Spp() entries before
  // they are used.
  std::vector<uint32_t> samples;

  int Spp() const { return (bpp == 24 || bpp == 48) ? 3 : 1; }
  bool Wide() const { return bpp == 16 || bpp == 48; }
  uint32_t Max() const { return Wide() ? 65535 : 255; }
  uint32_t& At(uint32_t x, uint32_t y, int c) {
    // The cast widens the product before it can overflow 32 bits. In a 24-bit image 5 pixels wide,
    // pixel (1, 2) sample 1 is at (2 * 5 + 1) * 3 + 1 = 34.
    return samples[(size_t(y) * width + x) * Spp() + c];
  }
  uint32_t At(uint32_t x, uint32_t y, int c) const {
    return samples[(size_t(y) * width + x) * Spp() + c];
  }
  // Rows are packed without padding: 3 pixels at 48 bits take 3 * 3 * 2 = 18 bytes.
  size_t RowBytes() const { return size_t(width) * Spp() * (Wide() ? 2 : 1); }

  void PackRow(uint32_t y, std::vector<unsigned char>& out) const {
    // Sizing the buffer here lets callers pass an empty vector or reuse one from another row.
    out.assign(RowBytes(), 0);
    const uint32_t* s = &samples[size_t(y) * width * Spp()];
    for (size_t i = 0; i < size_t(width) * Spp(); ++i) {
      if (Wide()) {
        uint16_t v = uint16_t(s[i]);
        // Copied as bytes in the machine's own order, because a byte buffer need not be aligned
        // for 16-bit access.
        std::memcpy(&out[2 * i], &v, 2);
      } else {
        out[i] = uint8_t(s[i]);
      }
    }
  }
};

// Fills an image with pseudo-random samples that depend only on the size, the layout and the seed,
// so a failing case gives the same pixels on the next run.
Image MakeImage(uint32_t w, uint32_t h, int bpp, uint32_t seed) {
  Image im;
  im.width = w;
  im.height = h;
  im.bpp = bpp;
  im.samples.resize(size_t(w) * h * im.Spp());
  uint32_t state = seed * 2654435761u + 1;
  for (auto& s : im.samples) {
    state = state * 1664525u + 1013904223u;
    // The lowest bit of this generator simply alternates, since multiplier and increment are both
    // odd, so the low 8 bits are dropped. The 24 left divide evenly into 256 or 65536 values, so
    // the remainder favours none of them.
    s = (state >> 8) % (im.Max() + 1);
  }
  return im;
}

// The inverse of PackRow: widens one packed row into row y of an image whose samples are already
// sized.
void UnpackRow(const std::vector<unsigned char>& row, Image& im, uint32_t y) {
  for (size_t i = 0; i < size_t(im.width) * im.Spp(); ++i) {
    uint32_t v;
    if (im.Wide()) {
      uint16_t w;
      std::memcpy(&w, &row[2 * i], 2);
      v = w;
    } else {
      v = row[i];
    }
    im.samples[size_t(y) * im.width * im.Spp() + i] = v;
  }
}

// Streams the whole image through the resampler as a caller does: send each row, read while
// rows are ready. Rows are generated on demand when the source is given as a function.
Image Zoom(uint32_t sw, uint32_t sh, int bpp, const std::function<void(uint32_t, Image&)>& row,
           uint32_t dw, uint32_t dh) {
  Image out;
  out.width = dw;
  out.height = dh;
  out.bpp = bpp;
  // UnpackRow writes into existing entries, so the whole image is sized first; rows that never
  // arrive stay zero.
  out.samples.assign(size_t(dw) * dh * out.Spp(), 0);
  kZoomInfo* z = nullptr;
  EXPECT_EQ(kImg_ZoomOpen(&z, dw, dh, sw, sh, bpp), 0);
  // A failed EXPECT does not stop the function, and ASSERT cannot be used in one that returns a
  // value, so a failed open leaves here before the null block is used.
  if (!z) return out;
  // One source row is held at a time, which is why the packing below reads row 0 whatever y is.
  Image line;
  line.width = sw;
  line.height = 1;
  line.bpp = bpp;
  line.samples.resize(size_t(sw) * line.Spp());
  std::vector<unsigned char> packed;
  std::vector<unsigned char> dst(out.RowBytes());
  uint32_t rowsOut = 0;
  for (uint32_t y = 0; y < sh; ++y) {
    row(y, line);
    line.PackRow(0, packed);
    // Starting from -1 means a send that fails without storing a count skips the read loop.
    long ready = -1;
    EXPECT_EQ(kImg_ZoomSend(z, packed.data(), &ready), 0);
    // Every ready row is read before the next send, because a send is refused while one is
    // waiting. Each read must lower the count by exactly one, and a failed read that leaves
    // remaining at -1 ends the loop.
    while (ready > 0) {
      long remaining = -1;
      EXPECT_EQ(kImg_ZoomRead(z, dst.data(), &remaining), 0);
      EXPECT_EQ(remaining, ready - 1);
      ready = remaining;
      // A surplus row is counted but not stored, so it shows up in the check against dh instead of
      // writing past the image.
      if (rowsOut < dh) UnpackRow(dst, out, rowsOut);
      ++rowsOut;
    }
  }
  EXPECT_EQ(rowsOut, dh);
  EXPECT_EQ(kImg_ZoomClose(&z), 0);
  EXPECT_EQ(z, nullptr);
  return out;
}

Image Zoom(const Image& src, uint32_t dw, uint32_t dh) {
  return Zoom(
      src.width, src.height, src.bpp,
      [&](uint32_t y, Image& line) {
        // The streaming overload has already sized the line to one source row, so its length sets
        // how much is copied.
        std::memcpy(line.samples.data(), &src.samples[size_t(y) * src.width * src.Spp()],
                    line.samples.size() * sizeof(uint32_t));
      },
      dw, dh);
}

using Expect = std::function<uint32_t(const Image& s, uint32_t x, uint32_t y, int c)>;

// One resize from sw x sh to dw x dh, with a function that computes any output sample straight
// from the source. Its divisions truncate, so the resampler has to match the rounding exactly.
struct Reference {
  const char* name;
  uint32_t sw, sh, dw, dh;
  Expect expect;
};

// The results the method promises, each on one axis with the other kept, then on both.
const std::vector<Reference>& References() {
  static const std::vector<Reference> refs = {
      {"same size", 5, 3, 5, 3, [](const Image& s, uint32_t x, uint32_t y, int c) { return s.At(x, y, c); }},
      {"halve, folded", 12, 8, 6, 4,
       [](const Image& s, uint32_t x, uint32_t y, int c) {
         // The fold sums all four samples and divides once. With 0, 1 above 1, 2 that gives 4 / 4
         // = 1, where halving each axis in turn would truncate to 0.
         return (s.At(2 * x, 2 * y, c) + s.At(2 * x + 1, 2 * y, c) + s.At(2 * x, 2 * y + 1, c) +
                 s.At(2 * x + 1, 2 * y + 1, c)) / 4;
       }},
      {"3 to 2 across", 3, 2, 2, 2,
       [](const Image& s, uint32_t x, uint32_t y, int c) {
         // Each output pixel covers one and a half source pixels, so the weights in halves are 2
         // and 1 with a sum of 3. Samples 10, 20, 40 give 40 / 3 = 13 and 100 / 3 = 33.
         return x == 0 ? (2 * s.At(0, y, c) + s.At(1, y, c)) / 3 : (s.At(1, y, c) + 2 * s.At(2, y, c)) / 3;
       }},
      {"3 to 2 down", 2, 3, 2, 2,
       [](const Image& s, uint32_t x, uint32_t y, int c) {
         return y == 0 ? (2 * s.At(x, 0, c) + s.At(x, 1, c)) / 3 : (s.At(x, 1, c) + 2 * s.At(x, 2, c)) / 3;
       }},
      {"10 to 3 across", 10, 1, 3, 1,
       [](const Image& s, uint32_t x, uint32_t, int c) {
         auto p = [&](uint32_t i) { return s.At(i, 0, c); };
         // Each output covers 10/3 source pixels. Counted in thirds the weights add up to 10, and
         // pixels 3 and 6 are shared between neighbours: 1 + 2 thirds and 2 + 1 thirds.
         if (x == 0) return (3 * p(0) + 3 * p(1) + 3 * p(2) + p(3)) / 10;
         if (x == 1) return (2 * p(3) + 3 * p(4) + 3 * p(5) + 2 * p(6)) / 10;
         return (p(6) + 3 * p(7) + 3 * p(8) + 3 * p(9)) / 10;
       }},
      {"10 to 3 down", 1, 10, 1, 3,
       [](const Image& s, uint32_t, uint32_t y, int c) {
         auto p = [&](uint32_t i) { return s.At(0, i, c); };
         if (y == 0) return (3 * p(0) + 3 * p(1) + 3 * p(2) + p(3)) / 10;
         if (y == 1) return (2 * p(3) + 3 * p(4) + 3 * p(5) + 2 * p(6)) / 10;
         return (p(6) + 3 * p(7) + 3 * p(8) + 3 * p(9)) / 10;
       }},
      {"3 to 5 across", 3, 2, 5, 2,
       [](const Image& s, uint32_t x, uint32_t y, int c) {
         // Enlarging lines up the first and last pixels of both sides, so the step is (3 - 1) / (5
         // - 1) = 1/2. Even outputs fall on a source pixel and odd ones halfway: x = 3 averages
         // pixels 1 and 2.
         return x % 2 == 0 ? s.At(x / 2, y, c) : (s.At(x / 2, y, c) + s.At(x / 2 + 1, y, c)) / 2;
       }},
      {"3 to 5 down", 2, 3, 2, 5,
       [](const Image& s, uint32_t x, uint32_t y, int c) {
         return y % 2 == 0 ? s.At(x, y / 2, c) : (s.At(x, y / 2, c) + s.At(x, y / 2 + 1, c)) / 2;
       }},
      {"3 to 5 both ways", 3, 3, 5, 5,
       [](const Image& s, uint32_t x, uint32_t y, int c) {
         // Works across first and then down, truncating after each. The order of the two divisions
         // is part of the expected result.
         auto h = [&](uint32_t row) {
           return x % 2 == 0 ? s.At(x / 2, row, c) : (s.At(x / 2, row, c) + s.At(x / 2 + 1, row, c)) / 2;
         };
         // The row after is asked for only when y is odd, so the largest index is 3 / 2 + 1 = 2,
         // the last source row.
         return y % 2 == 0 ? h(y / 2) : (h(y / 2) + h(y / 2 + 1)) / 2;
       }},
      {"one pixel wide", 1, 2, 4, 2, [](const Image& s, uint32_t, uint32_t y, int c) { return s.At(0, y, c); }},
      {"one row high", 2, 1, 2, 3, [](const Image& s, uint32_t x, uint32_t, int c) { return s.At(x, 0, c); }},
      {"one pixel", 1, 1, 3, 4, [](const Image& s, uint32_t, uint32_t, int c) { return s.At(0, 0, c); }},
  };
  return refs;
}

void ExpectMatches(const Image& src, const Image& out, const Expect& expect, const std::string& what) {
  // The limit keeps a broken layout from flooding the log. It is tested before each pixel, not
  // each sample, so a three-sample pixel can carry the count from 4 to 7.
  int failures = 0;
  for (uint32_t y = 0; y < out.height && failures < 5; ++y)
    for (uint32_t x = 0; x < out.width && failures < 5; ++x)
      for (int c = 0; c < out.Spp(); ++c) {
        const uint32_t want = expect(src, x, y, c);
        if (out.At(x, y, c) != want) {
          ++failures;
          ADD_FAILURE() << what << ": pixel (" << x << ", " << y << ") sample " << c << " is "
                        << out.At(x, y, c) << ", expected " << want;
        }
      }
}

// The parameter is the number of bits per pixel.
class ZoomLayouts : public ::testing::TestWithParam<int> {};

TEST_P(ZoomLayouts, GivesTheReferenceResults) {
  const int bpp = GetParam();
  uint32_t seed = 1;
  for (const auto& r : References()) {
    // The seed moves on with each entry, so inserting a reference in the middle of the list
    // changes the pixels of those after it.
    const Image src = MakeImage(r.sw, r.sh, bpp, seed++);
    ExpectMatches(src, Zoom(src, r.dw, r.dh), r.expect, r.name);
  }
}

// Without the fold each axis divides on its own, which truncates twice.
TEST_P(ZoomLayouts, HalvesWithoutFoldWhenTheDivisorsWouldOverflow) {
  const int bpp = GetParam();
  const bool wide = bpp == 16 || bpp == 48;
  // Width times height just above the bound: 65536 for 16-bit samples, 16777216 for 8-bit.
  const uint32_t w = wide ? 512 : 8192;
  // 512 * 130 = 66560 and 8192 * 2050 = 16793600; 128 and 2048 rows would land exactly on the
  // bounds. Both sides stay even so that each output pixel still covers a whole 2 x 2 block.
  const uint32_t h = wide ? 130 : 2050;
  const Image src = MakeImage(w, h, bpp, 7);
  const Image out = Zoom(src, w / 2, h / 2);
  ExpectMatches(src, out,
                [](const Image& s, uint32_t x, uint32_t y, int c) {
                  // Samples 0, 1 above 1, 2 give top 0 and bottom 1, hence 0, where the folded sum
                  // would give 1. The test therefore tells the two methods apart.
                  const uint32_t top = (s.At(2 * x, 2 * y, c) + s.At(2 * x + 1, 2 * y, c)) / 2;
                  const uint32_t bottom = (s.At(2 * x, 2 * y + 1, c) + s.At(2 * x + 1, 2 * y + 1, c)) / 2;
                  return (top + bottom) / 2;
                },
                "halve, not folded");
}

INSTANTIATE_TEST_SUITE_P(Bits, ZoomLayouts, ::testing::Values(8, 16, 24, 48),
                         [](const auto& info) { return std::to_string(info.param) + "bit"; });

TEST(Zoom, RefusesBadSizesAndLayoutsLeavingThePointerNull) {
  struct Case {
    // Destination comes before source, in the argument order of kImg_ZoomOpen.
    long dw, dh, sw, sh, bpp, code;
  } cases[] = {
      {4, 4, 4, 4, 32, kZoomErrParam}, {4, 4, 4, 4, 1, kZoomErrParam},
      {0, 4, 4, 4, 8, kZoomErrParam},  {4, 4, 4, 0, 24, kZoomErrParam},
      {4, -1, 4, 4, 8, kZoomErrParam}, {4, 4, 65537, 4, 16, kZoomErrDivisor},
      {4, 4, 4, 65537, 48, kZoomErrDivisor}, {4, 4, 16777217, 4, 8, kZoomErrDivisor},
  };
  for (const auto& c : cases) {
    // A non-null start value shows that a refused open clears the pointer itself. The address is a
    // marker and is not dereferenced here.
    kZoomInfo* z = reinterpret_cast<kZoomInfo*>(&cases);
    const long live = KoraMemLiveHandles();
    EXPECT_EQ(kImg_ZoomOpen(&z, c.dw, c.dh, c.sw, c.sh, c.bpp), c.code)
        << c.dw << "x" << c.dh << " from " << c.sw << "x" << c.sh << " at " << c.bpp;
    EXPECT_EQ(z, nullptr);
    EXPECT_EQ(KoraMemLiveHandles(), live);
  }
  kZoomInfo* z = nullptr;
  // Each axis is held to the bound separately: this opens although the product of the two sides is
  // 2^32.
  EXPECT_EQ(kImg_ZoomOpen(&z, 4, 4, 65536, 65536, 16), 0) << "the bound itself is allowed";
  kImg_ZoomClose(&z);
}

TEST(Zoom, FreesWhatItMadeWhenMemoryRunsOut) {
  const long live = KoraMemLiveHandles();
  // The open must fail for each setting from 0 to 4 and bring the handle count back to its
  // starting value, so whatever was allocated before the failure has to be released.
  for (long after = 0; after < 5; ++after) {
    KoraMemSetFailAfter(after);
    kZoomInfo* z = nullptr;
    EXPECT_EQ(kImg_ZoomOpen(&z, 100, 50, 200, 100, 24), kZoomErrState) << after;
    // The setting belongs to no block and would outlast this step, so it is reset before the
    // checks.
    KoraMemSetFailAfter(-1);
    EXPECT_EQ(z, nullptr);
    EXPECT_EQ(KoraMemLiveHandles(), live);
  }
}

TEST(Zoom, RefusesSendsAndReadsOutOfOrderWithoutChangingAnything) {
  // Source and destination are the same size, so each send readies exactly one row and the output
  // can be compared with the input bytes.
  const Image src = MakeImage(3, 2, 8, 3);
  std::vector<unsigned char> r0, r1, out(3);
  src.PackRow(0, r0);
  src.PackRow(1, r1);
  kZoomInfo* z = nullptr;
  ASSERT_EQ(kImg_ZoomOpen(&z, 3, 2, 3, 2, 8), 0);
  long n = -1;
  EXPECT_EQ(kImg_ZoomRead(z, out.data(), &n), kZoomErrState) << "nothing ready yet";
  EXPECT_EQ(kImg_ZoomSend(z, nullptr, &n), kZoomErrState) << "no row";
  ASSERT_EQ(kImg_ZoomSend(z, r0.data(), &n), 0);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(kImg_ZoomSend(z, r1.data(), &n), kZoomErrState) << "a row is still ready";
  EXPECT_EQ(kImg_ZoomRead(z, nullptr, &n), kZoomErrState) << "nowhere to write";
  ASSERT_EQ(kImg_ZoomRead(z, out.data(), &n), 0);
  // The refused send of r1 came while r0 was waiting; getting r0 back shows that it did not
  // overwrite the pending row.
  EXPECT_EQ(out, r0);
  EXPECT_EQ(n, 0);
  ASSERT_EQ(kImg_ZoomSend(z, r1.data(), &n), 0);
  ASSERT_EQ(kImg_ZoomRead(z, out.data(), &n), 0);
  EXPECT_EQ(out, r1);
  EXPECT_EQ(kImg_ZoomSend(z, r1.data(), &n), kZoomErrState) << "all rows sent";
  EXPECT_EQ(kImg_ZoomSend(nullptr, r1.data(), &n), kZoomErrState);
  EXPECT_EQ(kImg_ZoomRead(nullptr, out.data(), &n), kZoomErrState);
  EXPECT_EQ(kImg_ZoomClose(&z), 0);
  EXPECT_EQ(kImg_ZoomClose(&z), 0) << "a null block is accepted";
}

TEST(Zoom, EnlargingDownwardsReadiesRowsFromTheSecondSourceRowOn) {
  const Image src = MakeImage(2, 3, 8, 4);
  kZoomInfo* z = nullptr;
  ASSERT_EQ(kImg_ZoomOpen(&z, 2, 7, 2, 3, 8), 0);
  std::vector<unsigned char> row, out(2);
  std::vector<long> readies;
  for (uint32_t y = 0; y < 3; ++y) {
    src.PackRow(y, row);
    long ready = 0;
    ASSERT_EQ(kImg_ZoomSend(z, row.data(), &ready), 0);
    readies.push_back(ready);
    // Each read stores the new count in left. A failed read ends the test, so the loop cannot run
    // on.
    for (long left = ready; left > 0;) ASSERT_EQ(kImg_ZoomRead(z, out.data(), &left), 0);
  }
  // An enlarged row is blended from two neighbouring source rows, so the first row alone completes
  // nothing.
  EXPECT_EQ(readies[0], 0);
  EXPECT_GE(readies[1], 1);
  EXPECT_GE(readies[2], 1);
  // The step is 2 / 6 = 1/3, so output row 3 falls exactly on source row 1 and could come with
  // either send. Only the total is fixed.
  EXPECT_EQ(readies[1] + readies[2], 7);
  kImg_ZoomClose(&z);
}

TEST(Zoom, Read2WritesEachPixelAStepAfterTheOneBefore) {
  const Image src = MakeImage(3, 1, 48, 5);
  std::vector<unsigned char> row;
  src.PackRow(0, row);
  kZoomInfo* z = nullptr;
  ASSERT_EQ(kImg_ZoomOpen(&z, 3, 1, 3, 1, 48), 0);
  long n = 0;
  ASSERT_EQ(kImg_ZoomSend(z, row.data(), &n), 0);
  const long step = 20;  // a column of a turned image, 20 bytes a row
  // The filler makes stray writes visible: pixels take 6 bytes at offsets 0, 20 and 40, and the
  // byte after each must still be 0xEE.
  std::vector<unsigned char> column(3 * step, 0xEE);
  ASSERT_EQ(kImg_ZoomRead2(z, column.data(), step, &n), 0);
  for (int x = 0; x < 3; ++x) {
    EXPECT_EQ(std::memcmp(&column[x * step], &row[x * 6], 6), 0) << x;
    EXPECT_EQ(column[x * step + 6], 0xEE) << "nothing written between pixels";
  }
  kImg_ZoomClose(&z);
}

// The fast kernels (both builds) against the plain ones, over every kind of axis, with and
// without the fold.
TEST(Zoom, FastKernelsGiveThePlainResults) {
  struct Size {
    uint32_t sw, sh, dw, dh;
  } sizes[] = {
      {4960, 3, 2480, 2}, {4960, 4, 9920, 7},   {100, 100, 50, 50},  {101, 99, 50, 33},
      {37, 41, 100, 90},  {640, 8, 1, 3},       {1, 9, 640, 4},      {333, 5, 333, 11},
      {64, 64, 64, 64},   {97, 13, 31, 13},     {1000, 2, 999, 2},   {999, 3, 1000, 3},
      {300, 300, 75, 75}, {260, 260, 130, 130}, {2480, 3, 4960, 5},  {17, 2, 8, 1},
  };
  uint32_t seed = 11;
  for (int bpp : {8, 16, 24, 48}) {
    for (const auto& s : sizes) {
      const Image src = MakeImage(s.sw, s.sh, bpp, seed++);
      // The kernel choice is a global setting, not an argument of Zoom, so it is made before the
      // call and covers the open, the sends and the reads.
      kImg_ZoomUseKernels(kZoomPlainKernels);
      const Image plain = Zoom(src, s.dw, s.dh);
      // The best kernels come last and so stay selected when the test ends.
      for (auto kernels : {kZoomBaseKernels, kZoomBestKernels}) {
        kImg_ZoomUseKernels(kernels);
        const Image fast = Zoom(src, s.dw, s.dh);
        EXPECT_EQ(plain.samples, fast.samples) << (kernels == kZoomBaseKernels ? "base" : "best")
            << " kernels, " << bpp << " bit, " << s.sw << "x" << s.sh << " to " << s.dw << "x" << s.dh;
      }
    }
  }
}

// Halving both axes without the fold has a direct fast path. The sizes that take it are large
// for 8-bit samples (the fold holds up to 2^24 source pixels), so a plain block and a fast one
// are fed the same rows side by side and their rows compared as they come, by row and by
// column (Read2).
TEST(Zoom, DirectHalvingGivesThePlainResults) {
  struct Case {
    int bpp;
    // Each source area exceeds the fold's bound: 8388610 * 2 = 16777220 against 16777216, 1030 *
    // 66 = 67980 against 65536. All but the last halve to an odd width, such as 513, which leaves
    // a remainder for a kernel that takes several pixels at once.
    uint32_t sw, sh;
  } cases[] = {{8, 8388610, 2}, {24, 8194, 2048}, {16, 1026, 130}, {48, 1030, 66}, {48, 4960, 16}};
  for (const Case& c : cases) {
    for (auto kernels : {kZoomBaseKernels, kZoomBestKernels}) {
      for (bool column : {false, true}) {
        // By column, two spare bytes follow each pixel: a 24-bit pixel takes 3 bytes and the step
        // is 5. Both buffers start as zeros and are compared whole, so a write into the gaps by
        // one side alone also counts as a difference.
        const long pixel = c.bpp / 8, step = column ? pixel + 2 : pixel;
        const uint32_t dw = c.sw / 2, dh = c.sh / 2;
        kZoomInfo *plain = nullptr, *fast = nullptr;
        // Both blocks are open at once but share the one global kernel choice, so it is set again
        // before each call made on either.
        kImg_ZoomUseKernels(kZoomPlainKernels);
        ASSERT_EQ(kImg_ZoomOpen(&plain, dw, dh, c.sw, c.sh, c.bpp), 0);
        kImg_ZoomUseKernels(kernels);
        ASSERT_EQ(kImg_ZoomOpen(&fast, dw, dh, c.sw, c.sh, c.bpp), 0);
        std::vector<unsigned char> row(size_t(c.sw) * pixel), want(size_t(dw) * step), got(size_t(dw) * step);
        uint32_t state = c.sw + c.sh + c.bpp, rows = 0;
        for (uint32_t y = 0; y < c.sh; ++y) {
          for (unsigned char& b : row) b = uint8_t((state = state * 1664525u + 1013904223u) >> 24);
          long ready = 0, readyFast = 0, left = 0;
          kImg_ZoomUseKernels(kZoomPlainKernels);
          ASSERT_EQ(kImg_ZoomSend(plain, row.data(), &ready), 0);
          kImg_ZoomUseKernels(kernels);
          ASSERT_EQ(kImg_ZoomSend(fast, row.data(), &readyFast), 0);
          ASSERT_EQ(ready, readyFast) << "row " << y;
          // An output row needs two source rows. The first of a pair readies nothing, and the
          // second readies one row, which the single read below takes.
          if (!ready) continue;
          kImg_ZoomUseKernels(kZoomPlainKernels);
          ASSERT_EQ(column ? kImg_ZoomRead2(plain, want.data(), step, &left) : kImg_ZoomRead(plain, want.data(), &left),
                    0);
          kImg_ZoomUseKernels(kernels);
          ASSERT_EQ(column ? kImg_ZoomRead2(fast, got.data(), step, &left) : kImg_ZoomRead(fast, got.data(), &left), 0);
          if (want != got) {
            ADD_FAILURE() << c.bpp << " bit, " << c.sw << "x" << c.sh << ", row " << rows
                          << (kernels == kZoomBaseKernels ? ", base" : ", best") << (column ? ", by column" : "");
            // Stops at the first differing row but still reaches the closes below. The row count
            // then falls short of dh and is reported as well.
            break;
          }
          ++rows;
        }
        EXPECT_EQ(rows, dh);
        kImg_ZoomClose(&plain);
        kImg_ZoomClose(&fast);
      }
    }
  }
  kImg_ZoomUseKernels(kZoomBestKernels);
}

}  // namespace
