// The fixed-point resampler.
//
// Entry points:
//   kImg_ZoomOpen    make a state block for one source size to one destination size
//   kImg_ZoomSend    give it the next source row; it says how many rows are ready
//   kImg_ZoomRead    take the next ready destination row (kImg_ZoomRead2: down a column)
//   kImg_ZoomClose   free the block
//   kMem_NewMemory, kMem_DisMemory   its zero-filled memory blocks
//
// Each axis is scaled on its own. A shrinking axis is reduced by area averaging: distances are
// counted in units of which one source pixel holds D (the destination size), so a destination
// pixel covers exactly S units (the source size), and its value is the sum of the source
// pixels it covers, each weighted by the units it covers, divided by S. A growing axis is
// enlarged by linear interpolation with 16.16 weights, the end pixels landing on the end pixels.
// The weights are worked out once at open into one table an axis. The horizontal pass runs on
// each source row as it arrives, into a row of 32-bit accumulators; the vertical pass combines
// those rows. When the product of the two divisors stays below a bound that keeps every sum in
// 32 bits, the horizontal pass keeps its sums and the vertical pass divides once by the product.
// Every division truncates; nothing is rounded. The row kernels also have a fast form
// (kImg_ZoomFast.cpp) that gives the same results, and halving both axes a direct one there
// that keeps the rows in their sample size.
#include "kImg_Zoom.h"

#include <cstring>

#include "kImg_ZoomFast.h"
#include "kNewPtr.h"

namespace {

constexpr uint32_t kUnit = 65536;  // weight of a whole source pixel when enlarging

bool IsWide(const kZoomInfo& z) { return z.bitsPerPixel == 16 || z.bitsPerPixel == 48; }
int SamplesPerPixel(const kZoomInfo& z) { return (z.bitsPerPixel == 24 || z.bitsPerPixel == 48) ? 3 : 1; }

// Reduce table: for each destination pixel {first source pixel, first weight, whole pixels,
// last weight}; the weights of one entry add up to S.
void BuildReduceTable(uint32_t* t, uint32_t s, uint32_t d) {
  for (uint32_t k = 0; k < d; ++k) {
    uint64_t start = uint64_t(k) * s;
    uint64_t end = uint64_t(k + 1) * s;
    uint32_t first = uint32_t(start / d);
    uint32_t firstWeight = d - uint32_t(start % d);
    uint32_t lastWeight = uint32_t(end % d);
    uint32_t whole = (s - firstWeight - lastWeight) / d;
    t[4 * k] = first;
    t[4 * k + 1] = firstWeight;
    t[4 * k + 2] = whole;
    t[4 * k + 3] = lastWeight;
  }
}

// Enlarge table: S groups, group j = {count, count pairs (previous weight, current weight)}
// making destination pixels from source pixels j - 1 and j.
void BuildEnlargeTable(uint32_t* t, uint32_t s, uint32_t d) {
  uint32_t n = 0;
  if (s == 1) {
    t[n++] = d;
    for (uint32_t i = 0; i < d; ++i) {
      t[n++] = 0;
      t[n++] = kUnit;
    }
    return;
  }
  t[n++] = 0;               // group 0: source pixel 0 has no previous pixel
  uint32_t countAt = n++;   // group 1, opened by destination pixel 0
  t[countAt] = 1;
  t[n++] = kUnit;
  t[n++] = 0;
  uint64_t lastQ = 0;
  for (uint32_t i = 1; i < d; ++i) {
    uint64_t pos = uint64_t(i) * (s - 1);
    uint64_t q = pos / (d - 1);
    uint64_t r = pos % (d - 1);
    if (r == 0) {
      t[n++] = 0;
      t[n++] = kUnit;
    } else {
      if (q > lastQ) {
        lastQ = q;
        countAt = n++;
        t[countAt] = 0;
      }
      uint32_t w = uint32_t((r * kUnit) / (d - 1));
      t[n++] = kUnit - w;
      t[n++] = w;
    }
    ++t[countAt];
  }
}

// The table of one axis; returns its divisor (1 for a kept axis, which has no table).
uint32_t BuildAxisTable(uint32_t* t, uint32_t s, uint32_t d) {
  if (d < s) {
    BuildReduceTable(t, s, d);
    return s;
  }
  if (d > s) {
    BuildEnlargeTable(t, s, d);
    return kUnit;
  }
  return 1;
}

template <typename T, int C>
void HorizontalReduce(const kZoomInfo& z, const T* s, uint32_t* h) {
  const uint32_t d = z.dstWidth;
  const uint32_t* t = z.hTable;
  for (uint32_t k = 0; k < d; ++k, t += 4, h += C) {
    const T* p = s + size_t(t[0]) * C;
    uint32_t acc[C];
    for (int c = 0; c < C; ++c) acc[c] = p[c] * t[1];
    p += C;
    for (uint32_t m = 0; m < t[2]; ++m, p += C)
      for (int c = 0; c < C; ++c) acc[c] += p[c] * d;
    if (t[3])
      for (int c = 0; c < C; ++c) acc[c] += p[c] * t[3];
    for (int c = 0; c < C; ++c) h[c] = acc[c];
  }
}

template <typename T, int C>
void HorizontalEnlarge(const kZoomInfo& z, const T* s, uint32_t* h) {
  const uint32_t* t = z.hTable;
  for (uint32_t j = 0; j < z.srcWidth; ++j) {
    uint32_t count = *t++;
    for (uint32_t i = 0; i < count; ++i, t += 2, h += C) {
      for (int c = 0; c < C; ++c) {
        uint32_t v = 0;
        if (t[0]) v += s[size_t(j - 1) * C + c] * t[0];
        if (t[1]) v += s[size_t(j) * C + c] * t[1];
        h[c] = v;
      }
    }
  }
}

template <typename T>
void HorizontalKeep(const kZoomInfo& z, const T* s, uint32_t* h) {
  for (uint32_t i = 0; i < z.dstSamples; ++i) h[i] = s[i];
}

template <typename T, int C>
void HorizontalPassOf(const kZoomInfo& z, const unsigned char* row, uint32_t* h) {
  const T* s = reinterpret_cast<const T*>(row);
  if (z.dstWidth < z.srcWidth)
    HorizontalReduce<T, C>(z, s, h);
  else if (z.dstWidth > z.srcWidth)
    HorizontalEnlarge<T, C>(z, s, h);
  else
    HorizontalKeep<T>(z, s, h);
  const uint32_t n = z.dstSamples;
  if (z.hDivisor == kUnit) {
    for (uint32_t i = 0; i < n; ++i) h[i] >>= 16;
  } else if (z.hDivisor >= 2) {
    const uint32_t div = z.hDivisor;
    for (uint32_t i = 0; i < n; ++i) h[i] /= div;
  }
}

void HorizontalPass(const kZoomInfo& z, const unsigned char* row, uint32_t* h) {
  if (kImg_ZoomFastHorizontal(z, row, h)) return;
  switch (z.bitsPerPixel) {
    case 8: HorizontalPassOf<uint8_t, 1>(z, row, h); break;
    case 16: HorizontalPassOf<uint16_t, 1>(z, row, h); break;
    case 24: HorizontalPassOf<uint8_t, 3>(z, row, h); break;
    default: HorizontalPassOf<uint16_t, 3>(z, row, h); break;
  }
}

void MultiplyRow(const kZoomInfo& z, uint32_t* a, const uint32_t* b, uint32_t w) {
  if (kImg_ZoomFastAccumulate(z, a, b, w, false)) return;
  for (uint32_t i = 0; i < z.dstSamples; ++i) a[i] = b[i] * w;
}

void AddRow(const kZoomInfo& z, uint32_t* a, const uint32_t* b, uint32_t w) {
  if (kImg_ZoomFastAccumulate(z, a, b, w, true)) return;
  for (uint32_t i = 0; i < z.dstSamples; ++i) a[i] += b[i] * w;
}

// Writes one destination row: a div divisor, or (previous x pw + current x cw) div divisor
// when enlarging vertically; a shift for the divisor 65536.
template <typename T>
void WriteRowOf(const kZoomInfo& z, const uint32_t* cur, const uint32_t* prev, uint32_t pw,
                uint32_t cw, unsigned char* out, long step) {
  const int spp = SamplesPerPixel(z);
  const uint32_t div = z.vDivisor;
  for (uint32_t i = 0; i < z.dstSamples; i += spp, out += step) {
    T* o = reinterpret_cast<T*>(out);
    for (int c = 0; c < spp; ++c) {
      uint32_t v = prev ? prev[i + c] * pw + cur[i + c] * cw : cur[i + c];
      v = (prev && div == kUnit) ? v >> 16 : v / div;
      o[c] = T(v);
    }
  }
}

void WriteRow(const kZoomInfo& z, const uint32_t* cur, const uint32_t* prev, uint32_t pw,
              uint32_t cw, unsigned char* out, long step) {
  if (kImg_ZoomFastWrite(z, cur, prev, pw, cw, out, step)) return;
  if (IsWide(z))
    WriteRowOf<uint16_t>(z, cur, prev, pw, cw, out, step);
  else
    WriteRowOf<uint8_t>(z, cur, prev, pw, cw, out, step);
}

bool PendingEmpty(const kZoomInfo& z) {
  return z.pendingFirst == 0 && z.pendingWhole == 0 && z.pendingLast == 0;
}

// One source row into the vertical reduction of the current destination row.
void SendReduced(kZoomInfo& z, const unsigned char* row) {
  if (PendingEmpty(z)) {
    const uint32_t* e = z.vTable + 4 * size_t(z.rowsRead);
    z.pendingFirst = e[1];
    z.pendingWhole = e[2];
    z.pendingLast = e[3];
  }
  if (!z.carry) HorizontalPass(z, row, z.lineB);
  bool consumed = false;
  if (z.pendingFirst) {
    MultiplyRow(z, z.lineA, z.lineB, z.pendingFirst);
    z.pendingFirst = 0;
    if (z.carry) {
      // Line B held the row shared with the previous destination row; the new row follows.
      z.carry = 0;
      HorizontalPass(z, row, z.lineB);
    } else {
      consumed = true;
    }
  }
  if (!consumed) {
    if (z.pendingWhole) {
      AddRow(z, z.lineA, z.lineB, z.dstHeight);
      --z.pendingWhole;
    } else if (z.pendingLast) {
      AddRow(z, z.lineA, z.lineB, z.pendingLast);
      z.pendingLast = 0;
      uint32_t next = z.rowsRead + 1;
      if (next < z.dstHeight && z.vTable[4 * size_t(next) + 1] != z.dstHeight) z.carry = 1;
    }
  }
  z.rowsReady = PendingEmpty(z) ? 1 : 0;
}

long ReadRow(kZoomInfo* z, unsigned char* out, long step, long* remaining) {
  if (!z || !out || z->rowsReady == 0) return kZoomErrState;
  if (z->dstHeight > z->srcHeight) {
    uint32_t pw = z->vTable[z->vCursor++];
    uint32_t cw = z->vTable[z->vCursor++];
    // The row just written is in the buffer before the selector's.
    uint32_t* cur = z->bufferSelector ? z->lineA : z->lineB;
    uint32_t* prev = z->bufferSelector ? z->lineB : z->lineA;
    WriteRow(*z, cur, prev, pw, cw, out, step);
  } else if (!kImg_ZoomFastReadHalf(*z, out, step)) {
    WriteRow(*z, z->lineA, nullptr, 0, 0, out, step);
  }
  ++z->rowsRead;
  --z->rowsReady;
  if (remaining) *remaining = long(z->rowsReady);
  return 0;
}

void FreeBlock(kZoomInfo* z) {
  kMem_DisMemory(nullptr, &z->lineA);
  kMem_DisMemory(nullptr, &z->lineB);
  kMem_DisMemory(nullptr, &z->hTable);
  kMem_DisMemory(nullptr, &z->vTable);
  kImg_ZoomFastRelease(*z);
  kMem_DisMemory(nullptr, &z);
}

bool ValidSize(long v) { return v > 0 && v <= 0x7FFFFFFF; }

}  // namespace

long kMem_NewMemory(void*, unsigned long size, void* result) {
  char* block = kNewPtr(long(size));
  *static_cast<void**>(result) = block;
  return block ? 0 : kZoomErrState;
}

long kMem_DisMemory(void*, void* pointer) {
  void** p = static_cast<void**>(pointer);
  if (*p) kDisposePtr(static_cast<char*>(*p));
  *p = nullptr;
  return 0;
}

long kImg_ZoomOpen(kZoomInfo** info, long dstWidth, long dstHeight, long srcWidth,
                   long srcHeight, long bitsPerPixel) {
  if (!info) return kZoomErrParam;
  *info = nullptr;
  if (!ValidSize(dstWidth) || !ValidSize(dstHeight) || !ValidSize(srcWidth) ||
      !ValidSize(srcHeight))
    return kZoomErrParam;
  if (bitsPerPixel != 8 && bitsPerPixel != 16 && bitsPerPixel != 24 && bitsPerPixel != 48)
    return kZoomErrParam;

  kZoomInfo* z = nullptr;
  if (kMem_NewMemory(nullptr, sizeof(kZoomInfo), &z)) return kZoomErrState;
  z->bitsPerPixel = uint32_t(bitsPerPixel);
  z->srcWidth = uint32_t(srcWidth);
  z->srcHeight = uint32_t(srcHeight);
  z->dstWidth = uint32_t(dstWidth);
  z->dstHeight = uint32_t(dstHeight);
  z->dstSamples = z->dstWidth * uint32_t(SamplesPerPixel(*z));
  const unsigned long lineBytes = 12ul * z->dstWidth + 12;
  if (kMem_NewMemory(nullptr, lineBytes, &z->lineA) ||
      kMem_NewMemory(nullptr, lineBytes, &z->lineB) ||
      kMem_NewMemory(nullptr, 16ul * z->dstWidth + 16, &z->hTable) ||
      kMem_NewMemory(nullptr, 16ul * z->dstHeight + 16, &z->vTable)) {
    FreeBlock(z);
    return kZoomErrState;
  }

  z->hDivisor = BuildAxisTable(z->hTable, z->srcWidth, z->dstWidth);
  z->vDivisor = BuildAxisTable(z->vTable, z->srcHeight, z->dstHeight);

  const uint64_t bound = IsWide(*z) ? 65536 : 16777216;
  if (z->hDivisor > bound || z->vDivisor > bound) {
    FreeBlock(z);
    return kZoomErrDivisor;
  }
  const uint64_t product = uint64_t(z->hDivisor) * z->vDivisor;
  if (product <= bound) {
    z->vDivisor = uint32_t(product);
    z->hDivisor = 1;
  }
  if (!kImg_ZoomFastPrepare(*z)) {
    FreeBlock(z);
    return kZoomErrState;
  }
  *info = z;
  return 0;
}

long kImg_ZoomSend(kZoomInfo* z, unsigned char* row, long* ready) {
  if (!z || !row || z->rowsReady > 0 || z->rowsSent >= z->srcHeight) return kZoomErrState;
  if (z->dstHeight < z->srcHeight) {
    if (!kImg_ZoomFastSendHalf(*z, row)) SendReduced(*z, row);
  } else if (z->dstHeight > z->srcHeight) {
    HorizontalPass(*z, row, z->bufferSelector ? z->lineB : z->lineA);
    z->bufferSelector ^= 1;
    z->rowsReady = z->vTable[z->vCursor++];
  } else {
    HorizontalPass(*z, row, z->lineA);
    z->rowsReady = 1;
  }
  ++z->rowsSent;
  if (ready) *ready = long(z->rowsReady);
  return 0;
}

long kImg_ZoomRead(kZoomInfo* z, unsigned char* row, long* remaining) {
  const long pixelBytes = z ? long(z->bitsPerPixel / 8) : 0;
  return ReadRow(z, row, pixelBytes, remaining);
}

long kImg_ZoomRead2(kZoomInfo* z, unsigned char* destination, long pixelStep, long* remaining) {
  return ReadRow(z, destination, pixelStep, remaining);
}

long kImg_ZoomClose(kZoomInfo** info) {
  if (!info || !*info) return 0;
  FreeBlock(*info);
  *info = nullptr;
  return 0;
}
