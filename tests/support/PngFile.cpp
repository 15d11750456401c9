#include "PngFile.h"

#include <png.h>

bool KoraReadPng(const std::string& path, int channels, KoraPngPixels* pixels) {
  png_image image = {};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = channels == 1 ? PNG_FORMAT_GRAY : PNG_FORMAT_RGB;
  std::vector<uint8_t> samples(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, samples.data(), 0, nullptr)) {
    png_image_free(&image);
    return false;
  }
  pixels->width = image.width;
  pixels->height = image.height;
  pixels->channels = channels == 1 ? 1 : 3;
  pixels->samples = std::move(samples);
  return true;
}
