// Reduction of the prescan to the work image, and repair of the glass's dark edges.
//
//   ImagePreprocessing
//
// Each work pixel is the mean of a block of rx x ry prescan pixels (rx, ry the prescan's
// resolutions over BasisResolution), summed in 32 bits, and put through a table that undoes the
// scan's 1.8 gamma onto 0..65535 (for small blocks the division is folded into the table).
// Then the dark band a glass edge leaves is painted over with the lid beside it. Row-wise, a
// row whose first `edge` pixels hold a dark one is walked from x = len towards 0 while the
// luminance steps are small; where a large step ends the walk, the pixels from there to the
// edge take the value just inside it. Column-wise the walk goes on while the steps are large,
// so a column that is smooth at y = len has rows 0 .. len replaced by row len + 1 at once: a
// photo's top rows near the glass edge become its row len + 1.
#include "MC_Preprocess.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "MC_Measure.h"
#include "kNewPtr.h"

namespace {

void MakeLinearTable(uint16_t table[256]) {
  for (int i = 0; i < 256; ++i) {
    const double v = 65535.0 * std::pow(i / 255.0, 1.8);
    table[i] = uint16_t(std::clamp(v, 0.0, 65535.0));
  }
}

// Blocks up to this many pixels (prescans up to 8 times BasisResolution) read their mean
// through one table; larger ones divide.
constexpr uint32_t kTabledBlock = 64;

// The table through the block mean: entry s is table[s / n], for every sum s of n samples.
std::vector<uint16_t> MeanTable(const uint16_t table[256], uint32_t n) {
  std::vector<uint16_t> mean(n <= kTabledBlock ? size_t(255) * n + 1 : 0);
  for (size_t sum = 0; sum < mean.size(); ++sum) mean[sum] = table[sum / n];
  return mean;
}

// A work row's block sums gathered row by row of the prescan, then read through the table.
template <int Bytes>
void Reduce(const MC_IMAGE_INFO& in, const uint8_t* pixels, int rx, int ry, const uint16_t table[256],
            const MC_IMAGE_INFO& work, Pixel48* out) {
  const uint32_t n = uint32_t(rx) * uint32_t(ry);
  const std::vector<uint16_t> mean = MeanTable(table, n);
  const int w = work.width;
  std::vector<uint32_t> sums(size_t(w) * 3);
  for (int wy = 0; wy < work.height; ++wy) {
    std::fill(sums.begin(), sums.end(), 0);
    for (int j = 0; j < ry; ++j) {
      const uint8_t* s = pixels + size_t(wy * ry + j) * in.rowBytes;
      uint32_t* sum = sums.data();
      for (int wx = 0; wx < w; ++wx, sum += 3)
        for (int i = 0; i < rx; ++i, s += Bytes)
          for (int c = 0; c < 3; ++c) sum[c] += s[Bytes == 3 ? c : 0];
    }
    Pixel48* o = out + size_t(wy) * w;
    const uint32_t* sum = sums.data();
    if (mean.empty()) {
      for (int wx = 0; wx < w; ++wx, sum += 3) o[wx] = {table[sum[0] / n], table[sum[1] / n], table[sum[2] / n]};
    } else {
      for (int wx = 0; wx < w; ++wx, sum += 3) o[wx] = {mean[sum[0]], mean[sum[1]], mean[sum[2]]};
    }
  }
}

// Whether a strip of n pixels, step apart, holds one darker than bkth.
bool IsDark(const Pixel48* first, int n, size_t step, int bkth) {
  int darkest = 65536;
  for (int i = 0; i < n; ++i) darkest = std::min(darkest, CalcLuminance(first[size_t(i) * step]));
  return darkest < bkth;
}

void RepairRows(const MC_IMAGE_INFO& work, Pixel48* px, const MC_PARAM& p) {
  const int len = p.ImagePreprocessing_len, edge = p.ImagePreprocessing_edge;
  for (int y = len; y <= work.height - 2; ++y) {
    Pixel48* row = px + size_t(y) * work.width;
    if (!IsDark(row, edge, 1, p.ImagePreprocessing_bkth)) continue;
    int x = len;
    while (x >= 0 && std::abs(CalcLuminance(row[x]) - CalcLuminance(row[x + 1])) < p.ImagePreprocessing_defth) --x;
    for (int i = x; i >= 0; --i) row[i] = row[i + 1];
  }
}

void RepairColumns(const MC_IMAGE_INFO& work, Pixel48* px, const MC_PARAM& p) {
  const int len = p.ImagePreprocessing_len, edge = p.ImagePreprocessing_edge;
  const size_t w = work.width;
  for (size_t x = 0; x < w; ++x) {
    Pixel48* col = px + x;
    if (!IsDark(col, edge, w, p.ImagePreprocessing_bkth)) continue;
    int y = len;
    while (y >= 0 && std::abs(CalcLuminance(col[(y + 1) * w]) - CalcLuminance(col[y * w])) > p.ImagePreprocessing_defth)
      --y;
    for (int i = y; i >= 0; --i) col[i * w] = col[(i + 1) * w];
  }
}

}  // namespace

Pixel48* ImagePreprocessing(MC_IMAGE_INFO* image, void* pixels, MC_IMAGE_INFO* work, MC_PARAM* p) {
  if (!image || !pixels || !work || !p || p->BasisResolution <= 0) return nullptr;
  if (image->bitsPerPixel != 8 && image->bitsPerPixel != 24) return nullptr;
  const int rx = image->xResolution / p->BasisResolution, ry = image->yResolution / p->BasisResolution;
  if (rx <= 0 || ry <= 0) return nullptr;
  *work = *image;
  work->width = uint16_t(image->width / rx);
  work->height = uint16_t(image->height / ry);
  work->xResolution = work->yResolution = uint16_t(p->BasisResolution);
  work->bitsPerPixel = 48;
  // Packed; a row too long for the field (over 10922 pixels) leaves it 0, which nothing reads.
  const size_t rowBytes = size_t(work->width) * sizeof(Pixel48);
  work->rowBytes = uint16_t(rowBytes <= 0xFFFF ? rowBytes : 0);
  if (work->width == 0 || work->height == 0) return nullptr;
  auto* out = reinterpret_cast<Pixel48*>(kNewPtr(long(size_t(work->width) * work->height * sizeof(Pixel48))));
  if (!out) return nullptr;
  uint16_t table[256];
  MakeLinearTable(table);
  const auto* in = static_cast<const uint8_t*>(pixels);
  if (image->bitsPerPixel == 24)
    Reduce<3>(*image, in, rx, ry, table, *work, out);
  else
    Reduce<1>(*image, in, rx, ry, table, *work, out);
  RepairRows(*work, out, *p);
  RepairColumns(*work, out, *p);
  return out;
}
