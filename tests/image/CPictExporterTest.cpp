// The picture file writer: files read back by the tests' own PICT reader (pixels, header
// words, strips, bands, colour tables, alignment), refused images, and a standard reader.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "CPictExporter.h"
#include "Files.h"
#include "PictReader.h"
#include "TestRoot.h"
#include "UException.h"

namespace {

// Both resolutions are whole numbers with a zero fraction, and they differ so that swapped axes
// would show in the header. Fields not set here stay zero. Depths of 24 and 48 bits get three
// samples per pixel, and other depths get one.
TW_IMAGEINFO Info(int bitsPerPixel, int width, int length, int pixelType) {
  TW_IMAGEINFO info = {};
  info.XResolution = {300, 0};
  info.YResolution = {150, 0};
  info.ImageWidth = width;
  info.ImageLength = length;
  info.SamplesPerPixel = bitsPerPixel == 24 || bitsPerPixel == 48 ? 3 : 1;
  info.BitsPerPixel = TW_INT16(bitsPerPixel);
  info.PixelType = TW_INT16(pixelType);
  return info;
}

// Rounds up to whole bytes with no further padding: a 100 pixel row at 1 bit takes (100 + 7) / 8 =
// 13 bytes. Pattern, Write and Expected all step through rows by this value, so they must keep
// sharing it.
size_t RowBytes(const TW_IMAGEINFO& info) { return (size_t(info.BitsPerPixel) * size_t(info.ImageWidth) + 7) / 8; }

// Rows that differ from each other everywhere, so a strip or band drawn from the wrong rows shows.
std::vector<uint8_t> Pattern(const TW_IMAGEINFO& info) {
  std::vector<uint8_t> rows(RowBytes(info) * size_t(info.ImageLength));
  uint32_t s = 12345;
  for (auto& b : rows) {
    s = s * 1103515245u + 12345u;
    // Takes bits 16 to 23, because the lowest bits of such a generator repeat after a few steps
    // and would give rows that look alike.
    b = uint8_t(s >> 16);
  }
  return rows;
}

// Owns a test root and one output path inside it. The exporter gets the path as an FSSpec, while
// the checks open it as a plain path.
class PictFile {
 public:
  PictFile() {
    mPath = mRoot.Path() + "/out.pict";
    KoraSpecOfPath(mPath.c_str(), &mSpec);
  }
  const FSSpec& Spec() const { return mSpec; }
  const std::string& Path() const { return mPath; }
  bool Exists() const { return std::ifstream(mPath).good(); }

  // Writes the rows in blocks of the given sizes (the rest in one block) and reads the file.
  std::vector<uint8_t> Write(const TW_IMAGEINFO& info, const std::vector<uint8_t>& rows, unsigned short flavour,
                             std::vector<unsigned long> blocks = {}) {
    // The checks in this method are EXPECT, since an ASSERT cannot be used in a function that
    // returns a value. After a failed call it therefore goes on and returns whatever the file
    // holds.
    CPictExporter exporter;
    EXPECT_EQ(exporter.Create(mSpec, info, flavour), noErr);
    unsigned long done = 0;
    // The whole length is added as a last block and cut down in the loop to the rows still left.
    // With 7 rows and blocks {3, 1} the calls carry 3, 1 and 3 rows; with no blocks given, a
    // single call carries all 7.
    blocks.push_back(unsigned(info.ImageLength));
    for (unsigned long n : blocks) {
      n = std::min(n, unsigned(info.ImageLength) - done);
      EXPECT_EQ(exporter.PutData(const_cast<uint8_t*>(rows.data()) + done * RowBytes(info), n), noErr);
      done += n;
    }
    // The file is read back after Terminate has returned, while the exporter object still exists,
    // so Terminate itself must leave a complete file on disk.
    EXPECT_EQ(exporter.Terminate(), noErr);
    std::ifstream in(mPath, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
  }

 private:
  KoraTestRoot mRoot;
  std::string mPath;
  FSSpec mSpec = {};
};

// The canvas the rows should give: RGB as it is; grey and black and white through the table
// the pixel flavour asks for (1: white at index 0).
std::vector<uint8_t> Expected(const TW_IMAGEINFO& info, const std::vector<uint8_t>& rows, int flavour) {
  // Builds three bytes per pixel, top row first, in the layout that the tests compare with the
  // canvas. 24-bit rows ignore the flavour.
  const size_t w = size_t(info.ImageWidth), rb = RowBytes(info);
  std::vector<uint8_t> rgb;
  for (size_t y = 0; y < size_t(info.ImageLength); ++y) {
    for (size_t x = 0; x < w; ++x) {
      const uint8_t* row = rows.data() + y * rb;
      if (info.BitsPerPixel == 24) {
        rgb.insert(rgb.end(), row + 3 * x, row + 3 * x + 3);
        continue;
      }
      uint8_t v;
      if (info.BitsPerPixel == 8)
        v = flavour == 1 ? uint8_t(255 - row[x]) : row[x];
      else
        v = ((row[x / 8] >> (7 - x % 8)) & 1) == (flavour == 1 ? 1 : 0) ? 0 : 255;
      rgb.insert(rgb.end(), 3, v);
    }
  }
  return rgb;
}

TEST(PictExporter, RgbImageReadsBackWithItsHeaderStripsAndBands) {
  // 1000 pixels give strips of 511 and 489; strip rows of 2044 bytes give bands of 1026 rows,
  // so one block of 1100 rows is drawn as two bands.
  PictFile f;
  const TW_IMAGEINFO info = Info(24, 1000, 1100, TWPT_RGB);
  const std::vector<uint8_t> rows = Pattern(info);
  const std::vector<uint8_t> file = f.Write(info, rows, 0);
  const SPict p = ReadPict(file);
  ASSERT_EQ(p.error, "");
  // The picture's size word has 16 bits, so a larger file stores just the low half of its length.
  // This image alone has 3.3 million bytes of pixels, so the cut really happens here.
  EXPECT_EQ(p.sizeWord, file.size() & 0xFFFF);
  EXPECT_EQ(p.frame, (SPictRect{0, 0, 1100, 1000}));
  // Resolutions are 16.16 fixed point, with the whole number in the upper half. The rows use 150
  // against 300 to tell the two fields apart.
  EXPECT_EQ(p.hRes, 300u << 16);
  EXPECT_EQ(p.vRes, 150u << 16);
  // Rectangles are top, left, bottom, right. Each band draws its strips from left to right before
  // the next band starts: 1026 rows first, then the remaining 74.
  const std::vector<SPictRect> strips = {{0, 0, 1026, 511}, {0, 511, 1026, 1000}, {1026, 0, 1100, 511},
                                         {1026, 511, 1100, 1000}};
  ASSERT_EQ(p.copies.size(), strips.size());
  for (size_t i = 0; i < strips.size(); ++i) {
    EXPECT_EQ(p.copies[i].opcode, 0x009A);
    EXPECT_EQ(p.copies[i].pixelSize, 32);
    EXPECT_EQ(p.copies[i].packType, 4);
    EXPECT_EQ(p.copies[i].dst, strips[i]) << i;
  }
  EXPECT_EQ(p.endOffset % 2, 0u);
  EXPECT_TRUE(p.rgb == Expected(info, rows, 0));
}

// Runs each indexed depth with both flavours. The flavour has to show in the colour table, and the
// table together with the pixel indices must give the canvas that Expected computes.
TEST(PictExporter, GreyAndBlackAndWhiteFollowThePixelFlavour) {
  struct Case {
    int bitsPerPixel, pixelType, flavour;
  } cases[] = {{8, TWPT_GRAY, 0}, {8, TWPT_GRAY, 1}, {1, TWPT_BW, 0}, {1, TWPT_BW, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.bitsPerPixel) + " bits, flavour " + std::to_string(c.flavour));
    PictFile f;
    const TW_IMAGEINFO info = Info(c.bitsPerPixel, 1000, 7, c.pixelType);
    const std::vector<uint8_t> rows = Pattern(info);
    const SPict p = ReadPict(f.Write(info, rows, c.flavour, {3, 1}));
    ASSERT_EQ(p.error, "");
    ASSERT_EQ(p.copies.size(), 3u);  // one strip, one band each block
    EXPECT_EQ(p.copies[0].opcode, 0x0098);
    EXPECT_EQ(p.copies[0].pixelSize, c.bitsPerPixel);
    // Blocks of 3, 1 and then 3 rows make the second copy cover row 3 alone, so its top must
    // continue from the rows already written.
    EXPECT_EQ(p.copies[1].dst, (SPictRect{3, 0, 4, 1000}));
    const uint16_t first = p.copies[0].table[0];
    EXPECT_EQ(first, c.flavour == 1 ? 65535 : 0) << "colour index 0";
    EXPECT_TRUE(p.rgb == Expected(info, rows, c.flavour));
  }
}

// A strip of 16376 pixels is 2047 whole bytes, so the second strip, with the last 14 pixels,
// begins at a byte boundary and its bits need no shifting.
TEST(PictExporter, WideBlackAndWhiteStripsStartOnWholeBytes) {
  PictFile f;
  const TW_IMAGEINFO info = Info(1, 16390, 3, TWPT_BW);
  const std::vector<uint8_t> rows = Pattern(info);
  const SPict p = ReadPict(f.Write(info, rows, 1));
  ASSERT_EQ(p.error, "");
  ASSERT_EQ(p.copies.size(), 2u);
  EXPECT_EQ(p.copies[0].dst, (SPictRect{0, 0, 3, 16376}));
  EXPECT_EQ(p.copies[1].dst, (SPictRect{0, 16376, 3, 16390}));
  EXPECT_TRUE(p.rgb == Expected(info, rows, 1));
}

TEST(PictExporter, RefusesImagesWithoutAPicturePathAndWritesNothing) {
  // Refused are 16-bit grey, 48-bit colour, palette images, a width of zero, and a width of 40000,
  // which is beyond 32767, the largest signed 16-bit coordinate.
  const TW_IMAGEINFO cases[] = {Info(16, 10, 10, TWPT_GRAY), Info(48, 10, 10, TWPT_RGB),
                                Info(8, 10, 10, TWPT_PALETTE), Info(24, 0, 10, TWPT_RGB),
                                Info(24, 40000, 10, TWPT_RGB)};
  for (const TW_IMAGEINFO& info : cases) {
    PictFile f;
    CPictExporter exporter;
    try {
      exporter.Create(f.Spec(), info, 0);
      // Reached when Create returns instead of throwing. The refusal must come as an LException
      // carrying paramErr; a returned error code would fail the test.
      ADD_FAILURE() << info.BitsPerPixel << " bits accepted";
    } catch (const LException& e) {
      EXPECT_EQ(e.GetErrorCode(), paramErr);
    }
    // Every case has its own PictFile, so a file found here can have been made by this case alone.
    // The refusal must come before anything is created on disk.
    EXPECT_FALSE(f.Exists());
  }
}

// A standard reader: ImageMagick's PICT reader, when it is installed.
std::string ImageMagick() {
  // Tries each command name and looks for the library's name in the first line of its version
  // text, because another program may also be called convert. An empty result makes the test skip.
  for (const char* tool : {"convert-im6.q16", "convert"}) {
    const std::string probe = std::string(tool) + " -version 2>/dev/null";
    FILE* p = popen(probe.c_str(), "r");
    if (!p) continue;
    char line[256] = {0};
    const bool found = std::fgets(line, sizeof line, p) && std::string(line).find("ImageMagick") != std::string::npos;
    pclose(p);
    if (found) return tool;
  }
  return "";
}

TEST(PictExporter, AStandardReaderReadsTheFiles) {
  const std::string tool = ImageMagick();
  if (tool.empty()) GTEST_SKIP() << "no PICT reader installed";
  // A last strip of one pixel, a last grey strip of three unpacked rows, black and white.
  const TW_IMAGEINFO cases[] = {Info(24, 512, 20, TWPT_RGB), Info(8, 2050, 3, TWPT_GRAY), Info(1, 100, 20, TWPT_BW)};
  for (const TW_IMAGEINFO& info : cases) {
    SCOPED_TRACE(info.BitsPerPixel);
    PictFile f;
    const std::vector<uint8_t> rows = Pattern(info);
    f.Write(info, rows, 1);
    const std::string ppm = f.Path() + ".ppm";
    // The prefixes fix the input and output formats whatever the file names end in, and -depth 8
    // gives one byte per sample, which the size computed below relies on.
    const std::string command = tool + " 'pict:" + f.Path() + "' -depth 8 'ppm:" + ppm + "' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream in(ppm, std::ios::binary);
    std::string magic;
    int w = 0, h = 0, max = 0;
    in >> magic >> w >> h >> max;
    // Exactly one whitespace byte stands between the PPM header and the pixels. Skipping
    // whitespace with >> could swallow pixel bytes that happen to have such values.
    in.get();
    ASSERT_EQ(magic, "P6");
    ASSERT_EQ(w, info.ImageWidth);
    ASSERT_EQ(h, info.ImageLength);
    std::vector<uint8_t> pixels(size_t(w) * size_t(h) * 3);
    // A short file leaves the rest of the buffer zero, so the comparison below reports it. Width
    // and height were checked before they were used as a size.
    in.read(reinterpret_cast<char*>(pixels.data()), std::streamsize(pixels.size()));
    EXPECT_TRUE(pixels == Expected(info, rows, 1));
  }
}

}  // namespace
