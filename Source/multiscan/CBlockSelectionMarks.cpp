// The marks of the block selection's work copy: bare lid told from objects by luminance, the
// step to the upper-left neighbour and saturation, smoothed, then cleaned by labelling. The
// mark lives in each pixel's G byte: 255 bare lid, 0 object.
//
// A label is linked only to the smaller of two meeting labels, overwriting its earlier link, so
// an intricate shape may stay split in parts that the fillings and the size test see apart.
// Label 1 is the border: the rows and columns with a margin, and what touches them.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "CBlockSelection.h"
#include "kNewPtr.h"

namespace {

constexpr uint8_t kLid = 255, kObject = 0;

// Fills every span of a big enough component along one line of n pixels, `step` apart in the
// label and pixel images, from its first pixel to its last on the line. The scan resumes at the
// third pixel after a span, so a component starting in the two pixels after it is not filled
// from there.
void FillLine(const uint32_t* labels, Pixel24* pixels, size_t n, size_t step, const std::vector<uint32_t>& count,
              int minSize) {
  for (size_t x = 0; x < n;) {
    const uint32_t label = labels[x * step];
    if (label <= 1 || count[label] < uint32_t(minSize)) {
      ++x;
      continue;
    }
    size_t last = x;
    for (size_t e = n - 1; e > x; --e)
      if (labels[e * step] == label) {
        last = e;
        break;
      }
    for (size_t i = x; i <= last; ++i) pixels[i * step].g = kObject;
    x = last + 3;
  }
}

}  // namespace

int WhiteBlack(Pixel24* pixels, uint32_t width, uint32_t height, int edgeTh, int saturationTh, int luminanceTh) {
  if (!pixels || width == 0 || height == 0) return 0;
  const size_t n = size_t(width) * height;
  // Both measures are taken before a mark overwrites a G byte.
  StKNewPtr lumBlock(long(n * sizeof(int16_t))), satBlock(long(n * sizeof(int16_t)));
  int16_t* const lum = reinterpret_cast<int16_t*>(lumBlock.Get());
  int16_t* const sat = reinterpret_cast<int16_t*>(satBlock.Get());
  if (!lum || !sat) return 1;
  for (size_t i = 0; i < n; ++i) {
    lum[i] = int16_t(calcLuminance(pixels[i].r, pixels[i].g, pixels[i].b));
    sat[i] = int16_t(calcSaturation(pixels[i].r, pixels[i].g, pixels[i].b));
  }
  for (uint32_t y = 1; y + 1 < height; ++y)
    for (uint32_t x = 1; x + 1 < width; ++x) {
      const size_t i = size_t(y) * width + x;
      const int l = lum[i];
      const bool lid = l > luminanceTh && std::abs(lum[i - width - 1] - l) < edgeTh && sat[i] < saturationTh;
      pixels[i].g = lid ? kLid : kObject;
    }
  // In place: the left and upper marks are already smoothed.
  for (uint32_t y = 1; y + 1 < height; ++y)
    for (uint32_t x = 1; x + 1 < width; ++x) {
      const size_t i = size_t(y) * width + x;
      const int sum = pixels[i - 1].g + pixels[i - width].g + pixels[i].g + pixels[i + 1].g + pixels[i + width].g;
      pixels[i].g = sum > 2 * kLid ? kLid : kObject;
    }
  for (uint32_t x = 0; x < width; ++x) pixels[x].g = pixels[size_t(height - 1) * width + x].g = kObject;
  for (uint32_t y = 0; y < height; ++y) pixels[size_t(y) * width].g = pixels[size_t(y) * width + width - 1].g = kObject;
  return 0;
}

int Labeling(Pixel24* pixels, uint32_t width, uint32_t height, int minSize, int top, int left, int bottom, int right) {
  if (!pixels || width == 0 || height == 0) return 0;
  const size_t n = size_t(width) * height;
  StKNewPtr labelBlock(long(n * sizeof(uint32_t)));
  uint32_t* const label = reinterpret_cast<uint32_t*>(labelBlock.Get());
  if (!label) return 1;
  auto isObject = [pixels](size_t i) { return pixels[i].g == kObject; };
  std::vector<uint32_t> table;
  try {
    table.reserve(1024);
    table = {0, 1};
    if (top > 0)
      for (uint32_t x = 0; x < width; ++x) label[x] = 1;
    if (left > 0)
      for (uint32_t y = 0; y < height; ++y) label[size_t(y) * width] = 1;
    for (uint32_t y = 1; y < height; ++y)
      for (uint32_t x = 1; x < width; ++x) {
        const size_t i = size_t(y) * width + x;
        if (!isObject(i)) continue;
        const bool l = isObject(i - 1), u = isObject(i - width);
        if (l && u) {
          const uint32_t a = label[i - 1], b = label[i - width];
          label[i] = std::min(a, b);
          if (a != b) table[std::max(a, b)] = std::min(a, b);
        } else if (l) {
          label[i] = label[i - 1];
        } else if (u) {
          label[i] = label[i - width];
        } else {
          label[i] = uint32_t(table.size());
          table.push_back(label[i]);
        }
      }
    // Label 0 is no component: linking it would close a chain on itself.
    auto toBorder = [&](size_t i) {
      if (label[i]) table[label[i]] = 1;
    };
    if (right > 0)
      for (uint32_t y = 0; y < height; ++y) toBorder(size_t(y) * width + width - 1);
    if (bottom > 0)
      for (uint32_t x = 0; x < width; ++x) toBorder(size_t(height - 1) * width + x);
    // Links always point to smaller labels, so every chain ends.
    for (size_t k = table.size() - 1; k >= 1; --k) {
      uint32_t end = table[k];
      while (table[end] != end) end = table[end];
      table[k] = end;
    }
    // Chain ends numbered afresh in increasing order; 0 stays 0.
    std::vector<uint32_t> number(table.size(), 0);
    uint32_t next = 1;
    for (size_t k = 1; k < table.size(); ++k)
      if (table[k] == k) number[k] = next++;
    for (size_t i = 0; i < n; ++i) label[i] = label[i] ? number[table[label[i]]] : 0;

    std::vector<uint32_t> count(next, 0);
    for (size_t i = 0; i < n; ++i) ++count[label[i]];
    for (uint32_t y = 0; y < height; ++y)
      FillLine(label + size_t(y) * width, pixels + size_t(y) * width, width, 1, count, minSize);
    for (uint32_t x = 0; x < width; ++x) FillLine(label + x, pixels + x, height, width, count, minSize);
    for (size_t i = 0; i < n; ++i)
      if (isObject(i) && count[label[i]] < uint32_t(minSize)) pixels[i].g = kLid;

    auto clearRows = [&](uint32_t from, uint32_t to, bool borderOnly) {
      for (uint32_t y = from; y < to && y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
          if (!borderOnly || label[size_t(y) * width + x] == 1) pixels[size_t(y) * width + x].g = kLid;
    };
    auto clearColumns = [&](uint32_t from, uint32_t to, bool borderOnly) {
      for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = from; x < to && x < width; ++x)
          if (!borderOnly || label[size_t(y) * width + x] == 1) pixels[size_t(y) * width + x].g = kLid;
    };
    // The bottom and right strips run one row (column) further in than their margins.
    auto farStart = [](uint32_t size, int margin) { return size > uint32_t(margin) ? size - uint32_t(margin) - 1 : 0u; };
    if (top > 0) clearRows(0, uint32_t(top), true);
    else clearRows(0, 1, false);
    if (left > 0) clearColumns(0, uint32_t(left), true);
    else clearColumns(0, 1, false);
    if (bottom > 0) clearRows(farStart(height, bottom), height, true);
    else clearRows(height - 1, height, false);
    if (right > 0) clearColumns(farStart(width, right), width, true);
    else clearColumns(width - 1, width, false);
  } catch (const std::bad_alloc&) {
    return 1;
  }
  return 0;
}
