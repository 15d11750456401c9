// The convolution line filter.
//
// Entry points:
//   kImg_FilterOpen    set a state block up for one image and one kernel (at most 10 x 10)
//   kImg_FilterSend    give it the next line; it says how many filtered lines wait
//   kImg_FilterRead    take the first waiting line
//   kImg_FilterClose   free the line buffers
//
// The block keeps the kernel-height latest lines, each in a buffer with a zero margin on its
// left. Once the line below the centre of the kernel has arrived, the line at the centre is
// filtered: every output pixel is the sum of the taps times the pixels under them divided by
// the sum of the taps. Taps over a row or column outside the image are left out and the
// divisor shrinks with them, so edges are filtered with the part of the kernel that fits and
// a uniform image comes out unchanged. Output lines lag the input by half the kernel height;
// the last line sent flushes the remaining ones. The kernel pointer is a module static, so one
// filter is open at a time. Kernels are odd-sized with taps of 0 or more, so the window is
// centred on its pixel and a sum cannot go negative.
#include "kImg_Filter.h"

#include <cstring>

#include "kNewPtr.h"

namespace {

const FilterParam* sKernel = nullptr;

constexpr uint32_t kNoRow = 0xFFFFFFFF;

bool ValidKernel(const FilterParam* k) {
  if (!k) return false;
  if (k->width < 1 || k->width > kFilterMaxKernel || k->height < 1 ||
      k->height > kFilterMaxKernel)
    return false;
  if (k->width % 2 == 0 || k->height % 2 == 0) return false;
  for (int r = 0; r < k->height; ++r)
    for (int c = 0; c < k->width; ++c)
      if (k->coefficient[r][c] < 0) return false;
  return true;
}

uint32_t LineBytes(const FilterInfo& f) { return (f.bytesPerPixel * f.linePixels + 256) & ~3u; }

template <typename T>
void FilterLine(FilterInfo& f, unsigned char* outLine) {
  const int samples = (f.bytesPerPixel == 1 || f.bytesPerPixel == 2) ? 1 : 3;
  const uint32_t maxValue = sizeof(T) == 1 ? 255 : 65535;
  const int kw = f.kernelWidth;
  const int kh = f.kernelHeight;
  char m[10][10];
  T* out = reinterpret_cast<T*>(outLine) + size_t(f.outputOffset) * samples;
  for (uint32_t x = 0; x < f.width; ++x, out += samples) {
    const uint32_t div = kImg_GetDivAndMatrix(&f, long(x), &m);
    for (int s = 0; s < samples; ++s) {
      if (div == 0) {
        // Every tap left over is 0: keep the pixel as it is.
        const T* centre = reinterpret_cast<const T*>(f.input[kh / 2]);
        out[s] = centre[(x + kw / 2) * samples + s];
        continue;
      }
      uint32_t sum = 0;
      for (int r = 0; r < kh; ++r) {
        const T* line = reinterpret_cast<const T*>(f.input[r]) + size_t(x) * samples + s;
        for (int c = 0; c < kw; ++c) sum += uint32_t(uint8_t(m[r][c])) * line[c * samples];
      }
      const uint32_t v = sum / div;
      out[s] = T(v > maxValue ? maxValue : v);
    }
  }
}

}  // namespace

uint32_t kImg_GetDivAndMatrix(FilterInfo* f, long x, char (*matrix)[10][10]) {
  uint32_t div = 0;
  for (int r = 0; r < f->kernelHeight; ++r) {
    for (int c = 0; c < f->kernelWidth; ++c) {
      const long column = x - f->halfWidth + 1 + c;
      const bool inside = f->inputRow[r] >= 0 && column >= 0 && column < long(f->width);
      const char tap = inside ? sKernel->coefficient[r][c] : 0;
      (*matrix)[r][c] = tap;
      div += uint32_t(uint8_t(tap));
    }
  }
  return div;
}

void calcFilterInfo(FilterInfo* f) {
  unsigned char* out = f->output[f->ready];
  if (f->bytesPerPixel == 2 || f->bytesPerPixel == 6)
    FilterLine<uint16_t>(*f, out);
  else
    FilterLine<uint8_t>(*f, out);
  ++f->ready;
}

long kImg_FilterOpen(FilterInfo* f, long rowBytes, long width, long height, long bytesPerPixel,
                     FilterParam const* kernel) {
  if (!f) return kFilterErrRefused;
  if (f->magic == kFilterMagic) kImg_FilterClose(f);
  std::memset(f, 0, sizeof *f);
  if (!ValidKernel(kernel)) return kFilterErrRefused;
  if (bytesPerPixel != 1 && bytesPerPixel != 2 && bytesPerPixel != 3 && bytesPerPixel != 6)
    return kFilterErrRefused;
  if (width < 1 || height < 1 || width > 0x00FFFFFF || height > 0x7FFFFFFF)
    return kFilterErrRefused;

  FilterInfo g{};
  g.rowBytes = uint32_t(rowBytes);
  g.width = uint32_t(width);
  g.height = uint32_t(height);
  g.bytesPerPixel = uint32_t(bytesPerPixel);
  g.kernelWidth = uint8_t(kernel->width);
  g.kernelHeight = uint8_t(kernel->height);
  g.halfWidth = uint8_t((kernel->width + 1) / 2);
  g.halfHeight = uint8_t((kernel->height + 1) / 2);
  g.outputOffset = uint8_t(kernel->width / 2);
  g.newestLine = uint8_t(kernel->height - 1);
  g.leftMargin = g.bytesPerPixel * (g.halfWidth - 1u);
  g.linePixels = g.halfWidth + g.width;
  for (auto& row : g.inputRow) row = -1;
  const uint32_t lineBytes = LineBytes(g);
  // A line must hold its pixels and fit its buffer after the margin.
  if (rowBytes < width * bytesPerPixel || g.leftMargin + uint64_t(rowBytes) > lineBytes)
    return kFilterErrRefused;

  const uint32_t lines = uint32_t(g.kernelHeight) + g.halfHeight;
  g.buffer = reinterpret_cast<unsigned char*>(kNewPtr(long(lineBytes) * lines));
  // Without its buffer the block stays closed, so a later send is refused.
  if (!g.buffer) return kFilterErrMemory;
  for (uint32_t i = 0; i < g.kernelHeight; ++i) g.input[i] = g.buffer + size_t(i) * lineBytes;
  for (uint32_t i = 0; i < g.halfHeight; ++i)
    g.output[i] = g.buffer + size_t(g.kernelHeight + i) * lineBytes;
  g.magic = kFilterMagic;
  sKernel = kernel;
  *f = g;
  return 0;
}

long kImg_FilterSend(FilterInfo* f, unsigned char* line, long* ready) {
  if (!f || f->magic != kFilterMagic || !f->buffer) return kFilterErrNotOpen;
  if (!line) return kFilterErrRefused;

  if (f->height <= f->kernelHeight) {
    // An image no taller than the kernel passes through.
    if (f->ready > 0) return kFilterErrRefused;
    std::memcpy(f->output[0] + f->leftMargin, line, f->rowBytes);
    f->ready = 1;
    if (ready) *ready = 1;
    return 0;
  }

  if (f->nextRow == kNoRow) return kFilterErrRefused;
  const bool last = f->nextRow == f->height - 1;
  const uint32_t runs = last ? f->halfHeight : 1;
  if (f->ready + runs > f->halfHeight) return kFilterErrRefused;
  const uint32_t lineBytes = LineBytes(*f);
  const int newest = f->newestLine;
  for (uint32_t run = 0; run < runs; ++run) {
    unsigned char* oldest = f->input[0];
    for (int i = 0; i < newest; ++i) {
      f->input[i] = f->input[i + 1];
      f->inputRow[i] = f->inputRow[i + 1];
    }
    f->input[newest] = oldest;
    if (run == 0) {
      std::memcpy(oldest + f->leftMargin, line, f->rowBytes);
      f->inputRow[newest] = int32_t(f->nextRow);
    } else {
      // The flush after the last row: rows below the image are empty.
      std::memset(oldest, 0, lineBytes);
      f->inputRow[newest] = -1;
    }
    if (f->nextRow >= uint32_t(f->halfHeight - 1)) calcFilterInfo(f);
    if (f->nextRow != kNoRow) f->nextRow = f->nextRow == f->height - 1 ? kNoRow : f->nextRow + 1;
  }
  if (ready) *ready = long(f->ready);
  return 0;
}

long kImg_FilterRead(FilterInfo* f, unsigned char* line, long* remaining) {
  if (!f || f->magic != kFilterMagic || f->ready == 0) return kFilterErrNoLine;
  if (!line) return kFilterErrRefused;
  unsigned char* first = f->output[0];
  std::memcpy(line, first + f->leftMargin, f->rowBytes);
  --f->ready;
  if (f->ready > 0) {
    for (int i = 0; i + 1 < f->halfHeight; ++i) f->output[i] = f->output[i + 1];
    f->output[f->halfHeight - 1] = first;
  }
  if (remaining) *remaining = long(f->ready);
  return 0;
}

long kImg_FilterClose(FilterInfo* f) {
  if (!f || f->magic != kFilterMagic) return kFilterErrNotOpen;
  kDisposePtr(reinterpret_cast<char*>(f->buffer));
  std::memset(f, 0, sizeof *f);
  return 0;
}
