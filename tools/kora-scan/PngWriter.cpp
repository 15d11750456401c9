#include "PngWriter.h"

#include <png.h>

#include <cstdio>

bool WritePng(const std::string& path, const SReceivedImage& image) {
  if (!image.width || !image.height || image.pixels.size() < size_t(image.rowBytes) * image.height) {
    std::fprintf(stderr, "kora-scan: no image to write\n");
    return false;
  }
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) {
    std::perror(path.c_str());
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    std::fprintf(stderr, "kora-scan: cannot write %s\n", path.c_str());
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, image.width, image.height, int(image.bitsPerSample),
               image.channels == 3 ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  const uint16_t probe = 1;
  // PNG keeps 16-bit samples big-endian.
  if (image.bitsPerSample == 16 && *reinterpret_cast<const uint8_t*>(&probe) == 1) png_set_swap(png);
  if (image.bitsPerSample == 1 && image.zeroIsWhite) png_set_invert_mono(png);
  for (uint32_t y = 0; y < image.height; ++y)
    png_write_row(png, const_cast<png_bytep>(image.pixels.data() + size_t(y) * image.rowBytes));
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return std::fclose(file) == 0;
}
