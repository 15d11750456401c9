// The row kernels of the software colour masking: each output sample is the matrix's sum over
// the pixel's terms (R, G, B and, with nine terms, R²/M, G²/M, B²/M, RG/M, GB/M, BR/M, each
// truncated) in 1/8192 units, floored and clamped to 0..M. The sums are formed in doubles,
// where every product and partial sum is an integer below 2^53 and so exact: the results are
// those of integer arithmetic. Built for AVX2 too, chosen at run time.
#pragma once
#include <cstdint>

struct MaskingRowKernels {
  // width pixels from p, step bytes apart; 8-bit samples or native 16-bit words.
  void (*row8)(unsigned char* p, uint32_t width, int step, const double (*coefficient)[9], bool nine);
  void (*row16)(unsigned char* p, uint32_t width, int step, const double (*coefficient)[9], bool nine);
};

extern const MaskingRowKernels kMaskingRowsBase;
extern const MaskingRowKernels kMaskingRowsAvx2;
// The kernels built for this processor.
const MaskingRowKernels& MaskingRows();
