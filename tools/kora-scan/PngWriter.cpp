/*
 * Streams an image into a PNG through libpng: Begin writes the header, WriteRow one row at a time,
 * Finish the end. Every method that calls into libpng for output sets its own setjmp first,
 * because OnError jumps back to the latest one, which must belong to a function still running. The
 * reason travels through mPngError.
 */
#include "PngWriter.h"

#include <cmath>

namespace {

bool LittleEndian() {
  const uint16_t probe = 1;
  return *reinterpret_cast<const uint8_t*>(&probe) == 1;
}

// libpng's messages become the writer's reason instead of lines on stderr.
void OnError(png_structp png, png_const_charp message) {
  // The error pointer is the mPngError handed over in Begin. libpng requires that an error handler
  // does not return, hence the jump.
  if (auto* why = static_cast<std::string*>(png_get_error_ptr(png))) *why = message;
  png_longjmp(png, 1);
}
void OnWarning(png_structp, png_const_charp) {}

}  // namespace

// After Finish both pointers are null and this does nothing; it frees them when writing stopped
// early.
CPngWriter::~CPngWriter() { png_destroy_write_struct(&mPng, &mInfo); }

bool CPngWriter::Begin(const SImageHeader& h) {
  mHeader = h;
  if (!mFile) return Fail("not open");
  mPng = png_create_write_struct(PNG_LIBPNG_VER_STRING, &mPngError, OnError, OnWarning);
  mInfo = mPng ? png_create_info_struct(mPng) : nullptr;
  if (!mPng || !mInfo) return Fail("no memory");
  if (setjmp(png_jmpbuf(mPng))) return Fail(mPngError);
  png_init_io(mPng, mFile);
  png_set_IHDR(mPng, mInfo, h.width, h.height, int(h.bitsPerSample),
               h.channels == 3 ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // pHYs counts dots a metre: 300 dpi / 0.0254 rounds to 11811.
  if (h.xDpi > 0 && h.yDpi > 0)
    png_set_pHYs(mPng, mInfo, png_uint_32(std::lround(h.xDpi / 0.0254)), png_uint_32(std::lround(h.yDpi / 0.0254)),
                 PNG_RESOLUTION_METER);
  if (!h.profile.empty())
    png_set_iCCP(mPng, mInfo, "ICC profile", PNG_COMPRESSION_TYPE_BASE, h.profile.data(), png_uint_32(h.profile.size()));
  png_write_info(mPng, mInfo);
  // PNG keeps 16-bit samples big-endian.
  if (h.bitsPerSample == 16 && LittleEndian()) png_set_swap(mPng);
  // One-bit grey in PNG has 0 as black, so zero-is-white rows are flipped: 0xF0 is stored as 0x0F.
  if (h.bitsPerSample == 1 && h.zeroIsWhite) png_set_invert_mono(mPng);
  return true;
}

bool CPngWriter::WriteRow(const uint8_t* row) {
  if (!mPng) return Fail("no header");
  if (setjmp(png_jmpbuf(mPng))) return Fail(mPngError);
  png_write_row(mPng, const_cast<png_bytep>(row));
  return true;
}

bool CPngWriter::Finish() {
  if (!mPng) return Fail("no header");
  if (setjmp(png_jmpbuf(mPng))) return Fail(mPngError);
  png_write_end(mPng, mInfo);
  png_destroy_write_struct(&mPng, &mInfo);
  return Close();
}
