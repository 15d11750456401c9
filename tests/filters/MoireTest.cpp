// The descreen filter: its tables, its output against a direct weighted mean, band streaming,
// and its codes and state.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "FilterTeam.h"
#include "FilterTestImage.h"
#include "MacMemory.h"
#include "Moire.h"
#include "MoireTables.h"
#include "TableText.h"

namespace {

using Moire::s_bFilterPattern;
using Moire::s_DevName;

// Pin the transcribed tables against accidental change.
constexpr uint32_t kPatternChecksum = 2832205547u;
// Order-sensitive hash taken modulo 2^32: each value is folded in as sum * 31 + value, so two
// swapped rows change the result as surely as an altered number.
constexpr uint32_t kDeviceChecksum = 331350567u;

// Nine characters padded with seven blanks to the 16 a model code has in the table; the lookup
// compares the blanks too, so the bare nine characters find no model.
const char kModel[] = "RT-51300K       ";

using FilterTest::ExpectSame;
using FilterTest::Image;

// The same seed gives the same image on every run, so a failing case can be repeated from its seed
// and dimensions alone.
Image Noise(uint32_t w, uint32_t h, uint32_t spp, uint32_t bits, uint32_t seed) {
  Image im{w, h, spp, bits, std::vector<uint32_t>(size_t(w) * h * spp)};
  const uint32_t max = bits == 16 ? 65535 : 255;
  for (uint32_t& s : im.v) {
    seed = seed * 1664525u + 1013904223u;
    // The low bits of such a generator repeat with short periods, so they are dropped; the 24 left
    // still cover the 16-bit range.
    const uint32_t r = seed >> 8;
    s = r % 5 == 0 ? max : r % 7 == 0 ? 0 : r % (max + 1);  // extremes often, to test the sums
  }
  return im;
}

std::vector<uint8_t> Rows(const Image& im, uint32_t y0, uint32_t lines, uint32_t rowBytes) {
  // The bytes after the samples of a row keep 0xEE, so a filter that reads into the tail picks up
  // visible rubbish. The extra byte keeps the vector from being empty.
  std::vector<uint8_t> out(size_t(rowBytes) * lines + 1, 0xEE);
  for (uint32_t y = 0; y < lines; ++y)
    for (uint32_t i = 0; i < im.width * im.spp; ++i) {
      const uint32_t s = im.v[(size_t(y0 + y) * im.width) * im.spp + i];
      uint8_t* p = &out[size_t(y) * rowBytes + i * (im.bits / 8)];
      if (im.bits == 16) {
        // Copied by memcpy because a row length with three spare bytes can be odd, which leaves
        // every second row's 16-bit samples unaligned.
        const uint16_t w = uint16_t(s);
        std::memcpy(p, &w, 2);
      } else {
        *p = uint8_t(s);
      }
    }
  return out;
}

// The reverse of Rows: it takes width * spp samples from each row and skips the padding. The
// image's width, spp and bits must be set beforehand.
void AppendRows(Image* im, const uint8_t* p, uint32_t lines, uint32_t rowBytes) {
  for (uint32_t y = 0; y < lines; ++y, p += rowBytes)
    for (uint32_t i = 0; i < im->width * im->spp; ++i) {
      uint16_t w = 0;
      if (im->bits == 16) std::memcpy(&w, p + 2 * i, 2);
      im->v.push_back(im->bits == 16 ? w : p[i]);
    }
  // Height grows with the samples, so v holds width * height * spp values after every band, even
  // one of zero lines.
  im->height += lines;
}

// The weighted mean over the pattern's taps that lie in the image cut to whole reduce blocks.
Image Reference(const Image& src, int pattern, uint32_t rx, uint32_t ry) {
  // Patterns lie one after another, each 13 rows of 13 weights.
  const uint8_t* p = s_bFilterPattern + pattern * Moire::kPatternSize;
  // Columns and rows past the last whole block count as outside the image: a width of 23 reduced
  // by 4 gives 20, so columns 20 to 22 contribute to no output pixel.
  const int64_t wc = rx * (src.width / rx), hc = ry * (src.height / ry);
  Image out{uint32_t(wc / rx), uint32_t(hc / ry), src.spp, src.bits, {}};
  out.v.resize(size_t(out.width) * out.height * out.spp);
  for (uint32_t oy = 0; oy < out.height; ++oy)
    for (uint32_t ox = 0; ox < out.width; ++ox)
      for (uint32_t c = 0; c < src.spp; ++c) {
        uint64_t sum = 0, present = 0;
        for (int r = 0; r < 13; ++r)
          for (int k = 0; k < 13; ++k) {
            const uint32_t w = p[r * 13 + k];
            // The centre tap (row 6, column 6) falls on the first pixel of the reduce block:
            // output column 2 at a factor of 4 is centred on source column 8. Signed arithmetic is
            // needed because taps left of or above the image have negative coordinates.
            const int64_t sx = int64_t(ox) * rx + k - 6, sy = int64_t(oy) * ry + r - 6;
            // A tap outside the image is left out of both the sum and the weight, so borders are
            // averaged over what exists and are not darkened.
            if (!w || sx < 0 || sy < 0 || sx >= wc || sy >= hc) continue;
            sum += w * src.At(uint32_t(sx), uint32_t(sy), c);
            present += w;
          }
        // The division rounds down, and the filter has to match it exactly. The divisor cannot be
        // zero: the centre tap has a weight and its pixel lies inside the cut image.
        out.At(ox, oy, c) = uint32_t(sum / present);
      }
  return out;
}

// The trailing 1 is the alignment, which accepts a source row of any length.
tagMOIRE_IMAGE_INFO Info(const Image& im, uint32_t lines, uint32_t rowBytes, uint32_t xres, uint32_t yres) {
  return {uint16_t(im.spp), uint16_t(im.bits), im.width, rowBytes, lines, xres, yres, 1};
}

// On a refused band err holds its code, and out and bandLines keep what the bands before it
// produced.
struct BandRun {
  uint16_t err = 0;
  Image out;
  std::vector<uint32_t> bandLines;  // output lines of each band
};

// The image through the filter in bands of the given heights (the last takes the rest),
// each band's output laid out as the band object lays it out.
BandRun Descreen(const Image& src, std::vector<uint32_t> heights, uint32_t xres, uint32_t yres, uint16_t rx,
             uint16_t ry, const char* model = kModel) {
  BandRun run;
  // Height starts at zero because AppendRows adds the lines of each band as they come out.
  run.out = Image{src.width / rx, 0, src.spp, src.bits, {}};
  const uint32_t rowBytes = src.width * src.Bpp() + 3;  // rows with a tail the filter must not read
  uint32_t done = 0;
  for (size_t i = 0; done < src.height; ++i) {
    // The final entry of heights stands for the remainder whatever its value: {2, 7, 1, 5, 3, 11}
    // on 37 lines gives five bands of 18 lines together and then one of 19. Earlier entries are
    // clipped to the lines left.
    const uint32_t lines = i + 1 < heights.size() ? std::min(heights[i], src.height - done) : src.height - done;
    const bool last = done + lines == src.height;
    std::vector<uint8_t> in = Rows(src, done, lines, rowBytes);
    tagMOIRE_IMAGE_INFO s = Info(src, lines, rowBytes, xres, yres), d = s;
    // Set before MoireCalcDestImage, which reads the destination's alignment to round up its row
    // length.
    d.alignment = 4;
    const uint32_t size = MoireCalcDestImage(&d, &s, rx, ry);
    // The calculated size covers the band's own lines, but a later band also puts out lines held
    // back earlier: the last 16 lines at a factor of 2 can yield 10 lines instead of 8. The 20
    // spare rows leave room for them.
    std::vector<uint8_t> block(size + 20 * size_t(d.rowBytes) + 64, 0xCC);
    // The call replaces d.lines with the number of lines this band really produced, which may be
    // zero; the code below relies on that count and not on the calculated one.
    run.err = MoireExecute(&d, block.data(), &s, in.data(), rx, ry, i == 0, last, model);
    if (run.err) return run;
    EXPECT_EQ(d.rowBytes % 4, 0u);
    EXPECT_EQ(d.width, src.width / rx);
    EXPECT_EQ(d.xResolution, xres / rx);
    EXPECT_EQ(d.yResolution, yres / ry);
    AppendRows(&run.out, block.data(), d.lines, d.rowBytes);
    run.bandLines.push_back(d.lines);
    done += lines;
  }
  return run;
}

// Selects the kernels for one scope, so that an ASSERT leaving the test early still restores them.
// The destructor goes back to the row kernels and not to the previous choice, so nested guards
// would end the outer one's selection too.
struct PlainKernels {
  explicit PlainKernels(bool plain) { MoireUsePlainKernels(plain); }
  ~PlainKernels() { MoireUsePlainKernels(false); }
};

TEST(MoireTables, PatternsAreTheTranscribedOnes) {
  // pattern: total weight, taps, dy and dx ranges of its non-zero block
  struct Row {
    int total, taps, dy0, dy1, dx0, dx1;
  };
  // Within each group of four the totals grow with the square of the factor: 13, 52, 117 and 208
  // are 13 times 1, 4, 9 and 16. The same holds for 5 and 25.
  const Row rows[16] = {{13, 13, -2, 2, -2, 2},   {52, 24, -2, 3, -2, 3},  {117, 37, -3, 3, -3, 3},
                        {208, 52, -3, 4, -3, 4},  {5, 5, -1, 1, -1, 1},    {20, 12, -1, 2, -1, 2},
                        {45, 21, -2, 2, -2, 2},   {80, 32, -2, 3, -2, 3},  {25, 25, -3, 3, -3, 3},
                        {100, 40, -3, 4, -3, 4},  {225, 57, -4, 4, -4, 4}, {400, 76, -4, 5, -4, 5},
                        {200, 40, -1, 2, -5, 6},  {1, 1, 0, 0, 0, 0},      {1, 1, 0, 0, 0, 0},
                        {1, 1, 0, 0, 0, 0}};
  static_assert(sizeof(s_bFilterPattern) == 16 * 169);
  uint32_t sum = 0;
  for (int p = 0; p < 16; ++p) {
    // The starting bounds lie outside the possible offsets of -6 to 6, so the first non-zero
    // weight replaces them.
    int total = 0, taps = 0, dy0 = 9, dy1 = -9, dx0 = 9, dx1 = -9;
    for (int r = 0; r < 13; ++r)
      for (int c = 0; c < 13; ++c) {
        const int w = s_bFilterPattern[p * 169 + r * 13 + c];
        // Zeros are hashed as well, before the skip below, so a weight moved to another cell
        // changes the checksum.
        sum = sum * 31 + uint32_t(w);
        if (!w) continue;
        total += w, ++taps;
        dy0 = std::min(dy0, r - 6), dy1 = std::max(dy1, r - 6), dx0 = std::min(dx0, c - 6), dx1 = std::max(dx1, c - 6);
      }
    // The block need not be centred on the centre tap. With offsets -2 to 3, as in pattern 1, row
    // 4 mirrors row 12 - 2 + 3 - 4 = 9, and columns mirror the same way.
    for (int r = 6 + dy0; r <= 6 + dy1; ++r)  // symmetric about the middle of the block
      for (int c = 6 + dx0; c <= 6 + dx1; ++c) {
        const uint8_t* q = s_bFilterPattern + p * 169;
        EXPECT_EQ(q[r * 13 + c], q[(12 + dy0 + dy1 - r) * 13 + c]) << p;
        EXPECT_EQ(q[r * 13 + c], q[r * 13 + 12 + dx0 + dx1 - c]) << p;
      }
    const Row& want = rows[p];
    EXPECT_EQ(total, want.total) << p;
    EXPECT_EQ(taps, want.taps) << p;
    EXPECT_EQ(dy0, want.dy0) << p;
    EXPECT_EQ(dy1, want.dy1) << p;
    EXPECT_EQ(dx0, want.dx0) << p;
    EXPECT_EQ(dx1, want.dx1) << p;
    // Index 84 is 6 * 13 + 6. A weight there guarantees every output pixel at least one tap inside
    // the image.
    EXPECT_NE(s_bFilterPattern[p * 169 + 84], 0) << "centre tap " << p;
    uint8_t copy[169];
    EXPECT_EQ(MoireGetFilterPattern(p, copy), want.total);
    EXPECT_EQ(std::memcmp(copy, s_bFilterPattern + p * 169, 169), 0);
  }
  EXPECT_EQ(sum, kPatternChecksum);
}

// Every weight of every pattern against the text copy: the non-zero block, placed about the
// centre (row 6, column 6), and zero elsewhere.
TEST(MoireTables, EveryPatternIsTheOneItsTextCopyPrints) {
  const KoraTextTable text = KoraReadTextTable("DescreenPatterns.txt", "s_bFilterPattern");
  // Fewer rows than the 16 patterns, because the first column of a row may list several patterns
  // that share the same weights.
  ASSERT_EQ(text.rows.size(), 14u);
  // Starting from zeros means that a pattern the text leaves out also fails the comparison, at its
  // centre tap if nowhere else.
  std::vector<std::vector<uint8_t>> want(16, std::vector<uint8_t>(169, 0));
  for (const auto& row : text.rows) {
    ASSERT_EQ(row.size(), 6u);
    const std::vector<long> patterns = KoraNumbers(row[0]), dy = KoraNumbers(row[1]), dx = KoraNumbers(row[2]);
    const std::vector<long> weights = KoraNumbers(row[5]);
    ASSERT_EQ(dy.size(), 2u);
    ASSERT_EQ(dx.size(), 2u);
    // Both offsets are inclusive: -2 to 3 makes six columns.
    const long w = dx[1] - dx[0] + 1, h = dy[1] - dy[0] + 1;
    ASSERT_EQ(long(weights.size()), w * h) << row[0];
    long total = 0, taps = 0;
    for (long p : patterns)
      for (long y = 0; y < h; ++y)
        for (long x = 0; x < w; ++x) {
          const long v = weights[size_t(y * w + x)];
          // Offsets are counted from the centre: the first weight of a block starting at -2, -2
          // goes to (6 - 2) * 13 + 6 - 2 = 56.
          want[size_t(p)][size_t((6 + dy[0] + y) * 13 + 6 + dx[0] + x)] = uint8_t(v);
          // Counted for the first listed pattern alone; otherwise a row shared by several patterns
          // would report a multiple of its total.
          if (p == patterns[0]) total += v, taps += v != 0;
        }
    EXPECT_EQ(total, std::stol(row[3])) << "the text's own total, pattern " << row[0];
    EXPECT_EQ(taps, std::stol(row[4])) << "the text's own taps, pattern " << row[0];
  }
  for (int p = 0; p < 16; ++p)
    for (int i = 0; i < 169; ++i)
      EXPECT_EQ(s_bFilterPattern[p * 169 + i], want[size_t(p)][size_t(i)])
          << "pattern " << p << ", row " << i / 13 << ", column " << i % 13;
}

TEST(MoireTables, ModelTableHoldsTwentyTwoModelsInFourRowSets) {
  int count = 0;
  uint32_t sum = 0;
  // A null code ends the model list and a zero scanX ends a model's rows, so both tables must keep
  // their closing entry.
  for (const Moire::tagMOIRE_DEVICE* d = s_DevName; d->code; ++d, ++count) {
    ASSERT_EQ(std::strlen(d->code), 16u);
    EXPECT_EQ(std::string(d->code + 9), std::string(7, ' '));
    // Characters of the code are hashed first and then its rows, field by field; the pinned
    // checksum depends on this order.
    for (const char* c = d->code; *c; ++c) sum = sum * 31 + uint8_t(*c);
    int rows = 0;
    for (const Moire::tagMOIRE_TABLE* r = d->rows; r->scanX; ++r, ++rows) {
      for (uint32_t v : {r->scanX, r->scanY, r->outputX, r->outputY, uint32_t(r->reduceX), uint32_t(r->reduceY),
                         uint32_t(r->pattern)})
        sum = sum * 31 + v;
      EXPECT_EQ(r->scanX / r->reduceX, r->outputX) << d->code;
      // Patterns 13 to 15 belong to no row as the tables stand, which is why other tests may
      // borrow them.
      EXPECT_LE(r->pattern, 12) << d->code;
    }
    const std::string code(d->code, 9);
    const int want = code == "RT-52400K"                             ? 6
                     : code == "RT-51300K" || code == "RT-52100K"    ? 9
                     : code == "RT-51400K" || code == "RT-51500K"    ? 8
                                                                     : 12;
    EXPECT_EQ(rows, want) << code;
  }
  EXPECT_EQ(count, 22);
  EXPECT_EQ(count, Moire::kDeviceCount);
  EXPECT_EQ(sum, kDeviceChecksum);
}

TEST(MoireTables, RowsByModelResolutionAndFactor) {
  struct Case {
    const char* model;
    uint32_t xres, yres;
    uint16_t rx, ry;
    int32_t pattern;
  };
  // The lookup answers -1 both for a model it does not know and for a known model without such a
  // row. At 600 dpi the factors 1 and 3 select patterns 0 and 2, at 300 and 400 dpi the factors 2
  // to 4 select 5 to 7, and at 800 dpi 1 and 4 select 8 and 11.
  const Case cases[] = {
      {"RT-50100K       ", 600, 600, 1, 1, 0},  {"RT-50100K       ", 400, 400, 3, 3, 6},
      {"RT-50100K       ", 300, 300, 4, 4, 7},  {"RT-50100K       ", 600, 300, 4, 2, -1},
      {"RT-51300K       ", 600, 300, 4, 2, 12}, {"RT-52100K       ", 600, 300, 4, 2, 12},
      {"RT-51300K       ", 400, 400, 1, 1, -1}, {"RT-51400K       ", 600, 300, 4, 2, -1},
      {"RT-51500K       ", 300, 300, 2, 2, 5},  {"RT-52400K       ", 800, 800, 1, 1, 8},
      {"RT-52400K       ", 800, 800, 4, 4, 11}, {"RT-52400K       ", 800, 800, 3, 3, -1},
      {"RT-52400K       ", 600, 600, 1, 1, -1}, {"RT-51300K       ", 800, 800, 1, 1, -1},
      {"RT-51300K", 600, 600, 1, 1, -1},        {"RT-52200K       ", 600, 600, 1, 1, -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MoireGetTable(c.xres, c.yres, c.rx, c.ry, c.model), c.pattern)
        << c.model << " " << c.xres << "x" << c.yres << " " << c.rx << "x" << c.ry;
  // Through the filter: a missing row is 23 on the first band, an unknown model 64.
  const Image im = Noise(16, 8, 1, 8, 1);
  // Unlike the lookup, the filter tells the two failures apart, so callers can report which one it
  // was.
  EXPECT_EQ(Descreen(im, {8}, 600, 300, 4, 2, "RT-50100K       ").err, 23);
  EXPECT_EQ(Descreen(im, {8}, 800, 800, 1, 1, kModel).err, 23);
  EXPECT_EQ(Descreen(im, {8}, 800, 800, 1, 1, "RT-52400K       ").err, 0);
  EXPECT_EQ(Descreen(im, {8}, 600, 600, 1, 1, "RT-51300K").err, 64);
}

// Every row of the four row sets at every depth, through the row kernels and the plain ones,
// in one band and in bands of awkward heights: always the direct weighted mean.
TEST(MoireFilter, EveryTableRowGivesTheWeightedMeanInAnyBands) {
  // One model for each row set, with 12, 9, 8 and 6 rows. Each name must be present in the table,
  // since the search below stops at a match.
  const char* models[] = {"RT-50100K       ", "RT-51300K       ", "RT-51400K       ", "RT-52400K       "};
  const uint32_t depths[][2] = {{1, 8}, {1, 16}, {3, 8}, {3, 16}};
  uint32_t seed = 7;
  for (const char* model : models) {
    const Moire::tagMOIRE_DEVICE* d = s_DevName;
    while (std::strcmp(d->code, model)) ++d;
    for (const Moire::tagMOIRE_TABLE* r = d->rows; r->scanX; ++r) {
      for (const auto& depth : depths) {
        // Neither 43 nor 37 divides by 2, 3 or 4, so every reducing row also exercises the cut at
        // the right and bottom edges.
        const Image src = Noise(43, 37, depth[0], depth[1], ++seed);
        const Image want = Reference(src, r->pattern, r->reduceX, r->reduceY);
        for (bool plain : {false, true}) {
          PlainKernels k(plain);
          const std::string what = std::string(model) + std::to_string(r->scanX) + "x" + std::to_string(r->scanY) +
                                   " reduce " + std::to_string(r->reduceX) + "x" + std::to_string(r->reduceY) +
                                   " bits " + std::to_string(depth[0] * depth[1]) + (plain ? " plain" : " rows");
          BandRun one = Descreen(src, {37}, r->scanX, r->scanY, r->reduceX, r->reduceY, model);
          ASSERT_EQ(one.err, 0) << what;
          ExpectSame(one.out, want, what + " one band");
          // Bands of one and two lines are shorter than the downward reach of many patterns, so
          // lines have to be carried over several calls before they can be used.
          BandRun many = Descreen(src, {2, 7, 1, 5, 3, 11}, r->scanX, r->scanY, r->reduceX, r->reduceY, model);
          ASSERT_EQ(many.err, 0) << what;
          ExpectSame(many.out, want, what + " bands");
        }
      }
    }
  }
}

// A band's output lines shared among a team of threads, each part with sums of its own, on
// images wide and tall enough for several parts and many chunks of the row kernels: each of the
// twelve patterns and reductions of the four row sets at every depth, the row kernels on one
// thread the plain kernels' bytes and the row kernels on a team the one thread's, band by band.
TEST(MoireFilter, OnATeamOfThreadsTheBandsAreTheOneThreadAndThePlainBands) {
  const char* models[] = {"RT-50100K       ", "RT-51300K       ", "RT-51400K       ", "RT-52400K       "};
  const uint32_t depths[][2] = {{1, 8}, {1, 16}, {3, 8}, {3, 16}};
  std::vector<uint32_t> seen;  // pattern and reduction: the kernels depend on nothing else
  uint32_t seed = 29;
  for (const char* model : models) {
    const Moire::tagMOIRE_DEVICE* device = s_DevName;
    while (std::strcmp(device->code, model)) ++device;
    for (const Moire::tagMOIRE_TABLE* r = device->rows; r->scanX; ++r) {
      // Packs the three values without overlap as the factors stay below 16: pattern 12 at 4 x 2
      // gives 12 * 256 + 4 * 16 + 2 = 3138. Scan resolution is left out on purpose, so rows
      // differing only in it run once.
      const uint32_t key = r->pattern * 256u + r->reduceX * 16u + r->reduceY;
      if (std::find(seen.begin(), seen.end(), key) != seen.end()) continue;
      seen.push_back(key);
      for (const auto& depth : depths) {
        const std::string what = std::string(model) + std::to_string(r->scanX) + "x" + std::to_string(r->scanY) +
                                 " reduce " + std::to_string(r->reduceX) + "x" + std::to_string(r->reduceY) + ", " +
                                 std::to_string(depth[0] * depth[1]) + " bits";
        const Image src = Noise(2001, 161, depth[0], depth[1], ++seed);
        // Both guards live until the call returns, so each run has its own kernels and thread
        // count and leaves nothing set for the next.
        auto run = [&](bool plain, unsigned threads) {
          PlainKernels k(plain);
          StFilterTeam team(threads);
          EXPECT_EQ(StFilterTeam::Size(), threads);
          // Two bands, of 96 and 65 lines: the second takes the rest, so the lines carried across
          // the boundary are covered as well.
          return Descreen(src, {96, 40}, r->scanX, r->scanY, r->reduceX, r->reduceY, model);
        };
        const BandRun plain = run(true, 1), one = run(false, 1), many = run(false, 4);
        ASSERT_EQ(plain.err, 0) << what;
        ASSERT_EQ(one.err, 0) << what;
        ASSERT_EQ(many.err, 0) << what;
        // The plain kernels serve as the yardstick here; the test above holds them to the direct
        // weighted mean.
        ExpectSame(one.out, plain.out, what + ", one thread against the plain kernels");
        // Compared apart from the pixels, because the joined image would look the same if a team
        // released lines in other bands.
        EXPECT_EQ(many.bandLines, one.bandLines) << what;
        ExpectSame(many.out, one.out, what + ", a team of four against one thread");
      }
    }
  }
  // Guards against the loop skipping combinations; a new pattern and reduction pair in the tables
  // has to raise this number.
  EXPECT_EQ(seen.size(), 12u);
}

TEST(MoireFilter, FlatImagesStayFlatAndOutputTrailsTheBandsByTheDownReach) {
  // Only the shape of the noise image is kept; its samples are overwritten next.
  Image flat = Noise(64, 64, 3, 16, 3);
  for (uint32_t& s : flat.v) s = 40000;
  // 600 dpi 2 x 2 (pattern 1 reaches 3 lines down): 64 lines in bands of 16.
  BandRun run = Descreen(flat, {16, 16, 16, 16}, 600, 600, 2, 2);
  ASSERT_EQ(run.err, 0);
  for (uint32_t s : run.out.v) ASSERT_EQ(s, 40000u);
  // Output so far is (lines so far - 3) / 2, rounded down: 13 / 2 = 6, 29 / 2 = 14 and 45 / 2 =
  // 22. The last band has no lines to wait for and completes 64 / 2 = 32, hence 6, 8, 8 and 10.
  EXPECT_EQ(run.bandLines, (std::vector<uint32_t>{6, 8, 8, 10}));
  // A first band no taller than the down reach outputs nothing; the next band catches up.
  run = Descreen(flat, {3, 61}, 600, 600, 2, 2);
  // The same rule gives (3 - 3) / 2 = 0 for the first band.
  EXPECT_EQ(run.bandLines, (std::vector<uint32_t>{0, 32}));
}

TEST(MoireFilter, CutsTheImageToWholeReduceBlocks) {
  const Image src = Noise(23, 19, 3, 8, 11);  // 23 = 5 x 4 + 3, 19 = 4 x 4 + 3
  BandRun run = Descreen(src, {5, 5, 9}, 600, 600, 4, 4);
  ASSERT_EQ(run.err, 0);
  ExpectSame(run.out, Reference(src, 3, 4, 4), "4 x 4");
  EXPECT_EQ(run.out.width, 5u);
  EXPECT_EQ(run.out.height, 4u);
  // A last band whose cut reaches back into the carried lines.
  run = Descreen(src, {17, 2}, 600, 600, 4, 4);
  ASSERT_EQ(run.err, 0);
  ExpectSame(run.out, Reference(src, 3, 4, 4), "last band cut away");
}

TEST(MoireFilter, OneTapPatternsSubsampleAndTheRunningSumStaysAtReduceOne) {
  const Image src = Noise(30, 21, 1, 16, 5);
  // The 600 dpi 3 x 3 row of the model, pointed at pattern 13 and then at the unweighted
  // diamond 0 (a running sum would step wrongly there), and back.
  ASSERT_EQ(MoireGetTable(600, 600, 3, 3, kModel), 2);
  // Changes the filter's table in place, for every later caller in the process; the row has to be
  // put back before the test ends.
  ASSERT_EQ(MoireSetTable(600, 600, 3, 3, 13, kModel), 0);
  BandRun run = Descreen(src, {21}, 600, 600, 3, 3);
  ASSERT_EQ(run.err, 0);
  for (uint32_t y = 0; y < run.out.height; ++y)
    for (uint32_t x = 0; x < run.out.width; ++x) ASSERT_EQ(run.out.At(x, y, 0), src.At(3 * x, 3 * y, 0));
  ASSERT_EQ(MoireSetTable(600, 600, 3, 3, 0, kModel), 0);
  for (bool plain : {false, true}) {
    PlainKernels k(plain);
    run = Descreen(src, {4, 17}, 600, 600, 3, 3);
    ASSERT_EQ(run.err, 0);
    ExpectSame(run.out, Reference(src, 0, 3, 3), plain ? "plain" : "rows");
  }
  EXPECT_EQ(MoireSetTable(600, 600, 3, 3, 16, kModel), -1);  // no such pattern
  // Puts the original pattern back, which the checksum over the model table also depends on.
  EXPECT_EQ(MoireSetTable(600, 600, 3, 3, 2, kModel), 0);
  EXPECT_EQ(MoireSetTable(600, 600, 3, 3, 2, "RT-59900K       "), -1);
  // Success is returned even though no row matched, so a zero from this call does not show that
  // the row exists; MoireGetTable does.
  EXPECT_EQ(MoireSetTable(1200, 600, 3, 3, 2, kModel), 0);  // no row: nothing changes
  EXPECT_EQ(MoireGetTable(600, 600, 3, 3, kModel), 2);
}

TEST(MoireFilter, SetFilterPatternRefusesWeightsTheKernelsCannotDivideBy) {
  uint8_t saved[169], p[169] = {};
  // Pattern 14 is a single tap that no model row uses. Its weights are kept here and written back
  // at the end.
  ASSERT_EQ(MoireGetFilterPattern(14, saved), 1);
  p[84] = 2;
  p[85] = 32;
  // An accepted pattern returns its total weight, 2 + 32 = 34; one unit more on the same two taps
  // makes 35 and is refused.
  EXPECT_EQ(MoireSetFilterPattern(14, p), 34);
  p[85] = 33;
  EXPECT_EQ(MoireSetFilterPattern(14, p), -1);
  p[85] = 1;
  p[84] = 0;  // no centre: a pixel whose other taps all miss would have no weight
  EXPECT_EQ(MoireSetFilterPattern(14, p), -1);
  EXPECT_EQ(MoireSetFilterPattern(16, saved), -1);
  EXPECT_EQ(MoireGetFilterPattern(-1, p), -1);
  EXPECT_EQ(MoireSetFilterPattern(14, saved), 1);
}

TEST(MoireFilter, CalcDestImageChecksTheSourceAndLeavesTheDestinationOnFailure) {
  const tagMOIRE_IMAGE_INFO good{3, 16, 101, 606, 50, 600, 300, 2};
  // Recognisable values that a failed call must leave alone. The alignment is a real 8, since it
  // is an input even in the destination.
  const tagMOIRE_IMAGE_INFO untouched{9, 9, 9, 9, 9, 9, 9, 8};
  struct Case {
    const char* what;
    tagMOIRE_IMAGE_INFO src;
    uint16_t rx, ry;
    // Holds the byte size on success, 16 or 17 for an unsupported sample layout, and 0 for the
    // other refusals.
    uint32_t result;
  };
  auto with = [&](auto change) {
    tagMOIRE_IMAGE_INFO s = good;
    change(s);
    return s;
  };
  const Case cases[] = {
      {"good", good, 4, 2, 152 * 25},  // 25 pixels of 6 bytes rounded up to 8-byte rows
      {"two samples", with([](auto& s) { s.samplesPerPixel = 2; }), 1, 1, 16},
      {"12 bits", with([](auto& s) { s.bitsPerSample = 12; }), 1, 1, 17},
      {"no width", with([](auto& s) { s.width = 0; }), 1, 1, 0},
      {"short rows", with([](auto& s) { s.rowBytes = 604; }), 1, 1, 0},
      {"no lines", with([](auto& s) { s.lines = 0; }), 1, 1, 0},
      {"1200 dpi", with([](auto& s) { s.xResolution = 1200; }), 1, 1, 0},
      {"alignment", with([](auto& s) { s.alignment = 4; }), 1, 1, 0},
      {"reduce 5", good, 5, 1, 0},
      {"reduce 0", good, 1, 0, 0},
  };
  for (const Case& c : cases) {
    tagMOIRE_IMAGE_INFO d = untouched;
    EXPECT_EQ(MoireCalcDestImage(&d, &c.src, c.rx, c.ry), c.result) << c.what;
    // Above 17 means a size and not a code. The one such case gives 101 / 4 = 25 pixels, 50 / 2 =
    // 25 lines, and 600 / 4 and 300 / 2 for the resolutions.
    if (c.result > 17) {
      EXPECT_EQ(d.width, 25u);
      EXPECT_EQ(d.rowBytes, 152u);
      EXPECT_EQ(d.lines, 25u);
      EXPECT_EQ(d.xResolution, 150u);
      EXPECT_EQ(d.yResolution, 150u);
      EXPECT_EQ(d.alignment, 8);
    } else {
      EXPECT_EQ(d.samplesPerPixel, 9) << c.what;
      EXPECT_EQ(d.width, 9u) << c.what;
      EXPECT_EQ(d.rowBytes, 9u) << c.what;
      EXPECT_EQ(d.lines, 9u) << c.what;
      EXPECT_EQ(d.yResolution, 9u) << c.what;
    }
  }
  tagMOIRE_IMAGE_INFO d = untouched;
  d.alignment = 0;
  EXPECT_EQ(MoireCalcDestImage(&d, &good, 1, 1), 0u);
}

TEST(MoireFilter, ExecuteChecksInOrder) {
  std::vector<uint8_t> src(8 * 64, 1), dst(8 * 64 * 2);
  const tagMOIRE_IMAGE_INFO good{1, 8, 8, 8, 8, 600, 600, 1};
  struct Case {
    const char* what;
    tagMOIRE_IMAGE_INFO s;
    uint16_t dstAlign, rx, ry, first, last;
    bool nullDst, nullSrc;
    const char* model;
    uint16_t code;
  };
  auto with = [&](auto change) {
    tagMOIRE_IMAGE_INFO s = good;
    change(s);
    return s;
  };
  // The first row breaks two conditions at once to show which is tested first; its 240 outranks
  // the 16 for two samples. The unknown model is the usual code one blank short.
  const Case cases[] = {
      {"dst alignment 0 before the source", with([](auto& s) { s.samplesPerPixel = 2; }), 0, 1, 1, 1, 1, false, false, kModel, 240},
      {"null dst buffer", good, 1, 1, 1, 1, 1, true, false, kModel, 240},
      {"two samples", with([](auto& s) { s.samplesPerPixel = 2; }), 1, 1, 1, 1, 1, false, false, kModel, 16},
      {"12 bits", with([](auto& s) { s.bitsPerSample = 12; }), 1, 1, 1, 1, 1, false, false, kModel, 17},
      {"no width", with([](auto& s) { s.width = 0; }), 1, 1, 1, 1, 1, false, false, kModel, 18},
      {"short rows", with([](auto& s) { s.rowBytes = 7; }), 1, 1, 1, 1, 1, false, false, kModel, 19},
      {"no lines", with([](auto& s) { s.lines = 0; }), 1, 1, 1, 1, 1, false, false, kModel, 20},
      {"x 1200 dpi", with([](auto& s) { s.xResolution = 1200; }), 1, 1, 1, 1, 1, false, false, kModel, 21},
      {"y 0 dpi", with([](auto& s) { s.yResolution = 0; }), 1, 1, 1, 1, 1, false, false, kModel, 22},
      {"source alignment", with([](auto& s) { s.alignment = 3; }), 1, 1, 1, 1, 1, false, false, kModel, 240},
      {"null source", good, 1, 1, 1, 1, 1, false, true, kModel, 240},
      {"reduce 5", good, 1, 5, 1, 1, 1, false, false, kModel, 32},
      {"first flag 2", good, 1, 1, 1, 2, 1, false, false, kModel, 48},
      {"last flag 2", good, 1, 1, 1, 1, 2, false, false, kModel, 49},
      {"unknown model", good, 1, 1, 1, 1, 1, false, false, "RT-51300K      ", 64},
      {"narrower than reduce x", with([](auto& s) { s.width = 3; }), 1, 4, 4, 1, 1, false, false, kModel, 33},
      {"no table row", good, 1, 3, 1, 1, 1, false, false, kModel, 23},
      {"later band without an image", good, 1, 1, 1, 0, 1, false, false, kModel, 240},
      {"good", good, 1, 1, 1, 1, 1, false, false, kModel, 0},
  };
  // State lives in the filter between calls, and the later-band case needs no image open. No
  // earlier case leaves one, as each is refused.
  for (const Case& c : cases) {
    tagMOIRE_IMAGE_INFO d = c.s;
    d.alignment = c.dstAlign;
    EXPECT_EQ(MoireExecute(&d, c.nullDst ? nullptr : dst.data(), &c.s, c.nullSrc ? nullptr : src.data(), c.rx, c.ry,
                           c.first, c.last, c.model),
              c.code)
        << c.what;
  }
  EXPECT_EQ(MoireExecute(nullptr, dst.data(), &good, src.data(), 1, 1, 1, 1, kModel), 240);
  tagMOIRE_IMAGE_INFO d = good;
  EXPECT_EQ(MoireExecute(&d, dst.data(), nullptr, src.data(), 1, 1, 1, 1, kModel), 240);
  EXPECT_EQ(MoireExecute(&d, dst.data(), &good, src.data(), 1, 1, 1, 1, nullptr), 64);
}

// A band refused in the middle of an image changes nothing: the image goes on as if it had
// not been offered. Later bands must match the first band's geometry.
TEST(MoireFilter, LaterBandsMatchTheFirstAndARefusedBandChangesNothing) {
  const Image src = Noise(40, 30, 3, 8, 21);
  const Image want = Reference(src, 1, 2, 2);
  const uint32_t rowBytes = 40 * 3;
  Image out{20, 0, 3, 8, {}};
  std::vector<uint8_t> block(64 * 1024);
  // Offers one band and collects its lines only when it is accepted, so out ends up holding
  // exactly what an uninterrupted run would have produced.
  auto band = [&](uint32_t y0, uint32_t lines, bool first, bool last, tagMOIRE_IMAGE_INFO s) {
    std::vector<uint8_t> in = Rows(src, y0, lines, rowBytes);
    s.lines = lines;
    tagMOIRE_IMAGE_INFO d = s;
    const uint16_t err = MoireExecute(&d, block.data(), &s, in.data(), 2, 2, first, last, kModel);
    if (!err) AppendRows(&out, block.data(), d.lines, d.rowBytes);
    return err;
  };
  const tagMOIRE_IMAGE_INFO s = Info(src, 0, rowBytes, 600, 600);
  ASSERT_EQ(band(0, 10, true, false, s), 0);
  tagMOIRE_IMAGE_INFO other = s;
  other.xResolution = 300;
  EXPECT_EQ(band(10, 10, false, false, other), 240);
  other = s;
  other.rowBytes += 3;
  EXPECT_EQ(band(10, 10, false, false, other), 240);
  EXPECT_EQ(band(10, 10, false, false, s), 0);
  std::vector<uint8_t> in = Rows(src, 20, 10, rowBytes);
  tagMOIRE_IMAGE_INFO t = s, d = s;
  t.lines = 10;
  EXPECT_EQ(MoireExecute(&d, block.data(), &t, in.data(), 1, 1, 0, 1, kModel), 240);  // other factors
  // The model is checked in later bands too, and an unknown one leaves the open image usable just
  // as the geometry errors do.
  EXPECT_EQ(MoireExecute(&d, block.data(), &t, in.data(), 2, 2, 0, 1, "RT-99999K       "), 64);
  ASSERT_EQ(band(20, 10, false, true, s), 0);
  ExpectSame(out, want, "after refused bands");
  // The image is over: another later band is refused until a first band begins one.
  EXPECT_EQ(band(0, 10, false, true, s), 240);
  // Cancelling with no image open is allowed and succeeds.
  EXPECT_EQ(MoireCancel(), 0);
  EXPECT_EQ(band(0, 10, false, true, s), 240);
}

TEST(MoireFilter, CancelAndOutOfMemoryEndTheImage) {
  const Image src = Noise(40, 30, 1, 16, 22);
  const uint32_t rowBytes = 80;
  std::vector<uint8_t> in = Rows(src, 0, 10, rowBytes), block(64 * 1024);
  tagMOIRE_IMAGE_INFO s = Info(src, 10, rowBytes, 300, 300), d = s;
  // Handles are compared with this starting count, since other code in the process may hold some
  // of its own.
  const long handles = KoraMemLiveHandles();
  ASSERT_EQ(MoireExecute(&d, block.data(), &s, in.data(), 1, 1, 1, 0, kModel), 0);
  EXPECT_EQ(KoraMemLiveHandles(), handles + 1);  // the carried lines
  EXPECT_EQ(MoireCancel(), 0);
  EXPECT_EQ(KoraMemLiveHandles(), handles);
  EXPECT_EQ(MoireExecute(&d, block.data(), &s, in.data(), 1, 1, 0, 1, kModel), 240);

  ASSERT_EQ(MoireExecute(&d, block.data(), &s, in.data(), 1, 1, 1, 0, kModel), 0);
  // Makes the very next allocation fail. A first band discards the image still open before it
  // needs memory, so the old carried lines must be gone even though the new image never starts.
  KoraMemSetFailAfter(0);
  EXPECT_EQ(MoireExecute(&d, block.data(), &s, in.data(), 1, 1, 1, 0, kModel), 224);  // a new image
  KoraMemSetFailAfter(-1);
  EXPECT_EQ(KoraMemLiveHandles(), handles);
  // Neither the discarded image nor the failed one can be continued.
  EXPECT_EQ(MoireExecute(&d, block.data(), &s, in.data(), 1, 1, 0, 1, kModel), 240);
  // A first band that is also the last carries nothing.
  ASSERT_EQ(MoireExecute(&d, block.data(), &s, in.data(), 1, 1, 1, 1, kModel), 0);
  // With nothing to follow, no lines are held back for the downward reach, and all ten come out at
  // once.
  EXPECT_EQ(d.lines, 10u);
  EXPECT_EQ(KoraMemLiveHandles(), handles);
}

}  // namespace
