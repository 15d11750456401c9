/*
 * Draws the test chart and holds the PNG output shared by the tools. MakeTestChart paints through
 * a Canvas, which turns lengths in 1/300 inch into pixels and clips at the page; later drawing
 * covers earlier, so the grid comes first. The public writers differ only in how they prepare rows
 * and what they state about encoding; WritePNG does the file work for them. The font that labels
 * the chart is also lent out through TestChartGlyph.
 */
#include "TestChart.h"

#include <png.h>

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <initializer_list>

namespace {

// 5 x 7 glyphs, one byte a row, bit 4 the leftmost column.
struct Glyph {
  char c;
  UInt8 rows[7];
};
// Capitals, digits, full stop, hyphen and slash only. A space or a lower-case letter has no entry:
// Text leaves a gap for it and TestChartGlyph returns null.
const Glyph kFont[] = {
    {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}}, {'B', {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E}},
    {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}}, {'D', {0x1E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1E}},
    {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}}, {'F', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}},
    {'G', {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F}}, {'H', {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}}, {'J', {0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0C}},
    {'K', {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}}, {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}},
    {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}}, {'N', {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11}},
    {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}},
    {'Q', {0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D}}, {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},
    {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}}, {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
    {'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'V', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}},
    {'W', {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A}}, {'X', {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11}},
    {'Y', {0x11, 0x11, 0x0A, 0x04, 0x04, 0x04, 0x04}}, {'Z', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F}},
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}}, {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}}, {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}}, {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}}, {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}}, {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
    {'.', {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C}}, {'-', {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00}},
    {'/', {0x01, 0x01, 0x02, 0x04, 0x08, 0x10, 0x10}},
};

struct RGB {
  UInt8 r, g, b;
};

// Owns the chart while it is drawn. Fill, Put and Text take pixels, so callers convert with U for
// positions and S for sizes that must not vanish.
class Canvas {
 public:
  Canvas(UInt32 dpi) : mDpi(dpi) {
    mChart.dpi = dpi;
    // Whole-number arithmetic rounds down: 2550 pixels at 300 dpi, 637 at 75. The height does the
    // same, 3507 and 876.
    mChart.width = dpi * 85 / 10;
    mChart.height = UInt32(double(dpi) * 297.0 / 25.4);
    mChart.rgb.assign(size_t(mChart.width) * mChart.height * 3, 255);
  }
  // Lengths in 1/300 inch, so the chart's geometry is the same at any resolution.
  SInt32 U(SInt32 v) const { return SInt32(SInt64(v) * mDpi / 300); }
  // A size: never below one pixel.
  SInt32 S(SInt32 v) const { return std::max<SInt32>(U(v), 1); }
  void Fill(SInt32 x, SInt32 y, SInt32 w, SInt32 h, RGB c) {
    for (SInt32 j = y; j < y + h; ++j)
      for (SInt32 i = x; i < x + w; ++i) Put(i, j, c);
  }
  void Put(SInt32 x, SInt32 y, RGB c) {
    // The clip that Fill and Text rely on. Negative values are ruled out before the unsigned
    // comparison.
    if (x < 0 || y < 0 || UInt32(x) >= mChart.width || UInt32(y) >= mChart.height) return;
    UInt8* p = &mChart.rgb[(size_t(y) * mChart.width + size_t(x)) * 3];
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
  }
  void Text(SInt32 x, SInt32 y, SInt32 scale, const char* s, RGB c) {
    // Scale is pixels per dot. Five columns and a blank one make the advance, so scale 6 gives 36
    // pixels a character. Only set dots are painted, and the background shows through.
    for (; *s; ++s, x += 6 * scale) {
      for (const Glyph& g : kFont) {
        if (g.c != *s) continue;
        for (SInt32 row = 0; row < 7; ++row)
          for (SInt32 col = 0; col < 5; ++col)
            if (g.rows[row] & (0x10 >> col)) Fill(x + col * scale, y + row * scale, scale, scale, c);
      }
    }
  }
  TestChart& Chart() { return mChart; }

 private:
  UInt32 mDpi;
  TestChart mChart;
};

}  // namespace

TestChart MakeTestChart(UInt32 dpi) {
  Canvas c(dpi);
  const RGB black{0, 0, 0}, light{200, 200, 200};
  const SInt32 w = SInt32(c.Chart().width), h = SInt32(c.Chart().height);
  // Quarter-inch lines, then the inch lines over them (3 units wide, centred on the inch).
  for (SInt32 q = 75; c.U(q) < w; q += 75) c.Fill(c.U(q), 0, c.S(1), h, light);
  for (SInt32 q = 75; c.U(q) < h; q += 75) c.Fill(0, c.U(q), w, c.S(1), light);
  for (SInt32 i = 300; c.U(i) < w; i += 300) c.Fill(c.U(i - 1), 0, c.S(3), h, black);
  for (SInt32 i = 300; c.U(i) < h; i += 300) c.Fill(0, c.U(i - 1), w, c.S(3), black);

  c.Text(c.U(60), c.U(60), c.S(6), "KORA 60 TEST CHART", black);
  c.Text(c.U(60), c.U(150), c.S(3), "GRID 1 IN - 1/4 IN", black);

  // Eleven grey steps from black to white.
  for (SInt32 i = 0; i < 11; ++i) {
    // Adding 5 rounds to the nearest level: step 1 is 260 / 10 = 26, step 5 is 128 and step 10 is
    // 255.
    UInt8 v = UInt8((i * 255 + 5) / 10);
    c.Fill(c.U(330 + i * 200), c.U(330), c.U(180), c.U(240), RGB{v, v, v});
  }
  c.Text(c.U(330), c.U(590), c.S(3), "GREY 0 TO 255", black);

  const RGB patches[] = {{255, 0, 0},   {0, 255, 0},   {0, 0, 255},    {0, 255, 255}, {255, 0, 255}, {255, 255, 0},
                         {255, 128, 0}, {128, 0, 255}, {230, 180, 150}, {64, 64, 64},  {128, 128, 128}};
  // The count must match the length of patches. The columns line up with the grey steps above, and
  // the last ends at 330 + 2000 + 180 = 2510, inside the 2550 units of the page.
  for (SInt32 i = 0; i < 11; ++i) c.Fill(c.U(330 + i * 200), c.U(930), c.U(180), c.U(240), patches[i]);
  c.Text(c.U(330), c.U(1190), c.S(3), "COLOUR", black);

  // Ramps: red, green, blue and grey, 0 to 255 over 2048 units.
  for (SInt32 k = 0; k < 4; ++k) {
    for (SInt32 x = 0; x < 2048; ++x) {
      // Dividing by 2047 makes the last column reach 255. A level lasts about 8 units, and x =
      // 1024 gives 127.
      UInt8 v = UInt8(x * 255 / 2047);
      RGB col = k == 0 ? RGB{v, 0, 0} : k == 1 ? RGB{0, v, 0} : k == 2 ? RGB{0, 0, v} : RGB{v, v, v};
      c.Fill(c.U(330 + x), c.U(1530 + k * 120), c.S(1), c.U(100), col);
    }
  }

  // Bar groups: five black bars of 1, 2, 4, 8 and 16 units with gaps of the same width.
  SInt32 x = 330;
  for (SInt32 bar : {1, 2, 4, 8, 16}) {
    // Each bar moves x by its width and an equal gap, so the groups start at 330, 400, 480, 580
    // and 720. S keeps thin bars at one pixel, but their gaps can close: at 75 dpi the 1-unit
    // group is one solid block.
    for (SInt32 n = 0; n < 5; ++n, x += 2 * bar) c.Fill(c.U(x), c.U(2130), c.S(bar), c.U(240), black);
    x += 60;
  }
  c.Text(c.U(330), c.U(2430), c.S(4), "THE QUICK BROWN FOX JUMPS 0123456789", black);
  c.Text(c.U(330), c.U(2730), c.S(2), "300 DPI CHART. LINES ON EVERY INCH FROM THE TOP LEFT CORNER.", black);
  // Returned by copy, since the canvas and its chart end with this call.
  return c.Chart();
}

// The pointer leads into the constant font table, so it stays valid for the whole run and must not
// be freed.
const UInt8* TestChartGlyph(char c) {
  for (const Glyph& g : kFont)
    if (g.c == c) return g.rows;
  return nullptr;
}

namespace {

// The one PNG writer: rows as the file holds them, the resolution and what the file says of
// its samples' encoding.
bool WritePNG(const char* path, UInt32 width, UInt32 height, UInt32 dpi, int bits, int colourType, bool interlaced,
              const GlassFile* encoding, const UInt8* rows, size_t rowBytes) {
  // Opening empties an existing file, so a failure after this point leaves an incomplete one
  // behind.
  std::FILE* f = std::fopen(path, "wb");
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  volatile bool ok = png && info;  // kept across libpng's jump back
  // A libpng error jumps back to this line, clears ok and falls through to the clean-up. The jump
  // skips destructors, so no object that needs one should be created in the block below.
  if (ok && setjmp(png_jmpbuf(png))) ok = false;
  if (ok) {
    png_init_io(png, f);
    png_set_IHDR(png, info, width, height, bits, colourType, interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // PNG states resolution per metre: 300 dpi becomes 11811, rounded to nearest.
    png_uint_32 ppm = png_uint_32(dpi / 0.0254 + 0.5);
    png_set_pHYs(png, info, ppm, ppm, PNG_RESOLUTION_METER);
    // No encoding given counts as Unstated, and no chunk about it is written. These chunks must be
    // set before png_write_info, which puts them in the file.
    switch (encoding ? encoding->encoding : GlassFile::Encoding::Unstated) {
      case GlassFile::Encoding::SRGB: png_set_sRGB(png, info, PNG_sRGB_INTENT_PERCEPTUAL); break;
      case GlassFile::Encoding::Gamma: png_set_gAMA(png, info, encoding->gamma); break;
      case GlassFile::Encoding::Profile:
        png_set_iCCP(png, info, "glass", PNG_COMPRESSION_TYPE_BASE, encoding->profile.data(),
                     png_uint_32(encoding->profile.size()));
        break;
      case GlassFile::Encoding::Unstated: break;
    }
    png_set_compression_level(png, 9);
    png_write_info(png, info);
    // Callers' set bits mean black, so one-bit rows are flipped on their way out. libpng works on
    // its own copy of a row, so the caller's data stays as it was.
    if (bits == 1) png_set_invert_mono(png);  // grey 0 is black in a PNG
    // Seven passes for an interlaced file, otherwise one. Each pass needs all the rows again, so
    // the whole image must be in memory.
    const int passes = png_set_interlace_handling(png);
    for (int pass = 0; pass < passes; ++pass)
      for (UInt32 y = 0; y < height; ++y) png_write_row(png, const_cast<png_bytep>(rows + size_t(y) * rowBytes));
    png_write_end(png, nullptr);
  }
  if (png) png_destroy_write_struct(&png, info ? &info : nullptr);
  // fclose comes first in the test so the file is closed even after an error, and a failed final
  // flush also counts as failure.
  return std::fclose(f) == 0 && ok;
}

}  // namespace

bool WriteTestChartPNG(const TestChart& chart, const char* path) {
  // Only its default encoding, SRGB, is used; size and pixels come from the chart.
  GlassFile sRGB;  // the chart is drawn in sRGB's values, as an image usually is
  return WritePNG(path, chart.width, chart.height, chart.dpi, 8, PNG_COLOR_TYPE_RGB, false, &sRGB, chart.rgb.data(),
                  size_t(chart.width) * 3);
}

bool WritePngRows(const char* path, UInt32 width, UInt32 height, UInt32 dpi, bool rgb, const UInt8* rows,
                  size_t rowBytes) {
  // rowBytes is the step from one row to the next and must cover a whole row: three bytes a pixel
  // for RGB, or the width in bits rounded up to bytes, 80 for 640 pixels.
  return WritePNG(path, width, height, dpi, rgb ? 8 : 1, rgb ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_GRAY, false,
                  nullptr, rows, rowBytes);
}

bool WriteGlassPNG(const GlassFile& file, const char* path) {
  const size_t rowSamples = size_t(file.width) * file.channels, rowBytes = rowSamples * (file.bits / 8);
  // Checked before the file is opened, so a refused image leaves an existing file untouched.
  // Surplus samples are ignored.
  if (file.samples.size() < rowSamples * file.height || (file.bits != 8 && file.bits != 16)) return false;
  std::vector<UInt8> image(rowBytes * file.height);
  for (size_t i = 0; i < rowSamples * file.height; ++i) {
    if (file.bits == 8) {
      // Keeps the low byte without clamping, so 8-bit samples must already lie within 0 to 255.
      image[i] = UInt8(file.samples[i]);
    } else {
      // PNG stores 16-bit samples high byte first: 0x1234 is written as 0x12, 0x34 on any machine.
      image[2 * i] = UInt8(file.samples[i] >> 8);
      image[2 * i + 1] = UInt8(file.samples[i]);
    }
  }
  return WritePNG(path, file.width, file.height, file.dpi, file.bits,
                  file.channels == 1 ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_RGB, file.interlaced, &file, image.data(),
                  rowBytes);
}
