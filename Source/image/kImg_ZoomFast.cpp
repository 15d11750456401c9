// The fast row kernels of the resampler: the plan worked out at open, and the choice of the
// kernels built for this processor (AVX2 when it has it). The kernels are in
// kImg_ZoomKernels.inc; kImg_ZoomTest holds them to the plain kernels' results.
#include "kImg_ZoomFast.h"

#include <cstring>

#include "kImg_ZoomKernels.h"

#define KZ_NAMESPACE zoom_base
#define KZ_TABLE kZoomKernelsBase
#include "kImg_ZoomKernels.inc"
#undef KZ_NAMESPACE
#undef KZ_TABLE

namespace {

EZoomKernels sKernels = kZoomBestKernels;

const ZoomKernels& BestKernels() {
#if defined(__x86_64__)
  if (__builtin_cpu_supports("avx2")) return kZoomKernelsAvx2;
#endif
  return kZoomKernelsBase;
}

const ZoomKernels& Kernels() {
  static const ZoomKernels& best = BestKernels();
  return sKernels == kZoomBaseKernels ? kZoomKernelsBase : best;
}

const ZoomPlan* PlanOf(const kZoomInfo& z) {
  return sKernels == kZoomPlainKernels ? nullptr : static_cast<const ZoomPlan*>(z.fast);
}

// The enlarge table as one (base, weight) pair for each destination pixel.
void FlattenEnlargeTable(const kZoomInfo& z, ZoomPlan& p) {
  const uint32_t* t = z.hTable;
  uint32_t k = 0;
  for (uint32_t j = 0; j < z.srcWidth; ++j) {
    const uint32_t count = *t++;
    for (uint32_t i = 0; i < count; ++i, t += 2, ++k) {
      if (t[0] == 0) {  // the current pixel alone
        p.base[k] = j;
        p.weight[k] = 0;
      } else {
        p.base[k] = j - 1;
        p.weight[k] = t[1];
      }
    }
  }
}

// Shuffle blocks for as long as each block's bytes fit its 32-byte window and the row.
void MakeEnlargeBlocks(const kZoomInfo& z, ZoomPlan& p) {
  const uint32_t bp = ZoomBlockPixels(z.bitsPerPixel);
  const uint32_t spp = (z.bitsPerPixel == 24 || z.bitsPerPixel == 48) ? 3 : 1;
  const uint32_t sb = (z.bitsPerPixel == 16 || z.bitsPerPixel == 48) ? 2 : 1;
  const uint32_t pixelBytes = spp * sb;
  const uint64_t rowBytes = uint64_t(z.srcWidth) * pixelBytes;
  uint32_t n = 0;
  for (; n < z.dstWidth / bp; ++n) {
    ZoomEnlargeBlock& b = p.blocks[n];
    const uint32_t k0 = n * bp;
    b.offset = p.base[k0] * pixelBytes;
    if (b.offset + 32 > rowBytes) break;
    bool fits = true;
    for (uint32_t i = 0; i < 32; ++i) b.index[i] = 0x80;
    for (uint32_t k = 0; k < bp && fits; ++k) {
      const uint32_t rel = (p.base[k0 + k] - p.base[k0]) * pixelBytes;
      const uint32_t last = rel + (p.weight[k0 + k] ? 2 * pixelBytes : pixelBytes) - 1;
      if (last >= 32) fits = false;
      for (uint32_t i = 0; i < pixelBytes; ++i) b.index[k * pixelBytes + i] = uint8_t(rel + i);
    }
    if (!fits) break;
  }
  p.blockCount = n;
}

}  // namespace

void kImg_ZoomUseKernels(EZoomKernels kernels) { sKernels = kernels; }

bool kImg_ZoomFastPrepare(kZoomInfo& z) {
  ZoomPlan* p = nullptr;
  if (kMem_NewMemory(nullptr, sizeof(ZoomPlan), &p)) return false;
  z.fast = p;
  p->hDivider = MakeZoomDivider(z.hDivisor);
  p->vDivider = MakeZoomDivider(z.vDivisor);
  if (z.dstWidth < z.srcWidth && z.srcWidth % z.dstWidth == 0) {
    p->ratio = z.srcWidth / z.dstWidth;
    p->ratioDivider = MakeZoomDivider(p->ratio);
  }
  // Folded sums divide once by 4 x D x D, which is not two truncated halvings.
  p->halving = sKernels != kZoomPlainKernels && z.srcWidth == 2 * z.dstWidth && z.srcHeight == 2 * z.dstHeight &&
               z.hDivisor == z.srcWidth && z.vDivisor == z.srcHeight;
  if (z.dstWidth > z.srcWidth) {
    const unsigned long bytes = 4ul * z.dstWidth + 32;
    const unsigned long blocks = (z.dstWidth / 4 + 1) * sizeof(ZoomEnlargeBlock);
    if (kMem_NewMemory(nullptr, bytes, &p->base) || kMem_NewMemory(nullptr, bytes, &p->weight) ||
        kMem_NewMemory(nullptr, blocks, &p->blocks))
      return false;
    FlattenEnlargeTable(z, *p);
    MakeEnlargeBlocks(z, *p);
  }
  return true;
}

void kImg_ZoomFastRelease(kZoomInfo& z) {
  ZoomPlan* p = static_cast<ZoomPlan*>(z.fast);
  if (!p) return;
  kMem_DisMemory(nullptr, &p->base);
  kMem_DisMemory(nullptr, &p->weight);
  kMem_DisMemory(nullptr, &p->blocks);
  kMem_DisMemory(nullptr, &z.fast);
}

bool kImg_ZoomFastHorizontal(const kZoomInfo& z, const unsigned char* row, uint32_t* h) {
  const ZoomPlan* p = PlanOf(z);
  if (!p) return false;
  Kernels().horizontal(z, *p, row, h);
  return true;
}

bool kImg_ZoomFastWrite(const kZoomInfo& z, const uint32_t* cur, const uint32_t* prev,
                        uint32_t pw, uint32_t cw, unsigned char* out, long step) {
  const ZoomPlan* p = PlanOf(z);
  // Only rows of packed pixels; a column of a turned image goes the plain way.
  if (!p || step != long(z.bitsPerPixel / 8)) return false;
  Kernels().write(z, *p, cur, prev, pw, cw, out);
  return true;
}

bool kImg_ZoomFastAccumulate(const kZoomInfo& z, uint32_t* a, const uint32_t* b, uint32_t w,
                             bool add) {
  if (!PlanOf(z)) return false;
  Kernels().accumulate(a, b, w, z.dstSamples, add);
  return true;
}

bool kImg_ZoomFastSendHalf(kZoomInfo& z, const unsigned char* row) {
  const ZoomPlan* p = static_cast<const ZoomPlan*>(z.fast);
  if (!p || !p->halving) return false;
  const bool second = z.rowsSent % 2 != 0;
  Kernels().halveRow(z, row, reinterpret_cast<unsigned char*>(second ? z.lineB : z.lineA));
  z.rowsReady = second ? 1 : 0;
  return true;
}

bool kImg_ZoomFastReadHalf(const kZoomInfo& z, unsigned char* out, long step) {
  const ZoomPlan* p = static_cast<const ZoomPlan*>(z.fast);
  if (!p || !p->halving) return false;
  const unsigned char* a = reinterpret_cast<const unsigned char*>(z.lineA);
  const unsigned char* b = reinterpret_cast<const unsigned char*>(z.lineB);
  const long pixelBytes = long(z.bitsPerPixel / 8);
  if (step == pixelBytes) {
    Kernels().meanRows(z, a, b, out);
    return true;
  }
  // Down a column: pixel by pixel, each a step after the one before.
  const bool wide = z.bitsPerPixel == 16 || z.bitsPerPixel == 48;
  for (uint32_t k = 0; k < z.dstWidth; ++k, out += step) {
    for (long i = 0; i < pixelBytes; i += wide ? 2 : 1) {
      const size_t at = size_t(k) * size_t(pixelBytes) + size_t(i);
      if (wide) {
        uint16_t u, v;
        std::memcpy(&u, a + at, 2);
        std::memcpy(&v, b + at, 2);
        const uint16_t m = uint16_t((u & v) + ((u ^ v) >> 1));
        std::memcpy(out + i, &m, 2);
      } else {
        out[i] = uint8_t((a[at] & b[at]) + ((a[at] ^ b[at]) >> 1));
      }
    }
  }
  return true;
}
