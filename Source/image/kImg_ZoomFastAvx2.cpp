// The fast row kernels of the resampler built for AVX2; chosen at run time.
#if defined(__x86_64__)
#include <immintrin.h>

#include "kImg_ZoomKernels.h"

#define KZ_NAMESPACE zoom_avx2
#define KZ_TABLE kZoomKernelsAvx2
#define KZ_SHUFFLE 1
#include "kImg_ZoomKernels.inc"
#endif
