/*
 * Moves 8-bit grey or RGB pictures between PNG files and memory through libpng's simplified API,
 * and compares two pictures pixel by pixel. Reading decodes into a local buffer and fills the
 * caller's picture once that has succeeded. All three functions work on rows packed without
 * padding.
 */
#include "PngFile.h"

#include <png.h>

bool KoraReadPng(const std::string& path, int channels, KoraPngPixels* pixels) {
  png_image image = {};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  // Set between the two read calls, so libpng converts whatever the file holds to this layout.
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

bool KoraWritePng(const std::string& path, const KoraPngPixels& pixels) {
  png_image image = {};
  image.version = PNG_IMAGE_VERSION;
  image.width = pixels.width;
  image.height = pixels.height;
  image.format = pixels.channels == 1 ? PNG_FORMAT_GRAY : PNG_FORMAT_RGB;
  return png_image_write_to_file(&image, path.c_str(), 0, pixels.samples.data(), 0, nullptr) != 0;
}

size_t KoraPictureDifference(const KoraPngPixels& golden, const KoraPngPixels& picture, KoraPngPixels* difference) {
  const bool sameSize = golden.width == picture.width && golden.height == picture.height &&
                        golden.channels == 3 && picture.channels == 3;
  const KoraPngPixels& base = sameSize ? picture : golden;
  if (difference) {
    *difference = base;
    difference->channels = 3;
    difference->samples.assign(size_t(base.width) * base.height * 3, 0);
  }
  size_t differing = 0;
  for (uint32_t y = 0; y < base.height; ++y)
    for (uint32_t x = 0; x < base.width; ++x) {
      bool differs = !sameSize;
      // When the sizes differ, differs is already true, so picture is not indexed outside its
      // bounds.
      for (int c = 0; c < 3 && !differs; ++c) differs = golden.At(x, y, c) != picture.At(x, y, c);
      differing += differs;
      if (!difference) continue;
      uint8_t* out = &difference->samples[(size_t(y) * base.width + x) * 3];
      for (int c = 0; c < 3; ++c) {
        // Lightens to the range 192 to 255: 0 becomes 192 and 255 stays 255.
        const int faded = 192 + base.At(x, y, base.channels == 3 ? c : 0) / 4;
        out[c] = uint8_t(differs ? (c == 0 ? 255 : 0) : faded);
      }
    }
  return differing;
}
