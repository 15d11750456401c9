// The convolution line filter and CFilter: edge handling, the lag and flush, and the codes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "CFilter.h"
#include "MacMemory.h"
#include "TableText.h"
#include "kImg_Filter.h"

namespace {

// Pins the transcribed table against accidental change.
constexpr uint32_t kKernelTableChecksum = 2697917475u;

// The taps are read row by row, and the list must hold w * h of them because the iterator is not
// checked. Places outside the kernel stay 0.
FilterParam Kernel(int w, int h, std::initializer_list<int> taps) {
  FilterParam k{};
  k.width = int8_t(w);
  k.height = int8_t(h);
  auto t = taps.begin();
  for (int r = 0; r < h; ++r)
    for (int c = 0; c < w; ++c) k.coefficient[r][c] = int8_t(*t++);
  return k;
}

// The device scanner's kernels.
FilterParam Smooth3x3() { return sFilterParam[0].kernel; }
// Entry 3 is 3 wide and 5 high, so its filter lags two lines where the 3 x 3 kernel of entry 0
// lags one.
FilterParam Smooth3x5() { return sFilterParam[3].kernel; }

// An image of bytesPerPixel 1, 2, 3 or 6, samples as 32-bit values.
struct Lines {
  // Here bpp counts bytes per pixel, not bits: 1 and 2 are grey, 3 and 6 colour, and 2 and 6 have
  // 16-bit samples.
  uint32_t width, height, bpp;
  // Samples lie row after row with the channels interleaved and no padding. Row() and SetRow()
  // convert to and from the byte lines the filter works on.
  std::vector<uint32_t> v;
  int Spp() const { return (bpp == 1 || bpp == 2) ? 1 : 3; }
  bool Wide() const { return bpp == 2 || bpp == 6; }
  uint32_t& At(uint32_t x, uint32_t y, int c = 0) { return v[(size_t(y) * width + x) * Spp() + c]; }
  uint32_t At(uint32_t x, uint32_t y, int c = 0) const { return v[(size_t(y) * width + x) * Spp() + c]; }
  // Bytes beyond the pixels are set to 0, so rowBytes may be larger than the pixels need, but not
  // smaller.
  std::vector<unsigned char> Row(uint32_t y, uint32_t rowBytes) const {
    std::vector<unsigned char> out(rowBytes, 0);
    for (uint32_t i = 0; i < width * Spp(); ++i) {
      const uint32_t s = v[size_t(y) * width * Spp() + i];
      if (Wide()) {
        const uint16_t w = uint16_t(s);
        std::memcpy(&out[2 * i], &w, 2);
      } else {
        out[i] = uint8_t(s);
      }
    }
    return out;
  }
  void SetRow(uint32_t y, const std::vector<unsigned char>& row) {
    for (uint32_t i = 0; i < width * Spp(); ++i) {
      uint32_t s = row[i];
      if (Wide()) {
        uint16_t w;
        std::memcpy(&w, &row[2 * i], 2);
        s = w;
      }
      v[size_t(y) * width * Spp() + i] = s;
    }
  }
};

Lines MakeLines(uint32_t w, uint32_t h, uint32_t bpp, uint32_t fill) {
  Lines l{w, h, bpp, {}};
  l.v.assign(size_t(w) * h * l.Spp(), fill);
  return l;
}

// Runs an image through CFilter the way the device scanner does, and records how many lines
// each call handed out.
Lines Filter(const Lines& in, const FilterParam& kernel, std::vector<unsigned long>* counts = nullptr) {
  // Four bytes more than the pixels need, so the filter has to keep width and row length apart.
  const uint32_t rowBytes = in.width * in.bpp + 4;
  CFilter filter;
  SFilterImageInfo info{rowBytes, in.width, in.height, in.bpp, const_cast<FilterParam*>(&kernel)};
  EXPECT_EQ(filter.Initialize(info), 0);
  // No 8-bit sample can equal 0xDEAD, so in those layouts a line that was never handed out stands
  // out in the comparison.
  Lines out = MakeLines(in.width, in.height, in.bpp, 0xDEAD);
  uint32_t got = 0;
  // The line buffer serves both ways: it carries a source line in and, when the count comes back
  // as 1, a finished line out. Finished lines arrive late but in order, so got, and not the number
  // of lines sent, is the row to store.
  auto take = [&](std::vector<unsigned char>& line, unsigned long count) {
    if (counts) counts->push_back(count);
    if (count == 1 && got < in.height) out.SetRow(got, line);
    got += uint32_t(count);
  };
  for (uint32_t y = 0; y < in.height; ++y) {
    std::vector<unsigned char> line = in.Row(y, rowBytes);
    // The count must be set to 1 before each call, because the call replaces it with the number of
    // lines handed out.
    unsigned long count = 1;
    EXPECT_EQ(filter.DoExecuteFilter(line.data(), &count), 0);
    take(line, count);
  }
  // The lines still waiting after the last one come out one a call.
  while (got < in.height) {
    std::vector<unsigned char> line(rowBytes, 0);
    unsigned long count = 1;
    EXPECT_EQ(filter.DoExecuteFilter(line.data(), &count), 0);
    // Without this exit a filter that stopped handing out lines would keep the loop running for
    // ever. The check after the loop then reports the shortfall.
    if (count == 0) break;
    take(line, count);
  }
  EXPECT_EQ(got, in.height);
  return out;
}

// Each entry against the text copy: flags, kind, resolutions and every tap of the kernel
// ("the same" repeats the kernel above).
TEST(Filter, KernelTableIsTheOneItsTextCopyPrints) {
  const KoraTextTable text = KoraReadTextTable("LineFilterKernels.txt", "sFilterParam");
  ASSERT_EQ(text.rows.size(), size_t(kFilterParamEntries));
  std::vector<long> taps;
  // The size and the taps are kept outside the loop because a row reading "the same" reuses those
  // of the row above. The first row therefore has to spell out its kernel.
  long width = 0, height = 0;
  for (size_t i = 0; i < text.rows.size(); ++i) {
    SCOPED_TRACE(i);
    const auto& row = text.rows[i];
    ASSERT_EQ(row.size(), 7u);
    const SFilterParamEntry& e = sFilterParam[i];
    EXPECT_EQ(long(e.enabled), std::stol(row[1]));
    EXPECT_EQ(long(e.kind), std::stol(row[2]));
    EXPECT_EQ(long(e.xResolution), std::stol(row[3]));
    EXPECT_EQ(long(e.yResolution), std::stol(row[4]));
    if (row[5] != "the same") {
      // The column holds two numbers, width and height, then a colon, then the taps row by row.
      const size_t colon = row[5].find(':');
      ASSERT_NE(colon, std::string::npos);
      const std::vector<long> size = KoraNumbers(row[5].substr(0, colon));
      ASSERT_EQ(size.size(), 2u);
      width = size[0];
      height = size[1];
      taps = KoraNumbers(row[5].substr(colon + 1));
      ASSERT_EQ(taps.size(), size_t(width * height));
    }
    EXPECT_EQ(e.kernel.width, width);
    EXPECT_EQ(e.kernel.height, height);
    long whole = 0;
    for (long y = 0; y < 10; ++y)
      for (long x = 0; x < 10; ++x) {
        // The whole 10 x 10 array is compared, so a stray tap outside the kernel's stated size is
        // caught as well.
        const long want = x < width && y < height ? taps[size_t(y * width + x)] : 0;
        EXPECT_EQ(e.kernel.coefficient[y][x], want) << "tap " << x << "," << y;
        whole += want;
      }
    EXPECT_EQ(whole, std::stol(row[6])) << "the divisor when whole";
  }
}

TEST(Filter, KernelTableHoldsSixDisabledEntries) {
  static_assert(kFilterParamEntries == 6);
  uint32_t sum = 0;
  for (const auto& e : sFilterParam) {
    EXPECT_EQ(e.enabled, 0);
    // Multiplying before each addition makes the sum depend on order, so two entries or unequal
    // taps changing places normally alter it. The arithmetic is unsigned and wraps by definition.
    sum = sum * 31 + e.kind * 7 + e.xResolution * 3 + e.yResolution;
    for (const auto& row : e.kernel.coefficient)
      for (int8_t tap : row) sum = sum * 3 + uint32_t(tap);
  }
  EXPECT_EQ(sum, kKernelTableChecksum);
  // The divisors when the kernel is whole.
  for (auto [entry, divisor] : {std::pair{0, 14}, {2, 14}, {3, 17}, {5, 17}}) {
    // Entry 0 has a centre of 6 and eight neighbours of 1, which makes 14.
    int taps = 0;
    for (const auto& row : sFilterParam[entry].kernel.coefficient)
      for (int8_t tap : row) taps += tap;
    EXPECT_EQ(taps, divisor) << entry;
  }
}

class FilterLayouts : public ::testing::TestWithParam<uint32_t> {};

TEST_P(FilterLayouts, LeavesAUniformImageAsItIsEdgesIncluded) {
  const uint32_t bpp = GetParam();
  // A flat image stays flat only if each pixel is divided by the taps that fell inside the image.
  // With a fixed divisor of 14 a corner would keep taps worth 9 and drop from 201 to 129.
  const uint32_t value = (bpp == 2 || bpp == 6) ? 51234 : 201;
  for (const FilterParam& k : {Smooth3x3(), Smooth3x5()}) {
    // Nine rows are more than either kernel has, as an image no taller than the kernel is passed
    // through unfiltered.
    const Lines in = MakeLines(7, 9, bpp, value);
    EXPECT_EQ(Filter(in, k).v, in.v) << int(k.height) << " rows";
  }
}

TEST_P(FilterLayouts, SpreadsABrightPixelOverItsNeighbours) {
  const uint32_t bpp = GetParam();
  // 140 and 140 * 257 are both multiples of 14, so the inner results come out without a remainder:
  // at 8 bits 60 for the centre and 10 for a neighbour.
  const uint32_t bright = (bpp == 2 || bpp == 6) ? 140 * 257 : 140;
  Lines in = MakeLines(6, 5, bpp, 0);
  for (int c = 0; c < in.Spp(); ++c) {
    in.At(2, 2, c) = bright;  // inside
    in.At(0, 0, c) = bright;  // in the corner
  }
  Lines out = Filter(in, Smooth3x3());
  for (int c = 0; c < in.Spp(); ++c) {
    EXPECT_EQ(out.At(2, 2, c), bright * 6 / 14);
    // Seven of the eight neighbours of (2, 2) are listed. The eighth, (1, 1), also touches the
    // bright corner and is checked by itself.
    for (auto [x, y] : {std::pair{1, 3}, {2, 3}, {3, 3}, {3, 2}, {1, 2}, {3, 1}, {2, 1}})
      EXPECT_EQ(out.At(x, y, c), bright / 14) << x << "," << y;
    // The corner keeps four taps (6 + 1 + 1 + 1); its neighbour (1, 1) is fed by both pixels.
    EXPECT_EQ(out.At(0, 0, c), bright * 6 / 9);
    // Pixel (1, 0) lacks the row above. Its centre 6 and five neighbours make 11, and 140 / 11
    // gives 12.
    EXPECT_EQ(out.At(1, 0, c), bright / 11) << "an edge pixel keeps six taps";
    EXPECT_EQ(out.At(1, 1, c), 2 * bright / 14);
    // The far corner has neither bright pixel within reach, so it must stay black.
    EXPECT_EQ(out.At(5, 4, c), 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(BytesPerPixel, FilterLayouts, ::testing::Values(1u, 2u, 3u, 6u),
                         [](const auto& info) { return std::to_string(info.param) + "bytes"; });

TEST(Filter, LagsHalfTheKernelAndFlushesWithTheLastLine) {
  Lines in = MakeLines(4, 6, 1, 0);
  for (uint32_t y = 0; y < 6; ++y)
    for (uint32_t x = 0; x < 4; ++x) in.At(x, y) = 10 * y;
  std::vector<unsigned long> counts;
  const Lines out = Filter(in, Smooth3x5(), &counts);
  // Lines 0 and 1 are held; line 2 releases the first; the last releases the rest, handed
  // out one a call.
  const std::vector<unsigned long> expected = {0, 0, 1, 1, 1, 1, 1, 1};
  // There are eight calls for six lines: six that send a line and two that only collect.
  EXPECT_EQ(counts, expected);
  // Over a vertical ramp each line is the mean of the rows under the kernel that exist.
  for (uint32_t y = 0; y < 6; ++y) {
    // Row 0 has three rows under the kernel, weighing 5, 3 and 3 across the three columns. That
    // gives (0 + 30 + 60) / 11 = 8, with the remainder dropped as in the filter.
    uint32_t sum = 0, div = 0;
    const int weight[5] = {1, 1, 3, 1, 1};  // centre column of the kernel, by row
    for (int r = 0; r < 5; ++r) {
      const int row = int(y) - 2 + r;
      if (row < 0 || row >= 6) continue;
      // Inner pixel (x = 1): all three columns; the side taps are 1.
      sum += (2 + weight[r]) * 10 * row;
      div += 2 + weight[r];
    }
    EXPECT_EQ(out.At(1, y), sum / div) << "row " << y;
  }
}

TEST(Filter, PassesAnImageNoTallerThanTheKernelThrough) {
  Lines in = MakeLines(5, 3, 3, 0);
  for (size_t i = 0; i < in.v.size(); ++i) in.v[i] = uint32_t(i * 7 % 256);
  std::vector<unsigned long> counts;
  // Three lines under a kernel of three rows come back unchanged and without delay, one for each
  // call, so a caller cannot assume that the first call returns nothing.
  EXPECT_EQ(Filter(in, Smooth3x3(), &counts).v, in.v);
  EXPECT_EQ(counts, (std::vector<unsigned long>{1, 1, 1}));
}

TEST(Filter, KeepsThePixelWhereNoTapIsLeft) {
  // Only the top-left tap is set: along the top row and left column it falls outside.
  const FilterParam k = Kernel(3, 3, {2, 0, 0, 0, 0, 0, 0, 0, 0});
  Lines in = MakeLines(4, 4, 1, 0);
  for (uint32_t y = 0; y < 4; ++y)
    for (uint32_t x = 0; x < 4; ++x) in.At(x, y) = 16 * y + x;
  Lines out = Filter(in, k);
  // Here no tap falls inside the image and the divisor would be 0, so the filter has to keep the
  // source pixel instead of dividing.
  EXPECT_EQ(out.At(0, 0), in.At(0, 0));
  EXPECT_EQ(out.At(3, 0), in.At(3, 0));
  EXPECT_EQ(out.At(0, 2), in.At(0, 2));
  // The single tap of 2 is divided by itself, so the value 17 moves unchanged from (1, 1) to (2,
  // 2).
  EXPECT_EQ(out.At(2, 2), in.At(1, 1)) << "inside, the one tap reads the upper-left pixel";
}

TEST(Filter, RefusesKernelsWithNegativeOrEvenSizedTapsAndBadSizes) {
  const FilterParam good = Smooth3x3();
  struct Case {
    const char* what;
    FilterParam kernel;
    long rowBytes, width, height, bpp;
  } cases[] = {
      {"negative tap", Kernel(3, 3, {1, 1, 1, 1, 8, 1, 1, -1, 1}), 16, 4, 8, 3},
      {"even width", Kernel(2, 3, {1, 1, 1, 1, 1, 1}), 16, 4, 8, 3},
      {"even height", Kernel(3, 2, {1, 1, 1, 1, 1, 1}), 16, 4, 8, 3},
      {"too wide", Kernel(1, 1, {1}), 16, 4, 8, 3},
      {"4 bytes a pixel", good, 16, 4, 8, 4},
      {"row shorter than its pixels", good, 11, 4, 8, 3},
      {"row longer than its buffer", good, 4096, 4, 8, 3},
      {"no width", good, 16, 0, 8, 3},
  };
  // The coefficient array is 10 wide, so Kernel() could not fill a kernel of 11 without writing
  // past a row. The width is therefore changed afterwards, on a kernel that has one tap.
  cases[3].kernel.width = 11;
  for (const auto& c : cases) {
    FilterInfo f{};
    EXPECT_EQ(kImg_FilterOpen(&f, c.rowBytes, c.width, c.height, c.bpp, &c.kernel), kFilterErrRefused) << c.what;
    // A refused open must leave the magic at 0, so that later calls on the same FilterInfo see it
    // as closed.
    EXPECT_EQ(f.magic, 0u) << c.what;
    CFilter filter;
    SFilterImageInfo info{uint32_t(c.rowBytes), uint32_t(c.width), uint32_t(c.height), uint32_t(c.bpp),
                          const_cast<FilterParam*>(&c.kernel)};
    // CFilter reports a refusal as -20005, whatever the reason was.
    EXPECT_EQ(filter.Initialize(info), -20005) << c.what;
  }
}

TEST(Filter, StaysClosedWhenItsBuffersCannotBeHad) {
  const FilterParam k = Smooth3x3();
  FilterInfo f{};
  // Comparing the number of live handles before and after shows that a failed open leaves no
  // buffer behind.
  const long live = KoraMemLiveHandles();
  // A count of 0 makes the very first allocation fail, and -1 turns the failures off again.
  KoraMemSetFailAfter(0);
  EXPECT_EQ(kImg_FilterOpen(&f, 12, 4, 8, 3, &k), kFilterErrMemory);
  KoraMemSetFailAfter(-1);
  EXPECT_EQ(KoraMemLiveHandles(), live);
  std::vector<unsigned char> line(12, 9);
  long ready = -1;
  // On a filter that never opened, sending and closing report that it is not open, while reading
  // reports that there is no line.
  EXPECT_EQ(kImg_FilterSend(&f, line.data(), &ready), kFilterErrNotOpen);
  EXPECT_EQ(kImg_FilterRead(&f, line.data(), &ready), kFilterErrNoLine);
  EXPECT_EQ(kImg_FilterClose(&f), kFilterErrNotOpen);

  CFilter filter;
  SFilterImageInfo info{12, 4, 8, 3, const_cast<FilterParam*>(&k)};
  KoraMemSetFailAfter(0);
  // -108 is the Memory Manager's memFullErr, kept distinct from the -20005 for bad parameters.
  EXPECT_EQ(filter.Initialize(info), -108);
  KoraMemSetFailAfter(-1);
  unsigned long count = 1;
  EXPECT_EQ(filter.DoExecuteFilter(line.data(), &count), -20005);
  // The count is cleared on failure too, so a caller that goes by the count does not take its own
  // input for a finished line.
  EXPECT_EQ(count, 0u);
}

TEST(Filter, RefusesLinesPastTheImageAndCountsOtherThanOne) {
  const FilterParam k = Smooth3x3();
  FilterInfo f{};
  ASSERT_EQ(kImg_FilterOpen(&f, 4, 4, 4, 1, &k), 0);
  std::vector<unsigned char> line(4, 50);
  long n = 0;
  for (int y = 0; y < 4; ++y) {
    // Send reports how many lines are ready and each read updates that number. The test empties
    // them before the next send, and the last send releases the held lines, so the loop may run
    // more than once.
    ASSERT_EQ(kImg_FilterSend(&f, line.data(), &n), 0);
    while (n > 0) ASSERT_EQ(kImg_FilterRead(&f, line.data(), &n), 0);
  }
  EXPECT_EQ(kImg_FilterRead(&f, line.data(), &n), kFilterErrNoLine);
  // Once the stated height has been sent, another line is refused although the filter is still
  // open and can be closed normally.
  EXPECT_EQ(kImg_FilterSend(&f, line.data(), &n), kFilterErrRefused) << "the image is complete";
  EXPECT_EQ(kImg_FilterClose(&f), 0);
  EXPECT_EQ(kImg_FilterClose(&f), kFilterErrNotOpen);

  CFilter filter;
  SFilterImageInfo info{4, 4, 4, 1, const_cast<FilterParam*>(&k)};
  ASSERT_EQ(filter.Initialize(info), 0);
  // Lines go through one at a time, so a count of 0 or 2 is refused even though the filter is
  // ready.
  for (unsigned long bad : {0ul, 2ul}) {
    unsigned long count = bad;
    EXPECT_EQ(filter.DoExecuteFilter(line.data(), &count), -20005) << bad;
  }
}

}  // namespace
