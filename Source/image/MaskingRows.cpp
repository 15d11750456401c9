/*
 * Compiles the baseline row kernels and hands out one kernel table, chosen on the first call: AVX2
 * where the processor also has FMA.
 */
#include "MaskingRows.h"

#define MR_NAMESPACE masking_base
#define MR_TABLE kMaskingRowsBase
#include "MaskingRows.inc"

const MaskingRowKernels& MaskingRows() {
#if defined(__x86_64__)
  static const MaskingRowKernels& best = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma")
                                             ? kMaskingRowsAvx2
                                             : kMaskingRowsBase;
  return best;
#else
  return kMaskingRowsBase;
#endif
}
