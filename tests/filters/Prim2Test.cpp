#include "Prim2.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "FilterParamFiles.h"
#include "FilterTeam.h"
#include "MacMemory.h"

namespace {

using namespace filtertest;

constexpr uint32_t kDpi = 600;
constexpr uint16_t kPhotoType = 0x3000, kTextType = 0x1000, kCopyType = 0x0000;

// Photo level 0: radius 2 and far distance 3, so the margins are top 3, bottom 2, left 3,
// right 2; level 1 radius 2.5; level 2 the cross. Text level 0: the 3 x 3 square; level 1
// radius 2; level 2 radius 0.5, the cross.
SDustBlock StandardDust() {
  SDustBlock b;
  b.resolutions = {300, 600};
  b.types = {{0x0000, 0}, {0x1000, 2}, {0x2000, 2}, {0x3000, 1}, {0xF000, 1}};
  b.photo = {
      {600, 0, 1, 3, 90, 40, 50, 40, 40, 20, 16},
      {600, 1, 1, 3, 90, 40, 50, 40, 40, 25, 16},
      {600, 2, 1, 1, 90, 40, 50, 40, 40, 5, 16},
      {300, 0, 1, 2, 90, 40, 50, 40, 40, 10, 16},
  };
  b.text = {
      {600, 0, 10, {64, 32, 16, 60}, {64, 32, 16, 60}},
      {600, 1, 20, {64, 32, 16, 60}, {64, 32, 16, 60}},
      {600, 2, 5, {64, 32, 16, 60}, {64, 32, 16, 60}},
  };
  return b;
}

FilterParamFile DustFile(const SDustBlock& b = StandardDust()) { return FilterParamFile(0x10400, b.SubBlock()); }

// An image in the layout of a band: rows of row bytes, a few spare bytes at the end of each.
struct Image {
  uint32_t width, lines, rowBytes;
  uint16_t bits;
  Bytes pixels;

  Image(uint32_t w, uint32_t h, uint16_t b) : width(w), lines(h), rowBytes(w * b / 8 + 3), bits(b) {
    pixels.assign(size_t(rowBytes) * h, 0);
  }
  int Channels() const { return bits >= 24 ? 3 : 1; }
  int SampleBytes() const { return bits == 16 || bits == 48 ? 2 : 1; }
  uint8_t* At(uint32_t x, uint32_t y, int c = 0) {
    return pixels.data() + size_t(y) * rowBytes + (size_t(x) * Channels() + c) * SampleBytes();
  }
  // Sets a sample to an 8-bit level (16-bit samples to level x 257).
  void Set(uint32_t x, uint32_t y, int c, uint8_t level) {
    if (SampleBytes() == 1) {
      *At(x, y, c) = level;
      return;
    }
    const uint16_t v = uint16_t(level * 257);
    std::memcpy(At(x, y, c), &v, 2);
  }
  void SetPixel(uint32_t x, uint32_t y, const uint8_t* levels) {
    for (int c = 0; c < Channels(); ++c) Set(x, y, c, levels[c]);
  }
  void Fill(uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1, const uint8_t* levels) {
    for (uint32_t y = y0; y < y1; ++y)
      for (uint32_t x = x0; x < x1; ++x) SetPixel(x, y, levels);
  }
  // The image's pixels without the spare bytes, row after row.
  Bytes Rows(uint32_t first, uint32_t count) const {
    Bytes out;
    for (uint32_t y = first; y < first + count; ++y)
      out.insert(out.end(), pixels.begin() + size_t(y) * rowBytes,
                 pixels.begin() + size_t(y) * rowBytes + width * bits / 8);
    return out;
  }
};

Image Noise(uint32_t w, uint32_t h, uint16_t bits, uint32_t seed) {
  Image img(w, h, bits);
  for (uint8_t& b : img.pixels) b = uint8_t(NextRandom(&seed));
  return img;
}

tagPRIM2_IMAGE_INFO Band(const Image& img, uint32_t lines, uint16_t flags, uint32_t dpi = kDpi) {
  return {img.width, img.rowBytes, lines, 0, kPrim2NoOrigin, dpi, dpi, img.bits, flags};
}

struct BandResult {
  uint32_t error = 0;
  std::vector<uint32_t> origins, lines;
  Bytes output;  // every output band's pixels without spare bytes, in order
};

// Sends the image in bands of the given heights, each into an output buffer of exactly the
// size the filter asks for.
BandResult RunBands(Image& img, const std::vector<uint32_t>& heights, uint16_t level, uint16_t type,
                    FilterParamFile& file, uint32_t dpi = kDpi) {
  BandResult r;
  uint32_t extra = 0;
  r.error = Prim2BandHeight(&extra, dpi, dpi, level, type, kModel, file.Data(), file.Size());
  if (r.error) return r;
  uint32_t y = 0;
  for (size_t i = 0; i < heights.size(); ++i) {
    const uint16_t flags = uint16_t((i == 0 ? kPrim2FirstBand : 0) | (i + 1 == heights.size() ? kPrim2LastBand : 0));
    tagPRIM2_IMAGE_INFO src = Band(img, heights[i], flags, dpi), dst = {};
    Bytes out(size_t(heights[i] + extra) * img.rowBytes, 0xEE);
    r.error = Prim2Execute(&dst, out.data(), &src, img.At(0, y), level, type, kModel, file.Data(), file.Size());
    if (r.error) return r;
    EXPECT_EQ(src.yOrigin, y);
    r.origins.push_back(dst.yOrigin);
    r.lines.push_back(dst.lines);
    Image band(img.width, dst.lines, img.bits);
    band.rowBytes = img.rowBytes;
    band.pixels.assign(out.begin(), out.begin() + size_t(dst.lines) * img.rowBytes);
    Append(r.output, band.Rows(0, dst.lines));
    y += heights[i];
  }
  return r;
}

std::vector<uint32_t> Split(uint32_t lines, uint32_t height) {
  std::vector<uint32_t> h;
  for (uint32_t y = 0; y < lines; y += height) h.push_back(std::min(height, lines - y));
  return h;
}

class Prim2 : public ::testing::Test {
 protected:
  void SetUp() override {
    Prim2Cancel();
    mHandles = KoraMemLiveHandles();
  }
  void TearDown() override {
    KoraMemSetFailAfter(-1);
    Prim2Cancel();
    EXPECT_EQ(KoraMemLiveHandles(), mHandles) << "a buffer was left behind";
  }
  long mHandles = 0;
};

// ---- Parameter sets ----

TEST_F(Prim2, ReadsTheSetForTheKeys) {
  FilterParamFile f = DustFile();
  tagPRIM2_PARAM p = {};
  ASSERT_EQ(Prim2Param(&p, 600, 1, kPhotoType, kModel, f.Data(), f.Size(), 1), 0u);
  EXPECT_EQ(p.mode, kPrim2Photo);
  EXPECT_EQ(p.nearDistance, 1);
  EXPECT_EQ(p.farDistance, 3);
  EXPECT_EQ(p.jumpThreshold, 90);
  EXPECT_EQ(p.redWindow, 40);
  EXPECT_EQ(p.dominancePercent, 50);
  EXPECT_DOUBLE_EQ(p.radius, 2.5);
  EXPECT_EQ(p.differenceThreshold, 16);
  EXPECT_DOUBLE_EQ(p.windowExponent, 1.0);
  EXPECT_EQ(p.timeStamp, kStamp);
  ASSERT_EQ(Prim2Param(&p, 600, 1, kTextType | 0x0123, kModel, f.Data(), f.Size(), 1), 0u);  // upper nibble
  EXPECT_EQ(p.mode, kPrim2Text);
  EXPECT_DOUBLE_EQ(p.textRadius, 2.0);
  EXPECT_EQ(p.bright[kTextWindow], 32);
  EXPECT_EQ(p.dark[kTextPercent], 60);

  struct Case {
    uint16_t level, type;
    uint32_t extra;
  };
  const Case extras[] = {
      {1, kPhotoType, 6},  // radius 2.5: trunc(1 + 5)
      {0, kPhotoType, 5},  // radius 2.0
      {1, kTextType, 5},   // text radius 2.0: reach 2
      {2, kTextType, 3},   // text radius 0.5: the cross, reach 1
      {0, kCopyType, 1},
  };
  for (const Case& c : extras) {
    uint32_t extra = 0;
    EXPECT_EQ(Prim2BandHeight(&extra, 600, 600, c.level, c.type, kModel, f.Data(), f.Size()), 0u);
    EXPECT_EQ(extra, c.extra) << c.level << " " << c.type;
  }

  SDustBlock twice = StandardDust();
  twice.types.push_back({0x3000, 2});  // the later entry of a type wins
  FilterParamFile g = DustFile(twice);
  ASSERT_EQ(Prim2Param(&p, 600, 0, kPhotoType, kModel, g.Data(), g.Size(), 1), 0u);
  EXPECT_EQ(p.mode, kPrim2Text);
}

TEST_F(Prim2, RefusesArgumentsAndParameterFilesWithTheirCodes) {
  const SDustBlock std = StandardDust();
  struct Case {
    const char* what;
    std::function<void(FilterParamFile&)> damage;
    uint32_t dpi;
    uint16_t level, type;
    uint32_t expected;
  };
  auto block = [](std::function<void(SDustBlock&)> change) {
    return [change](FilterParamFile& f) {
      SDustBlock b = StandardDust();
      change(b);
      f = DustFile(b);
    };
  };
  auto none = [](FilterParamFile&) {};
  const size_t trailer = std.SubBlock().size() - 16;
  const Case cases[] = {
      {"valid", none, 600, 0, kPhotoType, 0},
      {"level", none, 600, 3, kPhotoType, 32},
      {"document type nibble", none, 600, 0, 0x4000, 48},
      {"document type not in the table", block([](SDustBlock& b) { b.types.pop_back(); }), 600, 0, 0xF000, 48},
      {"resolution not in the table", none, 1200, 0, kPhotoType, 21},
      {"no set for the level", none, 300, 1, kPhotoType, 216},
      {"no text set for the resolution", none, 300, 0, kTextType, 216},
      {"file signature", [](FilterParamFile& f) { f.bytes[0] = 'X'; }, 600, 0, kPhotoType, 209},
      {"file size", [](FilterParamFile& f) { f.bytes.push_back(0); }, 600, 0, kPhotoType, 210},
      {"block missing", [](FilterParamFile& f) { f.Put32(f.BlockEntry(), 0x10a00); }, 600, 0, kPhotoType, 211},
      {"block signature", [](FilterParamFile& f) { f.bytes[f.BlockHeader()] = 'X'; }, 600, 0, kPhotoType, 213},
      {"block size", [](FilterParamFile& f) { f.Put32(f.BlockHeader() + 12, 1); }, 600, 0, kPhotoType, 213},
      {"product missing", [](FilterParamFile& f) { f.bytes[f.ProductEntry()] = 'X'; }, 600, 0, kPhotoType, 214},
      {"sub-block size", [](FilterParamFile& f) { f.Put32(f.Sub() + 12, 64); }, 600, 0, kPhotoType, 215},
      {"sub-block signature", [](FilterParamFile& f) { f.bytes[f.Sub() + 1] = 'X'; }, 600, 0, kPhotoType, 216},
      {"sub-block version", [](FilterParamFile& f) { f.Put32(f.Sub() + 8, 0x00020000); }, 600, 0, kPhotoType, 216},
      {"trailer", [trailer](FilterParamFile& f) { f.bytes[f.Sub() + trailer + 12] = 'X'; }, 600, 0, kPhotoType, 216},
      {"resolution count past the sub-block", [](FilterParamFile& f) { f.Put32(f.Sub() + 32, 0x10000000); }, 600, 0,
       kPhotoType, 215},
      {"photo count past the sub-block",
       [std](FilterParamFile& f) { f.Put32(f.Sub() + std.PhotoTable(), 0x7FFFFFFF); }, 600, 0, kPhotoType, 215},
      {"text count past the sub-block", [std](FilterParamFile& f) { f.Put32(f.Sub() + std.TextTable(), 4); }, 600, 0,
       kTextType, 215},
      {"near beyond far", block([](SDustBlock& b) { b.photo[0].nearDistance = 4; }), 600, 0, kPhotoType, 216},
      {"far beyond 32", block([](SDustBlock& b) { b.photo[0].farDistance = 33; }), 600, 0, kPhotoType, 216},
      {"jump beyond 765", block([](SDustBlock& b) { b.photo[0].jump = 766; }), 600, 0, kPhotoType, 216},
      {"percent beyond 100", block([](SDustBlock& b) { b.photo[0].percent = 101; }), 600, 0, kPhotoType, 216},
      {"radius below 0.5", block([](SDustBlock& b) { b.photo[0].radius10 = 4; }), 600, 0, kPhotoType, 216},
      {"radius beyond 32", block([](SDustBlock& b) { b.photo[0].radius10 = 321; }), 600, 0, kPhotoType, 216},
      {"exponent denominator 0", block([](SDustBlock& b) { b.exponentDenominator = 0; }), 600, 0, kPhotoType, 216},
      {"exponent beyond 4", block([](SDustBlock& b) { b.exponentNumerator = 41; }), 600, 0, kPhotoType, 216},
      {"exponent below 0.1", block([](SDustBlock& b) { b.exponentNumerator = 0; }), 600, 0, kPhotoType, 216},
      {"red window 0", block([](SDustBlock& b) { b.photo[0].red = 0; }), 600, 0, kPhotoType, 216},
      {"green window 0", block([](SDustBlock& b) { b.photo[0].green = 0; }), 600, 0, kPhotoType, 216},
      {"blue window 0", block([](SDustBlock& b) { b.photo[0].blue = 0; }), 600, 0, kPhotoType, 216},
      {"text radius beyond 32", block([](SDustBlock& b) { b.text[0].radius10 = 321; }), 600, 0, kTextType, 216},
      {"bright window above contrast", block([](SDustBlock& b) { b.text[0].bright[1] = 65; }), 600, 0, kTextType, 216},
      {"dark tolerance above window", block([](SDustBlock& b) { b.text[0].dark[2] = 33; }), 600, 0, kTextType, 216},
      {"dark percent beyond 100", block([](SDustBlock& b) { b.text[0].dark[3] = 101; }), 600, 0, kTextType, 216},
      {"mode 3", block([](SDustBlock& b) { b.types[3].second = 3; }), 600, 0, kPhotoType, 216},
  };
  for (const Case& c : cases) {
    FilterParamFile f = DustFile();
    c.damage(f);
    Bytes exact = f.bytes;  // exactly the damaged size, so a read past it is caught
    uint32_t extra = 99;
    EXPECT_EQ(Prim2BandHeight(&extra, c.dpi, c.dpi, c.level, c.type, kModel, exact.data(), uint32_t(exact.size())),
              c.expected)
        << c.what;
  }
  FilterParamFile f = DustFile();
  uint32_t extra = 0;
  EXPECT_EQ(Prim2BandHeight(&extra, 600, 300, 0, kPhotoType, kModel, f.Data(), f.Size()), 23u);
  EXPECT_EQ(Prim2BandHeight(&extra, 600, 600, 0, kPhotoType, kModel, nullptr, 0), 208u);

  // The source band is checked first, in this order.
  Image img(8, 4, 24);
  struct SourceCase {
    const char* what;
    std::function<void(tagPRIM2_IMAGE_INFO&)> change;
    uint16_t level, type;
    bool buffer;
    uint32_t expected;
  };
  const SourceCase sources[] = {
      {"width 0", [](tagPRIM2_IMAGE_INFO& s) { s.width = 0; }, 0, kPhotoType, true, 16},
      {"row bytes short", [](tagPRIM2_IMAGE_INFO& s) { s.rowBytes = 23; }, 0, kPhotoType, true, 17},
      {"lines 0", [](tagPRIM2_IMAGE_INFO& s) { s.lines = 0; }, 0, kPhotoType, true, 18},
      {"x origin", [](tagPRIM2_IMAGE_INFO& s) { s.xOrigin = 1; }, 0, kPhotoType, true, 19},
      {"y origin", [](tagPRIM2_IMAGE_INFO& s) { s.yOrigin = 0; }, 0, kPhotoType, true, 20},
      {"resolutions differ", [](tagPRIM2_IMAGE_INFO& s) { s.yResolution = 300; }, 0, kPhotoType, true, 23},
      {"bits", [](tagPRIM2_IMAGE_INFO& s) { s.bitsPerPixel = 12; }, 0, kPhotoType, true, 24},
      {"flags", [](tagPRIM2_IMAGE_INFO& s) { s.flags |= 4; }, 0, kPhotoType, true, 25},
      {"level", [](tagPRIM2_IMAGE_INFO&) {}, 3, kPhotoType, true, 32},
      {"document type", [](tagPRIM2_IMAGE_INFO&) {}, 0, 0x5000, true, 48},
      {"no parameter buffer", [](tagPRIM2_IMAGE_INFO&) {}, 0, kPhotoType, false, 208},
      {"width before row bytes",
       [](tagPRIM2_IMAGE_INFO& s) {
         s.width = 0;
         s.rowBytes = 0;
       },
       0, kPhotoType, true, 16},
  };
  for (const SourceCase& c : sources) {
    tagPRIM2_IMAGE_INFO src = Band(img, 4, kPrim2FirstBand | kPrim2LastBand), dst = {};
    c.change(src);
    Bytes out(img.pixels.size() * 3);
    EXPECT_EQ(Prim2Execute(&dst, out.data(), &src, img.pixels.data(), c.level, c.type, kModel,
                           c.buffer ? f.Data() : nullptr, f.Size()),
              c.expected)
        << c.what;
  }
}

TEST_F(Prim2, WritesASetBackInTheFilesEncodings) {
  FilterParamFile f = DustFile();
  tagPRIM2_PARAM p = {};
  ASSERT_EQ(Prim2Param(&p, 600, 1, kPhotoType, kModel, f.Data(), f.Size(), 1), 0u);
  p.radius = 3.5;
  p.windowExponent = 0.7;
  p.jumpThreshold = 300;
  p.timeStamp = 0x20260101;
  ASSERT_EQ(Prim2Param(&p, 600, 1, kPhotoType, kModel, f.Data(), f.Size(), 0), 0u);
  tagPRIM2_PARAM q = {};
  ASSERT_EQ(Prim2Param(&q, 600, 1, kPhotoType, kModel, f.Data(), f.Size(), 1), 0u);
  EXPECT_DOUBLE_EQ(q.radius, 3.5);
  EXPECT_DOUBLE_EQ(q.windowExponent, 0.7);
  EXPECT_EQ(q.jumpThreshold, 300);
  EXPECT_EQ(q.timeStamp, 0x20260101u);
  EXPECT_EQ(q.extraLines, 8);

  ASSERT_EQ(Prim2Param(&p, 600, 0, kTextType, kModel, f.Data(), f.Size(), 1), 0u);
  p.textRadius = 4.0;
  p.dark[kTextContrast] = 200;
  ASSERT_EQ(Prim2Param(&p, 600, 0, kTextType, kModel, f.Data(), f.Size(), 0), 0u);
  ASSERT_EQ(Prim2Param(&q, 600, 0, kTextType, kModel, f.Data(), f.Size(), 1), 0u);
  EXPECT_DOUBLE_EQ(q.textRadius, 4.0);
  EXPECT_EQ(q.dark[kTextContrast], 200);

  const Bytes before = f.bytes;
  p.bright[kTextPercent] = 101;  // out of range: nothing is written
  EXPECT_EQ(Prim2Param(&p, 600, 0, kTextType, kModel, f.Data(), f.Size(), 0), 240u);
  ASSERT_EQ(Prim2Param(&p, 600, 1, kPhotoType, kModel, f.Data(), f.Size(), 1), 0u);
  p.radius = 0.4;
  EXPECT_EQ(Prim2Param(&p, 600, 1, kPhotoType, kModel, f.Data(), f.Size(), 0), 240u);
  EXPECT_EQ(f.bytes, before);
  // The record's mode chooses the table, not the document type's.
  p.mode = kPrim2Copy;
  p.timeStamp = 7;
  ASSERT_EQ(Prim2Param(&p, 600, 1, kPhotoType, kModel, f.Data(), f.Size(), 0), 0u);
  ASSERT_EQ(Prim2Param(&q, 600, 0, kCopyType, kModel, f.Data(), f.Size(), 1), 0u);
  EXPECT_EQ(q.timeStamp, 7u);
}

TEST_F(Prim2, TheShippedFileServesEveryResolutionLevelAndDocumentType) {
  Bytes file = ShippedParamFile();
  ASSERT_FALSE(file.empty());
  for (uint32_t dpi : {300u, 600u, 1200u, 2400u}) {
    for (uint16_t level = 0; level <= 2; ++level) {
      for (uint16_t type : {0x0080, 0x00C0, 0x1000, 0x1001, 0x2000, 0x3000, 0x3001, 0xF000}) {
        uint32_t extra = 0;
        EXPECT_EQ(Prim2BandHeight(&extra, dpi, dpi, level, uint16_t(type), kModel, file.data(), uint32_t(file.size())),
                  0u)
            << dpi << " " << level << " " << type;
        EXPECT_GE(extra, 3u);
      }
    }
  }
}

// ---- The band protocol ----

TEST_F(Prim2, BandsOfAnyHeightGiveTheImagesLinesInOrder) {
  FilterParamFile f = DustFile();
  const uint32_t kLines = 23;
  for (uint16_t bits : {8, 16, 24, 48}) {
    Image noise = Noise(21, kLines, bits, bits);
    for (uint16_t type : {kCopyType, kPhotoType, kTextType}) {
      for (uint16_t level = 0; level <= 2; ++level) {
        BandResult whole = RunBands(noise, {kLines}, level, type, f);
        ASSERT_EQ(whole.error, 0u);
        ASSERT_EQ(whole.lines, std::vector<uint32_t>{kLines});
        if (type == kCopyType) {
          EXPECT_EQ(whole.output, noise.Rows(0, kLines));
        }
        for (uint32_t height : {1u, 2u, 3u, 4u, 7u, 10u, 22u}) {
          BandResult banded = RunBands(noise, Split(kLines, height), level, type, f);
          ASSERT_EQ(banded.error, 0u);
          uint32_t next = 0;
          for (size_t i = 0; i < banded.lines.size(); ++i) {
            EXPECT_EQ(banded.origins[i], next);
            next += banded.lines[i];
          }
          EXPECT_EQ(next, kLines);
          // The photo variant reads source lines only, so banding cannot change its result;
          // the text variant's paint on carried lines does, and is held to it below.
          if (type != kTextType) {
            EXPECT_EQ(banded.output, whole.output)
                << bits << " bits, type " << type << ", level " << level << ", bands of " << height;
          }
        }
      }
    }
  }
}

TEST_F(Prim2, BandsSplitAsTheMarginsSay) {
  FilterParamFile f = DustFile();
  // Photo, top margin 3 and bottom 2, bands of 2 lines: 0, 2 and 4 lines come out, and only
  // line 3 lies inside the margins; every line has a speck in column 5.
  Image img(12, 6, 8);
  const uint8_t paper = 180, speck = 20;
  img.Fill(0, 0, 12, 6, &paper);
  for (uint32_t y = 0; y < 6; ++y) img.Set(5, y, 0, speck);
  BandResult r = RunBands(img, {2, 2, 2}, 0, kPhotoType, f);
  ASSERT_EQ(r.error, 0u);
  EXPECT_EQ(r.lines, (std::vector<uint32_t>{0, 2, 4}));
  EXPECT_EQ(r.origins, (std::vector<uint32_t>{0, 0, 2}));
  Image expected = img;
  expected.Set(5, 3, 0, paper);
  EXPECT_EQ(r.output, expected.Rows(0, 6));

  // Text with reach 1, bands of 10: 8, 10 and 12 lines.
  Image page(16, 30, 8);
  page.Fill(0, 0, 16, 30, &paper);
  r = RunBands(page, {10, 10, 10}, 0, kTextType, f);
  ASSERT_EQ(r.error, 0u);
  EXPECT_EQ(r.lines, (std::vector<uint32_t>{8, 10, 12}));
  EXPECT_EQ(r.origins, (std::vector<uint32_t>{0, 8, 18}));
  EXPECT_EQ(r.output, page.Rows(0, 30));

  // Bands shorter than the margins: nothing comes out until the lines suffice.
  r = RunBands(img, {1, 1, 1, 1, 1, 1}, 0, kPhotoType, f);
  ASSERT_EQ(r.error, 0u);
  EXPECT_EQ(r.lines, (std::vector<uint32_t>{0, 0, 1, 1, 1, 3}));
  EXPECT_EQ(r.output, expected.Rows(0, 6));

  // A single band carries nothing: no buffer is taken beyond the call.
  const long handles = KoraMemLiveHandles();
  r = RunBands(img, {6}, 0, kPhotoType, f);
  EXPECT_EQ(r.output, expected.Rows(0, 6));
  EXPECT_EQ(KoraMemLiveHandles(), handles);
}

TEST_F(Prim2, ANullOutputBufferOnlyDescribesTheBand) {
  FilterParamFile f = DustFile();
  Image img = Noise(12, 12, 8, 3);
  tagPRIM2_IMAGE_INFO src = Band(img, 4, kPrim2FirstBand), dst = {};
  ASSERT_EQ(Prim2Execute(&dst, nullptr, &src, nullptr, 0, kPhotoType, kModel, f.Data(), f.Size()), 0u);
  EXPECT_EQ(dst.yOrigin, 0u);
  EXPECT_EQ(dst.lines, 2u);  // four lines less the bottom margin
  EXPECT_EQ(KoraMemLiveHandles(), mHandles);
  // The dry run left the image as it was: the real bands still come out whole.
  BandResult r = RunBands(img, {4, 4, 4}, 0, kPhotoType, f);
  EXPECT_EQ(r.lines, (std::vector<uint32_t>{2, 4, 6}));
}

// ---- The pixels ----

// Paper with a dark block, specks on both, a one-pixel line and a two-pixel stroke.
struct Page {
  Image img, clean;
};

Page SpeckledPage(uint16_t bits) {
  Image img(48, 40, bits);
  const uint8_t paper[3] = {230, 220, 210}, ink[3] = {40, 50, 60}, dark[3] = {30, 40, 50}, light[3] = {230, 225, 220},
                line[3] = {20, 20, 20};
  img.Fill(0, 0, 48, 40, paper);
  img.Fill(28, 8, 44, 30, ink);  // a dark block, far larger than the masks
  img.Fill(0, 34, 48, 35, line);  // a line across the page
  img.Fill(8, 20, 10, 30, line);  // a stroke
  Image clean = img;
  img.Fill(10, 5, 12, 7, dark);  // specks: 2 x 2 and single pixels on paper, one on the block
  img.SetPixel(20, 12, dark);
  img.SetPixel(4, 27, dark);
  img.SetPixel(36, 18, light);
  img.SetPixel(20, 9, dark);  // near a band boundary below
  return {img, clean};
}

TEST_F(Prim2, TextPaintsSpecksOverAndKeepsLinesStrokesAndEdges) {
  FilterParamFile f = DustFile();
  for (uint16_t bits : {8, 16, 24, 48}) {
    Page page = SpeckledPage(bits);
    BandResult whole = RunBands(page.img, {40}, 1, kTextType, f);
    ASSERT_EQ(whole.error, 0u);
    EXPECT_EQ(whole.output, page.clean.Rows(0, 40)) << bits << " bits";
    for (uint32_t height : {3u, 5u, 10u, 13u}) {
      BandResult banded = RunBands(page.img, Split(40, height), 1, kTextType, f);
      EXPECT_EQ(banded.output, whole.output) << bits << " bits, bands of " << height;
    }
  }
}

TEST_F(Prim2, PhotoReplacesSpecksAndScratchesAndKeepsFlatAreasAndEdges) {
  FilterParamFile f = DustFile();
  for (uint16_t bits : {8, 16, 24, 48}) {
    Image img(40, 24, bits);
    const uint8_t light[3] = {180, 160, 140}, shadow[3] = {60, 70, 80}, speck[3] = {20, 30, 40},
                  bright[3] = {250, 250, 250};
    img.Fill(0, 0, 20, 24, light);
    img.Fill(20, 0, 40, 24, shadow);  // an edge at column 20
    Image clean = img;
    img.Fill(8, 8, 10, 10, speck);
    img.SetPixel(30, 14, bright);
    img.SetPixel(5, 1, speck);      // in the top margin: kept
    img.Fill(0, 18, 16, 19, speck);  // scratches across and down, kept in the margins
    img.Fill(34, 0, 35, 24, bright);
    Image expected = clean;
    expected.SetPixel(5, 1, speck);
    expected.Fill(0, 18, 3, 19, speck);
    expected.Fill(34, 0, 35, 3, bright);
    expected.Fill(34, 22, 35, 24, bright);
    BandResult r = RunBands(img, Split(24, 7), 0, kPhotoType, f);
    ASSERT_EQ(r.error, 0u);
    EXPECT_EQ(r.output, expected.Rows(0, 24)) << bits << " bits";
  }
}

// The fast photo kernels against the plain ones, which define the output: on noise (a run at
// nearly every pixel) and on shading with scattered specks and scratches (long stretches
// without one), at every depth, odd widths, bands of 1 line to 3 x the neighbourhood, every
// photo set of the test file and of the shipped one; each family of fast kernels (the
// histograms, the sorting kernels as every x86-64 processor runs them, and the best this one
// runs).
struct KernelChoice {
  explicit KernelChoice(EPrim2Kernels kernels) { Prim2UseKernels(kernels); }
  ~KernelChoice() { Prim2UseKernels(kPrim2BestKernels); }
};

BandResult RunKernels(EPrim2Kernels kernels, Image& img, const std::vector<uint32_t>& heights, uint16_t level,
                      FilterParamFile& file, uint32_t dpi = kDpi) {
  KernelChoice choice(kernels);
  return RunBands(img, heights, level, kPhotoType, file, dpi);
}

const EPrim2Kernels kFastKernels[] = {kPrim2HistogramKernels, kPrim2BaselineKernels, kPrim2BestKernels};
const char* KernelName(EPrim2Kernels k) {
  return k == kPrim2HistogramKernels ? "histograms" : k == kPrim2BaselineKernels ? "baseline sorting" : "best";
}

Image Specks(uint32_t w, uint32_t h, uint16_t bits, uint32_t seed) {
  Image img(w, h, bits);
  for (uint32_t y = 0; y < h; ++y) {
    for (uint32_t x = 0; x < w; ++x) {
      const bool speck = (x * 7 + y * 13) % 23 == 0 || x == w / 3;
      for (int c = 0; c < img.Channels(); ++c)
        img.Set(x, y, c, speck ? uint8_t(NextRandom(&seed) % 60) : uint8_t(90 + x + y + c * 9 + NextRandom(&seed) % 6));
    }
  }
  return img;
}

TEST_F(Prim2, TheFastPhotoKernelsGiveThePlainKernelsBytes) {
  FilterParamFile f = DustFile();
  for (uint16_t bits : {8, 16, 24, 48}) {
    for (uint32_t width : {1u, 7u, 33u, 61u}) {
      for (int picture = 0; picture < 2; ++picture) {
        Image img = picture ? Specks(width, 31, bits, width) : Noise(width, 31, bits, width + bits);
        for (uint16_t level = 0; level <= 2; ++level) {
          for (uint32_t height : {1u, 5u, 15u, 31u}) {
            const BandResult plain = RunKernels(kPrim2PlainKernels, img, Split(31, height), level, f);
            ASSERT_EQ(plain.error, 0u);
            for (EPrim2Kernels kernels : kFastKernels) {
              EXPECT_EQ(RunKernels(kernels, img, Split(31, height), level, f).output, plain.output)
                  << KernelName(kernels) << ", " << bits << " bits, width " << width
                  << (picture ? ", specks" : ", noise") << ", level " << level << ", bands of " << height;
            }
            StFilterTeam team(3);  // the lines of each band cut among threads
            EXPECT_EQ(RunKernels(kPrim2BestKernels, img, Split(31, height), level, f).output, plain.output)
                << bits << " bits, width " << width << (picture ? ", specks" : ", noise") << ", level " << level
                << ", bands of " << height << ", three threads";
          }
        }
      }
    }
  }

  FilterParamFile shipped = DustFile();
  shipped.bytes = ShippedParamFile();
  ASSERT_FALSE(shipped.bytes.empty());
  for (uint32_t dpi : {300u, 600u, 1200u, 2400u}) {
    for (uint16_t level = 0; level <= 2; ++level) {
      for (uint16_t bits : {8, 48}) {
        Image img = Specks(45, 40, bits, dpi);
        const BandResult plain = RunKernels(kPrim2PlainKernels, img, Split(40, 16), level, shipped, dpi);
        ASSERT_EQ(plain.error, 0u) << dpi << " dpi, level " << level;
        for (EPrim2Kernels kernels : kFastKernels) {
          EXPECT_EQ(RunKernels(kernels, img, Split(40, 16), level, shipped, dpi).output, plain.output)
              << KernelName(kernels) << ", shipped set at " << dpi << " dpi, level " << level << ", " << bits
              << " bits";
        }
      }
    }
  }
}

// Photographs as a scan holds them: smooth shading that texture, grain and specks break up
// in patches, so that some stretches of a line hold no jump and others a run at every pixel.
Image Patches(uint32_t w, uint32_t h, uint16_t bits, uint32_t seed) {
  Image img(w, h, bits);
  for (uint32_t y = 0; y < h; ++y) {
    for (uint32_t x = 0; x < w; ++x) {
      const uint32_t patch = (x / 37 + y / 11) % 3;  // 0 smooth, 1 grain, 2 texture
      const uint32_t r = NextRandom(&seed);
      for (int c = 0; c < img.Channels(); ++c) {
        int v = 60 + int(x * 7 % 131) / 3 + c * 20;
        if (patch == 1) v += int(r >> (4 * c) & 15) - 8;
        if (patch == 2) v = int(r >> (5 * c) & 255);
        if ((x * 13 + y * 7) % 97 == 0) v = 250;
        img.Set(x, y, c, uint8_t(std::clamp(v, 0, 255)));
      }
    }
  }
  return img;
}

// The kernels on the level planes against the plain ones on the sets at their edges: every
// neighbourhood they sort and the first squares they count in histograms; windows of other
// exponents (whose tops rise unevenly, so that lanes and bins are settled level by level), of
// one level (some of whose windows hold no level), of different widths per colour and wide
// enough to reach 255; no share and all the points; every pixel a jump; no distance from the
// median; the widest far distance; lines across the chunks the kernels sort and across the
// widths of their vectors.
TEST_F(Prim2, ThePlaneKernelsGiveThePlainKernelsBytesOnEverySetTheyServe) {
  struct Case {
    const char* what;
    SDustPhotoSet set;
    uint8_t exponentNumerator;
    uint32_t width;
  };
  const Case cases[] = {
      {"the cross", {600, 0, 1, 3, 90, 40, 50, 40, 40, 5, 16}, 10, 70},
      {"the 3 x 3 square", {600, 0, 1, 2, 90, 24, 60, 24, 24, 10, 24}, 10, 70},
      {"the 5 x 5 square", {600, 0, 1, 3, 96, 32, 55, 32, 32, 25, 20}, 10, 70},
      {"the 7 x 7 square", {600, 0, 2, 4, 72, 40, 50, 40, 40, 35, 16}, 10, 70},
      {"the 9 x 9 square, the first by histograms", {600, 0, 1, 3, 72, 40, 50, 40, 40, 40, 16}, 10, 70},
      {"the 17 x 17 square, exponent 2.3", {600, 0, 1, 9, 96, 32, 55, 32, 32, 80, 20}, 23, 70},
      {"the 17 x 17 square, windows of one level, exponent 0.5", {600, 0, 1, 9, 96, 1, 5, 1, 1, 80, 20}, 5, 70},
      {"the 25 x 25 square, no share needed", {600, 0, 4, 13, 72, 40, 0, 40, 40, 120, 16}, 10, 70},
      {"exponent 0.5", {600, 0, 1, 3, 90, 40, 50, 40, 40, 25, 16}, 5, 70},
      {"exponent 2.3", {600, 0, 1, 3, 90, 30, 45, 30, 30, 15, 16}, 23, 70},
      {"exponent 4, the 7 x 7 square", {600, 0, 1, 3, 90, 60, 40, 60, 60, 35, 10}, 40, 70},
      {"windows of one level", {600, 0, 1, 3, 90, 1, 20, 1, 1, 25, 16}, 10, 70},
      {"a window a colour, one reaching 255", {600, 0, 1, 3, 90, 8, 50, 40, 255, 25, 16}, 10, 70},
      {"no share needed", {600, 0, 1, 3, 90, 40, 0, 40, 40, 25, 16}, 10, 70},
      {"every point in the window", {600, 0, 1, 3, 90, 200, 100, 200, 200, 25, 16}, 10, 70},
      {"a jump at every pixel, no distance", {600, 0, 0, 0, 0, 40, 50, 40, 40, 25, 0}, 10, 70},
      {"the far distance at 32", {600, 0, 5, 32, 60, 40, 50, 40, 40, 15, 16}, 10, 90},
      {"lines across chunks and vectors", {600, 0, 1, 3, 60, 40, 50, 40, 40, 25, 12}, 10, 1100},
  };
  for (const Case& c : cases) {
    SDustBlock b = StandardDust();
    b.photo[0] = c.set;
    b.exponentNumerator = c.exponentNumerator;
    FilterParamFile f = DustFile(b);
    for (uint16_t bits : {8, 16, 24, 48}) {
      for (int picture = 0; picture < 2; ++picture) {
        Image img = picture ? Patches(c.width, 40, bits, bits) : Noise(c.width, 40, bits, c.width + bits);
        const BandResult plain = RunKernels(kPrim2PlainKernels, img, Split(40, 9), 0, f);
        ASSERT_EQ(plain.error, 0u) << c.what;
        for (EPrim2Kernels kernels : {kPrim2BaselineKernels, kPrim2BestKernels})
          EXPECT_EQ(RunKernels(kernels, img, Split(40, 9), 0, f).output, plain.output)
              << KernelName(kernels) << ", " << c.what << ", " << bits << " bits" << (picture ? ", patches" : ", noise");
      }
    }
  }
}

// A run that starts at the last pixel of a vector, or of a chunk of a line the sorting
// kernels take together, goes on into the next without a jump there: a streak three pixels
// wide and three lines high, 20 levels off the ground, jumps from the left at its first pixel
// only (near 1, far 2); on its lower two lines its other pixels equal the ones the jump test
// reads, so only the run replaces them.
TEST_F(Prim2, ARunGoesOnAcrossTheSortingKernelsVectorsAndChunks) {
  SDustBlock b = StandardDust();
  b.photo[0] = {600, 0, 1, 2, 90, 40, 55, 40, 40, 25, 16};  // margins 2, so x 2 starts a line
  FilterParamFile f = DustFile(b);
  for (uint32_t first : {33u, 513u}) {  // x 34 starts a vector of 16 or 32 pixels; x 514 a chunk
    for (uint16_t bits : {8, 24, 48}) {
      Image img(first + 40, 12, bits);
      const uint8_t ground[3] = {100, 100, 100}, streak[3] = {120, 120, 120};
      img.Fill(0, 0, img.width, 12, ground);
      img.Fill(first, 4, first + 3, 7, streak);
      const BandResult plain = RunKernels(kPrim2PlainKernels, img, {12}, 0, f);
      ASSERT_EQ(plain.error, 0u);
      Image expected = img;
      expected.Fill(first, 4, first + 3, 7, ground);  // each line's run replaces the streak's three pixels
      EXPECT_EQ(plain.output, expected.Rows(0, 12)) << "the plain kernel, " << bits << " bits";
      for (EPrim2Kernels kernels : kFastKernels)
        EXPECT_EQ(RunKernels(kernels, img, {12}, 0, f).output, plain.output)
            << KernelName(kernels) << ", streak at " << first << ", " << bits << " bits";
    }
  }
}

// Both tests of a photo run at their limits: a jump of 85 levels from the near left neighbour
// alone makes D = 255 (x 3 for grey, the sum of three equal channels for colour), and the
// speck stands 85 levels off the median. The pixels above it equal it, so only the jump from
// the left can start the run. With a stripe two columns off, the ground holds 18 of the 25
// points of the neighbourhood: a share of 72% is dominant, 76% not.
TEST_F(Prim2, PhotoThresholdsHoldAtTheirLimits) {
  struct Case {
    uint16_t jump;
    uint8_t difference;
    uint8_t percent;
    bool stripe;
    bool replaced;
  };
  const Case cases[] = {{255, 85, 50, false, true},
                        {256, 85, 50, false, false},
                        {255, 86, 50, false, false},
                        {255, 85, 72, true, true},
                        {255, 85, 76, true, false}};
  for (const Case& c : cases) {
    SDustBlock b = StandardDust();
    b.photo[0].jump = c.jump;
    b.photo[0].difference = c.difference;
    b.photo[0].percent = c.percent;
    FilterParamFile f = DustFile(b);
    for (uint16_t bits : {8, 16, 24, 48}) {
      Image img(12, 10, bits);
      const uint8_t ground[3] = {100, 100, 100}, speck[3] = {185, 185, 185};
      img.Fill(0, 0, 12, 10, ground);
      img.SetPixel(6, 5, speck);
      img.SetPixel(3, 5, speck);  // the far neighbour on the left
      img.SetPixel(6, 4, speck);
      img.SetPixel(6, 2, speck);
      const uint8_t stripe[3] = {240, 240, 240};
      if (c.stripe) img.Fill(8, 0, 9, 10, stripe);
      BandResult r = RunBands(img, {10}, 0, kPhotoType, f);
      ASSERT_EQ(r.error, 0u);
      Image out(12, 10, bits);
      out.rowBytes = 12 * bits / 8;
      out.pixels = r.output;
      EXPECT_EQ(*out.At(6, 5, out.Channels() - 1), c.replaced ? *img.At(0, 0) : *img.At(6, 5))
          << bits << " bits, jump " << c.jump << ", difference " << int(c.difference) << ", share " << int(c.percent);
    }
  }
}

// The speck window of a bright speck: one level on grey images with window 1, two on colour
// ones; the colour kernels also hold the red and blue ranges of the border to the window.
TEST_F(Prim2, TextWindowsHoldAtTheirLimits) {
  struct Case {
    const char* what;
    uint16_t bits;
    uint8_t window;
    uint8_t border[3];  // one border pixel of the speck's neighbourhood
    bool painted;
  };
  const Case cases[] = {
      {"grey, window 1: the minimum only", 8, 1, {41, 41, 41}, false},
      {"grey 16-bit, window 1", 16, 1, {41, 41, 41}, false},
      {"colour, window 1: the minimum and one above", 24, 1, {40, 41, 40}, true},
      {"colour 48-bit, window 1", 48, 1, {40, 41, 40}, true},
      {"colour, red ranging over the window", 24, 4, {44, 40, 40}, false},
      {"colour, red ranging as wide as the window", 24, 4, {43, 40, 40}, true},
      {"colour, blue ranging over the window", 48, 4, {40, 40, 44}, false},
  };
  for (const Case& c : cases) {
    SDustBlock b = StandardDust();
    b.text[1].bright[kTextWindow] = c.window;
    b.text[1].bright[kTextTolerance] = 0;
    b.text[1].bright[kTextPercent] = 50;
    b.text[1].dark[kTextContrast] = 255;  // no dark specks here
    FilterParamFile f = DustFile(b);
    Image img(9, 9, c.bits);
    const uint8_t ink[3] = {40, 40, 40}, speck[3] = {200, 200, 200};
    img.Fill(0, 0, 9, 9, ink);
    img.SetPixel(4, 4, speck);
    img.SetPixel(6, 4, c.border);
    BandResult r = RunBands(img, {9}, 1, kTextType, f);
    ASSERT_EQ(r.error, 0u);
    Image out(9, 9, c.bits);
    out.rowBytes = 9 * c.bits / 8;
    out.pixels = r.output;
    EXPECT_EQ(*out.At(4, 4), c.painted ? *img.At(0, 0) : *img.At(4, 4)) << c.what;
  }
}

TEST_F(Prim2, ALineShorterThanTheMarginsPassesUnfiltered) {
  FilterParamFile f = DustFile();
  Image img(5, 12, 8);  // left 3 + right 2 leaves no column
  const uint8_t paper = 180, speck = 20;
  img.Fill(0, 0, 5, 12, &paper);
  img.Set(3, 6, 0, speck);
  BandResult r = RunBands(img, {12}, 0, kPhotoType, f);
  EXPECT_EQ(r.output, img.Rows(0, 12));
}

// ---- State ----

TEST_F(Prim2, LaterBandsMustKeepTheFirstBandsGeometry) {
  FilterParamFile f = DustFile();
  Image img = Noise(16, 30, 24, 9);
  struct Case {
    const char* what;
    std::function<void(tagPRIM2_IMAGE_INFO&)> change;
  };
  const Case cases[] = {
      {"row bytes", [](tagPRIM2_IMAGE_INFO& s) { s.rowBytes += 3; }},
      {"width", [](tagPRIM2_IMAGE_INFO& s) { s.width -= 1; }},
      {"bits", [](tagPRIM2_IMAGE_INFO& s) { s.bitsPerPixel = 8; }},
  };
  for (uint16_t type : {kPhotoType, kTextType, kCopyType}) {
    for (const Case& c : cases) {
      tagPRIM2_IMAGE_INFO src = Band(img, 10, kPrim2FirstBand), dst = {};
      Bytes out(size_t(20) * img.rowBytes * 2);
      ASSERT_EQ(Prim2Execute(&dst, out.data(), &src, img.At(0, 0), 0, type, kModel, f.Data(), f.Size()), 0u);
      src = Band(img, 10, 0);
      c.change(src);
      EXPECT_EQ(Prim2Execute(&dst, out.data(), &src, img.At(0, 10), 0, type, kModel, f.Data(), f.Size()), 240u)
          << c.what << " " << type;
      // The refusal ended the image: a band that fits is refused too.
      src = Band(img, 10, kPrim2LastBand);
      EXPECT_EQ(Prim2Execute(&dst, out.data(), &src, img.At(0, 10), 0, type, kModel, f.Data(), f.Size()), 240u);
      EXPECT_EQ(KoraMemLiveHandles(), mHandles);
    }
  }
}

TEST_F(Prim2, ABandOutsideAnImageIsRefused) {
  FilterParamFile f = DustFile();
  Image img = Noise(16, 20, 8, 4);
  tagPRIM2_IMAGE_INFO src = Band(img, 10, 0), dst = {};
  Bytes out(size_t(20) * img.rowBytes);
  EXPECT_EQ(Prim2Execute(&dst, out.data(), &src, img.At(0, 0), 0, kTextType, kModel, f.Data(), f.Size()), 240u);
  ASSERT_EQ(RunBands(img, {10, 10}, 0, kTextType, f).error, 0u);  // after the last band
  src = Band(img, 10, kPrim2LastBand);
  EXPECT_EQ(Prim2Execute(&dst, out.data(), &src, img.At(0, 0), 0, kTextType, kModel, f.Data(), f.Size()), 240u);
  src = Band(img, 10, kPrim2FirstBand);  // an image abandoned and cancelled
  ASSERT_EQ(Prim2Execute(&dst, out.data(), &src, img.At(0, 0), 0, kTextType, kModel, f.Data(), f.Size()), 0u);
  EXPECT_GT(KoraMemLiveHandles(), mHandles);  // its carried lines
  EXPECT_EQ(Prim2Cancel(), 0u);
  EXPECT_EQ(KoraMemLiveHandles(), mHandles);
  src = Band(img, 10, kPrim2LastBand);
  EXPECT_EQ(Prim2Execute(&dst, out.data(), &src, img.At(0, 10), 0, kTextType, kModel, f.Data(), f.Size()), 240u);
}

TEST_F(Prim2, NoMemoryEndsTheImageWithoutLeavingABuffer) {
  FilterParamFile f = DustFile();
  Image img = Noise(16, 20, 48, 5);
  Bytes out(size_t(30) * img.rowBytes);
  for (long fail : {0, 1}) {  // the work buffer, then the carried lines
    tagPRIM2_IMAGE_INFO src = Band(img, 10, kPrim2FirstBand), dst = {};
    KoraMemSetFailAfter(fail);
    EXPECT_EQ(Prim2Execute(&dst, out.data(), &src, img.At(0, 0), 1, kPhotoType, kModel, f.Data(), f.Size()), 224u);
    KoraMemSetFailAfter(-1);
    EXPECT_EQ(KoraMemLiveHandles(), mHandles);
    src = Band(img, 10, kPrim2LastBand);
    EXPECT_EQ(Prim2Execute(&dst, out.data(), &src, img.At(0, 10), 1, kPhotoType, kModel, f.Data(), f.Size()), 240u);
  }
}

}  // namespace
