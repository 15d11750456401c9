// The advanced unsharp mask: its stages against a whole-image reference under the callers'
// line-by-line protocol, the delays and the flush, the parameter set reader and the codes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "AusmPrivate.h"
#include "AusmTestSupport.h"
#include "FilterTeam.h"
#include "FilterTestImage.h"
#include "MacMemory.h"
#include "TestRoot.h"

namespace {

using namespace AusmTest;

using FilterTest::ExpectSame;
using FilterTest::Image;

// Rows with a tail the filter must not touch.
uint32_t RowBytes(const Image& im) { return im.width * im.Bpp() + 5; }

// Smooth areas with edges and noise, so both stages and every contrast level have work.
Image Scene(uint32_t w, uint32_t h, uint32_t spp, uint32_t bits, uint32_t seed) {
  // Samples are interleaved, spp of them to a pixel, and nothing but the arguments decides the
  // contents, so a comparison that fails can be repeated with the same picture.
  Image im{w, h, spp, bits, std::vector<uint32_t>(size_t(w) * h * spp)};
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x)
      for (uint32_t c = 0; c < spp; ++c) {
        // One step of a linear congruential generator; unsigned arithmetic wraps by definition, so
        // the sequence is the same on every platform. The noise comes from the top byte because
        // the low bits of such a generator repeat after short periods.
        seed = seed * 1664525u + 1013904223u;
        // Patches 7 pixels wide and 5 high take the levels 0, 100 and 200, moved on by one level
        // from channel to channel, with a ramp of 0 to 39 on top. Together with noise of up to 23
        // the sum can reach 262, hence the limit to 255 below.
        const uint32_t base = ((x / 7 + y / 5 + c) % 3) * 100 + (x * 3 + y * 2) % 40;
        const uint32_t noise = (seed >> 24) % 24;
        const uint32_t v8 = std::min<uint32_t>(255, base + noise);
        // The factor 257 spreads 0..255 over 0..65535 and the added low bits make samples that are
        // not just widened bytes. A v8 of 254 gives at most 65278 + 255 = 65533; for 255 the
        // subtraction moves the range to 65280..65535, so no sample leaves 16 bits.
        im.At(x, y, c) = bits == 16 ? v8 * 257 + (seed >> 8) % 256 - (v8 == 255 ? 255 : 0) : v8;
      }
  return im;
}

// Contrast is measured on the upper 8 bits at both depths, so 8-bit and 16-bit images index the
// same weight and dosage tables. Only the sums that become output use the full samples.
uint32_t High(const Image& im, uint32_t v) { return im.bits == 16 ? v >> 8 : v; }
// The arguments are widened to signed 64 bits before the subtraction; on the unsigned samples
// themselves a negative difference would wrap to a huge table index.
uint32_t Abs(int64_t a, int64_t b) { return uint32_t(a > b ? a - b : b - a); }
int64_t Clamp(const Image& im, int64_t v) { return std::clamp<int64_t>(v, 0, im.Max()); }
// The coordinates are signed and wider than the image's sizes, so a tap left of column 0 or above
// row 0 compares as negative instead of wrapping to a large position.
bool Inside(const Image& im, int64_t x, int64_t y) { return x >= 0 && y >= 0 && x < im.width && y < im.height; }

// Both reaches are cut to whole pixels: a radius of 2.5 gives R = 2 and d = int(1.77) = 1, a
// radius of 16 gives R = 16 and d = int(11.3) = 11. Changing the rounding here moves the taps of
// all three reference filters.
void RingTaps(double radius, std::vector<std::pair<int, int>>* cross, std::vector<std::pair<int, int>>* diagonal) {
  const int R = int(radius), d = int(std::sqrt(radius * radius / 2));
  *cross = {{0, -R}, {0, R}, {-R, 0}, {R, 0}};
  *diagonal = {{-d, -d}, {d, d}, {-d, d}, {d, -d}};
}

// The smoothing, pixel by pixel over the whole image: ring taps outside it are left out.
Image ReferenceSeep(const Image& im, const tagSEEP_DATA& seep) {
  std::vector<std::pair<int, int>> a, b;
  RingTaps(seep.radius, &a, &b);
  // The smoothing treats the cross and the diagonal alike, so the eight taps go into one list.
  a.insert(a.end(), b.begin(), b.end());
  Image out = im;
  for (int64_t y = 0; y < im.height; ++y)
    for (int64_t x = 0; x < im.width; ++x) {
      // Weights are percentages and the centre always counts 100. The total therefore never falls
      // to zero, even where no tap lies inside the image or each weight is 0; then the pixel comes
      // out unchanged.
      uint64_t sum[3], total = 100;
      for (uint32_t c = 0; c < im.spp; ++c) sum[c] = 100 * im.At(x, y, c);
      for (auto [dx, dy] : a) {
        if (!Inside(im, x + dx, y + dy)) continue;
        uint32_t k = 0;
        // The differences of the channels are added up, so k runs from 0 to 765 for colour. A
        // single channel reaches only 255 and is tripled to span the same table: a grey step of 10
        // reads weight[30].
        for (uint32_t c = 0; c < im.spp; ++c) k += Abs(High(im, im.At(x, y, c)), High(im, im.At(x + dx, y + dy, c)));
        const uint32_t w = seep.weight[im.spp == 1 ? 3 * k : k];
        for (uint32_t c = 0; c < im.spp; ++c) sum[c] += w * im.At(x + dx, y + dy, c);
        total += w;
      }
      // The division truncates. With a centre of 100 and one tap of 110 at weight 50 the result is
      // (10000 + 5500) / 150 = 103. The samples are read from im and written to out, so smoothed
      // pixels never feed their neighbours.
      for (uint32_t c = 0; c < im.spp; ++c) out.At(x, y, c) = uint32_t(sum[c] / total);
    }
  return out;
}

// A one-channel image uses the second of the three dosage tables, not the first; a colour image
// uses one table for each channel.
const int32_t* Table(const tagAUSM_DATA& d, const Image& im, uint32_t c) { return d.dosage[im.spp == 1 ? 1 : c].dosage; }

// The sharpening on the cross and the diagonal: missing taps left out and the four-point sums
// scaled up to four taps (which is what the centre computes where all are present).
Image ReferenceAusm5(const Image& im, const tagAUSM_DATA& ausm) {
  std::vector<std::pair<int, int>> cross, diagonal;
  RingTaps(ausm.radius, &cross, &diagonal);
  Image out = im;
  for (int64_t y = 0; y < im.height; ++y)
    for (int64_t x = 0; x < im.width; ++x) {
      // For each channel sa and sb add up the upper bytes, which decide the contrast, and fa and
      // fb the full samples, which give the mean at 16 bits. At 8 bits the two pairs are equal.
      int64_t sa[3] = {}, sb[3] = {}, fa[3] = {}, fb[3] = {};
      int na = 0, nb = 0;
      for (auto [dx, dy] : cross)
        if (Inside(im, x + dx, y + dy)) {
          ++na;
          for (uint32_t c = 0; c < im.spp; ++c) fa[c] += im.At(x + dx, y + dy, c), sa[c] += High(im, im.At(x + dx, y + dy, c));
        }
      for (auto [dx, dy] : diagonal)
        if (Inside(im, x + dx, y + dy)) {
          ++nb;
          for (uint32_t c = 0; c < im.spp; ++c) fb[c] += im.At(x + dx, y + dy, c), sb[c] += High(im, im.At(x + dx, y + dy, c));
        }
      uint32_t index = 0;
      int64_t mean[3];
      for (uint32_t c = 0; c < im.spp; ++c) {
        const int64_t center = im.At(x, y, c);
        // Sums over fewer taps are scaled to four before they are compared, else a missing tap
        // would look like contrast: three taps adding up to 300 count as 400. If a whole group
        // lies outside, four times the centre stands in for it, which also avoids dividing by
        // zero.
        const int64_t a = na ? 4 * sa[c] / na : 4 * High(im, uint32_t(center));
        const int64_t b = nb ? 4 * sb[c] / nb : 4 * High(im, uint32_t(center));
        index += Abs(a, b);
        // The depths weigh the taps at an edge differently. At 8 bits the cross and the diagonal
        // count half each, however many taps they have left; at 16 bits the remaining taps count
        // alike. In a corner with two cross taps and one diagonal tap, the diagonal one weighs 1/2
        // at 8 bits but 1/3 at 16.
        if (im.bits == 8)
          mean[c] = (a + b) >> 3;
        else
          mean[c] = na + nb ? (8 * (fa[c] + fb[c]) / (na + nb)) >> 3 : center;
      }
      // Three channels can reach 3 x 4 x 255 = 3060 and one channel 1020, so grey is tripled to
      // use the same scale as colour.
      if (im.spp == 1) index *= 3;
      for (uint32_t c = 0; c < im.spp; ++c) {
        const int64_t center = im.At(x, y, c);
        // The table holds a signed percentage of the distance from the mean. With a centre of 100
        // and a mean of 90, an amount of 150 gives 115, and -100 gives exactly the mean, 90. The
        // division truncates toward zero, so a negative distance must stay signed until after it.
        out.At(x, y, c) = uint32_t(Clamp(im, center + (center - mean[c]) * Table(ausm, im, c)[index] / 100));
      }
    }
  return out;
}

// The sharpening on the disc and the ring, every tap read at the nearest pixel of the image.
Image ReferenceAusm6(const Image& im, const tagAUSM_DATA& ausm) {
  std::vector<std::pair<int, int>> ring, diagonal, disc;
  RingTaps(ausm.radius, &ring, &diagonal);
  ring.insert(ring.end(), diagonal.begin(), diagonal.end());
  // The scan covers offsets up to 16 because that is the largest radius the parameter reader
  // accepts. The centre itself belongs to the disc, so disc.size() is never zero.
  for (int dy = -16; dy <= 16; ++dy)
    for (int dx = -16; dx <= 16; ++dx)
      if (double(dx * dx + dy * dy) <= ausm.radius * ausm.radius) disc.push_back({dx, dy});
  // Coordinates are clamped, so the edge pixels repeat outward without end and the number of taps
  // is constant. This is the difference from the cross and diagonal filter, which drops outside
  // taps.
  auto at = [&](int64_t x, int64_t y, uint32_t c) {
    return im.At(std::clamp<int64_t>(x, 0, im.width - 1), std::clamp<int64_t>(y, 0, im.height - 1), c);
  };
  Image out = im;
  for (int64_t y = 0; y < im.height; ++y)
    for (int64_t x = 0; x < im.width; ++x) {
      uint32_t index = 0;
      // Each of the eight ring taps is compared with the centre on its own, so opposite
      // differences cannot cancel. For colour the index reaches 8 x 3 x 255 = 6120, the last entry
      // that the table tests look at.
      for (auto [dx, dy] : ring)
        for (uint32_t c = 0; c < im.spp; ++c) index += Abs(High(im, im.At(x, y, c)), High(im, at(x + dx, y + dy, c)));
      if (im.spp == 1) index *= 3;
      for (uint32_t c = 0; c < im.spp; ++c) {
        uint64_t sum = 0;
        for (auto [dx, dy] : disc) sum += at(x + dx, y + dy, c);
        const int64_t center = im.At(x, y, c), mean = int64_t(sum / disc.size());
        out.At(x, y, c) = uint32_t(Clamp(im, center + (center - mean) * Table(ausm, im, c)[index] / 100));
      }
    }
  return out;
}

// Smoothing comes first and the sharpening works on its complete result, so the reaches of the two
// stages add up. Mode 0 selects the disc and ring, and any other mode the cross and diagonal.
Image Reference(const Image& im, const SeepAusmData& d) {
  Image out = d.seep.on ? ReferenceSeep(im, d.seep) : im;
  if (d.ausm.on) out = d.ausm.mode ? ReferenceAusm5(out, d.ausm) : ReferenceAusm6(out, d.ausm);
  return out;
}

// The row size includes the extra bytes of RowBytes, so it differs from the pixel bytes; code that
// steps by pixel bytes instead of rowBytes goes wrong from the second row on.
tagAUSM_IMAGE_INFO Info(const Image& im, uint32_t lines, uint32_t dpi = 600) {
  return {im.width, RowBytes(im), lines, dpi, dpi, uint8_t(im.spp), uint8_t(im.bits)};
}

// Rows have an odd tail of 5 bytes, so 16-bit samples of a later row can lie at odd addresses;
// memcpy avoids a misaligned access. The tail bytes themselves are left as they are.
void PutRow(const Image& im, uint32_t y, uint8_t* p) {
  for (uint32_t i = 0; i < im.width * im.spp; ++i) {
    const uint32_t s = im.v[size_t(y) * im.width * im.spp + i];
    if (im.bits == 16) {
      const uint16_t w = uint16_t(s);
      std::memcpy(p + 2 * i, &w, 2);
    } else {
      p[i] = uint8_t(s);
    }
  }
}

// Appends a row and counts it in height, so the target must start with height 0 and no samples,
// and the rows must arrive from top to bottom.
void GetRow(Image* im, const uint8_t* p) {
  for (uint32_t i = 0; i < im->width * im->spp; ++i) {
    uint16_t w = 0;
    if (im->bits == 16) std::memcpy(&w, p + 2 * i, 2);
    im->v.push_back(im->bits == 16 ? w : p[i]);
  }
  ++im->height;
}

// The fields are film flag, film kind, film option, document type, option and selector, in that
// order. The tests that only need some valid request take this one.
tagAUSM_PARAM Request(uint16_t type = 0x0000) { return {0, 0, 0, type, 0, 1}; }

struct Filtered {
  uint16_t err = 0;
  Image out;
  std::vector<uint32_t> lines;  // output lines of each call
};

// The image through AusmInit, AusmExec and AusmEnd as the band object drives it: one record
// for the source and the destination, bands of the given lines while lines remain, then
// 0-line bands until the image is out, into a destination of dstRows rows.
Filtered Filter(const Image& im, const Bytes& file, uint32_t band = 1, uint32_t dstRows = 1,
             tagAUSM_PARAM param = Request()) {
  Filtered r;
  // Height 0 to begin with: GetRow raises it, and the loop below ends when it reaches the height
  // of the input.
  r.out = Image{im.width, 0, im.spp, im.bits, {}};
  Bytes f = file;
  // One record serves as input and output description. AusmExec replaces its line count by the
  // number of lines it gave out, which is why the loop sets desc.lines anew before each call.
  tagAUSM_IMAGE_INFO desc = Info(im, im.height);
  r.err = AusmInit(f.data(), uint32_t(f.size()), kModel, &param, &desc, &desc);
  // No AusmEnd here: a refused AusmInit opens no session, and ending one that does not exist gives
  // 240.
  if (r.err) return r;
  const uint32_t rowBytes = desc.rowBytes;
  Bytes in(size_t(band) * rowBytes), out(size_t(dstRows) * rowBytes);
  uint32_t fed = 0;
  for (int calls = 0; r.out.height < im.height; ++calls) {
    // Line by line, the image needs its height plus the delay of the stages in calls, and two
    // stages of radius 16 delay by 32. The allowance of 80 covers that and turns output that never
    // arrives into a failure instead of an endless loop.
    if (calls > int(im.height) + 80) {
      ADD_FAILURE() << "the output never completes";
      break;
    }
    // Becomes 0 once the whole image has been fed, which starts the flush. The last band may be
    // short: 23 lines in bands of 4 end with a band of 3.
    const uint32_t lines = std::min(band, im.height - fed);
    for (uint32_t i = 0; i < lines; ++i) PutRow(im, fed + i, &in[size_t(i) * rowBytes]);
    desc.lines = lines;
    // A 0-line call still declares a source of one row, so the size never drops to 0 during the
    // flush.
    const uint32_t inSize = std::max(lines, 1u) * rowBytes;
    r.err = AusmExec(in.data(), inSize, &desc, out.data(), uint32_t(out.size()), &desc);
    if (r.err) break;
    EXPECT_EQ(desc.width, im.width);
    EXPECT_EQ(desc.rowBytes, rowBytes);
    for (uint32_t i = 0; i < desc.lines; ++i) GetRow(&r.out, &out[size_t(i) * rowBytes]);
    r.lines.push_back(desc.lines);
    // Counts the lines given in, not desc.lines, which by now holds the lines that came out; the
    // two differ while a stage fills up or is flushed.
    fed += lines;
  }
  // Also reached after a failed AusmExec or the break above. Without it the session would stay
  // open and the next AusmInit would give 240.
  EXPECT_EQ(AusmEnd(), 0);
  return r;
}

SeepAusmData Read(const Bytes& file, tagAUSM_PARAM param = Request(), uint32_t dpi = 600, uint16_t* err = nullptr) {
  // The record is static and keeps its contents between calls. After an error the returned copy
  // may hold values of an earlier file, so callers that pass err look at the code alone.
  static SeepAusmData data;
  Bytes f = file;
  const tagAUSM_IMAGE_INFO info{16, 16, 16, dpi, dpi, 1, 8};
  const uint16_t e = AusmParamAccess(&data, &info, &param, kModel, f.data(), uint32_t(f.size()), 1);
  if (err) *err = e;
  else EXPECT_EQ(e, 0);
  return data;
}

// Switches the kernels for one scope. The destructor restores the fast ones also when an ASSERT
// leaves the test early. It does not remember the earlier setting, so these objects must not be
// nested.
struct PlainKernels {
  explicit PlainKernels(bool plain) { Ausm::AusmUsePlainKernels(plain); }
  ~PlainKernels() { Ausm::AusmUsePlainKernels(false); }
};

// Function types 0 to 3, both sharpening filters, at every depth, through the row kernels and
// the plain ones: the line-by-line output, in bands of several lines and with a destination
// of several rows, equals the reference.
TEST(AusmFilter, EveryFunctionTypeAndDepthGivesTheReference) {
  struct Stages {
    const char* what;
    uint8_t seep, ausm, mode;
    uint16_t seepRadius, ausmRadius;
  };
  const Stages stages[] = {
      {"copy", 0, 0, 0, 15, 15},           {"disc and ring", 0, 1, 0, 15, 25},
      {"cross and diagonal", 0, 1, 2, 15, 30}, {"cross, halved levels", 0, 1, 1, 15, 15},
      {"smoothing", 1, 0, 0, 22, 15},      {"smoothing then disc", 1, 1, 0, 15, 40},
      {"smoothing then cross", 1, 1, 3, 30, 20},
      {"radius 16 on a smaller image", 1, 1, 0, 160, 160},
  };
  const uint32_t depths[][2] = {{1, 8}, {1, 16}, {3, 8}, {3, 16}};
  uint32_t seed = 3;
  for (const Stages& st : stages) {
    AusmFile file;
    SetDesc& s = file.sets[0];
    // Radii are stored in tenths of a pixel: 15 means 1.5 and 160 means 16.
    s.seepOn = st.seep, s.ausmOn = st.ausm, s.mode = st.mode, s.seepRadius = st.seepRadius, s.ausmRadius = st.ausmRadius;
    // Three different curves, so a channel that took the table of another would show in the
    // output.
    s.dosage = {Dosage{60, 0, 300, 5, 30, 120}, Dosage{20, 0, 150, 10, 40, 200}, Dosage{100, 0, 400, 0, 15, 60}};
    const Bytes bytes = file.File();
    // The reference takes its tables from the same reader as the filter, so a wrong table would
    // not show in this test; the AusmTables tests check the tables against numbers.
    const SeepAusmData data = Read(bytes);
    for (const auto& depth : depths)
      for (bool plain : {false, true}) {
        PlainKernels kernels(plain);
        // At 29 x 23 a radius of 16 leaves no pixel with all its taps inside, since that takes 33
        // columns and 33 rows. The last entry of stages therefore runs on edge handling alone.
        const Image im = Scene(29, 23, depth[0], depth[1], ++seed);
        const Image want = Reference(im, data);
        const std::string what = std::string(st.what) + " at " + std::to_string(depth[0] * depth[1]) + " bits" +
                                 (plain ? ", plain kernels" : ", row kernels");
        Filtered one = Filter(im, bytes);
        ASSERT_EQ(one.err, 0) << what;
        ExpectSame(one.out, want, what + ", line by line");
        Filtered bands = Filter(im, bytes, 4, 4);
        ASSERT_EQ(bands.err, 0) << what;
        ExpectSame(bands.out, want, what + ", bands of 4");
        Filtered wide = Filter(im, bytes, 1, 5);
        ASSERT_EQ(wide.err, 0) << what;
        ExpectSame(wide.out, want, what + ", five destination rows");
      }
  }
}

// The fast smoothing and disc-and-ring sharpening (eight pixels at once where the processor has
// AVX2) against the plain kernels: odd widths across several vectors and a tail, lines long
// enough for runs wholly inside and partly outside, every depth, the radii from the smallest to
// the largest, smoothing alone and followed by sharpening.
TEST(AusmFilter, TheFastKernelsGiveThePlainKernelsBytes) {
  struct Size {
    uint32_t width, height;
  };
  // Each width is a multiple of 8 plus 5, such as 61 = 7 x 8 + 5, so eight pixels at a time never
  // come out even. Three of the heights are below the 33 rows that a radius of 16 spans.
  const Size sizes[] = {{61, 19}, {133, 9}, {45, 40}, {301, 12}};
  const uint32_t depths[][2] = {{1, 8}, {1, 16}, {3, 8}, {3, 16}};
  uint32_t seed = 17;
  for (uint16_t radius : {15, 40, 160}) {
    for (uint8_t sharpen : {0, 1}) {
      AusmFile file;
      SetDesc& s = file.sets[0];
      s.seepOn = 1, s.ausmOn = sharpen, s.mode = 0, s.seepRadius = radius, s.ausmRadius = radius;
      const Bytes bytes = file.File();
      for (const auto& depth : depths) {
        for (const Size& size : sizes) {
          const Image im = Scene(size.width, size.height, depth[0], depth[1], ++seed);
          // Declared outside the block so that the result outlives the kernel switch; the second
          // Filter call must come after the closing brace, or it would compare the plain kernels
          // with themselves.
          Filtered plain;
          {
            PlainKernels kernels(true);
            plain = Filter(im, bytes);
          }
          ASSERT_EQ(plain.err, 0);
          const Filtered fast = Filter(im, bytes);
          ASSERT_EQ(fast.err, 0);
          ExpectSame(fast.out, plain.out,
                     "radius " + std::to_string(radius) + (sharpen ? " then sharpening" : "") + ", " +
                         std::to_string(depth[0] * depth[1]) + " bits, " + std::to_string(size.width) + " x " +
                         std::to_string(size.height));
        }
      }
    }
  }
}

// The fast kernels cut a band into strips of columns that keep their lines, disc sums and pair
// weights from call to call, on a team of threads or one after another: images wide enough for
// several strips (the left and right ones holding the image's edges, one strip only 20 pixels
// past its vector), every depth, both sharpening filters with and without smoothing, bands of
// one line (the preview), a few lines and a whole scan band, against the plain kernels line by
// line.
TEST(AusmFilter, StripsOfColumnsOnATeamGiveThePlainKernelsBytes) {
  struct Stages {
    uint8_t seep, mode;
    uint16_t radius;
  };
  const Stages stages[] = {{1, 0, 160}, {0, 0, 40}, {1, 2, 35}, {1, 0, 15}};
  const uint32_t depths[][2] = {{1, 8}, {1, 16}, {3, 8}, {3, 16}};
  const uint32_t widths[] = {1300, 916};
  uint32_t seed = 41;
  for (const Stages& st : stages) {
    AusmFile file;
    SetDesc& s = file.sets[0];
    s.seepOn = st.seep, s.mode = st.mode, s.seepRadius = st.radius, s.ausmRadius = st.radius;
    s.dosage = {Dosage{60, 0, 300, 5, 30, 120}, Dosage{20, 0, 150, 10, 40, 200}, Dosage{100, 0, 400, 0, 15, 60}};
    const Bytes bytes = file.File();
    for (const auto& depth : depths)
      for (uint32_t width : widths) {
        const Image im = Scene(width, 45, depth[0], depth[1], ++seed);
        // Filtered once line by line with the plain kernels and then compared with six runs: two
        // team sizes by three band heights.
        Filtered plain;
        {
          PlainKernels kernels(true);
          plain = Filter(im, bytes);
        }
        ASSERT_EQ(plain.err, 0);
        for (unsigned threads : {1u, 4u})
          for (uint32_t band : {1u, 5u, 24u}) {
            // The team lives for one run only, so each combination starts with new threads. The 45
            // lines go in as 45 bands of 1, 9 of 5, or one of 24 and one of 21.
            StFilterTeam team(threads);
            const Filtered fast = Filter(im, bytes, band, band);
            ASSERT_EQ(fast.err, 0);
            ExpectSame(fast.out, plain.out,
                       "mode " + std::to_string(st.mode) + (st.seep ? " after smoothing" : "") + ", radius " +
                           std::to_string(st.radius) + ", " + std::to_string(depth[0] * depth[1]) + " bits, width " +
                           std::to_string(width) + ", " + std::to_string(threads) + " threads, bands of " +
                           std::to_string(band));
          }
      }
  }
}

// A stage whose filter reaches d lines down gives line 0 with the call that brings line d;
// two stages add their delays; 0-line calls then give the held lines one a call.
TEST(AusmFilter, EachStageDelaysByItsDownReachAndZeroLineCallsFlush) {
  struct Case {
    uint8_t seep, ausm, mode;
    uint16_t seepRadius, ausmRadius;
    uint32_t delay;
  };
  // The delay is the radius cut to whole lines: 3.5 gives 3 and 2.1 gives 2. In the last case the
  // stages add 1 and 16. The radius of a stage that is off counts for nothing, as the first case
  // shows.
  const Case cases[] = {{0, 0, 0, 15, 15, 0}, {0, 1, 0, 15, 35, 3}, {0, 1, 1, 15, 21, 2},
                        {1, 0, 0, 40, 15, 4}, {1, 1, 0, 15, 160, 17}};
  for (const Case& c : cases) {
    AusmFile file;
    SetDesc& s = file.sets[0];
    s.seepOn = c.seep, s.ausmOn = c.ausm, s.mode = c.mode, s.seepRadius = c.seepRadius, s.ausmRadius = c.ausmRadius;
    const Image im = Scene(40, 30, 1, 8, 9);
    Filtered r = Filter(im, file.File());
    ASSERT_EQ(r.err, 0);
    // One entry for each call: a delay of 3 gives three entries of 0 and then 30 of 1. The last
    // three of those 33 calls bring no input.
    std::vector<uint32_t> want(30 + c.delay, 1);
    std::fill(want.begin(), want.begin() + c.delay, 0u);
    EXPECT_EQ(r.lines, want) << "delay " << c.delay;
  }
}

// The other caller's protocol (the preview): a work row and a destination that moves on.
TEST(AusmFilter, InPlaceProtocolOfThePreview) {
  AusmFile file;
  file.sets[0].seepOn = 1;
  file.sets[0].ausmRadius = 30;
  const Bytes bytes = file.File();
  Image im = Scene(35, 26, 3, 8, 5);
  const Image want = Reference(im, Read(bytes));
  // The image buffer is source and destination at once; the work row holds the only copy of the
  // line being fed that the filter may rely on during a call.
  Bytes f = bytes, image(size_t(RowBytes(im)) * im.height), work(RowBytes(im));
  for (uint32_t y = 0; y < im.height; ++y) PutRow(im, y, &image[size_t(y) * RowBytes(im)]);
  tagAUSM_IMAGE_INFO in = Info(im, im.height), out = in;
  const tagAUSM_PARAM p = Request();
  ASSERT_EQ(AusmInit(f.data(), uint32_t(f.size()), kModel, &p, &in, &out), 0);
  in.lines = 1;
  uint32_t fed = 0, done = 0;
  while (done < im.height) {
    const uint32_t feed = std::min(im.height - fed, in.lines ? 1u : 0u);
    // The line is copied before the call because its place may be overwritten by output. Output
    // never gets ahead of input, so done stays at or below fed and no line is lost before it has
    // been read.
    if (feed) std::memcpy(work.data(), &image[size_t(fed) * RowBytes(im)], RowBytes(im));
    tagAUSM_IMAGE_INFO band = in;
    band.lines = feed;
    ASSERT_EQ(AusmExec(work.data(), RowBytes(im), &band, &image[size_t(done) * RowBytes(im)], RowBytes(im), &out), 0);
    fed += feed;
    done += out.lines;
  }
  EXPECT_EQ(AusmEnd(), 0);
  Image got{im.width, 0, 3, 8, {}};
  for (uint32_t y = 0; y < im.height; ++y) GetRow(&got, &image[size_t(y) * RowBytes(im)]);
  ExpectSame(got, want, "in place");
}

// With both stages the smoothed rows go back into the source buffer: a flush with a one-row
// source and a larger destination must not write past that row.
TEST(AusmFilter, SmoothThenSharpenNeverOverrunsTheSourceBuffer) {
  AusmFile file;
  file.sets[0].seepOn = 1;
  file.sets[0].seepRadius = 50;
  file.sets[0].ausmRadius = 40;
  const Bytes bytes = file.File();
  const Image im = Scene(31, 20, 1, 16, 8);
  // Smoothing reaches 5 lines down and sharpening 4, so 9 lines are still held when the input
  // ends. The flush then runs with room for 8 rows in the destination but only one row in the
  // source.
  Filtered r = Filter(im, bytes, 1, 8);
  ASSERT_EQ(r.err, 0);
  ExpectSame(r.out, Reference(im, Read(bytes)), "destination of 8 rows");
}

TEST(AusmFilter, FlatAreasStayAndEdgesFollowTheDosage) {
  AusmFile file;
  SetDesc& s = file.sets[0];
  s.ausmRadius = 15;
  s.mode = 0;
  // Low contrast pulls fully to the mean; a contrast index of 3 x 2040 (a lone bright pixel)
  // pushes 400 % away from it.
  s.dosage.fill(Dosage{100, 0, 400, 1000, 1200, 1300});
  Image im{9, 9, 1, 8, std::vector<uint32_t>(81, 120)};
  Filtered r = Filter(im, file.File());
  ASSERT_EQ(r.err, 0);
  for (uint32_t v : r.out.v) EXPECT_EQ(v, 120u);  // flat: mean = centre, whatever the dosage
  im.At(4, 4, 0) = 200;
  r = Filter(im, file.File());
  // The lone pixel: ring index 3 x 8 x 80 = 1920 -> x = 80 < t0: amount -100, so it becomes
  // the disc mean (200 + 8 x 120) / 9 = 128; its neighbours (ring index 3 x 80) likewise.
  EXPECT_EQ(r.out.At(4, 4, 0), 128u);
  // Truncated to 128. The bright pixel lies in this neighbour's disc too, and its index of 240
  // gives x = 10, far below t0 = 100, so it also moves fully to its mean.
  EXPECT_EQ(r.out.At(3, 4, 0), (120u * 8 + 200) / 9);
  // Full strength of 400 % from x = 2 upward, the levels being stored in tenths.
  s.dosage.fill(Dosage{0, 0, 400, 0, 10, 20});
  im = Image{9, 9, 1, 8, std::vector<uint32_t>(81, 10)};
  for (uint32_t y = 0; y < 9; ++y) im.At(4, y, 0) = 250;  // a one-pixel bright line
  r = Filter(im, file.File());
  // The disc holds three pixels of 250 and six of 10, a mean of 90. The unclamped result is 250 +
  // 160 x 4 = 890.
  EXPECT_EQ(r.out.At(4, 4, 0), 255u);  // overshoots and is clamped
  // The same mean of 90 against a centre of 10 gives 10 - 80 x 4 = -310 before clamping.
  EXPECT_EQ(r.out.At(3, 4, 0), 0u);    // undershoots on the dark side
}

TEST(AusmTables, WeightsAndDosageCurves) {
  AusmFile file;
  // Five y values, then five x values, in thousandths. An index k of the weight table stands for t
  // = k / 765, and the weight is 100 times the interpolated y, cut to a whole number.
  file.points = {PointSet{1000, 500, 250, 0, 0, 0, 250, 500, 750, 1000}};
  SetDesc& s = file.sets[0];
  // Each curve is p0, p1, p2 in percent and then t0, t1, t2 in tenths. The amount is -p0 below t0,
  // rises to 0 at t1 and on to +p2 at t2. The second and third curves have equal levels, where
  // interpolation would divide by zero.
  s.dosage = {Dosage{50, 0, 200, 20, 40, 80}, Dosage{0, 0, 100, 0, 0, 0}, Dosage{100, 0, 0, 2550, 2550, 2550}};
  SeepAusmData d = Read(file.File());
  EXPECT_EQ(d.seep.weight[0], 100);
  EXPECT_EQ(d.seep.weight[191], 50);  // t = 0.2497: just before the second point
  EXPECT_EQ(d.seep.weight[382], 25);
  EXPECT_EQ(d.seep.weight[765], 0);
  EXPECT_EQ(d.seep.weight[96], 74);  // halfway between the first two points, truncated
  const int32_t* red = d.ausm.dosage[0].dosage;  // D = 24 in mode 0
  EXPECT_EQ(red[0], -50);
  EXPECT_EQ(red[47], -50);      // x just below t0 = 2
  EXPECT_EQ(red[72], -25);      // x = 3: halfway to t1
  EXPECT_EQ(red[96], 0);        // t1
  EXPECT_EQ(red[144], 100);     // x = 6: halfway to t2
  EXPECT_EQ(red[6120], 200);
  EXPECT_EQ(d.ausm.dosage[1].dosage[0], 100);   // equal levels: straight to +p2
  EXPECT_EQ(d.ausm.dosage[2].dosage[6119], -100);  // level 255 reached only at the end
  EXPECT_EQ(d.ausm.dosage[2].dosage[6120], 0);
  s.mode = 1;  // halved divisor: the levels come at half the index
  d = Read(file.File());
  // With a divisor of 12 instead of 24, index 36 is x = 3, where index 72 was before, and 3060 is
  // already level 255.
  EXPECT_EQ(d.ausm.dosage[0].dosage[36], -25);
  EXPECT_EQ(d.ausm.dosage[0].dosage[72], 100);
  EXPECT_EQ(d.ausm.dosage[2].dosage[3059], -100);
  EXPECT_EQ(d.ausm.dosage[2].dosage[3060], 0);
}

TEST(AusmTables, ShapesAndZones) {
  using namespace Ausm;
  static tagFILTER_INFO f;
  FilterSet8(&f, 1.5);  // R = 1, d = 1: the eight neighbours
  EXPECT_EQ(f.a.count, 8);
  EXPECT_EQ(f.total, 8);
  // With the reach in each direction being 1, the sum is 4.
  EXPECT_EQ(f.scope.up + f.scope.down + f.scope.left + f.scope.right, 4);
  FilterSet8(&f, 16.0);  // R = 16, d = 11
  EXPECT_EQ(f.a.count, 8);
  EXPECT_EQ(f.scope.up, 16);
  // The weight grid has its centre at [16][16], so an offset is stored with 16 added to both
  // parts. Offsets from -16 to 16 need 33 entries each way, and a radius above 16 would leave the
  // grid.
  EXPECT_EQ(f.weight[16 - 11][16 + 11], 1);
  FilterSetCircle(&f, 16.0);
  for (int32_t reach : {f.scope.up, f.scope.down, f.scope.left, f.scope.right}) EXPECT_EQ(reach, 16);
  EXPECT_EQ(f.c.count, 33);  // one run per row
  EXPECT_EQ(f.d.count, 33);
  EXPECT_EQ(f.b.count + f.c.count, f.a.count);
  FilterSetCircle(&f, 1.5);
  EXPECT_EQ(f.a.count, 9);  // the centre and its eight neighbours
  FilterSet4b(&f, 3.0);     // d = int(sqrt(4.5)) = 2
  EXPECT_EQ(f.weight[16 + 2][16 - 2], 1);

  tagZONE_INFO z;
  const tagAUSM_IMAGE_INFO_EX narrow{{20, 20, 40, 600, 600, 1, 8}, 0, 0};
  // When the reaches do not fit side by side, left takes its full 16 columns and right gets the 4
  // that remain, so no column is handled twice. The centre is empty instead of having a negative
  // width.
  DivideImage(narrow, {16, 16, 16, 16}, &z);
  EXPECT_EQ(z.left.info.width, 16u);
  EXPECT_EQ(z.right.info.width, 4u);
  EXPECT_EQ(z.right.xOrigin, 16u);
  EXPECT_EQ(z.centre.info.width, 0u);
  EXPECT_EQ(z.top.info.lines, 16u);
  EXPECT_EQ(z.bottom.yOrigin, 24u);
  const tagAUSM_IMAGE_INFO_EX shallow{{50, 50, 10, 600, 600, 1, 8}, 0, 0};
  // Vertically the order is reversed: with only 10 lines, bottom takes them all and top gets none.
  // A change that serves top first would break this rule.
  DivideImage(shallow, {16, 16, 16, 16}, &z);
  EXPECT_EQ(z.bottom.info.lines, 10u);
  EXPECT_EQ(z.bottom.yOrigin, 0u);
  EXPECT_EQ(z.top.info.lines, 0u);
  EXPECT_EQ(z.centre.info.lines, 0u);
  tagAUSM_IMAGE_INFO_EX part{{50, 50, 5, 600, 600, 1, 8}, 10, 8};
  ResizeZone(&part, tagAUSM_IMAGE_INFO_EX{{20, 50, 20, 600, 600, 1, 8}, 40, 0});
  EXPECT_EQ(part.xOrigin, 40u);
  EXPECT_EQ(part.info.width, 20u);
  EXPECT_EQ(part.yOrigin, 8u);
  EXPECT_EQ(part.info.lines, 5u);
  // Nothing is shared here, and the sizes are unsigned, so both must become 0 instead of wrapping.
  ResizeZone(&part, tagAUSM_IMAGE_INFO_EX{{20, 50, 3, 600, 600, 1, 8}, 0, 0});
  EXPECT_EQ(part.info.width, 0u);
  EXPECT_EQ(part.info.lines, 0u);
}

// Which parameter set a request gets.
TEST(AusmParameters, ChoosingTheSet) {
  AusmFile file;
  auto set = [](uint8_t cls, uint16_t radius) {
    SetDesc s;
    s.cls = cls;
    s.ausmRadius = radius;
    return s;
  };
  SetDesc film = set(3, 60);
  film.film = 1, film.filmKind = 2, film.filmOption = 1;
  SetDesc anyKind = set(2, 70);
  anyKind.filmKind = 2, anyKind.filmOption = 1;  // not compared for film flag 0
  SetDesc upTo600 = set(1, 80);
  upTo600.maxDpi = 600;
  SetDesc option = set(1, 90);
  option.option = 1, option.selector = 2;
  // The order matters, as the first set that fits is taken: anyKind comes before the other set of
  // class 2, and upTo600 before the unlimited set of class 1. Moving an entry changes the expected
  // radii below.
  file.sets = {film, anyKind, set(2, 20), upTo600, set(1, 100), option, set(0, 110), set(3, 120)};
  const Bytes bytes = file.File();
  struct Case {
    const char* what;
    tagAUSM_PARAM p;
    uint32_t dpi;
    double radius;
  };
  // The class is the top digit of the document type, so 0x2345 asks for class 2 and 0x1FFF for
  // class 1, while 0xF000 falls to class 0. The resolution limit is inclusive: 600 still gets the
  // set for up to 600, 601 passes on to the next.
  const Case cases[] = {
      {"illustration: the first match wins", {0, 1, 0, 0x2345, 0, 1}, 600, 7.0},
      {"text at the largest resolution", {0, 0, 0, 0x1000, 0, 1}, 600, 8.0},
      {"text above it", {0, 0, 0, 0x1000, 0, 1}, 601, 10.0},
      {"film: kind and option compared", {1, 2, 1, 0x3000, 0, 1}, 600, 6.0},
      {"no class: 0", {0, 0, 0, 0xF000, 0, 1}, 600, 11.0},
      {"option and selector", {0, 0, 0, 0x1FFF, 1, 2}, 600, 9.0},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(Read(bytes, c.p, c.dpi).ausm.radius, c.radius) << c.what;
  uint16_t err = 0;
  // The list has another set of class 3, but it is not a film set, so it does not serve as a
  // fallback.
  Read(bytes, {1, 1, 1, 0x3000, 0, 1}, 600, &err);
  EXPECT_EQ(err, 216) << "film of another kind";
  Read(bytes, {0, 0, 0, 0x1000, 1, 1}, 600, &err);
  EXPECT_EQ(err, 216) << "option without its selector";
  file.sets = {upTo600};
  Read(file.File(), {0, 0, 0, 0x1000, 0, 1}, 1200, &err);
  EXPECT_EQ(err, 216) << "1200 dpi against a set for up to 600";
}

// The reader's codes, each from one fault in an otherwise valid file.
TEST(AusmParameters, ReaderCodes) {
  ParamFileBuilder b;
  AusmFile desc;
  // Building the file also fills b with the positions of its parts, so the offsets below can only
  // be asked for after this call.
  const Bytes good = desc.File(&b);
  const size_t size = good.size(), block = b.BlockHeader(1), entry = b.BlockEntry(1);
  const size_t product = b.ProductEntry(2), second = b.ProductEntry(3), sub = b.SubBlock(2);
  const size_t subSize = desc.SubBlock().size();
  // Walks over the parts ahead of the parameter sets: header, two tables of 16-byte entries with
  // 16 bytes before each, one point set of 32 bytes with its own 16, and the 16 bytes that start
  // with the number of sets. Adding a point set to desc would shift this offset.
  const size_t sets = sub + 32 + 16 + 16 * desc.unread + 16 + 16 * desc.classes.size() + 16 + 32 + 16;
  // The returned function must hold at and v by value, since both are gone when put32 returns.
  auto put32 = [](size_t at, uint32_t v) { return [=](Bytes& f) { ParamFileBuilder::Put32(f, at, v); }; };
  auto put16 = [](size_t at, uint16_t v) { return [=](Bytes& f) { ParamFileBuilder::Put16(f, at, v); }; };
  struct Case {
    const char* what;
    std::function<void(Bytes&)> damage;
    uint16_t code;
  };
  // Inside a parameter set the smoothing radius is at 18, the point-set index at 20 and the
  // sharpening radius at 34. The three dosage curves start at 48, 64 and 80, each with p0, p1, p2,
  // t0, t1, t2 as 16-bit numbers.
  const Case cases[] = {
      {"valid", [](Bytes&) {}, 0},
      {"block and product flags are not looked at",
       [&](Bytes& f) { put16(entry + 4, 1)(f), put16(product + 20, 1)(f), put16(product + 22, 7)(f); }, 0},
      {"signature", [](Bytes& f) { f[1] = 'x'; }, 209},
      {"version", put32(8, 0x00010001), 209},
      {"size field", put32(12, uint32_t(size - 1)), 210},
      {"no blocks", put32(16, 0), 208},
      {"no block 0x10100", put32(entry, 0x10101), 211},
      {"block count past the directory", [&](Bytes& f) { put32(16, 0x10000000)(f), put32(entry, 0x10101)(f); }, 211},
      {"block header signature", [&](Bytes& f) { f[block + 3] = 'x'; }, 213},
      {"block header id", put32(block + 8, 0x10102), 211},
      {"block header size", put32(block + 12, 99), 212},
      {"block past the file", [&](Bytes& f) { put32(entry + 8, uint32_t(size))(f), put32(block + 12, uint32_t(size))(f); }, 212},
      {"block offset past the file", put32(entry + 12, uint32_t(size - 10)), 213},
      {"no products", put32(block + 16, 0), 213},
      {"the first entry of the model wins", [&](Bytes& f) { f[second + 8] = 'X'; }, 0},
      {"product missing", [&](Bytes& f) { f[product + 8] = 'X', f[second + 8] = 'X'; }, 214},
      {"product count past the block",
       [&](Bytes& f) { put32(block + 16, 1000)(f), f[product + 8] = 'X', f[second + 8] = 'X'; }, 214},
      {"sub-block past the block", put32(product + 28, uint32_t(size)), 215},
      {"sub-block signature", [&](Bytes& f) { f[sub] = 'x'; }, 216},
      {"sub-block version", put32(sub + 8, 0x00020001), 216},
      {"sub-block size field", put32(sub + 12, uint32_t(subSize - 4)), 215},
      {"trailer signature", [&](Bytes& f) { f[sub + subSize - 16] = 'x'; }, 216},
      {"trailer mark", put32(sub + subSize - 8, 0), 216},
      {"trailer end", [&](Bytes& f) { f[sub + subSize - 1] = 'x'; }, 216},
      {"table count past the sub-block", put32(sub + 32, 0x01000000), 215},
      {"parameter sets past the sub-block", put16(sets - 16, 2), 215},
      {"no parameter sets", put16(sets - 16, 0), 216},
      {"point-set index", put32(sets + 20, 1), 216},
      {"smoothing radius 1.4", put16(sets + 18, 14), 216},
      {"smoothing radius 16.1", put16(sets + 18, 161), 216},
      {"sharpening radius 16.1", put16(sets + 34, 161), 216},
      {"sharpening radius 1.5", put16(sets + 34, 15), 0},
      {"p0 above 100", put16(sets + 48, 101), 216},
      {"p1 not 0", put16(sets + 64 + 2, 1), 216},
      {"p2 above 400", put16(sets + 80 + 4, 401), 216},
      {"t1 below t0", put16(sets + 48 + 8, 5), 216},
      {"t2 above 255", put16(sets + 48 + 10, 2551), 216},
      {"point x not rising", [&](Bytes& f) { put16(sets - 16 - 32 + 16 + 4, 50)(f); }, 216},
      {"last point x not 1", put16(sets - 16 - 32 + 16 + 8, 999), 216},
      {"point y above 1", put16(sets - 16 - 32 + 2, 1001), 216},
  };
  for (const Case& c : cases) {
    // Each case damages its own copy, so the faults do not add up.
    Bytes f = good;
    c.damage(f);
    uint16_t err = 0;
    Read(f, Request(), 600, &err);
    EXPECT_EQ(err, c.code) << c.what;
  }
  // The point set 0, 250, 250, 750, 1000 is not strictly rising.
  desc.points = {PointSet{1000, 500, 250, 0, 0, 0, 250, 250, 750, 1000}};
  uint16_t err = 0;
  Read(desc.File(), Request(), 600, &err);
  EXPECT_EQ(err, 216);
  SeepAusmData data{};
  const tagAUSM_IMAGE_INFO info{16, 16, 16, 600, 600, 1, 8};
  const tagAUSM_PARAM p = Request();
  Bytes f = good;
  // The last argument selects the work: 1 reads a set, 0 writes one back, 2 reads a point set
  // alone. Any other value, such as 3 below, gives 240.
  EXPECT_EQ(AusmParamAccess(&data, &info, &p, kModel, nullptr, 100, 1), 208);
  EXPECT_EQ(AusmParamAccess(&data, &info, &p, kModel, f.data(), uint32_t(f.size()), 3), 240);
  EXPECT_EQ(AusmParamAccess(&data, &info, &p, nullptr, f.data(), uint32_t(f.size()), 1), 214);
}

TEST(AusmParameters, WritingBackAndThePointSetAlone) {
  AusmFile desc;
  desc.points.push_back(PointSet{1000, 900, 100, 10, 0, 0, 100, 200, 300, 1000});
  Bytes f = desc.File();
  const tagAUSM_IMAGE_INFO info{16, 16, 16, 600, 600, 1, 8};
  const tagAUSM_PARAM p = Request();
  static SeepAusmData data;
  ASSERT_EQ(AusmParamAccess(&data, &info, &p, kModel, f.data(), uint32_t(f.size()), 1), 0);
  EXPECT_EQ(data.stamp, kStamp);
  data.ausm.radius = 2.3;
  data.ausm.dosage[2].p2 = 333;
  data.ausm.dosage[2].t2 = 25.5;
  data.seep.point[1].y = 0.65;
  data.stamp = 0x12345678;
  // Writes into the bytes of f, which is why the next read sees the new values. They are chosen to
  // be exact in the units of the file: 2.3 is stored as 23 tenths and 0.65 as 650 thousandths.
  ASSERT_EQ(AusmParamAccess(&data, &info, &p, kModel, f.data(), uint32_t(f.size()), 0), 0);
  // A second record, so the values compared below can only have come from the file and not from
  // what data still holds.
  static SeepAusmData again;
  ASSERT_EQ(AusmParamAccess(&again, &info, &p, kModel, f.data(), uint32_t(f.size()), 1), 0);
  EXPECT_DOUBLE_EQ(again.ausm.radius, 2.3);
  EXPECT_EQ(again.ausm.dosage[2].p2, 333u);
  EXPECT_DOUBLE_EQ(again.ausm.dosage[2].t2, 25.5);
  EXPECT_DOUBLE_EQ(again.seep.point[1].y, 0.65);
  EXPECT_EQ(again.stamp, 0x12345678u);
  data.ausm.dosage[0].p0 = 101;  // out of range: refused, nothing written
  EXPECT_EQ(AusmParamAccess(&data, &info, &p, kModel, f.data(), uint32_t(f.size()), 0), 240);
  // Mode 2 reads the points of the record's point set and leaves the rest.
  again.seep.pointSet = 1;
  again.seep.radius = 9.9;
  ASSERT_EQ(AusmParamAccess(&again, &info, &p, kModel, f.data(), uint32_t(f.size()), 2), 0);
  EXPECT_DOUBLE_EQ(again.seep.point[1].y, 0.9);
  EXPECT_DOUBLE_EQ(again.seep.radius, 9.9);
  // The file has two point sets, numbered 0 and 1, so 2 is the first number past the end.
  again.seep.pointSet = 2;
  EXPECT_EQ(AusmParamAccess(&again, &info, &p, kModel, f.data(), uint32_t(f.size()), 2), 216);
}

TEST(AusmInterface, InitChecksInOrder) {
  Bytes f = AusmFile().File();
  // A row needs 20 x 3 x 2 = 120 bytes. The 128 here are allowed, while the 119 of a case below
  // are one too few.
  const tagAUSM_IMAGE_INFO good{20, 128, 10, 600, 600, 3, 16};
  struct Case {
    const char* what;
    tagAUSM_PARAM p;
    tagAUSM_IMAGE_INFO src, dst;
    uint16_t code;
  };
  auto with = [&](auto change) {
    tagAUSM_IMAGE_INFO i = good;
    change(i);
    return i;
  };
  const tagAUSM_PARAM p = Request();
  const Case cases[] = {
      {"film flag", {2, 0, 0, 0, 0, 1}, good, good, 48},
      {"film kind", {0, 3, 0, 0, 0, 1}, good, good, 49},
      {"film option", {0, 0, 2, 0, 0, 1}, good, good, 50},
      {"option", {0, 0, 0, 0, 2, 1}, good, good, 51},
      {"document type 0x4000", {0, 0, 0, 0x4000, 0, 1}, good, good, 52},
      {"width", p, with([](auto& i) { i.width = 0; }), good, 32},
      {"x resolution", p, with([](auto& i) { i.xResolution = 0; }), good, 35},
      {"y resolution", p, with([](auto& i) { i.yResolution = 0; }), good, 36},
      {"resolutions differ", p, with([](auto& i) { i.yResolution = 300; }), good, 37},
      {"samples", p, with([](auto& i) { i.samplesPerPixel = 4; }), good, 38},
      {"bits", p, with([](auto& i) { i.bitsPerSample = 1; }), good, 39},
      {"row bytes", p, with([](auto& i) { i.rowBytes = 119; }), good, 33},
      {"no lines", p, with([](auto& i) { i.lines = 0; }), good, 34},
      {"destination checked alike", p, good, with([](auto& i) { i.samplesPerPixel = 2; }), 38},
      {"destination without lines", p, good, with([](auto& i) { i.lines = 0; }), 34},
      {"widths differ", p, good, with([](auto& i) { i.width = 10; }), 32},
      {"lines differ", p, good, with([](auto& i) { i.lines = 11; }), 34},
      {"resolutions differ", p, good, with([](auto& i) { i.xResolution = i.yResolution = 300; }), 35},
      {"formats differ", p, good, with([](auto& i) { i.bitsPerSample = 8; }), 39},
      {"row bytes may differ", p, good, with([](auto& i) { i.rowBytes = 200; }), 0},
      {"1200 dpi has no set", p, with([](auto& i) { i.xResolution = i.yResolution = 12000; }),
       with([](auto& i) { i.xResolution = i.yResolution = 12000; }), 216},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AusmInit(f.data(), uint32_t(f.size()), kModel, &c.p, &c.src, &c.dst), c.code) << c.what;
    // A session left open would make the next case fail with 240 whatever its arguments.
    if (c.code == 0) {
      EXPECT_EQ(AusmEnd(), 0);
    }
  }
  EXPECT_EQ(AusmInit(nullptr, 10, kModel, &p, &good, &good), 208);
  EXPECT_EQ(AusmInit(f.data(), 0, kModel, &p, &good, &good), 208);
  EXPECT_EQ(AusmInit(f.data(), uint32_t(f.size()), nullptr, &p, &good, &good), 214);
  const tagAUSM_PARAM bad{0, 0, 0, 0x4000, 0, 1};
  EXPECT_EQ(AusmInit(f.data(), uint32_t(f.size()), kModel, &bad, &good, &good), 52) << "before the file is read";
}

// Calls out of state give 240, and a band is checked against the image and the lines left.
TEST(AusmInterface, StateAndBandChecks) {
  Bytes f = AusmFile().File();
  const tagAUSM_IMAGE_INFO image{20, 64, 3, 600, 600, 3, 8};
  const tagAUSM_PARAM p = Request();
  // Room for four rows, one more than the image has, so the case with too many lines fails on the
  // line count and not on the buffer sizes.
  Bytes in(64 * 4), out(64 * 4);
  tagAUSM_IMAGE_INFO band = image, result{};
  band.lines = 1;
  EXPECT_EQ(AusmEnd(), 240);
  EXPECT_EQ(AusmExec(in.data(), 64, &band, out.data(), 64, &result), 240) << "before AusmInit";
  ASSERT_EQ(AusmInit(f.data(), uint32_t(f.size()), kModel, &p, &image, &image), 0);
  // The refused second call leaves the first session as it was; the band checks below run on it.
  EXPECT_EQ(AusmInit(f.data(), uint32_t(f.size()), kModel, &p, &image, &image), 240);
  struct Case {
    const char* what;
    std::function<void(tagAUSM_IMAGE_INFO&)> change;
    uint32_t inSize, outSize;
    uint16_t code;
  };
  const Case cases[] = {
      {"source buffer short", [](auto&) {}, 63, 64, 16},
      {"destination short", [](auto&) {}, 64, 63, 16},
      {"two lines, one row", [](auto& b) { b.lines = 2; }, 64, 128, 16},
      {"0 lines, no row", [](auto& b) { b.lines = 0; }, 64, 60, 16},
      {"more lines than the image", [](auto& b) { b.lines = 4; }, 256, 256, 34},
      {"width of another image", [](auto& b) { b.width = 19; }, 64, 64, 32},
      {"row bytes of another image", [](auto& b) { b.rowBytes = 60; }, 64, 64, 33},
      {"grey band of a colour image", [](auto& b) { b.samplesPerPixel = 1; }, 64, 64, 38},
      {"16-bit band", [](auto& b) { b.bitsPerSample = 16; b.rowBytes = 128; }, 128, 128, 39},
      {"resolution", [](auto& b) { b.xResolution = b.yResolution = 300; }, 64, 64, 35},
  };
  // A refused band must use up no lines: after all these cases the session still has its three,
  // which the 2 + 1 lines further down rely on.
  for (const Case& c : cases) {
    tagAUSM_IMAGE_INFO b = band;
    c.change(b);
    EXPECT_EQ(AusmExec(in.data(), c.inSize, &b, out.data(), c.outSize, &result), c.code) << c.what;
  }
  EXPECT_EQ(AusmExec(nullptr, 64, &band, out.data(), 64, &result), 240);
  EXPECT_EQ(AusmExec(in.data(), 64, &band, nullptr, 64, &result), 240);
  band.lines = 2;
  ASSERT_EQ(AusmExec(in.data(), 128, &band, out.data(), 128, &result), 0);
  EXPECT_EQ(AusmExec(in.data(), 128, &band, out.data(), 128, &result), 34) << "2 lines with 1 left";
  band.lines = 1;
  EXPECT_EQ(AusmExec(in.data(), 64, &band, out.data(), 128, &result), 0);
  EXPECT_EQ(AusmEnd(), 0);
  EXPECT_EQ(AusmEnd(), 240);
  EXPECT_EQ(AusmExec(in.data(), 64, &band, out.data(), 64, &result), 240) << "after AusmEnd";
}

TEST(AusmInterface, OutOfMemoryLeavesTheModuleFree) {
  AusmFile file;
  file.sets[0].seepOn = 1;
  Bytes f = file.File();
  const tagAUSM_IMAGE_INFO image{200, 600, 50, 600, 600, 3, 8};
  const tagAUSM_PARAM p = Request();
  // The balance is taken relative to this count, so handles that other code holds do not matter.
  const long handles = KoraMemLiveHandles();
  for (long after : {0L, 1L}) {  // the first or the second stage's buffer
    // The number is how many allocations still succeed. With 1 the first buffer exists when the
    // second fails, so AusmInit has to release it again for the count to come out right.
    KoraMemSetFailAfter(after);
    EXPECT_EQ(AusmInit(f.data(), uint32_t(f.size()), kModel, &p, &image, &image), 224);
    KoraMemSetFailAfter(-1);
    EXPECT_EQ(KoraMemLiveHandles(), handles);
  }
  // Succeeds only if the failed calls left no session open; then each of the two stages holds one
  // handle until AusmEnd.
  ASSERT_EQ(AusmInit(f.data(), uint32_t(f.size()), kModel, &p, &image, &image), 0);
  EXPECT_EQ(KoraMemLiveHandles(), handles + 2);
  EXPECT_EQ(AusmEnd(), 0);
  EXPECT_EQ(KoraMemLiveHandles(), handles);
}

}  // namespace

namespace {

Bytes ShippedFile() {
  const std::string path = KoraTestRoot::BuildRoot() + "/Library/Preferences/Kora 60/Kora 60 Image Parameters";
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return {};
  Bytes bytes;
  // c is an int so that a byte of 0xFF stays distinct from EOF; a char would end the reading at
  // the first such byte or miss the end.
  for (int c; (c = std::fgetc(f)) != EOF;) bytes.push_back(uint8_t(c));
  std::fclose(f);
  return bytes;
}

// Every request the scan and the preview make finds a set in the shipped file.
TEST(AusmParameters, TheShippedFileServesEveryRequest) {
  const Bytes file = ShippedFile();
  ASSERT_FALSE(file.empty());
  const tagAUSM_PARAM films[] = {{0, 0, 0, 0, 0, 1}, {0, 1, 0, 0, 0, 1}, {0, 2, 0, 0, 0, 1},
                                 {1, 0, 0, 0, 0, 1}, {1, 0, 1, 0, 0, 1}};
  // p is a copy because the loops below change its type and option. They make 5 x 5 x 2 x 4 = 200
  // requests, with resolutions on both sides of 600 and far from it.
  for (tagAUSM_PARAM p : films)
    for (uint16_t type : {0x0000, 0x1000, 0x2345, 0x3000, 0xF000})
      for (uint16_t option : {0, 1})
        for (uint32_t dpi : {25u, 600u, 601u, 9600u}) {
          p.documentType = type;
          p.usmOption = option;
          uint16_t err = 1;
          Read(file, p, dpi, &err);
          EXPECT_EQ(err, 0) << int(p.filmFlag) << " " << int(p.filmKind) << " " << int(p.filmOption) << " " << type
                            << " " << option << " " << dpi;
        }
  const Image im = Scene(40, 30, 3, 16, 4);
  for (uint16_t type : {0x1000, 0x2000, 0x3000}) {
    Filtered r = Filter(im, file, 1, 1, Request(type));
    ASSERT_EQ(r.err, 0);
    // Filter describes the image as 600 dpi and Read defaults to the same, so both pick the same
    // parameter set.
    ExpectSame(r.out, Reference(im, Read(file, Request(type))), std::to_string(type));
  }
}

}  // namespace
