// The image utilities: the reference values of the band operations, turns and mirrors,
// masking by matrix and from the device parameter database, the module's curves, colour
// tables, offscreens and the small helpers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <fstream>
#include <string>
#include <vector>

#include "CCommonRoutine.h"
#include "CParamDB.h"
#include "CoreTestSupport.h"
#include "Gestalt.h"
#include "LGWorld.h"
#include "MacMemory.h"
#include "MaskingRows.h"
#include "TestRoot.h"
#include "UByteOrder.h"
#include "UImage.h"
#include "kNewPtr.h"

namespace {

// A rowBytes of 0 asks for packed rows, rounded up to whole bytes: 10 pixels of 1 bit take (10 +
// 7) / 8 = 2. The vector grows when it is too short for the band but is not cut when longer. The
// result points into that vector, so resizing it later would leave the band's data pointer
// dangling.
SImageParam Band(uint32_t bpp, uint32_t w, uint32_t h, std::vector<uint8_t>& data, uint32_t rowBytes = 0) {
  if (!rowBytes) rowBytes = (bpp * w + 7) / 8;
  if (data.size() < size_t(rowBytes) * h) data.resize(size_t(rowBytes) * h);
  return SImageParam{bpp, w, h, rowBytes, data.data()};
}

// The samples are stored in the host's byte order, the same order Word reads them back in.
std::vector<uint8_t> Words(std::initializer_list<uint16_t> words) {
  std::vector<uint8_t> out(words.size() * 2);
  size_t i = 0;
  for (uint16_t w : words) std::memcpy(out.data() + 2 * i++, &w, 2);
  return out;
}

// Copied rather than read through a cast pointer, since a byte address need not be aligned for a
// 16-bit load.
uint16_t Word(const uint8_t* p) {
  uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}

TEST(UImage, GreyAndBitDepthReferenceValues) {
  std::vector<uint8_t> rgb = {10, 20, 30}, grey(1);
  SImageParam src = Band(24, 1, 1, rgb), dst = Band(8, 1, 1, grey);
  // The results fit weights of 0.3, 0.6 and 0.1: 3 + 12 + 3 = 18 here, and 300 + 1200 + 300 = 1800
  // for the 16-bit pixel below. With the flag set the result is 20, the value of the green sample.
  UImage::DoColorToGray(src, dst, false);
  EXPECT_EQ(grey[0], 18);
  UImage::DoColorToGray(src, dst, true);
  EXPECT_EQ(grey[0], 20);

  std::vector<uint8_t> wide = Words({1000, 2000, 3000}), grey16(2), colour(3);
  SImageParam src48 = Band(48, 1, 1, wide), dst16 = Band(16, 1, 1, grey16), dst24 = Band(24, 1, 1, colour);
  UImage::DoColorToGray(src48, dst16, false);
  EXPECT_EQ(Word(grey16.data()), 1800);
  // Going from 8 to 16 bits multiplies by 257, which repeats the byte in both halves, so 18 (0x12)
  // becomes 0x1212 and 255 would reach 65535 exactly.
  UImage::DoColorToGray(src, dst16, false);
  EXPECT_EQ(Word(grey16.data()), 18 * 257);
  UImage::DoColorToGray(src48, dst24, false);
  EXPECT_EQ(colour, (std::vector<uint8_t>{7, 7, 7}));  // the high byte of 1800

  std::vector<uint8_t> sixteen = Words({0x01FF, 0xFF00});
  SImageParam s16 = Band(16, 2, 1, sixteen);
  // The conversion runs in the band's own buffer and returns it. The low byte is dropped without
  // rounding: 0x01FF gives 0x01, not 0x02. The two results lie packed in the first two bytes.
  ASSERT_EQ(UImage::Do16bitTo8bit(&s16, false), sixteen.data());
  EXPECT_EQ(sixteen[0], 0x01);
  EXPECT_EQ(sixteen[1], 0xFF);

  std::vector<uint8_t> eight = {0x80, 0x00, 0xFF}, out(6);
  SImageParam s8 = Band(8, 3, 1, eight);
  // Here the caller supplies the target, twice the size of the source, and gets the same pointer
  // back. Repeating the byte maps 0x80 to 0x8080 and keeps both ends of the range, 0 and 0xFFFF.
  ASSERT_EQ(UImage::Do8bitTo16bit(&s8, out.data()), out.data());
  EXPECT_EQ(Word(out.data()), 0x8080);
  EXPECT_EQ(Word(out.data() + 2), 0);
  EXPECT_EQ(Word(out.data() + 4), 0xFFFF);
}

TEST(UImage, ConversionsRefuseLayoutsTheyDoNotTake) {
  std::vector<uint8_t> data(16, 7);
  SImageParam b = Band(24, 2, 2, data);
  EXPECT_EQ(UImage::Do16bitTo8bit(&b, true), nullptr);
  // Relabelling the band as 16 bits makes it wrong input for both widening calls that follow. The
  // null result has to come before any sample is changed, which the comparison at the end confirms
  // for the whole buffer.
  b.bitsPerPixel = 16;
  EXPECT_EQ(UImage::Do8bitTo16bit(&b, nullptr), nullptr);
  const unsigned short curve[256] = {};
  EXPECT_EQ(UImage::DoApplyGammaAnd8bitTo16bit(&b, curve, curve, curve, nullptr), nullptr);
  EXPECT_EQ(data, std::vector<uint8_t>(16, 7));
}

// The first white sample of a ramp 0..255 is the threshold the mode makes of t.
TEST(UImage, ThresholdsMoveByModeAndASampleAtTheThresholdIsWhite) {
  struct Case {
    ESFConvertBW mode;
    // The gamma rows fit 255 * (t / 255)^(1 / 1.8), cut to an integer: 128 gives 173.9, so 173,
    // and 64 gives 118.3, so 118. The plain mode takes the threshold as it stands.
    unsigned long threshold, firstWhite;
  } cases[] = {{kSFConvertBWCurve, 128, 142}, {kSFConvertBWCurve, 127, 140}, {kSFConvertBWCurve, 255, 255},
               {kSFConvertBWGamma, 128, 173}, {kSFConvertBWGamma, 64, 118}, {kSFConvertBWPlain, 100, 100}};
  std::vector<uint8_t> ramp(256);
  for (int i = 0; i < 256; ++i) ramp[size_t(i)] = uint8_t(i);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.mode) + " " + std::to_string(c.threshold));
    std::vector<uint8_t> out(256, 99);
    // The destination starts with a wrong row length of 999. The call takes the band by reference
    // and must replace the length with that of a packed row: 256 bytes at 8 bits, and 32 at 1 bit
    // further down.
    SImageParam src = Band(8, 256, 1, ramp), dst = Band(8, 256, 1, out, 999);
    UImage::DoConvertToBW(src, dst, c.threshold, c.mode, 0);
    EXPECT_EQ(dst.rowBytes, 256u);
    EXPECT_EQ(out[c.firstWhite - 1], 0);
    EXPECT_EQ(out[c.firstWhite], 255);

    std::vector<uint8_t> bits(32);
    SImageParam bw = Band(1, 256, 1, bits, 999);
    UImage::DoConvertToBW(src, bw, c.threshold, c.mode, 0);
    EXPECT_EQ(bw.rowBytes, 32u);
    const unsigned long t = c.firstWhite;
    // In 1-bit output a set bit is black, while at 8 bits black is 0. Pixel i sits in byte i / 8
    // with the leftmost pixel in the top bit. For t = 142 the last black pixel, 141, is bit 2 of
    // byte 17, and the first white one is bit 1 of the same byte.
    EXPECT_TRUE((bits[(t - 1) / 8] >> (7 - (t - 1) % 8)) & 1) << "black below";
    EXPECT_FALSE((bits[t / 8] >> (7 - t % 8)) & 1) << "white at the threshold";
  }
  // Mode 0 and a 16-bit destination leave everything as it was.
  std::vector<uint8_t> out(256, 99);
  SImageParam src = Band(8, 256, 1, ramp), dst = Band(8, 256, 1, out);
  UImage::DoConvertToBW(src, dst, 100, kSFConvertBWNone, 0);
  dst.bitsPerPixel = 16;
  UImage::DoConvertToBW(src, dst, 100, kSFConvertBWPlain, 0);
  EXPECT_EQ(out, std::vector<uint8_t>(256, 99));
}

TEST(UImage, ColourIsThresholdedOnGreenAndInPlace) {
  // A 24-bit band turned into 1 bit over its own rows.
  std::vector<uint8_t> rows = {255, 10, 255, 0, 200, 0, 0, 128, 0,  // row 0: black, white, white
                               0,   0,  0,   0, 0,   0, 0, 0,   0};
  // Copying the struct copies the data pointer, so source and destination share the same bytes.
  // The destination also inherits a row length of 9, which the call has to bring down to 1.
  SImageParam src = Band(24, 3, 2, rows), dst = src;
  dst.bitsPerPixel = 1;
  UImage::DoConvertToBW(src, dst, 128, kSFConvertBWPlain, 0);
  EXPECT_EQ(dst.rowBytes, 1u);
  // The greens 10, 200 and 128 against a threshold of 128 give the bits 1 0 0, which is 0x80. The
  // second row, black throughout, gives 1 1 1, or 0xE0. It lands in byte 1, inside the first
  // source row, so this works only if a source row is read before its bytes are written over.
  EXPECT_EQ(rows[0], 0x80);
  EXPECT_EQ(rows[1], 0xE0);
}

TEST(UImage, QuarterTurnsAndHalfTurn) {
  // 3 x 2: 1 2 3 / 4 5 6.
  struct Case {
    // Going by the expected values, 1 is a quarter turn clockwise, 2 a half turn and 3 a quarter
    // turn counter-clockwise. Both quarter turns give an image 2 wide and 3 high.
    unsigned char direction;
    std::vector<uint8_t> expect;
  } cases[] = {{1, {4, 1, 5, 2, 6, 3}}, {2, {6, 5, 4, 3, 2, 1}}, {3, {3, 6, 2, 5, 1, 4}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.direction));
    std::vector<uint8_t> grey = {1, 2, 3, 4, 5, 6}, out(6);
    SImageParam b = Band(8, 3, 2, grey);
    UImage::DoRotate(&b, c.direction, out.data());
    EXPECT_EQ(out, c.expect);

    std::vector<uint8_t> rgb, out24(18);
    for (uint8_t v : grey) rgb.insert(rgb.end(), {v, uint8_t(v + 10), uint8_t(v + 20)});
    SImageParam b24 = Band(24, 3, 2, rgb);
    UImage::DoRotate(&b24, c.direction, out24.data());
    // The third byte of a pixel is its grey value plus 20, so this check fails if the channels
    // change places or a pixel is not moved whole.
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(out24[3 * i + 2], c.expect[i] + 20);

    // 1 bit: the pixels with odd values set; bits after the last pixel keep their value.
    std::vector<uint8_t> bits = {0xA0, 0x40}, outBits(3, 0x1F);
    // 0xA0 sets pixels 1 and 3 of the first row, and 0x40 sets pixel 5 of the second. The output
    // begins as 0x1F: the top three bits, which can hold pixels, are clear and the lower five are
    // set, so a write beyond the pixels would show.
    SImageParam bw = Band(1, 3, 2, bits);
    UImage::DoRotate(&bw, c.direction, outBits.data());
    // This is the width after the turn: 3 for the half turn, 2 for a quarter turn. Either fits one
    // byte a row. For direction 1, i = 3 means row 1, column 1, which holds pixel 2 and so expects
    // a clear bit.
    const size_t w = c.direction == 2 ? 3 : 2, rowBytes = 1;
    for (size_t i = 0; i < 6; ++i) {
      const size_t r = i / w, col = i % w;
      EXPECT_EQ((outBits[r * rowBytes] >> (7 - col)) & 1, c.expect[i] & 1) << i;
    }
    EXPECT_EQ(outBits[0] & 0x1F, 0x1F);
  }
  std::vector<uint8_t> one = {42}, out = {0};
  SImageParam b = Band(8, 1, 1, one);
  // The smallest image still has to reach the output buffer, although turning it changes nothing.
  UImage::DoRotate(&b, 2, out.data());
  EXPECT_EQ(out[0], 42);
}

TEST(UImage, MirrorsPackedAndPaddedRows) {
  // 1 bit, width 10: pixels 0 and 1 set; the six spare bits of the last byte stay.
  std::vector<uint8_t> bits = {0xC0, 0x15};
  SImageParam bw = Band(1, 10, 1, bits);
  // Pixels 0 and 1 move to places 9 and 8, the top two bits of the second byte. With the six spare
  // bits, 0x15, left in place that byte becomes 0xC0 | 0x15 = 0xD5.
  UImage::DoInversion(&bw);
  EXPECT_EQ(bits[0], 0x00);
  EXPECT_EQ(bits[1], 0xD5);

  // 24 bits, odd width, rows padded to 12 bytes: the middle pixel and the padding stay.
  std::vector<uint8_t> rgb = {1, 1, 1, 2, 2, 2, 3, 3, 3, 9, 9, 9};
  // The pixels fill 9 of the 12 bytes. Mirroring by row length instead of by width would bring the
  // padding nines into the picture.
  SImageParam b = Band(24, 3, 1, rgb, 12);
  UImage::DoInversion(&b);
  EXPECT_EQ(rgb, (std::vector<uint8_t>{3, 3, 3, 2, 2, 2, 1, 1, 1, 9, 9, 9}));
}

TEST(UImage, NegativeInvertsSamples) {
  std::vector<uint8_t> bits = {0x0F, 0xF0, 0x00, 0xFF};  // two rows of two bytes, width 9
  SImageParam bw = Band(1, 9, 2, bits, 2);
  // The inversion works on whole bytes. At width 9 just the top bit of each second byte is a
  // pixel, yet its seven spare bits flip too: 0xF0 becomes 0x0F. The mirror above, in contrast,
  // leaves spare bits alone.
  UImage::DoNegaPosi(&bw);
  EXPECT_EQ(bits, (std::vector<uint8_t>{0xF0, 0x0F, 0xFF, 0x00}));

  std::vector<uint8_t> words = Words({0x0000, 0x1234, 0xFFFF});
  SImageParam w16 = Band(16, 3, 1, words);
  UImage::DoNegaPosi(&w16);
  EXPECT_EQ(words, Words({0xFFFF, 0xEDCB, 0x0000}));
}

// Coefficients are fixed point with 13 fraction bits, so 8192 stands for 1.0. The term count is 9
// with the six product terms left at zero, so the full nine-term path must also return each pixel
// unchanged.
SMasking Identity() {
  SMasking m = {};
  m.termCount = 9;
  for (int c = 0; c < 3; ++c) m.coefficient[c][c] = 8192;
  return m;
}

TEST(UImage, MaskingByMatrix) {
  std::vector<uint8_t> rgb = {0, 128, 255, 17, 99, 3}, same = rgb;
  SImageParam b = Band(24, 2, 1, rgb);
  const SMasking identity = Identity();
  UImage::DoMaskingImage(&b, &identity);
  EXPECT_EQ(rgb, same);

  std::vector<uint8_t> wide = Words({65535, 40000, 1}), wideSame = wide;
  SImageParam b48 = Band(48, 1, 1, wide);
  // The samples include both 65535 and 1, so neither a lost low bit nor an overflow at the top
  // would go unnoticed.
  UImage::DoMaskingImage(&b48, &identity);
  EXPECT_EQ(wide, wideSame);

  // Red doubled clamps at 65535; green less twice red clamps at 0; blue from R² / M.
  SMasking m = {};
  m.termCount = 9;
  m.coefficient[0][0] = 2 * 8192;
  m.coefficient[1][1] = 8192;
  m.coefficient[1][0] = -2 * 8192;
  // Column 3 is red squared over full scale. With red at 65535 that is 65535 again, so blue goes
  // from 1 to full. Red becomes 131070 and is clamped to 65535; green becomes 40000 - 131070 and
  // is clamped to 0.
  m.coefficient[2][3] = 8192;
  UImage::DoMaskingImage(&b48, &m);
  EXPECT_EQ(wide, Words({65535, 0, 65535}));

  // 32-bit pixels: bytes 1 to 3, the spare byte untouched; a linear matrix ignores the rest.
  std::vector<uint8_t> xrgb = {77, 128, 10, 20};
  SImageParam b32 = Band(32, 1, 1, xrgb);
  // With three terms the columns from 3 on are ignored. Blue has its one coefficient there and so
  // falls to 0; nine terms would give 128 * 128 / 255 = 64. Red doubles to 256 and is held at 255,
  // and green, 10 - 256, is held at 0.
  m.termCount = 3;
  UImage::DoMaskingImage(&b32, &m);
  EXPECT_EQ(xrgb, (std::vector<uint8_t>{77, 255, 0, 0}));
}

// The masking as integers: sums of the coefficients times the terms, floored and clamped.
void MaskByIntegers(std::vector<uint8_t>& data, uint32_t bpp, uint32_t width, uint32_t height, uint32_t rowBytes,
                    const SMasking& m) {
  const int64_t M = bpp == 48 ? 65535 : 255;
  // A 32-bit pixel starts with its spare byte, so the samples begin one byte in while the step
  // from pixel to pixel stays 4.
  const uint32_t step = bpp / 8, first = bpp == 32 ? 1 : 0;
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x) {
      uint8_t* p = data.data() + size_t(y) * rowBytes + x * step + first;
      // The three samples are copied out before any result is stored, because each output channel
      // mixes all three inputs and the pixel is overwritten in place.
      int64_t v[3];
      for (int c = 0; c < 3; ++c) v[c] = bpp == 48 ? Word(p + 2 * c) : p[c];
      // The order of the terms is the column order of the matrix: R, G, B, the three squares, then
      // RG, GB and BR. Dividing each product by full scale brings it back to the range of a
      // sample, and the fraction is dropped here, before the sum.
      const int64_t t[9] = {v[0], v[1], v[2], v[0] * v[0] / M, v[1] * v[1] / M, v[2] * v[2] / M,
                            v[0] * v[1] / M, v[1] * v[2] / M, v[2] * v[0] / M};
      for (int c = 0; c < 3; ++c) {
        // The largest coefficient used below, 32767 * 8192, times 65535 and nine terms comes to
        // about 1.6e14. That needs 64 bits, but is still small enough for a double to hold
        // exactly.
        int64_t s = 0;
        for (uint32_t k = 0; k < (m.termCount == 3 ? 3u : 9u); ++k) s += int64_t(m.coefficient[c][k]) * t[k];
        // The shift removes the 13 fraction bits and rounds down, for negative sums as well.
        // Clamping follows the shift, so a sum just below zero becomes -1 and then 0.
        const int64_t out = std::min(M, std::max<int64_t>(0, s >> 13));
        if (bpp == 48) {
          const uint16_t w = uint16_t(out);
          std::memcpy(p + 2 * c, &w, 2);
        } else {
          p[c] = uint8_t(out);
        }
      }
    }
}

// Random pixels with the extremes among them, under matrices from the unit to the largest a
// parameter record can give, at every depth and both term counts, in rows longer than the
// kernels' blocks and with padding.
TEST(UImage, MaskingKernelsMatchTheIntegerSums) {
  // A fixed seed gives the same pixels and matrices on each run, so a mismatch can be repeated.
  std::mt19937 random(7);
  const uint32_t width = 600, height = 3;
  // Both the base table and the one MaskingRows() picks are held to the same integers, so the base
  // rows are tested even where another table is chosen.
  std::vector<const MaskingRowKernels*> kernels = {&kMaskingRowsBase, &MaskingRows()};
  for (uint32_t bpp : {24u, 32u, 48u})
    for (uint32_t terms : {3u, 9u})
      for (int32_t scale : {8192, 8192 * 4, 32767 * 8192}) {
        SMasking m = {};
        m.termCount = terms;
        std::uniform_int_distribution<int32_t> coefficient(-scale, scale);
        for (auto& row : m.coefficient)
          for (int32_t& k : row) k = coefficient(random);
        // The six bytes beyond the pixels get random values too. The integer version never touches
        // them, so comparing whole buffers also catches a kernel that writes past the width.
        const uint32_t rowBytes = width * bpp / 8 + 6;
        std::vector<uint8_t> source(size_t(rowBytes) * height);
        for (uint8_t& b : source) b = uint8_t(random());
        // For 8-bit samples this puts 0 and 255 in turn at the start of the first row.
        for (size_t i = 0; i < 12; ++i) source[i] = i % 2 ? 0xFF : 0x00;
        std::vector<uint8_t> want = source;
        MaskByIntegers(want, bpp, width, height, rowBytes, m);

        std::vector<uint8_t> got = source;
        SImageParam band = Band(bpp, width, height, got, rowBytes);
        UImage::DoMaskingImage(&band, &m);
        EXPECT_EQ(got, want) << bpp << " bits, " << terms << " terms, scale " << scale;

        // The row kernels take the matrix as doubles holding the unscaled integers, so 1.0 is
        // still 8192 here.
        double k[3][9];
        for (int c = 0; c < 3; ++c)
          for (int t = 0; t < 9; ++t) k[c][t] = m.coefficient[c][t];
        // Calling the kernels directly means doing by hand what a caller must: choose the 16-bit
        // row for 48-bit pixels, skip the spare byte of 32-bit pixels, and pass the pixel step in
        // bytes. Each table starts again from the untouched source, since the work is done in
        // place.
        for (const MaskingRowKernels* rows : kernels) {
          got = source;
          for (uint32_t y = 0; y < height; ++y)
            (bpp == 48 ? rows->row16 : rows->row8)(got.data() + size_t(y) * rowBytes + (bpp == 32 ? 1 : 0), width,
                                                    int(bpp / 8), k, terms == 9);
          EXPECT_EQ(got, want) << bpp << " bits, " << terms << " terms, scale " << scale << ", kernel table";
        }
      }
}

// A database of one masking record in a file of the root's Preferences folder.
class MaskingDB {
 public:
  // The default size of 56 bytes is 28 words of 16 bits, the length of the record Masking()
  // builds. The file must exist in the Preferences folder before the descriptor naming it is
  // added. The name is a Pascal string, with its length of 7 in front.
  explicit MaskingDB(std::vector<int16_t> words, uint32_t size = 56) {
    CByteWriter w;
    for (int16_t x : words) w.S16(x);
    std::ofstream(DriverFolderPath(true) + "/masking", std::ios::binary)
        .write(reinterpret_cast<const char*>(w.Bytes().data()), std::streamsize(w.Size()));
    mDB = new CParamDB();
    SPDBDesc desc = {kPDBKindIdResolution, 0, 2, 0, 0x33, "\007masking", 0, size, kPDBSwap16};
    mDB->AddData(desc);
  }
  // The database is deleted through GetDB() and not through mDB, because a test may have deleted
  // the first one and made another; mDB would then dangle. The cached matrix has to go as well, or
  // a later test asking for the same key would be answered with it.
  ~MaskingDB() {
    delete CParamDB::GetDB();
    UImage::Terminate();  // the cached matrix
  }

 private:
  // As a member it is built before the constructor body writes the file, and it outlives the
  // destructor body.
  KoraTestRoot mRoot;
  CParamDB* mDB;
};

// The record is three rows of nine coefficients followed by their common divisor in word 27. Words
// 0, 10 and 20 are the diagonal, and word 1 is the green share of red.
std::vector<int16_t> Masking(int16_t divisor, int16_t red) {
  std::vector<int16_t> w(28, 0);
  w[0] = red;
  w[10] = w[20] = 1000;
  w[1] = -40;
  w[27] = divisor;
  return w;
}

TEST(UImage, MaskingFromTheDatabase) {
  MaskingDB db(Masking(1000, 1060));
  unsigned short table[27];
  UImage::GetDownloadMaskingData(0, 0, 2, 0, table);
  // 1060 * 8192 / 1000 is 8683.5, cut to 8683. The -40 gives 327.68, cut to 327, and the download
  // table stores it as a magnitude with the top bit as its sign. The soft matrix below holds the
  // same value as an ordinary negative number.
  EXPECT_EQ(table[0], 8683);
  EXPECT_EQ(table[1], 0x8000 | 327);
  EXPECT_EQ(table[10], 8192);

  SMasking* m = UImage::GetSoftMaskingData(0, 0, 2, 1);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->termCount, 9u);
  EXPECT_EQ(m->coefficient[0][0], 8683);
  EXPECT_EQ(m->coefficient[0][1], -327);
  // The same key again is answered from the cache, even with no database behind it.
  delete CParamDB::GetDB();
  EXPECT_EQ(UImage::GetSoftMaskingData(0, 0, 2, 1), m);
  // The changed second argument misses the cache, and with the database deleted there is nothing
  // to read, so the result is null.
  EXPECT_EQ(UImage::GetSoftMaskingData(0, 1, 2, 1), nullptr) << "another mode reads again";

  // The new object becomes the one GetDB() returns, and the destructor of MaskingDB deletes it.
  new CParamDB();  // no records: the table is left as it was
  unsigned short kept[27];
  // Filling the table with the unit matrix first gives known contents, so a lookup that finds
  // nothing can be seen to leave them alone.
  UImage::MakeLinearMasking(kept);
  UImage::GetDownloadMaskingData(0, 0, 2, 1, kept);
  EXPECT_EQ(kept[0], 8192);
  EXPECT_EQ(kept[1], 0);
  EXPECT_EQ(kept[20], 8192);
}

TEST(UImage, AMaskingRecordWithoutDivisorIsNoRecord) {
  // With a divisor of 0 the coefficients cannot be scaled, so the record counts as absent: the
  // table keeps its 1, 2, 3 and the soft matrix is null.
  MaskingDB db(Masking(0, 1060));
  unsigned short table[27] = {1, 2, 3};
  UImage::GetDownloadMaskingData(1, 0, 2, 0, table);  // id 1 would not match anyway
  UImage::GetDownloadMaskingData(0, 0, 2, 0, table);
  EXPECT_EQ(table[0], 1);
  EXPECT_EQ(table[2], 3);
  EXPECT_EQ(UImage::GetSoftMaskingData(0, 0, 2, 0), nullptr);
}

TEST(UImage, ModuleCurvesAndTheColorSyncFlag) {
  ASSERT_EQ(UImage::Initialize(), noErr);
  EXPECT_TRUE(UImage::IsColorSync48bit());
  // The values fit a power of 1.8, cut to an integer: (128 / 255)^1.8 is about 0.2892, which gives
  // 73 of 255 and 18953 of 65535. The soft curve is the inverse, power 1 / 1.8, and takes 32768 to
  // 44590.
  EXPECT_EQ(UImage::GetDefDegammaCurve8()[128], 73);
  EXPECT_EQ(UImage::GetDefDegammaCurve8()[255], 255);
  EXPECT_EQ(UImage::GetDefDegammaCurve16()[128], 18953);
  EXPECT_EQ(UImage::GetDefDegammaCurve16()[255], 65535);
  EXPECT_EQ(UImage::GetSoftGamma18Curve()[32768], 44590);
  // Initialize can run again without Terminate, and it asks Gestalt anew each time: the lower
  // version turns the flag off. The version is raised again afterwards so that later tests do not
  // meet the low one.
  KoraGestaltSet(gestaltColorMatchingVersion, 0x25F);
  ASSERT_EQ(UImage::Initialize(), noErr);
  EXPECT_FALSE(UImage::IsColorSync48bit());
  KoraGestaltSet(gestaltColorMatchingVersion, 0x0450);

  UImage::Terminate();
  EXPECT_EQ(UImage::GetDefDegammaCurve8(), nullptr);
  EXPECT_EQ(UImage::GetSoftGamma18Curve(), nullptr);
  KoraMemSetTempFree(0);
  // Two allocations succeed and the third fails, with no temporary memory to fall back on.
  // Initialize does not undo its earlier work on failure, so the degamma curve remains while the
  // soft gamma curve is null, and Terminate is still needed.
  KoraMemSetFailAfter(2);
  EXPECT_EQ(UImage::Initialize(), memFullErr);
  KoraMemSetFailAfter(-1);
  KoraMemSetTempFree(Size(512) * 1024 * 1024);
  EXPECT_NE(UImage::GetDefDegammaCurve8(), nullptr) << "the curves made before stay";
  EXPECT_EQ(UImage::GetSoftGamma18Curve(), nullptr);
  UImage::Terminate();
}

TEST(UImage, GammaTablesByLayout) {
  std::vector<unsigned short> r(256), g(256), b(256);
  for (size_t i = 0; i < 256; ++i) {
    // The three curves have ranges that do not overlap, so a result shows which curve was used.
    // The pixel 9, 1, 2, 3 skips its spare 9 and gives 1, 1002 and 2003.
    r[i] = uint16_t(i);
    g[i] = uint16_t(1000 + i);
    b[i] = uint16_t(2000 + i);
  }
  std::vector<uint8_t> xrgb = {9, 1, 2, 3};
  SImageParam b32 = Band(32, 1, 1, xrgb);
  // With a null target the function allocates the result itself, and the caller must release it
  // with kDisposePtr.
  unsigned char* out = UImage::DoApplyGammaAnd8bitTo16bit(&b32, r.data(), g.data(), b.data(), nullptr);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(Word(out), 1);
  EXPECT_EQ(Word(out + 2), 1002);
  EXPECT_EQ(Word(out + 4), 2003);
  kDisposePtr(reinterpret_cast<char*>(out));

  // Six tables: the second set first.
  std::vector<unsigned short> first(65536), second(65536);
  for (size_t i = 0; i < 65536; ++i) first[i] = uint16_t(i / 2), second[i] = uint16_t(65535 - i);
  std::vector<uint8_t> grey = Words({100, 7, 7});
  SImageParam g16 = Band(16, 1, 1, grey);
  // The second set turns 100 into 65435 and the first halves that to 32717. Applied the other way
  // round the result would be 65535 - 50 = 65485, so the value proves the order.
  UImage::DoApply16bitUserGamma(&g16, first.data(), first.data(), first.data(), second.data(), second.data(),
                                second.data());
  EXPECT_EQ(Word(grey.data()), (65535 - 100) / 2);
  // Here a pixel is three 16-bit samples, 6 bytes, and the row length is given outright. The first
  // sample alone decides: 32717 becomes 32818, then 16409, and that is written to all three,
  // replacing the sevens.
  SImageParam layout128 = Band(kGray48Layout, 1, 1, grey, 6);
  UImage::DoApply16bitUserGamma(&layout128, first.data(), first.data(), first.data(), second.data(),
                                second.data(), second.data());
  const uint16_t v = uint16_t((65535 - (65535 - 100) / 2) / 2);
  EXPECT_EQ(grey, Words({v, v, v}));
}

TEST(UImage, ColourTables) {
  struct Case {
    short depth, mode;
    uint16_t first, last;
  } cases[] = {{8, 1, 65535, 0}, {8, 0, 0, 65535}, {1, 1, 65535, 0}, {1, 0, 0, 65535}};
  for (const Case& c : cases) {
    CTabHandle t = UImage::CreateCTabHandle(c.depth, c.mode);
    ASSERT_NE(t, nullptr);
    // ctSize is the number of entries less one, so it is also the index of the last entry. Mode 1
    // runs from white to black and mode 0 from black to white.
    EXPECT_EQ((**t).ctSize, (1 << c.depth) - 1);
    EXPECT_EQ((**t).ctTable[0].rgb.green, c.first);
    EXPECT_EQ((**t).ctTable[(**t).ctSize].rgb.green, c.last);
    // In QuickDraw the top bit of ctFlags marks a device's colour table, whose entries are taken
    // by position.
    EXPECT_EQ((**t).ctFlags, SInt16(0x8000));
    DisposeCTable(t);
  }
  EXPECT_EQ(UImage::CreateCTabHandle(4, 0), nullptr);
  EXPECT_EQ(UImage::CreateCTabHandle(32, 0), nullptr);
}

TEST(UImage, OffscreensAndPixelRows) {
  const Rect r = {0, 0, 2, 3};
  RGBColor red = {65535, 0, 0};
  LGWorld* world = UImage::CreateOffscreen(r, 32, nullptr, &red);
  PixMapHandle pm = GetGWorldPixMap(world->GetMacGWorld());
  std::vector<uint8_t> raw(18);
  // The raw form has three bytes a pixel and no row padding, so 3 x 2 pixels fill the 18 bytes
  // exactly, whatever row length the pixmap has.
  UImage::XRGBToRawData(pm, raw.data());
  EXPECT_EQ(raw[0], 255);
  EXPECT_EQ(raw[1], 0);
  for (size_t i = 0; i < raw.size(); ++i) raw[i] = uint8_t(i);
  UImage::RawDataToXRGB(raw.data(), pm);
  const uint8_t* pixels = reinterpret_cast<uint8_t*>(GetPixBaseAddr(pm));
  // Byte 4 is the spare byte of the second pixel, and byte 5 its red, which came from raw[3].
  EXPECT_EQ(pixels[4], 0);
  EXPECT_EQ(pixels[5], 3);
  LGWorld* copy = UImage::CreateOffscreen(*world);
  std::vector<uint8_t> back(18);
  UImage::XRGBToRawData(GetGWorldPixMap(copy->GetMacGWorld()), back.data());
  EXPECT_EQ(back, raw);
  delete copy;

  // Unchanged bounds and depth give back the same world. After the call with larger bounds the
  // test works with the returned pointer alone, and a caller should likewise drop the old one.
  EXPECT_EQ(UImage::UpdateOffscreen(world, r, nullptr), world);
  const Rect bigger = {0, 0, 4, 4};
  LGWorld* fresh = UImage::UpdateOffscreen(world, bigger, nullptr);
  Rect b;
  fresh->GetBounds(b);
  EXPECT_EQ(b.bottom, 4);
  EXPECT_EQ(fresh->GetPixelDepth(), 32);
  delete fresh;
  // 5000 pixels of 4 bytes need 20000 bytes a row, while QuickDraw requires fewer than 16384. The
  // failure arrives as an exception, not as a null pointer.
  const Rect huge = {0, 0, 10, 5000};  // rows beyond QuickDraw's limit
  EXPECT_THROW(UImage::CreateOffscreen(huge, 32, nullptr, nullptr), LException);

  unsigned char px[4];
  const unsigned char grey = 77, rgb[3] = {1, 2, 3};
  // A single sample is repeated into all three colour bytes, and the leading spare byte is set to
  // 0 in both cases.
  CopyPixel_(px, &grey, 1);
  EXPECT_EQ(std::vector<uint8_t>(px, px + 4), (std::vector<uint8_t>{0, 77, 77, 77}));
  CopyPixel_(px, rgb, 3);
  EXPECT_EQ(std::vector<uint8_t>(px, px + 4), (std::vector<uint8_t>{0, 1, 2, 3}));
}

TEST(UImage, ReductionTo75DPIAndRectanglesBetweenResolutions) {
  std::vector<uint8_t> grey = {10, 20, 30, 40, 50, 60, 70, 80};  // 4 x 2 at 150 dpi
  SImageParam src = Band(8, 4, 2, grey), dst = {};
  unsigned long res = 0;
  // From 150 to 75 dpi each output pixel is the mean of a 2 x 2 block: 35 and 55 here. The
  // function allocates the reduced image, so the caller disposes of it.
  ASSERT_EQ(UImage::DoScale75DPI(150, src, &res, &dst), 0);
  EXPECT_EQ(res, 75u);
  ASSERT_EQ(dst.width, 2u);
  ASSERT_EQ(dst.height, 1u);
  EXPECT_EQ(dst.data[0], (10 + 20 + 50 + 60) / 4);
  EXPECT_EQ(dst.data[1], (30 + 40 + 70 + 80) / 4);
  kDisposePtr(reinterpret_cast<char*>(dst.data));
  // At 75 dpi already, the result points at the source's own pixels and must not be disposed of. A
  // caller has to tell the two cases apart.
  ASSERT_EQ(UImage::DoScale75DPI(75, src, &res, &dst), 0);
  EXPECT_EQ(dst.data, grey.data());

  TRect<double> d(10, 20, 30, 40);
  // Horizontal edges scale by 150 / 300 and vertical ones by 150 / 600, so left 10 becomes 5 and
  // top 20 becomes 5 as well. Input and output may be the same rectangle.
  GetContrastBounds(300, 600, d, 150, 150, d);
  EXPECT_EQ(d.left, 5);
  EXPECT_EQ(d.top, 5);
  EXPECT_EQ(d.right, 15);
  EXPECT_EQ(d.bottom, 10);
  TRect<unsigned long> u(3, 3, 4000000000ul, 7);
  // The factor is 3. 4000000000 * 3 does not fit 32 bits and is held at the largest value;
  // wrapping would give 3410065408, a right edge that looks plausible.
  GetContrastBounds<unsigned long>(100, u, 300, u);
  EXPECT_EQ(u.left, 9u);
  EXPECT_EQ(u.right, 4294967295ul) << "held to the type";
  TRect<double> z(0, 0, 48, 48);
  GetContrastBounds(0, z, 3200, z);  // resolution 0: 48ths at 3200 dpi
  // The edge 48 comes out as 48 * 48 = 2304, so the resolution of 0 selects a separate scale and
  // is not divided by.
  EXPECT_EQ(z.right, 2304);
}

}  // namespace
