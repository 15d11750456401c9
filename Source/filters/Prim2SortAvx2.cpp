// The sorting photo kernels of the dust filter built for AVX2; chosen at run time.
#if defined(__x86_64__)
#include <immintrin.h>

#include <cstring>
#include <utility>

#include "Prim2Networks.h"
#include "Prim2Sort.h"

#define PS_NAMESPACE sort_avx2
#define PS_TABLE kSortKernelsAvx2
#define PS_AVX2 1
#include "Prim2SortKernels.inc"
#endif
