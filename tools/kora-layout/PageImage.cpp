/*
 * Decodes PNGs into packed one-bit pages and stores RGB pictures as PNGs. Both read entries open a
 * stdio stream, over a path or over memory, and give it to ReadPage, which closes it and empties
 * the page on failure. PngReader owns the libpng structures and works in a fixed order: signature,
 * header, size check, allocation, rows. A libpng error jumps to the setjmp of the function then
 * running, and its text travels through PngFailure. Pictures for ordinary files pass through a
 * temporary neighbour, so the target changes in a single rename.
 */
#include "PageImage.h"

#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "TestChart.h"

namespace {

// What libpng's handlers leave for the caller; plain data, it lives across the jump.
struct PngFailure {
  char message[256];
};

// libpng requires that this handler does not return. The text is copied before the jump, which
// abandons the stack frames it may lie in.
void OnPngError(png_structp png, png_const_charp message) {
  auto* failure = static_cast<PngFailure*>(png_get_error_ptr(png));
  std::snprintf(failure->message, sizeof failure->message, "%s", message ? message : "damaged");
  png_longjmp(png, 1);
}

// A warning is not a failure; when the file fails after all, the error says why.
void OnPngWarning(png_structp, png_const_charp) {}

struct PageHeader {
  png_uint_32 width, height, rowBytes;
  int channels, depth, dpi;
  bool oneBit;  // one-bit grey: read as it is stored
};

// The header, with the file's samples made one-bit (set for black) or eight-bit grey. Nothing
// here has a destructor: libpng's jump leaves it.
bool ReadHeader(png_structp png, png_infop info, std::FILE* f, PageHeader* header) {
  // setjmp returns 0 at first and nonzero when OnPngError jumps back. The jump target dies with
  // this function, so ReadRows has to set its own.
  if (setjmp(png_jmpbuf(png))) return false;
  png_init_io(png, f);
  png_read_info(png, info);
  header->oneBit = png_get_bit_depth(png, info) == 1 && png_get_color_type(png, info) == PNG_COLOR_TYPE_GRAY;
  if (header->oneBit) {
    png_set_invert_mono(png);  // the file's set bit is white
  } else {
    // Palettes become RGB and small grey depths eight bits; then 16-bit samples are cut to eight,
    // alpha is dropped and colour is turned to grey with libpng's default weights (-1, -1),
    // without an error for coloured pixels.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_strip_alpha(png);
    png_set_rgb_to_gray_fixed(png, 1, -1, -1);
  }
  // From here the getters describe the transformed rows. oneBit had to be taken earlier, from the
  // file's own format.
  png_read_update_info(png, info);
  header->width = png_get_image_width(png, info);
  header->height = png_get_image_height(png, info);
  header->rowBytes = png_uint_32(png_get_rowbytes(png, info));
  header->channels = png_get_channels(png, info);
  header->depth = png_get_bit_depth(png, info);
  // pHYs counts pixels per metre: 11811 * 0.0254 + 0.5 = 300.4994, hence 300 dpi. The horizontal
  // value alone is used, and the upper limit keeps the result well inside an int.
  png_uint_32 xres = 0, yres = 0;
  int unit = 0;
  header->dpi = png_get_pHYs(png, info, &xres, &yres, &unit) && unit == PNG_RESOLUTION_METER && xres <= 1000000
                    ? int(xres * 0.0254 + 0.5)
                    : 0;
  return true;
}

// The rows into the caller's row pointers; as above, nothing with a destructor.
bool ReadRows(png_structp png, png_bytepp rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_image(png, rows);
  return true;
}

class PngReader {
 public:
  PngReader() {
    mFailure.message[0] = 0;
    mPng = png_create_read_struct(PNG_LIBPNG_VER_STRING, &mFailure, OnPngError, OnPngWarning);
    if (mPng) mInfo = png_create_info_struct(mPng);
  }
  ~PngReader() {
    if (mPng) png_destroy_read_struct(&mPng, mInfo ? &mInfo : nullptr, nullptr);
  }
  // libpng holds the address of mFailure, and the destructor frees both structures, so a copy
  // would share what it must not.
  PngReader(const PngReader&) = delete;
  PngReader& operator=(const PngReader&) = delete;

  bool Read(std::FILE* f, PageImage* page, std::string* error) {
    if (!mPng || !mInfo) return Fail(error, "no memory for libpng");
    unsigned char signature[8] = {};
    if (std::fread(signature, 1, sizeof signature, f) != sizeof signature || png_sig_cmp(signature, 0, 8))
      return Fail(error, "not a PNG file");
    // The signature has already been read from the stream; without this libpng would look for it
    // again in the bytes that follow.
    png_set_sig_bytes(mPng, 8);
    PageHeader header = {};
    if (!ReadHeader(mPng, mInfo, f, &header)) return Fail(error, mFailure.message);
    if (header.width > png_uint_32(kMostPageSide) || header.height > png_uint_32(kMostPageSide)) {
      char why[128];
      std::snprintf(why, sizeof why, "%u x %u pixels; the layout library takes at most %d x %d", header.width,
                    header.height, kMostPageSide, kMostPageSide);
      return Fail(error, why);
    }
    // libpng fills each row by its own row size while the pointers below are spaced by this one,
    // so the two must agree or rows would overrun each other.
    const png_uint_32 rowBytes = header.oneBit ? (header.width + 7) / 8 : header.width;
    if (header.channels != 1 || header.depth != (header.oneBit ? 1 : 8) || header.rowBytes != rowBytes)
      return Fail(error, "samples that do not come out as one-bit or eight-bit grey");
    page->width = int(header.width);
    page->height = int(header.height);
    page->rowBytes = (page->width + 7) / 8;
    page->dpi = header.dpi;
    std::vector<uint8_t> grey(header.oneBit ? 0 : size_t(header.width) * header.height);
    std::vector<uint8_t>& target = header.oneBit ? page->bits : grey;
    if (header.oneBit) page->bits.assign(size_t(page->rowBytes) * size_t(page->height), 0);
    std::vector<png_bytep> rows(size_t(page->height));
    // These pointers go into target's storage, which must not be resized until the rows are read.
    for (size_t y = 0; y < rows.size(); ++y) rows[y] = &target[y * rowBytes];
    if (!ReadRows(mPng, rows.data())) return Fail(error, mFailure.message);
    // Inversion also flipped the padding bits. At width 10 a row has 2 bytes and 6 spare bits, and
    // the mask 0xC0 keeps the two real pixels of the last byte.
    if (header.oneBit) {
      // The bits past the last pixel of a row are the file's padding: white.
      if (const int spare = page->rowBytes * 8 - page->width)
        for (size_t y = 0; y < size_t(page->height); ++y)
          page->bits[y * size_t(page->rowBytes) + size_t(page->rowBytes) - 1] &= uint8_t(0xFF << spare);
      return true;
    }
    page->bits.assign(size_t(page->rowBytes) * size_t(page->height), 0);
    for (size_t y = 0; y < size_t(page->height); ++y) {
      const uint8_t* in = &grey[y * size_t(page->width)];
      uint8_t* out = &page->bits[y * size_t(page->rowBytes)];
      // Pixel 10 goes to byte 1 under the mask 0x20; a grey of 127 is black and 128 white.
      for (int x = 0; x < page->width; ++x)
        if (in[x] < 128) out[x / 8] |= uint8_t(0x80 >> (x % 8));
    }
    return true;
  }

 private:
  static bool Fail(std::string* error, const char* why) {
    if (error) *error = why;
    return false;
  }

  PngFailure mFailure;
  png_structp mPng = nullptr;
  png_infop mInfo = nullptr;
};

// Takes over f and closes it on success and failure alike. The temporary reader is gone by the end
// of its statement, before the stream it used is closed.
bool ReadPage(std::FILE* f, PageImage* page, std::string* error) {
  *page = PageImage();
  const bool ok = PngReader().Read(f, page, error);
  std::fclose(f);
  if (!ok) *page = PageImage();
  return ok;
}

// The overlay's new file beside PATH, made with the permissions a plain new file gets.
std::string MakeBeside(const char* path) {
  // mkstemp replaces the six X in place, so it needs a writable buffer. Staying in the target's
  // directory keeps the later rename within one file system.
  std::string name = std::string(path) + ".XXXXXX";
  const int fd = mkstemp(&name[0]);
  if (fd < 0) return std::string();
  // The mask can be read only by setting it, so it is put back at once. mkstemp makes the file
  // private to its owner, hence the fchmod.
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, 0666 & ~mask);
  close(fd);
  return name;
}

}  // namespace

bool ReadPageImage(const char* path, PageImage* page, std::string* error) {
  std::FILE* f = std::fopen(path, "rb");
  if (!f) {
    if (error) *error = std::strerror(errno);
    return false;
  }
  return ReadPage(f, page, error);
}

bool ReadPageImage(const uint8_t* bytes, size_t size, PageImage* page, std::string* error) {
  // The cast is harmless because the stream is opened for reading. Empty input is kept from
  // fmemopen, which may refuse a size of 0.
  std::FILE* f = size ? fmemopen(const_cast<uint8_t*>(bytes), size, "rb") : nullptr;
  if (!f) {
    if (error) *error = "not a PNG file";
    return false;
  }
  return ReadPage(f, page, error);
}

bool WritePageOverlay(const char* path, int width, int height, int dpi, const std::vector<uint8_t>& rgb,
                      std::string* error) {
  if (width <= 0 || height <= 0 || rgb.size() != size_t(width) * size_t(height) * 3) {
    if (error) *error = "no picture to write";
    return false;
  }
  // A device or a pipe named as the target takes the picture as it comes; only a file is
  // replaced.
  struct stat target;
  if (stat(path, &target) == 0 && !S_ISREG(target.st_mode)) {
    if (WritePngRows(path, UInt32(width), UInt32(height), UInt32(dpi), true, rgb.data(), size_t(width) * 3)) return true;
    if (error) *error = "the picture could not be written";
    return false;
  }
  const std::string beside = MakeBeside(path);
  if (beside.empty()) {
    if (error) *error = std::strerror(errno);
    return false;
  }
  if (!WritePngRows(beside.c_str(), UInt32(width), UInt32(height), UInt32(dpi), true, rgb.data(), size_t(width) * 3)) {
    // errno is saved first, since unlink may overwrite it.
    const int why = errno;
    unlink(beside.c_str());
    if (error) *error = why ? std::strerror(why) : "the picture could not be written";
    return false;
  }
  if (std::rename(beside.c_str(), path) != 0) {
    const int why = errno;
    unlink(beside.c_str());
    if (error) *error = std::strerror(why);
    return false;
  }
  return true;
}
