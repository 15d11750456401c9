// The masking row kernels built for AVX2 and FMA (a fused sum of exact integers is exact too).
#include "MaskingRows.h"

#if defined(__x86_64__)
#define MR_NAMESPACE masking_avx2
#define MR_TABLE kMaskingRowsAvx2
#include "MaskingRows.inc"
#endif
