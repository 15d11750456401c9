// Reads a PNG file into 8-bit grey or RGB samples, rows packed, for tests that look at what a
// program wrote.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct KoraPngPixels {
  uint32_t width = 0;
  uint32_t height = 0;
  int channels = 0;  // 1 grey, 3 RGB
  std::vector<uint8_t> samples;

  int At(uint32_t x, uint32_t y, int channel = 0) const {
    return samples[(size_t(y) * width + x) * size_t(channels) + size_t(channel)];
  }
};

// False (and *pixels untouched) when the file is missing or not a PNG.
bool KoraReadPng(const std::string& path, int channels, KoraPngPixels* pixels);

// Writes the samples as a PNG; false when the file cannot be written.
bool KoraWritePng(const std::string& path, const KoraPngPixels& pixels);

// The pixels of an RGB picture that differ from a golden one of the same size (all of them when
// the sizes differ); *difference, when given, shows the picture faded with each differing pixel
// in red (the golden's size wins where they differ).
size_t KoraPictureDifference(const KoraPngPixels& golden, const KoraPngPixels& picture, KoraPngPixels* difference);
