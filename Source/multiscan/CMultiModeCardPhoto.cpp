// The card-or-photo test: a one-pixel column 0.2 inch from the glass's left edge, 1 to 10
// inches down, lies under a photo or card laid in the corner and on white glass otherwise. A
// strip darker than the threshold in every channel says a dark document covers it, so the
// binarisation must take a lower threshold.
#include <algorithm>
#include <cstring>

#include "CMultiMode.h"
#include "ValueHelpers.h"

namespace {

// The strip at 1200 dpi.
constexpr unsigned long kStripResolution = 1200;
constexpr unsigned long kStripX = 240;
constexpr unsigned long kStripTop = 1200;
constexpr unsigned long kStripBottom = 12000;

long Convert(unsigned long v, unsigned long to) { return long(ConvertRes_<unsigned long>(v, kStripResolution, to)); }

}  // namespace

unsigned char CMultiMode::CardPhotoDistinction(EColorMode mode, unsigned long xResolution, unsigned long yResolution,
                                               unsigned long width, unsigned long height, unsigned char* pixels,
                                               unsigned char threshold, const Rect* bounds) {
  if (IsBackWhiteMode(mode) || !pixels || width == 0 || height == 0) return 0;
  long left = Convert(kStripX, xResolution), top = Convert(kStripTop, yResolution);
  long right = left + 1, bottom = Convert(kStripBottom, yResolution);
  if (bounds) {
    left = std::max<long>(left, bounds->left), top = std::max<long>(top, bounds->top);
    right = std::min<long>(right, bounds->right), bottom = std::min<long>(bottom, bounds->bottom);
    if (left >= right || top >= bottom) return 0;
    left -= bounds->left, right -= bounds->left, top -= bounds->top, bottom -= bounds->top;
  }
  // An image shorter or narrower than the strip is read only as far as it goes.
  left = std::max<long>(left, 0), top = std::max<long>(top, 0);
  right = std::min<long>(right, long(width)), bottom = std::min<long>(bottom, long(height));
  if (left >= right || top >= bottom) return 0;

  const bool colour = IsColorMode(mode), wide = Is16bitMode(mode);
  const size_t samples = colour ? 3 : 1, bytes = wide ? 2 : 1;
  const size_t rowBytes = size_t(width) * samples * bytes;
  unsigned long long sums[3] = {0, 0, 0};
  for (long y = top; y < bottom; ++y) {
    const unsigned char* p = pixels + size_t(y) * rowBytes + size_t(left) * samples * bytes;
    for (size_t c = 0; c < samples; ++c) {
      if (wide) {
        uint16_t v;
        std::memcpy(&v, p + c * 2, sizeof v);
        sums[c] += v;
      } else {
        sums[c] += p[c];
      }
    }
  }
  const unsigned long long count = (unsigned long long)(bottom - top) * (unsigned long long)(right - left);
  for (size_t c = 0; c < samples; ++c) {
    unsigned long long mean = sums[c] / count;
    if (wide) mean >>= 8;
    if (!(threshold > mean)) return 0;
  }
  return 1;
}
