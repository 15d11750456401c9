// Shared by the fast row kernels of the resampler and their instruction-set builds.
#pragma once
#include <cstddef>
#include <cstdint>

#include "kImg_Zoom.h"

// Internal linkage: the kernels are built for more than one instruction set.
// Exact truncating division of any 32-bit value by a fixed divisor through one multiply
// (Granlund and Montgomery): t = high word of n x mul; q = (t + ((n - t) >> shift1)) >> shift2.
struct ZoomDivider {
  uint32_t mul;
  uint32_t shift1;
  uint32_t shift2;
};

static inline ZoomDivider MakeZoomDivider(uint32_t d) {
  uint32_t l = 0;
  while ((uint64_t(1) << l) < d) ++l;
  const uint64_t mul = ((uint64_t(1) << 32) * ((uint64_t(1) << l) - d)) / d + 1;
  return ZoomDivider{uint32_t(mul), l < 1 ? l : 1, l > 1 ? l - 1 : 0};
}

static inline uint32_t ZoomDivide(uint32_t n, const ZoomDivider& d) {
  const uint32_t t = uint32_t((uint64_t(n) * d.mul) >> 32);
  return (t + ((n - t) >> d.shift1)) >> d.shift2;
}

// Enlarging across with byte shuffles: a block of destination pixels reads 32 source bytes
// from offset; index holds, for each byte of the block's previous samples, its place among
// them (the next samples lie one source pixel further on).
struct ZoomEnlargeBlock {
  uint32_t offset;
  uint8_t index[32];
};

// Destination pixels a block: 4 for 16-bit colour, else 8.
static inline uint32_t ZoomBlockPixels(uint32_t bitsPerPixel) { return bitsPerPixel == 48 ? 4 : 8; }

// What the fast kernels work out once at open.
struct ZoomPlan {
  ZoomDivider hDivider;      // the horizontal divisor
  ZoomDivider vDivider;      // the vertical divisor
  uint32_t ratio;            // reducing across by a whole number S / D, else 0
  ZoomDivider ratioDivider;  // that number, for sums that are not folded
  // Enlarging across: destination pixel k is s[base] x (65536 - weight) + s[base + 1] x weight.
  uint32_t* base;
  uint32_t* weight;  // 8 spare entries after the last, so a block may load past it
  ZoomEnlargeBlock* blocks;
  uint32_t blockCount;  // blocks from the row start that fit the rules; the rest goes pixel by pixel
  // Halving both axes without the fold: each source row is kept as its horizontal halves, and
  // a destination row is the halved pair of two such rows (see kImg_ZoomFastSendHalf).
  bool halving;
};

struct ZoomKernels {
  void (*horizontal)(const kZoomInfo& z, const ZoomPlan& plan, const unsigned char* row,
                     uint32_t* h);
  void (*write)(const kZoomInfo& z, const ZoomPlan& plan, const uint32_t* cur,
                const uint32_t* prev, uint32_t pw, uint32_t cw, unsigned char* out);
  void (*accumulate)(uint32_t* a, const uint32_t* b, uint32_t w, uint32_t n, bool add);
  // Halving: one source row to its truncated pair means, in its own sample size; and the
  // truncated means of two such rows into a destination row.
  void (*halveRow)(const kZoomInfo& z, const unsigned char* row, unsigned char* half);
  void (*meanRows)(const kZoomInfo& z, const unsigned char* a, const unsigned char* b, unsigned char* out);
};

extern const ZoomKernels kZoomKernelsBase;
extern const ZoomKernels kZoomKernelsAvx2;
